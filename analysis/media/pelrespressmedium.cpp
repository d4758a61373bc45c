// The press medium: its hand-over to the cell computation and the reading data and contact
// distributions it keeps in a result manager.
#include "analysis/media/pelrespressmedium.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "analysis/media/pelrespress.h"
#include "analysis/media/pelrespresscalc.h"
#include "analysis/pelcolstore.h"
#include "analysis/pelparpress.h"
#include "analysis/pelres.h"
#include "analysis/pelsurvey.h"
#include "base/exception.h"
#include "base/orvstreams.h"
#include "surveykit/gimpress.h"
#include "surveykit/gimpressinds.h"

namespace quin {

// ---- Indicators of plug-ins

namespace {

struct TPlugInValue {
  const ClassInfo* Class;
  TPelPressIndValue Value;
};

std::vector<TPlugInValue>& PlugInValues() {
  static std::vector<TPlugInValue> V;
  return V;
}

}  // namespace

void RegisterPelPressInd(const ClassInfo& Class, std::string_view ID, std::string_view After,
                         TPelPressIndValue Value) {
  const TPelPressIndValue Known = PelPressIndValue(Class);
  if (!Value || (Known && Known != Value) || !GimPressIndExtras().Add(Class, ID, After))
    throw EListError("The press indicator \"" + std::string(ID) + "\" (" + Class.Name +
                     ") cannot be added to the catalogue");
  if (!Known) PlugInValues().push_back({&Class, Value});
}

TPelPressIndValue PelPressIndValue(const ClassInfo& Class) {
  for (const TPlugInValue& P : PlugInValues())
    if (P.Class == &Class) return P.Value;
  return nullptr;
}

// ---- The medium

bool TPelPressMedium::InvolvesCell(const TPelRes& Cell) const { return HasPressElem(Cell); }

const ClassInfo* TPelPressMedium::ElemClass() const { return &TPelResElemPress::StaticClass(); }

namespace {

// The indicator of the cell's press indicator element; null without one.
const TGimPressInd* CellPressIndicator(const TPelRes& Cell) {
  const auto* P = Cell.FindElem<TPelResPressInd>();
  return P && P->Sub ? P->Sub->Ind : nullptr;
}

}  // namespace

const TGimStatIndicator* TPelPressMedium::CellIndicator(const TPelRes& Cell) const {
  return CellPressIndicator(Cell);
}

bool TPelPressMedium::CellComplete(const TPelRes& Cell) const { return PressCellComplete(Cell); }

bool TPelPressMedium::DirectValue(TPelRes& Cell) {
  // Each direct value is one of the cell's indicator.
  const TGimPressInd* Ind = CellPressIndicator(Cell);
  return Ind && (PressPlugInValue(Cell, *Ind) || PressInsertionValue(Cell, *Ind) ||
                 PressZKDPValue(Cell, *Ind));
}

void TPelPressMedium::SelectCases(TPelRes& Cell, const TPelResElemList& Elems, TPelFlags& Cases,
                                  double& Count, double& Weight) {
  PelSelectMediaCases(PressSelectCases, Cell, Elems, Cases, Count, Weight);
}

void TPelPressMedium::PrepareCell(TPelResManager& Manager, TPelRes& Cell) {
  if (PressDistributionApplies(Cell)) PreparePressData(Manager, Cell);
}

TPelMediaValue TPelPressMedium::Value(TPelMediaStage Stage, TPelRes& Cell, TPelFlags& Cases,
                                      double& Count, double& Weight) {
  if (Stage == TPelMediaStage::First)
    return PressDistributionValue(Cell, Cases, Count, Weight) ? TPelMediaValue::ByBase
                                                              : TPelMediaValue::None;
  return PressMeanValue(Cell, Cases, Count, Weight) ? TPelMediaValue::ByIndicator
                                                    : TPelMediaValue::None;
}

bool TPelPressMedium::EstimatesLikeEst(const TPelRes& Cell) const {
  return HasPressGIIndicator(Cell);
}

std::unique_ptr<TPelResMediaCells> TPelPressMedium::TableCells(TPelResManager& Manager) {
  return NewPressTableCells(Manager);
}

TPelMedium::TElemKind TPelPressMedium::ElemKind(const TPelResElem& E, const void*& Of) const {
  if (!E.ClassType().InheritsFrom(TPelResElemPress::StaticClass())) return TElemKind::NotOwn;
  const auto* Ind = As<TPelResPressInd>(&E);
  Of = Ind ? static_cast<const void*>(Ind->Sub) : &E;
  return TElemKind::Told;
}

void TPelPressMedium::WriteElemKey(const TPelResElem& E, std::string& Key) const {
  TMemoryStream Block;
  int Indent = 0;
  const TPelSubPar* Sub = nullptr;
  if (const auto* Ind = As<TPelResPressInd>(&E)) {
    if (Ind->Sub) Ind->Sub->WriteBlock(Block, Indent);
  } else if (const auto* T = As<TPelResPressTitles>(&E)) {
    for (const TPelTitleDayRec& R : T->Titles) {
      Key += R.Title ? R.Title->GetID() : std::string();
      Key += ':' + std::to_string(R.Mask.Bits()) + ';';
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
  Key += Block.DataString();
}

TPelPressMedium& PelPressMedium() {
  static TPelPressMedium Medium;
  return Medium;
}

TPelPressContext& PelPressContext(TPelResManager& Manager) {
  return Manager.MediaContext<TPelPressContext>(PelPressMedium().Number());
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

namespace {

// A value a single cannot hold is no probability either.
float ReadingOf(double X) {
  return X != kPelMissingDouble && std::isfinite(X) &&
                 std::fabs(X) <= std::numeric_limits<float>::max()
             ? static_cast<float>(X)
             : kPelPressMissingReading;
}

size_t ReadingBytes(const std::vector<float>& V) {
  return sizeof(std::vector<float>) + V.capacity() * sizeof(float);
}

size_t ContactsBytes(const TPelPressContacts& C) { return C.Bytes(); }

// The contact distributions of N insertions over the records' reading probabilities, Reading(R)
// for record R. Reading probabilities take few distinct values: each distribution is computed
// once. The values met are found again through a small open-addressing table on their bits,
// which doubles when half full; the distributions lie in the order their values first appear.
// With Codes, record R's probability is that of its code, looked up once per code.
template <class TReading>
std::shared_ptr<const TPelPressContacts> MakeContacts(size_t Records, int N, TReading Reading,
                                                      const uint8_t* Codes) {
  auto C = std::make_shared<TPelPressContacts>();
  C->Index.assign(Records, -1);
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
  // The first entry of the distribution of probability X (-1 for none).
  auto EntryOf = [&](float X) -> int32_t {
    if (!(X > 0 && X <= 1)) return -1;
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
      At[H] = static_cast<int32_t>(C->Values.size());
      ++Used;
      C->Values.resize(C->Values.size() + Len);
      BinomialDistribution(std::span<float>(C->Values).subspan(static_cast<size_t>(At[H]), Len), N,
                           X);
    }
    return At[H];
  };
  if (Codes) {
    constexpr int32_t kUnseen = -2;
    std::array<int32_t, 256> CodeEntry;
    CodeEntry.fill(kUnseen);
    for (size_t R = 0; R < Records; ++R) {
      int32_t& E = CodeEntry[Codes[R]];
      if (E == kUnseen) E = EntryOf(Reading(R));
      C->Index[R] = E;
    }
  } else {
    for (size_t R = 0; R < Records; ++R) C->Index[R] = EntryOf(Reading(R));
  }
  return C;
}

}  // namespace

template <class T>
std::shared_ptr<const T> TPelPressContext::Shared(
    const std::string& Key, const std::function<std::shared_ptr<const T>()>& Make,
    size_t (*Size)(const T&)) {
  if (Manager.R < 0 || !Manager.Survey) return Make();
  return Manager.Columns().Object<T>(Key, Make, Size);
}

void TPelPressContext::PreparePressReading(TPelRes& Cell, const TPelPressInsertions& Insertions) {
  const auto* TitlesElem =
      As<TPelResPressTitles>(Cell.AllElems.FindByClass(TPelResPressTitles::StaticClass()));
  if (!TitlesElem || !Cell.AllElems.FindByClass(TPelResPressInd::StaticClass())) return;
  auto* Recset = Manager.BasedOn ? As<TPelRecset>(Manager.BasedOn->Recset) : nullptr;
  TGimPress* Press = Manager.Survey ? Manager.Survey->PressDef() : nullptr;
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
    PressReading.assign(PressTitles.size() * 7, nullptr);
    PressReadingCodes.assign(PressTitles.size() * 7, {});
    FReadingKeys.assign(PressTitles.size() * 7, {});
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
    for (size_t I = 0; I < Slots.size(); ++I) {
      const size_t At = Slots[I];
      const TPelCol* Col = Names[I].empty() ? nullptr : Cols[I];
      // Named by the record set, the number of its records and the column (closed by its
      // length), so that no other record set or column finds these.
      const std::string Name = Col ? Col->Name() : std::string();
      FReadingKeys[At] = std::to_string(Manager.R) + ":" + std::to_string(N) + ":" +
                         std::to_string(Name.size()) + ":" + Name;
      // A column of few values is read through the store's codes, decoded once for every
      // table and session.
      std::shared_ptr<const TPelCodedColumn> Coded =
          Col && Manager.R >= 0 ? Manager.Columns().Codes(*Recset, Manager.R, Col) : nullptr;
      if (Coded && Coded->Codes.size() == N) {
        TPressReadingCodes& C = PressReadingCodes[At];
        // (Set for the codes some record has, the only ones a record reads.)
        for (const uint8_t K : Coded->PresentCodes) C.Reading[K] = ReadingOf(Coded->Value[K]);
        C.Column = std::move(Coded);
        if (!PressReadingOnDemand) PressReadingOf(static_cast<int>(At));
        continue;
      }
      // Read past the record set's one-column cache, which would keep a copy in every session.
      PressReading[At] = Shared<std::vector<float>>(
          "press-reading:" + FReadingKeys[At],
          [&] {
            auto V = std::make_shared<std::vector<float>>(N, kPelPressMissingReading);
            if (Col && N > 0) {
              const auto Values = std::make_unique_for_overwrite<double[]>(N);
              Recset->ReadColumnDoublesInto(Col, Values.get());
              for (size_t K = 0; K < N; ++K) (*V)[K] = ReadingOf(Values[K]);
            }
            return std::shared_ptr<const std::vector<float>>(std::move(V));
          },
          ReadingBytes);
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

const std::vector<float>& TPelPressContext::PressReadingOf(int Slot) {
  static const std::vector<float> None;
  if (Slot < 0 || static_cast<size_t>(Slot) >= PressReading.size()) return None;
  const auto At = static_cast<size_t>(Slot);
  std::shared_ptr<const std::vector<float>>& Reading = PressReading[At];
  if (!Reading && At < PressReadingCodes.size() && PressReadingCodes[At].Column) {
    const TPressReadingCodes& C = PressReadingCodes[At];
    Reading = Shared<std::vector<float>>(
        "press-reading:" + FReadingKeys[At],
        [&C] {
          const std::vector<uint8_t>& Codes = C.Column->Codes;
          auto V = std::make_shared<std::vector<float>>(Codes.size());
          for (size_t I = 0; I < Codes.size(); ++I) (*V)[I] = C.Reading[Codes[I]];
          return std::shared_ptr<const std::vector<float>>(std::move(V));
        },
        ReadingBytes);
  }
  return Reading ? *Reading : None;
}

bool TPelPressContext::PressContactsDone(int Slot, int N) const {
  return FPressContacts.count({Slot, N}) > 0;
}

void TPelPressContext::PreparePressContacts(int Slot, int N) {
  if (Slot < 0 || static_cast<size_t>(Slot) >= PressReading.size() || N < 0 ||
      N > MaxPressInsertions || PressContactsDone(Slot, N))
    return;
  const auto At = static_cast<size_t>(Slot);
  // A slot kept by codes needs no reading probabilities spelt out: each code's distribution is
  // found once.
  const TPressReadingCodes* Coded = At < PressReadingCodes.size() && PressReadingCodes[At].Column
                                        ? &PressReadingCodes[At]
                                        : nullptr;
  if (!Coded && !PressReading[At]) return;
  FPressContacts[{Slot, N}] = Shared<TPelPressContacts>(
      "press-contacts:" + std::to_string(N) + ":" + FReadingKeys[At],
      [&]() -> std::shared_ptr<const TPelPressContacts> {
        if (Coded) {
          const std::vector<uint8_t>& Codes = Coded->Column->Codes;
          return MakeContacts(
              Codes.size(), N, [&](size_t R) { return Coded->Reading[Codes[R]]; }, Codes.data());
        }
        const std::vector<float>& Reading = *PressReading[At];
        return MakeContacts(
            Reading.size(), N, [&](size_t R) { return Reading[R]; }, nullptr);
      },
      ContactsBytes);
}

TPelPressContext::TPressContactsView TPelPressContext::PressContactsOf(int Slot, int N) const {
  const auto It = FPressContacts.find({Slot, N});
  if (It == FPressContacts.end() || !It->second) return {};
  const TPelPressContacts& C = *It->second;
  return {C.Index.data(), C.Values.data(), C.Index.size()};
}

const float* TPelPressContext::PressContacts(int Slot, int Record, int N) const {
  const auto It = FPressContacts.find({Slot, N});
  if (It == FPressContacts.end() || !It->second || Record < 0 ||
      static_cast<size_t>(Record) >= It->second->Index.size())
    return nullptr;
  const int32_t I = It->second->Index[static_cast<size_t>(Record)];
  return I < 0 ? nullptr : It->second->Values.data() + I;
}

}  // namespace quin
