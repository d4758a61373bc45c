// The TV result elements and the TV computations of table cells.
#include "analysis/media/pelrestv.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "analysis/pelcolstore.h"
#include "analysis/pelmaskdriver.h"
#include "analysis/pelres.h"
#include "analysis/pelresgeneral.h"
#include "analysis/pelresmanager.h"
#include "analysis/pelresmedia.h"
#include "analysis/pelresmediakeys.h"
#include "analysis/pelrwobject.h"
#include "analysis/pelsurvey.h"
#include "base/format.h"
#include "base/orvdates.h"
#include "base/orvdays.h"
#include "base/orvstreams.h"
#include "deflang/rixscanner.h"
#include "deflang/rixwriter.h"
#include "surveykit/gimstat.h"
#include "surveykit/gimwaves.h"
#include "surveykit/mertv.h"
#include "surveykit/quarterhours.h"

namespace quin {

QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelResElemTV, TPelResElem)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelResTVStations, TPelResElemTV)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelResTVInd, TPelResElemTV)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelResTVDays, TPelResElemTV)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelResTVQs, TPelResElemTV)

void RegisterTVResClasses() {
  RegisterResClass(ResElemClassOf<TPelResTVDays>());
  RegisterResClass(ResElemClassOf<TPelResTVInd>());
  RegisterResClass(ResElemClassOf<TPelResTVQs>());
  RegisterResClass(ResElemClassOf<TPelResTVStations>());
}

// ---- TPelResTVStations

TPelResTVStations::TPelResTVStations(TPelSurvey* ASurvey, std::vector<TMerTVStation*> AStations,
                                     int AItemIndex, TPelPar* APar)
    : TPelResElemTV(ASurvey, AItemIndex, APar), Stations(std::move(AStations)) {}

std::unique_ptr<TPelResElem> TPelResTVStations::CreateFromElem(TPelSurvey* Survey,
                                                               const TPelResElem* Elem) {
  const auto* S = SameKindElem<TPelResTVStations>(Elem);
  auto E = std::make_unique<TPelResTVStations>(
      Survey, S ? S->Stations : std::vector<TMerTVStation*>{}, -1, nullptr);
  E->TakeIdentity(Elem);
  return E;
}

bool TPelResTVStations::Matches(uint8_t Code) const {
  // The byte column's 255 marks a missing station; no station code reaches it.
  if (Code > TVMaxStationCode) return false;
  for (const TMerTVStation* S : Stations)
    if (S && S->Code == Code) return true;
  return false;
}

bool TPelResTVStations::TableDataInfo_ComparePrivate(const TPelResElem* Other) const {
  return SameElemField(*this, Other, &TPelResTVStations::Stations);
}

bool TPelResTVStations::TableDataInfo_ReadDef(TRixScanner& Scanner) {
  return ReadStationsKey(Scanner, "stationList", TVOf(Survey), Stations);
}

void TPelResTVStations::TableDataInfo_WriteDef(TStream& Stream, int& Indent) const {
  WriteStationsKey(Stream, Indent, "stationList", Stations);
}

// ---- TPelResTVInd

TPelResTVInd::TPelResTVInd(TPelSurvey* ASurvey, TMerTVInd* AIndicator, int AItemIndex,
                           TPelPar* APar)
    : TPelResElemTV(ASurvey, AItemIndex, APar), Indicator(AIndicator) {}

std::unique_ptr<TPelResElem> TPelResTVInd::CreateFromElem(TPelSurvey* Survey,
                                                          const TPelResElem* Elem) {
  const auto* S = SameKindElem<TPelResTVInd>(Elem);
  auto E = std::make_unique<TPelResTVInd>(Survey, S ? S->Indicator : nullptr, -1, nullptr);
  E->TakeIdentity(Elem);
  return E;
}

bool TPelResTVInd::TableDataInfo_ComparePrivate(const TPelResElem* Other) const {
  return SameElemField(*this, Other, &TPelResTVInd::Indicator);
}

bool TPelResTVInd::TableDataInfo_ReadDef(TRixScanner& Scanner) {
  return ReadIndicatorKey(Scanner, TVOf(Survey), Indicator);
}

void TPelResTVInd::TableDataInfo_WriteDef(TStream& Stream, int& Indent) const {
  WriteIndicatorKey(Stream, Indent, Indicator);
}

// ---- TPelResTVDays

TPelResTVDays::TPelResTVDays(TPelSurvey* ASurvey, uint8_t ADays, int AItemIndex, TPelPar* APar)
    : TPelResElemTV(ASurvey, AItemIndex, APar), Days(ADays & 0x7F) {}

std::unique_ptr<TPelResElem> TPelResTVDays::CreateFromElem(TPelSurvey* Survey,
                                                           const TPelResElem* Elem) {
  const auto* S = SameKindElem<TPelResTVDays>(Elem);
  auto E = std::make_unique<TPelResTVDays>(Survey, S ? S->Days : 0, -1, nullptr);
  E->TakeIdentity(Elem);
  return E;
}

bool TPelResTVDays::TableDataInfo_ComparePrivate(const TPelResElem* Other) const {
  return SameElemField(*this, Other, &TPelResTVDays::Days);
}

