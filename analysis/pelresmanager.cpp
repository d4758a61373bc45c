// The result manager: the layer step, the weights of the cells' weighting, the pooled work
// buffers and the kept media selections.
#include "analysis/pelresmanager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "analysis/pelcolstore.h"
#include "analysis/pelgridfilter.h"
#include "analysis/pelres.h"
#include "analysis/pelresgeneral.h"
#include "analysis/pelresmedia.h"
#include "analysis/pelsurvey.h"
#include "base/orvstats.h"
#include "surveykit/gimweights.h"

namespace quin {

QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelResManager, TOrvObject)

namespace {

// The pool keeps at most this many buffer sets and this many bytes.
constexpr size_t kPoolSets = 4;
constexpr size_t kPoolBytes = size_t(256) << 20;
std::mutex GPoolLock;
std::vector<std::unique_ptr<TPelResBuffers>>& Pool() {
  static std::vector<std::unique_ptr<TPelResBuffers>> P;
  return P;
}

}  // namespace

// ---- Buffers

void TPelResBuffers::Size(int AN, bool Cells) {
  // A different length means the masks no longer match what the last layer step left, so
  // PrepareLayer must fill them again instead of trusting LayerPlain.
  const size_t S = static_cast<size_t>(AN);
  if (LayerCases.size() != S) LayerPlain = false;
  N = AN;
  for (TPelFlags* F : {&LayerCases, &LayerBaseCases, &LayerMissing}) F->resize(S);
  // Without Cells, the cell masks and Values keep whatever size an earlier user left them, and
  // Bytes still counts their capacity.
  if (Cells) {
    for (TPelFlags* F : {&RowBaseCases, &ColBaseCases, &CellCases, &EstBaseCases, &CellMissing})
      F->resize(S);
    Values.resize(S);
  }
}

// Counts capacity, not size, because a pooled set keeps its allocation. Each flag counts as one
// byte.
size_t TPelResBuffers::Bytes() const {
  size_t B = Values.capacity() * sizeof(double);
  for (const TPelFlags* F : {&LayerCases, &LayerBaseCases, &LayerMissing, &RowBaseCases,
                             &ColBaseCases, &CellCases, &EstBaseCases, &CellMissing})
    B += F->capacity();
  return B;
}

// Hands out the most recently returned set, or a new empty one. A pooled set keeps the sizes its
// last user gave it, so the caller must call Size before use.
std::unique_ptr<TPelResBuffers> PelTakeBuffers() {
  std::lock_guard<std::mutex> G(GPoolLock);
  auto& P = Pool();
  if (P.empty()) return std::make_unique<TPelResBuffers>();
  auto B = std::move(P.back());
  P.pop_back();
  return B;
}

// A null set is ignored. A set is kept only while the pool has fewer than kPoolSets sets and the
// pooled bytes, this set included, stay within kPoolBytes (256 << 20 = 268435456). For example,
// three pooled sets of 80 MiB plus a returned 20 MiB set make 260 MiB, so the returned set is
// freed when Buffers goes out of scope.
void PelReturnBuffers(std::unique_ptr<TPelResBuffers> Buffers) {
  if (!Buffers) return;
  std::lock_guard<std::mutex> G(GPoolLock);
  auto& P = Pool();
  size_t Total = Buffers->Bytes();
  for (const auto& B : P) Total += B->Bytes();
  if (P.size() < kPoolSets && Total <= kPoolBytes) P.push_back(std::move(Buffers));
}

// The total is a snapshot taken under the lock, and it can change as soon as the lock is released.
size_t PelPooledBufferBytes() {
  std::lock_guard<std::mutex> G(GPoolLock);
  size_t Total = 0;
  for (const auto& B : Pool()) Total += B->Bytes();
  return Total;
}

// ---- Manager

TPelResManager::TPelResManager(TPelSurvey* ASurvey, TPelDataBasedOn* ABasedOn)
    : Survey(ASurvey), BasedOn(ABasedOn), Recsets(ASurvey ? ASurvey->RecsetList.get() : nullptr) {
  SetStatsFPUMode();
  // Each record set gets one entry, starting at zero. R stays -1 when the survey or the based-on
  // object is missing, and PrepareLayer then stops right after its variant check.
  const int Count = Recsets ? Recsets->Count() : 0;
  LayerCount.assign(Count, 0);
  LayerSum.assign(Count, 0);
  if (Recsets && BasedOn) R = Recsets->IndexOf(BasedOn->Recset);
}

// Gives the buffers back to the pool. FBuf is null when Buf was never called, and PelReturnBuffers
// ignores that.
TPelResManager::~TPelResManager() { PelReturnBuffers(std::move(FBuf)); }

