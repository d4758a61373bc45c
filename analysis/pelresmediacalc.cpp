// The media hand-over: each operation asks the computation of every medium in turn.
#include "analysis/pelresmediacalc.h"

#include "analysis/pelres.h"
#include "analysis/pelresradio.h"
#include "surveykit/gimradio.h"

namespace quin {

namespace {

const TPelResRadioInd* RadioIndElem(const TPelRes& Cell) {
  return As<TPelResRadioInd>(Cell.AllElems.FindByClass(TPelResRadioInd::StaticClass()));
}

}  // namespace

bool TPelResMediaCalc::InvolvesCell(const TPelRes& Cell) const { return HasRadioElem(Cell); }

const TGimStatIndicator* TPelResMediaCalc::CellIndicator(const TPelRes& Cell) const {
  const TPelResRadioInd* R = RadioIndElem(Cell);
  return R ? R->Indicator : nullptr;
}

bool TPelResMediaCalc::CellComplete(const TPelRes& Cell) const { return RadioCellComplete(Cell); }

bool TPelResMediaCalc::DirectValue(TPelRes& Cell) { return RadioDirectValue(Cell); }

int TPelResMediaCalc::RadioDaysAnswer(const TPelRes& Cell) const {
  const TPelResRadioInd* R = RadioIndElem(Cell);
  if (!R || !R->Indicator) return -1;
  return R->Indicator->Days() ? 1 : 0;
}

void TPelResMediaCalc::FilterRadioCases(TPelRes& Cell, const TPelResElemList& Elems,
                                        TPelFlags& Cases, double& Count, double& Weight) {
  double C = 0, W = 0;
  quin::FilterRadioCases(Cell, Elems, Cases, C, W);
  Count += C;
  Weight += W;
}

bool TPelResMediaCalc::ComputeRadioEvents(TPelRes& Cell, TPelFlags& Cases, double& Count,
                                          double& Weight) {
  return quin::ComputeRadioEvents(Cell, Cases, Count, Weight);
}

void InstallPelResMediaCalc() {
  static TPelResMediaCalc Media;
  SetPelResMedia(&Media);
}

}  // namespace quin
