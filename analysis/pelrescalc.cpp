// The per-cell computation: the cell's masks narrowed element by element over the layer, and
// its sums counted over them. The table computation (peltablecalc.cpp) gives the same sums
// for all cells at once; this one is the reference it is checked against, and computes the
// cells that the table computation leaves alone.
#include "analysis/pelcondmask.h"
#include "analysis/pelgridfilter.h"
#include "analysis/pelparstats.h"
#include "analysis/pelres.h"
#include "analysis/pelresgeneral.h"
#include "analysis/pelresmanager.h"
#include "analysis/pelresmedia.h"
#include "analysis/pelsurvey.h"
#include "surveykit/gimresponses.h"
#include "surveykit/gimstat.h"

namespace quin {

namespace {

// ANDs B into A record by record over A's length, so B must hold at least as many entries as A.
void And(TPelFlags& A, const TPelFlags& B) {
  const size_t N = A.size();
  for (size_t I = 0; I < N; ++I) A[I] &= B[I];
}

// The cell's masks as the axis steps narrow them.
class TMaskOps : public TPelRes::TAxisOps {
 public:
  TMaskOps(TPelRes& ACell, TPelResBuffers& ABuf, int AR, bool AEst)
      : Cell(ACell), B(ABuf), R(AR), Est(AEst) {}
  TPelRes& Cell;
  TPelResBuffers& B;
  int R;
  bool Est;
  // Set by ApplyElemFilter when an element removes a missing record from a base; PrepareMasks
  // copies it into FBaseExcluded after the axis steps.
  bool BaseExcluded = false;
  // Base 0 narrows the row base mask and any other value the column base mask; the estimate base
  // is narrowed only when the cell uses one.
  void Apply(int Base, TPelResElem* E, const TPelResElemList& SoFar) override {
    Cell.ApplyElemFilter(Base == 0 ? B.RowBaseCases : B.ColBaseCases, B.CellMissing,
                         Est ? &B.EstBaseCases : nullptr, E, SoFar, R, BaseExcluded);
  }
  // The count and weight that PelMediaSelectCases reports are dropped here; only its narrowing of
  // the axis base mask is kept.
  void MediaSelect(int Base, const TPelResElemList& Elems) override {
    TPelFlags& M = Base == 0 ? B.RowBaseCases : B.ColBaseCases;
    double C = 0, W = 0;
    PelMediaSelectCases(Cell, Elems, M, C, W);
  }
};

}  // namespace

// False when the cell has no statistic; otherwise true for an estimate statistic or when the media
// estimate like one.
bool TPelRes::UsesEstBase() const {
  return Stat && (Stat->Is<TGimStatEst>() || PelMediaEstimatesLikeEst(*this));
}

namespace {

// Narrows the masks by an element's selected (Sel) and undefined (Mis) records, read through
// accessors of record I; one walk over the records whatever the element narrows.
template <bool Excl, bool Base, bool RestrictsBase, class TSel, class TMis>
bool NarrowRecords(uint8_t* Cases, uint8_t* Missing, uint8_t* BaseCases, size_t N, TSel Sel,
                   TMis Mis) {
  // Each flag is 0 or 1, so XOR with 1 inverts Missing. For example, base 1 and missing 1 sets
  // Excluded and clears the base; base 1 and missing 0 keeps it. Cases is always ANDed with the
  // selection; the base is ANDed only when RestrictsBase.
  uint8_t Excluded = 0;
  for (size_t I = 0; I < N; ++I) {
    const uint8_t S = Sel(I);
    Cases[I] &= S;
    if constexpr (Excl) Missing[I] |= Mis(I);
    if constexpr (Base) {
      uint8_t B = BaseCases[I];
      if constexpr (RestrictsBase) B &= S;
      if constexpr (Excl) {
        Excluded |= B & Missing[I];
        B &= Missing[I] ^ 1;
      }
      BaseCases[I] = B;
    }
  }
  return Excluded != 0;
}

// Picks one of six instantiations so the record loop carries no runtime branches; with no base
// mask, B is null but never read. BaseExcluded is only ever raised here, never cleared.
template <class TSel, class TMis>
void NarrowByElem(TPelFlags& Cases, TPelFlags& Missing, TPelFlags* BaseCases, bool RestrictsBase,
                  bool Excl, bool& BaseExcluded, TSel Sel, TMis Mis) {
  const size_t N = Cases.size();
  uint8_t* C = Cases.data();
  uint8_t* M = Missing.data();
  uint8_t* B = BaseCases ? BaseCases->data() : nullptr;
  bool Excluded = false;
  if (!BaseCases)
    Excluded = Excl ? NarrowRecords<true, false, false>(C, M, B, N, Sel, Mis)
                    : NarrowRecords<false, false, false>(C, M, B, N, Sel, Mis);
  else if (RestrictsBase)
    Excluded = Excl ? NarrowRecords<true, true, true>(C, M, B, N, Sel, Mis)
                    : NarrowRecords<false, true, true>(C, M, B, N, Sel, Mis);
  else
    Excluded = Excl ? NarrowRecords<true, true, false>(C, M, B, N, Sel, Mis)
                    : NarrowRecords<false, true, false>(C, M, B, N, Sel, Mis);
  if (Excluded) BaseExcluded = true;
}

}  // namespace

// Tries sources in order: an element with no filtering par leaves the masks alone; a par without
// case groups falls back to the question filters over SoFar; then the manager's shared condition
// mask for the same layer; last, the element's own record sets for layer R.
void TPelRes::ApplyElemFilter(TPelFlags& Cases, TPelFlags& Missing, TPelFlags* BaseCases,
                              TPelResElem* E, const TPelResElemList& SoFar, int R,
                              bool& BaseExcluded) {
  TPelPar* P = E->GetPar();
  if (!P || !P->FiltersCases()) return;
  if (!P->UsesCaseGroups()) {
    ApplyQuestionFilters(*this, SoFar, Cases, Missing, BaseCases, false, BaseExcluded);
    return;
  }
  const size_t N = Cases.size();
  if (Manager && Manager->SharedMasks && Manager->R == R)
    if (std::shared_ptr<const TPelByteColumn> Mask = PelConditionMask(*Manager, E);
        Mask && Mask->size() == N) {
      // The condition's mask of the survey file, made once for every table and session.
      const uint8_t* K = Mask->data();
      // The two accessors split each shared mask byte into its selected part and its missing part.
      NarrowByElem(
          Cases, Missing, BaseCases, E->RestrictsBase(), ExcludesSysMis(), BaseExcluded,
          [K](size_t I) { return static_cast<uint8_t>(K[I] & kPelMaskSelected); },
          [K](size_t I) { return static_cast<uint8_t>((K[I] & kPelMaskMissing) >> 1); });
      return;
    }
  // An element with no group leaves the masks unchanged.
  if (!E->GetGroup()) return;
  const TPelRecsetsTGDynArr& SelA = E->GetSelectedArrays();
  const TPelRecsetsTGDynArr& MisA = E->GetMissingArrays();
  // Layer R must index both arrays, and both of its record sets must hold one entry per record.
  const bool Ok = R >= 0 && static_cast<size_t>(R) < SelA.size() &&
                  static_cast<size_t>(R) < MisA.size() && SelA[R].size() == N &&
                  MisA[R].size() == N;
  if (!Ok) {
    // The element selects nothing it could not evaluate.
    std::fill(Cases.begin(), Cases.end(), 0);
    return;
  }
  const uint8_t* Sel = SelA[R].data();
  const uint8_t* Mis = MisA[R].data();
  NarrowByElem(
      Cases, Missing, BaseCases, E->RestrictsBase(), ExcludesSysMis(), BaseExcluded,
      [Sel](size_t I) { return Sel[I]; }, [Mis](size_t I) { return Mis[I]; });
}

// Returns true when no mask work is needed. That is the case for a cell undefined outside the
// totals, which also sets NotDefined, for a direct media value, and when there is no manager or
// the layer is negative. Otherwise it seeds the row and column bases from the layer's cases and
// narrows them through the axis steps. It then returns false, which leaves the masks ready for
// CalculateFromMasks.
bool TPelRes::PrepareMasks() {
  if (Manager) Manager->PrepareLayer(*this);
  if (!PelMediaComplete(*this) && !InTotalRow() && !InTotalCol()) {
    NotDefined = true;
    return true;
  }
  if (PelMediaDirectValue(*this) || !Manager || Manager->R < 0) return true;
  PelMediaPrepareCell(*Manager, *this);
  TPelResBuffers& B = Manager->Buf();
  B.Size(B.N, true);
  const bool Est = UsesEstBase();
  if (Est) B.EstBaseCases = B.LayerBaseCases;
  B.CellMissing = B.LayerMissing;
  B.RowBaseCases = B.LayerCases;
  B.ColBaseCases = B.LayerCases;
  TMaskOps Ops(*this, B, Manager->R, Est);
  RunAxisSteps(Ops);
  FBaseExcluded = Ops.BaseExcluded;
  return false;
}

void TPelRes::ScaleMediaValue(bool EstBranch, bool IndexNoData, double Count, double Weight,
                              double EstA, double EstW) {
  // BaseDiff stays true once any selected count or weight has been seen, even if the cell is not
  // computable.
  BaseDiff = BaseDiff || Count > 0 || Weight > 0;
  if (!IsComputable()) return;
  // On the estimate branch the base is the estimate base less the selected records. For example,
  // EstW 100 and Weight 20 give BaseW 80, and the value is divided by 80 and multiplied by the
  // weight's population, or by 0 without a weight.
  if (EstBranch) {
    BaseA = EstA - Count;
    BaseW = EstW - Weight;
    if (BaseW >= kMinBase)
      Value = Value / BaseW * (this->Weight ? this->Weight->Population : 0);
    else
      NoData = true;
  } else if (BaseW < kMinBase || IndexNoData) {
    NoData = true;
  } else {
    Value = Value / BaseW;
  }
}

bool TPelRes::MediaValue(TPelResBuffers& B, double& Count, double& Weight) {
  const double* W = Manager->Weights();
  // Counts the estimate base only on the estimate branch and only when its mask has N entries;
  // otherwise A and S stay 0.
  auto Scale = [&](bool EstBranch, bool IndexNoData) {
    double A = 0, S = 0;
    if (EstBranch && B.EstBaseCases.size() == static_cast<size_t>(B.N))
      for (int I = 0; I < B.N; ++I)
        if (B.EstBaseCases[I]) {
          A += 1;
          S += W[I];
        }
    ScaleMediaValue(EstBranch, IndexNoData, Count, Weight, A, S);
  };
  const bool IsEst = Stat->Is<TGimStatEst>();
  // Every medium's first values, then the others in the media's order.
  for (const TPelMediaStage Stage : {TPelMediaStage::First, TPelMediaStage::Ordered})
    for (TPelMedium* M : PelMedia()) {
      const TPelMediaValue V = M->Value(Stage, *this, B.CellCases, Count, Weight);
      if (V == TPelMediaValue::None) continue;
      if (V == TPelMediaValue::ByBase)
        Scale(IsEst, false);
      else
        Scale(IsEst || PelMediaEstimatesLikeEst(*this), Stat->Is<TGimStatIndex>());
      return true;
    }
  return false;
}

// Records with no value are skipped. The cell's own axis base gives the present count, the
// weighted sum and the weighted sum of squares; the other axis base adds only to T.
void TPelRes::SummarySums(TPelCellSums& Sums, bool RowKind) {
  TPelResBuffers& B = Manager->Buf();
  const double* W = Manager->Weights();
  const TPelFlags& Own = RowKind ? B.RowBaseCases : B.ColBaseCases;
  const TPelFlags& Other = RowKind ? B.ColBaseCases : B.RowBaseCases;
  const double* X = B.Values.data();
  for (int I = 0; I < B.N; ++I)
    if (Own[I] && X[I] != GimValueNoData) {
      ++Sums.PresentA;
      Sums.PresentW += W[I];
      Sums.S += X[I] * W[I];
      Sums.Q += X[I] * X[I] * W[I];
    }
  for (int I = 0; I < B.N; ++I)
    if (Other[I] && X[I] != GimValueNoData) Sums.T += X[I] * W[I];
}

// Needs masks prepared by PrepareMasks, which returned false, so Manager is set.
void TPelRes::CalculateFromMasks() {
  TPelResBuffers& B = Manager->Buf();
  const double* W = Manager->Weights();
  const int N = B.N;
  const bool Est = UsesEstBase();
  // The assignment copies the row base into CellCases, which And then narrows by the column base.
  And(B.CellCases = B.RowBaseCases, B.ColBaseCases);
  bool Excluded = FBaseExcluded;
  ApplyQuestionFilters(*this, AllElems, B.CellCases, B.CellMissing, Est ? &B.EstBaseCases : nullptr,
                       !InTotalRow() && !InTotalCol(), Excluded);
  TPelCellSums Sums;
  Sums.BaseExcluded = Excluded;
  // All counts the base before missing records are removed, and A and S count it after. For
  // example, 10 base records with 3 missing give All 10 and A 7.
  auto Base = [&](TPelFlags& M, int64_t& All, int64_t& A, double& S) {
    for (int I = 0; I < N; ++I) {
      All += M[I];
      M[I] &= B.CellMissing[I] ^ 1;
      A += M[I];
      if (M[I]) S += W[I];
    }
  };
  Base(B.RowBaseCases, Sums.RowBaseAllA, Sums.RowBaseA, Sums.RowBaseW);
  Base(B.ColBaseCases, Sums.ColBaseAllA, Sums.ColBaseA, Sums.ColBaseW);
  // Re-narrows the cell by the reduced bases, so records found missing leave the cell too.
  for (int I = 0; I < N; ++I) B.CellCases[I] &= B.RowBaseCases[I] & B.ColBaseCases[I];
  double Count = 0, Weight = 0;
  if (Stat) {
    PelMediaSelectCases(*this, AllElems, B.CellCases, Count, Weight);
    // A medium that yields a value completes the cell, and none of the sums below are computed.
    if (MediaValue(B, Count, Weight)) return;
  }
  for (int I = 0; I < N; ++I) {
    if (B.CellCases[I]) {
      ++Sums.CellA;
      Sums.CellW += W[I];
    }
    // Each layer record goes to exactly one of the missing or kept totals.
    if (B.LayerCases[I]) {
      if (B.CellMissing[I]) {
        ++Sums.LayerMissA;
        Sums.LayerMissW += W[I];
      } else {
        ++Sums.LayerKeptA;
        Sums.LayerKeptW += W[I];
      }
    }
    if (Est && B.EstBaseCases[I]) {
      ++Sums.EstA;
      Sums.EstW += W[I];
    }
  }
  const bool Values = Stat && Stat->IsSummary() && SummaryElem();
  if (Values) {
    TMerRecset* R = GetBasedOnRecset();
    TPelResVarVal* V = SummaryElem();
    // If the values cannot be loaded, they are filled from the response's base response when it
    // has one.
    if (!LoadSummaryValues(*this, B.Values, R, V)) {
      TGimResponse* Src =
          V->Response->GetBaseResponse() ? V->Response->GetBaseResponse() : V->Response;
      Src->FillValues(B.Values, R);
    }
    // A wrong-sized value buffer is reset to all no-data, so SummarySums can read N entries.
    if (B.Values.size() != static_cast<size_t>(N)) B.Values.assign(N, GimValueNoData);
    // The statistic's dependence on axis 0 decides whether the row base counts as the cell's own
    // base.
    if (!NotDefined) SummarySums(Sums, Stat->DependsOnAxis(0));
  }
  ComputeFromSums(Sums, Count, Weight, Values, NotDefinedIfNoValue());
}

}  // namespace quin
