// The radio result elements, the manager's quarter-hour data and the radio computation.
#include "analysis/media/pelresradio.h"

#include <algorithm>
#include <span>
#include <unordered_map>

#include "analysis/orvfastarr.h"
#include "analysis/pelcolstore.h"
#include "analysis/pelgroup.h"
#include "analysis/pelmaskdriver.h"
#include "analysis/pelres.h"
#include "analysis/pelresmanager.h"
#include "analysis/pelresmedia.h"
#include "analysis/pelresmediakeys.h"
#include "analysis/pelrwobject.h"
#include "analysis/pelsurvey.h"
#include "base/orvdays.h"
#include "base/orvstreams.h"
#include "base/text.h"
#include "deflang/rixcodes.h"
#include "deflang/rixscanner.h"
#include "deflang/rixwriter.h"
#include "surveykit/gimexpr.h"
#include "surveykit/gimquestions.h"
#include "surveykit/gimradio.h"
#include "surveykit/gimresponses.h"
#include "surveykit/gimstat.h"

namespace quin {

QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelResElemRadio, TPelResElem)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelResRadioStations, TPelResElemRadio)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelResRadioInd, TPelResElemRadio)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelResRadioDays, TPelResElemRadio)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelResRadioQs, TPelResElemRadio)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelResRadioPlaces, TPelResElemRadio)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelResRadioSources, TPelResElemRadio)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelResRadioInserts, TPelResElemRadio)

void RegisterRadioResClasses() {
  RegisterResClass(ResElemClassOf<TPelResRadioStations>());
  RegisterResClass(ResElemClassOf<TPelResRadioInd>());
  RegisterResClass(ResElemClassOf<TPelResRadioDays>());
  RegisterResClass(ResElemClassOf<TPelResRadioQs>());
  RegisterResClass(ResElemClassOf<TPelResRadioPlaces>());
  RegisterResClass(ResElemClassOf<TPelResRadioSources>());
}

namespace {

// Key as a mask of four codes read from identifiers through Index (an unknown one gives 0).
bool ReadCodeMaskKey(TRixScanner& Scanner, std::string_view Key, int (*Index)(std::string_view),
                     uint8_t& Mask) {
  std::vector<std::string> IDs;
  bool Taken = false;
  if (!ReadMediaListKey(Scanner, Key, IDs, Taken)) return Taken;
  Mask = 0;
  for (const std::string& ID : IDs) Mask |= uint8_t(1u << Index(ID));
  return true;
}

void WriteCodeMaskKey(TStream& Stream, int& Indent, std::string_view Key, uint8_t Mask, int Count,
                      std::string (*ID)(int)) {
  std::vector<std::string> Items;
  for (int I = 0; I < Count; ++I)
    if (Mask & (1u << I)) Items.push_back(ID(I));
  WriteMediaListKey(Stream, Indent, Key, Items);
}

}  // namespace

template <class T, class TField>
std::unique_ptr<TPelResElem> TPelResElemRadio::CopiedElem(TPelSurvey* Survey,
                                                          const TPelResElem* Elem,
                                                          TField T::*Field) {
  auto E = std::make_unique<T>(Survey, -1, nullptr);
  E->TakeIdentity(Elem);
  if (const T* S = SameKindElem<T>(Elem)) (*E).*Field = S->*Field;
  return E;
}

// ---- Stations

std::unique_ptr<TPelResElem> TPelResRadioStations::CreateFromElem(TPelSurvey* Survey,
                                                                  const TPelResElem* Elem) {
  return CopiedElem(Survey, Elem, &TPelResRadioStations::Stations);
}

bool TPelResRadioStations::TableDataInfo_ComparePrivate(const TPelResElem* Other) const {
  return SameElemField(*this, Other, &TPelResRadioStations::Stations);
}

bool TPelResRadioStations::TableDataInfo_ReadDef(TRixScanner& Scanner) {
  return ReadStationsKey(Scanner, "stationList", RadioOf(Survey), Stations);
}

void TPelResRadioStations::TableDataInfo_WriteDef(TStream& Stream, int& Indent) const {
  WriteStationsKey(Stream, Indent, "stationList", Stations);
}

// ---- Indicator

std::unique_ptr<TPelResElem> TPelResRadioInd::CreateFromElem(TPelSurvey* Survey,
                                                             const TPelResElem* Elem) {
  return CopiedElem(Survey, Elem, &TPelResRadioInd::Indicator);
}

bool TPelResRadioInd::TableDataInfo_ComparePrivate(const TPelResElem* Other) const {
  return SameElemField(*this, Other, &TPelResRadioInd::Indicator);
}

bool TPelResRadioInd::TableDataInfo_ReadDef(TRixScanner& Scanner) {
  return ReadIndicatorKey(Scanner, RadioOf(Survey), Indicator);
}

void TPelResRadioInd::TableDataInfo_WriteDef(TStream& Stream, int& Indent) const {
  WriteIndicatorKey(Stream, Indent, Indicator);
}

// ---- Days

TPelResRadioDays::TPelResRadioDays(TPelSurvey* ASurvey, int AItemIndex, TPelPar* APar)
    : TPelResElemRadio(ASurvey, AItemIndex, APar) {}

TPelResRadioDays::TPelResRadioDays(const TPelResRadioDays& Source)
    : TPelResElemRadio(Source), Days(Source.Days), DaysAnswer(Source.DaysAnswer) {
  // The copy's group refers to its own day question.
  if (!Source.Group) return;
  Group = std::shared_ptr<TPelGroup>(New<TPelGroup>(Survey, nullptr).release());
  if (Source.DayQuestion) {
    DayQuestion.reset(static_cast<TGimQuestion*>(Source.DayQuestion->CreateCopy().release()));
    AddDayCondition();
  }
}

TPelResRadioDays::~TPelResRadioDays() {
  // The group refers to the day question: it goes first.
  Group.reset();
}

std::unique_ptr<TPelResElem> TPelResRadioDays::CreateFromElem(TPelSurvey* Survey,
                                                              const TPelResElem* Elem) {
  return CopiedElem(Survey, Elem, &TPelResRadioDays::Days);
}

int TPelResRadioDays::CellDaysAnswer() const {
  const TPelResCell* Cell = GetRes();
  const auto* I =
      Cell ? As<TPelResRadioInd>(Cell->GetAllElems().FindByClass(TPelResRadioInd::StaticClass()))
           : nullptr;
  if (!I) return -1;
  return I->Indicator && I->Indicator->Days() ? 1 : 0;
}

void TPelResRadioDays::BuildGroup() {
  if (Group) return;
  Group = std::shared_ptr<TPelGroup>(New<TPelGroup>(Survey, nullptr).release());
  DaysAnswer = CellDaysAnswer();
  TGimRadio* Radio = RadioOf(Survey);
  if (DaysAnswer == 0 || !Radio || !Radio->DayColumn) return;
  // One response over the day column holding the set days as single codes.
  DayQuestion = NewInSurvey<TGimQuestion>(Survey, nullptr);
  DayQuestion->ID = "radio.days";
  TGimResponse* R = DayQuestion->Responses->AppendResponse();
  R->ID = "days";
  R->Codes = std::make_unique<TRixCodeList>();
  for (int D = dMon; D <= dSun; ++D)
    if (TOrvDaySet::FromBits(Days).Contains(static_cast<TOrvDay>(D)))
      R->Codes->Add(std::make_unique<TRixCodeSingle>(DayNumber(static_cast<TOrvDay>(D))));
  R->Columns = std::make_unique<TMerRecsetColList>(Survey);
  R->Columns->Add(std::make_unique<TMerRecsetCol>(*Radio->DayColumn));
  DayQuestion->Responses->BuildBaseResponses();
  AddDayCondition();
}

