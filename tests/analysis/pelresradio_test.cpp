// The radio cells checked against plain sums over a small diary survey written by the
// survey-file writer: the by-respondent indicators filter the respondents, "share", "meanTime"
// and "avgQ" are recomputed here from their formulas, record by record and slot by slot.
// The survey has weights other than 1, a station whose columns one data file lacks, counts
// of stations (RNN) that are missing, and a station with a one-character suffix.
#include "analysis/media/pelresradio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "analysis/pelcolstore.h"
#include "calc_fixture.h"
#include "surveykit/gimradio.h"
#include "tools/surveywriter/mediawriter.h"

namespace quin {
namespace {

using namespace quin::test;

constexpr int kN = 7;
// The data file of each record: wave 1 holds records 0-3, wave 2 records 4-6.
const int kFile[kN] = {0, 0, 0, 0, 1, 1, 1};
using TCol = std::vector<double>;

// The listening data. Stations: r01, r02 (whose columns wave 2 lacks) and r3 (suffix "3").
struct TRadioData {
  TCol W{1.5, 2, 0.5, 1, 3, 1, 2.5};
  TCol Day{1, 2, 1, 7, 3, 1, 2};
  // Per slot with any listening: the station columns, RNN, RPL and RSO. Every other slot is
  // 0 throughout (r02: missing in wave 2).
  struct TSlot {
    TCol R01, R02, RNN, RPL, RSO;
  };
  std::map<int, TSlot> Slots{
      {21,
       {{1, 0, 1, 0, 1, 0, M},
        {1, 0, 0, 1, M, M, M},
        {2, 0, 1, 1, 1, 0, M},
        {1, 0, 2, 1, 3, 0, M},
        {1, 0, 1, 2, 1, 0, M}}},
      {22,
       {{1, 1, 0, 0, 1, 0, 0},
        {0, 0, 0, 1, M, M, M},
        {1, 1, 0, 1, 1, 0, 0},
        {1, 2, 0, 1, 1, 0, 0},
        {2, 1, 0, 1, 1, 0, 0}}},
      {40,
       {{0, 0, 0, 0, 0, 1, 0},
        {1, 0, 0, 0, M, M, M},
        {1, 0, 0, 0, 0, 1, 0},
        {2, 0, 0, 0, 0, 4, 0},
        {1, 0, 0, 0, 0, 3, 0}}},
      // Wave 1 lacks the station's and the count columns of the last slot.
      {96,
       {{M, M, M, M, 0, 0, 1},
        {0, 0, 0, 0, M, M, M},
        {M, M, M, M, 0, 0, 1},
        {M, M, M, M, 0, 0, 1},
        {M, M, M, M, 0, 0, 4}}},
  };
  // The per-station flags of "spo", "awa", "week" and "day": [kind][station].
  const char* Kinds[4] = {"SPO", "AWA", "WEE", "DAY"};
  TCol Flags[4][3] = {
      {{1, 0, 1, M, 1, 0, 0}, {0, 1, 1, 1, M, M, M}, {0, 0, 0, 1, 0, 1, 0}},
      {{1, 1, 0, 0, 0, 1, 0}, {0, 0, 0, 0, M, M, M}, {0, 0, 0, 0, 0, 0, 0}},
      {{1, 1, 1, 1, 1, 1, 1}, {1, M, 0, 0, M, M, M}, {0, 0, 0, 0, 0, 0, 0}},
      {{0, 1, 0, 1, 0, 1, M}, {0, 0, 1, 0, M, M, M}, {0, 0, 0, 0, 0, 0, 0}},
  };

