// Radio and TV time cells computed by the table computation (each cell summed over its case
// mask, the station columns read once per selection) against the per-cell computation, cell by
// cell and field by field: several indicators, quarter-hour, day, place and source selections,
// target groups on the edges and in the layer, weights and none, excluded missing answers,
// total lines and cells that are not computable, over random diaries and viewing panels; and
// the press mean and contact-distribution cells the same way over random reading
// probabilities, with the readers per copy of circulation figures and the costs of effective
// reach among them. The tables of each medium keep their plan as their layer changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <tuple>

#include "analysis/media/pelparprices.h"
#include "analysis/media/pelrespress.h"
#include "analysis/media/pelrespressmedium.h"
#include "analysis/media/pelresradio.h"
#include "analysis/media/pelrestv.h"
#include "analysis/media/pelzkdp.h"
#include "analysis/pelcolstore.h"
#include "analysis/pelinserts.h"
#include "analysis/pelopt.h"
#include "analysis/pelparpress.h"
#include "analysis/pelresmedia.h"
#include "deflang/rixcodes.h"
#include "presscalc_fixture.h"
#include "surveykit/gimpress.h"
#include "surveykit/gimpressinds.h"
#include "surveykit/gimradio.h"
#include "surveykit/mertv.h"
#include "tools/surveywriter/mediawriter.h"

namespace quin {
namespace {

using namespace quin::test;

// Both computations of the same table (the per-cell one reading the media columns again for
// every cell); the cells the table computation left to the per-cell one must be exactly Apart.
void CompareTables(TCalcTable& Each, TCalcTable& Table, int64_t Apart) {
  Each.CalculateEach(/*Afresh=*/true);
  EXPECT_EQ(Table.CalculateTable(), Apart);
  ExpectSameCells(Each, Table);
}

// The cell's media indicator counts respondents, or it has none: its media elements only
// select its cases.
bool Selecting(TPelRes& C) {
  const auto* I = dynamic_cast<const TGimMediaInd*>(PelMediaIndicator(C));
  return !I || I->ByResp();
}

// The cells of a medium (elements of class Medium) that only the per-cell computation takes:
// those of a time indicator without exactly one stations and one indicator element (stations
// on both edges, or a total line without them), and estimates that exclude missing answers.
// Radio cells also when they have a day element, or are time cells, and their indicator
// answers the day question otherwise than the first such cell (whose answer the layer and
// the day elements were made for).
int64_t OneByOne(TCalcTable& T, const ClassInfo& Medium, const ClassInfo& Stations,
                 const ClassInfo& Ind) {
  int64_t N = 0;
  int FirstDays = -2;
  for (auto& C : T.Cells) {
    if (!C->AllElems.FindByClass(Medium)) continue;
    const bool Time = !Selecting(*C);
    if ((C->UsesEstBase() && C->ExcludesSysMis()) ||
        (Time && (C->AllElems.CountByClass(Stations) != 1 || C->AllElems.CountByClass(Ind) != 1))) {
      ++N;
      continue;
    }
    if (&Medium != &TPelResElemRadio::StaticClass() ||
        !(Time || C->AllElems.FindByClass(TPelResRadioDays::StaticClass())))
      continue;
    const int Days = PelMediaLayerVariant(*C);
    if (FirstDays == -2) FirstDays = Days;
    N += Days != FirstDays;
  }
  return N;
}

// Both computations of a radio or TV table (elements of class Medium, shaped alike in Each and
// Table): the cells that only the per-cell computation takes are at least MinApart, and under a
// third of the table. The number of the table's cells with a value other than 0.
int CompareStationTables(TCalcTable& Each, TCalcTable& Table, const ClassInfo& Medium,
                         const ClassInfo& Stations, const ClassInfo& Ind, int64_t MinApart) {
  const int64_t Apart = OneByOne(Table, Medium, Stations, Ind);
  EXPECT_GE(Apart, MinApart);
  EXPECT_LT(Apart * 3, static_cast<int64_t>(Table.Cells.size()));
  CompareTables(Each, Table, Apart);
  int Values = 0;
  for (auto& Cell : Table.Cells) Values += Cell->IsComputable() && Cell->Value != 0;
  return Values;
}

// A media table calculated as its layer changes, each calculation with the plan kept from the
// one before (whose manager still holds its work masks, so the layer's masks lie elsewhere):
// Shape(T, Layer, Changed) gives the table with a target group Layer in its layer, and with
// Changed a media parameter of the table changed. Each calculation equals a fresh calculation
// of its table field by field; a layer change serves the kept plan and gives other values, and
// the changed parameter makes a new plan, which the next layer change serves in turn.
template <class TShape>
void ExpectLayerChangesKeepThePlan(TPelSurvey& S, const TShape& Shape) {
  struct TStep {
    const char* Layer;
    bool Changed, Reused;
  };
  const TStep Steps[] = {{"edu = low", false, false},       {"edu in [low, mid]", false, true},
                         {"sex = female", false, true},     {"edu = low", false, true},
                         {"edu = low", true, false},        {"sex = female", true, true},
                         {"edu in [mid, high]", true, true}};
  std::shared_ptr<TPelTablePlan> Kept;
  std::unique_ptr<TPelResManager> Holding;
  std::vector<double> Before;
  for (const TStep& Step : Steps) {
    SCOPED_TRACE(std::string(Step.Layer) + (Step.Changed ? ", changed" : ""));
    TCalcTable T(S), Fresh(S);
    Shape(T, Step.Layer, Step.Changed);
    Shape(Fresh, Step.Layer, Step.Changed);
    EXPECT_EQ(T.CalculateKept(Kept, &Holding), Step.Reused);
    Fresh.CalculateTable();
    ExpectSameCells(Fresh, T);
    std::vector<double> Values;
    for (auto& Cell : T.Cells) Values.push_back(Cell->IsComputable() ? Cell->Value : -1);
    if (Step.Reused) {
      EXPECT_NE(Values, Before);
    }
    Before = std::move(Values);
  }
}

using TCol = std::vector<double>;

const char* const kQuestions =
    "  def question id = sex; name = \"Sex\";\r\n"
    "    def responseList column = sex;\r\n"
    "      def response id = male; name = \"Male\"; code = 1; end;\r\n"
    "      def response id = female; name = \"Female\"; code = 2; end;\r\n"
    "    end;\r\n"
    "  end;\r\n"
    "  def question id = edu; name = \"Education\";\r\n"
    "    def responseList column = edu;\r\n"
    "      def response id = low; name = \"Low\"; code = 1; end;\r\n"
    "      def response id = mid; name = \"Middle\"; code = 2; end;\r\n"
    "      def response id = high; name = \"High\"; code = 3; end;\r\n"
    "    end;\r\n"
    "  end;\r\n";

// A value from Lo to Hi, missing in MissingPct of the cases.
// The margins, exclusions and weighting a case asks for, then the table's cells of its
// statistic.
template <class TCase>
void FinishShape(TCalcTable& T, const TCase& C) {
  if (C.Totals) {
    T.Rows.push_back({T.Margins()});
    T.Cols.push_back({T.Margins()});
  }
  T.SPar->ExcludeSysMis = C.Excl;
  if (C.Unweighted) T.Weight = nullptr;
  T.Build(T.Stat(C.Stat));
}

struct TRandom {
  std::mt19937 G;
  explicit TRandom(unsigned Seed) : G(Seed) {}
  double Pick(int Lo, int Hi, int MissingPct) {
    std::uniform_int_distribution<int> P(0, 99), V(Lo, Hi);
    return P(G) < MissingPct ? M : static_cast<double>(V(G));
  }
  double Weight() { return std::uniform_real_distribution<double>(0.2, 3.0)(G); }
  bool Chance(int Pct) { return std::uniform_int_distribution<int>(0, 99)(G) < Pct; }
};

// ---- Radio: a random diary of kMediaRecords records (or Records) in two data files; the
// second station's columns are absent from the second file, the counts of stations are
// sometimes missing.

constexpr int kMediaRecords = 160;
const char* const kSuffix[3] = {"01", "02", "3"};

std::string RadioSurvey(unsigned Seed, int Records = kMediaRecords) {
  TRandom R(Seed);
  std::vector<std::pair<std::string, TCol>> Cols;
  TCol W, Day, Sex, Edu;
  for (int I = 0; I < Records; ++I) {
    W.push_back(R.Weight());
    Day.push_back(R.Pick(1, 7, 5));
    Sex.push_back(R.Pick(1, 2, 5));
    Edu.push_back(R.Pick(1, 3, 8));
  }
  Cols = {{"w", W}, {"day", Day}, {"sex", Sex}, {"edu", Edu}};
  // Each record listens to a favourite station in a block of slots, sometimes to a second
  // one in part of it; a few values are missing.
  std::vector<int> Fav(Records), Other(Records), Start(Records), Len(Records);
  for (int I = 0; I < Records; ++I) {
    Fav[I] = static_cast<int>(R.Pick(0, 3, 0));  // 3: listens to none
    Other[I] = static_cast<int>(R.Pick(0, 2, 0));
    Start[I] = static_cast<int>(R.Pick(1, 90, 0));
    Len[I] = static_cast<int>(R.Pick(1, 12, 0));
  }
  for (int S = 1; S <= QuarterSlotCount; ++S) {
    TCol Rnn(Records, 0);
    for (int St = 0; St < 3; ++St) {
      TCol V(Records, 0);
      for (int I = 0; I < Records; ++I) {
        const bool In = S >= Start[I] && S < Start[I] + Len[I];
        if (In && (Fav[I] == St || (Other[I] == St && S < Start[I] + 2))) V[I] = 1;
        if (R.Chance(1)) V[I] = R.Chance(50) ? M : 7;
        if (St == 1 && I >= Records / 2) V[I] = M;
        Rnn[I] += V[I] == 1;
      }
      Cols.emplace_back(RadioStationQuarterColumn(kSuffix[St], S), V);
    }
    TCol Rpl(Records), Rso(Records);
    for (int I = 0; I < Records; ++I) {
      if (R.Chance(2)) Rnn[I] = M;
      Rpl[I] = R.Pick(1, 4, 3);
      Rso[I] = R.Pick(1, 4, 3);
    }
    Cols.emplace_back(RadioQuarterColumn("RNN", S), Rnn);
    Cols.emplace_back(RadioQuarterColumn("RPL", S), Rpl);
    Cols.emplace_back(RadioQuarterColumn("RSO", S), Rso);
  }
  // The answers per station: listened at all ("SPO", as the diary has it), aware ("AWA"), in
  // the week ("WEE") and on the day ("DAY"); a few answers missing or outside 0 and 1, and the
  // second station's absent from the second file.
  TRandom A(Seed + 100);
  for (int St = 0; St < 3; ++St)
    for (const char* Kind : {"SPO", "AWA", "WEE", "DAY"}) {
      TCol V(Records, 0);
      for (int I = 0; I < Records; ++I) {
        const bool Listens = Fav[I] == St || Other[I] == St;
        V[I] = std::string(Kind) == "SPO" ? Listens : Listens || A.Chance(30);
        if (A.Chance(3)) V[I] = A.Chance(50) ? M : 2;
        if (St == 1 && I >= Records / 2) V[I] = M;
      }
      Cols.emplace_back(RadioStationColumn(kSuffix[St], Kind), V);
    }
  TSwSurveyRecset Resp{"resp", {}};
  for (int F = 0; F < 2; ++F) {
    TSwSurveyWave Wave;
    for (const auto& [Name, V] : Cols) {
      TCol Part(V.begin() + F * Records / 2, V.begin() + (F + 1) * Records / 2);
      bool AllMissing = true;
      for (double X : Part) AllMissing = AllMissing && X == M;
      if (AllMissing) continue;
      TSwColumnSpec Spec;
      if (Name[0] == 'R' && Name.find("__") != std::string::npos) {
        Spec.Layout = cdlfUInt1;
        Spec.Compression = cdcfRLE_1_4;
      }
      Wave.Columns.push_back({Name, Part, Spec});
    }
    Wave.Records = Records / 2;
    Resp.Waves.push_back(Wave);
  }
  TSwRadioSection Radio;
  Radio.DayColumn = "day";
  for (const char* ID : {"r01", "r02", "r3"}) {
    TSwMediaObject St;
    St.ID = ID;
    St.Name = std::string("Station ") + ID;
    Radio.Root.Objects.push_back(St);
  }
  return SurveyFileBytes(
      SurveyHead() + "def data\r\n" + kQuestions + "end;\r\n" + RadioSectionText(Radio), {Resp});
}

// The radio elements of a table's headers, owned by the table.
struct TRadioElems {
  TCalcTable& T;
  TPelSurvey& S;
  TGimRadio& Def;
  TPelResElem* Stations(const std::vector<int>& Which) {
    auto E = std::make_unique<TPelResRadioStations>(&S, 0, nullptr);
    for (int W : Which)
      E->Stations.push_back(As<TGimRadioStation>(Def.RootModule->FindObject(
          TGimRadioStation::StaticClass(), std::string("r") + kSuffix[W])));
    return T.Own(std::move(E));
  }
  TPelResElem* Ind(const char* ID) {
    auto E = std::make_unique<TPelResRadioInd>(&S, 0, nullptr);
    E->Indicator = As<TGimRadioInd>(Def.Indicators->FindByID(ID));
    return T.Own(std::move(E));
  }
  TPelResElem* Days(uint8_t Mask) {
    auto E = std::make_unique<TPelResRadioDays>(&S, 0, T.QPar.get());
    E->Days = Mask;
    return T.Own(std::move(E));
  }
  TPelResElem* Qs(int From, int To) {
    auto E = std::make_unique<TPelResRadioQs>(&S, 0, nullptr);
    for (int Q = From; Q <= To; ++Q) E->Quarters.set(static_cast<size_t>(Q));
    return T.Own(std::move(E));
  }
  TPelResElem* Places(uint8_t Mask) {
    auto E = std::make_unique<TPelResRadioPlaces>(&S, 0, nullptr);
    E->Places = Mask;
    return T.Own(std::move(E));
  }
  TPelResElem* Sources(uint8_t Mask) {
    auto E = std::make_unique<TPelResRadioSources>(&S, 0, nullptr);
    E->Sources = Mask;
    return T.Own(std::move(E));
  }
};

struct TRadioCase {
  const char* Name;
  const char* Stat;
  bool Excl = false;
  bool Unweighted = false;
  int Layer = 0;  // 0 none, 1 quarters, places and sources, 2 a target group and days,
                  // 3 days and quarters, 4 places and sources
  bool Totals = false;
  bool Cross = false;   // a stations element on the columns too
  bool QItems = false;  // columns of single quarter-hours (a segment of one slot each)
  int Records = 0;      // a diary of so many records instead of the fixture's
};

class RadioTable : public testing::TestWithParam<TRadioCase> {
 protected:
  TEnglishSession English;
  TOpened<> Opened{RadioSurvey(5)};
  TPelSurvey& S = *Opened.Survey;
  TGimRadio& Def = *S.RadioDef();