void TPelResRadioDays::AddDayCondition() {
  if (!Group || !DayQuestion || DayQuestion->Responses->Count() == 0) return;
  auto Var = std::make_unique<TPelGroupVar>(nullptr, Survey);
  Var->Question = DayQuestion.get();
  Var->Values.AddResponse(DayQuestion->Responses->GetItem(0));
  Group->AddCondition(std::move(Var), ExprOperator<TGimExprOperatorLogicConjunction>(), nullptr,
                      nullptr);
}

bool TPelResRadioDays::IsCalculated() const {
  // A group built for an indicator that answers the day question otherwise is built anew;
  // also a group that was built but not evaluated here (the table computation reads its
  // mask from the survey's shared masks).
  const int Answer = Group ? CellDaysAnswer() : -1;
  if (Answer >= 0 && Answer != DaysAnswer) {
    auto* Self = const_cast<TPelResRadioDays*>(this);  // NOLINT: a lazily kept group
    Self->Group.reset();
    Self->DayQuestion.reset();
    Self->Calculated = false;
    return false;
  }
  return Calculated;
}

bool TPelResRadioDays::TableDataInfo_ComparePrivate(const TPelResElem* Other) const {
  return SameElemField(*this, Other, &TPelResRadioDays::Days);
}

bool TPelResRadioDays::TableDataInfo_ReadDef(TRixScanner& Scanner) {
  return ReadDaysKey(Scanner, "days", Days);
}

void TPelResRadioDays::TableDataInfo_WriteDef(TStream& Stream, int& Indent) const {
  WriteDaysKey(Stream, Indent, "days", Days);
}

// ---- Quarter-hours

std::unique_ptr<TPelResElem> TPelResRadioQs::CreateFromElem(TPelSurvey* Survey,
                                                            const TPelResElem* Elem) {
  return CopiedElem(Survey, Elem, &TPelResRadioQs::Quarters);
}

bool TPelResRadioQs::TableDataInfo_ComparePrivate(const TPelResElem* Other) const {
  return SameElemField(*this, Other, &TPelResRadioQs::Quarters);
}

bool TPelResRadioQs::TableDataInfo_ReadDef(TRixScanner& Scanner) {
  return ReadQuartersKey(Scanner, "quarters", Quarters);
}

void TPelResRadioQs::TableDataInfo_WriteDef(TStream& Stream, int& Indent) const {
  WriteQuartersKey(Stream, Indent, "quarters", Quarters);
}

// ---- Places and sources

std::unique_ptr<TPelResElem> TPelResRadioPlaces::CreateFromElem(TPelSurvey* Survey,
                                                                const TPelResElem* Elem) {
  return CopiedElem(Survey, Elem, &TPelResRadioPlaces::Places);
}

bool TPelResRadioPlaces::TableDataInfo_ComparePrivate(const TPelResElem* Other) const {
  return SameElemField(*this, Other, &TPelResRadioPlaces::Places);
}

bool TPelResRadioPlaces::TableDataInfo_ReadDef(TRixScanner& Scanner) {
  return ReadCodeMaskKey(Scanner, "places", RadioPlaceIndex, Places);
}

void TPelResRadioPlaces::TableDataInfo_WriteDef(TStream& Stream, int& Indent) const {
  WriteCodeMaskKey(Stream, Indent, "places", Places, RadioPlaceCount, RadioPlaceID);
}

std::unique_ptr<TPelResElem> TPelResRadioSources::CreateFromElem(TPelSurvey* Survey,
                                                                 const TPelResElem* Elem) {
  return CopiedElem(Survey, Elem, &TPelResRadioSources::Sources);
}

bool TPelResRadioSources::TableDataInfo_ComparePrivate(const TPelResElem* Other) const {
  return SameElemField(*this, Other, &TPelResRadioSources::Sources);
}

bool TPelResRadioSources::TableDataInfo_ReadDef(TRixScanner& Scanner) {
  return ReadCodeMaskKey(Scanner, "sources", RadioSourceIndex, Sources);
}

void TPelResRadioSources::TableDataInfo_WriteDef(TStream& Stream, int& Indent) const {
  WriteCodeMaskKey(Stream, Indent, "sources", Sources, RadioSourceCount, RadioSourceID);
}

std::unique_ptr<TPelResElem> TPelResRadioInserts::CreateFromElem(TPelSurvey* Survey,
                                                                 const TPelResElem* Elem) {
  auto E = std::make_unique<TPelResRadioInserts>(Survey, -1, nullptr);
  E->TakeIdentity(Elem);
  return E;
}

// ---- The manager's quarter-hour data

TPelRadioContext& PelRadioContext(TPelResManager& Manager) {
  return Manager.MediaContext<TPelRadioContext>(PelRadioMedium().Number());
}

void TPelRadioContext::LoadQuarterColumns(std::string_view Prefix, TQuarterBytes& Bytes,
                                          TQuarterColumns& Held) {
  const int R = Manager.R;
  auto* Recset = Manager.BasedOn ? As<TPelRecset>(Manager.BasedOn->Recset) : nullptr;
  const auto N = static_cast<size_t>(Recset ? std::max(Recset->RecCount(), 0) : 0);
  for (int S = 1; S <= QuarterSlotCount; ++S) {
    const auto Slot = static_cast<size_t>(S);
    std::shared_ptr<const TPelByteColumn>& Shared = Held.Shared[Slot];
    std::vector<uint8_t>& Own = Held.Own[Slot];
    Shared.reset();
    Own.clear();
    if (Recset) {
      const std::string Name = RadioQuarterColumn(Prefix, S);
      const TPelCol* Col = Recset->FindCol(Name);
      // A column the record set lacks reads as missing: one column of the store stands for
      // every such slot.
      std::shared_ptr<const TPelByteColumn> B;
      if (R >= 0 && Manager.Survey)
        B = Col ? Manager.Columns().Bytes(*Recset, R, Col) : Manager.Columns().MissingBytes(N);
      if (B && B->size() == N)
        Shared = std::move(B);
      else
        Recset->ReadColumnBytes(Col, Own);
    }
    Bytes[Slot] = Shared ? std::span<const uint8_t>(*Shared) : std::span<const uint8_t>(Own);
  }
}

void TPelRadioContext::PrepareRadioQuarters(const TQuarterSet& Set, const TGimRadioInd* Indicator) {
  if (!RNNLoaded) {
    LoadQuarterColumns("RNN", RNN, FRNN);
    Counts.assign(RNN[1].size(), 0);
    RNNLoaded = true;
  }
  bool Changed = false;
  if (QuarterSetDirty || Set != QuarterSet) {
    SlotCount = 0;
    for (int S = 1; S <= QuarterSlotCount; ++S) SlotCount += Set.test(static_cast<size_t>(S));
    QuarterSetDirty = false;
    Changed = true;
  }
  // The counts are kept with the set they were made for: another set prepared in between for
  // an indicator without counts does not leave them standing for the wrong slots.
  if (Indicator && Indicator->Counts() && (CountsDirty || Set != FCountsSet)) {
    CountSlots(Set, 0, Counts.size(), Counts.data());
    FCountsSet = Set;
    CountsDirty = false;
    Changed = true;
  }
  if (Changed) QuarterSet = Set;
}

void TPelRadioContext::CountSlots(const TQuarterSet& Set, size_t From, size_t To,
                                  uint8_t* Out) const {
  if (To <= From) return;
  // The set's first slot sets the counts, the others add to them: one reading of each column.
  bool First = true;
  for (int S = 1; S <= QuarterSlotCount; ++S) {
    if (!Set.test(static_cast<size_t>(S))) continue;
    const std::span<const uint8_t> Col = RNN[static_cast<size_t>(S)];
    const size_t End = std::clamp(Col.size(), From, To);
    const uint8_t* C = Col.data();
    if (First) {
      for (size_t R = From; R < End; ++R) Out[R - From] = C[R] != 0;
      std::fill(Out + (End - From), Out + (To - From), uint8_t(0));
      First = false;
    } else {
      for (size_t R = From; R < End; ++R) Out[R - From] += C[R] != 0;
    }
  }
  if (First) std::fill(Out, Out + (To - From), uint8_t(0));
}