TPelResBuffers& TPelResManager::Buf() {
  if (!FBuf) FBuf = PelTakeBuffers();
  return *FBuf;
}

TPelColumnStore& TPelResManager::Columns() { return Survey->Columns(); }

// The weights are cached by weighting. A second call for the same weighting returns at once unless
// FWeights was cleared, as PrepareLayer does to force a reload.
void TPelResManager::PrepareWeights(TPelRes& Cell) {
  const TGimWeight* W = Cell.Weight;
  if (FWeights && FWeightsFor == W) return;
  FWeightsFor = W;
  const int N = BasedOn->Recset->RecCount();
  // Weights read in the record set itself (or none) are the same for every session: one copy
  // of them serves all.
  FSharedWeights = Survey->RecordWeights(W, BasedOn->Recset, &FSharedWeightsKey);
  // Shared weights are used only when there is exactly one per record. Otherwise this manager
  // builds its own copy.
  if (FSharedWeights && FSharedWeights->size() == static_cast<size_t>(N)) {
    FWeights = FSharedWeights->data();
    return;
  }
  FSharedWeights.reset();
  Survey->Weights->PrepareWeights(W, BasedOn->Recset);
  FOwnWeights = Survey->Weights->WeightValues();
  // The copy is padded with zeros or cut to N, so indexes 0..N-1 are always valid. For example,
  // 1000 records with 990 values leave the last 10 records at weight 0.
  FOwnWeights.resize(static_cast<size_t>(N), 0.0);
  FWeights = FOwnWeights.data();
}

double TPelResManager::AllWeightsSum(int N) {
  auto Add = [this, N] {
    double Sum = 0;
    for (int I = 0; I < N; ++I) Sum += FWeights[I];
    return Sum;
  };
  if (!FSharedWeights || FSharedWeights->size() != static_cast<size_t>(N) ||
      FWeights != FSharedWeights->data())
    return Add();
  // Shared weights are the same for every table and session: their sum is kept with them.
  const std::shared_ptr<const TPelDoubleColumn> Total =
      Columns().Shared("sum:" + FSharedWeightsKey, [&] { return TPelDoubleColumn{Add()}; });
  // The cached one-element column is used only when the store returns it with that size. Otherwise
  // the sum is added up again.
  return Total && Total->size() == 1 ? (*Total)[0] : Add();
}

namespace {

// No byte of F equals V.
bool NoByte(const TPelFlags& F, uint8_t V) {
  // An empty mask counts as holding no such byte.
  return F.empty() || std::memchr(F.data(), V, F.size()) == nullptr;
}

}  // namespace

void TPelResManager::PrepareLayer(TPelRes& Cell, bool CountLater) {
  const int Variant = PelMediaLayerVariant(Cell);
  if (Variant != LayerVariant) LayerDirty = true;
  if (R < 0) return;
  // The masks are still valid. Only the weights for this cell's weighting and any pending layer
  // sum need attention.
  if (!LayerDirty) {
    PrepareWeights(Cell);
    if (!CountLater) FinishLayerSum();
    return;
  }
  LayerVariant = Variant;
  TPelResBuffers& B = Buf();
  const int N = std::max(BasedOn->Recset->RecCount(), 0);
  B.Size(N, false);
  // The masks are refilled only when the last step did not leave them holding every record.
  if (!B.LayerPlain) {
    std::fill(B.LayerCases.begin(), B.LayerCases.end(), 1);
    std::fill(B.LayerBaseCases.begin(), B.LayerBaseCases.end(), 1);
    std::fill(B.LayerMissing.begin(), B.LayerMissing.end(), 0);
  }
  bool Excluded = false;
  TPelResElemList SoFar(false);
  for (int I = 0; I < Cell.LayerElems.Count(); ++I) {
    TPelResElem* E = Cell.LayerElems.GetItem(I);
    // SoFar grows by one element per turn, so each filter sees the elements up to and including
    // its own.
    SoFar.Add(E);
    Cell.ApplyElemFilter(B.LayerCases, B.LayerMissing, &B.LayerBaseCases, E, SoFar, R, Excluded);
  }
  // The media selections count their bases with the cell's weights.
  FWeights = nullptr;
  PrepareWeights(Cell);
  double C = 0, W = 0;
  PelMediaSelectCases(Cell, Cell.LayerElems, B.LayerCases, C, W);
  ApplyQuestionFilters(Cell, Cell.LayerElems, B.LayerCases, B.LayerMissing, &B.LayerBaseCases,
                       false, Excluded);
  // A layer of statistics alone (a table without layer conditions) narrows nothing: neither
  // its conditions, the media selections (of stations, titles and indicators) nor the grid
  // questions take a statistic, so the masks hold every record as they were filled.
  bool StatsAlone = true;
  // An empty element list leaves StatsAlone true.
  for (int I = 0; I < Cell.LayerElems.Count() && StatsAlone; ++I) {
    TPelResElem* E = Cell.LayerElems.GetItem(I);
    const TPelPar* P = E ? E->GetPar() : nullptr;
    StatsAlone = E && &TPelResElem::ResolveRef(E)->ClassType() == &TPelResStat::StaticClass() &&
                 (!P || !P->FiltersCases());
  }
  const bool All = StatsAlone || (NoByte(B.LayerCases, 0) && NoByte(B.LayerBaseCases, 0) &&
                                  NoByte(B.LayerMissing, 1));
  B.LayerPlain = All;
  LayerAll = All;
  // Only a cell that excludes missing answers marks missing records (its conditions and grid
  // questions do; the media selections narrow the cases alone).
  LayerMissingAny = !All && Cell.ExcludesSysMis() && !NoByte(B.LayerMissing, 1);
  LayerDirty = false;
  // The weights are captured here so that a later FinishLayerSum counts with these weights, even
  // if another cell's PrepareWeights has since changed FWeights.
  FLayerSumWeights = FWeights;
  LayerSumDue = !All;
  // No walk is needed: every one of the N records counts, and the weights' total gives the sum.
  if (All) {
    LayerCount[R] = N;
    LayerSum[R] = AllWeightsSum(N);
  } else if (!CountLater) {
    FinishLayerSum();
  }
}

