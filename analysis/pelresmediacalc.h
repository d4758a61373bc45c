// The media hand-over of this system: how the cell computation hands cells with press, radio
// and television elements to the computations of each medium. One object of it is installed
// at start-up, before any table is computed.
#pragma once

#include "analysis/pelresmedia.h"

namespace quin {

class TPelResMediaCalc : public TPelResMedia {
 public:
  // Cells with radio elements are computed one by one.
  bool InvolvesCell(const TPelRes& Cell) const override;
  // The cell's radio indicator.
  const TGimStatIndicator* CellIndicator(const TPelRes& Cell) const override;
  bool CellComplete(const TPelRes& Cell) const override;
  bool DirectValue(TPelRes& Cell) override;
  int RadioDaysAnswer(const TPelRes& Cell) const override;
  void FilterRadioCases(TPelRes& Cell, const TPelResElemList& Elems, TPelFlags& Cases,
                        double& Count, double& Weight) override;
  bool ComputeRadioEvents(TPelRes& Cell, TPelFlags& Cases, double& Count, double& Weight) override;
};

// Installs the process's media hand-over (the same object on every call).
void InstallPelResMediaCalc();

}  // namespace quin