bool TPelResTVDays::TableDataInfo_ReadDef(TRixScanner& Scanner) {
  return ReadDaysKey(Scanner, "days", Days);
}

void TPelResTVDays::TableDataInfo_WriteDef(TStream& Stream, int& Indent) const {
  WriteDaysKey(Stream, Indent, "days", Days);
}

// ---- TPelResTVQs

TPelResTVQs::TPelResTVQs(TPelSurvey* ASurvey, const TPelQuarterSet& AQs, int AItemIndex,
                         TPelPar* APar)
    : TPelResElemTV(ASurvey, AItemIndex, APar), Qs(AQs) {}

std::unique_ptr<TPelResElem> TPelResTVQs::CreateFromElem(TPelSurvey* Survey,
                                                         const TPelResElem* Elem) {
  const auto* S = SameKindElem<TPelResTVQs>(Elem);
  auto E = std::make_unique<TPelResTVQs>(Survey, S ? S->Qs : TPelQuarterSet{}, -1, nullptr);
  E->TakeIdentity(Elem);
  return E;
}

int TPelResTVQs::SlotCount() const {
  int N = 0;
  for (int Q = 1; Q <= 96; ++Q) N += Qs.test(static_cast<size_t>(Q)) ? 1 : 0;
  return N;
}

bool TPelResTVQs::TableDataInfo_ComparePrivate(const TPelResElem* Other) const {
  return SameElemField(*this, Other, &TPelResTVQs::Qs);
}

bool TPelResTVQs::TableDataInfo_ReadDef(TRixScanner& Scanner) {
  return ReadQuartersKey(Scanner, "Qs", Qs);
}

void TPelResTVQs::TableDataInfo_WriteDef(TStream& Stream, int& Indent) const {
  WriteQuartersKey(Stream, Indent, "Qs", Qs);
}

// ---- Helpers

int TVQuarterSlot(double Value) {
  // The range is checked on the double first: a value far outside (the missing value
  // -1.7e308 among them) never reaches the conversion to an integer.
  if (!(Value >= 0 && Value <= 103)) return -1;
  // Half way between two slots goes to the even one, whatever the rounding mode (the whole
  // part and the fraction of a value up to 103 are exact).
  double Whole = std::floor(Value);
  const double Fraction = Value - Whole;
  if (Fraction > 0.5 || (Fraction == 0.5 && std::fmod(Whole, 2) != 0)) Whole += 1;
  return static_cast<int>(Whole);
}

int64_t TVDayCount(const TGimWaveList& Waves, const TPelResTVDays* Days) {
  int64_t D = 0;
  for (int I = 0; I < Waves.Count(); ++I) {
    const TGimWave* W = Waves.GetItem(I);
    if (!W || !std::isfinite(W->StartDate) || !std::isfinite(W->EndDate)) continue;
    if (!Days) {
      const double N = std::trunc(W->EndDate - W->StartDate + 1);
      // Wave dates lie within a few centuries: anything beyond is no date range.
      if (N > 0 && N < 4e6) D += static_cast<int64_t>(N);
      continue;
    }
    const double First = std::floor(W->StartDate), Last = std::floor(W->EndDate);
    if (!(Last >= First) || Last - First >= 4e6) continue;
    const int64_t N = static_cast<int64_t>(Last - First) + 1;
    int Week = 0;
    for (int K = 1; K <= 7; ++K) Week += Days->HasDay(K) ? 1 : 0;
    D += N / 7 * Week;
    // The dates of the last, incomplete week one by one.
    const int64_t Whole = N - N % 7;
    for (int64_t K = Whole; K < N; ++K)
      if (Days->HasDay(DayOfTheWeek(First + static_cast<double>(K)))) ++D;
  }
  return D;
}

// ---- The viewing data

// The viewing records as the computations read them, loaded once per survey file and shared
// through its column store by every table, result manager and session: made only from the
// file's columns (no object of one session), and never changed once made.
struct TPelTVViewing {
  bool Joinable = false;  // the columns lie in one record set joined to the respondents
  int Respondents = 0;
  int Records = 0;
  std::vector<uint8_t> Station;  // 255 missing
  std::vector<uint8_t> Day;      // 1 to 7; other values are no weekday
  std::vector<double> Minutes;   // missing or negative minutes count as none
  std::vector<int16_t> Slot;     // the quarter-hour's slot, -1 when none
  // Per respondent, the first and last of its viewing records as the panel join gives them
  // (Last < First: none); empty when each respondent is its own single viewing record.
  std::vector<std::pair<int32_t, int32_t>> Ranges;

  // The first and last viewing record of respondent P (Last < First: none).
  std::pair<int, int> Range(int P) const {
    if (Ranges.empty()) return {P, P};
    return Ranges[static_cast<size_t>(P)];
  }
  size_t Bytes() const {
    return sizeof(*this) + Station.capacity() + Day.capacity() +
           Minutes.capacity() * sizeof(double) + Slot.capacity() * sizeof(int16_t) +
           Ranges.capacity() * sizeof(Ranges[0]);
  }
};