void TPelResManager::FinishLayerSum(const TPelLayerSum* Counted) {
  // The flag is cleared first, so a second call does nothing.
  if (!LayerSumDue) return;
  LayerSumDue = false;
  TPelLayerSum Own;
  if (!Counted) {
    const TPelResBuffers& B = Buf();
    const auto N = static_cast<size_t>(B.N);
    const uint8_t* L = B.LayerCases.data();
    const double* W = FLayerSumWeights;
    size_t I = 0;
    // Whole groups of eight go through AddEight and the rest through AddOne. For example, N = 19
    // gives two AddEight calls (records 0–15) and three AddOne calls (16–18).
    for (; I + 8 <= N; I += 8) Own.AddEight(L + I, W + I);
    for (; I < N; ++I) Own.AddOne(L[I], W[I]);
    Counted = &Own;
  }
  LayerCount[static_cast<size_t>(R)] = static_cast<int32_t>(Counted->Count);
  LayerSum[static_cast<size_t>(R)] = Counted->Sum();
}

// ---- Media case selections

std::shared_ptr<const std::vector<uint8_t>> TPelResManager::MediaSelection(
    const std::string& Key, size_t Records,
    const std::function<void(std::vector<uint8_t>&)>& Make) {
  // A kept selection is reused only when its length matches Records.
  if (auto It = FSelections.find(Key); It != FSelections.end() && It->second->size() == Records)
    return It->second;
  auto Made = std::make_shared<std::vector<uint8_t>>(Records, uint8_t(0));
  Make(*Made);
  // Resizing after Make keeps the length at Records whatever Make did to the vector.
  Made->resize(Records, 0);
  ++SelectionsMade;
  // The new selection is always returned, but it is kept only within the budget. For example, 255
  // MiB already kept plus a 2 MiB selection means that selection is made again on every request.
  if (FSelectionBytes + Records <= MaxSelectionBytes) {
    auto [It, New] = FSelections.try_emplace(Key);
    if (!New) {
      FSelectionBytes -= It->second->size();
      // The replaced vector stops counting as kept, so KeepsMediaSelection returns false for it.
      FKeptSelections.erase(It->second.get());
    }
    It->second = Made;
    FKeptSelections.insert(Made.get());
    FSelectionBytes += Records;
  }
  return Made;
}

void PelAddSelectionKey(std::string& Key, uint64_t Value) {
  // The closing comma keeps keys apart: 12 then 3 gives "12,3," while 1 then 23 gives "1,23,".
  Key += std::to_string(Value);
  Key += ',';
}

std::shared_ptr<const std::vector<uint8_t>> PelMediaSelection(
    TPelResManager* Manager, const std::string& Key, size_t Records,
    const std::function<void(std::vector<uint8_t>&)>& Make) {
  if (Manager) return Manager->MediaSelection(Key, Records, Make);
  // Without a manager nothing is cached and SelectionsMade is not counted.
  auto Made = std::make_shared<std::vector<uint8_t>>(Records, uint8_t(0));
  Make(*Made);
  Made->resize(Records, 0);
  return Made;
}

bool TPelResManager::KeepsMediaSelection(const std::vector<uint8_t>* Selection) const {
  // Keeping is judged by address, so a copy of a kept selection's bytes returns false.
  return Selection && FKeptSelections.count(Selection) > 0;
}

}  // namespace quin
