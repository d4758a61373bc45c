// The result manager: the layer step, the weights of the cells' weighting and the pooled work
// buffers; and the installed media hand-over.
#include "analysis/pelresmanager.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

#include "analysis/pelcolstore.h"
#include "analysis/pelgridfilter.h"
#include "analysis/pelparpress.h"
#include "analysis/pelres.h"
#include "analysis/pelresgeneral.h"
#include "analysis/pelresmedia.h"
#include "analysis/pelsurvey.h"
#include "base/orvstats.h"
#include "surveykit/gimpress.h"
#include "surveykit/gimweights.h"

namespace quin {

QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelResManager, TOrvObject)

// ---- Media hand-over

namespace {

TPelResMedia GGeneralMedia;
std::atomic<TPelResMedia*> GMedia{nullptr};

// The pool keeps at most this many buffer sets and this many bytes.
constexpr size_t kPoolSets = 4;
constexpr size_t kPoolBytes = size_t(256) << 20;
std::mutex GPoolLock;
std::vector<std::unique_ptr<TPelResBuffers>>& Pool() {
  static std::vector<std::unique_ptr<TPelResBuffers>> P;
  return P;
}

}  // namespace

TPelResMedia& PelResMedia() {
  TPelResMedia* M = GMedia.load();
  return M ? *M : GGeneralMedia;
}

TPelResMedia* SetPelResMedia(TPelResMedia* Media) {
  TPelResMedia* Old = GMedia.exchange(Media);
  return Old ? Old : &GGeneralMedia;
}

// ---- Buffers

void TPelResBuffers::Size(int AN, bool Cells) {
  const size_t S = static_cast<size_t>(AN);
  if (LayerCases.size() != S) LayerPlain = false;
  N = AN;
  for (TPelFlags* F : {&LayerCases, &LayerBaseCases, &LayerMissing}) F->resize(S);
  if (Cells) {
    for (TPelFlags* F : {&RowBaseCases, &ColBaseCases, &CellCases, &EstBaseCases, &CellMissing})
      F->resize(S);
    Values.resize(S);
  }
}

size_t TPelResBuffers::Bytes() const {
  size_t B = Values.capacity() * sizeof(double);
  for (const TPelFlags* F : {&LayerCases, &LayerBaseCases, &LayerMissing, &RowBaseCases,
                             &ColBaseCases, &CellCases, &EstBaseCases, &CellMissing})
    B += F->capacity();
  return B;
}

std::unique_ptr<TPelResBuffers> PelTakeBuffers() {
  std::lock_guard<std::mutex> G(GPoolLock);
  auto& P = Pool();
  if (P.empty()) return std::make_unique<TPelResBuffers>();
  auto B = std::move(P.back());
  P.pop_back();
  return B;
}

void PelReturnBuffers(std::unique_ptr<TPelResBuffers> Buffers) {
  if (!Buffers) return;
  std::lock_guard<std::mutex> G(GPoolLock);
  auto& P = Pool();
  size_t Total = Buffers->Bytes();
  for (const auto& B : P) Total += B->Bytes();
  if (P.size() < kPoolSets && Total <= kPoolBytes) P.push_back(std::move(Buffers));
}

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
  const int Count = Recsets ? Recsets->Count() : 0;
  LayerCount.assign(Count, 0);
  LayerSum.assign(Count, 0);
  if (Recsets && BasedOn) R = Recsets->IndexOf(BasedOn->Recset);
}

TPelResManager::~TPelResManager() { PelReturnBuffers(std::move(FBuf)); }

TPelResBuffers& TPelResManager::Buf() {
  if (!FBuf) FBuf = PelTakeBuffers();
  return *FBuf;
}

TPelColumnStore& TPelResManager::Columns() { return Survey->Columns(); }

void TPelResManager::PrepareWeights(TPelRes& Cell) {
  const TGimWeight* W = Cell.Weight;
  if (FWeights && FWeightsFor == W) return;
  FWeightsFor = W;
  const int N = BasedOn->Recset->RecCount();
  // Weights read in the record set itself (or none) are the same for every session: one copy
  // of them serves all.
  FSharedWeights = Survey->RecordWeights(W, BasedOn->Recset, &FSharedWeightsKey);
  if (FSharedWeights && FSharedWeights->size() == static_cast<size_t>(N)) {
    FWeights = FSharedWeights->data();
    return;
  }
  FSharedWeights.reset();
  Survey->Weights->PrepareWeights(W, BasedOn->Recset);
  FOwnWeights = Survey->Weights->WeightValues();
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
  return Total && Total->size() == 1 ? (*Total)[0] : Add();
}

namespace {

// No byte of F equals V.
bool NoByte(const TPelFlags& F, uint8_t V) {
  return F.empty() || std::memchr(F.data(), V, F.size()) == nullptr;
}

}  // namespace