namespace {

// The viewing records of TV's columns; read from the survey's own record sets (the store's
// maker, called once per survey file).
std::shared_ptr<const TPelTVViewing> LoadViewing(TPelSurvey& Survey, const TMerTV& TV, int K) {
  auto V = std::make_shared<TPelTVViewing>();
  auto* Recset = As<TPelRecset>(Survey.Recset(K));
  auto* Resp = As<TPelRecset>(Survey.Recset(0));
  if (!Recset || !Resp) return V;
  const TMerRespInPanels* Join = nullptr;
  if (K > 0) {
    if (static_cast<size_t>(K) >= Survey.PanelJoins.size() || !Survey.PanelJoins[K]) return V;
    Join = Survey.PanelJoins[K].get();
  }
  V->Respondents = std::max(Resp->RecCount(), 0);
  V->Records = std::max(Recset->RecCount(), 0);
  const auto N = static_cast<size_t>(V->Records);
  Recset->ReadColumnBytes(Recset->FindCol(TV.StationsCol->Name), V->Station);
  Recset->ReadColumnBytes(Recset->FindCol(TV.DaysCol->Name), V->Day);
  // Minutes are read as numbers: a byte would wrap at 256 minutes and read a missing value
  // as 255 minutes. Both columns of doubles are read past the record set's one-column cache,
  // which would keep a copy in every session.
  V->Minutes.resize(N);
  Recset->ReadColumnDoublesInto(Recset->FindCol(TV.MinutesCol->Name), V->Minutes.data());
  for (double& M : V->Minutes)
    if (!(M > 0) || !std::isfinite(M)) M = 0;
  {
    std::vector<double> Qs(N);
    Recset->ReadColumnDoublesInto(Recset->FindCol(TV.QsCol->Name), Qs.data());
    V->Slot.resize(N);
    for (size_t I = 0; I < N; ++I) V->Slot[I] = static_cast<int16_t>(TVQuarterSlot(Qs[I]));
  }
  if (Join) {
    V->Ranges.resize(static_cast<size_t>(V->Respondents));
    for (int P = 0; P < V->Respondents; ++P) {
      const TMerRespInPanels::TCaseRange C = Join->CaseRange(P);
      V->Ranges[static_cast<size_t>(P)] = {std::max(C.First, 0), std::min(C.Last, V->Records - 1)};
    }
  }
  V->Joinable =
      V->Station.size() == N && V->Day.size() == N && V->Minutes.size() == N && V->Slot.size() == N;
  return V;
}

// The viewing records of the survey's TV definition, from the survey file's column store:
// named by the viewing record set, its four columns and the join to the respondents, so that
// another record set or TV section never finds the records of this one. Null when the columns
// do not all lie in one record set of the survey joined to the respondents.
std::shared_ptr<const TPelTVViewing> SharedViewing(TPelSurvey& Survey, const TMerTV& TV) {
  const TMerRecsetCol* Cols[] = {TV.StationsCol.get(), TV.MinutesCol.get(), TV.DaysCol.get(),
                                 TV.QsCol.get()};
  TMerRecset* Viewing = TV.StationsCol ? TV.StationsCol->Recset : nullptr;
  for (const TMerRecsetCol* C : Cols)
    if (!C || !C->Recset || C->Recset != Viewing) return nullptr;
  const int K = Survey.RecsetList->IndexOf(Viewing);
  if (K < 0 || Survey.RecsetCount() == 0 || !As<TPelRecset>(Viewing) ||
      !As<TPelRecset>(Survey.Recset(0)))
    return nullptr;
  // Each name closed by its length, so that no two lists of names give one key.
  std::string Key = "tv:" + std::to_string(K);
  for (const std::string* Name : {&TV.StationsCol->Name, &TV.MinutesCol->Name, &TV.DaysCol->Name,
                                  &TV.QsCol->Name, &Viewing->Join})
    Key += ":" + std::to_string(Name->size()) + ":" + *Name;
  return Survey.Columns().Object<TPelTVViewing>(
      Key, [&] { return LoadViewing(Survey, TV, K); },
      [](const TPelTVViewing& V) { return V.Bytes(); });
}

// The cell's viewing data, or null when TV cells of it cannot be computed: the columns are
// not all in one record set joined to the respondents, or the cell's mask does not count the
// respondents. The cell's result manager holds the survey file's viewing records from its
// first TV cell on.
const TPelTVViewing* CellViewing(TPelRes& Cell, size_t Records,
                                 std::shared_ptr<const TPelTVViewing>& Local) {
  TPelSurvey* S = Cell.Survey;
  const TMerTV* TV = TVOf(S);
  if (!TV || S->RecsetCount() == 0 || Cell.GetBasedOnRecset() != S->Recset(0)) return nullptr;
  TPelTVContext* M = Cell.Manager ? &PelTVContext(*Cell.Manager) : nullptr;
  std::shared_ptr<const TPelTVViewing>& Slot = M ? M->Viewing : Local;
  if (!M || M->ViewingFor != TV) {
    Slot = SharedViewing(*S, *TV);
    if (M) M->ViewingFor = TV;
  }
  const TPelTVViewing* V = Slot.get();
  if (!V || !V->Joinable || Records != static_cast<size_t>(V->Respondents)) return nullptr;
  return V;
}

const TPelTVViewing* CellViewing(TPelRes& Cell, const TPelFlags& Mask,
                                 std::shared_ptr<const TPelTVViewing>& Local) {
  return CellViewing(Cell, Mask.size(), Local);
}

// The time filters of the cell's weekday and quarter-hour elements.
struct TTimeFilter {
  const TPelResTVDays* Days = nullptr;
  const TPelResTVQs* Qs = nullptr;
  bool Passes(const TPelTVViewing& V, int R) const {
    if (Days && !Days->HasDay(V.Day[static_cast<size_t>(R)])) return false;
    if (Qs) {
      const int Q = V.Slot[static_cast<size_t>(R)];
      if (Q < 0 || !Qs->Qs.test(static_cast<size_t>(Q))) return false;
    }
    return true;
  }
};

TTimeFilter CellTimeFilter(const TPelRes& Cell) {
  TTimeFilter F;
  F.Days = Cell.FindElem<TPelResTVDays>();
  F.Qs = Cell.FindElem<TPelResTVQs>();
  return F;
}

const TMerTVInd* IndicatorOf(const TPelResElemList& Elems) {
  const auto* E = As<TPelResTVInd>(Elems.FindByClass(TPelResTVInd::StaticClass()));
  return E ? E->Indicator : nullptr;
}
// The same of a cell's elements, as the cell remembers them.
const TMerTVInd* IndicatorOf(const TPelRes& Cell) {
  const auto* E = Cell.FindElem<TPelResTVInd>();
  return E ? E->Indicator : nullptr;
}

double WeightOf(const TPelRes& Cell, int P) {
  const double* W = Cell.Manager ? Cell.Manager->Weights() : nullptr;
  return W ? W[P] : 1.0;
}

}  // namespace