  void Shape(TCalcTable& T, const TRadioCase& C) {
    TRadioElems E{T, T.S, *T.S.RadioDef()};
    auto Stations = [&](const std::vector<int>& Which) { return E.Stations(Which); };
    auto Ind = [&](const char* ID) { return E.Ind(ID); };
    auto Days = [&](uint8_t Mask) { return E.Days(Mask); };
    auto Qs = [&](int From, int To) { return E.Qs(From, To); };
    T.Rows = {{Stations({0})},
              {Stations({1})},
              {Stations({2})},
              {Stations({0, 2})},
              {T.Resp("sex", "male"), Stations({0, 1})}};
    for (const char* I : {"share", "meanTime", "avgQ"}) {
      if (C.QItems) {
        // The first and last slots of the day and of the broadcast day, slots in and between
        // the listening blocks, and a target group with one of them.
        for (int Q : {1, 20, 21, 35, 60, 61, 96}) T.Cols.push_back({Ind(I), Qs(Q, Q)});
        T.Cols.push_back({T.Group("sex = female or edu = high"), Ind(I), Qs(40, 40)});
        continue;
      }
      T.Cols.push_back({Ind(I)});
      T.Cols.push_back({Ind(I), T.Resp("edu", "low")});
      T.Cols.push_back({T.Group("sex = female or edu = high"), Ind(I)});
    }
    // A day element among the columns, and a stations element on both edges (not computable).
    if (C.QItems)
      T.Cols.push_back({Days(0b0010101), Ind("share"), Qs(45, 45)});
    else
      T.Cols.push_back({Days(0b0010101), Ind("share")});
    if (C.Cross) T.Cols.push_back({Ind("avgQ"), Stations({1})});
    if (C.Layer == 1) {
      T.Layer = {Qs(20, 70), E.Places(0b0101), E.Sources(0b0011)};
    } else if (C.Layer == 2) {
      T.Layer = {T.Group("edu in [low, mid]"), Days(0b1111100)};
    } else if (C.Layer == 3) {
      T.Layer = {Days(0b0000011), Qs(30, 31)};
    } else if (C.Layer == 4) {
      T.Layer = {E.Places(0b1011), E.Sources(0b0110)};
    }
    FinishShape(T, C);
  }
};

// The system's media ask in the cell computation's order: a limit row's value before any
// medium's, the television, radio and press selections and values in that order.
TEST(SystemMedia, RegisteredInTheCellComputationsOrder) {
  const std::vector<TPelMedium*> Want{&PelOptMedium(), &PelTVMedium(), &PelRadioMedium(),
                                      &PelPressMedium()};
  const std::span<TPelMedium* const> Media = PelMedia();
  EXPECT_EQ(std::vector<TPelMedium*>(Media.begin(), Media.end()), Want);
}

TEST_P(RadioTable, EqualsThePerCellComputation) {
  const TRadioCase& C = GetParam();
  std::unique_ptr<TOpened<>> Own;
  if (C.Records) Own = std::make_unique<TOpened<>>(RadioSurvey(5, C.Records));
  TCalcTable Each(Own ? *Own->Survey : S), Table(Own ? *Own->Survey : S);
  Shape(Each, C);
  Shape(Table, C);
  const int Values = CompareStationTables(Each, Table, TPelResElemRadio::StaticClass(),
                                          TPelResRadioStations::StaticClass(),
                                          TPelResRadioInd::StaticClass(), C.Cross ? 5 : 0);
  // The table holds values, not only cells that cannot be computed.
  if (std::string(C.Stat) != "cntW" && std::string(C.Stat) != "index") {
    EXPECT_GT(Values, 4);
  }
}

// A table of radio time cells keeps its plan as its layer changes; another indicator in the
// same layout (the "share" columns showing "avgQ") makes a new plan.
TEST_F(RadioTable, KeepsItsPlanAsTheLayerChanges) {
  auto* Share = As<TGimRadioInd>(Def.Indicators->FindByID("share"));
  auto* AvgQ = As<TGimRadioInd>(Def.Indicators->FindByID("avgQ"));
  ExpectLayerChangesKeepThePlan(S, [&](TCalcTable& T, const char* Layer, bool Changed) {
    const TRadioCase C{"indLayer", "indLayer", false, false, 1};
    Shape(T, C);
    T.Layer.push_back(T.Group(Layer));
    if (Changed)
      for (int I = 0; I < T.Headers.Count(); ++I)
        if (auto* E = As<TPelResRadioInd>(T.Headers.GetElem(I)); E && E->Indicator == Share)
          E->Indicator = AvgQ;
    T.Build(T.Stat(C.Stat));
  });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RadioTable,
    testing::Values(
        TRadioCase{"indCol", "indCol"},
        TRadioCase{"indRowExclTotals", "indRow", true, false, 0, true},
        TRadioCase{"indLayerSelections", "indLayer", false, false, 1},
        TRadioCase{"estGroupLayer", "est", false, false, 2},
        TRadioCase{"indColUnweightedDays", "indCol", true, true, 3, true},
        TRadioCase{"cntWNotComputable", "cntW", false, false, 0, false, true},
        TRadioCase{"indexNoData", "index", true, false, 1, false, true},
        TRadioCase{"indColCrossed", "indCol", false, false, 2, true, true},
        TRadioCase{"quarterItems", "indCol", false, false, 0, false, false, true},
        TRadioCase{"quarterItemsPlacesTotals", "indRow", true, true, 4, true, false, true},
        TRadioCase{"quarterItemsEstGroupLayer", "est", false, false, 2, false, false, true},
        // The share bases of the quarter-hours are summed a stretch of records at a time: more
        // records than two stretches.
        TRadioCase{"quarterItemsManyRecords", "indCol", false, false, 0, false, false, true, 4500}),
    [](const testing::TestParamInfo<TRadioCase>& I) { return std::string(I.param.Name); });

// ---- By-respondent radio cells: the listeners of the stations ("spo", "awa", "week", "day"
// and "qs"), counted by the table computation over each distinct selection made once.

struct TRadioRespCase {
  const char* Name;
  const char* Stat;
  bool Excl = false;
  bool Unweighted = false;
  int Layer = 0;  // 0 none, 1 quarters, places and sources, 2 a target group and days, 3 a
                  // stations element, 4 "qs" with quarters and places (the columns target groups)
  bool Totals = false;
};

class RadioRespTable : public testing::TestWithParam<TRadioRespCase> {
 protected:
  TEnglishSession English;
  TOpened<> Opened{RadioSurvey(5)};
  TPelSurvey& S = *Opened.Survey;
  TGimRadio& Def = *S.RadioDef();