void TPelRadioContext::LoadRadioPlaces() {
  if (RPLLoaded) return;
  LoadQuarterColumns("RPL", RPL, FRPL);
  RPLLoaded = true;
}

void TPelRadioContext::LoadRadioSources() {
  if (RSOLoaded) return;
  LoadQuarterColumns("RSO", RSO, FRSO);
  RSOLoaded = true;
}

// ---- The computation

int ReadRadioColumnRuns(const TPelRes& Cell, int FileIndex, std::string_view Name,
                        TPelRadioRuns& Runs) {
  Runs.Count = 0;
  auto* Recset = As<TPelRecset>(Cell.GetBasedOnRecset());
  if (!Recset || FileIndex < 0 || FileIndex >= Recset->FileCount()) return 0;
  const int32_t Records = Recset->FileRecCounts[static_cast<size_t>(FileIndex)];
  if (Records <= 0) return 0;
  const auto Room = static_cast<size_t>(std::max(Recset->MaxFileRecCount(), 1));
  if (Runs.Runs.size() < Room) Runs.Runs.resize(Room);
  const TPelCol* Col = Recset->FindCol(Name);
  const int64_t Pos = Col && static_cast<size_t>(FileIndex) < Col->Positions.size()
                          ? Col->Positions[static_cast<size_t>(FileIndex)]
                          : -1;
  if (Pos < 0 || !Cell.Survey) {
    // A column the file lacks: every record of the file is missing.
    Runs.Runs[0] = {kRadioMissing, Records};
    return Runs.Count = 1;
  }
  TStream& S = Cell.Survey->DataStream();
  S.SetPosition(Pos);
  const int Made =
      ReadColumnRuns(S, std::span<TPelColRun>(Runs.Runs.data(), size_t(Records)), Runs.Block);
  if (Made <= 0) {
    Runs.Runs[0] = {kRadioMissing, Records};
    return Runs.Count = 1;
  }
  return Runs.Count = Made;
}

namespace {

// The first radio indicator element's indicator among Elems (or a cell's elements); null when
// none.
template <class ElemsOrCell>
TGimRadioInd* RadioIndicator(const ElemsOrCell& Elems) {
  auto* E = FindElem<TPelResRadioInd>(Elems);
  return E ? E->Indicator : nullptr;
}

// The walk over a column's runs in every data file of the cell's based-on record set.
class TRadioWalk {
 public:
  TRadioWalk(TPelRes& ACell, TPelResManager& AM, const TPelResElemList& Elems)
      : Cell(ACell),
        M(AM),
        Recset(As<TPelRecset>(ACell.GetBasedOnRecset())),
        N(Recset ? std::max(Recset->RecCount(), 0) : 0),
        Places(FindElem<TPelResRadioPlaces>(Elems)),
        Sources(FindElem<TPelResRadioSources>(Elems)),
        W(AM.Weights()),
        RC(PelRadioContext(AM)) {
    if (auto* Qs = FindElem<TPelResRadioQs>(Elems)) {
      Slots = Qs->Quarters;
      Slots.reset(0);
    } else {
      Slots.set();
      Slots.reset(0);
    }
    if (Places) RC.LoadRadioPlaces();
    if (Sources) RC.LoadRadioSources();
  }
  TPelRes& Cell;
  TPelResManager& M;
  TPelRecset* Recset;
  int N;
  const TPelResRadioPlaces* Places;
  const TPelResRadioSources* Sources;
  const double* W;  // null until the manager has prepared the weights
  TPelRadioContext& RC;
  TQuarterSet Slots;

  double Weight(int R) const { return W ? W[R] : 0.0; }

  // The place and source of record R in Slot are among the elements' codes.
  bool PlaceSourceOk(int Slot, int R) const {
    if (Places && !CodeIn(RC.RPL[Slot], R, Places->Places)) return false;
    if (Sources && !CodeIn(RC.RSO[Slot], R, Sources->Sources)) return false;
    return true;
  }

  // Fn(Value, FirstRecord, Count) for each run of a value other than 0 of column Name in each
  // data file. Every walk passes over the records nobody listened to, whose runs come cut in
  // short pieces between the others, in no order the processor foresees: the runs are looked
  // at a chunk at a time, first noting without a branch where each run of another value lies.
  template <class Fn>
  void Column(const std::string& Name, Fn&& F) {
    if (!Recset) return;
    constexpr int kChunk = 256;
    int Pick[kChunk];
    int64_t From[kChunk];
    for (int File = 0; File < Recset->FileCount(); ++File) {
      const int First = Recset->FileRanges[static_cast<size_t>(File)].First;
      const int Records = Recset->FileRecCounts[static_cast<size_t>(File)];
      if (First < 0 || Records <= 0 || First > N - Records) continue;
      TPelRadioRuns& Runs = RC.RadioRuns;
      ReadRadioColumnRuns(Cell, File, Name, Runs);
      // The runs are read through locals: what F writes leaves them standing. The records
      // are counted in 64 bits, so that no count of the runs overflows them; a run is cut at
      // the file's last record.
      const TPelColRun* Run = Runs.Runs.data();
      const int Count = Runs.Count;
      const int64_t End = static_cast<int64_t>(First) + Records;
      int64_t At = First;
      for (int I0 = 0; I0 < Count && At < End; I0 += kChunk) {
        const int I1 = std::min(Count, I0 + kChunk);
        int Picked = 0;
        for (int I = I0; I < I1; ++I) {
          Pick[Picked] = I;
          From[Picked] = At;
          Picked += Run[I].Value != 0;
          At += std::max(Run[I].Count, 0);
        }
        for (int K = 0; K < Picked; ++K) {
          const TPelColRun& P = Run[Pick[K]];
          const int64_t C = std::min(static_cast<int64_t>(P.Count), End - From[K]);
          if (C > 0) F(P.Value, static_cast<int>(From[K]), static_cast<int>(C));
        }
      }
    }
  }

 private:
  static bool CodeIn(std::span<const uint8_t> Col, int R, uint8_t Mask) {
    if (static_cast<size_t>(R) >= Col.size()) return false;
    const uint8_t Code = Col[static_cast<size_t>(R)];
    return Code >= 1 && Code <= 8 && (Mask >> (Code - 1)) & 1u;
  }
};

// Calls Fn once for every distinct record of L (sorted first).
template <class Fn>
void ForEachDistinct(TOrvFastArrLongint& L, Fn&& F) {
  L.Sort();
  const int32_t* Items = L.Items();
  for (int I = 0; I < L.Count(); ++I)
    if (I == 0 || Items[I] != Items[I - 1]) F(Items[I]);
}

const char* StationFlagKind(const TGimRadioInd& Ind) {
  if (Ind.Is<TGimRadioInd_SPO>()) return "SPO";
  if (Ind.Is<TGimRadioInd_AWA>()) return "AWA";
  if (Ind.Is<TGimRadioInd_WEE>()) return "WEE";
  if (Ind.Is<TGimRadioInd_DAY>()) return "DAY";
  return nullptr;
}

}  // namespace

bool HasRadioElem(const TPelRes& Cell) {
  return Cell.FindElem(TPelResElemRadio::StaticClass()) != nullptr;
}

bool RadioCellComplete(const TPelRes& Cell) {
  if (HasRadioElem(Cell))
    return FindElem<TPelResRadioInd>(Cell) && FindElem<TPelResRadioStations>(Cell);
  const auto* M = As<TGimStatMedia>(Cell.Stat);
  return !(M && IndicatorAs<TGimRadioInd>(M->Indicator));
}

bool RadioDirectValue(TPelRes& Cell) { return false; }

bool FilterRadioCases(TPelRes& Cell, const TPelResElemList& Elems, TPelFlags& Mask,
                      double& ExcludedCount, double& ExcludedWeighted) {
  ExcludedCount = 0;
  ExcludedWeighted = 0;
  bool Answer = false;
  for (int I = 0; I < Elems.Count(); ++I)
    if (auto* S = As<TPelResRadioStations>(Elems.GetElem(I)))
      Answer = FilterRadioStationsCases(Cell, Elems, S, Mask, ExcludedCount, ExcludedWeighted);
  return Answer;
}