// ---- What the cell computation asks

bool TVInvolvesCell(const TPelRes& Cell) {
  return Cell.FindElem(TPelResElemTV::StaticClass()) != nullptr;
}

const TGimStatIndicator* TVCellIndicator(const TPelRes& Cell) { return IndicatorOf(Cell); }

bool TVCellComplete(const TPelRes& Cell) {
  if (TVInvolvesCell(Cell))
    return IndicatorOf(Cell) && Cell.FindElem(TPelResTVStations::StaticClass());
  const auto* M = As<TGimStatMedia>(Cell.Stat);
  return !(M && IndicatorAs<TMerTVInd>(M->Indicator));
}

bool FilterTVCases(TPelRes& Cell, const TPelResElemList& Elems, TPelFlags& Mask,
                   double& ExcludedCount, double& ExcludedWeighted) {
  ExcludedCount = ExcludedWeighted = 0;
  bool Answer = false;
  for (int I = 0; I < Elems.Count(); ++I)
    if (const auto* S = As<TPelResTVStations>(Elems.GetElem(I)))
      Answer = FilterTVStationsCases(Cell, Elems, S, Mask, ExcludedCount, ExcludedWeighted);
  return Answer;
}

namespace {

// The respondents of V with a viewing record of one of Stations' stations that passes the
// cell's weekdays and quarter-hours, as the cell's result manager keeps them. Reads (when
// given) gets the elements the selection reads, Ind the indicator element among them.
std::shared_ptr<const std::vector<uint8_t>> TVStationsSelection(
    TPelRes& Cell, const TPelTVViewing& V, const TPelResTVStations& Stations,
    const TPelResElem* Ind, std::vector<const TPelResElem*>* Reads) {
  const TTimeFilter Time = CellTimeFilter(Cell);
  // Named by the stations and the time filters.
  std::string Key = "tv:";
  PelAddSelectionKey(Key, Stations.Stations.size());
  for (const TMerTVStation* St : Stations.Stations) PelAddSelectionKey(Key, St);
  PelAddSelectionKey(Key, Time.Days ? Time.Days->Days + 1U : 0U);
  Key += Time.Qs ? Time.Qs->Qs.to_string() : "-";
  if (Reads) {
    Reads->insert(Reads->end(), {&Stations, Ind});
    if (Time.Days) Reads->push_back(Time.Days);
    if (Time.Qs) Reads->push_back(Time.Qs);
  }
  return PelMediaSelection(
      Cell.Manager, Key, static_cast<size_t>(V.Respondents), [&](std::vector<uint8_t>& Sel) {
        // The station codes the element matches, looked up by code.
        std::array<bool, 256> Codes{};
        for (size_t C = 0; C < Codes.size(); ++C)
          Codes[C] = Stations.Matches(static_cast<uint8_t>(C));
        for (int P = 0; P < V.Respondents; ++P) {
          const auto [First, Last] = V.Range(P);
          for (int R = First; R <= Last; ++R)
            if (Codes[V.Station[static_cast<size_t>(R)]] && Time.Passes(V, R)) {
              Sel[static_cast<size_t>(P)] = kPelMaskSelected;
              break;
            }
        }
      });
}

}  // namespace

