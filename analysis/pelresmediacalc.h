// The media hand-over of this system: how the cell computation hands cells with press, radio
// and television elements to the computations of each medium. One object of it is installed
// at start-up, before any table is computed.
#pragma once

#include "analysis/pelresmedia.h"

namespace quin {

class TPelResMediaCalc : public TPelResMedia {
 public:
  // Cells with press, radio or TV elements, and cells of an optimisation element, are computed
  // one by one.
  bool InvolvesCell(const TPelRes& Cell) const override;
  // The radio and TV time cells and the press mean and contact-distribution cells of a table
  // (cells of one medium, without optimisation elements), and the cells of by-respondent
  // indicators, which the table computation counts over their selections.
  std::unique_ptr<TPelResMediaCells> TableCells(TPelResManager& Manager) override;
  // The cell's TV indicator, else its radio indicator, else its press indicator.
  const TGimStatIndicator* CellIndicator(const TPelRes& Cell) const override;
  bool CellComplete(const TPelRes& Cell) const override;
  // The limit row of a media plan, then the radio, insertion and circulation values.
  bool DirectValue(TPelRes& Cell) override;
  int RadioDaysAnswer(const TPelRes& Cell) const override;
  void FilterTVCases(TPelRes& Cell, const TPelResElemList& Elems, TPelFlags& Cases, double& Count,
                     double& Weight) override;
  void FilterRadioCases(TPelRes& Cell, const TPelResElemList& Elems, TPelFlags& Cases,
                        double& Count, double& Weight) override;
  void PressSelectCases(TPelRes& Cell, const TPelResElemList& Elems, TPelFlags& Cases,
                        double& Count, double& Weight) override;
  bool PressDistributionApplies(const TPelRes& Cell) const override;
  void PreparePressData(TPelResManager& Manager, TPelRes& Cell) override;
  bool PressDistributionValue(TPelRes& Cell, TPelFlags& Cases, double& Count,
                              double& Weight) override;
  bool PressMeanValue(TPelRes& Cell, TPelFlags& Cases, double& Count, double& Weight) override;
  bool HasPressGIIndicator(const TPelRes& Cell) const override;
  bool ComputeTVEvents(TPelRes& Cell, TPelFlags& Cases, double& Count, double& Weight) override;
  bool ComputeRadioEvents(TPelRes& Cell, TPelFlags& Cases, double& Count, double& Weight) override;
  int LimitItem(const TPelRes& Cell) const override;
  std::string LimitText(const TPelRes& Cell) const override;
  bool AcceptsLimit(const TPelRes& Cell) const override;
};

// Installs the process's media hand-over (the same object on every call).
void InstallPelResMediaCalc();

}  // namespace quin