bool FilterRadioStationsCases(TPelRes& Cell, const TPelResElemList& Elems,
                              const TPelResRadioStations* Stations, TPelFlags& Mask,
                              double& ExcludedCount, double& ExcludedWeighted) {
  if (!Stations) return false;
  const std::shared_ptr<const std::vector<uint8_t>> Selection =
      RadioStationsSelection(Cell, Elems, *Stations);
  if (!Selection || Mask.size() != Selection->size()) return false;
  const double* W = Cell.Manager->Weights();
  const uint8_t* S = Selection->data();
  for (size_t R = 0; R < Mask.size(); ++R) {
    if (Mask[R] && (S[R] & kPelMaskMissing)) {
      ExcludedCount += 1;
      ExcludedWeighted += W ? W[R] : 0.0;
    }
    Mask[R] = Mask[R] && (S[R] & kPelMaskSelected);
  }
  return true;
}

std::shared_ptr<const std::vector<uint8_t>> RadioStationsSelection(
    TPelRes& Cell, const TPelResElemList& Elems, const TPelResRadioStations& Stations,
    std::vector<const TPelResElem*>* Reads) {
  const auto* IndElem = As<TPelResRadioInd>(Elems.FindByClass(TPelResRadioInd::StaticClass()));
  const TGimRadioInd* Ind = IndElem ? IndElem->Indicator : nullptr;
  if (!Ind || !Ind->ByResp() || !Cell.Manager) return nullptr;
  TRadioWalk Walk(Cell, *Cell.Manager, Elems);
  const char* Kind = StationFlagKind(*Ind);
  const bool ByQs = !Kind && Ind->Is<TGimRadioInd_ByQs>();
  // The selection is named by what the walk reads: the indicator's columns, the stations and,
  // by quarter-hours, the slots, places and sources. Another by-respondent indicator selects
  // nobody.
  std::string Key = std::string("radio:") + (Kind ? Kind : ByQs ? "QS" : "-") + ":";
  PelAddSelectionKey(Key, Stations.Stations.size());
  for (const TGimRadioStation* St : Stations.Stations) PelAddSelectionKey(Key, St);
  if (Reads) Reads->insert(Reads->end(), {&Stations, IndElem});
  if (ByQs) {
    Key += Walk.Slots.to_string();
    // The codes of places and sources, 0 without such element (which lets every code pass).
    PelAddSelectionKey(Key, Walk.Places ? Walk.Places->Places + 1U : 0U);
    PelAddSelectionKey(Key, Walk.Sources ? Walk.Sources->Sources + 1U : 0U);
    if (Reads)
      for (const ClassInfo* C : {&TPelResRadioQs::StaticClass(), &TPelResRadioPlaces::StaticClass(),
                                 &TPelResRadioSources::StaticClass()})
        if (const TPelResElem* E = Elems.FindByClass(*C)) Reads->push_back(E);
  }
  // Per record: selected once a value 1 is met, missing (whatever else is met) once a value
  // other than 0 and 1 is.
  auto Meet = [](uint8_t& B, uint8_t V) {
    if (V != 1)
      B = kPelMaskMissing;
    else if (B != kPelMaskMissing)
      B = kPelMaskSelected;
  };
  return Cell.Manager->MediaSelection(
      Key, static_cast<size_t>(Walk.N), [&](std::vector<uint8_t>& Sel) {
        uint8_t* B = Sel.data();
        for (const TGimRadioStation* St : Stations.Stations) {
          if (Kind) {
            Walk.Column(RadioStationColumn(St->IDSuffix(), Kind),
                        [&](uint8_t V, int First, int Run) {
                          for (int R = First; R < First + Run; ++R) Meet(B[R], V);
                        });
            continue;
          }
          for (int Slot = 1; ByQs && Slot <= QuarterSlotCount; ++Slot) {
            if (!Walk.Slots.test(static_cast<size_t>(Slot))) continue;
            Walk.Column(RadioStationQuarterColumn(St->IDSuffix(), Slot),
                        [&](uint8_t V, int First, int Run) {
                          for (int R = First; R < First + Run; ++R)
                            if (V != 1 || Walk.PlaceSourceOk(Slot, R)) Meet(B[R], V);
                        });
          }
        }
      });
}

namespace {

constexpr int32_t kCountMissing = 2147483647;

// Per record, the share of listening to the stations over the selected slots (1/RNN for
// each slot listened to), or the no-data value; the records met go to L.
void ShareSums(TRadioWalk& Walk, const TPelResRadioStations& Stations, std::vector<double>& S,
               TOrvFastArrLongint& L) {
  S.assign(static_cast<size_t>(Walk.N), 0.0);
  for (const TGimRadioStation* St : Stations.Stations)
    for (int Slot = 1; Slot <= QuarterSlotCount; ++Slot) {
      if (!Walk.Slots.test(static_cast<size_t>(Slot))) continue;
      const std::span<const uint8_t> Rnn = Walk.RC.RNN[static_cast<size_t>(Slot)];
      if (Rnn.size() != static_cast<size_t>(Walk.N)) continue;
      Walk.Column(RadioStationQuarterColumn(St->IDSuffix(), Slot),
                  [&](uint8_t V, int First, int Run) {
                    for (int R = First; R < First + Run; ++R) {
                      if (V == 1) {
                        if (Rnn[R] == 0 || !Walk.PlaceSourceOk(Slot, R)) continue;
                        if (S[R] != GimValueNoData) S[R] += 1.0 / Rnn[R];
                      } else {
                        S[R] = GimValueNoData;
                      }
                      L.Add(R);
                    }
                  });
    }
}

// The bases of a time-based cell lose the records left out for missing data; a cell whose
// base is left empty, or whose statistic shows no indicator, is not computable.
void FinishTimeCell(TPelRes& Cell, bool AvgQ, double Count, double Weight) {
  Cell.BaseA -= Count;
  Cell.BaseW -= Weight;
  if (Cell.BaseW >= kMinBase) {
    const bool IndStat =
        Cell.Stat && (Cell.Stat->Is<TGimStatMediaInd>() || (AvgQ && Cell.Stat->Is<TGimStatEst>()));
    if (!IndStat) Cell.SetNotComputable();
  } else {
    Cell.SetNotComputable();
    Cell.BaseA = 0;
    Cell.BaseW = 0;
  }
}

}  // namespace