bool FilterTVStationsCases(TPelRes& Cell, const TPelResElemList& Elems,
                           const TPelResTVStations* Stations, TPelFlags& Mask,
                           double& /*ExcludedCount*/, double& /*ExcludedWeighted*/) {
  const TMerTVInd* Ind = IndicatorOf(Elems);
  if (!TVOf(Cell.Survey) || !Ind || !Ind->ByResp()) return false;
  if (!Stations) {
    Cell.SetNotComputable();
    return true;
  }
  std::shared_ptr<const TPelTVViewing> Local;
  const TPelTVViewing* V = CellViewing(Cell, Mask, Local);
  if (!V) {
    Cell.SetNotComputable();
    return true;
  }
  const std::shared_ptr<const std::vector<uint8_t>> Selection =
      TVStationsSelection(Cell, *V, *Stations, nullptr, nullptr);
  const uint8_t* S = Selection->data();
  Cell.Value = Cell.BaseA = Cell.BaseW = 0;
  for (int P = 0; P < V->Respondents; ++P) {
    if (!Mask[static_cast<size_t>(P)]) continue;
    Cell.BaseA += 1;
    Cell.BaseW += WeightOf(Cell, P);
    Mask[static_cast<size_t>(P)] = S[P] & kPelMaskSelected;
  }
  return true;
}

bool ComputeTVEvents(TPelRes& Cell, TPelFlags& Mask, double& ExcludedCount,
                     double& ExcludedWeighted) {
  const TMerTVInd* Ind = IndicatorOf(Cell);
  TMerTV* TV = TVOf(Cell.Survey);
  if (!TV || !Ind || Ind->ByResp()) return false;
  const bool Amr = Ind->Is<TMerTVIndAMR>(), Atv = Ind->Is<TMerTVIndATV>(),
             Shr = Ind->Is<TMerTVIndSHR>();
  if (Cell.AllElems.CountByClass(TPelResTVStations::StaticClass()) != 1 || !(Amr || Atv || Shr)) {
    Cell.SetNotComputable();
    return true;
  }
  const auto* Stations = Cell.FindElem<TPelResTVStations>();
  const TTimeFilter Time = CellTimeFilter(Cell);
  const auto* WavesElem = Cell.FindElem<TPelResWaves>();
  const TGimWaveList* Waves = WavesElem ? WavesElem->Waves.get() : Cell.Survey->Waves.get();
  const int64_t D = Waves ? TVDayCount(*Waves, Time.Days) : 0;
  const int S = Time.Qs ? Time.Qs->SlotCount() : 96;
  if ((D == 0 && !Shr) || (S == 0 && Amr)) {
    Cell.SetNotComputable();
    return true;
  }
  std::shared_ptr<const TPelTVViewing> Local;
  const TPelTVViewing* V = CellViewing(Cell, Mask, Local);
  if (!V) {
    Cell.SetNotComputable();
    return true;
  }
  Cell.Value = Cell.BaseA = Cell.BaseW = 0;
  if (!Shr) {
    const double Per =
        Amr ? 1.0 / 15 / S / static_cast<double>(D) : 1.0 / static_cast<double>(D) / 24;
    for (int P = 0; P < V->Respondents; ++P) {
      if (!Mask[static_cast<size_t>(P)]) continue;
      Cell.BaseA += 1;
      Cell.BaseW += WeightOf(Cell, P);
      const auto [First, Last] = V->Range(P);
      for (int R = First; R <= Last; ++R)
        if (Time.Passes(*V, R) && Stations->Matches(V->Station[static_cast<size_t>(R)]))
          Cell.Value += V->Minutes[static_cast<size_t>(R)] * Per;
    }
    return true;
  }
  double A = 0, B = 0;
  for (int P = 0; P < V->Respondents; ++P) {
    if (!Mask[static_cast<size_t>(P)]) continue;
    bool Any = false;
    const auto [First, Last] = V->Range(P);
    for (int R = First; R <= Last; ++R) {
      if (!Time.Passes(*V, R)) continue;
      Any = true;
      const double Min = V->Minutes[static_cast<size_t>(R)];
      A += Min;
      if (Stations->Matches(V->Station[static_cast<size_t>(R)])) B += Min;
    }
    const double W = WeightOf(Cell, P);
    if (Any) {
      Cell.BaseA += 1;
      Cell.BaseW += W;
    } else {
      ExcludedCount += 1;
      ExcludedWeighted += W;
    }
  }
  if (A > 0)
    Cell.Value = B / A * Cell.BaseW;
  else
    Cell.SetNotComputable();
  return true;
}

// ---- The viewing-time cells of a table