  void Shape(TCalcTable& T, const TRadioRespCase& C) {
    TRadioElems E{T, S, Def};
    T.Rows = {{E.Stations({0})},
              {E.Stations({1})},
              {E.Stations({2})},
              {E.Stations({0, 2})},
              {T.Resp("sex", "male"), E.Stations({0, 1})}};
    if (C.Layer == 4) {
      T.Cols = {{T.Resp("edu", "low")}, {T.Resp("edu", "high")}, {T.Group("sex = female")}};
      T.Layer = {E.Ind("qs"), E.Qs(30, 50), E.Places(0b0111)};
    } else {
      for (const char* I : {"spo", "awa", "week", "day", "qs"}) {
        T.Cols.push_back({E.Ind(I)});
        T.Cols.push_back({E.Ind(I), T.Resp("edu", "low")});
        T.Cols.push_back({T.Group("sex = female or edu = high"), E.Ind(I)});
      }
      // Quarter-hours, weekdays, places and sources on the columns, and stations on both edges.
      T.Cols.push_back({E.Ind("qs"), E.Qs(20, 40)});
      T.Cols.push_back({E.Ind("qs"), E.Qs(61, 61)});
      T.Cols.push_back({E.Days(0b0010101), E.Ind("qs")});
      T.Cols.push_back({E.Days(0b0000110), E.Ind("day")});
      T.Cols.push_back({E.Ind("qs"), E.Places(0b0101), E.Sources(0b0011)});
      T.Cols.push_back({E.Ind("spo"), E.Stations({1})});
      T.Cols.push_back({E.Ind("qs"), E.Qs(20, 70), E.Stations({2})});
    }
    if (C.Layer == 1)
      T.Layer = {E.Qs(20, 70), E.Places(0b1011), E.Sources(0b0110)};
    else if (C.Layer == 2)
      T.Layer = {T.Group("edu in [low, mid]"), E.Days(0b1111100)};
    else if (C.Layer == 3)
      T.Layer = {E.Stations({2})};
    FinishShape(T, C);
  }
};

TEST_P(RadioRespTable, EqualsThePerCellComputation) {
  const TRadioRespCase& C = GetParam();
  TCalcTable Each(S), Table(S);
  Shape(Each, C);
  Shape(Table, C);
  const int64_t Apart =
      OneByOne(Table, TPelResElemRadio::StaticClass(), TPelResRadioStations::StaticClass(),
               TPelResRadioInd::StaticClass());
  // With days in the layer, the cells of indicators that follow the weekday ("day", "qs") are
  // computed alone: the layer was made for "spo".
  EXPECT_LT(Apart * (C.Layer == 2 ? 1 : 3), static_cast<int64_t>(Table.Cells.size()));
  CompareTables(Each, Table, Apart);
  // Values in the cells, and cases left out for missing data (but where the row bases, narrowed
  // to the listeners, hold none).
  int Values = 0, Diffs = 0;
  for (auto& Cell : Table.Cells) {
    Values += Cell->IsComputable() && Cell->Value != 0;
    Diffs += Cell->BaseDiff;
  }
  EXPECT_GT(Values, 10);
  if (std::string(C.Stat) != "cntW" && std::string(C.Stat) != "indRow") {
    EXPECT_GT(Diffs, 5);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RadioRespTable,
    testing::Values(TRadioRespCase{"pctColTotals", "pctCol", false, false, 0, true},
                    TRadioRespCase{"indColExclSelections", "indCol", true, false, 1},
                    TRadioRespCase{"estGroupDays", "est", false, false, 2},
                    TRadioRespCase{"indColExclGroupDaysTotals", "indCol", true, false, 2, true},
                    TRadioRespCase{"indexUnweightedStationsLayer", "index", true, true, 3, true},
                    TRadioRespCase{"cntWStationsLayer", "cntW", false, false, 3},
                    TRadioRespCase{"indRowIndicatorLayer", "indRow", false, false, 4, true},
                    TRadioRespCase{"pctRowExclIndicatorLayer", "pctRow", true, false, 4},
                    TRadioRespCase{"indLayer", "indLayer", false, false, 1, true}),
    [](const testing::TestParamInfo<TRadioRespCase>& I) { return std::string(I.param.Name); });

// A table of the listeners of stations keeps its plan as its layer changes; other stations in
// a row (the first row's listeners those of the second) make a new plan.
TEST_F(RadioRespTable, KeepsItsPlanAsTheLayerChanges) {
  ExpectLayerChangesKeepThePlan(S, [&](TCalcTable& T, const char* Layer, bool Changed) {
    const TRadioRespCase C{"pctColTotals", "pctCol", false, false, 1, true};
    Shape(T, C);
    T.Layer.push_back(T.Group(Layer));
    if (Changed) {
      auto* First = As<TPelResRadioStations>(T.Rows[0][0]);
      auto* Second = As<TPelResRadioStations>(T.Rows[1][0]);
      ASSERT_TRUE(First && Second);
      First->Stations = Second->Stations;
    }
    T.Build(T.Stat(C.Stat));
  });
}

// Each distinct selection is made once per table: a table of three stations by target groups
// makes three. Selections beyond the manager's budget are not kept: the cells that need them
// are computed one by one, with the same values.
TEST_F(RadioTable, ASelectionIsMadeOncePerTableWithinItsBudget) {
  auto Shape = [&](TCalcTable& T) {
    TRadioElems E{T, S, Def};
    T.Rows = {{E.Stations({0})}, {E.Stations({1})}, {E.Stations({0, 2})}};
    T.Cols = {{T.Resp("edu", "low")}, {T.Resp("edu", "mid")}, {T.Group("sex = female")}};
    T.Layer = {E.Ind("qs"), E.Qs(25, 60)};
    T.Build(T.Stat("pctCol"));
  };
  TCalcTable Each(S), Table(S);
  Shape(Each);
  Shape(Table);
  Each.CalculateEach(/*Afresh=*/true);
  int64_t Made = 0;
  EXPECT_EQ(Table.CalculateTable(size_t(1) << 21, size_t(256) << 20, &Made), 0);
  EXPECT_EQ(Made, 3);
  ExpectSameCells(Each, Table);
  // Room for one selection: the first row's; the cells of the others make theirs each.
  EXPECT_EQ(Table.CalculateTable(size_t(1) << 21, kMediaRecords, &Made), 6);
  EXPECT_GE(Made, 1 + 6);
  ExpectSameCells(Each, Table);
}

// ---- TV: a random panel of respondents and their viewing records.

// WeightScale multiplies every weight.
std::string TVSurvey(unsigned Seed, int N, double WeightScale = 1) {
  TRandom R(Seed);
  std::string Resp = "wave,id,w,sex,edu\n", View = "wave,id,st,min,day,q\n";
  auto Csv = [](double V) {
    return V == M ? std::string() : Format("%.17g", {V}, TFormatSettings());
  };
  const double Codes[4] = {1, 2, 7, 255};
  for (int P = 0; P < N; ++P) {
    const int Wave = P < N / 2 ? 1 : 2;
    Resp += std::to_string(Wave) + "," + std::to_string(P + 1) + "," +
            Csv(R.Weight() * WeightScale) + "," + Csv(R.Pick(1, 2, 5)) + "," +
            Csv(R.Pick(1, 3, 8)) + "\n";
    const int Views = static_cast<int>(R.Pick(0, 5, 0));
    for (int V = 0; V < Views; ++V) {
      const double St = Codes[static_cast<size_t>(R.Pick(0, 3, 0))];
      const double Q = R.Chance(5) ? M : R.Pick(1, 96, 0) + (R.Chance(30) ? 0.3 : 0);
      View += std::to_string(Wave) + "," + std::to_string(P + 1) + "," + Csv(St) + "," +
              Csv(R.Pick(1, 240, 4)) + "," + Csv(R.Pick(1, 7, 4)) + "," + Csv(Q) + "\n";
    }
  }
  const std::string Def =
      SurveyHead(TSurveyHead::TV()) + "def data\r\n" + std::string(kQuestions) +
      "end;\r\n"
      "def tv\r\n"
      "  stationsCol = st.view; minutesCol = min.view; daysCol = day.view; qsCol = q.view;\r\n"
      "  def station id = tv1; name = \"One\"; code = 1; end;\r\n"
      "  def station id = tv2; name = \"Two\"; code = 2; end;\r\n"
      "  def station id = tv3; name = \"Three\"; code = 7; end;\r\n"
      "end;\r\n";
  return SurveyFileBytes(Def, {ParseSurveyCsv("resp", Resp), ParseSurveyCsv("view", View)});
}

struct TTVCase {
  const char* Name;
  const char* Stat;
  bool Excl = false;
  bool Unweighted = false;
  int Layer = 0;  // 0 none, 1 weekdays and quarter-hours, 2 a target group, 3 no quarter-hour
  bool Totals = false;
  bool Cross = false;
};

class TVTable : public testing::TestWithParam<TTVCase> {
 protected:
  TEnglishSession English;
  TOpened<> Opened{TVSurvey(11, 120)};
  TPelSurvey& S = *Opened.Survey;
  TMerTV& TV = *S.TVDef();

  void Shape(TCalcTable& T, const TTVCase& C) {
    auto Stations = [&](std::vector<const char*> IDs) {
      std::vector<TMerTVStation*> L;
      for (const char* ID : IDs)
        L.push_back(As<TMerTVStation>(TV.RootModule->FindObject(TMerTVStation::StaticClass(), ID)));
      return T.Own(std::make_unique<TPelResTVStations>(&S, L, 0, nullptr));
    };
    auto Ind = [&](const char* ID) {
      return T.Own(std::make_unique<TPelResTVInd>(&S, As<TMerTVInd>(TV.Indicators->FindByText(ID)),
                                                  0, nullptr));
    };
    auto Qs = [&](int From, int To) {
      TPelQuarterSet Q;
      for (int X = From; X <= To; ++X) Q.set(static_cast<size_t>(X));
      return T.Own(std::make_unique<TPelResTVQs>(&S, Q, 0, nullptr));
    };
    T.Rows = {{Stations({"tv1"})},
              {Stations({"tv2"})},
              {Stations({"tv1", "tv3"})},
              {T.Resp("sex", "male"), Stations({"tv3"})}};
    for (const char* I : {"amr", "atv", "shr"}) {
      T.Cols.push_back({Ind(I)});
      T.Cols.push_back({Ind(I), T.Resp("edu", "mid")});
      T.Cols.push_back({T.Group("sex = female or edu = high"), Ind(I)});
    }
    T.Cols.push_back(
        {T.Own(std::make_unique<TPelResTVDays>(&S, 0b1000001, 0, nullptr)), Ind("amr")});
    T.Cols.push_back({Qs(10, 50), Ind("shr")});
    if (C.Cross) T.Cols.push_back({Ind("shr"), Stations({"tv2"})});
    if (C.Layer == 1) {
      T.Layer = {T.Own(std::make_unique<TPelResTVDays>(&S, 0b0011110, 0, nullptr)), Qs(1, 60)};
    } else if (C.Layer == 2) {
      T.Layer = {T.Group("edu in [low, mid]")};
    } else if (C.Layer == 3) {
      T.Layer = {Qs(0, 0)};  // no slot: "amr" cannot be computed, "shr" has no minutes
    }
    FinishShape(T, C);
  }
};

TEST_P(TVTable, EqualsThePerCellComputation) {
  const TTVCase& C = GetParam();
  TCalcTable Each(S), Table(S);
  Shape(Each, C);
  Shape(Table, C);
  const int Values = CompareStationTables(Each, Table, TPelResElemTV::StaticClass(),
                                          TPelResTVStations::StaticClass(),
                                          TPelResTVInd::StaticClass(), C.Cross ? 4 : 0);
  if (C.Layer != 3 && std::string(C.Stat) != "cntW") {
    EXPECT_GT(Values, 4);
  }
}

// A table of TV time cells keeps its plan as its layer changes; other weekdays of a day
// element make a new plan.
TEST_F(TVTable, KeepsItsPlanAsTheLayerChanges) {
  ExpectLayerChangesKeepThePlan(S, [&](TCalcTable& T, const char* Layer, bool Changed) {
    const TTVCase C{"indLayer", "indLayer", false, false, 1};
    Shape(T, C);
    T.Layer.push_back(T.Group(Layer));
    if (Changed)
      for (int I = 0; I < T.Headers.Count(); ++I)
        if (auto* E = As<TPelResTVDays>(T.Headers.GetElem(I)); E && E->Days == 0b1000001)
          E->Days = 0b0000110;
    T.Build(T.Stat(C.Stat));
  });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TVTable,
    testing::Values(TTVCase{"indCol", "indCol"},
                    TTVCase{"indRowExclTotals", "indRow", true, false, 0, true},
                    TTVCase{"indLayerTimes", "indLayer", false, false, 1},
                    TTVCase{"estGroupLayer", "est", false, false, 2},
                    TTVCase{"indColUnweighted", "indCol", true, true, 1, true},
                    TTVCase{"noSlots", "indCol", false, false, 3},
                    TTVCase{"cntWNotComputable", "cntW", false, false, 0, false, true},
                    TTVCase{"indColCrossed", "indCol", false, false, 2, true, true}),
    [](const testing::TestParamInfo<TTVCase>& I) { return std::string(I.param.Name); });

// A table of the reach of TV stations ("rch"): each stations element's viewers, the bases set
// to the cases the last one narrowed (which the formula of most statistics sets again).
void ShapeTVReach(TCalcTable& T, TPelSurvey& S, const TTVCase& C) {
  TMerTV& TV = *S.TVDef();
  auto Stations = [&](std::vector<const char*> IDs) {
    std::vector<TMerTVStation*> L;
    for (const char* ID : IDs)
      L.push_back(As<TMerTVStation>(TV.RootModule->FindObject(TMerTVStation::StaticClass(), ID)));
    return T.Own(std::make_unique<TPelResTVStations>(&S, L, 0, nullptr));
  };
  auto Reach = [&] {
    return T.Own(std::make_unique<TPelResTVInd>(&S, As<TMerTVInd>(TV.Indicators->FindByText("rch")),
                                                0, nullptr));
  };
  auto Qs = [&](int From, int To) {
    TPelQuarterSet Q;
    for (int X = From; X <= To; ++X) Q.set(static_cast<size_t>(X));
    return T.Own(std::make_unique<TPelResTVQs>(&S, Q, 0, nullptr));
  };
  auto Days = [&](uint8_t Mask) {
    return T.Own(std::make_unique<TPelResTVDays>(&S, Mask, 0, nullptr));
  };
  T.Rows = {{Stations({"tv1"})},
            {Stations({"tv2"})},
            {Stations({"tv1", "tv3"})},
            {T.Resp("sex", "male"), Stations({"tv3"})}};
  T.Cols = {{Reach()},
            {Reach(), T.Resp("edu", "mid")},
            {T.Group("sex = female or edu = high"), Reach()},
            {Days(0b1000001), Reach()},
            {Qs(10, 50), Reach()}};
  if (C.Cross) T.Cols.push_back({Reach(), Stations({"tv2"})});
  if (C.Layer == 1)
    T.Layer = {Days(0b0011110), Qs(1, 60)};
  else if (C.Layer == 2)
    T.Layer = {T.Group("edu in [low, mid]")};
  else if (C.Layer == 3)
    T.Layer = {Qs(0, 0)};  // no slot: nobody is selected
  FinishShape(T, C);
}

class TVRespTable : public testing::TestWithParam<TTVCase> {
 protected:
  TEnglishSession English;
  TOpened<> Opened{TVSurvey(11, 120)};
  TPelSurvey& S = *Opened.Survey;
};

TEST_P(TVRespTable, EqualsThePerCellComputation) {
  const TTVCase& C = GetParam();
  TCalcTable Each(S), Table(S);
  ShapeTVReach(Each, S, C);
  ShapeTVReach(Table, S, C);
  const int64_t Apart = OneByOne(Table, TPelResElemTV::StaticClass(),
                                 TPelResTVStations::StaticClass(), TPelResTVInd::StaticClass());
  EXPECT_LT(Apart * 3, static_cast<int64_t>(Table.Cells.size()));
  CompareTables(Each, Table, Apart);
  int Values = 0;
  for (auto& Cell : Table.Cells) Values += Cell->IsComputable() && Cell->Value != 0;
  if (C.Layer != 3) {
    EXPECT_GT(Values, 4);
  }
}

// Weights so small that an index's bases multiply to less than its threshold: the cells have
// no value, and keep the bases the reach set, the viewers' cases of their row and column.
TEST(TVReachTinyWeights, AnIndexWithoutValueKeepsTheBasesOfTheReach) {
  TEnglishSession English;
  TOpened<> Opened{TVSurvey(11, 120, 1e-7)};
  TPelSurvey& S = *Opened.Survey;
  TCalcTable Each(S), Table(S);
  const TTVCase C{"index", "index"};
  ShapeTVReach(Each, S, C);
  ShapeTVReach(Table, S, C);
  CompareTables(Each, Table, 0);
  int Kept = 0;
  for (auto& Cell : Table.Cells) Kept += Cell->NoData && Cell->BaseA > 0;
  EXPECT_GT(Kept, 10);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TVRespTable,
    testing::Values(TTVCase{"pctColTotals", "pctCol", false, false, 0, true},
                    TTVCase{"indColCrossedTimes", "indCol", false, false, 1, false, true},
                    TTVCase{"indexExclTotals", "index", true, false, 2, true, true},
                    TTVCase{"indLayerUnweightedGroupLayer", "indLayer", false, true, 2},
                    TTVCase{"pctRowExclCrossed", "pctRow", true, false, 0, true, true},
                    TTVCase{"cntANoSlots", "cntA", false, false, 3, true},
                    TTVCase{"meanRowTotals", "meanRow", false, false, 0, true},
                    TTVCase{"sumColTotalsCrossed", "sumCol", false, false, 2, true, true}),
    [](const testing::TestParamInfo<TTVCase>& I) { return std::string(I.param.Name); });

// ---- Press: random reading probabilities of four titles in two data files (waves): "a"
// Monday to Friday, "b" on Saturday, "c" and "d" without weekdays; a few values are missing
// or outside 0..1 (cases left out), and "d" has no column in the second file. With Fine, more
// records and thousandths for "c" and "d": too many values for the column store to code.
// Distribution data are allowed; circulation figures are given for every title but "d".
// Clean: every reading probability lies in 0..1, most of them Usual (the first record reads no
// title "c"), and every title has its columns in both files; FirstWeight, when not 0, is the
// first record's weight.

std::string PressSurvey(unsigned Seed, bool Fine, bool Clean = false, double FirstWeight = 0,
                        double Usual = 0) {
  const int Records = Fine ? 600 : 120;
  TRandom R(Seed);
  std::vector<std::pair<std::string, TCol>> Cols;
  TCol W, Sex, Edu;
  for (int I = 0; I < Records; ++I) {
    W.push_back(R.Weight());
    Sex.push_back(R.Pick(1, 2, 5));
    Edu.push_back(R.Pick(1, 3, 8));
  }
  if (FirstWeight != 0) W[0] = FirstWeight;
  Cols = {{"w", W}, {"sex", Sex}, {"edu", Edu}};
  auto Reading = [&](bool HalfAbsent, int Steps = 10) {
    TCol V;
    for (int I = 0; I < Records; ++I) {
      if (Clean) {
        V.push_back(R.Chance(70) ? Usual : R.Pick(1, Steps, 0) / Steps);
        continue;
      }
      double X = R.Pick(0, Steps, 3) / Steps;
      if (X < 0) X = M;  // a missing pick stays missing
      if (R.Chance(2)) X = 1.5;
      if (HalfAbsent && I >= Records / 2) X = M;
      V.push_back(X);
    }
    return V;
  };
  for (const char* D : {"mon", "tue", "wed", "thu", "fri"})
    Cols.emplace_back(std::string("airdw.") + D + ".a", Reading(false));
  Cols.emplace_back("airdw.sat.b", Reading(false));
  Cols.emplace_back("ar_a", Reading(false));
  Cols.emplace_back("ar_b", Reading(false));
  Cols.emplace_back("ar_c", Reading(false, Fine ? 1000 : 10));
  Cols.emplace_back("ar_d", Reading(true, Fine ? 1000 : 10));
  if (Clean) Cols[Cols.size() - 2].second[0] = 0;
  for (const char* T : {"er_a", "er_b", "er_c", "er_d"}) {
    TCol V;
    for (int I = 0; I < Records; ++I) V.push_back(R.Pick(0, 1, 5));
    Cols.emplace_back(T, V);
  }
  TSwSurveyRecset Resp{"resp", {}};
  for (int F = 0; F < 2; ++F) {
    TSwSurveyWave Wave;
    for (const auto& [Name, V] : Cols) {
      TCol Part(V.begin() + F * Records / 2, V.begin() + (F + 1) * Records / 2);
      bool AllMissing = true;
      for (double X : Part) AllMissing = AllMissing && X == M;
      if (!AllMissing) Wave.Columns.push_back({Name, Part, {}});
    }
    Wave.Records = Records / 2;
    Resp.Waves.push_back(Wave);
  }
  TSwPressSection P;
  P.DistributionData = true;
  P.Root.Objects = {SwCodedObject("a", "Title a", 1, "mon:fri"),
                    SwCodedObject("b", "Title b", 2, "sat"), SwCodedObject("c", "Title c", 3),
                    SwCodedObject("d", "Title d", 4)};
  P.HasIndicators = true;
  TSwIndicator Er = PressCalcInd("er", "er_*");
  Er.IndependentColumns = 1;
  P.Indicators = {Er, PressCalcInd("air", "ar_*")};
  for (const char* ID : {"ar", "grp", "gi", "cppg", "cpmg", "ar2circ", "ar2sales"})
    P.Indicators.push_back(PressCalcInd(ID, "ar_*", "0:1"));
  for (const char* ID : {"reach", "af", "fd", "fdplus", "cppr", "cpmr", "cpper", "cpmer"})
    P.Indicators.push_back(PressCalcInd(ID));
  return SurveyFileBytes(
      SurveyHead() + "def data\r\n" + kQuestions + "end;\r\n" + PressSectionText(P), {Resp});
}

struct TPressCase {
  const char* Name;
  const char* Stat;
  bool Plan = false;  // an insertion plan in the layer
  bool Excl = false;
  bool Unweighted = false;
  int Layer = 0;  // 0 none, 1 a wave, 2 a target group
  bool Totals = false;
  bool Fine = false;   // reading columns the column store does not code
  bool Clean = false;  // reading probabilities all in 0..1, most of them 0
  double FirstWeight = 0;
  double Usual = 0;  // with Clean, the reading probability most records have
};

class PressTable : public testing::TestWithParam<TPressCase> {
 protected:
  TEnglishSession English;
  TOpened<> Opened{
      PressSurvey(7, GetParam().Fine, GetParam().Clean, GetParam().FirstWeight, GetParam().Usual)};
  TPelSurvey& S = *Opened.Survey;
  std::vector<std::unique_ptr<TPelSubElemPressInd>> Chosen;
  std::vector<std::unique_ptr<TPelSubPar>> SubPars;

  // Circulation and sales: "a" on Monday and Tuesday, "b" on Saturday, "c" without weekday.
  PressTable() {
    AddCirculation(S, "a", dMon, 1200, 900);
    AddCirculation(S, "a", dTue, 800, 700);
    AddCirculation(S, "b", dSat, 2000, 1500);
    AddCirculation(S, "c", -1, 500, 0);
  }

  TGimPressTitle* Title(const char* ID) {
    return As<TGimPressTitle>(
        S.PressDef()->RootModule->FindObject(TGimPressTitle::StaticClass(), ID));
  }
  // The cells of the press titles element of every table: the manager's reading data are of
  // the first reach cell's titles, so the first row holds all of them.
  static constexpr const char* kInds[] = {"ar",       "grp",  "gi",    "cppg",  "cpmg", "ar2circ",
                                          "ar2sales", "air",  "reach", "af",    "fd",   "fdplus",
                                          "cppr",     "cpmr", "cpper", "cpmer", "er"};

  // Whole: every indicator. Lone: a table whose every contact-distribution cell is the only
  // one of its distributions: the average frequency, 2 or more contacts among the low educated
  // and the classes 0 and 2 in a group, of all four titles and of "a" on two weekdays with "c".
  // Classes: the contact classes of each titles' plan, 1 to 6 contacts, 2 to 7 or more and
  // their neighbours, whose distributions of more than one class the table shares, by all, the
  // low educated and a group; the titles count up to 12 contacts, or a few ("c" alone, whose
  // higher classes stop one past them). Codes: the mean and contact-distribution cells of
  // target groups on the codes of one column: one code, a run of codes, codes apart, each
  // alone and with a second condition of the cell.
  enum class TShape { Whole, Lone, Classes, Codes };
  void Shape(TCalcTable& T, const TPressCase& C, TShape Kind = TShape::Whole) {
    using TRecs = std::vector<std::pair<const char*, uint8_t>>;
    auto Titles = [&](const TRecs& Recs) {
      auto E = std::make_unique<TPelResPressTitles>(&S, 0, nullptr);
      for (const auto& [ID, Mask] : Recs)
        E->Titles.push_back({Title(ID), TOrvDaySet::FromBits(Mask)});
      return T.Own(std::move(E));
    };
    auto Ind = [&](const std::string& ID, std::vector<double> Codes) {
      TGimPressInd* I = As<TGimPressInd>(S.PressDef()->PressIndicators().FindByID(ID));
      EXPECT_NE(I, nullptr) << ID;
      Chosen.push_back(TPelSubElemPressInd::CreateFromInd(I));
      if (!Codes.empty()) {
        Chosen.back()->Codes = std::make_unique<TRixCodeList>();
        for (double X : Codes) Chosen.back()->Codes->Add(std::make_unique<TRixCodeSingle>(X));
      }
      return T.Own(std::make_unique<TPelResPressInd>(&S, Chosen.back().get(), 0, nullptr));
    };
    if (Kind == TShape::Classes) {
      T.Rows = {{Titles({{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}})},
                {Titles({{"a", 0b0000101}, {"c", 0}})},
                {Titles({{"c", 0}})}};
      std::vector<std::pair<const char*, std::vector<double>>> Inds{
          {"reach", {}},
          {"fd", {0, 2}},
          {"cpper", {3}},
          {"fdplus", {1}},
          // One class or none: no contact, and 0 contacts or more (every case).
          {"fd", {0}},
          {"fdplus", {0}}};
      for (int K = 1; K <= 6; ++K) {
        Inds.push_back({"fd", {static_cast<double>(K)}});
        Inds.push_back({"fdplus", {static_cast<double>(K + 1)}});
      }
      for (const auto& [Id, Codes] : Inds) {
        T.Cols.push_back({Ind(Id, Codes)});
        T.Cols.push_back({Ind(Id, Codes), T.Resp("edu", "low")});
        T.Cols.push_back({T.Group("sex = female or edu = high"), Ind(Id, Codes)});
      }
    } else if (Kind == TShape::Codes) {
      T.Rows = {{Titles({{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}})},
                {Titles({{"a", 0b0000101}, {"c", 0}})}};
      for (const char* Group : {"edu = high", "edu in [mid, high]", "edu in [low, high]"}) {
        T.Cols.push_back({T.Group(Group), Ind("af", {})});
        T.Cols.push_back({T.Group(Group), T.Resp("sex", "female"), Ind("fd", {0, 2})});
      }
    } else if (Kind == TShape::Lone) {
      T.Rows = {{Titles({{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}})},
                {Titles({{"a", 0b0000101}, {"c", 0}})}};
      T.Cols = {{Ind("af", {})},
                {Ind("fdplus", {2}), T.Resp("edu", "low")},
                {T.Group("sex = female or edu = high"), Ind("fd", {0, 2})}};
    } else {
      T.Rows = {{Titles({{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}})},
                {Titles({{"a", 0}})},
                {Titles({{"a", 0b0000101}})},  // Monday and Wednesday
                {Titles({{"b", 0}})},
                {Titles({{"c", 0}})},
                {T.Resp("sex", "male"), Titles({{"d", 0}})},
                {Titles({{"c", 0}, {"d", 0}})},
                // Two titles elements: computed alone.
                {Titles({{"c", 0}}), T.Resp("edu", "mid"), Titles({{"d", 0}})}};
      for (const char* I : kInds) {
        const std::string Id = I;
        const std::vector<double> Codes = Id == "fd" ? std::vector<double>{0, 2}
                                          : Id == "fdplus" || Id == "cpper" || Id == "cpmer"
                                              ? std::vector<double>{2}
                                          : Id == "er" ? std::vector<double>{1}
                                                       : std::vector<double>{};
        T.Cols.push_back({Ind(Id, Codes)});
        T.Cols.push_back({Ind(Id, Codes), T.Resp("edu", "low")});
        T.Cols.push_back({T.Group("sex = female or edu = high"), Ind(Id, Codes)});
      }
    }
    // Prices for the costs: 10 a weekday of "a", 60 "b", 70 "c", 80 "d".
    auto Prices = std::make_unique<TPelSubParPrices>(&S, nullptr);
    Prices->AfterConstruction();
    for (int Day = 0; Day < 5; ++Day) {
      const double P = 10.0 * (Day + 1);
      Prices->Elems->Add(
          std::make_unique<TPelSubElemPrice>(nullptr, static_cast<TOrvDay>(Day), Title("a"), &P));
    }
    const double PB = 60, PC = 70, PD = 80;
    Prices->Elems->Add(std::make_unique<TPelSubElemPrice>(nullptr, dSat, Title("b"), &PB));
    Prices->Elems->Add(std::make_unique<TPelSubElemPrice>(nullptr, dMon, Title("c"), &PC));
    Prices->Elems->Add(std::make_unique<TPelSubElemPrice>(nullptr, dMon, Title("d"), &PD));
    SubPars.push_back(std::move(Prices));
    T.Layer = {T.Own(std::make_unique<TPelResPressPrices>(&S, SubPars.back().get(), 0, nullptr))};
    if (C.Plan) {
      auto Plan = std::make_unique<TPelSubParInsertsPress>(&S, nullptr);
      Plan->AfterConstruction();
      const std::tuple<const char*, TOrvDay, int> Entries[] = {
          {"a", dMon, 2}, {"a", dTue, 1}, {"a", dWed, 0}, {"a", dFri, 3},
          {"b", dSat, 3}, {"c", dMon, 2}, {"d", dMon, 1}};
      for (const auto& [ID, Day, N] : Entries)
        Plan->Elems->Add(std::make_unique<TPelSubElemInsertsPress>(Title(ID), Day, N));
      SubPars.push_back(std::move(Plan));
      T.Layer.push_back(
          T.Own(std::make_unique<TPelResPressInserts>(&S, SubPars.back().get(), 0, nullptr)));
    }
    if (C.Layer == 1) T.Layer.push_back(T.Waves(1));
    if (C.Layer == 2) T.Layer.push_back(T.Group("edu in [low, mid]"));
    FinishShape(T, C);
  }
};

// The press cells the table computation leaves to the per-cell one: those of two titles
// elements, total lines (no titles or indicator element) and gross impressions (based like
// estimates) when missing answers are excluded; of a by-respondent indicator (which the table
// computation counts over the titles' selections), those whose titles have weekdays the
// indicator does not follow (no data).
int64_t PressOneByOne(TCalcTable& T, bool Excl) {
  int64_t N = 0;
  for (auto& C : T.Cells) {
    if (!C->AllElems.FindByClass(TPelResElemPress::StaticClass())) continue;
    const auto* I = As<TPelResPressInd>(C->AllElems.FindByClass(TPelResPressInd::StaticClass()));
    if (Excl && C->UsesEstBase()) {
      ++N;
    } else if (!I || I->Sub->Ind->ByResp()) {
      bool Weekdays = false;
      for (int E = 0; E < C->AllElems.Count(); ++E)
        if (const auto* Ts = As<TPelResPressTitles>(C->AllElems.GetElem(E)))
          for (const TPelTitleDayRec& R : Ts->Titles)
            Weekdays = Weekdays || (!R.Title->Days.Empty() && !R.Mask.Empty());
      N += I && Weekdays && !I->Sub->Ind->UsesDays();
    } else {
      N += C->AllElems.CountByClass(TPelResPressTitles::StaticClass()) != 1 || C->InTotalRow() ||
           C->InTotalCol();
    }
  }
  return N;
}

TEST_P(PressTable, EqualsThePerCellComputation) {
  const TPressCase& C = GetParam();
  TCalcTable Each(S), Table(S);
  Shape(Each, C);
  Shape(Table, C);
  const int64_t Apart = PressOneByOne(Table, C.Excl);
  // The row of two titles elements but in the "er" columns, and the "er" cells of a title on
  // weekdays, at least.
  const auto Inds = static_cast<int64_t>(std::size(kInds));
  EXPECT_GE(Apart, (Inds - 1) * 3 + 3);
  EXPECT_LT(Apart * 2, static_cast<int64_t>(Table.Cells.size()));
  CompareTables(Each, Table, Apart);
  if (C.Fine) {
    // The thousandths are read as doubles, not through codes.
    auto* Recset = As<TPelRecset>(S.DataBasedOnList->GetItem(0)->Recset);
    ASSERT_NE(Recset, nullptr);
    const int R = S.RecsetList->IndexOf(Recset);
    EXPECT_EQ(S.Columns().Codes(*Recset, R, Recset->FindCol("ar_c")), nullptr);
    EXPECT_NE(S.Columns().Codes(*Recset, R, Recset->FindCol("ar_a")), nullptr);
  }
  // Every indicator gives values, and some cases were left out of the bases.
  int Values = 0, Diffs = 0;
  // With a media statistic every indicator gives values in its three columns, but "air",
  // which has no numeric codes.
  if (std::string(C.Stat) == "indCol")
    for (size_t K = 0; K < std::size(kInds); ++K) {
      int V = 0;
      for (int R = 0; R < Table.RowCount(); ++R)
        for (size_t J = 0; J < 3; ++J) {
          TPelRes& X = Table.At(R, static_cast<int>(K * 3 + J));
          V += X.IsComputable() && X.Value != 0;
        }
      if (std::string(kInds[K]) != "air") {
        EXPECT_GT(V, 6) << kInds[K];
      }
    }
  for (auto& Cell : Table.Cells) {
    Values += Cell->IsComputable() && Cell->Value != 0;
    Diffs += Cell->BaseDiff;
  }
  if (std::string(C.Stat) != "index") {
    EXPECT_GT(Values, 40);
    EXPECT_GT(Diffs, 10);
  }
}

// Contact-distribution cells that no other cell of the table shares their distributions with:
// the table computation sums each alone.
TEST_P(PressTable, LoneDistributionCellsEqualThePerCellComputation) {
  const TPressCase& C = GetParam();
  TCalcTable Each(S), Table(S);
  Shape(Each, C, TShape::Lone);
  Shape(Table, C, TShape::Lone);
  CompareTables(Each, Table, PressOneByOne(Table, C.Excl));
  // Under a media statistic every cell of both titles has a value.
  if (std::string(C.Stat) == "indCol") {
    int Values = 0;
    for (auto& Cell : Table.Cells) Values += Cell->IsComputable() && Cell->Value != 0;
    EXPECT_EQ(Values, 6);
  }
}

// The cases of cells whose target groups read one column's codes: whether the codes a group
// takes lie in one run or apart, each cell equals its per-cell computation.
TEST_P(PressTable, CellsOfGroupsOfCodesEqualThePerCellComputation) {
  const TPressCase& C = GetParam();
  TCalcTable Each(S), Table(S);
  Shape(Each, C, TShape::Codes);
  Shape(Table, C, TShape::Codes);
  CompareTables(Each, Table, PressOneByOne(Table, C.Excl));
  // The groups differ: so do their cells.
  if (std::string(C.Stat) == "indCol") {
    std::set<double> Values;
    for (auto& Cell : Table.Cells)
      if (Cell->IsComputable()) Values.insert(Cell->Value);
    EXPECT_GE(Values.size(), 8u);
  }
}

// A press table (mean, contact-distribution and by-respondent cells) keeps its plan as its
// layer changes; other weekdays of a title make a new plan.
TEST_P(PressTable, KeepsItsPlanAsTheLayerChanges) {
  ExpectLayerChangesKeepThePlan(S, [&](TCalcTable& T, const char* Layer, bool Changed) {
    Shape(T, GetParam());
    T.Layer.push_back(T.Group(Layer));
    if (Changed)
      for (int I = 0; I < T.Headers.Count(); ++I)
        if (auto* E = As<TPelResPressTitles>(T.Headers.GetElem(I)))
          for (TPelTitleDayRec& R : E->Titles)
            if (R.Mask.Bits() == 0b0000101) R.Mask = TOrvDaySet::FromBits(0b0000011);
    T.Build(T.Stat(GetParam().Stat));
  });
}

// The cells of a row that name the same titles element as another row's: the plan is kept
// while every row names the element it named before, and another arrangement of the same
// elements (met in the same order, so with the same names) makes a new plan. The columns are
// those of the indicators that do not count respondents, whose cells read no media selection
// (whose bytes would tell the titles apart): only the cells' names of their elements do.
TEST_P(PressTable, AnotherArrangementOfTheSameTitlesMakesANewPlan) {
  struct TStep {
    int Last;  // the titles element of the last row: that of row 0 or of row 1
    const char* Layer;
    bool Reused;
  };
  const TStep Steps[] = {{0, "edu = low", false},
                         {0, "sex = female", true},
                         {1, "sex = female", false},
                         {1, "edu = low", true},
                         {0, "edu = low", false}};
  std::shared_ptr<TPelTablePlan> Kept;
  std::unique_ptr<TPelResManager> Holding;
  for (const TStep& Step : Steps) {
    SCOPED_TRACE(std::string(Step.Layer) + ", last row as row " + std::to_string(Step.Last));
    TCalcTable T(S), Fresh(S);
    for (TCalcTable* X : {&T, &Fresh}) {
      Shape(*X, GetParam());
      std::vector<std::vector<TPelResElem*>> Rows{X->Rows[1], X->Rows[3]};
      Rows.push_back(Rows[static_cast<size_t>(Step.Last)]);
      X->Rows = std::move(Rows);
      std::vector<std::vector<TPelResElem*>> Cols;
      for (const auto& Col : X->Cols)
        if (std::any_of(Col.begin(), Col.end(), [](TPelResElem* E) {
              const auto* I = As<TPelResPressInd>(E);
              return I && !I->Sub->Ind->ByResp();
            }))
          Cols.push_back(Col);
      X->Cols = std::move(Cols);
      X->Layer.push_back(X->Group(Step.Layer));
      X->Build(X->Stat(GetParam().Stat));
    }
    EXPECT_EQ(T.CalculateKept(Kept, &Holding), Step.Reused);
    Fresh.CalculateTable();
    ExpectSameCells(Fresh, T);
  }
}

// A plan's contact classes: the table computes one distribution over the most classes for the
// cells of the same titles and plan, and each cell's values are those of the per-cell
// computation to the last bit (the classes below a cell's last class as they are, its last
// class 1 less them, cut when tiny).
TEST_P(PressTable, PlanContactClassesEqualThePerCellComputationToTheBit) {
  const TPressCase& C = GetParam();
  TCalcTable Each(S), Table(S);
  Shape(Each, C, TShape::Classes);
  Shape(Table, C, TShape::Classes);
  CompareTables(Each, Table, PressOneByOne(Table, C.Excl));
  int Values = 0;
  for (size_t I = 0; I < Table.Cells.size(); ++I) {
    const TPelRes& X = *Each.Cells[I];
    const TPelRes& Y = *Table.Cells[I];
    SCOPED_TRACE(I);
    EXPECT_EQ(std::bit_cast<uint64_t>(X.Value), std::bit_cast<uint64_t>(Y.Value));
    EXPECT_EQ(std::bit_cast<uint64_t>(X.BaseW), std::bit_cast<uint64_t>(Y.BaseW));
    Values += Y.IsComputable() && Y.Value != 0;
  }
  if (std::string(C.Stat) == "indCol") {
    EXPECT_GT(Values, static_cast<int>(Table.Cells.size()) / 2);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PressTable,
    testing::Values(TPressCase{"indCol", "indCol"}, TPressCase{"indColPlan", "indCol", true},
                    TPressCase{"indRowPlanExclTotals", "indRow", true, true, false, 0, true},
                    TPressCase{"estWaveLayer", "est", false, false, false, 1},
                    TPressCase{"estPlanGroupLayer", "est", true, false, false, 2},
                    TPressCase{"indLayerUnweighted", "indLayer", true, false, true, 1},
                    TPressCase{"indexNoData", "index", false, true, false, 2, true},
                    TPressCase{"indColPlanFine", "indCol", true, false, false, 0, false, true},
                    TPressCase{"estFineGroupLayer", "est", false, false, false, 2, false, true},
                    // More records of a mask than one block of the table computation, a plan's
                    // insertions and a wave's records in the layer.
                    TPressCase{"indLayerPlanFineWave", "indLayer", true, false, false, 1, false,
                               true}),
    [](const testing::TestParamInfo<TPressCase>& I) { return std::string(I.param.Name); });

// Reading probabilities all in 0..1, most of them 0: every code of a reading column is in the
// bases, and the table computation reads only the records of the codes with a term (the bases
// are the mask's own). Each cell equals the per-cell computation to the last bit; a weight
// that is not finite (here the first record's, who reads no title "c") makes the sums of its
// masks what the per-cell computation makes them, not a number (a term of 0 times an infinite
// weight is one), and leaves the others' as they are. Where most records read a title (with
// probability 1 or a half), their common code has a term, and every record is read.
using PressReadersTable = PressTable;

TEST_P(PressReadersTable, EqualsThePerCellComputationToTheBit) {
  const TPressCase& C = GetParam();
  TCalcTable Each(S), Table(S);
  Shape(Each, C);
  Shape(Table, C);
  Each.CalculateEach(/*Afresh=*/true);
  EXPECT_EQ(Table.CalculateTable(), PressOneByOne(Table, C.Excl));
  auto Same = [](double X, double Y) {
    return (std::isnan(X) && std::isnan(Y)) ||
           std::bit_cast<uint64_t>(X) == std::bit_cast<uint64_t>(Y);
  };
  int Values = 0, NotNumbers = 0;
  for (size_t I = 0; I < Table.Cells.size(); ++I) {
    const TPelRes& X = *Each.Cells[I];
    const TPelRes& Y = *Table.Cells[I];
    SCOPED_TRACE(I);
    EXPECT_EQ(X.NoData, Y.NoData);
    EXPECT_EQ(X.NotDefined, Y.NotDefined);
    EXPECT_TRUE(Same(X.Value, Y.Value)) << X.Value << " " << Y.Value;
    EXPECT_TRUE(Same(X.BaseW, Y.BaseW)) << X.BaseW << " " << Y.BaseW;
    EXPECT_EQ(X.BaseA, Y.BaseA);
    Values += Y.IsComputable() && !Y.NoData && std::isfinite(Y.Value) && Y.Value != 0;
    NotNumbers += std::isnan(Y.Value);
  }
  EXPECT_GT(Values, 40);
  if (std::isinf(C.FirstWeight)) {
    EXPECT_GT(NotNumbers, 10);
  } else {
    EXPECT_EQ(NotNumbers, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PressReadersTable,
    testing::Values(
        TPressCase{"indCol", "indCol", false, false, false, 0, false, false, true},
        TPressCase{"indLayerPlanWave", "indLayer", true, false, false, 1, false, false, true},
        TPressCase{"indColInfiniteWeight", "indCol", false, false, false, 0, false, false, true,
                   std::numeric_limits<double>::infinity()},
        TPressCase{"indColPlanInfiniteWeight", "indCol", true, false, false, 0, false, false, true,
                   std::numeric_limits<double>::infinity()},
        TPressCase{"indColMostRead", "indCol", false, false, false, 0, false, false, true, 0, 1},
        TPressCase{"indLayerPlanWaveHalfRead", "indLayer", true, false, false, 1, false, false,
                   true, 0, 0.5}),
    [](const testing::TestParamInfo<TPressCase>& I) { return std::string(I.param.Name); });

// ---- The order of a table's indicators: a cell that counts respondents (ER, SPO, QS, RCH)
// and a mean-type one (AR, GRP, AF, meanTime, ATV) share the table's statistic object, which
// is bound to each cell's indicator in turn. Whichever indicator comes first, every cell equals
// the cell computed in a table of its indicator alone and one by one, and its display text,
// value texts and number are its own after another cell has bound the statistic.

struct TOrderCase {
  const char* Name;
  char Medium;         // 'p' press, 'r' radio, 't' TV
  const char* ByResp;  // an indicator that counts respondents
  const char* Mean;    // a mean-type indicator
};

class MediaIndicatorOrder : public testing::TestWithParam<TOrderCase> {
 protected:
  TEnglishSession English;
  TOpened<> Opened{GetParam().Medium == 'p'   ? PressSurvey(7, false)
                   : GetParam().Medium == 'r' ? RadioSurvey(5)
                                              : TVSurvey(11, 120)};
  TPelSurvey& S = *Opened.Survey;
  std::vector<std::unique_ptr<TPelSubElemPressInd>> Chosen;

  TPelResElem* Ind(TCalcTable& T, const std::string& ID) {
    switch (GetParam().Medium) {
      case 'p': {
        TGimPressInd* I = As<TGimPressInd>(S.PressDef()->PressIndicators().FindByID(ID));
        EXPECT_NE(I, nullptr) << ID;
        Chosen.push_back(TPelSubElemPressInd::CreateFromInd(I));
        if (ID == "er") {
          Chosen.back()->Codes = std::make_unique<TRixCodeList>();
          Chosen.back()->Codes->Add(std::make_unique<TRixCodeSingle>(1));
        }
        return T.Own(std::make_unique<TPelResPressInd>(&S, Chosen.back().get(), 0, nullptr));
      }
      case 'r':
        return TRadioElems{T, S, *S.RadioDef()}.Ind(ID.c_str());
      default:
        return T.Own(std::make_unique<TPelResTVInd>(
            &S, As<TMerTVInd>(S.TVDef()->Indicators->FindByText(ID)), 0, nullptr));
    }
  }
  // Titles or stations on the rows (the press's first row holds every title: the manager's
  // reading data are of the first distribution cell's titles), one column per indicator.
  void Shape(TCalcTable& T, const std::vector<std::string>& Inds) {
    switch (GetParam().Medium) {
      case 'p': {
        auto Titles = [&](std::vector<const char*> IDs) {
          auto E = std::make_unique<TPelResPressTitles>(&S, 0, nullptr);
          for (const char* ID : IDs)
            E->Titles.push_back({As<TGimPressTitle>(S.PressDef()->RootModule->FindObject(
                                     TGimPressTitle::StaticClass(), ID)),
                                 TOrvDaySet::FromBits(0)});
          return T.Own(std::move(E));
        };
        T.Rows = {{Titles({"a", "b", "c", "d"})}, {Titles({"b"})}, {Titles({"c"})}};
        break;
      }
      case 'r': {
        TRadioElems E{T, S, *S.RadioDef()};
        T.Rows = {{E.Stations({0})}, {E.Stations({2})}, {E.Stations({0, 2})}};
        break;
      }
      default: {
        auto Stations = [&](std::vector<const char*> IDs) {
          std::vector<TMerTVStation*> L;
          for (const char* ID : IDs)
            L.push_back(As<TMerTVStation>(
                S.TVDef()->RootModule->FindObject(TMerTVStation::StaticClass(), ID)));
          return T.Own(std::make_unique<TPelResTVStations>(&S, L, 0, nullptr));
        };
        T.Rows = {{Stations({"tv1"})}, {Stations({"tv2"})}, {Stations({"tv1", "tv3"})}};
      }
    }
    for (const std::string& I : Inds) T.Cols.push_back({Ind(T, I)});
    T.Build(T.Stat("indCol"));
  }
};

// What a cell shows and gives to the outputs: its display text, its value texts (formatted and
// raw, all digits) and its number.
struct TCellOutputs {
  std::string Display, Formatted, Raw;
  double Number = 0;
};
TCellOutputs Outputs(TPelRes& C) {
  TCellOutputs O;
  double V = 0;
  C.GetDisplayText(O.Display, V);
  C.FormatValueText(0, false, C.Value, true, O.Formatted);
  C.FormatValueText(1, true, C.Value, false, O.Raw);
  C.GetNumericValue(O.Number);
  return O;
}
// The texts as they stand; the raw text and the number to the last digits that the two
// computations may order their sums apart in.
void ExpectSameOutputs(const TCellOutputs& X, const TCellOutputs& Expected) {
  EXPECT_EQ(X.Display, Expected.Display);
  EXPECT_EQ(X.Formatted, Expected.Formatted);
  const TFormatSettings FS;  // the English session's point
  double A = 0, B = 0;
  ASSERT_TRUE(TryStrToFloat(Expected.Raw, B, FS)) << Expected.Raw;
  ASSERT_TRUE(TryStrToFloat(X.Raw, A, FS)) << X.Raw;
  EXPECT_NEAR(A, B, 1e-9 * std::max(1.0, std::abs(B)));
  EXPECT_NEAR(X.Number, Expected.Number, 1e-9 * std::max(1.0, std::abs(Expected.Number)));
}

TEST_P(MediaIndicatorOrder, EveryCellAsComputedAlone) {
  const TOrderCase& C = GetParam();
  // Each indicator alone, its cells computed one by one.
  std::map<std::string, std::unique_ptr<TCalcTable>> Alone;
  for (const std::string I : {C.ByResp, C.Mean}) {
    Alone[I] = std::make_unique<TCalcTable>(S);
    Shape(*Alone[I], {I});
    Alone[I]->CalculateEach();
  }
  int Values = 0;
  for (const auto& Order :
       {std::vector<std::string>{C.ByResp, C.Mean}, std::vector<std::string>{C.Mean, C.ByResp}}) {
    SCOPED_TRACE(Order[0] + " then " + Order[1]);
    TCalcTable Table(S), Each(S);
    Shape(Table, Order);
    Shape(Each, Order);
    Table.CalculateTable();
    Each.CalculateEach();
    ExpectSameCells(Each, Table);
    for (int R = 0; R < Table.RowCount(); ++R)
      for (int K = 0; K < 2; ++K) {
        SCOPED_TRACE(Order[static_cast<size_t>(K)] + " row " + std::to_string(R));
        TCalcTable& A = *Alone[Order[static_cast<size_t>(K)]];
        ExpectSameCell(A.At(R, 0), Table.At(R, K));
        Values += Table.At(R, K).IsComputable() && Table.At(R, K).Value != 0;
        // The other indicator's cell binds the shared statistic last, before each output.
        Outputs(Table.At(R, 1 - K));
        const TCellOutputs Expected = Outputs(A.At(R, 0));
        Outputs(Table.At(R, 1 - K));
        ExpectSameOutputs(Outputs(Table.At(R, K)), Expected);
        EXPECT_NE(Expected.Display, "!DEF");
      }
  }
  EXPECT_GE(Values, 8);
}

INSTANTIATE_TEST_SUITE_P(Cases, MediaIndicatorOrder,
                         testing::Values(TOrderCase{"pressErAr", 'p', "er", "ar"},
                                         TOrderCase{"pressErGrp", 'p', "er", "grp"},
                                         TOrderCase{"pressErAf", 'p', "er", "af"},
                                         TOrderCase{"radioQsMeanTime", 'r', "qs", "meanTime"},
                                         TOrderCase{"radioSpoMeanTime", 'r', "spo", "meanTime"},
                                         TOrderCase{"tvRchAtv", 't', "rch", "atv"}),
                         [](const testing::TestParamInfo<TOrderCase>& I) {
                           return std::string(I.param.Name);
                         });

}  // namespace
}  // namespace quin