bool ComputeRadioEvents(TPelRes& Cell, TPelFlags& Mask, double& ExcludedCount,
                        double& ExcludedWeighted) {
  if (!RadioOf(Cell.Survey)) return false;
  TGimRadioInd* Ind = RadioIndicator(Cell);
  if (!Ind || Ind->ByResp()) return false;
  if (Cell.AllElems.CountByClass(TPelResRadioStations::StaticClass()) != 1 || !Cell.Manager) {
    Cell.SetNotComputable();
    return true;
  }
  const auto& Stations = *FindElem<TPelResRadioStations>(Cell);
  TPelResManager& M = *Cell.Manager;
  double Count = 0, Weight = 0;
  Cell.Value = 0;
  Cell.BaseA = 0;
  Cell.BaseW = 0;
  TRadioWalk Walk(Cell, M, Cell.AllElems);
  TPelRadioContext& RC = Walk.RC;
  RC.PrepareRadioQuarters(Walk.Slots, Ind);
  const int N = Walk.N;
  if (Mask.size() != static_cast<size_t>(N)) {
    Cell.SetNotComputable();
    return true;
  }
  const bool Share = Ind->Is<TGimRadioInd_Share>();
  const bool MeanTime = Ind->Is<TGimRadioInd_MeanTime>();
  const bool AvgQ = Ind->Is<TGimRadioInd_AvgQ>();
  if (Share || MeanTime) {
    if (RC.Counts.size() != static_cast<size_t>(N)) {
      Cell.SetNotComputable();
      return true;
    }
    std::vector<double> S;
    TOrvFastArrLongint L;
    ShareSums(Walk, Stations, S, L);
    const uint8_t* Nq = RC.Counts.data();
    if (Share)
      for (int R = 0; R < N; ++R)
        if (Mask[R]) {
          Cell.BaseA += Nq[R];
          Cell.BaseW += Nq[R] * Walk.Weight(R);
        }
    ForEachDistinct(L, [&](int32_t R) {
      if (!Mask[R]) return;
      const double Wr = Walk.Weight(R);
      if (Share) {
        if (Nq[R] > 0 && S[R] != GimValueNoData) {
          Cell.Value += S[R] * Wr;
        } else {
          Count += Nq[R];
          Weight += Nq[R] * Wr;
        }
      } else if (Nq[R] > 0 && S[R] > 0) {
        Cell.BaseA += 1;
        Cell.BaseW += Wr;
        Cell.Value += Wr * S[R] * 15;
      }
    });
  } else if (AvgQ) {
    const int Q = RC.SlotCount;
    for (int R = 0; R < N; ++R)
      if (Mask[R]) {
        Cell.BaseA += 1;
        Cell.BaseW += Walk.Weight(R);
      }
    std::vector<int32_t> C(static_cast<size_t>(N));
    TOrvFastArrLongint L;
    for (const TGimRadioStation* St : Stations.Stations) {
      std::fill(C.begin(), C.end(), 0);
      L.Clear();
      for (int Slot = 1; Slot <= QuarterSlotCount; ++Slot) {
        if (!Walk.Slots.test(static_cast<size_t>(Slot))) continue;
        Walk.Column(RadioStationQuarterColumn(St->IDSuffix(), Slot),
                    [&](uint8_t V, int First, int Run) {
                      for (int R = First; R < First + Run; ++R) {
                        if (V == 1) {
                          if (!Walk.PlaceSourceOk(Slot, R)) continue;
                          if (C[R] != kCountMissing) ++C[R];
                        } else {
                          C[R] = kCountMissing;
                        }
                        L.Add(R);
                      }
                    });
      }
      ForEachDistinct(L, [&](int32_t R) {
        if (!Mask[R]) return;
        if (C[R] == kCountMissing) {
          Count += 1;
          Weight += Walk.Weight(R);
        } else {
          Cell.Value += C[R] * Walk.Weight(R) / Q;
        }
      });
    }
  } else {
    // An indicator without a time-based computation (the number of insertions).
    Cell.SetNotComputable();
    return true;
  }
  FinishTimeCell(Cell, AvgQ, Count, Weight);
  ExcludedCount += Count;
  ExcludedWeighted += Weight;
  return true;
}

// ---- The time-based cells of a table

namespace {

// What a walk over station columns reads: the stations, the slots and the place and source
// codes (-1: no such element).
struct TRadioSelection {
  std::vector<TGimRadioStation*> Stations;
  TQuarterSet Slots;
  int Places = -1, Sources = -1;
  bool operator==(const TRadioSelection&) const = default;
};

TRadioSelection SelectionOf(const TPelRes& Cell) {
  TRadioSelection S;
  S.Stations = FindElem<TPelResRadioStations>(Cell)->Stations;
  if (auto* Q = FindElem<TPelResRadioQs>(Cell))
    S.Slots = Q->Quarters;
  else
    S.Slots.set();
  S.Slots.reset(0);
  if (auto* P = FindElem<TPelResRadioPlaces>(Cell)) S.Places = P->Places;
  if (auto* So = FindElem<TPelResRadioSources>(Cell)) S.Sources = So->Sources;
  return S;
}

struct TSelectionHash {
  size_t operator()(const TRadioSelection& S) const {
    size_t H = std::hash<TQuarterSet>()(S.Slots) ^ (static_cast<size_t>(S.Places + 1) << 8) ^
               (static_cast<size_t>(S.Sources + 1) << 16);
    for (const TGimRadioStation* St : S.Stations)
      H = (H ^ reinterpret_cast<uintptr_t>(St)) * 0x9E3779B97F4A7C15ull;
    return H ^ (H >> 29);
  }
};

// The bases a mask gives: its records and their weights, or, for a quarter set, the slots
// counted in them and their weights.
struct TRadioBase {
  double A = 0, W = 0;
};

// The kinds of time-based indicators the table takes, as bits of what a mask is summed for.
enum TRadioKind : uint8_t { kAvgQ = 1, kMeanTime = 2, kShare = 4 };

uint8_t RadioKindOf(const TGimRadioInd& Ind) {
  return Ind.Is<TGimRadioInd_AvgQ>() ? kAvgQ : Ind.Is<TGimRadioInd_MeanTime>() ? kMeanTime : kShare;
}

// What a cell of one kind sums over the walked list of its mask: the value, the base (of the
// mean time) and the cases left out.
struct TRadioSums {
  double Value = 0, A = 0, Wt = 0, Cn = 0, We = 0;
};

// The radio cells of one table: each selection's station columns are walked once, leaving a
// list of the records they name, ascending, with what every time-based indicator sums of
// each; the mask driver then reads the list once into the sums of every mask (and kind of
// indicator) of the selection's cells, each cell taking its own. The bases, which read every
// record of a mask, are summed once per mask (and quarter set) however many cells share them;
// the share bases of every mask and quarter set of the table in one reading of the records.
// The buffers are sized once per table, so the walks allocate nothing per record.
class TRadioTableCells final : public TPelResMediaCells {
 public:
  explicit TRadioTableCells(TPelResManager& AM) : M(AM), RC(PelRadioContext(AM)) {}
  bool Take(TPelRes& Cell) override;
  bool TakeSelecting(TPelRes& Cell) override;
  bool Selections(TPelRes& Cell, const TPelResElemList& Elems,
                  std::vector<TPelMediaSelection>& Out) override;
  void Compute(std::span<TPelRes* const> Cells, std::span<const uint8_t* const> Masks,
               std::span<double> Counts, std::span<double> Weights) override;