namespace {

// What the viewing records of a cell are summed by: the stations and the time filters.
struct TTVSelection {
  std::vector<TMerTVStation*> Stations;
  int Days = -1;  // the day mask; -1 without a days element
  bool HasQs = false;
  TPelQuarterSet Qs;
  bool operator==(const TTVSelection&) const = default;
};

TTVSelection TVSelectionOf(const TPelRes& Cell) {
  TTVSelection S;
  S.Stations = Cell.FindElem<TPelResTVStations>()->Stations;
  const TTimeFilter Time = CellTimeFilter(Cell);
  if (Time.Days) S.Days = Time.Days->Days;
  if (Time.Qs) {
    S.HasQs = true;
    S.Qs = Time.Qs->Qs;
  }
  return S;
}

// The sums of one selection over one mask: the respondents, their weight, their minutes
// that pass the time filters (All) and of those the stations' (Matched), and the respondents
// (and weight) with a passing record and without one.
struct TTVSums {
  double A = 0, W = 0, All = 0, Matched = 0, AnyA = 0, AnyW = 0, NoneA = 0, NoneW = 0;
};

// The viewing-time cells of one table. The masks a respondent is in are found once by the
// mask driver (a bit per distinct mask); the selections of each time filter then read their
// viewing records once, respondent by respondent (of some mask), into the sums of every mask
// the respondent is in, and each cell is computed from the sums of its selection and mask.
class TTVTableCells final : public TPelResMediaCells {
 public:
  explicit TTVTableCells(TPelResManager& AM) : M(AM) {}
  bool Take(TPelRes& Cell) override;
  bool TakeSelecting(TPelRes& Cell) override;
  bool Selections(TPelRes& Cell, const TPelResElemList& Elems,
                  std::vector<TPelMediaSelection>& Out) override;
  void Compute(std::span<TPelRes* const> Cells, std::span<const uint8_t* const> Masks,
               std::span<double> Counts, std::span<double> Weights) override;

 private:
  TPelResManager& M;
  TPelMaskDriver<uint64_t> Driver;
  friend struct TTVKernel;
  void Finish(TPelRes& Cell, const TTVSums& Sums, double& Count, double& Weight);
};

bool TTVTableCells::Take(TPelRes& Cell) {
  if (!Cell.Stat || Cell.Manager != &M || !TVOf(Cell.Survey)) return false;
  if (Cell.AllElems.CountByClass(TPelResTVInd::StaticClass()) != 1 ||
      Cell.AllElems.CountByClass(TPelResTVStations::StaticClass()) != 1)
    return false;
  const TMerTVInd* Ind = IndicatorOf(Cell);
  return Ind && !Ind->ByResp() &&
         (Ind->Is<TMerTVIndAMR>() || Ind->Is<TMerTVIndATV>() || Ind->Is<TMerTVIndSHR>());
}

// A cell of the reach (or of no indicator) is counted once its stations have selected its
// respondents.
bool TTVTableCells::TakeSelecting(TPelRes& Cell) {
  if (Cell.Manager != &M || !TVOf(Cell.Survey) ||
      Cell.AllElems.CountByClass(TPelResTVInd::StaticClass()) > 1)
    return false;
  const TMerTVInd* Ind = IndicatorOf(Cell);
  return !Ind || Ind->ByResp();
}

// The selection of each stations element of Elems, as FilterTVCases makes them; none when the
// viewing data cannot be joined to the cell's respondents (the filter marks the cell not
// computable).
bool TTVTableCells::Selections(TPelRes& Cell, const TPelResElemList& Elems,
                               std::vector<TPelMediaSelection>& Out) {
  const TMerTVInd* Ind = IndicatorOf(Elems);
  if (!TVOf(Cell.Survey) || !Ind || !Ind->ByResp()) return true;
  std::shared_ptr<const TPelTVViewing> Local;
  const TPelTVViewing* V = nullptr;
  for (int I = 0; I < Elems.Count(); ++I) {
    const auto* Stations = As<TPelResTVStations>(Elems.GetElem(I));
    if (!Stations) continue;
    if (!V) V = CellViewing(Cell, static_cast<size_t>(std::max(M.Buf().N, 0)), Local);
    if (!V) return false;
    TPelMediaSelection Sel;
    Sel.Mask = TVStationsSelection(Cell, *V, *Stations,
                                   Elems.FindByClass(TPelResTVInd::StaticClass()), &Sel.Reads);
    Sel.SetsBases = true;
    Out.push_back(std::move(Sel));
  }
  return true;
}

// ComputeTVEvents from the sums of the cell's selection over its mask.
void TTVTableCells::Finish(TPelRes& Cell, const TTVSums& Sums, double& Count, double& Weight) {
  const TMerTVInd* Ind = IndicatorOf(Cell);
  const bool Amr = Ind->Is<TMerTVIndAMR>(), Shr = Ind->Is<TMerTVIndSHR>();
  const TTimeFilter Time = CellTimeFilter(Cell);
  const auto* WavesElem = Cell.FindElem<TPelResWaves>();
  const TGimWaveList* Waves = WavesElem ? WavesElem->Waves.get() : Cell.Survey->Waves.get();
  const int64_t D = Waves ? TVDayCount(*Waves, Time.Days) : 0;
  const int S = Time.Qs ? Time.Qs->SlotCount() : 96;
  if ((D == 0 && !Shr) || (S == 0 && Amr)) {
    Cell.SetNotComputable();
    return;
  }
  if (!Shr) {
    const double Per =
        Amr ? 1.0 / 15 / S / static_cast<double>(D) : 1.0 / static_cast<double>(D) / 24;
    Cell.BaseA = Sums.A;
    Cell.BaseW = Sums.W;
    Cell.Value = Sums.Matched * Per;
    return;
  }
  Cell.BaseA = Sums.AnyA;
  Cell.BaseW = Sums.AnyW;
  Count += Sums.NoneA;
  Weight += Sums.NoneW;
  Cell.Value = 0;
  if (Sums.All > 0)
    Cell.Value = Sums.Matched / Sums.All * Cell.BaseW;
  else
    Cell.SetNotComputable();
}

// The sums of the selections of one time filter over every mask (TPelMaskDriver's kernel):
// each respondent's viewing records are read once, into the sums of every mask it is in.
// Every selection has the same sums but the matched minutes: those are kept per selection and
// mask, the others once per mask.
struct TTVKernel {
  const TPelTVViewing& V;
  const TTimeFilter& Time;
  const double* Wt;
  // Per station code, the selections it matches; OneSel, when no code matches two, the one
  // it matches (-1: none).
  const std::array<std::vector<uint32_t>, 256>& CodeSels;
  const std::array<int32_t, 256>* OneSel;
  size_t G;  // the selections
  std::vector<TTVSums> Base;
  std::vector<double> MatchedSums;  // selection by selection, per mask
  size_t D = 0;                     // the masks
  // Per respondent, the selections some of its records matched (the others add nothing to
  // their sums).
  std::vector<double> Matched;
  std::vector<uint8_t> IsTouched;
  std::vector<uint32_t> Touched;
  // The cells, and each one's selection among the group's (SIZE_MAX: of another group,
  // finished by that group's reading).
  TTVTableCells& T;
  std::span<TPelRes* const> Cells;
  const std::vector<size_t>& SelOf;
  std::span<double> Counts, Weights;

