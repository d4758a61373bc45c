// Television in table cells: the TV elements' data-info keys and comparison, the quarter-hour
// and day helpers, and reach, coviewing, "amr", "atv" and "shr" over a small weighted panel
// survey, checked against a plain computation written here from the formulas.
#include "analysis/media/pelrestv.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <future>
#include <limits>
#include <optional>

#include "analysis/pelcolstore.h"
#include "analysis/peldatainfo.h"
#include "analysis/pelresmedia.h"
#include "base/orvdates.h"
#include "calc_fixture.h"
#include "par_fixture.h"
#include "surveykit/mertv.h"
#include "tests/support/tempfolder.h"

namespace quin {
namespace {

using namespace quin::test;

// ---- The fixture
//
// Respondents (record set "resp", two waves of one week each: 2005-03-07 to 03-13 and
// 2005-03-14 to 03-20) and their viewing records (record set "view", joined by "id").
//
//   wave id w      viewing: station, minutes, weekday, quarter-hour
//   1    1  1      tv1 30 Mon 3.2 | tv2 15 Wed 80
//   1    2  2      tv2 45 Sat 50.5 | tv1 20 Sun 96 | tv3 300 Tue 10
//   1    3  0.5    (none)
//   2    4  1.5    tv1 60 Tue 2.5 | tv3 10 Tue 4
//   2    5  1      tv1 15 (no day) (no quarter) | tv2 (no minutes) Mon 20
//   2    6  3      (none)
//   2    -  0.7    (no id: joined to nothing)
//
// Stations: tv1 code 1, tv2 code 2, tv3 code 7, tv4 code 9 (never viewed).

constexpr double Mis = kPelMissingDouble;

struct TRespRow {
  int Wave;
  double Id, W;
};
struct TViewRow {
  int Wave;
  double Id, Station, Minutes, Day, Q;
};

const std::vector<TRespRow> kResp = {{1, 1, 1}, {1, 2, 2}, {1, 3, 0.5},  {2, 4, 1.5},
                                     {2, 5, 1}, {2, 6, 3}, {2, Mis, 0.7}};
const std::vector<TViewRow> kView = {
    {1, 1, 1, 30, 1, 3.2}, {1, 1, 2, 15, 3, 80},    {1, 2, 2, 45, 6, 50.5},
    {1, 2, 1, 20, 7, 96},  {1, 2, 7, 300, 2, 10},   {2, 4, 1, 60, 2, 2.5},
    {2, 4, 7, 10, 2, 4},   {2, 5, 1, 15, Mis, Mis}, {2, 5, 2, Mis, 1, 20}};

std::string CsvValue(double V) {
  return V == Mis ? std::string() : Format("%.17g", {V}, TFormatSettings());
}

// The TV section's column keys, each "key = name<suffix>;"; empty: the four columns of the
// viewing record set.
std::string TVDefinition(const std::string& ColSuffix, const std::string& ColumnKeys = "") {
  return SurveyHead(TSurveyHead::TV()) +
         "def data end;\r\n"
         "def tv\r\n"
         "  " +
         (ColumnKeys.empty() ? "stationsCol = st" + ColSuffix + "; minutesCol = min" + ColSuffix +
                                   "; daysCol = day" + ColSuffix + "; qsCol = q" + ColSuffix + ";"
                             : ColumnKeys) +
         "\r\n"
         "  def module id = pub; name = \"Public\";\r\n"
         "    def station id = tv1; name = \"One\"; code = 1; end;\r\n"
         "    def station id = tv2; name = \"Two\"; code = 2; end;\r\n"
         "  end;\r\n"
         "  def station id = tv3; name = \"Three\"; code = 7; end;\r\n"
         "  def station id = tv4; name = \"Four\"; code = 9; end;\r\n"
         "end;\r\n";
}

std::string PanelSurveyBytes(const std::string& ColumnKeys = "") {
  std::string R = "wave,id,w\n", V = "wave,id,st,min,day,q\n";
  for (const TRespRow& X : kResp)
    R += std::to_string(X.Wave) + "," + CsvValue(X.Id) + "," + CsvValue(X.W) + "\n";
  for (const TViewRow& X : kView)
    V += std::to_string(X.Wave) + "," + CsvValue(X.Id) + "," + CsvValue(X.Station) + "," +
         CsvValue(X.Minutes) + "," + CsvValue(X.Day) + "," + CsvValue(X.Q) + "\n";
  return SurveyFileBytes(TVDefinition(".view", ColumnKeys),
                         {ParseSurveyCsv("resp", R), ParseSurveyCsv("view", V)});
}

// The viewing columns in the respondents' own record set: each respondent one viewing.
std::string OwnRecordSurveyBytes() {
  return SurveyFileBytes(TVDefinition(""), {ParseSurveyCsv("resp",
                                                           "wave,id,w,st,min,day,q\n"
                                                           "1,1,1,1,30,1,5\n"
                                                           "1,2,2,2,45,2,6\n"
                                                           "2,3,0.5,1,90,3,7\n"),
                                            ParseSurveyCsv("view", "wave,id\n1,1\n")});
}

// ---- The plain computation

// Round half to even, by hand; -1 outside 0..103.
int RefSlot(double Q) {
  if (Q == Mis || Q < 0 || Q > 103) return -1;
  const double F = std::floor(Q), Frac = Q - F;
  if (Frac < 0.5) return static_cast<int>(F);
  if (Frac > 0.5) return static_cast<int>(F) + 1;
  return static_cast<int>(F) % 2 == 0 ? static_cast<int>(F) : static_cast<int>(F) + 1;
}

struct TRefFilter {
  std::optional<uint8_t> Days;            // bit d-1
  std::optional<std::vector<int>> Slots;  // the quarter set
  std::optional<int> Wave;                // a waves element
  bool Passes(const TViewRow& V) const {
    if (Days && !(V.Day >= 1 && V.Day <= 7 && ((*Days >> (static_cast<int>(V.Day) - 1)) & 1)))
      return false;
    if (Slots) {
      const int S = RefSlot(V.Q);
      if (std::find(Slots->begin(), Slots->end(), S) == Slots->end()) return false;
    }
    return true;
  }
  bool Counts(const TRespRow& R) const { return !Wave || R.Wave == *Wave; }
};

bool Views(const TRespRow& R, const TViewRow& V) {
  return R.Id != Mis && V.Wave == R.Wave && V.Id == R.Id;
}
bool OneOf(double Code, const std::vector<int>& Codes) {
  return std::find(Codes.begin(), Codes.end(), static_cast<int>(Code)) != Codes.end();
}
double Minutes(const TViewRow& V) { return V.Minutes == Mis ? 0 : V.Minutes; }

// The weighted share of respondents with a viewing of each station list.
double RefReach(const std::vector<std::vector<int>>& Lists, const TRefFilter& F) {
  double Reached = 0, All = 0;
  for (const TRespRow& R : kResp) {
    if (!F.Counts(R)) continue;
    All += R.W;
    bool Each = true;
    for (const auto& L : Lists) {
      bool Any = false;
      for (const TViewRow& V : kView)
        Any = Any || (Views(R, V) && F.Passes(V) && OneOf(V.Station, L));
      Each = Each && Any;
    }
    if (Each) Reached += R.W;
  }
  return Reached / All;
}

// "amr" (Amr) or "atv": the unweighted time of the stations over the weighted base.
double RefTime(bool Amr, const std::vector<int>& Codes, const TRefFilter& F, double D, double S) {
  double Sum = 0, Base = 0;
  for (const TRespRow& R : kResp) {
    if (!F.Counts(R)) continue;
    Base += R.W;
    for (const TViewRow& V : kView)
      if (Views(R, V) && F.Passes(V) && OneOf(V.Station, Codes))
        Sum += Amr ? Minutes(V) / 15 / S / D : Minutes(V) / D / 24;
  }
  return Sum / Base;
}

double RefShare(const std::vector<int>& Codes, const TRefFilter& F, double* BaseW = nullptr) {
  double A = 0, B = 0, W = 0;
  for (const TRespRow& R : kResp) {
    if (!F.Counts(R)) continue;
    bool Any = false;
    for (const TViewRow& V : kView)
      if (Views(R, V) && F.Passes(V)) {
        Any = true;
        A += Minutes(V);
        if (OneOf(V.Station, Codes)) B += Minutes(V);
      }
    if (Any) W += R.W;
  }
  if (BaseW) *BaseW = W;
  return B / A;
}

// ---- The cells

// The TV medium alone, each of its cells computed one by one.
class TTVHandOver : public TPelTVMedium {
 public:
  std::unique_ptr<TPelResMediaCells> TableCells(TPelResManager&) override { return nullptr; }
};

class TVCells : public testing::Test {
 protected:
  TEnglishSession English;
  TTVHandOver HandOver;
  std::vector<TPelMedium*> Previous = SetPelMedia({&HandOver});
  TOpened<> O{PanelSurveyBytes()};
  TPelSurvey& S = *O.Survey;
  TCalcTable T{S};
  TMerTV& TV = *S.TVDef();

