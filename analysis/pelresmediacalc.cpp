// The media hand-over: each operation asks the computation of every medium in turn.
#include "analysis/pelresmediacalc.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "analysis/pelopt.h"
#include "analysis/pelpar.h"
#include "analysis/pelparpress.h"
#include "analysis/pelres.h"
#include "analysis/pelrespress.h"
#include "analysis/pelrespresscalc.h"
#include "analysis/pelresradio.h"
#include "analysis/pelrestv.h"
#include "base/orvstreams.h"
#include "surveykit/gimpress.h"
#include "surveykit/gimradio.h"

namespace quin {

namespace {

const TPelResRadioInd* RadioIndElem(const TPelRes& Cell) {
  return Cell.FindElem<TPelResRadioInd>();
}

// A medium's case selection, whose excluded totals start at 0.
using TMediaCaseSelection = bool (*)(TPelRes& Cell, const TPelResElemList& Elems, TPelFlags& Mask,
                                     double& Count, double& Weight);

// Runs Select on Cases and adds the cases it left out to Count and Weight.
void SelectMediaCases(TMediaCaseSelection Select, TPelRes& Cell, const TPelResElemList& Elems,
                      TPelFlags& Cases, double& Count, double& Weight) {
  double C = 0, W = 0;
  Select(Cell, Elems, Cases, C, W);
  Count += C;
  Weight += W;
}

// The radio, the TV and the press cells of a table, each taken by its medium; a cell of two
// media is computed alone.
class TMediaTableCells final : public TPelResMediaCells {
 public:
  explicit TMediaTableCells(TPelResManager& M)
      : FMedia{NewRadioTableCells(M), NewTVTableCells(M), NewPressTableCells(M)} {}
  bool Take(TPelRes& Cell) override {
    if (!PelResMedia().CellComplete(Cell) || PelOptLimitItem(Cell) >= 0) return false;
    const bool Radio = HasRadioElem(Cell), TV = TVInvolvesCell(Cell), Press = HasPressElem(Cell);
    if (Radio + TV + Press != 1) return false;
    const size_t K = Radio ? 0 : TV ? 1 : 2;
    if (!FMedia[K]->Take(Cell)) return false;
    FOf.emplace_back(&Cell, K);
    FSorted = false;
    return true;
  }
  // A cell that no medium's Take took, of media whose indicators count respondents: its
  // media elements only select its cases.
  bool TakeSelecting(TPelRes& Cell) override {
    if (PelOptLimitItem(Cell) >= 0 ||
        (!PelResMedia().CellComplete(Cell) && !Cell.InTotalRow() && !Cell.InTotalCol()))
      return false;
    const bool Of[3] = {HasRadioElem(Cell), TVInvolvesCell(Cell), HasPressElem(Cell)};
    for (size_t K = 0; K < FMedia.size(); ++K)
      if (Of[K] && !FMedia[K]->TakeSelecting(Cell)) return false;
    return true;
  }
  // The television, the radio and the press selections, in the order the cell computation
  // makes them.
  bool Selections(TPelRes& Cell, const TPelResElemList& Elems,
                  std::vector<TPelMediaSelection>& Out) override {
    return FMedia[1]->Selections(Cell, Elems, Out) && FMedia[0]->Selections(Cell, Elems, Out) &&
           FMedia[2]->Selections(Cell, Elems, Out);
  }
  const std::string* ElemKey(const TPelResElem& E) override;
  void Compute(std::span<TPelRes* const> Cells, std::span<const uint8_t* const> Masks,
               std::span<double> Counts, std::span<double> Weights) override {
    if (!FSorted) {
      std::sort(FOf.begin(), FOf.end());
      FSorted = true;
    }
    // The medium of each cell (FMedia.size() for a cell not taken).
    std::vector<size_t> Of(Cells.size(), FMedia.size());
    for (size_t I = 0; I < Cells.size(); ++I) {
      const TPelRes* Cell = Cells[I];
      auto It = std::lower_bound(FOf.begin(), FOf.end(), Cell,
                                 [](const auto& E, const TPelRes* C) { return E.first < C; });
      if (It != FOf.end() && It->first == Cell) Of[I] = It->second;
    }
    for (size_t K = 0; K < FMedia.size(); ++K) {
      std::vector<TPelRes*> C;
      std::vector<const uint8_t*> Mk;
      std::vector<size_t> At;
      for (size_t I = 0; I < Cells.size(); ++I)
        if (Of[I] == K) {
          C.push_back(Cells[I]);
          Mk.push_back(Masks[I]);
          At.push_back(I);
        }
      if (C.empty()) continue;
      std::vector<double> Cn(C.size()), Wt(C.size());
      FMedia[K]->Compute(C, Mk, Cn, Wt);
      for (size_t J = 0; J < At.size(); ++J) {
        Counts[At[J]] = Cn[J];
        Weights[At[J]] = Wt[J];
      }
    }
  }