  void Begin(size_t J0, size_t J1, std::span<uint64_t> Used) {
    D = J1 - J0;
    Base.assign(D, {});
    MatchedSums.assign(G * D, 0);
    Matched.assign(G, 0);
    IsTouched.assign(G, 0);
    Touched.assign(G, 0);
    for (size_t L = 0; L < D; ++L) Used[L / 64] |= uint64_t(1) << (L % 64);
  }
  // The sums are reached through locals while a block is read (the stores of the touched
  // flags would otherwise have every member's buffer read again).
  void Block(const TPelMaskBlock<uint64_t>& B) {
    if (OneSel && G <= 64)
      Read<true>(B);
    else
      Read<false>(B);
  }
  // Block with each code's selection read from OneSel and the selections a respondent touched
  // kept as bits of a word (kOne), or with the codes' lists of CodeSels and a list of the
  // touched selections. A selection's sum over a respondent is added to its mask's sum only
  // when touched (a sum of no record is zero, which adds nothing).
  template <bool kOne>
  void Read(const TPelMaskBlock<uint64_t>& B) {
    TTVSums* const BaseOf = Base.data();
    double* const MatchedOf = MatchedSums.data();
    double* const Sel = Matched.data();
    uint8_t* const SelTouched = IsTouched.data();
    uint32_t* const TouchedList = Touched.data();
    const int32_t* const SelOfCode = OneSel ? OneSel->data() : nullptr;
    const size_t Masks = D;
    const double* const Minutes = V.Minutes.data();
    const auto* const Station = V.Station.data();
    const TTimeFilter Filter = Time;
    size_t TouchedCount = 0;
    uint64_t TouchedBits = 0;
    // Fn(J) for each selection the respondent touched.
    auto ForEachTouched = [&](auto&& Fn) {
      if constexpr (kOne) {
        for (uint64_t T = TouchedBits; T; T &= T - 1)
          Fn(static_cast<uint32_t>(std::countr_zero(T)));
      } else {
        for (size_t T = 0; T < TouchedCount; ++T) Fn(TouchedList[T]);
      }
    };
    auto Clear = [&] {
      ForEachTouched([&](uint32_t J) {
        Sel[J] = 0;
        if constexpr (!kOne) SelTouched[J] = 0;
      });
      TouchedCount = 0;
      TouchedBits = 0;
    };
    for (size_t X = 0; X < B.Items.size(); ++X) {
      const size_t P = B.Items[X];
      bool Any = false;
      double All = 0;
      Clear();
      const auto [From, To] = V.Range(static_cast<int>(P));
      for (int R = From; R <= To; ++R) {
        if (!Filter.Passes(V, R)) continue;
        Any = true;
        const double Min = Minutes[static_cast<size_t>(R)];
        All += Min;
        if constexpr (kOne) {
          if (const int32_t J = SelOfCode[Station[static_cast<size_t>(R)]]; J >= 0) {
            Sel[J] += Min;
            TouchedBits |= uint64_t(1) << J;
          }
        } else {
          for (const uint32_t J : CodeSels[Station[static_cast<size_t>(R)]]) {
            Sel[J] += Min;
            if (!SelTouched[J]) {
              SelTouched[J] = 1;
              TouchedList[TouchedCount++] = J;
            }
          }
        }
      }
      const double W = Wt ? Wt[P] : 1.0;
      PelForEachMask(B.Row(X), B.Words, [&](size_t K) {
        TTVSums& S = BaseOf[K];
        S.A += 1;
        S.W += W;
        S.All += All;
        if (Any) {
          S.AnyA += 1;
          S.AnyW += W;
        } else {
          S.NoneA += 1;
          S.NoneW += W;
        }
        ForEachTouched([&](uint32_t J) { MatchedOf[J * Masks + K] += Sel[J]; });
      });
    }
    Clear();
  }
  void Finish(size_t I, size_t Local) {
    const size_t J = SelOf[I];
    if (J == SIZE_MAX) return;
    Counts[I] = Weights[I] = 0;
    TTVSums X = Base[Local];
    X.Matched = MatchedSums[J * D + Local];
    T.Finish(*Cells[I], X, Counts[I], Weights[I]);
  }
};

void TTVTableCells::Compute(std::span<TPelRes* const> Cells, std::span<const uint8_t* const> Masks,
                            std::span<double> Counts, std::span<double> Weights) {
  if (Cells.empty()) return;
  // The viewing data as the cells' own computation finds them (a mask of every respondent).
  std::shared_ptr<const TPelTVViewing> Local;
  const TPelFlags Probe(static_cast<size_t>(std::max(M.Buf().N, 0)));
  const TPelTVViewing* V = CellViewing(*Cells[0], Probe, Local);
  if (!V) {
    for (TPelRes* C : Cells) C->SetNotComputable();
    return;
  }
  // The distinct masks, and per respondent the masks it is in (64 a word), built once for
  // every group of selections.
  Driver.Make(Masks, static_cast<size_t>(std::max(V->Respondents, 0)));
  std::vector<TTVSelection> Sels;
  std::vector<size_t> SelOf(Cells.size());
  std::vector<size_t> FirstOf;
  for (size_t I = 0; I < Cells.size(); ++I) {
    TTVSelection Sel = TVSelectionOf(*Cells[I]);
    auto It = std::find(Sels.begin(), Sels.end(), Sel);
    SelOf[I] = static_cast<size_t>(It - Sels.begin());
    if (It == Sels.end()) {
      Sels.push_back(std::move(Sel));
      FirstOf.push_back(I);
    }
  }
  // The selections with the same time filters are summed in one reading of the viewing
  // records, each station through a table of the codes it matches.
  std::vector<bool> Done(Sels.size(), false);
  std::vector<size_t> InGroup(Sels.size()), CellSel(Cells.size());
  for (size_t K0 = 0; K0 < Sels.size(); ++K0) {
    if (Done[K0]) continue;
    std::vector<size_t> Group;
    InGroup.assign(Sels.size(), SIZE_MAX);
    for (size_t K = K0; K < Sels.size(); ++K)
      if (!Done[K] && Sels[K].Days == Sels[K0].Days && Sels[K].HasQs == Sels[K0].HasQs &&
          (!Sels[K].HasQs || Sels[K].Qs == Sels[K0].Qs)) {
        InGroup[K] = Group.size();
        Group.push_back(K);
        Done[K] = true;
      }
    const TTimeFilter Time = CellTimeFilter(*Cells[FirstOf[K0]]);
    const size_t G = Group.size();
    std::array<std::vector<uint32_t>, 256> CodeSels;
    for (size_t J = 0; J < G; ++J) {
      const auto* Stations = As<TPelResTVStations>(
          Cells[FirstOf[Group[J]]]->AllElems.FindByClass(TPelResTVStations::StaticClass()));
      for (size_t C = 0; C < 256; ++C)
        if (Stations->Matches(static_cast<uint8_t>(C)))
          CodeSels[C].push_back(static_cast<uint32_t>(J));
    }
    std::array<int32_t, 256> OneSel;
    bool One = true;
    for (size_t C = 0; C < 256; ++C) {
      One = One && CodeSels[C].size() <= 1;
      OneSel[C] = CodeSels[C].empty() ? -1 : static_cast<int32_t>(CodeSels[C][0]);
    }
    for (size_t I = 0; I < Cells.size(); ++I) CellSel[I] = InGroup[SelOf[I]];
    TTVKernel K{*V,     Time,   M.Weights(), CodeSels, One ? &OneSel : nullptr,
                G,      {},     {},          0,        {},
                {},     {},     *this,       Cells,    CellSel,
                Counts, Weights};
    Driver.Run(K, 0);
  }
}

}  // namespace

TPelTVContext& PelTVContext(TPelResManager& Manager) {
  return Manager.MediaContext<TPelTVContext>(PelTVMedium().Number());
}

TPelMedium::TElemKind TPelTVMedium::ElemKind(const TPelResElem& E, const void*& Of) const {
  if (!E.ClassType().InheritsFrom(TPelResElemTV::StaticClass())) return TElemKind::NotOwn;
  Of = &E;
  return TElemKind::Told;
}

TPelTVMedium& PelTVMedium() {
  static TPelTVMedium Medium;
  return Medium;
}

std::unique_ptr<TPelResMediaCells> NewTVTableCells(TPelResManager& Manager) {
  return std::make_unique<TTVTableCells>(Manager);
}

}  // namespace quin