  // Station St's column in slot S (0 where nothing happens, r02 missing in wave 2).
  double Listen(int St, int S, int R) const {
    auto I = Slots.find(S);
    if (I != Slots.end()) return (St == 0 ? I->second.R01 : I->second.R02)[R];
    return St == 1 && kFile[R] == 1 ? M : 0;
  }
  double Quarter(int Which, int S, int R) const {
    auto I = Slots.find(S);
    if (I == Slots.end()) return 0;
    const TSlot& Q = I->second;
    return (Which == 0 ? Q.RNN : Which == 1 ? Q.RPL : Q.RSO)[R];
  }
};

std::string RadioDefinition() {
  TSwRadioSection R;
  R.DayColumn = "day";
  for (const char* ID : {"r01", "r02", "r3"}) {
    TSwMediaObject St;
    St.ID = ID;
    St.Name = std::string("Station ") + ID;
    R.Root.Objects.push_back(St);
  }
  return SurveyHead() + "def data end;\r\n" + RadioSectionText(R);
}

// The survey: every column of the listening data, all 96 slots; a column whose values in a
// wave are all missing is left out of that wave's data file. Station columns are stored as
// runs (RLE dictionary blocks).
std::string RadioSurveyBytes(const TRadioData& D) {
  std::vector<std::pair<std::string, TCol>> Cols{{"w", D.W}, {"day", D.Day}};
  const char* Suffix[3] = {"01", "02", "3"};
  for (int K = 0; K < 4; ++K)
    for (int St = 0; St < 3; ++St)
      Cols.emplace_back(RadioStationColumn(Suffix[St], D.Kinds[K]), D.Flags[K][St]);
  for (int S = 1; S <= QuarterSlotCount; ++S) {
    for (int St = 0; St < 2; ++St) {
      TCol V(kN);
      for (int R = 0; R < kN; ++R) V[R] = D.Listen(St, S, R);
      Cols.emplace_back(RadioStationQuarterColumn(Suffix[St], S), V);
    }
    const char* Prefix[3] = {"RNN", "RPL", "RSO"};
    for (int Q = 0; Q < 3; ++Q) {
      TCol V(kN);
      for (int R = 0; R < kN; ++R) V[R] = D.Quarter(Q, S, R);
      Cols.emplace_back(RadioQuarterColumn(Prefix[Q], S), V);
    }
  }
  TSwSurveyRecset Resp{"resp", {}};
  for (int F = 0; F < 2; ++F) {
    TSwSurveyWave Wave;
    for (const auto& [Name, V] : Cols) {
      TCol Part;
      for (int R = 0; R < kN; ++R)
        if (kFile[R] == F) Part.push_back(V[R]);
      bool AllMissing = true;
      for (double X : Part) AllMissing = AllMissing && X == M;
      if (AllMissing && Name != "w") continue;
      TSwColumnSpec Spec;
      if (Name[0] == 'R' && Name.find("__") != std::string::npos) {
        Spec.Layout = cdlfUInt1;
        Spec.Compression = cdcfRLE_1_4;
      }
      Wave.Columns.push_back({Name, Part, Spec});
    }
    Wave.Records = static_cast<int32_t>(Wave.Columns[0].Values.size());
    Resp.Waves.push_back(Wave);
  }
  return SurveyFileBytes(RadioDefinition(), {Resp});
}

// ---- The plain reference

constexpr double ND = GimValueNoData;

struct TSel {
  TSel(std::vector<int> AStations, std::set<int> ASlots = {}, int APlaces = 0, int ASources = 0)
      : Stations(std::move(AStations)),
        Slots(std::move(ASlots)),
        Places(APlaces),
        Sources(ASources) {}
  std::vector<int> Stations;  // 0 r01, 1 r02
  std::set<int> Slots;        // empty: all 96
  int Places;                 // bit c-1 for code c; 0: no places element
  int Sources;
};

std::vector<int> SlotsOf(const TSel& Q) {
  std::vector<int> S;
  for (int I = 1; I <= 96; ++I)
    if (Q.Slots.empty() || Q.Slots.count(I)) S.push_back(I);
  return S;
}

bool Missing(double V) { return V != 0 && V != 1; }

// The place and source of record R in slot S pass the selection.
bool PlaceSourceOk(const TRadioData& D, const TSel& Q, int S, int R) {
  auto In = [](double C, int Mask) {
    return C >= 1 && C <= 4 && (Mask >> (static_cast<int>(C) - 1)) & 1;
  };
  if (Q.Places && !In(D.Quarter(1, S, R), Q.Places)) return false;
  if (Q.Sources && !In(D.Quarter(2, S, R), Q.Sources)) return false;
  return true;
}

// A missing number of stations reads as 255 and counts as a listening slot.
double Rnn(const TRadioData& D, int S, int R) {
  const double V = D.Quarter(0, S, R);
  return V == M ? 255 : V;
}

struct TExpect {
  bool Computable = true;
  double Value = 0;  // the cell's value after the division by its base
  double BaseW = 0;
};

TExpect Finish(double Value, double Base, double Excluded) {
  TExpect E;
  E.BaseW = Base - Excluded;
  if (E.BaseW < 1e-8) return {false, 0, 0};
  E.Value = Value / E.BaseW;
  return E;
}

TExpect RefShare(const TRadioData& D, const TSel& Q, bool MeanTime) {
  double Value = 0, Base = 0, Excl = 0;
  for (int R = 0; R < kN; ++R) {
    int Slots = 0;
    double S = 0;
    bool Met = false;
    for (int Sl : SlotsOf(Q)) {
      Slots += Rnn(D, Sl, R) != 0;
      for (int St : Q.Stations) {
        const double V = D.Listen(St, Sl, R);
        if (V == 1 && Rnn(D, Sl, R) > 0 && PlaceSourceOk(D, Q, Sl, R)) {
          if (S != ND) S += 1 / Rnn(D, Sl, R);
          Met = true;
        } else if (Missing(V)) {
          S = ND;
          Met = true;
        }
      }
    }
    if (!MeanTime) {
      Base += Slots * D.W[R];
      if (Met && Slots > 0 && S != ND) Value += S * D.W[R];
      if (Met && !(Slots > 0 && S != ND)) Excl += Slots * D.W[R];
    } else if (Met && Slots > 0 && S > 0) {
      Base += D.W[R];
      Value += D.W[R] * S * 15;
    }
  }
  return Finish(Value, Base, Excl);
}

TExpect RefAvgQ(const TRadioData& D, const TSel& Q) {
  double Value = 0, Base = 0, Excl = 0;
  const auto Slots = SlotsOf(Q);
  for (int R = 0; R < kN; ++R) {
    Base += D.W[R];
    for (int St : Q.Stations) {
      int C = 0;
      bool Miss = false;
      for (int Sl : Slots) {
        const double V = D.Listen(St, Sl, R);
        if (V == 1 && PlaceSourceOk(D, Q, Sl, R)) ++C;
        if (Missing(V)) Miss = true;
      }
      if (Miss)
        Excl += D.W[R];
      else
        Value += C * D.W[R] / static_cast<double>(Slots.size());
    }
  }
  return Finish(Value, Base, Excl);
}

// The respondents kept by a by-respondent indicator, and those left out for missing data.
struct TKept {
  std::vector<bool> Keep, Excluded;
};

TKept RefFlags(const TRadioData& D, int Kind, const std::vector<int>& Stations) {
  TKept K{std::vector<bool>(kN), std::vector<bool>(kN)};
  for (int R = 0; R < kN; ++R) {
    int C = 0;
    for (int St : Stations) {
      const double V = D.Flags[Kind][St][R];
      if (Missing(V)) C = -1;
      if (V == 1 && C != -1) ++C;
    }
    K.Keep[R] = C > 0;
    K.Excluded[R] = C == -1;
  }
  return K;
}

TKept RefByQs(const TRadioData& D, const TSel& Q) {
  TKept K{std::vector<bool>(kN), std::vector<bool>(kN)};
  for (int R = 0; R < kN; ++R) {
    int C = 0;
    for (int St : Q.Stations) {
      bool Listened = false;
      for (int Sl : SlotsOf(Q)) {
        const double V = D.Listen(St, Sl, R);
        if (Missing(V)) C = -1;
        if (V == 1 && PlaceSourceOk(D, Q, Sl, R)) Listened = true;
      }
      if (Listened && C != -1) ++C;
    }
    K.Keep[R] = C > 0;
    K.Excluded[R] = C == -1;
  }
  return K;
}

// ---- The cells

class Radio : public testing::Test {
 protected:
  TEnglishSession English;
  TRadioData D;
  TOpened<> Opened{RadioSurveyBytes(D)};
  TPelSurvey& S = *Opened.Survey;
  TCalcTable T{S};
  TGimRadio& Def = *S.RadioDef();