void TPelResManager::PrepareLayer(TPelRes& Cell, bool CountLater) {
  const int Days = PelResMedia().RadioDaysAnswer(Cell);
  if (Days != RadioDays) LayerDirty = true;
  if (R < 0) return;
  if (!LayerDirty) {
    PrepareWeights(Cell);
    if (!CountLater) FinishLayerSum();
    return;
  }
  RadioDays = Days;
  TPelResBuffers& B = Buf();
  const int N = std::max(BasedOn->Recset->RecCount(), 0);
  B.Size(N, false);
  if (!B.LayerPlain) {
    std::fill(B.LayerCases.begin(), B.LayerCases.end(), 1);
    std::fill(B.LayerBaseCases.begin(), B.LayerBaseCases.end(), 1);
    std::fill(B.LayerMissing.begin(), B.LayerMissing.end(), 0);
  }
  bool Excluded = false;
  TPelResElemList SoFar(false);
  for (int I = 0; I < Cell.LayerElems.Count(); ++I) {
    TPelResElem* E = Cell.LayerElems.GetItem(I);
    SoFar.Add(E);
    Cell.ApplyElemFilter(B.LayerCases, B.LayerMissing, &B.LayerBaseCases, E, SoFar, R, Excluded);
  }
  // The media selections count their bases with the cell's weights.
  FWeights = nullptr;
  PrepareWeights(Cell);
  double C = 0, W = 0;
  PelResMedia().FilterTVCases(Cell, Cell.LayerElems, B.LayerCases, C, W);
  PelResMedia().FilterRadioCases(Cell, Cell.LayerElems, B.LayerCases, C, W);
  PelResMedia().PressSelectCases(Cell, Cell.LayerElems, B.LayerCases, C, W);
  ApplyQuestionFilters(Cell, Cell.LayerElems, B.LayerCases, B.LayerMissing, &B.LayerBaseCases,
                       false, Excluded);
  // A layer of statistics alone (a table without layer conditions) narrows nothing: neither
  // its conditions, the media selections (of stations, titles and indicators) nor the grid
  // questions take a statistic, so the masks hold every record as they were filled.
  bool StatsAlone = true;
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
  FLayerSumWeights = FWeights;
  LayerSumDue = !All;
  if (All) {
    LayerCount[R] = N;
    LayerSum[R] = AllWeightsSum(N);
  } else if (!CountLater) {
    FinishLayerSum();
  }
}