 private:
  TPelResManager& M;
  TPelRadioContext& RC;
  // The day answer of the cells taken: one layer and one group of each day element serve them.
  int FDays = -2;
  // A record the walked selection's columns name: the quarter-hours listened to summed over
  // the stations without missing data, the stations with missing data, the share of
  // listening (1/RNN per slot listened to, or the no-data value) and the record's weight.
  struct TMet {
    int32_t R;
    int32_t Listened;
    int32_t Missed;
    double S;
    double W;
  };
  // The list (FMetCount entries, room for FMetRoom; uninitialised beyond).
  std::unique_ptr<TMet[]> FMet;
  size_t FMetCount = 0, FMetRoom = 0;
  int FMetN = -1;  // the records of the record set walked
  // Room for Count entries, the list kept.
  void MetRoom(size_t Count);
  // A walk over several columns gathers per record first (Touched: the records listed in Met;
  // C and StationMet: the same for the station being walked); sized on the first such walk.
  std::vector<double> S;
  std::vector<int32_t> C, Listened, Missed;
  TPelFlags Touched;
  TOrvFastArrLongint Met, StationMet;
  // The bases of the masks of one Compute (a mask stands for its contents there only).
  std::unordered_map<const uint8_t*, TRadioBase> FMaskBases;
  struct TSlotsKey {
    const uint8_t* Mask;
    TQuarterSet Slots;
    bool operator==(const TSlotsKey&) const = default;
  };
  struct TSlotsKeyHash {
    size_t operator()(const TSlotsKey& K) const {
      return std::hash<const uint8_t*>()(K.Mask) ^ (std::hash<TQuarterSet>()(K.Slots) << 1);
    }
  };
  std::unordered_map<TSlotsKey, TRadioBase, TSlotsKeyHash> FSlotBases;
  // The share bases the cells of the Compute ask for, summed together on the first ask; the
  // counts of a stretch of records for each of their quarter sets.
  std::vector<TSlotsKey> FBaseKeys;
  std::vector<uint8_t> FStretchCounts;
  void Walk(TPelRes& First, const TRadioSelection& Sel);
  void WalkColumns(TRadioWalk& W, const TRadioSelection& Sel);
  TRadioBase MaskBase(const uint8_t* Mask, int N);
  TRadioBase SlotsBase(const uint8_t* Mask, const TQuarterSet& Slots, int N);
  void SumSlotBases(int N);
  // The masks of the cells, and per record of the list walked the masks it is in.
  TPelMaskDriver<uint64_t> Driver;
  // The kernel's buffers, kept from selection to selection: per mask the kinds it is summed
  // for, and per mask and kind the sums.
  std::vector<uint8_t> FKinds;
  std::vector<TRadioSums> FSums;
  struct TSumKernel;
  bool Prepare(TPelRes& Cell, const TRadioSelection& Sel);
  void Finish(TPelRes& Cell, const TRadioSelection& Sel, const uint8_t* Mask,
              const TRadioSums& Sums, double& Count, double& Weight);
};

bool TRadioTableCells::Take(TPelRes& Cell) {
  if (!Cell.Stat || Cell.Manager != &M || !RadioOf(Cell.Survey)) return false;
  if (Cell.AllElems.CountByClass(TPelResRadioInd::StaticClass()) != 1 ||
      Cell.AllElems.CountByClass(TPelResRadioStations::StaticClass()) != 1)
    return false;
  const TGimRadioInd* Ind = RadioIndicator(Cell);
  if (!Ind || Ind->ByResp() ||
      !(Ind->Is<TGimRadioInd_Share>() || Ind->Is<TGimRadioInd_MeanTime>() ||
        Ind->Is<TGimRadioInd_AvgQ>()))
    return false;
  // The layer is made for the day answer of the table's first cell; a day element builds its
  // group for the answer of its cell.
  const int Days = Ind->Days() ? 1 : 0;
  const bool LayerDays = Cell.LayerElems.FindByClass(TPelResRadioDays::StaticClass()) != nullptr;
  if ((LayerDays && Days != M.LayerVariant) || (FDays != -2 && Days != FDays)) return false;
  FDays = Days;
  return true;
}

// A cell of a by-respondent indicator (or of none) is counted once its stations have selected
// its respondents; a cell with a day element asks for the day answer of the table's others.
bool TRadioTableCells::TakeSelecting(TPelRes& Cell) {
  if (Cell.Manager != &M || !RadioOf(Cell.Survey) ||
      Cell.AllElems.CountByClass(TPelResRadioInd::StaticClass()) > 1)
    return false;
  const TGimRadioInd* Ind = RadioIndicator(Cell);
  if (Ind && !Ind->ByResp()) return false;
  if (Cell.FindElem(TPelResRadioDays::StaticClass())) {
    const int Days = Ind ? Ind->Days() ? 1 : 0 : -1;
    const bool LayerDays = Cell.LayerElems.FindByClass(TPelResRadioDays::StaticClass()) != nullptr;
    if ((LayerDays && Days != M.LayerVariant) || (FDays != -2 && Days != FDays)) return false;
    FDays = Days;
  }
  return true;
}

// The selection of each stations element of Elems, as FilterRadioCases makes them.
bool TRadioTableCells::Selections(TPelRes& Cell, const TPelResElemList& Elems,
                                  std::vector<TPelMediaSelection>& Out) {
  for (int I = 0; I < Elems.Count(); ++I) {
    const auto* Stations = As<TPelResRadioStations>(Elems.GetElem(I));
    if (!Stations) continue;
    TPelMediaSelection Sel;
    Sel.Mask = RadioStationsSelection(Cell, Elems, *Stations, &Sel.Reads);
    if (!Sel.Mask) return true;
    Out.push_back(std::move(Sel));
  }
  return true;
}

void TRadioTableCells::MetRoom(size_t Count) {
  if (Count <= FMetRoom) return;
  const size_t Room = std::max(Count, FMetRoom * 2);
  auto Grown = std::make_unique_for_overwrite<TMet[]>(Room);
  std::copy(FMet.get(), FMet.get() + FMetCount, Grown.get());
  FMet = std::move(Grown);
  FMetRoom = Room;
}

void TRadioTableCells::Walk(TPelRes& First, const TRadioSelection& Sel) {
  TRadioWalk W(First, M, First.AllElems);
  const auto N = static_cast<size_t>(W.N);
  FMetCount = 0;
  FMetN = W.N;
  // Each record is listed once: the list never holds more than the records.
  MetRoom(N);
  if (Sel.Stations.size() == 1 && W.Slots.count() == 1) {
    // One column: its runs name each record once, in ascending order.
    int Slot = 1;
    while (!W.Slots.test(static_cast<size_t>(Slot))) ++Slot;
    const std::span<const uint8_t> Rnn = RC.RNN[static_cast<size_t>(Slot)];
    const bool Share = Rnn.size() == N;
    const bool Codes = W.Places || W.Sources;
    // The list is written through locals, from run to run.
    TMet* Out = FMet.get();
    TMet* End = Out + FMetRoom;
    W.Column(RadioStationQuarterColumn(Sel.Stations[0]->IDSuffix(), Slot),
             [&](uint8_t V, int From, int Run) {
               // Room for the run (data files that overlap would list a record twice).
               if (End - Out < Run) {
                 FMetCount = static_cast<size_t>(Out - FMet.get());
                 MetRoom(FMetCount + static_cast<size_t>(Run));
                 Out = FMet.get() + FMetCount;
                 End = FMet.get() + FMetRoom;
               }
               const int32_t Listened = V == 1, Missed = V != 1;
               if (Codes) {
                 for (int R = From; R < From + Run; ++R)
                   if (Missed || W.PlaceSourceOk(Slot, R)) *Out++ = {R, Listened, Missed, 0.0, 0.0};
                 return;
               }
               for (int R = From; R < From + Run; ++R) *Out++ = {R, Listened, Missed, 0.0, 0.0};
             });
    FMetCount = static_cast<size_t>(Out - FMet.get());
    // The records of a column are scattered over the weights and counts: each record's are
    // read once the list is known, those of a few records ahead asked for in the meantime.
    constexpr size_t kAhead = 16;
    TMet* Met = FMet.get();
    const size_t Count = FMetCount;
    for (size_t X = 0; X < Count; ++X) {
      if (X + kAhead < Count) {
        const auto Ahead = static_cast<size_t>(Met[X + kAhead].R);
        if (W.W) __builtin_prefetch(W.W + Ahead);
        if (Share) __builtin_prefetch(Rnn.data() + Ahead);
      }
      TMet& E = Met[X];
      if (E.Missed)
        E.S = Share ? GimValueNoData : 0.0;
      else
        E.S = Share && Rnn[E.R] != 0 ? 1.0 / Rnn[E.R] : 0.0;
      E.W = W.Weight(E.R);
    }
  } else {
    WalkColumns(W, Sel);
  }
  // The cells sum over the records in ascending order, as the per-cell computation does.
  auto ByRecord = [](const TMet& A, const TMet& B) { return A.R < B.R; };
  if (!std::is_sorted(FMet.get(), FMet.get() + FMetCount, ByRecord))
    std::sort(FMet.get(), FMet.get() + FMetCount, ByRecord);
}

// Several columns: each record's sums are gathered in the per-record buffers, then listed.
void TRadioTableCells::WalkColumns(TRadioWalk& W, const TRadioSelection& Sel) {
  const auto N = static_cast<size_t>(W.N);
  if (S.size() != N) {
    S.assign(N, 0.0);
    C.assign(N, 0);
    Listened.assign(N, 0);
    Missed.assign(N, 0);
    Touched.assign(N, 0);
    Met.Reserve(W.N);
    StationMet.Reserve(W.N);
  }
  for (const TGimRadioStation* St : Sel.Stations) {
    StationMet.Clear();
    for (int Slot = 1; Slot <= QuarterSlotCount; ++Slot) {
      if (!W.Slots.test(static_cast<size_t>(Slot))) continue;
      const std::span<const uint8_t> Rnn = RC.RNN[static_cast<size_t>(Slot)];
      // The share reads slots whose counts cover every record only.
      const bool Share = Rnn.size() == N;
      W.Column(RadioStationQuarterColumn(St->IDSuffix(), Slot), [&](uint8_t V, int From, int Run) {
        for (int R = From; R < From + Run; ++R) {
          if (V == 1) {
            if (!W.PlaceSourceOk(Slot, R)) continue;
            if (C[R] == 0) StationMet.Add(R);
            if (C[R] != kCountMissing) ++C[R];
            if (Share && Rnn[R] != 0 && S[R] != GimValueNoData) S[R] += 1.0 / Rnn[R];
          } else {
            if (C[R] == 0) StationMet.Add(R);
            C[R] = kCountMissing;
            if (Share) S[R] = GimValueNoData;
          }
        }
      });
    }
    // The station's quarter-hours into the record's totals.
    const int32_t* Items = StationMet.Items();
    for (int I = 0; I < StationMet.Count(); ++I) {
      const auto R = static_cast<size_t>(Items[I]);
      if (C[R] == kCountMissing)
        ++Missed[R];
      else
        Listened[R] += C[R];
      C[R] = 0;
      if (!Touched[R]) {
        Touched[R] = 1;
        Met.Add(Items[I]);
      }
    }
  }
  Met.Sort();
  const int32_t* Items = Met.Items();
  MetRoom(FMetCount + static_cast<size_t>(std::max(Met.Count(), 0)));
  for (int I = 0; I < Met.Count(); ++I) {
    const int32_t R = Items[I];
    const auto U = static_cast<size_t>(R);
    FMet[FMetCount++] = {R, Listened[U], Missed[U], S[U], W.Weight(R)};
    S[U] = 0;
    Listened[U] = Missed[U] = 0;
    Touched[U] = 0;
  }
  Met.Clear();
}

TRadioBase TRadioTableCells::MaskBase(const uint8_t* Mask, int N) {
  auto [It, New] = FMaskBases.try_emplace(Mask);
  if (New) {
    const double* W = M.Weights();
    double A = 0, Wt = 0;
    for (int R = 0; R < N; ++R)
      if (Mask[R]) {
        A += 1;
        Wt += W ? W[R] : 0.0;
      }
    It->second = {A, Wt};
  }
  return It->second;
}

// The slots of Slots counted in the records of Mask, and their weights. The first ask sums the
// bases of every share cell of the Compute.
TRadioBase TRadioTableCells::SlotsBase(const uint8_t* Mask, const TQuarterSet& Slots, int N) {
  const TSlotsKey Key{Mask, Slots};
  auto It = FSlotBases.find(Key);
  if (It == FSlotBases.end()) {
    FBaseKeys.push_back(Key);
    SumSlotBases(N);
    It = FSlotBases.find(Key);
  }
  return It->second;
}

namespace {

// The bases of K masks over the records R0..R1-1 side by side, the counts of record R of base
// J in Counts[J][R - R0]: each base adds its records in ascending order, as a loop over its
// mask alone does, and the independent sums keep the processor busy meanwhile. The slots
// counted are whole numbers far below 2^53, summed exactly as integers.
template <size_t K>
void SumBasesSide(const uint8_t* const* Masks, const uint8_t* const* Counts, const double* W,
                  size_t R0, size_t R1, int64_t* A, double* Wt) {
  int64_t SumA[K];
  double SumW[K];
  for (size_t J = 0; J < K; ++J) {
    SumA[J] = A[J];
    SumW[J] = Wt[J];
  }
  for (size_t R = R0; R < R1; ++R) {
    const double Wr = W ? W[R] : 0.0;
    for (size_t J = 0; J < K; ++J)
      if (Masks[J][R]) {
        const uint8_t C = Counts[J][R - R0];
        SumA[J] += C;
        SumW[J] += C * Wr;
      }
  }
  for (size_t J = 0; J < K; ++J) {
    A[J] = SumA[J];
    Wt[J] = SumW[J];
  }
}

}  // namespace

// The share bases asked for and not yet summed, in one reading of the records: the counts of
// each quarter set (those the manager makes for one set) are made a stretch of records at a
// time, and every base of the set reads them there.
void TRadioTableCells::SumSlotBases(int N) {
  std::vector<TSlotsKey> Keys;
  for (const TSlotsKey& K : FBaseKeys)
    if (FSlotBases.try_emplace(K).second) Keys.push_back(K);
  FBaseKeys.clear();
  if (Keys.empty()) return;
  // The distinct sets, and each base's.
  std::vector<const TQuarterSet*> Sets;
  std::vector<size_t> SetOf(Keys.size());
  for (size_t I = 0; I < Keys.size(); ++I) {
    size_t S = 0;
    while (S < Sets.size() && *Sets[S] != Keys[I].Slots) ++S;
    if (S == Sets.size()) Sets.push_back(&Keys[I].Slots);
    SetOf[I] = S;
  }
  constexpr size_t kStretch = 2048;
  FStretchCounts.resize(Sets.size() * kStretch);
  std::vector<const uint8_t*> Masks(Keys.size()), Counts(Keys.size());
  for (size_t I = 0; I < Keys.size(); ++I) {
    Masks[I] = Keys[I].Mask;
    Counts[I] = FStretchCounts.data() + SetOf[I] * kStretch;
  }
  std::vector<int64_t> A(Keys.size(), 0);
  std::vector<double> Wt(Keys.size(), 0.0);
  const double* W = M.Weights();
  const auto Records = static_cast<size_t>(std::max(N, 0));
  for (size_t R0 = 0; R0 < Records; R0 += kStretch) {
    const size_t R1 = std::min(Records, R0 + kStretch);
    for (size_t S = 0; S < Sets.size(); ++S)
      RC.CountSlots(*Sets[S], R0, R1, FStretchCounts.data() + S * kStretch);
    size_t J = 0;
    for (; J + 4 <= Keys.size(); J += 4)
      SumBasesSide<4>(&Masks[J], &Counts[J], W, R0, R1, &A[J], &Wt[J]);
    for (; J < Keys.size(); ++J) SumBasesSide<1>(&Masks[J], &Counts[J], W, R0, R1, &A[J], &Wt[J]);
  }
  for (size_t I = 0; I < Keys.size(); ++I) FSlotBases[Keys[I]] = {static_cast<double>(A[I]), Wt[I]};
}

// The sums of one walked selection over the masks of its cells (TPelMaskDriver's kernel): the
// list of the records its columns name, in ascending order, each into the sums of the kinds
// its masks are summed for, as ComputeRadioEvents sums them.
struct TRadioTableCells::TSumKernel {
  TRadioTableCells& T;
  const uint8_t* Nq;              // the manager's counts, for the mean time and the share
  double Q;                       // the slots of the quarter set, for the average quarter-hour
  std::vector<uint8_t>& Kinds;    // per mask
  std::vector<TRadioSums>& Sums;  // per mask and kind
  // The cells (those of the walked selection are finished, when they were summed).
  std::span<TPelRes* const> Cells;
  std::span<const uint8_t* const> Masks;
  std::span<double> Counts, Weights;
  const std::vector<uint8_t>& Summed;
  const TRadioSelection& Sel;