  ~TVCells() override { SetPelMedia(Previous); }

  TMerTVStation* Station(const char* ID) {
    return As<TMerTVStation>(TV.RootModule->FindObject(TMerTVStation::StaticClass(), ID));
  }
  TPelResElem* Stations(std::vector<const char*> IDs) {
    std::vector<TMerTVStation*> L;
    for (const char* ID : IDs) L.push_back(Station(ID));
    return T.Own(std::make_unique<TPelResTVStations>(&S, L, 0, nullptr));
  }
  TPelResElem* Ind(const char* ID) {
    return T.Own(std::make_unique<TPelResTVInd>(&S, As<TMerTVInd>(TV.Indicators->FindByText(ID)), 0,
                                                nullptr));
  }
  TPelResElem* Days(uint8_t Mask) {
    return T.Own(std::make_unique<TPelResTVDays>(&S, Mask, 0, nullptr));
  }
  TPelResElem* Qs(std::vector<int> Slots) {
    TPelQuarterSet Q;
    for (int X : Slots) Q.set(static_cast<size_t>(X));
    return T.Own(std::make_unique<TPelResTVQs>(&S, Q, 0, nullptr));
  }
  // One cell: Row and Col on its edges, Layer in its layer with the statistic.
  TPelRes& Compute(std::vector<TPelResElem*> Row, std::vector<TPelResElem*> Col,
                   std::vector<TPelResElem*> Layer, const char* Stat = "indLayer") {
    T.Rows = {Row};
    T.Cols = {Col};
    T.Layer = Layer;
    T.Build(T.Stat(Stat));
    T.CalculateEach();
    return T.At(0, 0);
  }
};

constexpr uint8_t kMonBit = 1, kTueBit = 2, kWedBit = 4, kSatBit = 32, kSunBit = 64;
constexpr double kTol = 1e-12;

TEST_F(TVCells, ViewingTimeIndicatorsMatchThePlainComputation) {
  struct TCase {
    const char* Name;
    const char* Ind;
    std::vector<const char*> Stations;
    std::optional<uint8_t> Days;
    std::optional<std::vector<int>> Slots;
    std::optional<int> Wave;
    double D, S;  // the days and slots the cell counts, from the calendar of the fixture
  };
  const std::vector<TCase> Cases = {
      // Without a waves element a cell counts the days of both diary weeks.
      {"amr of one station", "amr", {"tv1"}, {}, {}, {}, 14, 96},
      {"amr of two stations in the first week", "amr", {"tv1", "tv2"}, {}, {}, 0, 7, 96},
      // 3.2 is slot 3, 2.5 is slot 2 (ties to even), a missing quarter-hour no slot.
      {"amr in slots 3 and 96", "amr", {"tv1"}, {}, std::vector<int>{3, 96}, {}, 14, 2},
      {"amr on Monday, Tuesday and Sunday",
       "amr",
       {"tv1", "tv3"},
       kMonBit | kTueBit | kSunBit,
       {},
       {},
       6,
       96},
      // 300 minutes are counted whole.
      {"atv of a long viewing", "atv", {"tv3"}, {}, {}, {}, 14, 96},
      {"atv on Tuesdays in the second week", "atv", {"tv1", "tv3"}, kTueBit, {}, 1, 1, 96},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::vector<TPelResElem*> Layer{Ind(C.Ind)};
    if (C.Days) Layer.push_back(Days(*C.Days));
    if (C.Slots) Layer.push_back(Qs(*C.Slots));
    if (C.Wave) Layer.push_back(T.Waves(*C.Wave));
    TPelRes& Cell = Compute({Stations(C.Stations)}, {}, Layer);
    TRefFilter F{C.Days, C.Slots, C.Wave ? std::optional<int>(*C.Wave + 1) : std::nullopt};
    std::vector<int> Codes;
    for (const char* ID : C.Stations) Codes.push_back(Station(ID)->Code);
    ASSERT_TRUE(Cell.IsComputable());
    EXPECT_NEAR(Cell.Value, RefTime(std::string(C.Ind) == "amr", Codes, F, C.D, C.S), kTol);
    EXPECT_GT(Cell.Value, 0);
  }
}

TEST_F(TVCells, ShareCountsTheRespondentsWithViewingInTheSelectedTime) {
  struct TCase {
    const char* Name;
    std::vector<const char*> Stations;
    std::optional<uint8_t> Days;
    std::optional<std::vector<int>> Slots;
  };
  const std::vector<TCase> Cases = {
      {"all time", {"tv1"}, {}, {}},
      {"two stations on Saturday to Monday", {"tv1", "tv2"}, kSatBit | kSunBit | kMonBit, {}},
      {"slots 3, 4, 20 and 80", {"tv2"}, {}, std::vector<int>{3, 4, 20, 80}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::vector<TPelResElem*> Layer{Ind("shr")};
    if (C.Days) Layer.push_back(Days(*C.Days));
    if (C.Slots) Layer.push_back(Qs(*C.Slots));
    TPelRes& Cell = Compute({Stations(C.Stations)}, {}, Layer);
    std::vector<int> Codes;
    for (const char* ID : C.Stations) Codes.push_back(Station(ID)->Code);
    double BaseW = 0;
    const double Share = RefShare(Codes, TRefFilter{C.Days, C.Slots, {}}, &BaseW);
    ASSERT_TRUE(Cell.IsComputable());
    EXPECT_NEAR(Cell.Value, Share, kTol);
    EXPECT_NEAR(Cell.BaseW, BaseW, kTol);
  }
}

TEST_F(TVCells, ReachAndCoviewingNarrowTheRespondents) {
  // tv1 in the rows, tv2 in the columns: coviewing.
  TPelRes& Co = Compute({Stations({"tv1"})}, {Stations({"tv2"})}, {Ind("rch")});
  ASSERT_TRUE(Co.IsComputable());
  EXPECT_NEAR(Co.Value, RefReach({{1}, {2}}, {}), kTol);
  EXPECT_GT(Co.Value, 0);
  struct TCase {
    const char* Name;
    std::vector<const char*> Stations;
    std::optional<uint8_t> Days;
    std::optional<std::vector<int>> Slots;
  };
  const std::vector<TCase> Cases = {
      {"one station", {"tv1"}, {}, {}},
      {"never viewed", {"tv4"}, {}, {}},
      {"Wednesday", {"tv1", "tv2"}, kWedBit, {}},
      {"slot 2 and 96", {"tv1"}, {}, std::vector<int>{2, 96}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::vector<TPelResElem*> Layer{Ind("rch")};
    if (C.Days) Layer.push_back(Days(*C.Days));
    if (C.Slots) Layer.push_back(Qs(*C.Slots));
    TPelRes& Cell = Compute({Stations(C.Stations)}, {}, Layer);
    std::vector<int> Codes;
    for (const char* ID : C.Stations) Codes.push_back(Station(ID)->Code);
    ASSERT_TRUE(Cell.IsComputable());
    EXPECT_NEAR(Cell.Value, RefReach({Codes}, TRefFilter{C.Days, C.Slots, {}}), kTol);
  }
}

TEST_F(TVCells, EstimatesScaleToThePopulation) {
  TPelRes& Cell = Compute({Stations({"tv1"})}, {}, {Ind("amr")}, "est");
  ASSERT_TRUE(Cell.IsComputable());
  EXPECT_NEAR(Cell.Value, RefTime(true, {1}, {}, 14, 96) * 1000, 1e-9);
}

TEST_F(TVCells, CellsThatCannotBeComputed) {
  struct TCase {
    const char* Name;
    std::function<TPelRes&()> Make;
  };
  const std::vector<TCase> Cases = {
      {"stations on both edges with a time indicator",
       [&]() -> TPelRes& {
         return Compute({Stations({"tv1"})}, {Stations({"tv2"})}, {Ind("amr")});
       }},
      {"amr with a quarter-hour element of no slot",
       [&]() -> TPelRes& {
         return Compute({Stations({"tv1"})}, {}, {Ind("amr"), Qs({})});
       }},
      {"atv with no weekday: no days",
       [&]() -> TPelRes& {
         return Compute({Stations({"tv1"})}, {}, {Ind("atv"), Days(0)});
       }},
      {"shr when no minutes remain",
       [&]() -> TPelRes& {
         return Compute({Stations({"tv1"})}, {}, {Ind("shr"), Qs({})});
       }},
      {"an indicator without stations",
       [&]() -> TPelRes& { return Compute({Ind("amr")}, {}, {}); }},
      {"stations without an indicator",
       [&]() -> TPelRes& { return Compute({Stations({"tv1"})}, {}, {}); }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TPelRes& Cell = C.Make();
    EXPECT_TRUE(Cell.NotDefined);
    EXPECT_FALSE(Cell.IsComputable());
  }
}

TEST_F(TVCells, DaysOfNoDateLeaveTheTimesNotComputableAndTheShareToTheRecords) {
  // "amr" and "atv" divide by the days of the waves; "shr" is a share of the minutes of the
  // viewing records that pass the filters and counts no days.
  auto Check = [&](std::vector<const char*> St, const std::vector<TPelResElem*>& Filters,
                   const TRefFilter& F) {
    for (const char* I : {"amr", "atv"}) {
      SCOPED_TRACE(I);
      std::vector<TPelResElem*> Layer = Filters;
      Layer.push_back(Ind(I));
      EXPECT_TRUE(Compute({Stations(St)}, {}, Layer).NotDefined);
    }
    std::vector<TPelResElem*> Layer = Filters;
    Layer.push_back(Ind("shr"));
    TPelRes& Cell = Compute({Stations(St)}, {}, Layer);
    std::vector<int> Codes;
    for (const char* ID : St) Codes.push_back(Station(ID)->Code);
    double BaseW = 0;
    const double Share = RefShare(Codes, F, &BaseW);
    ASSERT_TRUE(Cell.IsComputable());
    EXPECT_NEAR(Cell.Value, Share, kTol);
    EXPECT_NEAR(Cell.BaseW, BaseW, kTol);
    EXPECT_GT(Share, 0);
    EXPECT_LT(Share, 1);
  };
  TGimWaveList& W = *S.Waves;
  const double End0 = W.GetItem(0)->EndDate, End1 = W.GetItem(1)->EndDate;
  {
    SCOPED_TRACE("waves that end before they start");
    W.GetItem(0)->EndDate = W.GetItem(0)->StartDate - 1;
    W.GetItem(1)->EndDate = W.GetItem(1)->StartDate - 1;
    ASSERT_EQ(TVDayCount(W, nullptr), 0);
    Check({"tv1"}, {}, {});
  }
  {
    SCOPED_TRACE("a weekend in a first week of Monday and Tuesday");
    W.GetItem(0)->EndDate = W.GetItem(0)->StartDate + 1;
    W.GetItem(1)->EndDate = End1;
    Check({"tv2"}, {Days(kSatBit | kSunBit), T.Waves(0)}, {kSatBit | kSunBit, {}, 1});
  }
  W.GetItem(0)->EndDate = End0;
}

TEST_F(TVCells, AMediaStatisticOfATVIndicatorNeedsTheTVElements) {
  TPelRes Cell(&S, T.Weight, S.DataBasedOnList->GetItem(0));
  auto Stat = std::make_unique<TGimStatMediaIndLayer>();
  Stat->Indicator = As<TMerTVInd>(TV.Indicators->FindByText("amr"));
  TGimStatMediaIndLayer* Kind = Stat.get();
  Cell.SetOwnedStat(std::move(Stat));
  EXPECT_FALSE(TVCellComplete(Cell));
  Kind->Indicator = nullptr;
  EXPECT_TRUE(TVCellComplete(Cell));
}

TEST_F(TVCells, OnlyAnalysesOfTheRespondentsCountViewers) {
  // Based on the viewing record set, the masks count viewings, not respondents.
  T.Rows = {{Stations({"tv1"})}};
  T.Cols = {{}};
  T.Layer = {Ind("amr")};
  T.Build(T.Stat("indLayer"));
  TPelDataBasedOn* View = S.DataBasedOnList->GetItem(1);
  auto Cell = std::make_unique<TPelRes>(*T.Cells[0]);
  Cell->BasedOn = View;
  TPelResManager Mgr(&S, View);
  Cell->Calculate(&Mgr);
  EXPECT_TRUE(Cell->NotDefined);
}

TEST_F(TVCells, TheTableComputationLeavesTVCellsToTheCellComputation) {
  T.Rows = {{Stations({"tv1"})}, {Stations({"tv2"})}};
  T.Cols = {{Ind("amr")}, {Ind("shr")}, {Ind("rch")}};
  T.Layer = {};
  T.Build(T.Stat("indLayer"));
  EXPECT_EQ(T.CalculateTable(), 6);
  const double Expected[2][3] = {
      {RefTime(true, {1}, {}, 14, 96), RefShare({1}, {}), RefReach({{1}}, {})},
      {RefTime(true, {2}, {}, 14, 96), RefShare({2}, {}), RefReach({{2}}, {})}};
  for (int R = 0; R < 2; ++R)
    for (int C = 0; C < 3; ++C) EXPECT_NEAR(T.At(R, C).Value, Expected[R][C], kTol) << R << C;
}

// The media hand-over of the system, which gives a table's TV cells to the TV table
// computation.
class TVTableCells : public TVCells {
 protected:
  TVTableCells() { SetPelMedia(Previous); }
};

// The table computation reads the viewing records once for the cells of the same weekdays:
// the quarter-hours of one cell reach none of the later cells without them (the cells of
// the same weekdays and of none), with each indicator; both computations equal the plain one.
TEST_F(TVTableCells, AQuarterHourFilterStaysWithItsCells) {
  struct TCol {
    const char* Ind;
    std::optional<uint8_t> Days;
    std::optional<std::vector<int>> Slots;
  };
  const std::vector<TCol> Cols = {
      {"amr", {}, std::vector<int>{3, 96}},
      {"amr", {}, {}},
      {"atv", {}, {}},
      {"shr", {}, {}},
      {"amr", kTueBit, std::vector<int>{2, 10}},
      {"amr", kTueBit, {}},
      {"atv", kTueBit, {}},
      {"shr", kTueBit, {}},
      {"rch", {}, std::vector<int>{3, 96}},
      {"rch", {}, {}},
  };
  const std::vector<std::vector<const char*>> Rows = {{"tv1"}, {"tv1", "tv2", "tv3"}};
  for (const bool AsTable : {true, false}) {
    SCOPED_TRACE(AsTable ? "table" : "cell by cell");
    T.Rows.clear();
    T.Cols.clear();
    for (const auto& R : Rows) T.Rows.push_back({Stations(R)});
    for (const TCol& C : Cols) {
      std::vector<TPelResElem*> Col;
      if (C.Days) Col.push_back(Days(*C.Days));
      if (C.Slots) Col.push_back(Qs(*C.Slots));
      Col.push_back(Ind(C.Ind));
      T.Cols.push_back(Col);
    }
    T.Build(T.Stat("indLayer"));
    if (AsTable)
      EXPECT_EQ(T.CalculateTable(), 0);
    else
      T.CalculateEach();
    for (size_t R = 0; R < Rows.size(); ++R) {
      std::vector<int> Codes;
      for (const char* ID : Rows[R]) Codes.push_back(Station(ID)->Code);
      for (size_t K = 0; K < Cols.size(); ++K) {
        const TCol& C = Cols[K];
        SCOPED_TRACE(testing::Message() << "row " << R << ", column " << K);
        const TRefFilter F{C.Days, C.Slots, {}};
        // Two Tuesdays in the two diary weeks.
        const double DayCount = C.Days ? 2 : 14,
                     SlotCount = C.Slots ? static_cast<double>(C.Slots->size()) : 96;
        const std::string Ind = C.Ind;
        const double Expected = Ind == "shr" ? RefShare(Codes, F)
                                : Ind == "rch"
                                    ? RefReach({Codes}, F)
                                    : RefTime(Ind == "amr", Codes, F, DayCount, SlotCount);
        const TPelRes& Cell = T.At(static_cast<int>(R), static_cast<int>(K));
        ASSERT_TRUE(Cell.IsComputable());
        EXPECT_GT(Expected, 0);
        EXPECT_NEAR(Cell.Value, Expected, kTol);
      }
    }
  }
}

// Rows whose stations share no code are summed through each code's one row; a row sharing a
// code with others makes every row's sums go through the codes' lists. Both give each cell the
// same bits, with and without a time filter, for every indicator.
TEST_F(TVTableCells, RowsOfCodesOfTheirOwnSumAsRowsSharingCodes) {
  const std::vector<std::vector<const char*>> Own = {{"tv1"}, {"tv2"}, {"tv3"}};
  std::vector<std::vector<const char*>> Sharing = Own;
  Sharing.push_back({"tv1", "tv2"});
  auto Table = [&](const std::vector<std::vector<const char*>>& Rows) {
    T.Rows.clear();
    T.Cols.clear();
    for (const auto& R : Rows) T.Rows.push_back({Stations(R)});
    for (const char* I : {"amr", "atv", "shr"}) {
      T.Cols.push_back({Ind(I)});
      T.Cols.push_back({Days(kTueBit | kSunBit), Ind(I)});
    }
    T.Build(T.Stat("indLayer"));
    EXPECT_EQ(T.CalculateTable(), 0);
    std::vector<std::array<uint64_t, 3>> Bits;
    for (size_t R = 0; R < Own.size(); ++R)
      for (size_t C = 0; C < T.Cols.size(); ++C) {
        const TPelRes& Cell = T.At(static_cast<int>(R), static_cast<int>(C));
        EXPECT_TRUE(Cell.IsComputable());
        Bits.push_back({std::bit_cast<uint64_t>(Cell.Value), std::bit_cast<uint64_t>(Cell.BaseA),
                        std::bit_cast<uint64_t>(Cell.BaseW)});
      }
    return Bits;
  };
  const auto OwnBits = Table(Own);
  EXPECT_EQ(OwnBits, Table(Sharing));
}

TEST_F(TVCells, ViewingRecordsAreReadOncePerTable) {
  T.Rows = {{Stations({"tv1"})}, {Stations({"tv2"})}, {Stations({"tv3"})}};
  T.Cols = {{Ind("amr")}, {Ind("rch")}};
  T.Build(T.Stat("indLayer"));
  const int64_t Before = O.R(1).ColumnDecodes;
  T.CalculateEach();
  // Station, minutes, weekday and quarter-hour: four columns for six cells.
  EXPECT_EQ(O.R(1).ColumnDecodes - Before, 4);
  EXPECT_TRUE(T.At(2, 0).IsComputable());
}

// ---- The viewing records of a survey file

// Sessions of survey files written to a folder; each table is computed by the table
// computation with a result manager of its own, kept to be looked at.
class TVViewingShared : public testing::Test {
 protected:
  TEnglishSession English;
  test::TTempFolder Folder;
  static std::unique_ptr<TPelSurvey> Open(const std::string& File) {
    auto S = New<TPelSurvey>(File, 1);
    S->LoadFromFile(File);
    return S;
  }
  // "amr" and the reach of tv1 into Values.
  static std::unique_ptr<TPelResManager> Compute(TPelSurvey& S, std::vector<double>& Values) {
    TCalcTable T{S};
    TMerTV& TV = *S.TVDef();
    auto* Tv1 = As<TMerTVStation>(TV.RootModule->FindObject(TMerTVStation::StaticClass(), "tv1"));
    T.Rows = {{T.Own(
        std::make_unique<TPelResTVStations>(&S, std::vector<TMerTVStation*>{Tv1}, 0, nullptr))}};
    for (const char* ID : {"amr", "rch"})
      T.Cols.push_back({T.Own(std::make_unique<TPelResTVInd>(
          &S, As<TMerTVInd>(TV.Indicators->FindByText(ID)), 0, nullptr))});
    T.Build(T.Stat("indLayer"));
    auto M = std::make_unique<TPelResManager>(&S, S.DataBasedOnList->GetItem(0));
    std::vector<TPelRes*> Cells = T.CellPtrs();
    M->CalculateTable(Cells);
    Values = {T.At(0, 0).Value, T.At(0, 1).Value};
    return M;
  }
};

// The viewing records of one survey file are loaded once for every table, result manager and
// session, whichever threads the sessions compute on, and kept within the stores' budget; a
// copy of the file, and another TV section among the same file's records, load their own.
TEST_F(TVViewingShared, LoadedOncePerSurveyFileForEveryTableAndSession) {
  const std::string FileA = Folder.Write("a.zos", PanelSurveyBytes());
  const std::string FileB = Folder.Write("b.zos", PanelSurveyBytes());
  const std::vector<double> Expected{RefTime(true, {1}, {}, 14, 96), RefReach({{1}}, {})};
  auto A1 = Open(FileA), A2 = Open(FileA), B = Open(FileB);
  // Two sessions of the same file compute at once.
  auto OnThread = [&](TPelSurvey* S) {
    return std::async(std::launch::async, [S] {
      TEnglishSession ThreadEnglish;
      std::vector<double> Values;
      auto M = Compute(*S, Values);
      return std::pair{std::move(M), Values};
    });
  };
  auto F1 = OnThread(A1.get()), F2 = OnThread(A2.get());
  auto [M1, V1] = F1.get();
  auto [M2, V2] = F2.get();
  std::vector<double> V3, VB;
  const auto M3 = Compute(*A1, V3);  // the next table of the first session
  auto MB = Compute(*B, VB);
  for (const auto* V : {&V1, &V2, &V3, &VB}) {
    ASSERT_EQ(V->size(), 2u);
    EXPECT_NEAR((*V)[0], Expected[0], kTol);
    EXPECT_NEAR((*V)[1], Expected[1], kTol);
  }
  ASSERT_TRUE(PelTVContext(*M1).Viewing);
  EXPECT_EQ(PelTVContext(*M2).Viewing, PelTVContext(*M1).Viewing);
  EXPECT_EQ(PelTVContext(*M3).Viewing, PelTVContext(*M1).Viewing);
  ASSERT_EQ(A2->ColumnStore, A1->ColumnStore);
  EXPECT_EQ(A1->ColumnStore->ObjectsMade(), 1);
  ASSERT_TRUE(PelTVContext(*MB).Viewing);
  EXPECT_NE(PelTVContext(*MB).Viewing, PelTVContext(*M1).Viewing);
  EXPECT_NE(B->ColumnStore, A1->ColumnStore);
  EXPECT_EQ(B->ColumnStore->ObjectsMade(), 1);
  // Held by no manager, the records go when the stores outgrow their budget (as the store's
  // next entry is made), and the next table loads them again.
  MB.reset();
  const size_t Budget = TPelColumnStore::Budget();
  TPelColumnStore::SetBudget(1);
  B->ColumnStore->Mask("next", [] { return TPelByteColumn{1}; });
  TPelColumnStore::SetBudget(Budget);
  MB = Compute(*B, VB);
  EXPECT_EQ(B->ColumnStore->ObjectsMade(), 2);
  EXPECT_NEAR(VB[0], Expected[0], kTol);
  // A TV section that reads the quarter-hours from another column is named apart in the store.
  auto C =
      Open(Folder.Write("c.zos", PanelSurveyBytes("stationsCol = st.view; minutesCol = min.view; "
                                                  "daysCol = day.view; qsCol = day.view;")));
  C->ColumnStore = A1->ColumnStore;
  std::vector<double> VC;
  const auto MC = Compute(*C, VC);
  ASSERT_TRUE(PelTVContext(*MC).Viewing);
  EXPECT_NE(PelTVContext(*MC).Viewing, PelTVContext(*M1).Viewing);
  EXPECT_EQ(A1->ColumnStore->ObjectsMade(), 2);
  EXPECT_NEAR(VC[0], Expected[0], kTol);
}

// The viewing columns in the respondents' record set: every respondent is its own viewing.
TEST(TVOwnRecords, EachRespondentIsItsOwnViewing) {
  TEnglishSession English;
  TTVHandOver HandOver;
  std::vector<TPelMedium*> Previous = SetPelMedia({&HandOver});
  TOpened<> O{OwnRecordSurveyBytes()};
  TPelSurvey& S = *O.Survey;
  TCalcTable T{S};
  TMerTV& TV = *S.TVDef();
  auto* Tv1 = As<TMerTVStation>(TV.RootModule->FindObject(TMerTVStation::StaticClass(), "tv1"));
  T.Rows = {{T.Own(
      std::make_unique<TPelResTVStations>(&S, std::vector<TMerTVStation*>{Tv1}, 0, nullptr))}};
  T.Cols = {{T.Own(std::make_unique<TPelResTVInd>(
      &S, As<TMerTVInd>(TV.Indicators->FindByText("atv")), 0, nullptr))}};
  T.Build(T.Stat("indLayer"));
  T.CalculateEach();
  // tv1: 30 minutes (weight 1) and 90 minutes (weight 0.5) over 14 days; base 3.5.
  EXPECT_NEAR(T.At(0, 0).Value, (30.0 + 90.0) / 14 / 24 / 3.5, kTol);
  SetPelMedia(Previous);
}

// Viewing columns that cannot be joined to the respondents make TV cells not computable.
TEST(TVColumns, ColumnsMissingOrSplitOverRecordSets) {
  const char* Keys[] = {
      // the minutes in the respondents' record set, the rest in the viewing record set
      "stationsCol = st.view; minutesCol = w; daysCol = day.view; qsCol = q.view;",
      // no quarter-hour column
      "stationsCol = st.view; minutesCol = min.view; daysCol = day.view;",
      // no columns at all
      "",
  };
  for (const char* K : Keys) {
    SCOPED_TRACE(K);
    TEnglishSession English;
    TTVHandOver HandOver;
    std::vector<TPelMedium*> Previous = SetPelMedia({&HandOver});
    TOpened<> O{PanelSurveyBytes(*K ? K : "// no columns")};
    TPelSurvey& S = *O.Survey;
    TCalcTable T{S};
    TMerTV& TV = *S.TVDef();
    auto* Tv1 = As<TMerTVStation>(TV.RootModule->FindObject(TMerTVStation::StaticClass(), "tv1"));
    T.Rows = {{T.Own(
        std::make_unique<TPelResTVStations>(&S, std::vector<TMerTVStation*>{Tv1}, 0, nullptr))}};
    T.Cols = {{T.Own(std::make_unique<TPelResTVInd>(
                  &S, As<TMerTVInd>(TV.Indicators->FindByText("amr")), 0, nullptr))},
              {T.Own(std::make_unique<TPelResTVInd>(
                  &S, As<TMerTVInd>(TV.Indicators->FindByText("rch")), 0, nullptr))}};
    T.Build(T.Stat("indLayer"));
    T.CalculateEach();
    EXPECT_TRUE(T.At(0, 0).NotDefined);
    EXPECT_TRUE(T.At(0, 1).NotDefined);
    SetPelMedia(Previous);
  }
}

// ---- Elements

TEST_F(TVCells, ElementsWriteAndReadTheirKeys) {
  const std::string Text0 =
      "def dataInfo\r\n"
      "  def dataInfoTVStations\r\n"
      "    stationList = tv2, tv1;\r\n"
      "  end;\r\n"
      "  def dataInfoTVIndicators\r\n"
      "    indicator = shr;\r\n"
      "  end;\r\n"
      "  def dataInfoTVDays\r\n"
      "    days = mon, wed, sun;\r\n"
      "  end;\r\n"
      "  def dataInfoTVQs\r\n"
      "    Qs = Q1, Q21, Q96;\r\n"
      "  end;\r\n"
      "end;\r\n";
  TOrvMsgList Msgs(0, 0);
  auto Sc = New<TRixScanner>(Text0, &Msgs);
  Sc->NextToken();
  ASSERT_TRUE(Sc->ReadDefComplexStart("dataInfo"));
  TPelTableDataInfo D;
  D.ReadBody(&S, *Sc);
  EXPECT_EQ(Msgs.Count(), 0);
  ASSERT_EQ(D.Elems.Count(), 4);
  EXPECT_EQ(Written([&](TStream& St) {
              int Indent = 0;
              D.WriteToStream(St, Indent);
            }),
            Text0);
  auto* St = As<TPelResTVStations>(D.Elems.GetItem(0));
  ASSERT_TRUE(St);
  EXPECT_EQ(St->Stations, (std::vector<TMerTVStation*>{Station("tv2"), Station("tv1")}));
  EXPECT_EQ(As<TPelResTVInd>(D.Elems.GetItem(1))->Indicator, TV.Indicators->FindByID("shr"));
  EXPECT_EQ(As<TPelResTVDays>(D.Elems.GetItem(2))->Days, kMonBit | kWedBit | kSunBit);
  EXPECT_TRUE(D.Elems.GetItem(2)->RestrictsBase());
  EXPECT_EQ(As<TPelResTVQs>(D.Elems.GetItem(3))->SlotCount(), 3);
  // Copies compare equal; other selections do not.
  const TPelTableDataInfo C(D);
  for (int I = 0; I < 4; ++I)
    EXPECT_TRUE(C.Elems.GetItem(I)->TableDataInfo_ComparePrivate(D.Elems.GetItem(I))) << I;
  EXPECT_FALSE(Stations({"tv1", "tv2"})->TableDataInfo_ComparePrivate(D.Elems.GetItem(0)));
  EXPECT_FALSE(Ind("amr")->TableDataInfo_ComparePrivate(D.Elems.GetItem(1)));
  EXPECT_FALSE(Days(kMonBit)->TableDataInfo_ComparePrivate(D.Elems.GetItem(2)));
  EXPECT_FALSE(Qs({1, 21})->TableDataInfo_ComparePrivate(D.Elems.GetItem(3)));
}

TEST_F(TVCells, UnknownValuesAreLeftOutOrReadAsTheFirst) {
  const std::string Text0 =
      "def dataInfoTVStations stationList = nosuch, TV3; end;\r\n"
      "def dataInfoTVIndicators indicator = AMR; end;\r\n"
      "def dataInfoTVIndicators indicator = xyz; end;\r\n"
      "def dataInfoTVDays days = SUN, xyz; end;\r\n"
      "def dataInfoTVQs Qs = q5, Q0, Q97, QQ, X3, Q96; end;\r\n"
      "end;\r\n";
  TOrvMsgList Msgs(0, 0);
  auto Sc = New<TRixScanner>(Text0, &Msgs);
  Sc->NextToken();
  TPelTableDataInfo D;
  D.ReadBody(&S, *Sc);
  ASSERT_EQ(D.Elems.Count(), 5);
  EXPECT_EQ(As<TPelResTVStations>(D.Elems.GetItem(0))->Stations,
            std::vector<TMerTVStation*>{Station("tv3")});
  EXPECT_EQ(As<TPelResTVInd>(D.Elems.GetItem(1))->Indicator, TV.Indicators->FindByID("amr"));
  EXPECT_EQ(As<TPelResTVInd>(D.Elems.GetItem(2))->Indicator, nullptr);
  EXPECT_EQ(As<TPelResTVDays>(D.Elems.GetItem(3))->Days, kSunBit | kMonBit);
  const TPelQuarterSet Q = As<TPelResTVQs>(D.Elems.GetItem(4))->Qs;
  EXPECT_EQ(Q.count(), 2u);
  EXPECT_TRUE(Q.test(5) && Q.test(96));
}

TEST(TVElements, RegisteredAfterTheOthersInTheirOrder) {
  const std::vector<const TPelResElemClass*> R = RegisteredResClasses();
  ASSERT_GE(R.size(), 4u);
  const std::vector<std::string> Names{"TVDays", "TVIndicators", "TVQs", "TVStations"};
  for (size_t I = 0; I < 4; ++I) EXPECT_EQ(R[R.size() - 4 + I]->Outfix(), Names[I]);
  EXPECT_EQ(FindResClassByBlockName("chartDataTVQs"), &ResElemClassOf<TPelResTVQs>());
}

// ---- Helpers

TEST(TVHelpers, QuarterHourValuesRoundToTheNearestSlotTiesToEven) {
  const struct {
    double Value;
    int Slot;
  } Cases[] = {{3.2, 3},
               {2.5, 2},
               {3.5, 4},
               {50.5, 50},
               {0, 0},
               {96, 96},
               {103, 103},
               {103.4, -1},
               {-0.4, -1},
               {Mis, -1},
               {1e300, -1},
               {std::numeric_limits<double>::quiet_NaN(), -1},
               {std::numeric_limits<double>::infinity(), -1}};
  for (const auto& C : Cases) EXPECT_EQ(TVQuarterSlot(C.Value), C.Slot) << C.Value;
}

TEST(TVHelpers, DaysCountTheWavesCalendarDates) {
  TEnglishSession English;
  TOpened<> O{PanelSurveyBytes()};
  TGimWaveList& W = *O.Survey->Waves;
  EXPECT_EQ(TVDayCount(W, nullptr), 14);
  // 2005-03-07 was a Monday; ten days from there hold two Mondays, one Saturday and no Sunday
  // beyond the one of the first week.
  W.GetItem(0)->EndDate = W.GetItem(0)->StartDate + 9;  // to 2005-03-16
  TPelResTVDays MonSat(O.Survey.get(), kMonBit | kSatBit, 0, nullptr);
  TPelResTVDays Sun(O.Survey.get(), kSunBit, 0, nullptr);
  TPelResTVDays None(O.Survey.get(), 0, 0, nullptr);
  EXPECT_EQ(TVDayCount(W, &MonSat), 3 + 2);
  EXPECT_EQ(TVDayCount(W, &Sun), 1 + 1);
  EXPECT_EQ(TVDayCount(W, &None), 0);
  EXPECT_EQ(TVDayCount(W, nullptr), 17);
  // An end before the start counts no day.
  W.GetItem(1)->EndDate = W.GetItem(1)->StartDate - 3;
  EXPECT_EQ(TVDayCount(W, nullptr), 10);
  EXPECT_EQ(TVDayCount(W, &MonSat), 3);
}

}  // namespace
}  // namespace quin