void TPelResManager::FinishLayerSum(const TPelLayerSum* Counted) {
  if (!LayerSumDue) return;
  LayerSumDue = false;
  TPelLayerSum Own;
  if (!Counted) {
    const TPelResBuffers& B = Buf();
    const auto N = static_cast<size_t>(B.N);
    const uint8_t* L = B.LayerCases.data();
    const double* W = FLayerSumWeights;
    size_t I = 0;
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
  if (auto It = FSelections.find(Key); It != FSelections.end() && It->second->size() == Records)
    return It->second;
  auto Made = std::make_shared<std::vector<uint8_t>>(Records, uint8_t(0));
  Make(*Made);
  Made->resize(Records, 0);
  ++SelectionsMade;
  if (FSelectionBytes + Records <= MaxSelectionBytes) {
    auto [It, New] = FSelections.try_emplace(Key);
    if (!New) {
      FSelectionBytes -= It->second->size();
      FKeptSelections.erase(It->second.get());
    }
    It->second = Made;
    FKeptSelections.insert(Made.get());
    FSelectionBytes += Records;
  }
  return Made;
}

void PelAddSelectionKey(std::string& Key, uint64_t Value) {
  Key += std::to_string(Value);
  Key += ',';
}

std::shared_ptr<const std::vector<uint8_t>> PelMediaSelection(
    TPelResManager* Manager, const std::string& Key, size_t Records,
    const std::function<void(std::vector<uint8_t>&)>& Make) {
  if (Manager) return Manager->MediaSelection(Key, Records, Make);
  auto Made = std::make_shared<std::vector<uint8_t>>(Records, uint8_t(0));
  Make(*Made);
  Made->resize(Records, 0);
  return Made;
}

bool TPelResManager::KeepsMediaSelection(const std::vector<uint8_t>* Selection) const {
  return Selection && FKeptSelections.count(Selection) > 0;
}

// ---- Press reading data

void BinomialDistribution(std::span<float> P, int N, double Prob) {
  if (P.empty()) return;
  std::fill(P.begin(), P.end(), 0.0f);
  const int L = static_cast<int>(std::min<size_t>(P.size(), size_t(1) << 30));
  auto Put = [&](int J, double V) {
    if (J >= 0 && J < L) P[static_cast<size_t>(J)] = static_cast<float>(V);
  };
  if (N <= 0 || !(Prob > 0)) {
    P[0] = 1;
    return;
  }
  if (Prob >= 1) {
    Put(N, 1);
    return;
  }
  const double Q = 1 - Prob;
  // Upwards from q^N while p is at most 1/2, downwards from p^N above it: the start is then at
  // least 2^-N and every step's ratio at most 1, so nothing overflows, and for a few hundred
  // trials nothing underflows either.
  double Start = 1;
  for (int I = 0; I < N; ++I) Start *= Prob <= 0.5 ? Q : Prob;
  int M = Prob <= 0.5 ? 0 : N;
  if (!(Start > 0)) {
    // Very many trials: from the most likely count, its probability taken in logarithms.
    M = std::min(N, static_cast<int>(std::floor((N + 1.0) * Prob)));
    double Log = M * std::log(Prob) + (N - M) * std::log(Q);
    for (int I = 1; I <= M; ++I) Log += std::log(static_cast<double>(N - M + I) / I);
    Start = std::exp(Log);
  }
  double V = Start;
  Put(M, V);
  for (int J = M; J < N && J + 1 < L; ++J) {
    V = V * (Prob / Q) * (N - J) / (J + 1);
    Put(J + 1, V);
  }
  V = Start;
  for (int J = M; J > 0; --J) {
    V = V * (Q / Prob) * J / (N - J + 1);
    Put(J - 1, V);
  }
}

void TPelResManager::PreparePressReading(TPelRes& Cell, const TPelPressInsertions& Insertions) {
  const auto* TitlesElem =
      As<TPelResPressTitles>(Cell.AllElems.FindByClass(TPelResPressTitles::StaticClass()));
  if (!TitlesElem || !Cell.AllElems.FindByClass(TPelResPressInd::StaticClass())) return;
  auto* Recset = BasedOn ? As<TPelRecset>(BasedOn->Recset) : nullptr;
  TGimPress* Press = Survey ? Survey->PressDef() : nullptr;
  if (!Recset || !Press) return;
  if (PressTitles.empty()) {
    std::vector<TPelSubParPressTitles*> Grouped;
    if (const auto* Par = As<TPelParPressTitles>(TitlesElem->Par))
      CollectPressTitles(*Par, PressTitles, Grouped, false);
    else
      for (const TPelTitleDayRec& R : TitlesElem->Titles)
        if (R.Title &&
            std::find(PressTitles.begin(), PressTitles.end(), R.Title) == PressTitles.end())
          PressTitles.push_back(R.Title);
    if (PressTitles.empty()) return;
    PressReading.assign(PressTitles.size() * 7, {});
    PressReadingCodes.assign(PressTitles.size() * 7, {});
    // A value a single cannot hold is no probability either.
    auto Reading = [](double X) {
      return X != kPelMissingDouble && std::isfinite(X) &&
                     std::fabs(X) <= std::numeric_limits<float>::max()
                 ? static_cast<float>(X)
                 : kPelPressMissingReading;
    };
    // The slots and their columns' names, the columns looked up together.
    std::vector<size_t> Slots;
    std::vector<std::string> Names;
    for (size_t T = 0; T < PressTitles.size(); ++T) {
      const TGimPressTitle* Title = PressTitles[T];
      ForEachPressWeekday(Title->Days.Empty(), Title->Days, [&](TOrvDay Day, int Weekday) {
        Slots.push_back(static_cast<size_t>(PressSlot(static_cast<int>(T), Weekday)));
        Names.push_back(Weekday > 0 ? TGimPressIndList::GetDayColumnName(Day, Title->ID)
                                    : Press->PressIndicators().GetARColumnName(Title->ID));
      });
    }
    const std::vector<TPelCol*> Cols = Recset->FindCols(Names);
    const auto N = static_cast<size_t>(std::max(Recset->RecCount(), 0));
    std::vector<double> Values;
    for (size_t I = 0; I < Slots.size(); ++I) {
      const size_t At = Slots[I];
      const TPelCol* Col = Names[I].empty() ? nullptr : Cols[I];
      // A column of few values is read through the store's codes, decoded once for every
      // table and session.
      std::shared_ptr<const TPelCodedColumn> Coded =
          Col && R >= 0 ? Columns().Codes(*Recset, R, Col) : nullptr;
      if (Coded && Coded->Codes.size() == N) {
        TPressReadingCodes& C = PressReadingCodes[At];
        for (size_t K = 0; K < C.Reading.size(); ++K) C.Reading[K] = Reading(Coded->Value[K]);
        C.Column = std::move(Coded);
        if (!PressReadingOnDemand) PressReadingOf(static_cast<int>(At));
        continue;
      }
      std::vector<float>& Slot = PressReading[At];
      Slot.assign(N, kPelPressMissingReading);
      if (!Col) continue;
      Recset->ReadColumnDoubles(Col, Values);
      for (size_t K = 0; K < Slot.size() && K < Values.size(); ++K) Slot[K] = Reading(Values[K]);
    }
  }
  std::vector<int> Counts;
  for (size_t T = 0; T < PressTitles.size(); ++T) {
    const TGimPressTitle* Title = PressTitles[T];
    ForEachPressWeekday(Title->Days.Empty(), Title->Days, [&](TOrvDay, int Weekday) {
      Counts.clear();
      if (Insertions)
        Insertions(static_cast<int>(T), Weekday, Counts);
      else
        Counts.push_back(1);
      for (int N : Counts) PreparePressContacts(PressSlot(static_cast<int>(T), Weekday), N);
    });
  }
}

const std::vector<float>& TPelResManager::PressReadingOf(int Slot) {
  static const std::vector<float> None;
  if (Slot < 0 || static_cast<size_t>(Slot) >= PressReading.size()) return None;
  std::vector<float>& Reading = PressReading[static_cast<size_t>(Slot)];
  if (Reading.empty() && static_cast<size_t>(Slot) < PressReadingCodes.size()) {
    const TPressReadingCodes& C = PressReadingCodes[static_cast<size_t>(Slot)];
    if (C.Column) {
      const std::vector<uint8_t>& Codes = C.Column->Codes;
      Reading.resize(Codes.size());
      for (size_t I = 0; I < Codes.size(); ++I) Reading[I] = C.Reading[Codes[I]];
    }
  }
  return Reading;
}

bool TPelResManager::PressContactsDone(int Slot, int N) const {
  return FPressContacts.count({Slot, N}) > 0;
}

void TPelResManager::PreparePressContacts(int Slot, int N) {
  if (Slot < 0 || static_cast<size_t>(Slot) >= PressReading.size() || N < 0 ||
      N > MaxPressInsertions || PressContactsDone(Slot, N))
    return;
  const std::vector<float>& Reading = PressReadingOf(Slot);
  if (Reading.empty()) return;
  TPressContacts& C = FPressContacts[{Slot, N}];
  C.Index.assign(Reading.size(), -1);
  // Reading probabilities take few distinct values: each distribution is computed once. The
  // values met are found again through a small open-addressing table on their bits, which
  // doubles when half full.
  const size_t Len = static_cast<size_t>(N) + 1;
  std::vector<uint32_t> Keys(1024);
  std::vector<int32_t> At(1024, -1);
  size_t Used = 0;
  auto Find = [&](uint32_t Bits) {
    const size_t Mask = Keys.size() - 1;
    const uint32_t Mixed = Bits * 0x9E3779B1u;
    size_t H = (Mixed ^ (Mixed >> 16)) & Mask;
    while (At[H] >= 0 && Keys[H] != Bits) H = (H + 1) & Mask;
    return H;
  };
  for (size_t R = 0; R < Reading.size(); ++R) {
    const float X = Reading[R];
    if (!(X > 0 && X <= 1)) continue;
    uint32_t Bits;
    std::memcpy(&Bits, &X, sizeof Bits);
    size_t H = Find(Bits);
    if (At[H] < 0) {
      if (2 * (Used + 1) > Keys.size()) {
        std::vector<uint32_t> OldKeys(Keys.size() * 2);
        std::vector<int32_t> OldAt(At.size() * 2, -1);
        OldKeys.swap(Keys);  // Keys and At are the doubled ones now
        OldAt.swap(At);
        for (size_t I = 0; I < OldKeys.size(); ++I)
          if (OldAt[I] >= 0) {
            const size_t J = Find(OldKeys[I]);
            Keys[J] = OldKeys[I];
            At[J] = OldAt[I];
          }
        H = Find(Bits);
      }
      Keys[H] = Bits;
      At[H] = static_cast<int32_t>(C.Values.size());
      ++Used;
      C.Values.resize(C.Values.size() + Len);
      BinomialDistribution(std::span<float>(C.Values).subspan(static_cast<size_t>(At[H]), Len), N,
                           X);
    }
    C.Index[R] = At[H];
  }
}

TPelResManager::TPressContactsView TPelResManager::PressContactsOf(int Slot, int N) const {
  const auto It = FPressContacts.find({Slot, N});
  if (It == FPressContacts.end()) return {};
  return {It->second.Index.data(), It->second.Values.data(), It->second.Index.size()};
}

const float* TPelResManager::PressContacts(int Slot, int Record, int N) const {
  const auto It = FPressContacts.find({Slot, N});
  if (It == FPressContacts.end() || Record < 0 ||
      static_cast<size_t>(Record) >= It->second.Index.size())
    return nullptr;
  const int32_t I = It->second.Index[static_cast<size_t>(Record)];
  return I < 0 ? nullptr : It->second.Values.data() + I;
}

}  // namespace quin