  void Begin(size_t J0, size_t J1, std::span<uint64_t> Used) {
    Sums.assign((J1 - J0) * 3, {});
    // Every mask is read, the masks of other selections too: the rows are built once for them
    // all.
    for (size_t L = 0; L < J1 - J0; ++L) Used[L / 64] |= uint64_t(1) << (L % 64);
  }
  void Block(const TPelMaskBlock<uint64_t>& B) {
    const TMet* Met = T.FMet.get();
    for (size_t X = 0; X < B.Items.size(); ++X) {
      const TMet& E = Met[B.Items[X]];
      PelForEachMask(B.Row(X), B.Words, [&](size_t L) {
        const uint8_t K = Kinds[L];
        if (!K) return;
        TRadioSums* S = &Sums[L * 3];
        if (K & kAvgQ) {
          S[0].Cn += E.Missed;
          S[0].We += E.Missed * E.W;
          S[0].Value += E.Listened * E.W / Q;
        }
        if ((K & kMeanTime) && Nq[E.R] != 0 && E.S > 0) {
          S[1].A += 1;
          S[1].Wt += E.W;
          S[1].Value += E.W * E.S * 15;
        }
        if (K & kShare) {
          if (Nq[E.R] > 0 && E.S != GimValueNoData) {
            S[2].Value += E.S * E.W;
          } else {
            S[2].Cn += Nq[E.R];
            S[2].We += Nq[E.R] * E.W;
          }
        }
      });
    }
  }
  void Finish(size_t I, size_t Local) {
    if (!Summed[I]) return;
    const uint8_t Kind = RadioKindOf(*RadioIndicator(*Cells[I]));
    const size_t At = Local * 3 + (Kind == kAvgQ ? 0 : Kind == kMeanTime ? 1 : 2);
    T.Finish(*Cells[I], Sel, Masks[I], Sums[At], Counts[I], Weights[I]);
  }
};

// The checks of ComputeRadioEvents before it sums a cell of the walked selection: False when
// the cell is not computable.
bool TRadioTableCells::Prepare(TPelRes& Cell, const TRadioSelection& Sel) {
  TGimRadioInd* Ind = RadioIndicator(Cell);
  const bool AvgQ = Ind->Is<TGimRadioInd_AvgQ>();
  const auto* Recset = As<TPelRecset>(Cell.GetBasedOnRecset());
  const int N = Recset ? std::max(Recset->RecCount(), 0) : 0;
  Cell.Value = Cell.BaseA = Cell.BaseW = 0;
  RC.PrepareRadioQuarters(Sel.Slots, Ind);
  if (M.Buf().N != N || FMetN != N || (!AvgQ && RC.Counts.size() != static_cast<size_t>(N))) {
    Cell.SetNotComputable();
    return false;
  }
  return true;
}

// ComputeRadioEvents from the sums of the cell's kind over its mask: the sums ran over the
// records in ascending order, as there.
void TRadioTableCells::Finish(TPelRes& Cell, const TRadioSelection& Sel, const uint8_t* Mask,
                              const TRadioSums& Sums, double& Count, double& Weight) {
  const TGimRadioInd* Ind = RadioIndicator(Cell);
  const bool AvgQ = Ind->Is<TGimRadioInd_AvgQ>(), MeanTime = Ind->Is<TGimRadioInd_MeanTime>();
  const int N = M.Buf().N;
  double A = Sums.A, Wt = Sums.Wt;
  if (AvgQ) {
    const TRadioBase B = MaskBase(Mask, N);
    A = B.A;
    Wt = B.W;
  } else if (!MeanTime) {
    const TRadioBase B = SlotsBase(Mask, Sel.Slots, N);
    A = B.A;
    Wt = B.W;
  }
  Cell.Value = Sums.Value;
  Cell.BaseA = A;
  Cell.BaseW = Wt;
  Count += Sums.Cn;
  Weight += Sums.We;
  FinishTimeCell(Cell, AvgQ, Count, Weight);
}

void TRadioTableCells::Compute(std::span<TPelRes* const> Cells,
                               std::span<const uint8_t* const> Masks, std::span<double> Counts,
                               std::span<double> Weights) {
  FMaskBases.clear();
  FSlotBases.clear();
  FBaseKeys.clear();
  Driver.Make(Masks, static_cast<size_t>(std::max(M.Buf().N, 0)));
  // The distinct selections, and each one's quarter set as a number in order of appearance.
  std::vector<TRadioSelection> Sels;
  std::unordered_map<TRadioSelection, size_t, TSelectionHash> SelIndex;
  std::unordered_map<TQuarterSet, size_t> SetIndex;
  std::vector<size_t> SelOf(Cells.size()), SetOf;
  for (size_t I = 0; I < Cells.size(); ++I) {
    TRadioSelection Sel = SelectionOf(*Cells[I]);
    auto [It, New] = SelIndex.try_emplace(Sel, Sels.size());
    if (New) {
      SetOf.push_back(SetIndex.try_emplace(Sel.Slots, SetIndex.size()).first->second);
      Sels.push_back(std::move(Sel));
    }
    SelOf[I] = It->second;
    // The share bases of the cells are summed together when the first is asked for.
    if (RadioKindOf(*RadioIndicator(*Cells[I])) == kShare)
      FBaseKeys.push_back({Masks[I], Sels[It->second].Slots});
  }
  // The cells by quarter set, then by selection: the manager counts each set's slots once.
  std::vector<size_t> Order(Cells.size());
  for (size_t I = 0; I < Order.size(); ++I) Order[I] = I;
  std::stable_sort(Order.begin(), Order.end(), [&](size_t A, size_t B) {
    const size_t KA = SelOf[A], KB = SelOf[B];
    return SetOf[KA] != SetOf[KB] ? SetOf[KA] < SetOf[KB] : KA < KB;
  });
  // The cells summed in the current walk (those not computable left out).
  std::vector<uint8_t> Summed(Cells.size(), 0);
  for (size_t J0 = 0, J1 = 0; J0 < Order.size(); J0 = J1) {
    const size_t K = SelOf[Order[J0]];
    J1 = J0;
    while (J1 < Order.size() && SelOf[Order[J1]] == K) ++J1;
    const TRadioSelection& Sel = Sels[K];
    // The counts of stations per slot are read before the walk.
    RC.PrepareRadioQuarters(Sel.Slots, RadioIndicator(*Cells[Order[J0]]));
    Walk(*Cells[Order[J0]], Sel);
    FKinds.assign(Driver.DistinctCount(), 0);
    TSumKernel Kernel{*this, nullptr, 0, FKinds, FSums, Cells, Masks, Counts, Weights, Summed, Sel};
    for (size_t J = J0; J < J1; ++J) {
      const size_t I = Order[J];
      Counts[I] = Weights[I] = 0;
      Summed[I] = Prepare(*Cells[I], Sel) ? 1 : 0;
      if (Summed[I]) Kernel.Kinds[Driver.MaskOf(I)] |= RadioKindOf(*RadioIndicator(*Cells[I]));
    }
    Kernel.Nq = RC.Counts.data();
    Kernel.Q = RC.SlotCount;
    Driver.RunList(
        Kernel, 0, FMetCount, [&](size_t X) { return static_cast<size_t>(FMet[X].R); },
        std::span<const size_t>(Order).subspan(J0, J1 - J0));
  }
}

}  // namespace

std::unique_ptr<TPelResMediaCells> NewRadioTableCells(TPelResManager& Manager) {
  return std::make_unique<TRadioTableCells>(Manager);
}

// ---- The medium

const TGimStatIndicator* TPelRadioMedium::CellIndicator(const TPelRes& Cell) const {
  const auto* R = Cell.FindElem<TPelResRadioInd>();
  return R ? R->Indicator : nullptr;
}

int TPelRadioMedium::LayerVariant(const TPelRes& Cell) const {
  const auto* R = Cell.FindElem<TPelResRadioInd>();
  if (!R || !R->Indicator) return -1;
  return R->Indicator->Days() ? 1 : 0;
}

TPelMedium::TElemKind TPelRadioMedium::ElemKind(const TPelResElem& E, const void*& Of) const {
  if (!E.ClassType().InheritsFrom(TPelResElemRadio::StaticClass())) return TElemKind::NotOwn;
  Of = &E;
  return TElemKind::Told;
}

TPelRadioMedium& PelRadioMedium() {
  static TPelRadioMedium Medium;
  return Medium;
}

}  // namespace quin
