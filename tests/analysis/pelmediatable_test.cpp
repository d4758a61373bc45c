// Radio and TV time cells computed by the table computation (each cell summed over its case
// mask, the station columns read once per selection) against the per-cell computation, cell by
// cell and field by field: several indicators, quarter-hour, day, place and source selections,
// target groups on the edges and in the layer, weights and none, excluded missing answers,
// total lines and cells that are not computable, over random diaries and viewing panels; and
// the press mean and contact-distribution cells the same way over random reading
// probabilities, with the readers per copy of circulation figures and the costs of effective
// reach among them.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <random>
#include <tuple>

#include "analysis/pelcolstore.h"
#include "analysis/pelinserts.h"
#include "analysis/pelparpress.h"
#include "analysis/pelprices.h"
#include "analysis/pelrespress.h"
#include "analysis/pelresradio.h"
#include "analysis/pelrestv.h"
#include "analysis/pelzkdp.h"
#include "calc_fixture.h"
#include "deflang/rixcodes.h"
#include "surveykit/gimpress.h"
#include "surveykit/gimpressinds.h"
#include "surveykit/gimradio.h"
#include "surveykit/mertv.h"
#include "tools/surveywriter/mediawriter.h"

namespace quin {
namespace {

using namespace quin::test;

// Both computations of the same table; the cells the table computation left to the per-cell
// one must be exactly Apart.
void CompareTables(TCalcTable& Each, TCalcTable& Table, int64_t Apart) {
  Each.CalculateEach();
  EXPECT_EQ(Table.CalculateTable(), Apart);
  ASSERT_EQ(Each.Cells.size(), Table.Cells.size());
  for (size_t I = 0; I < Each.Cells.size(); ++I) {
    SCOPED_TRACE(I);
    ExpectSameCell(*Each.Cells[I], *Table.Cells[I]);
  }
}

// The cells of a medium (elements of class Medium) that only the per-cell computation takes:
// those without exactly one stations and one indicator element (stations on both edges, or a
// total line without them).
int64_t OneByOne(TCalcTable& T, const ClassInfo& Medium, const ClassInfo& Stations,
                 const ClassInfo& Ind) {
  int64_t N = 0;
  for (auto& C : T.Cells)
    N += C->AllElems.FindByClass(Medium) &&
         (C->AllElems.CountByClass(Stations) != 1 || C->AllElems.CountByClass(Ind) != 1);
  return N;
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

// ---- Radio: a random diary of kMediaRecords records in two data files; the second station's
// columns are absent from the second file, the counts of stations are sometimes missing.

constexpr int kMediaRecords = 160;
const char* const kSuffix[3] = {"01", "02", "3"};

std::string RadioSurvey(unsigned Seed) {
  TRandom R(Seed);
  std::vector<std::pair<std::string, TCol>> Cols;
  TCol W, Day, Sex, Edu;
  for (int I = 0; I < kMediaRecords; ++I) {
    W.push_back(R.Weight());
    Day.push_back(R.Pick(1, 7, 5));
    Sex.push_back(R.Pick(1, 2, 5));
    Edu.push_back(R.Pick(1, 3, 8));
  }
  Cols = {{"w", W}, {"day", Day}, {"sex", Sex}, {"edu", Edu}};
  // Each record listens to a favourite station in a block of slots, sometimes to a second
  // one in part of it; a few values are missing.
  std::vector<int> Fav(kMediaRecords), Other(kMediaRecords), Start(kMediaRecords),
      Len(kMediaRecords);
  for (int I = 0; I < kMediaRecords; ++I) {
    Fav[I] = static_cast<int>(R.Pick(0, 3, 0));  // 3: listens to none
    Other[I] = static_cast<int>(R.Pick(0, 2, 0));
    Start[I] = static_cast<int>(R.Pick(1, 90, 0));
    Len[I] = static_cast<int>(R.Pick(1, 12, 0));
  }
  for (int S = 1; S <= QuarterSlotCount; ++S) {
    TCol Rnn(kMediaRecords, 0);
    for (int St = 0; St < 3; ++St) {
      TCol V(kMediaRecords, 0);
      for (int I = 0; I < kMediaRecords; ++I) {
        const bool In = S >= Start[I] && S < Start[I] + Len[I];
        if (In && (Fav[I] == St || (Other[I] == St && S < Start[I] + 2))) V[I] = 1;
        if (R.Chance(1)) V[I] = R.Chance(50) ? M : 7;
        if (St == 1 && I >= kMediaRecords / 2) V[I] = M;
        Rnn[I] += V[I] == 1;
      }
      Cols.emplace_back(RadioStationQuarterColumn(kSuffix[St], S), V);
    }
    TCol Rpl(kMediaRecords), Rso(kMediaRecords);
    for (int I = 0; I < kMediaRecords; ++I) {
      if (R.Chance(2)) Rnn[I] = M;
      Rpl[I] = R.Pick(1, 4, 3);
      Rso[I] = R.Pick(1, 4, 3);
    }
    Cols.emplace_back(RadioQuarterColumn("RNN", S), Rnn);
    Cols.emplace_back(RadioQuarterColumn("RPL", S), Rpl);
    Cols.emplace_back(RadioQuarterColumn("RSO", S), Rso);
  }
  TSwSurveyRecset Resp{"resp", {}};
  for (int F = 0; F < 2; ++F) {
    TSwSurveyWave Wave;
    for (const auto& [Name, V] : Cols) {
      TCol Part(V.begin() + F * kMediaRecords / 2, V.begin() + (F + 1) * kMediaRecords / 2);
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
    Wave.Records = kMediaRecords / 2;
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
      WeightedSurveyHead() + "def data\r\n" + kQuestions + "end;\r\n" + RadioSectionText(Radio),
      {Resp});
}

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
};

class RadioTable : public testing::TestWithParam<TRadioCase> {
 protected:
  TEnglishSession English;
  TOpened<> Opened{RadioSurvey(5)};
  TPelSurvey& S = *Opened.Survey;
  TGimRadio& Def = *S.RadioDef();

  void Shape(TCalcTable& T, const TRadioCase& C) {
    auto Stations = [&](std::vector<int> Which) {
      auto E = std::make_unique<TPelResRadioStations>(&S, 0, nullptr);
      for (int W : Which)
        E->Stations.push_back(As<TGimRadioStation>(Def.RootModule->FindObject(
            TGimRadioStation::StaticClass(), std::string("r") + kSuffix[W])));
      return T.Own(std::move(E));
    };
    auto Ind = [&](const char* ID) {
      auto E = std::make_unique<TPelResRadioInd>(&S, 0, nullptr);
      E->Indicator = As<TGimRadioInd>(Def.Indicators->FindByID(ID));
      return T.Own(std::move(E));
    };
    auto Days = [&](uint8_t Mask) {
      auto E = std::make_unique<TPelResRadioDays>(&S, 0, T.QPar.get());
      E->Days = Mask;
      return T.Own(std::move(E));
    };
    auto Qs = [&](int From, int To) {
      auto E = std::make_unique<TPelResRadioQs>(&S, 0, nullptr);
      for (int Q = From; Q <= To; ++Q) E->Quarters.set(static_cast<size_t>(Q));
      return T.Own(std::move(E));
    };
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
      auto P = std::make_unique<TPelResRadioPlaces>(&S, 0, nullptr);
      P->Places = 0b0101;
      auto So = std::make_unique<TPelResRadioSources>(&S, 0, nullptr);
      So->Sources = 0b0011;
      T.Layer = {Qs(20, 70), T.Own(std::move(P)), T.Own(std::move(So))};
    } else if (C.Layer == 2) {
      T.Layer = {T.Group("edu in [low, mid]"), Days(0b1111100)};
    } else if (C.Layer == 3) {
      T.Layer = {Days(0b0000011), Qs(30, 31)};
    } else if (C.Layer == 4) {
      auto P = std::make_unique<TPelResRadioPlaces>(&S, 0, nullptr);
      P->Places = 0b1011;
      auto So = std::make_unique<TPelResRadioSources>(&S, 0, nullptr);
      So->Sources = 0b0110;
      T.Layer = {T.Own(std::move(P)), T.Own(std::move(So))};
    }
    if (C.Totals) {
      T.Rows.push_back({T.Margins()});
      T.Cols.push_back({T.Margins()});
    }
    T.SPar->ExcludeSysMis = C.Excl;
    if (C.Unweighted) T.Weight = nullptr;
    T.Build(T.Stat(C.Stat));
  }
};

TEST_P(RadioTable, EqualsThePerCellComputation) {
  const TRadioCase& C = GetParam();
  TCalcTable Each(S), Table(S);
  Shape(Each, C);
  Shape(Table, C);
  const int64_t Apart =
      OneByOne(Table, TPelResElemRadio::StaticClass(), TPelResRadioStations::StaticClass(),
               TPelResRadioInd::StaticClass());
  EXPECT_GE(Apart, C.Cross ? 5 : 0);
  EXPECT_LT(Apart * 3, static_cast<int64_t>(Table.Cells.size()));
  CompareTables(Each, Table, Apart);
  // The table holds values, not only cells that cannot be computed.
  int Values = 0;
  for (auto& Cell : Table.Cells) Values += Cell->IsComputable() && Cell->Value != 0;
  if (std::string(C.Stat) != "cntW" && std::string(C.Stat) != "index") {
    EXPECT_GT(Values, 4);
  }
}

// A table of media cells keeps no plan: a second calculation with another indicator in the
// same layout gives that indicator's values.
TEST_F(RadioTable, KeepsNoPlanForMediaCells) {
  TCalcTable Each(S), Table(S);
  for (TCalcTable* T : {&Each, &Table}) Shape(*T, {"indCol", "indCol"});
  std::shared_ptr<TPelTablePlan> Kept;
  EXPECT_FALSE(Table.CalculateKept(Kept));
  EXPECT_EQ(Kept, nullptr);
  auto* Share = As<TGimRadioInd>(Def.Indicators->FindByID("share"));
  auto* AvgQ = As<TGimRadioInd>(Def.Indicators->FindByID("avgQ"));
  for (TCalcTable* T : {&Each, &Table})
    for (int I = 0; I < T->Headers.Count(); ++I)
      if (auto* E = As<TPelResRadioInd>(T->Headers.GetElem(I)); E && E->Indicator == Share)
        E->Indicator = AvgQ;
  EXPECT_FALSE(Table.CalculateKept(Kept));
  Each.CalculateEach();
  for (size_t I = 0; I < Each.Cells.size(); ++I) {
    SCOPED_TRACE(I);
    ExpectSameCell(*Each.Cells[I], *Table.Cells[I]);
  }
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
        TRadioCase{"quarterItemsEstGroupLayer", "est", false, false, 2, false, false, true}),
    [](const testing::TestParamInfo<TRadioCase>& I) { return std::string(I.param.Name); });

// ---- TV: a random panel of respondents and their viewing records.

std::string TVSurvey(unsigned Seed, int N) {
  TRandom R(Seed);
  std::string Resp = "wave,id,w,sex,edu\n", View = "wave,id,st,min,day,q\n";
  auto Csv = [](double V) {
    return V == M ? std::string() : Format("%.17g", {V}, TFormatSettings());
  };
  const double Codes[4] = {1, 2, 7, 255};
  for (int P = 0; P < N; ++P) {
    const int Wave = P < N / 2 ? 1 : 2;
    Resp += std::to_string(Wave) + "," + std::to_string(P + 1) + "," + Csv(R.Weight()) + "," +
            Csv(R.Pick(1, 2, 5)) + "," + Csv(R.Pick(1, 3, 8)) + "\n";
    const int Views = static_cast<int>(R.Pick(0, 5, 0));
    for (int V = 0; V < Views; ++V) {
      const double St = Codes[static_cast<size_t>(R.Pick(0, 3, 0))];
      const double Q = R.Chance(5) ? M : R.Pick(1, 96, 0) + (R.Chance(30) ? 0.3 : 0);
      View += std::to_string(Wave) + "," + std::to_string(P + 1) + "," + Csv(St) + "," +
              Csv(R.Pick(1, 240, 4)) + "," + Csv(R.Pick(1, 7, 4)) + "," + Csv(Q) + "\n";
    }
  }
  const std::string Def =
      "def environ languages = plk, enu; end;\r\n"
      "def survey namespace = ns; id = s1; name = \"Survey\"; wizards = table1d; end;\r\n"
      "def recordset id = resp; name = \"Respondents\";\r\n"
      "  def files colSpec = \"x\"; dataFile = \"y\"; end;\r\n"
      "end;\r\n"
      "def recordset id = view; name = \"Viewing\"; join = id;\r\n"
      "  def files colSpec = \"x\"; dataFile = \"y\"; end;\r\n"
      "end;\r\n"
      "def weights\r\n"
      "  def weight id = wgt; name = \"Weight\"; population = 1000; column = w; end;\r\n"
      "end;\r\n"
      "def waves\r\n"
      "  def wave id = w1; name = \"W1\"; dateStart = 2005/03/07; dateEnd = 2005/03/13; end;\r\n"
      "  def wave id = w2; name = \"W2\"; dateStart = 2005/03/14; dateEnd = 2005/03/20; end;\r\n"
      "end;\r\n"
      "def data\r\n" +
      std::string(kQuestions) +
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
    if (C.Totals) {
      T.Rows.push_back({T.Margins()});
      T.Cols.push_back({T.Margins()});
    }
    T.SPar->ExcludeSysMis = C.Excl;
    if (C.Unweighted) T.Weight = nullptr;
    T.Build(T.Stat(C.Stat));
  }
};