 private:
  std::array<std::unique_ptr<TPelResMediaCells>, 3> FMedia;
  // The keys of ElemKey by what they are made of (the element, or the chosen indicator that
  // the indicator elements of a table's cells share).
  std::unordered_map<const void*, std::string> FKeys;
  // The medium of each taken cell, sorted by cell when Compute looks them up.
  std::vector<std::pair<const TPelRes*, size_t>> FOf;
  bool FSorted = true;
};

// The media elements by class and their own keys (the data-info block's: stations and
// indicators by identifier, quarter-hour, day, place and source sets, the chosen indicator
// with its answers and codes); the titles with the days asked for as they stand, and the
// insertions and prices by the blocks of their sub-parameter's elements.
const std::string* TMediaTableCells::ElemKey(const TPelResElem& E) {
  const ClassInfo& K = E.ClassType();
  static const std::string None;
  if (K.InheritsFrom(TPelResElemOpt::StaticClass())) return nullptr;
  if (!K.InheritsFrom(TPelResElemRadio::StaticClass()) &&
      !K.InheritsFrom(TPelResElemTV::StaticClass()) &&
      !K.InheritsFrom(TPelResElemPress::StaticClass()))
    return &None;
  const auto* Ind = As<TPelResPressInd>(&E);
  const void* Of = Ind ? static_cast<const void*>(Ind->Sub) : &E;
  if (auto It = FKeys.find(Of); It != FKeys.end()) return &It->second;
  std::string Own = "m:";
  Own += E.ClassName();
  Own += '{';
  TMemoryStream Block;
  int Indent = 0;
  const TPelSubPar* Sub = nullptr;
  if (Ind) {
    if (Ind->Sub) Ind->Sub->WriteBlock(Block, Indent);
  } else if (const auto* T = As<TPelResPressTitles>(&E)) {
    for (const TPelTitleDayRec& R : T->Titles) {
      Own += R.Title ? R.Title->GetID() : std::string();
      Own += ':' + std::to_string(R.Mask.Bits()) + ';';
    }
  } else if (const auto* I = As<TPelResPressInserts>(&E)) {
    Sub = I->SubPar;
  } else if (const auto* P = As<TPelResPressPrices>(&E)) {
    Sub = P->SubPar;
  } else {
    E.WriteBlock(Block, Indent);
  }
  if (Sub)
    for (int J = 0; J < Sub->ElemCount(); ++J)
      if (const TPelSubElem* S = Sub->Elems->GetItem(J)) {
        Block.Write(ByteSpan(S->GetCode() + '\n'));
        S->WriteBlock(Block, Indent);
      }
  Own += Block.DataString();
  Own += '}';
  return &FKeys.emplace(Of, std::move(Own)).first->second;
}

}  // namespace

std::unique_ptr<TPelResMediaCells> TPelResMediaCalc::TableCells(TPelResManager& Manager) {
  return std::make_unique<TMediaTableCells>(Manager);
}

bool TPelResMediaCalc::InvolvesCell(const TPelRes& Cell) const {
  return HasPressElem(Cell) || HasRadioElem(Cell) || TVInvolvesCell(Cell) ||
         PelOptLimitItem(Cell) >= 0;
}

const TGimStatIndicator* TPelResMediaCalc::CellIndicator(const TPelRes& Cell) const {
  if (const TGimStatIndicator* TV = TVCellIndicator(Cell)) return TV;
  if (const TPelResRadioInd* R = RadioIndElem(Cell); R && R->Indicator) return R->Indicator;
  const auto* P = Cell.FindElem<TPelResPressInd>();
  return P && P->Sub ? P->Sub->Ind : nullptr;
}

bool TPelResMediaCalc::CellComplete(const TPelRes& Cell) const {
  return RadioCellComplete(Cell) && PressCellComplete(Cell) && TVCellComplete(Cell);
}

bool TPelResMediaCalc::DirectValue(TPelRes& Cell) {
  return PelOptLimitRowValue(Cell) || RadioDirectValue(Cell) || PressInsertionValue(Cell) ||
         PressZKDPValue(Cell);
}

int TPelResMediaCalc::RadioDaysAnswer(const TPelRes& Cell) const {
  const TPelResRadioInd* R = RadioIndElem(Cell);
  if (!R || !R->Indicator) return -1;
  return R->Indicator->Days() ? 1 : 0;
}

void TPelResMediaCalc::FilterTVCases(TPelRes& Cell, const TPelResElemList& Elems, TPelFlags& Cases,
                                     double& Count, double& Weight) {
  SelectMediaCases(quin::FilterTVCases, Cell, Elems, Cases, Count, Weight);
}

void TPelResMediaCalc::FilterRadioCases(TPelRes& Cell, const TPelResElemList& Elems,
                                        TPelFlags& Cases, double& Count, double& Weight) {
  SelectMediaCases(quin::FilterRadioCases, Cell, Elems, Cases, Count, Weight);
}

void TPelResMediaCalc::PressSelectCases(TPelRes& Cell, const TPelResElemList& Elems,
                                        TPelFlags& Cases, double& Count, double& Weight) {
  SelectMediaCases(quin::PressSelectCases, Cell, Elems, Cases, Count, Weight);
}

bool TPelResMediaCalc::PressDistributionApplies(const TPelRes& Cell) const {
  return quin::PressDistributionApplies(Cell);
}

void TPelResMediaCalc::PreparePressData(TPelResManager& Manager, TPelRes& Cell) {
  quin::PreparePressData(Manager, Cell);
}

bool TPelResMediaCalc::PressDistributionValue(TPelRes& Cell, TPelFlags& Cases, double& Count,
                                              double& Weight) {
  return quin::PressDistributionValue(Cell, Cases, Count, Weight);
}

bool TPelResMediaCalc::PressMeanValue(TPelRes& Cell, TPelFlags& Cases, double& Count,
                                      double& Weight) {
  return quin::PressMeanValue(Cell, Cases, Count, Weight);
}

bool TPelResMediaCalc::HasPressGIIndicator(const TPelRes& Cell) const {
  return quin::HasPressGIIndicator(Cell);
}

bool TPelResMediaCalc::ComputeRadioEvents(TPelRes& Cell, TPelFlags& Cases, double& Count,
                                          double& Weight) {
  return quin::ComputeRadioEvents(Cell, Cases, Count, Weight);
}

bool TPelResMediaCalc::ComputeTVEvents(TPelRes& Cell, TPelFlags& Cases, double& Count,
                                       double& Weight) {
  return quin::ComputeTVEvents(Cell, Cases, Count, Weight);
}

int TPelResMediaCalc::LimitItem(const TPelRes& Cell) const { return PelOptLimitItem(Cell); }

std::string TPelResMediaCalc::LimitText(const TPelRes& Cell) const { return PelOptLimitText(Cell); }

bool TPelResMediaCalc::AcceptsLimit(const TPelRes& Cell) const { return PelOptAcceptsLimit(Cell); }

void InstallPelResMediaCalc() {
  static TPelResMediaCalc Media;
  SetPelResMedia(&Media);
}

}  // namespace quin