  TGimRadioStation* Station(const char* ID) {
    return As<TGimRadioStation>(Def.RootModule->FindObject(TGimRadioStation::StaticClass(), ID));
  }
  TPelResRadioStations* Stations(const std::vector<int>& Which) {
    auto E = std::make_unique<TPelResRadioStations>(&S, 0, nullptr);
    const char* IDs[3] = {"r01", "r02", "r3"};
    for (int W : Which) E->Stations.push_back(Station(IDs[W]));
    return static_cast<TPelResRadioStations*>(T.Own(std::move(E)));
  }
  TPelResRadioInd* Ind(const char* ID) {
    auto E = std::make_unique<TPelResRadioInd>(&S, 0, nullptr);
    E->Indicator = As<TGimRadioInd>(Def.Indicators->FindByID(ID));
    return static_cast<TPelResRadioInd*>(T.Own(std::move(E)));
  }
  // The radio elements of a selection, for the layer.
  std::vector<TPelResElem*> SelElems(const TSel& Q) {
    std::vector<TPelResElem*> L;
    if (!Q.Slots.empty()) {
      auto E = std::make_unique<TPelResRadioQs>(&S, 0, nullptr);
      for (int Sl : Q.Slots) E->Quarters.set(static_cast<size_t>(Sl));
      L.push_back(T.Own(std::move(E)));
    }
    if (Q.Places) {
      auto E = std::make_unique<TPelResRadioPlaces>(&S, 0, nullptr);
      E->Places = static_cast<uint8_t>(Q.Places);
      L.push_back(T.Own(std::move(E)));
    }
    if (Q.Sources) {
      auto E = std::make_unique<TPelResRadioSources>(&S, 0, nullptr);
      E->Sources = static_cast<uint8_t>(Q.Sources);
      L.push_back(T.Own(std::move(E)));
    }
    return L;
  }
  // One cell: Ind and the selection in the layer, the stations on the row.
  TPelRes& Cell(const char* IndID, const TSel& Q, const char* Stat) {
    T.Rows = {{Stations(Q.Stations)}};
    T.Cols = {{}};
    T.Layer = SelElems(Q);
    T.Layer.push_back(Ind(IndID));
    T.Build(T.Stat(Stat));
    return T.At(0, 0);
  }
  double Weighted(const std::vector<bool>& Keep) const {
    double S = 0;
    for (int R = 0; R < kN; ++R) S += Keep[R] ? D.W[R] : 0;
    return S;
  }
};

TEST_F(Radio, TheSurveyHoldsItsStationsAndColumnsAsWritten) {
  ASSERT_NE(Station("r3"), nullptr);
  EXPECT_EQ(Station("r3")->IDSuffix(), "3");
  EXPECT_EQ(Station("r01")->IDSuffix(), "01");
  TPelRecset& R = Opened.R(0);
  ASSERT_EQ(R.FileCount(), 2);
  // The second station's columns are absent from the second data file.
  const TPelCol* C = R.FindCol("R02__050");
  ASSERT_NE(C, nullptr);
  EXPECT_GE(C->Positions[0], 0);
  EXPECT_LT(C->Positions[1], 0);
}

TEST_F(Radio, ColumnsReadAsRunsCoverEachDataFileAndAbsentOnesAreMissing) {
  TPelRes& C = Cell("share", {{0}}, "indCol");
  TPelRadioRuns Runs;
  // r01 at 05:00 in wave 1: 1, 0, 1, 0.
  ASSERT_EQ(ReadRadioColumnRuns(C, 0, "R01__050", Runs), 4);
  const std::vector<std::pair<int, int>> Want{{1, 1}, {0, 1}, {1, 1}, {0, 1}};
  for (int I = 0; I < 4; ++I) {
    EXPECT_EQ(Runs.Runs[I].Value, Want[I].first);
    EXPECT_EQ(Runs.Runs[I].Count, Want[I].second);
  }
  const size_t Room = Runs.Runs.size();
  // Absent in the file, and unknown to the record set: one run of missing values.
  for (const char* Name : {"R02__050", "R77__050"}) {
    ASSERT_EQ(ReadRadioColumnRuns(C, 1, Name, Runs), 1);
    EXPECT_EQ(Runs.Runs[0].Value, kRadioMissing);
    EXPECT_EQ(Runs.Runs[0].Count, 3);
  }
  // The buffer is sized once for the largest file.
  EXPECT_EQ(Runs.Runs.size(), Room);
  EXPECT_EQ(Room, 4u);
  EXPECT_EQ(ReadRadioColumnRuns(C, 2, "R01__050", Runs), 0);
}

TEST_F(Radio, ADamagedListeningBlockIsAnErrorNotAValue) {
  const TPelCol* Col = Opened.R(0).FindCol("R01__050");
  ASSERT_NE(Col, nullptr);
  // The block's version byte names a newer format.
  Opened.Bytes[static_cast<size_t>(Col->Positions[0])] = 9;
  for (const char* Ind : {"share", "qs"}) {
    Cell(Ind, {{0}, {21}}, std::string(Ind) == "qs" ? "cntW" : "indCol");
    EXPECT_THROW(T.CalculateEach(), EVERErr) << Ind;
  }
}

TEST_F(Radio, TimeBasedIndicatorsAreTheirFormulasOverRecordsAndSlots) {
  struct TCase {
    const char* Ind;
    TSel Q;
    const char* Stat = "indCol";
  };
  const std::vector<TCase> Cases{
      {"share", {{0}}},
      // Every record lacks data of one of the stations: nothing is left to compute over.
      {"share", {{0, 1}}},
      {"share", {{0, 1}, {21, 22, 40}}},
      // Two stations in one slot count one half each: 50% of the slot for one of them.
      {"share", {{0}, {21}}},
      {"share", {{1}, {21, 22, 40}}},
      {"share", {{0, 1}, {21, 22}, 0b0001}},
      {"share", {{0}, {21, 22, 40}, 0, 0b0101}},
      {"share", {{0}, {21, 22, 96}, 0b1001, 0b1001}},
      {"meanTime", {{0}}},
      {"meanTime", {{0, 1}, {21, 22, 40}}},
      {"meanTime", {{0}, {21, 22}, 0b0001}},
      {"avgQ", {{0}, {21, 22, 40, 96}}},
      {"avgQ", {{0, 1}}},
      {"avgQ", {{0}, {21, 22, 40}, 0b0011}},
      {"avgQ", {{0}, {21, 22}, 0, 0b0001}, "indRow"},
      {"share", {{0}}, "indLayer"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::string(C.Ind) + " " + C.Stat + " stations " +
                 std::to_string(C.Q.Stations.size()) + " slots " +
                 std::to_string(C.Q.Slots.size()) + " places " + std::to_string(C.Q.Places) +
                 " sources " + std::to_string(C.Q.Sources));
    const bool AvgQ = std::string(C.Ind) == "avgQ";
    const TExpect E = AvgQ ? RefAvgQ(D, C.Q) : RefShare(D, C.Q, std::string(C.Ind) == "meanTime");
    TPelRes& Cell = this->Cell(C.Ind, C.Q, C.Stat);
    T.CalculateEach();
    ASSERT_EQ(Cell.IsComputable(), E.Computable);
    if (!E.Computable) continue;
    EXPECT_NEAR(Cell.Value, E.Value, 1e-12);
    EXPECT_NEAR(Cell.BaseW, E.BaseW, 1e-12);
    EXPECT_TRUE(std::isfinite(Cell.Value));
  }
}

TEST_F(Radio, SharesOfTheFormulasEdgeCasesByHand) {
  // Respondent 0 (weight 1.5) listened to both stations at 05:00, with two stations counted:
  // r01 alone has half of the respondents' listening slot there. The others at 05:00: record
  // 2 (r01, 1 station), record 3 (r02, 1), record 4 (r01, 1); record 6 has no data.
  TPelRes& Share = Cell("share", {{0}, {21}}, "indCol");
  T.CalculateEach();
  const double Base = 1.5 + 0.5 + 1 + 3;  // the listening slots of records 0, 2, 3 and 4
  EXPECT_NEAR(Share.Value, (1.5 * 0.5 + 0.5 + 3) / Base, 1e-12);
  // avgQ over three slots: record 0 (weight 1.5) listened to r01 in 2 of them, record 6 has
  // no data for one and is left out of the base.
  TPelRes& Avg = Cell("avgQ", {{0}, {21, 22, 40}}, "indCol");
  T.CalculateEach();
  const double Num = (1.5 * 2 + 2 * 1 + 0.5 * 1 + 3 * 2 + 1 * 1) / 3.0;
  EXPECT_NEAR(Avg.Value, Num / (1.5 + 2 + 0.5 + 1 + 3 + 1), 1e-12);  // record 6 excluded
}

TEST_F(Radio, AvgQEstimatesThePopulationAndOtherStatisticsAreNotComputable) {
  const TSel Q{{0}, {21, 22, 40}};
  TPelRes& Est = Cell("avgQ", Q, "est");
  T.CalculateEach();
  ASSERT_TRUE(Est.IsComputable());
  const TExpect E = RefAvgQ(D, Q);
  // The estimate's base is the layer's (every record but the excluded one): the population
  // of 1000 times the average.
  EXPECT_NEAR(Est.Value, E.Value * 1000, 1e-9);
  for (const char* Ind : {"share", "meanTime"}) {
    TPelRes& C = Cell(Ind, Q, "est");
    T.CalculateEach();
    EXPECT_TRUE(C.NotDefined) << Ind;
  }
  TPelRes& Pct = Cell("avgQ", Q, "pctCol");
  T.CalculateEach();
  EXPECT_TRUE(Pct.NotDefined);
  // No selected slot: nobody listened in one, and nothing is divided by their number.
  TPelRes& None = Cell("avgQ", {{0}, {21}}, "indCol");
  As<TPelResRadioQs>(None.LayerElems.GetElem(0))->Quarters.reset();
  T.CalculateEach();
  ASSERT_TRUE(None.IsComputable());
  EXPECT_EQ(None.Value, 0);
  EXPECT_NEAR(None.BaseW, 11.5, 1e-12);
}

TEST_F(Radio, StationsOnBothEdgesOrNoneMakeATimeCellNotComputable) {
  T.Rows = {{Stations({0})}};
  T.Cols = {{Stations({1})}};
  T.Layer = {Ind("share")};
  T.Build(T.Stat("indCol"));
  T.CalculateEach();
  EXPECT_TRUE(T.At(0, 0).NotDefined);
  // An indicator without stations is an incomplete combination; so are stations without
  // indicator.
  T.Rows = {{Ind("share")}};
  T.Cols = {{}};
  T.Layer = {};
  T.Build(T.Stat("indCol"));
  T.CalculateEach();
  EXPECT_TRUE(T.At(0, 0).NotDefined);
  EXPECT_FALSE(RadioCellComplete(T.At(0, 0)));
  T.Rows = {{Stations({0})}};
  T.Build(T.Stat("cntW"));
  EXPECT_FALSE(RadioCellComplete(T.At(0, 0)));
  // "noi" has no computation of its own.
  TPelRes& Noi = Cell("noi", {{0}}, "indCol");
  T.CalculateEach();
  EXPECT_TRUE(Noi.NotDefined);
}

TEST_F(Radio, ByRespondentIndicatorsKeepListenersAndCountMissingData) {
  for (int Kind = 0; Kind < 4; ++Kind)
    for (const std::vector<int>& St :
         std::vector<std::vector<int>>{{0}, {1}, {0, 1}, {2}, {0, 1, 2}}) {
      const char* IDs[4] = {"spo", "awa", "week", "day"};
      SCOPED_TRACE(std::string(IDs[Kind]) + " stations " + std::to_string(St.size()) + " first " +
                   std::to_string(St[0]));
      const TKept K = RefFlags(D, Kind, St);
      TPelRes& C = Cell(IDs[Kind], {St}, "cntW");
      T.CalculateEach();
      ASSERT_TRUE(C.IsComputable());
      EXPECT_NEAR(C.Value, Weighted(K.Keep), 1e-12);
      // The filter itself, on a mask of every record.
      TPelResManager Mgr(&S, S.DataBasedOnList->GetItem(0));
      Mgr.PrepareLayer(C);
      C.Manager = &Mgr;
      TPelFlags Mask(kN, 1);
      double Count = -5, Weight = -5;
      EXPECT_TRUE(FilterRadioCases(C, C.AllElems, Mask, Count, Weight));
      for (int R = 0; R < kN; ++R) EXPECT_EQ(Mask[R] != 0, K.Keep[R]) << R;
      double WantCount = 0, WantWeight = 0;
      for (int R = 0; R < kN; ++R)
        if (K.Excluded[R]) WantCount += 1, WantWeight += D.W[R];
      EXPECT_EQ(Count, WantCount);
      EXPECT_NEAR(Weight, WantWeight, 1e-12);
      C.Manager = nullptr;
    }
}

TEST_F(Radio, QuarterHourReachFollowsSlotsPlacesAndSources) {
  const std::vector<TSel> Sels{
      {{0}},
      {{1}},
      {{0, 1}},
      {{0}, {21}},
      {{0}, {22, 40}},
      {{0, 1}, {21, 22}, 0b0001},
      {{0}, {21, 22, 40}, 0, 0b0100},
      {{0}, {21, 96}, 0b0001, 0b0001},
  };
  for (const TSel& Q : Sels) {
    SCOPED_TRACE("stations " + std::to_string(Q.Stations.size()) + " slots " +
                 std::to_string(Q.Slots.size()) + " places " + std::to_string(Q.Places) +
                 " sources " + std::to_string(Q.Sources));
    const TKept K = RefByQs(D, Q);
    TPelRes& C = Cell("qs", Q, "cntW");
    T.CalculateEach();
    ASSERT_TRUE(C.IsComputable());
    EXPECT_NEAR(C.Value, Weighted(K.Keep), 1e-12);
    TPelResManager Mgr(&S, S.DataBasedOnList->GetItem(0));
    Mgr.PrepareLayer(C);
    C.Manager = &Mgr;
    TPelFlags Mask(kN, 1);
    double Count = 0, Weight = 0;
    FilterRadioCases(C, C.AllElems, Mask, Count, Weight);
    double WantCount = 0;
    for (int R = 0; R < kN; ++R) WantCount += K.Excluded[R];
    EXPECT_EQ(Count, WantCount);
    C.Manager = nullptr;
  }
}

TEST_F(Radio, StationsOnBothEdgesNarrowTheListenersTwice) {
  T.Rows = {{Stations({0})}};
  T.Cols = {{Stations({2})}};
  T.Layer = {Ind("spo")};
  T.Build(T.Stat("cntW"));
  T.CalculateEach();
  const TKept A = RefFlags(D, 0, {0}), B = RefFlags(D, 0, {2});
  std::vector<bool> Both(kN);
  for (int R = 0; R < kN; ++R) Both[R] = A.Keep[R] && B.Keep[R];
  EXPECT_NEAR(T.At(0, 0).Value, Weighted(Both), 1e-12);
}

TEST_F(Radio, ADayElementFollowsTheIndicatorsDayAnswer) {
  auto Days = std::make_unique<TPelResRadioDays>(&S, 0, T.QPar.get());
  Days->Days = 0b0000001;  // Monday
  TPelResElem* DayElem = T.Own(std::move(Days));
  TPelResRadioInd* IndElem = Ind("spo");
  T.Rows = {{Stations({0, 1}), DayElem}};
  T.Cols = {{}};
  T.Layer = {IndElem};
  T.Build(T.Stat("cntW"));
  T.CalculateEach();
  // "spo" does not follow the weekday: the element restricts nothing.
  EXPECT_NEAR(T.At(0, 0).Value, Weighted(RefFlags(D, 0, {0, 1}).Keep), 1e-12);
  EXPECT_TRUE(DayElem->IsCalculated());
  // "day" does: the group is built again over the day column.
  IndElem->Indicator = As<TGimRadioInd>(Def.Indicators->FindByID("day"));
  EXPECT_FALSE(DayElem->IsCalculated());
  T.CalculateEach();
  std::vector<bool> Keep = RefFlags(D, 3, {0, 1}).Keep;
  for (int R = 0; R < kN; ++R) Keep[R] = Keep[R] && D.Day[R] == 1;
  EXPECT_NEAR(T.At(0, 0).Value, Weighted(Keep), 1e-12);
  EXPECT_TRUE(DayElem->IsCalculated());
  // A copy carries its own day question.
  TPelResRadioDays Copy(*static_cast<TPelResRadioDays*>(DayElem));
  ASSERT_NE(Copy.DayQuestion, nullptr);
  EXPECT_NE(Copy.DayQuestion.get(), static_cast<TPelResRadioDays*>(DayElem)->DayQuestion.get());
}

TEST_F(Radio, ALayerOfDaysIsMadeAgainWhenTheIndicatorsDayAnswerChanges) {
  auto Days = std::make_unique<TPelResRadioDays>(&S, 0, T.QPar.get());
  Days->Days = 0b0000011;  // Monday and Tuesday
  T.Layer = {T.Own(std::move(Days))};
  T.Rows = {{Ind("spo")}, {Ind("day")}, {Ind("spo")}};
  T.Cols = {{Stations({0})}};
  T.Build(T.Stat("cntW"));
  std::vector<bool> Day = RefFlags(D, 3, {0}).Keep;
  for (int R = 0; R < kN; ++R) Day[R] = Day[R] && (D.Day[R] == 1 || D.Day[R] == 2);
  // Cell by cell, and by the table computation (which reads conditions from the survey's
  // shared masks).
  for (bool Table : {false, true}) {
    SCOPED_TRACE(Table);
    TPelResManager Mgr(&S, S.DataBasedOnList->GetItem(0));
    if (Table)
      Mgr.CalculateTable(T.CellPtrs());
    else
      for (int Row = 0; Row < 3; ++Row) T.At(Row, 0).Calculate(&Mgr);
    EXPECT_NEAR(T.At(0, 0).Value, Weighted(RefFlags(D, 0, {0}).Keep), 1e-12);
    EXPECT_NEAR(T.At(1, 0).Value, Weighted(Day), 1e-12);
    EXPECT_NEAR(T.At(2, 0).Value, T.At(0, 0).Value, 1e-12);
    // The table computation counts the "spo" cells over the layer made for the first cell and
    // computes the "day" cell alone, last.
    EXPECT_EQ(Mgr.LayerVariant, Table ? 1 : 0);
    EXPECT_EQ(Mgr.CellsOneByOne, Table ? 1 : 0);
  }
}

TEST_F(Radio, CountsAreMadeForTheSetTheyAreAskedFor) {
  TPelRes& C = Cell("share", {{0}}, "indCol");
  TPelResManager Mgr(&S, S.DataBasedOnList->GetItem(0));
  auto* Share = As<TGimRadioInd>(Def.Indicators->FindByID("share"));
  auto* AvgQ = As<TGimRadioInd>(Def.Indicators->FindByID("avgQ"));
  TQuarterSet A, B;
  A.set(21);
  A.set(22);
  B.set(22);
  B.set(96);
  auto Want = [&](const TQuarterSet& Q) {
    std::vector<uint8_t> N(kN);
    for (int R = 0; R < kN; ++R)
      for (int Sl = 1; Sl <= 96; ++Sl) N[R] += Q.test(Sl) && Rnn(D, Sl, R) != 0;
    return N;
  };
  TPelRadioContext& Q = PelRadioContext(Mgr);
  Q.PrepareRadioQuarters(A, Share);
  EXPECT_EQ(Q.Counts, Want(A));
  EXPECT_EQ(Q.SlotCount, 2);
  // Asking again changes nothing.
  Q.Counts[0] = 99;
  Q.PrepareRadioQuarters(A, Share);
  EXPECT_EQ(Q.Counts[0], 99);
  // Another set for an indicator without counts, then that set for one with them: the counts
  // are made for it.
  Q.PrepareRadioQuarters(B, AvgQ);
  EXPECT_EQ(Q.Counts[0], 99);
  Q.PrepareRadioQuarters(B, Share);
  EXPECT_EQ(Q.Counts, Want(B));
  (void)C;
}

// The quarter-hour bytes of a manager come from the survey's column store, decoded once and
// shared by the next table: a column of counts, a column of other values (the low 8 bits of
// the rounded value, ties to even), and a column the file lacks (missing, 255), which is one
// column of the store for every slot and kind the file lacks.
TEST(RadioQuarterBytes, ComeFromTheColumnStoreDecodedOnce) {
  const TCol Odd{300, 2.5, 3.5, 254, M, 0, 1};
  const TCol Counts{0, 1, 2, M, 1, 0, 3};
  TSwSurveyRecset Resp{"resp", {}};
  for (int F = 0; F < 2; ++F) {
    TSwSurveyWave Wave;
    TCol W, A, B;
    for (int R = 0; R < kN; ++R)
      if (kFile[R] == F) {
        W.push_back(1);
        A.push_back(Odd[R]);
        B.push_back(Counts[R]);
      }
    Wave.Columns = {{"w", W, {}},
                    {RadioQuarterColumn("RNN", 21), A, {cdlfFlt8, cdcfNoCompression}},
                    {RadioQuarterColumn("RNN", 22), B, {cdlfUInt1, cdcfRLE_1_4}}};
    Wave.Records = static_cast<int32_t>(W.size());
    Resp.Waves.push_back(Wave);
  }
  TOpened<> O{SurveyFileBytes(RadioDefinition(), {Resp})};
  TPelSurvey& S = *O.Survey;
  TQuarterSet All;
  All.set();
  All.reset(0);
  auto Bytes = [](const TPelRadioContext& M, int Slot) {
    const std::span<const uint8_t> B = M.RNN[static_cast<size_t>(Slot)];
    return std::vector<uint8_t>(B.begin(), B.end());
  };
  TPelResManager MA(&S, S.DataBasedOnList->GetItem(0));
  TPelRadioContext& A = PelRadioContext(MA);
  const int64_t Before = S.Columns().Decodes();
  A.PrepareRadioQuarters(All, nullptr);
  EXPECT_GT(S.Columns().Decodes(), Before);
  const std::vector<uint8_t> OddBytes{300 - 256, 2, 4, 254, 255, 0, 1};
  const std::vector<uint8_t> CountBytes{0, 1, 2, 255, 1, 0, 3};
  EXPECT_EQ(Bytes(A, 21), OddBytes);
  EXPECT_EQ(Bytes(A, 22), CountBytes);
  EXPECT_EQ(Bytes(A, 23), std::vector<uint8_t>(kN, 255));
  // The next table decodes nothing and reads the same bytes of the store.
  const int64_t Decoded = S.Columns().Decodes();
  TPelResManager MB(&S, S.DataBasedOnList->GetItem(0));
  TPelRadioContext& B = PelRadioContext(MB);
  B.PrepareRadioQuarters(All, nullptr);
  EXPECT_EQ(S.Columns().Decodes(), Decoded);
  EXPECT_EQ(B.RNN[21].data(), A.RNN[21].data());
  EXPECT_EQ(B.RNN[22].data(), A.RNN[22].data());
  EXPECT_EQ(Bytes(B, 21), OddBytes);
  EXPECT_EQ(Bytes(B, 22), CountBytes);
  EXPECT_EQ(Bytes(B, 23), std::vector<uint8_t>(kN, 255));
  // The places and sources the file lacks altogether are the same missing column.
  for (TPelRadioContext* Mgr : {&A, &B}) {
    Mgr->LoadRadioPlaces();
    Mgr->LoadRadioSources();
  }
  for (const auto Kind : {&TPelRadioContext::RNN, &TPelRadioContext::RPL, &TPelRadioContext::RSO})
    for (const int Slot : {1, 23, 96}) {
      SCOPED_TRACE(Slot);
      const std::span<const uint8_t> X = (B.*Kind)[static_cast<size_t>(Slot)];
      EXPECT_EQ(std::vector<uint8_t>(X.begin(), X.end()), std::vector<uint8_t>(kN, 255));
      EXPECT_EQ(X.data(), (A.*Kind)[static_cast<size_t>(Slot)].data());
      EXPECT_EQ(X.data(), B.RNN[23].data());
    }
  EXPECT_EQ(S.Columns().Decodes(), Decoded);
}

// ---- Data-info blocks

class RadioInfo : public Radio {
 protected:
  TOrvMsgList Msgs{0, 0};
  std::unique_ptr<TPelResElem> Read(const std::string& Text) {
    auto Sc = New<TRixScanner>(Text, &Msgs);
    Sc->NextToken();
    const TPelResElemClass* C = ReadResElemBlockStart(*Sc);
    if (!C) return nullptr;
    return C->CreateFromScanner(&S, *Sc);
  }
  static std::string Block(const TPelResElem& E) {
    TMemoryStream M;
    int Indent = 0;
    E.WriteBlock(M, Indent);
    return std::string(reinterpret_cast<const char*>(M.Memory()), static_cast<size_t>(M.Size()));
  }
};

TEST_F(RadioInfo, EachElementWritesItsSelectionAndReadsItBack) {
  std::vector<std::unique_ptr<TPelResElem>> Elems;
  auto St = std::make_unique<TPelResRadioStations>(&S, 0, nullptr);
  St->Stations = {Station("r3"), Station("r01")};
  Elems.push_back(std::move(St));
  auto In = std::make_unique<TPelResRadioInd>(&S, 0, nullptr);
  In->Indicator = As<TGimRadioInd>(Def.Indicators->FindByID("meanTime"));
  Elems.push_back(std::move(In));
  auto Dy = std::make_unique<TPelResRadioDays>(&S, 0, nullptr);
  Dy->Days = 0b1000101;
  Elems.push_back(std::move(Dy));
  auto Qs = std::make_unique<TPelResRadioQs>(&S, 0, nullptr);
  for (int Sl : {1, 21, 96}) Qs->Quarters.set(Sl);
  Elems.push_back(std::move(Qs));
  auto Pl = std::make_unique<TPelResRadioPlaces>(&S, 0, nullptr);
  Pl->Places = 0b1010;
  Elems.push_back(std::move(Pl));
  auto So = std::make_unique<TPelResRadioSources>(&S, 0, nullptr);
  So->Sources = 0b0101;
  Elems.push_back(std::move(So));
  const std::vector<std::string> Keys{"stationList = r3, r01;", "indicator = meanTime;",
                                      "days = mon, wed, sun;",  "quarters = Q1, Q21, Q96;",
                                      "places = work, other;",  "sources = rso, sat;"};
  const std::vector<std::string> Names{"RadioStations", "RadioIndicators", "RadioDays",
                                       "RadioQs",       "RadioPlaces",     "RadioSources"};
  for (size_t I = 0; I < Elems.size(); ++I) {
    SCOPED_TRACE(Names[I]);
    const std::string Text = Block(*Elems[I]);
    EXPECT_EQ(Text, "def dataInfo" + Names[I] + "\r\n  " + Keys[I] + "\r\nend;\r\n");
    std::unique_ptr<TPelResElem> Back = Read(Text);
    ASSERT_NE(Back, nullptr);
    EXPECT_TRUE(Back->IsExactly(Elems[I]->ClassType()));
    EXPECT_TRUE(Back->TableDataInfo_ComparePrivate(Elems[I].get()));
    EXPECT_EQ(Block(*Back), Text);
    // Another element of the same class with another selection is another coordinate.
    std::unique_ptr<TPelResElem> Empty = Elems[I]->ResClass().CreateFromElem(&S, nullptr);
    EXPECT_FALSE(Empty->TableDataInfo_ComparePrivate(Elems[I].get()));
    // A copy made from the element is the same coordinate.
    EXPECT_TRUE(Elems[I]
                    ->ResClass()
                    .CreateFromElem(&S, Elems[I].get())
                    ->TableDataInfo_ComparePrivate(Elems[I].get()));
  }
  EXPECT_EQ(Msgs.Count(), 0);
  EXPECT_EQ(FindResClassByBlockName("dataInfoRadioInserts"), nullptr);
  EXPECT_TRUE(Elems[2]->RestrictsBase());
  EXPECT_FALSE(Elems[3]->RestrictsBase());
}

TEST_F(RadioInfo, UnknownIdentifiersAreLeftOutOrTakeTheFirstRow) {
  struct TCase {
    std::string In, Out;
  };
  const std::vector<TCase> Cases{
      {"def dataInfoRadioStations stationList = r02, nobody, R01; end;", "stationList = r02, r01;"},
      {"def dataInfoRadioIndicators indicator = AVGQ; end;", "indicator = avgQ;"},
      {"def dataInfoRadioDays days = FRI, someday; end;", "days = mon, fri;"},
      {"def dataInfoRadioQs quarters = q5, Q0, Q97, x, Q05; end;", "quarters = Q5;"},
      {"def dataInfoRadioPlaces places = CAR, attic; end;", "places = home, car;"},
      {"def dataInfoRadioSources sources = nowhere; end;", "sources = rso;"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.In);
    std::unique_ptr<TPelResElem> E = Read(C.In);
    ASSERT_NE(E, nullptr);
    const std::string Text = Block(*E);
    EXPECT_NE(Text.find(C.Out), std::string::npos) << Text;
  }
  // An unknown indicator leaves none.
  std::unique_ptr<TPelResElem> None = Read("def dataInfoRadioIndicators indicator = tv; end;");
  EXPECT_EQ(static_cast<TPelResRadioInd*>(None.get())->Indicator, nullptr);
}

TEST_F(Radio, TheInstalledHandOverTakesTimeCellsFromTheirMasks) {
  ASSERT_NE(std::ranges::find(PelMedia(), &PelRadioMedium()), PelMedia().end());
  T.Rows = {{Stations({0})}};
  T.Cols = {{}};
  T.Layer = {Ind("share")};
  T.Build(T.Stat("indCol"));
  EXPECT_TRUE(PelMediaInvolve(T.At(0, 0)));
  EXPECT_EQ(PelMediaIndicator(T.At(0, 0)), Def.Indicators->FindByID("share"));
  EXPECT_EQ(PelMediaLayerVariant(T.At(0, 0)), 1);
  T.CalculateEach();
  const double Each = T.At(0, 0).Value;
  TPelResManager Mgr(&S, S.DataBasedOnList->GetItem(0));
  Mgr.CalculateTable(T.CellPtrs());
  EXPECT_EQ(Mgr.CellsOneByOne, 0);
  EXPECT_EQ(T.At(0, 0).Value, Each);
  EXPECT_NEAR(Each, RefShare(D, {{0}}, false).Value, 1e-12);
  // A by-respondent indicator narrows the cell's cases: the table computation counts the cell
  // over its stations' selection.
  T.Layer = {Ind("spo")};
  T.Build(T.Stat("cntW"));
  T.CalculateEach();
  const double Listeners = T.At(0, 0).Value;
  EXPECT_NEAR(Listeners, Weighted(RefFlags(D, 0, {0}).Keep), 1e-12);
  TPelResManager Mgr2(&S, S.DataBasedOnList->GetItem(0));
  Mgr2.CalculateTable(T.CellPtrs());
  EXPECT_EQ(Mgr2.CellsOneByOne, 0);
  EXPECT_EQ(Mgr2.SelectionsMade, 1);
  EXPECT_NEAR(T.At(0, 0).Value, Listeners, 1e-12);
  // A cell without radio elements is left to the table computation.
  T.Rows = {{T.Margins()}};
  T.Layer = {};
  T.Build(T.Stat("cntW"));
  EXPECT_FALSE(PelMediaInvolve(T.At(0, 0)));
  EXPECT_EQ(PelMediaLayerVariant(T.At(0, 0)), -1);
}

// The filters and time cells read the columns of the record set the cell is based on, over
// its masks and data files: households (3 records) and persons (5) have station columns of the
// same names.
TEST(RadioRecordSets, CellsReadTheRecordSetTheyAreBasedOn) {
  TEnglishSession English;
  TSwRadioSection Radio;
  Radio.DayColumn = "day";
  TSwMediaObject St;
  St.ID = "r01";
  St.Name = "Station r01";
  Radio.Root.Objects = {St};
  // Per record set: "spo", and the quarter-hours 21 and 22 (every other slot is 0).
  struct TData {
    TCol Spo, Q21, Q22;
  };
  const TData Data[2] = {{{1, 0, 0}, {1, 1, 1}, {0, 0, 0}},
                         {{1, 0, 1, M, 1}, {1, 0, 1, 0, 1}, {1, 0, 0, 0, 0}}};
  auto Recset = [](const char* Name, const TData& D) {
    const size_t N = D.Spo.size();
    TSwSurveyWave Wave;
    Wave.Records = static_cast<int32_t>(N);
    Wave.Columns.push_back({"day", TCol(N, 1), {}});
    Wave.Columns.push_back({RadioStationColumn("01", "SPO"), D.Spo, {}});
    for (int S = 1; S <= QuarterSlotCount; ++S)
      Wave.Columns.push_back({RadioStationQuarterColumn("01", S),
                              S == 21   ? D.Q21
                              : S == 22 ? D.Q22
                                        : TCol(N, 0),
                              {cdlfUInt1, cdcfRLE_1_4}});
    return TSwSurveyRecset{Name, {Wave}};
  };
  TOpened<> O{SurveyFileBytes(TwoRecordSetHead() + RadioSectionText(Radio),
                              {Recset("hh", Data[0]), Recset("pers", Data[1])})};
  TPelSurvey& S = *O.Survey;
  ASSERT_EQ(S.DataBasedOnList->Count(), 2);
  TGimRadio& Def = *S.RadioDef();
  // Unweighted: the listeners of "spo" (a person without an answer is left out), and "avgQ",
  // the quarter-hours listened per record over the 96 of the day.
  const double Listeners[2] = {1, 3}, AvgQ[2] = {3.0 / 96 / 3, 4.0 / 96 / 5};
  for (int On = 0; On < 2; ++On)
    for (bool AsTable : {false, true}) {
      SCOPED_TRACE(std::string(On ? "persons" : "households") + (AsTable ? " as a table" : ""));
      TCalcTable T{S};
      T.BasedOn = On;
      T.Weight = nullptr;
      auto Stations = [&] {
        auto E = std::make_unique<TPelResRadioStations>(&S, 0, nullptr);
        E->Stations.push_back(As<TGimRadioStation>(
            Def.RootModule->FindObject(TGimRadioStation::StaticClass(), "r01")));
        return T.Own(std::move(E));
      };
      auto Ind = [&](const char* ID) {
        auto E = std::make_unique<TPelResRadioInd>(&S, 0, nullptr);
        E->Indicator = As<TGimRadioInd>(Def.Indicators->FindByID(ID));
        return T.Own(std::move(E));
      };
      // The listeners selected by the cell, then by the layer.
      T.Rows = {{Stations()}};
      T.Cols = {{Ind("spo")}};
      T.Calculate("cntW", AsTable);
      EXPECT_EQ(T.At(0, 0).Value, Listeners[On]);
      T.Rows = {{}};
      T.Cols = {{}};
      T.Layer = {Stations(), Ind("spo")};
      T.Calculate("cntW", AsTable);
      EXPECT_EQ(T.At(0, 0).Value, Listeners[On]);
      T.Rows = {{Stations()}};
      T.Cols = {{Ind("avgQ")}};
      T.Layer = {};
      T.Calculate("indCol", AsTable);
      ASSERT_TRUE(T.At(0, 0).IsComputable());
      EXPECT_NEAR(T.At(0, 0).Value, AvgQ[On], 1e-12);
    }
}

// A column of many runs (the runs of nobody listening come in pieces of at most eight records)
// is read to its last record, per cell and as a table: "avgQ" of one slot over 3,000 records
// counts every record listened to and leaves out every missing one, as a loop over the values
// does.
TEST(RadioRuns, AColumnOfManyRunsIsReadToItsLastRecord) {
  TEnglishSession English;
  constexpr int N = 3000;
  TCol Q21(N, 0);
  for (int R = 0; R < N; ++R) {
    if (R % 7 == 3 || (R >= 1000 && R < 1040) || R == N - 1) Q21[R] = 1;
    if (R % 97 == 5) Q21[R] = M;
  }
  TSwSurveyWave Wave;
  Wave.Records = N;
  Wave.Columns.push_back({"w", TCol(N, 1), {}});
  Wave.Columns.push_back({"day", TCol(N, 1), {}});
  for (int S = 1; S <= QuarterSlotCount; ++S)
    Wave.Columns.push_back(
        {RadioStationQuarterColumn("01", S), S == 21 ? Q21 : TCol(N, 0), {cdlfUInt1, cdcfRLE_1_4}});
  TOpened<> O{SurveyFileBytes(RadioDefinition(), {TSwSurveyRecset{"resp", {Wave}}})};
  TPelSurvey& S = *O.Survey;
  TGimRadio& Def = *S.RadioDef();
  double Listened = 0, Missing = 0;
  for (double V : Q21) {
    Listened += V == 1;
    Missing += V == M;
  }
  for (bool AsTable : {false, true}) {
    SCOPED_TRACE(AsTable ? "as a table" : "per cell");
    TCalcTable T{S};
    T.Weight = nullptr;
    auto Stations = std::make_unique<TPelResRadioStations>(&S, 0, nullptr);
    Stations->Stations.push_back(
        As<TGimRadioStation>(Def.RootModule->FindObject(TGimRadioStation::StaticClass(), "r01")));
    auto Qs = std::make_unique<TPelResRadioQs>(&S, 0, nullptr);
    Qs->Quarters.set(21);
    auto Ind = std::make_unique<TPelResRadioInd>(&S, 0, nullptr);
    Ind->Indicator = As<TGimRadioInd>(Def.Indicators->FindByID("avgQ"));
    T.Rows = {{T.Own(std::move(Stations))}};
    T.Cols = {{T.Own(std::move(Ind)), T.Own(std::move(Qs))}};
    T.Calculate("indCol", AsTable);
    ASSERT_TRUE(T.At(0, 0).IsComputable());
    EXPECT_EQ(T.At(0, 0).BaseA, N - Missing);
    EXPECT_NEAR(T.At(0, 0).Value, Listened / (N - Missing), 1e-12);
  }
}

}  // namespace
}  // namespace quin