TEST_P(TVTable, EqualsThePerCellComputation) {
  const TTVCase& C = GetParam();
  TCalcTable Each(S), Table(S);
  Shape(Each, C);
  Shape(Table, C);
  const int64_t Apart = OneByOne(Table, TPelResElemTV::StaticClass(),
                                 TPelResTVStations::StaticClass(), TPelResTVInd::StaticClass());
  EXPECT_GE(Apart, C.Cross ? 4 : 0);
  EXPECT_LT(Apart * 3, static_cast<int64_t>(Table.Cells.size()));
  CompareTables(Each, Table, Apart);
  int Values = 0;
  for (auto& Cell : Table.Cells) Values += Cell->IsComputable() && Cell->Value != 0;
  if (C.Layer != 3 && std::string(C.Stat) != "cntW") {
    EXPECT_GT(Values, 4);
  }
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

// ---- Press: random reading probabilities of four titles in two data files (waves): "a"
// Monday to Friday, "b" on Saturday, "c" and "d" without weekdays; a few values are missing
// or outside 0..1 (cases left out), and "d" has no column in the second file. With Fine, more
// records and thousandths for "c" and "d": too many values for the column store to code.
// Distribution data are allowed; circulation figures are given for every title but "d".

std::string PressSurvey(unsigned Seed, bool Fine) {
  const int Records = Fine ? 600 : 120;
  TRandom R(Seed);
  std::vector<std::pair<std::string, TCol>> Cols;
  TCol W, Sex, Edu;
  for (int I = 0; I < Records; ++I) {
    W.push_back(R.Weight());
    Sex.push_back(R.Pick(1, 2, 5));
    Edu.push_back(R.Pick(1, 3, 8));
  }
  Cols = {{"w", W}, {"sex", Sex}, {"edu", Edu}};
  auto Reading = [&](bool HalfAbsent, int Steps = 10) {
    TCol V;
    for (int I = 0; I < Records; ++I) {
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
  auto Title = [](const char* ID, double Code, const char* Days) {
    TSwMediaObject T;
    T.ID = ID;
    T.Name = std::string("Title ") + ID;
    T.HasCode = true;
    T.Code = Code;
    T.Days = Days;
    return T;
  };
  P.Root.Objects = {Title("a", 1, "mon:fri"), Title("b", 2, "sat"), Title("c", 3, ""),
                    Title("d", 4, "")};
  P.HasIndicators = true;
  auto Ind = [](const char* ID, const char* Mask, const char* Numeric) {
    TSwIndicator I;
    I.ID = ID;
    I.Name = std::string(ID) + " name";
    I.ColumnMask = Mask;
    I.Numeric = Numeric;
    return I;
  };
  TSwIndicator Er = Ind("er", "er_*", "");
  Er.IndependentColumns = 1;
  P.Indicators = {Er, Ind("air", "ar_*", "")};
  for (const char* ID : {"ar", "grp", "gi", "cppg", "cpmg", "ar2circ", "ar2sales"})
    P.Indicators.push_back(Ind(ID, "ar_*", "0:1"));
  for (const char* ID : {"reach", "af", "fd", "fdplus", "cppr", "cpmr", "cpper", "cpmer"})
    P.Indicators.push_back(Ind(ID, "", ""));
  return SurveyFileBytes(
      WeightedSurveyHead() + "def data\r\n" + kQuestions + "end;\r\n" + PressSectionText(P),
      {Resp});
}

struct TPressCase {
  const char* Name;
  const char* Stat;
  bool Plan = false;  // an insertion plan in the layer
  bool Excl = false;
  bool Unweighted = false;
  int Layer = 0;  // 0 none, 1 a wave, 2 a target group
  bool Totals = false;
  bool Fine = false;  // reading columns the column store does not code
};

class PressTable : public testing::TestWithParam<TPressCase> {
 protected:
  TEnglishSession English;
  TOpened<> Opened{PressSurvey(7, GetParam().Fine)};
  TPelSurvey& S = *Opened.Survey;
  std::vector<std::unique_ptr<TPelSubElemPressInd>> Chosen;
  std::vector<std::unique_ptr<TPelSubPar>> SubPars;

  // Circulation and sales: "a" on Monday and Tuesday, "b" on Saturday, "c" without weekday.
  PressTable() {
    if (!S.ZKDP) S.ZKDP = std::make_unique<TPelZKDP>(&S);
    const std::tuple<const char*, int, int32_t, int32_t> Figures[] = {
        {"a", dMon, 1200, 900}, {"a", dTue, 800, 700}, {"b", dSat, 2000, 1500}, {"c", -1, 500, 0}};
    for (const auto& [ID, Day, Circ, Sales] : Figures) {
      auto E = std::make_unique<TPelZKDPElem>();
      E->Title = Title(ID);
      E->Wave = S.Waves->GetItem(0);
      if (Day >= 0) E->Day = Title(ID)->GetDayList().FindDay(static_cast<TOrvDay>(Day));
      E->Circulation = Circ;
      E->Sales = Sales;
      S.ZKDP->Entries->Add(std::move(E));
    }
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

  void Shape(TCalcTable& T, const TPressCase& C) {
    using TRecs = std::vector<std::pair<const char*, uint8_t>>;
    auto Titles = [&](const TRecs& Recs) {
      auto E = std::make_unique<TPelResPressTitles>(&S, 0, nullptr);
      for (const auto& [ID, Mask] : Recs)
        E->Titles.push_back({Title(ID), TOrvDaySet::FromBits(Mask)});
      return T.Own(std::move(E));
    };
    auto Ind = [&](const std::string& ID, std::vector<double> Codes) {
      TGimPressIndList& L = S.PressDef()->PressIndicators();
      TGimPressInd* I = nullptr;
      for (int K = 0; K < L.Count(); ++K)
        if (L.GetPressItem(K)->GetID() == ID) I = L.GetPressItem(K);
      EXPECT_NE(I, nullptr) << ID;
      Chosen.push_back(TPelSubElemPressInd::CreateFromInd(I));
      if (!Codes.empty()) {
        Chosen.back()->Codes = std::make_unique<TRixCodeList>();
        for (double X : Codes) Chosen.back()->Codes->Add(std::make_unique<TRixCodeSingle>(X));
      }
      return T.Own(std::make_unique<TPelResPressInd>(&S, Chosen.back().get(), 0, nullptr));
    };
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
    if (C.Totals) {
      T.Rows.push_back({T.Margins()});
      T.Cols.push_back({T.Margins()});
    }
    T.SPar->ExcludeSysMis = C.Excl;
    if (C.Unweighted) T.Weight = nullptr;
    T.Build(T.Stat(C.Stat));
  }
};

// The press cells the table computation leaves to the per-cell one: those of a by-respondent
// indicator, of two titles elements, total lines (no titles or indicator element), and gross
// impressions (based like estimates) when missing answers are excluded.
int64_t PressOneByOne(TCalcTable& T, bool Excl) {
  int64_t N = 0;
  for (auto& C : T.Cells) {
    if (!C->AllElems.FindByClass(TPelResElemPress::StaticClass())) continue;
    const auto* I = As<TPelResPressInd>(C->AllElems.FindByClass(TPelResPressInd::StaticClass()));
    N += !I || I->Sub->Ind->ByResp() || (Excl && C->UsesEstBase()) ||
         C->AllElems.CountByClass(TPelResPressTitles::StaticClass()) != 1 || C->InTotalRow() ||
         C->InTotalCol();
  }
  return N;
}

TEST_P(PressTable, EqualsThePerCellComputation) {
  const TPressCase& C = GetParam();
  TCalcTable Each(S), Table(S);
  Shape(Each, C);
  Shape(Table, C);
  const int64_t Apart = PressOneByOne(Table, C.Excl);
  // The "er" columns and the row of two titles elements at least.
  const auto Inds = static_cast<int64_t>(std::size(kInds));
  EXPECT_GE(Apart, 3 * 8 + Inds * 3 - 3);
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

INSTANTIATE_TEST_SUITE_P(
    Cases, PressTable,
    testing::Values(TPressCase{"indCol", "indCol"}, TPressCase{"indColPlan", "indCol", true},
                    TPressCase{"indRowPlanExclTotals", "indRow", true, true, false, 0, true},
                    TPressCase{"estWaveLayer", "est", false, false, false, 1},
                    TPressCase{"estPlanGroupLayer", "est", true, false, false, 2},
                    TPressCase{"indLayerUnweighted", "indLayer", true, false, true, 1},
                    TPressCase{"indexNoData", "index", false, true, false, 2, true},
                    TPressCase{"indColPlanFine", "indCol", true, false, false, 0, false, true},
                    TPressCase{"estFineGroupLayer", "est", false, false, false, 2, false, true}),
    [](const testing::TestParamInfo<TPressCase>& I) { return std::string(I.param.Name); });

}  // namespace
}  // namespace quin
