// The press cells checked against plain computations written here from the formulas, over a
// small weighted survey: average readership, gross rating points and impressions and their
// costs from the weekday reading columns, the media-plan values, the circulation figures, the
// contact distributions (reach, frequencies, average frequency and the reach costs) and the
// respondent selection of the by-respondent indicators.
#include "analysis/media/pelrespresscalc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "analysis/media/pelparprices.h"
#include "analysis/media/pelpresspart.h"
#include "analysis/media/pelrespress.h"
#include "analysis/media/pelrespressmedium.h"
#include "analysis/pelinserts.h"
#include "analysis/pelparpress.h"
#include "calc_fixture.h"
#include "deflang/rixcodes.h"
#include "presscalc_fixture.h"
#include "surveykit/gimpress.h"
#include "surveykit/gimpressinds.h"
#include "tools/surveywriter/mediawriter.h"

namespace quin {
namespace {

using namespace quin::test;
using TCol = std::vector<double>;

constexpr int kPressRecords = TPressCalcData::N;
constexpr double kPop = 1000;  // the population of the fixture's weight

// ---- Plain references

bool Present(double X) { return X != M; }

// The probabilities of 0..N contacts of N insertions read with probability X each.
std::vector<double> PlainBinomial(int N, double X) {
  std::vector<double> P(static_cast<size_t>(N) + 1);
  for (int K = 0; K <= N; ++K) {
    double C = 1;
    for (int I = 1; I <= K; ++I) C = C * (N - K + I) / I;
    P[static_cast<size_t>(K)] = C * std::pow(X, K) * std::pow(1 - X, N - K);
  }
  return P;
}

// The distribution of the number of contacts over independent items (reading probability,
// insertions): the convolution of their binomials.
std::vector<double> PlainContacts(const std::vector<std::pair<double, int>>& Items) {
  std::vector<double> D{1};
  for (const auto& [X, N] : Items) {
    const std::vector<double> B = PlainBinomial(N, X);
    std::vector<double> Next(D.size() + B.size() - 1, 0.0);
    for (size_t I = 0; I < D.size(); ++I)
      for (size_t J = 0; J < B.size(); ++J) Next[I + J] += D[I] * B[J];
    D = Next;
  }
  return D;
}

double At(const std::vector<double>& D, int K) {
  return K >= 0 && static_cast<size_t>(K) < D.size() ? D[static_cast<size_t>(K)] : 0;
}

class PressCalc : public testing::Test {
 protected:
  TPressCalcData D;
  TEnglishSession English;
  TOpened<> Opened{PressCalcBytes(D, true)};
  TPelSurvey& S = *Opened.Survey;
  TCalcTable T{S};
  std::vector<std::unique_ptr<TPelSubElemPressInd>> Chosen;
  std::vector<std::unique_ptr<TPelSubPar>> SubPars;

  PressCalc() {
    TPelPressPart& Part = *MakePelPressPart(S);
    if (!Part.ZKDP) Part.ZKDP = std::make_unique<TPelZKDP>(&S);
  }

  TGimPressTitle* Title(const char* ID) {
    return As<TGimPressTitle>(
        S.PressDef()->RootModule->FindObject(TGimPressTitle::StaticClass(), ID));
  }
  TGimPressInd* Ind(const std::string& ID) {
    TGimPressIndList& L = S.PressDef()->PressIndicators();
    for (int I = 0; I < L.Count(); ++I)
      if (L.GetPressItem(I)->GetID() == ID) return L.GetPressItem(I);
    return nullptr;
  }
  // A titles element: each title with its mask ("" for none).
  TPelResElem* Titles(const std::vector<std::pair<const char*, TOrvDaySet>>& Recs) {
    auto E = std::make_unique<TPelResPressTitles>(&S, 0, nullptr);
    for (const auto& [ID, Mask] : Recs) E->Titles.push_back({Title(ID), Mask});
    return T.Own(std::move(E));
  }
  // An indicator element with the chosen codes ("" for the indicator's default) and responses.
  TPelResElem* IndElem(const std::string& ID, const std::vector<double>& Codes = {},
                       const std::vector<const char*>& Responses = {}) {
    TGimPressInd* I = Ind(ID);
    EXPECT_NE(I, nullptr) << ID;
    Chosen.push_back(TPelSubElemPressInd::CreateFromInd(I));
    TPelSubElemPressInd& Sub = *Chosen.back();
    if (!Codes.empty()) {
      Sub.Codes = std::make_unique<TRixCodeList>();
      for (double C : Codes) Sub.Codes->Add(std::make_unique<TRixCodeSingle>(C));
    }
    for (const char* R : Responses) {
      if (!Sub.Resp) Sub.Resp = std::make_unique<TMerResponseList>();
      Sub.Resp->AddChild(OwnedAs<TGimSimpleDataObject>(I->Responses->FindByID(R)->CreateCopy()));
    }
    return T.Own(std::make_unique<TPelResPressInd>(&S, &Sub, 0, nullptr));
  }
  struct TPlanEntry {
    const char* Title;
    TOrvDay Day;
    double Amount;
  };
  TPelResElem* Inserts(const std::vector<TPlanEntry>& Plan) {
    auto Sub = std::make_unique<TPelSubParInsertsPress>(&S, nullptr);
    Sub->AfterConstruction();
    for (const TPlanEntry& P : Plan)
      Sub->Elems->Add(std::make_unique<TPelSubElemInsertsPress>(Title(P.Title), P.Day,
                                                                static_cast<int>(P.Amount)));
    SubPars.push_back(std::move(Sub));
    return T.Own(std::make_unique<TPelResPressInserts>(&S, SubPars.back().get(), 0, nullptr));
  }
  // Prices: a Monday 10 to Friday 50, b Saturday 60, c 70.
  TPelResElem* Prices() {
    auto Sub = std::make_unique<TPelSubParPrices>(&S, nullptr);
    Sub->AfterConstruction();
    for (int Day = 0; Day < 5; ++Day) {
      const double P = 10.0 * (Day + 1);
      Sub->Elems->Add(
          std::make_unique<TPelSubElemPrice>(nullptr, static_cast<TOrvDay>(Day), Title("a"), &P));
    }
    const double PB = 60, PC = 70;
    Sub->Elems->Add(std::make_unique<TPelSubElemPrice>(nullptr, dSat, Title("b"), &PB));
    Sub->Elems->Add(std::make_unique<TPelSubElemPrice>(nullptr, dMon, Title("c"), &PC));
    SubPars.push_back(std::move(Sub));
    return T.Own(std::make_unique<TPelResPressPrices>(&S, SubPars.back().get(), 0, nullptr));
  }
  // One cell: the titles on the row, the indicator on the column, the statistic and Layer in
  // the layer; calculated one by one with a manager.
  TPelRes& Cell(TPelResElem* TitlesElem, TPelResElem* Ind, const char* Stat,
                const std::vector<TPelResElem*>& Layer = {}) {
    auto Tuple = [](TPelResElem* E) {
      return E ? std::vector<TPelResElem*>{E} : std::vector<TPelResElem*>{};
    };
    T.Rows = {Tuple(TitlesElem)};
    T.Cols = {Tuple(Ind)};
    T.Layer = Layer;
    T.Build(T.Stat(Stat));
    T.CalculateEach();
    return T.At(0, 0);
  }
  // The weighted mean of V over the records with a value (V[r] == M for none); Base gets the
  // weight of those records.
  double WeightedMean(const TCol& V, double* Base = nullptr) const {
    double S = 0, B = 0;
    for (int R = 0; R < kPressRecords; ++R)
      if (Present(V[R])) S += V[R] * D.W[R], B += D.W[R];
    if (Base) *Base = B;
    return S / B;
  }
  double WeightOf(const std::vector<int>& Records) const {
    double S = 0;
    for (int R : Records) S += D.W[R];
    return S;
  }
  // Per record, Value of the record when every reading probability of Items is present (and
  // in 0..1), else M.
  TCol PerRecord(const std::vector<const TCol*>& Items,
                 const std::function<double(const std::vector<double>&)>& Value) const {
    TCol Out(kPressRecords);
    for (int R = 0; R < kPressRecords; ++R) {
      std::vector<double> X;
      bool Ok = true;
      for (const TCol* C : Items) {
        Ok = Ok && Present((*C)[R]) && (*C)[R] >= 0 && (*C)[R] <= 1;
        X.push_back((*C)[R]);
      }
      Out[R] = Ok ? Value(X) : M;
    }
    return Out;
  }
};

const TOrvDaySet kNone;
const TOrvDaySet kMon{dMon};

// ---- Mean-type indicators

TEST_F(PressCalc, AverageReadershipIsTheWeightedMeanOfEachRespondentsWeekdayMean) {
  // Title a, Monday to Friday, no plan: each respondent's mean of the five weekday columns;
  // record 4 misses Wednesday and leaves the base.
  const TCol Mean = PerRecord({&D.Air[0], &D.Air[1], &D.Air[2], &D.Air[3], &D.Air[4]},
                              [](const std::vector<double>& X) {
                                double S = 0;
                                for (double V : X) S += V;
                                return S / 5;
                              });
  double Base = 0;
  const double Want = WeightedMean(Mean, &Base);
  TPelRes& C = Cell(Titles({{"a", kNone}}), IndElem("ar"), "indCol");
  ASSERT_TRUE(C.IsComputable());
  EXPECT_NEAR(C.Value, Want, 1e-12);
  EXPECT_NEAR(C.BaseW, Base, 1e-12);
  EXPECT_EQ(C.BaseA, kPressRecords - 1);
  EXPECT_TRUE(C.BaseDiff);
  // The estimate: readers in the population.
  TPelRes& E = Cell(Titles({{"a", kNone}}), IndElem("ar"), "est");
  ASSERT_TRUE(E.IsComputable());
  EXPECT_NEAR(E.Value, Want * kPop, 1e-9);
  EXPECT_NEAR(E.BaseW, Base, 1e-12);
}

TEST_F(PressCalc, PlanIndicatorsWeighReadingByInsertions) {
  // Title a on Monday with 3 insertions and b (Saturday) with 2; b is missing for record 5,
  // which is excluded and handed back in the corrections.
  const TCol Grp = PerRecord({&D.Air[0], &D.SatB},
                             [](const std::vector<double>& X) { return 3 * X[0] + 2 * X[1]; });
  double Base = 0;
  const double GrpMean = WeightedMean(Grp, &Base);
  EXPECT_NEAR(Base, WeightOf({0, 1, 2, 3, 4}), 1e-12);
  const double Cost = 3 * 10 + 2 * 60;
  struct TCase {
    const char* Ind;
    const char* Stat;
    double Want;
  } Cases[] = {
      {"grp", "indCol", GrpMean},
      {"ar", "indCol", GrpMean / 5},  // the insertion-weighted mean: 5 insertions in all
      {"gi", "indCol", GrpMean * kPop},
      {"gi", "indLayer", GrpMean * kPop},
      {"cppg", "indCol", Cost / (GrpMean * 100)},
      {"cpmg", "indCol", Cost / (GrpMean * kPop / 1000)},
  };
  for (const TCase& K : Cases) {
    SCOPED_TRACE(std::string(K.Ind) + " " + K.Stat);
    TPelRes& C = Cell(Titles({{"a", kMon}, {"b", kNone}}), IndElem(K.Ind), K.Stat,
                      {Inserts({{"a", dMon, 3}, {"b", dSat, 2}}), Prices()});
    ASSERT_TRUE(C.IsComputable());
    EXPECT_NEAR(C.Value, K.Want, 1e-9 * std::max(1.0, std::fabs(K.Want)));
    EXPECT_NEAR(C.BaseW, Base, 1e-12);
    EXPECT_EQ(C.BaseA, 5);
    EXPECT_TRUE(C.BaseDiff);
  }
  // The excluded record is handed back to the caller.
  T.Rows = {{Titles({{"a", kMon}, {"b", kNone}})}};
  T.Cols = {{IndElem("grp")}};
  T.Layer = {Inserts({{"a", dMon, 3}, {"b", dSat, 2}})};
  T.Build(T.Stat("indCol"));
  TPelResManager Mgr(&S, S.DataBasedOnList->GetItem(0));
  TPelRes& C = T.At(0, 0);
  C.Calculate(&Mgr);
  TPelFlags Mask(kPressRecords, 1);
  double Count = 0, Weight = 0;
  ASSERT_TRUE(PressMeanValue(C, Mask, Count, Weight));
  EXPECT_EQ(Count, 1);
  EXPECT_EQ(Weight, D.W[5]);
}

TEST_F(PressCalc, ASingleTitleDayWithoutInsertionsCountsOnceExceptForRatingPoints) {
  // One title record on one weekday with 0 insertions: the readership still counts it once,
  // the rating points do not.
  const double Want = WeightedMean(D.Air[0]);
  TPelRes& Ar = Cell(Titles({{"a", kMon}}), IndElem("ar"), "indCol", {Inserts({{"a", dMon, 0}})});
  EXPECT_NEAR(Ar.Value, Want, 1e-12);
  TPelRes& Grp = Cell(Titles({{"a", kMon}}), IndElem("grp"), "indCol", {Inserts({{"a", dMon, 0}})});
  ASSERT_TRUE(Grp.IsComputable());
  EXPECT_EQ(Grp.Value, 0);
  EXPECT_NEAR(Grp.BaseW, WeightOf({0, 1, 2, 3, 4, 5}), 1e-12);
}

TEST_F(PressCalc, MeanCellsThatCannotBeComputed) {
  // An indicator without numeric codes has no value in its columns: every case leaves.
  TPelRes& NoCodes = Cell(Titles({{"c", kNone}}), IndElem("air"), "indCol");
  EXPECT_TRUE(NoCodes.NoData);
  EXPECT_EQ(NoCodes.Value, GimValueNoData);
  // Two titles elements, and a statistic that is no media statistic.
  T.Rows = {{Titles({{"a", kNone}}), Titles({{"c", kNone}})}};
  T.Cols = {{IndElem("ar")}};
  T.Layer = {};
  T.Build(T.Stat("indCol"));
  T.CalculateEach();
  EXPECT_TRUE(T.At(0, 0).NoData);
  TPelRes& Count = Cell(Titles({{"c", kNone}}), IndElem("grp"), "cntW");
  EXPECT_TRUE(Count.NoData);
  // Titles without indicator, or an indicator without titles: the combination is incomplete.
  TPelRes& NoInd = Cell(Titles({{"c", kNone}}), nullptr, "indCol");
  EXPECT_TRUE(NoInd.NotDefined);
  EXPECT_EQ(NoInd.Value, GimValueNotDefined);
  TPelRes& NoTitles = Cell(nullptr, IndElem("ar"), "indCol");
  EXPECT_TRUE(NoTitles.NotDefined);
}

// ---- Plan values

TEST_F(PressCalc, InsertionIndicatorsAreTheirPlanSums) {
  struct TCase {
    const char* Name;
    std::vector<std::pair<const char*, TOrvDaySet>> Titles;
    const char* Ind;
    std::vector<TPlanEntry> Plan;  // none: no plan element
    bool HasPlan;
    double Want;  // M: no data
  } Cases[] = {
      {"one day's price", {{"a", TOrvDaySet{dTue}}}, "cpi", {}, false, 20},
      {"prices over title-weekdays",
       {{"a", TOrvDaySet{dMon, dTue}}, {"c", kNone}},
       "cpi",
       {},
       false,
       (10.0 + 20 + 70) / 3},
      {"cost per insertion",
       {{"a", kMon}, {"b", kNone}},
       "cpi",
       {{"a", dMon, 3}, {"b", dSat, 2}},
       true,
       (3 * 10.0 + 2 * 60) / 5},
      {"no insertions, one day", {{"a", kMon}}, "cpi", {{"a", dMon, 0}}, true, 10},
      {"no insertions, two titles",
       {{"a", kMon}, {"b", kNone}},
       "cpi",
       {{"a", dMon, 0}, {"b", dSat, 0}},
       true,
       M},
      {"insertions", {{"a", kMon}, {"b", kNone}}, "noi", {{"a", dMon, 3}, {"b", dSat, 2}}, true, 5},
      {"one per weekday", {{"a", kNone}}, "noi", {}, false, 5},
      {"cost",
       {{"a", kMon}, {"b", kNone}},
       "coi",
       {{"a", dMon, 3}, {"b", dSat, 2}},
       true,
       3 * 10.0 + 2 * 60},
      {"cost without plan",
       {{"a", kNone}, {"c", kNone}},
       "coi",
       {},
       false,
       10.0 + 20 + 30 + 40 + 50 + 70},
  };
  for (const TCase& K : Cases) {
    SCOPED_TRACE(K.Name);
    std::vector<TPelResElem*> Layer{Prices()};
    if (K.HasPlan) Layer.push_back(Inserts(K.Plan));
    TPelRes& C = Cell(Titles(K.Titles), IndElem(K.Ind), "indCol", Layer);
    if (K.Want == M) {
      EXPECT_TRUE(C.NoData);
      continue;
    }
    ASSERT_TRUE(C.IsComputable());
    EXPECT_NEAR(C.Value, K.Want, 1e-12);
    EXPECT_EQ(C.BaseA, GimValueNoData);
    EXPECT_EQ(C.BaseW, GimValueNoData);
    // A value without respondents: the cell is computed at once.
    EXPECT_TRUE(C.TryDirectValue());
  }
  // No media-indicator statistic, no prices for a cost: no data.
  EXPECT_TRUE(Cell(Titles({{"a", kMon}}), IndElem("noi"), "cntW").NoData);
  EXPECT_TRUE(Cell(Titles({{"a", kMon}}), IndElem("coi"), "indCol").NoData);
}

// ---- Circulation

TEST_F(PressCalc, CirculationIsTheMeanOverTheTitlesWeekdaysSummedOverTitles) {
  TPelRes& None = Cell(Titles({{"a", kNone}}), IndElem("circ"), "indCol");
  EXPECT_TRUE(None.NoData);
  AddCirculation(S, "a", dMon, 100, 10);
  AddCirculation(S, "a", dTue, 200, 30);
  AddCirculation(S, "b", dSat, 80, 8);
  const TOrvDaySet MonTue{dMon, dTue};
  EXPECT_NEAR(Cell(Titles({{"a", MonTue}}), IndElem("circ"), "indCol").Value, 150, 1e-12);
  EXPECT_NEAR(Cell(Titles({{"a", MonTue}}), IndElem("sales"), "indCol").Value, 20, 1e-12);
  EXPECT_NEAR(Cell(Titles({{"a", MonTue}, {"b", kNone}}), IndElem("circ"), "indCol").Value, 230,
              1e-12);
  TPelRes& C = Cell(Titles({{"a", MonTue}}), IndElem("circ"), "indCol");
  EXPECT_EQ(C.BaseW, GimValueNoData);
  // Readers per copy: the circulation over the readers in the population.
  const TCol Mean = PerRecord({&D.Air[0], &D.Air[1]},
                              [](const std::vector<double>& X) { return (X[0] + X[1]) / 2; });
  TPelRes& R = Cell(Titles({{"a", MonTue}}), IndElem("ar2circ"), "indCol");
  ASSERT_TRUE(R.IsComputable());
  EXPECT_NEAR(R.Value, 150 / (WeightedMean(Mean) * kPop), 1e-12);
  TPelRes& RS = Cell(Titles({{"a", MonTue}}), IndElem("ar2sales"), "indCol");
  EXPECT_NEAR(RS.Value, 20 / (WeightedMean(Mean) * kPop), 1e-12);
}

// A cell's text follows its indicator: built anew in the same memory with another indicator
// of the same decimals and given the same value, it shows what a cell of that indicator shows.
TEST_F(PressCalc, ACellsTextFollowsItsIndicator) {
  TPelResElem* TitlesA = Titles({{"a", kNone}});
  TPelResElem* Circ = IndElem("circ");
  T.Rows = {{TitlesA}};
  T.Cols = {{IndElem("noi")}, {Circ}};
  TPelResElem* Stat = T.Stat("indCol");
  T.Build(Stat);
  auto Shown = [](TPelRes& C) {
    C.Value = 1234.5;
    std::string Text;
    double V = 0;
    C.GetDisplayText(Text, V);
    return Text;
  };
  TPelRes& Noi = T.At(0, 0);
  const std::string NoiText = Shown(Noi), CircText = Shown(T.At(0, 1));
  ASSERT_NE(NoiText, CircText);  // "1235" and "1,235"
  std::vector<std::unique_ptr<TPelResElemRef>> Spare;
  Noi.ReleaseRefs(Spare);
  Noi.AddLayerElem(std::make_unique<TPelResElemRef>(Stat));
  Noi.AddRowElem(std::make_unique<TPelResElemRef>(TitlesA));
  Noi.AddColElem(std::make_unique<TPelResElemRef>(Circ));
  EXPECT_EQ(Shown(Noi), CircText);
}

TEST_F(PressCalc, ReadersPerCopyWithoutFiguresReadersOrPopulationHaveNoData) {
  const TOrvDaySet MonTue{dMon, dTue};
  // No circulation entry for the title.
  for (const char* ID : {"ar2circ", "ar2sales"}) {
    SCOPED_TRACE(ID);
    EXPECT_TRUE(Cell(Titles({{"a", MonTue}}), IndElem(ID), "indCol").NoData);
  }
  AddCirculation(S, "a", dMon, 100, 10);
  ASSERT_TRUE(Cell(Titles({{"a", MonTue}}), IndElem("ar2circ"), "indCol").IsComputable());
  // No readers among the cell's cases: record 3 reads none of the days of "a".
  ASSERT_EQ(D.Air[0][3] + D.Air[1][3], 0);
  for (const char* ID : {"ar2circ", "ar2sales"}) {
    SCOPED_TRACE(ID);
    TPelRes& C = Cell(Titles({{"a", MonTue}}), IndElem(ID), "indCol");
    TPelResManager Mgr(&S, S.DataBasedOnList->GetItem(0));
    C.Calculate(&Mgr);
    C.NoData = false;
    TPelFlags Mask(kPressRecords, 0);
    Mask[3] = 1;
    double Count = 0, Weight = 0;
    ASSERT_TRUE(PressMeanValue(C, Mask, Count, Weight));
    EXPECT_TRUE(C.NoData);
    EXPECT_EQ(C.BaseW, D.W[3]);  // the base is there, the readers are not
  }
  // A weight without population.
  S.Weights->FindByID("wgt")->Population = 0;
  for (const char* ID : {"ar2circ", "ar2sales"}) {
    SCOPED_TRACE(ID);
    EXPECT_TRUE(Cell(Titles({{"a", MonTue}}), IndElem(ID), "indCol").NoData);
  }
}

TEST(PressCalcNoDistributionData, CirculationCellsAreNotComputable) {
  TPressCalcData D;
  TEnglishSession English;
  TOpened<> Opened{PressCalcBytes(D, false)};
  TPelSurvey& S = *Opened.Survey;
  ASSERT_TRUE(S.AfterOpen());
  ASSERT_TRUE(PelPressPart(&S));
  ASSERT_EQ(PelPressPart(&S)->ZKDP, nullptr);
  TCalcTable T{S};
  auto Titles = std::make_unique<TPelResPressTitles>(&S, 0, nullptr);
  Titles->Titles.push_back(
      {As<TGimPressTitle>(S.PressDef()->RootModule->FindObject(TGimPressTitle::StaticClass(), "a")),
       {}});
  TPelResElem* TitlesElem = T.Own(std::move(Titles));
  std::vector<std::unique_ptr<TPelSubElemPressInd>> Subs;
  for (const char* ID : {"circ", "ar2circ"}) {
    SCOPED_TRACE(ID);
    TGimPressInd* Ind = As<TGimPressInd>(S.PressDef()->Indicators->FindByID(ID));
    ASSERT_NE(Ind, nullptr);
    Subs.push_back(TPelSubElemPressInd::CreateFromInd(Ind));
    T.Rows = {{TitlesElem}};
    T.Cols = {{T.Own(std::make_unique<TPelResPressInd>(&S, Subs.back().get(), 0, nullptr))}};
    T.Build(T.Stat("indCol"));
    T.CalculateEach();
    EXPECT_FALSE(T.At(0, 0).IsComputable());
  }
  // Readers per copy without circulation data: not defined.
  EXPECT_TRUE(T.At(0, 0).NotDefined);
}

// ---- Contact distributions

TEST_F(PressCalc, ContactDistributionsAreTheConvolutionOfTheTitlesBinomials) {
  // The plan: a on Monday 3 times, b on Saturday twice; record 5 (b missing) is excluded.
  std::vector<std::vector<double>> Dist(kPressRecords);
  std::vector<bool> Kept(kPressRecords);
  for (int R = 0; R < kPressRecords; ++R) {
    Kept[R] = Present(D.SatB[R]);
    if (Kept[R]) Dist[R] = PlainContacts({{D.Air[0][R], 3}, {D.SatB[R], 2}});
  }
  auto Weighted = [&](const std::function<double(const std::vector<double>&)>& F) {
    double S = 0, B = 0;
    for (int R = 0; R < kPressRecords; ++R)
      if (Kept[R]) S += F(Dist[R]) * D.W[R], B += D.W[R];
    return S / B;
  };
  const double Reach = Weighted([](const std::vector<double>& P) { return 1 - At(P, 0); });
  // Reached twice or more (the effective reach of the costs per effective point).
  const double Twice =
      Weighted([](const std::vector<double>& P) { return 1 - At(P, 0) - At(P, 1); });
  const double Cost = 3 * 10 + 2 * 60;
  // The average frequency: contacts over reach, both counted without weights.
  double Contacts = 0, Reached = 0;
  for (int R = 0; R < kPressRecords; ++R)
    if (Kept[R]) {
      Contacts += 3 * D.Air[0][R] + 2 * D.SatB[R];
      Reached += 1 - At(Dist[R], 0);
    }
  struct TCase {
    const char* Ind;
    std::vector<double> Codes;
    const char* Stat;
    double Want;
  } Cases[] = {
      {"reach", {}, "indCol", Reach},
      {"reach", {}, "est", Reach * kPop},
      {"fd", {0, 2}, "indCol", Weighted([](const std::vector<double>& P) {
         return At(P, 0) + At(P, 2);
       })},
      {"fd", {5}, "indCol", Weighted([](const std::vector<double>& P) { return At(P, 5); })},
      {"fdplus", {2}, "indCol", Weighted([](const std::vector<double>& P) {
         return 1 - At(P, 0) - At(P, 1);
       })},
      {"fdplus",
       {2.5},
       "indCol",  // rounded to the even 2
       Weighted([](const std::vector<double>& P) { return 1 - At(P, 0) - At(P, 1); })},
      {"fdplus", {0}, "indCol", 1},
      {"fdplus", {9}, "indCol", 0},
      // Classes below 0 are none: everyone has 0 or more contacts, and no one -1.
      {"fdplus", {-3}, "indCol", 1},
      {"fd", {-1}, "indCol", 0},
      // One class: no contact.
      {"fd", {0}, "indCol", Weighted([](const std::vector<double>& P) { return At(P, 0); })},
      // Classes stop one past the plan's 5 contacts; the codes within them still count.
      {"fd", {1, 1e9}, "indCol", Weighted([](const std::vector<double>& P) { return At(P, 1); })},
      {"af", {}, "indCol", Contacts / Reached},
      {"cppr", {}, "indCol", Cost / (Reach * 100)},
      {"cpmr", {}, "indCol", Cost / (Reach * kPop / 1000)},
      {"cpper", {2}, "indCol", Cost / (Twice * 100)},
      {"cpmer", {2}, "indCol", Cost / (Twice * kPop / 1000)},
  };
  for (const TCase& K : Cases) {
    SCOPED_TRACE(std::string(K.Ind) + " " + K.Stat + " " + std::to_string(K.Codes.size()));
    TPelRes& C = Cell(Titles({{"a", kMon}, {"b", kNone}}), IndElem(K.Ind, K.Codes), K.Stat,
                      {Inserts({{"a", dMon, 3}, {"b", dSat, 2}}), Prices()});
    ASSERT_TRUE(C.IsComputable());
    EXPECT_NEAR(C.Value, K.Want, 2e-6 * std::max(1.0, std::fabs(K.Want)));
    EXPECT_NEAR(C.BaseW, WeightOf({0, 1, 2, 3, 4}), 1e-12);
    EXPECT_EQ(C.BaseA, 5);
    EXPECT_TRUE(C.BaseDiff);
  }
  // The reach costs have no estimate.
  for (const char* Ind : {"cppr", "cpper", "cpmr", "cpmer"}) {
    SCOPED_TRACE(Ind);
    EXPECT_TRUE(Cell(Titles({{"a", kMon}}), IndElem(Ind, {2}), "est", {Prices()}).NoData);
  }
  // Two titles elements, or a statistic that is neither: no data.
  EXPECT_TRUE(Cell(Titles({{"a", kMon}}), IndElem("reach"), "cntW").NoData);
}

// A media plan's table: its contact cells, computed together with those of the same
// distributions, by all respondents and by sex, against the plain distributions. Cells of the
// same classes but other codes, codes between or beyond the classes, and ranges each count
// their own classes.
TEST_F(PressCalc, PlanTableContactCellsEqualThePlainDistributions) {
  // The plan: a on Monday 3 times, b on Saturday twice (5 contacts at most); record 5 (b
  // missing) is excluded.
  std::vector<std::vector<double>> Dist(kPressRecords);
  for (int R = 0; R < kPressRecords; ++R)
    if (Present(D.SatB[R])) Dist[R] = PlainContacts({{D.Air[0][R], 3}, {D.SatB[R], 2}});
  using TShare = std::function<double(const std::vector<double>&)>;
  auto Classes = [](std::vector<int> Of) -> TShare {
    return [Of](const std::vector<double>& P) {
      double S = 0;
      for (int C : Of) S += At(P, C);
      return S;
    };
  };
  auto OrMore = [](int K) -> TShare {
    return [K](const std::vector<double>& P) {
      double S = 1;
      for (int C = 0; C < K; ++C) S -= At(P, C);
      return S;
    };
  };
  struct TColumn {
    const char* Ind;
    std::vector<double> Codes;
    std::pair<double, double> Range;  // added to Codes when not empty
    TShare Share;                     // null: the average frequency
  } Columns[] = {
      {"fd", {0, 2}, {}, Classes({0, 2})},
      {"fd", {1, 2}, {}, Classes({1, 2})},  // the same classes 0 to 3 as {0, 2}
      {"fd", {2}, {}, Classes({2})},
      {"fd", {2.5, 1}, {}, Classes({1})},  // 2.5 is no class
      {"fd", {4}, {1, 2}, Classes({1, 2, 4})},
      {"fd", {1, 1e9}, {}, Classes({1})},  // no class beyond the plan's contacts
      {"fd", {}, {3, 1e300}, Classes({3, 4, 5})},
      {"fdplus", {2}, {}, OrMore(2)},
      {"fdplus", {3}, {}, OrMore(3)},
      {"reach", {}, {}, OrMore(1)},
      {"af", {}, {}, nullptr},
  };
  T.Rows = {{Titles({{"a", kMon}, {"b", kNone}})}};
  for (const char* Sex : {"male", "female"})
    T.Rows.push_back({Titles({{"a", kMon}, {"b", kNone}}), T.Resp("sex", Sex)});
  for (const TColumn& C : Columns) {
    TPelResElem* E = IndElem(C.Ind, C.Codes);
    if (C.Range.first != C.Range.second) {
      TPelSubElemPressInd& Sub = *Chosen.back();
      if (!Sub.Codes) Sub.Codes = std::make_unique<TRixCodeList>();
      Sub.Codes->Add(std::make_unique<TRixCodeRange>(C.Range.first, C.Range.second));
    }
    T.Cols.push_back({E});
  }
  T.Layer = {Inserts({{"a", dMon, 3}, {"b", dSat, 2}})};
  T.Build(T.Stat("indCol"));
  EXPECT_EQ(T.CalculateTable(), 0);
  // The rows' respondents: all, the men (sex 1), the women.
  for (int Row = 0; Row < 3; ++Row)
    for (size_t Col = 0; Col < std::size(Columns); ++Col) {
      const TColumn& K = Columns[Col];
      SCOPED_TRACE("row " + std::to_string(Row) + " column " + std::to_string(Col));
      double Value = 0, Base = 0, Contacts = 0, Reached = 0;
      for (int R = 0; R < kPressRecords; ++R) {
        if (Dist[R].empty() || (Row > 0 && D.Sex[R] != Row)) continue;
        Base += D.W[R];
        Contacts += 3 * D.Air[0][R] + 2 * D.SatB[R];
        Reached += 1 - At(Dist[R], 0);
        if (K.Share) Value += K.Share(Dist[R]) * D.W[R];
      }
      const double Want = K.Share ? Value / Base : Contacts / Reached;
      const TPelRes& C = T.At(Row, static_cast<int>(Col));
      ASSERT_TRUE(C.IsComputable());
      EXPECT_NEAR(C.Value, Want, 2e-6);
      EXPECT_NEAR(C.BaseW, Base, 1e-12);
    }
}

TEST_F(PressCalc, ContactCellsWithoutClassesReachOrPopulationHaveNoData) {
  const std::vector<TPlanEntry> Plan{{"a", dMon, 3}, {"b", dSat, 2}};
  auto Make = [&](TPelResElem* Ind) -> TPelRes& {
    return Cell(Titles({{"a", kMon}, {"b", kNone}}), Ind, "indCol", {Inserts(Plan), Prices()});
  };
  auto Without = [&](const char* ID, bool EmptyList) {
    TPelResElem* E = IndElem(ID);
    if (EmptyList) Chosen.back()->Codes = std::make_unique<TRixCodeList>();
    return E;
  };
  // No chosen codes, as none or as an empty list: no contact class to count.
  for (const char* ID : {"fd", "fdplus", "cpper", "cpmer"})
    for (bool EmptyList : {false, true}) {
      SCOPED_TRACE(std::string(ID) + (EmptyList ? " empty list" : " no list"));
      TPelRes& C = Make(Without(ID, EmptyList));
      EXPECT_TRUE(C.NoData);
      EXPECT_EQ(C.Value, GimValueNoData);
    }
  // Nine contacts or more of a plan of five: no effective reach to pay for.
  EXPECT_TRUE(Make(IndElem("cpper", {9})).NoData);
  EXPECT_TRUE(Make(IndElem("cpmer", {9})).NoData);
  // The costs per mille need the population of the weight.
  S.Weights->FindByID("wgt")->Population = 0;
  EXPECT_TRUE(Make(IndElem("cpmer", {2})).NoData);
  EXPECT_TRUE(Make(IndElem("cpmr")).NoData);
  ASSERT_TRUE(Make(IndElem("cpper", {2})).IsComputable());
}

TEST_F(PressCalc, ReachWithoutPlanIsOneInsertionPerTitleWeekday) {
  // Title c (no weekdays): the reach of one insertion is the reading probability; record 2
  // (missing) is excluded.
  double Base = 0;
  const double Want = WeightedMean(D.ArC, &Base);
  TPelRes& C = Cell(Titles({{"c", kNone}}), IndElem("reach"), "indCol");
  EXPECT_NEAR(C.Value, Want, 1e-7);
  EXPECT_NEAR(C.BaseW, Base, 1e-12);
  // Title a on its five weekdays: not reached on any of them.
  const TCol AReach = PerRecord({&D.Air[0], &D.Air[1], &D.Air[2], &D.Air[3], &D.Air[4]},
                                [](const std::vector<double>& X) {
                                  double None = 1;
                                  for (double V : X) None *= 1 - V;
                                  return 1 - None;
                                });
  EXPECT_NEAR(Cell(Titles({{"a", kNone}}), IndElem("reach"), "indCol").Value, WeightedMean(AReach),
              1e-6);
  // A respondent who reads with probability 0.5 adds half of his weight.
  T.Rows = {{Titles({{"c", kNone}})}};
  T.Cols = {{IndElem("reach")}};
  T.Layer = {};
  T.Build(T.Stat("indCol"));
  TPelResManager Mgr(&S, S.DataBasedOnList->GetItem(0));
  TPelRes& One = T.At(0, 0);
  One.Calculate(&Mgr);
  TPelFlags Mask(kPressRecords, 0);
  Mask[0] = 1;
  ASSERT_EQ(D.ArC[0], 0.5);
  double Count = 0, Weight = 0;
  ASSERT_TRUE(PressDistributionValue(One, Mask, Count, Weight));
  EXPECT_EQ(One.Value, 0.5 * D.W[0]);
  EXPECT_EQ(One.BaseW, D.W[0]);
  EXPECT_EQ(Count, 0);
}

TEST_F(PressCalc, TheManagerPreparesTheDistributionsOfThePlansCounts) {
  // Several classes: the distributions of the plan's counts, once per table; one class needs
  // only the reading probabilities.
  for (const char* Ind : {"fd", "reach"}) {
    SCOPED_TRACE(Ind);
    T.Rows = {{Titles({{"a", kMon}, {"b", kNone}})}};
    T.Cols = {{IndElem(Ind, {0, 2})}};
    T.Layer = {Inserts({{"a", dMon, 3}, {"b", dSat, 2}})};
    T.Build(T.Stat("indCol"));
    TPelResManager Mgr(&S, S.DataBasedOnList->GetItem(0));
    T.At(0, 0).Calculate(&Mgr);
    const TPelPressContext& P = PelPressContext(Mgr);
    ASSERT_EQ(P.PressTitles.size(), 2u);
    const bool Several = std::string(Ind) == "fd";
    EXPECT_EQ(P.PressContactsDone(TPelPressContext::PressSlot(0, 1), 3), Several);
    EXPECT_EQ(P.PressContactsDone(TPelPressContext::PressSlot(1, 6), 2), Several);
    EXPECT_FALSE(P.PressContactsDone(TPelPressContext::PressSlot(0, 2), 3));
  }
}

TEST_F(PressCalc, ContactClassesStopAtTheContactsThatCanBeCounted) {
  // A code list reaching to the largest code asks for no more classes than the plan's
  // contacts: "2 or more" of two insertions.
  TPelResElem* IndE = IndElem("fdplus");
  auto& Sub = *Chosen.back();
  Sub.Codes = std::make_unique<TRixCodeList>();
  Sub.Codes->Add(std::make_unique<TRixCodeRange>(2, 1e300));
  TPelRes& C = Cell(Titles({{"b", kNone}}), IndE, "indCol", {Inserts({{"b", dSat, 2}})});
  double S = 0, B = 0;
  for (int R = 0; R < kPressRecords; ++R)
    if (Present(D.SatB[R])) S += D.SatB[R] * D.SatB[R] * D.W[R], B += D.W[R];
  EXPECT_NEAR(C.Value, S / B, 1e-7);
  TPelRes& FD =
      Cell(Titles({{"b", kNone}}), IndElem("fd", {1e9}), "indCol", {Inserts({{"b", dSat, 2}})});
  ASSERT_TRUE(FD.IsComputable());
  EXPECT_EQ(FD.Value, 0);
}

// ---- Respondent selection

TEST_F(PressCalc, ByRespondentIndicatorsKeepTheReadersOfTheTitles) {
  const TOrvDaySet Tue{dTue};
  struct TCase {
    const char* Name;
    std::vector<std::pair<const char*, TOrvDaySet>> Titles;
    const char* Ind;
    std::vector<double> Codes;
    std::vector<const char*> Responses;
    std::vector<int> Kept;  // empty with NoData: no data
    bool NoData;
  } Cases[] = {
      // Shared columns holding the codes of the titles read.
      {"shared a", {{"a", kNone}}, "tom", {}, {}, {0, 5}, false},
      {"shared b c", {{"b", kNone}, {"c", kNone}}, "tom", {}, {}, {1, 2}, false},
      // A column per title, the reading code 1.
      {"own a", {{"a", kNone}}, "er", {}, {}, {0, 2}, false},
      {"own a b", {{"a", kNone}, {"b", kNone}}, "er", {}, {}, {0, 2, 3, 4}, false},
      // Chosen parameter codes.
      {"codes", {{"a", kNone}}, "nir", {3, 4, 5}, {}, {1, 2, 4}, false},
      // Reading by weekday: a day's response counts only on the days of the record's mask.
      {"rdw all days", {{"a", kNone}}, "rdw", {}, {"mon", "sat"}, {0, 1, 2, 5}, false},
      {"rdw Monday", {{"a", kMon}}, "rdw", {}, {"mon", "sat"}, {0, 2, 5}, false},
      {"rdw Tuesday", {{"a", Tue}}, "rdw", {}, {"mon", "sat"}, {}, false},
      // An indicator without weekdays on a record with a mask: no data.
      {"days", {{"a", kMon}}, "er", {}, {}, {}, true},
  };
  for (const TCase& K : Cases) {
    SCOPED_TRACE(K.Name);
    TPelRes& C = Cell(Titles(K.Titles), IndElem(K.Ind, K.Codes, K.Responses), "cntW");
    if (K.NoData) {
      EXPECT_TRUE(C.NoData);
      continue;
    }
    ASSERT_TRUE(C.IsComputable());
    EXPECT_NEAR(C.Value, WeightOf(K.Kept), 1e-12);
  }
  // A column share: the readers among all respondents.
  TPelRes& P = Cell(Titles({{"a", kNone}}), IndElem("er"), "pctCol");
  EXPECT_NEAR(P.Value, WeightOf({0, 2}) / WeightOf({0, 1, 2, 3, 4, 5}), 1e-12);
}

// ---- The table computation

// The table computation takes the mean and reach cells and leaves the cells of a
// by-respondent indicator to the cell computation; the values are the same.
TEST_F(PressCalc, TablesCountByRespondentCellsOverTheirTitlesSelections) {
  T.Rows = {{Titles({{"a", kNone}, {"b", kNone}})}, {Titles({{"a", kMon}, {"b", kNone}})}};
  T.Cols = {{IndElem("ar")}, {IndElem("grp")}, {IndElem("reach")}, {IndElem("er")}};
  T.Layer = {};
  T.Build(T.Stat("indCol"));
  T.CalculateEach();
  std::vector<double> Each;
  for (auto& C : T.Cells) Each.push_back(C->Value);
  TPelResManager Mgr(&S, S.DataBasedOnList->GetItem(0));
  const std::vector<TPelRes*> Cells = T.CellPtrs();
  Mgr.CalculateTable(Cells);
  // The "er" cell of a title on Monday has no data ("er" does not follow the weekday): it is
  // computed alone.
  EXPECT_EQ(Mgr.CellsOneByOne, 1);
  for (size_t I = 0; I < Cells.size(); ++I) EXPECT_EQ(Cells[I]->Value, Each[I]) << I;
}

// The selections and means of a cell read the columns of the record set the cell is based
// on, over its masks: households and persons have reading columns of the same names.
TEST(PressCalcRecordSets, CellsReadTheRecordSetTheyAreBasedOn) {
  TEnglishSession English;
  TSwPressSection P;
  P.Root.Objects = {SwCodedObject("a", "Title a", 1)};
  P.HasIndicators = true;
  TSwIndicator Er = PressCalcInd("er", "er_*");
  Er.IndependentColumns = 1;
  P.Indicators = {Er, PressCalcInd("ar", "ar_*", "0:1"), PressCalcInd("reach")};
  TOpened<> O{SurveyFileBytes(
      TwoRecordSetHead() + PressSectionText(P),
      {ParseSurveyCsv("hh", "wave,er_a,ar_a\n1,1,0.5\n1,1,0.5\n1,1,0.5\n"),
       ParseSurveyCsv("pers", "wave,er_a,ar_a\n1,1,0.2\n1,0,0.4\n1,,\n1,1,1\n1,0,0\n")})};
  TPelSurvey& S = *O.Survey;
  ASSERT_EQ(S.DataBasedOnList->Count(), 2);
  TGimPress& Press = *S.PressDef();
  // Unweighted: the readers ("er" is 1) and the mean reading probability ("ar", and the reach
  // of one insertion). Households all read with 0.5; two persons read, and the mean of the
  // persons is that of 0.2, 0.4, 1 and 0 (one has no value).
  const double Readers[2] = {3, 2}, Mean[2] = {0.5, 0.4};
  std::vector<std::unique_ptr<TPelSubElemPressInd>> Subs;
  for (int On = 0; On < 2; ++On)
    for (bool AsTable : {false, true}) {
      SCOPED_TRACE(std::string(On ? "persons" : "households") + (AsTable ? " as a table" : ""));
      TCalcTable T{S};
      T.BasedOn = On;
      T.Weight = nullptr;
      auto Titles = [&] {
        auto E = std::make_unique<TPelResPressTitles>(&S, 0, nullptr);
        E->Titles.push_back(
            {As<TGimPressTitle>(Press.RootModule->FindObject(TGimPressTitle::StaticClass(), "a")),
             {}});
        return T.Own(std::move(E));
      };
      auto Ind = [&](const char* ID) {
        Subs.push_back(
            TPelSubElemPressInd::CreateFromInd(As<TGimPressInd>(Press.Indicators->FindByID(ID))));
        return T.Own(std::make_unique<TPelResPressInd>(&S, Subs.back().get(), 0, nullptr));
      };
      // The readers selected by the cell, then by the layer.
      T.Rows = {{Titles()}};
      T.Cols = {{Ind("er")}};
      T.Calculate("cntW", AsTable);
      EXPECT_EQ(T.At(0, 0).Value, Readers[On]);
      T.Rows = {{}};
      T.Cols = {{}};
      T.Layer = {Titles(), Ind("er")};
      T.Calculate("cntW", AsTable);
      EXPECT_EQ(T.At(0, 0).Value, Readers[On]);
      T.Rows = {{Titles()}};
      T.Cols = {{Ind("ar")}, {Ind("reach")}};
      T.Layer = {};
      T.Calculate("indCol", AsTable);
      EXPECT_NEAR(T.At(0, 0).Value, Mean[On], 1e-12);
      EXPECT_NEAR(T.At(0, 1).Value, Mean[On], 1e-7);
    }
}

TEST(PressRounding, HalvesGoToTheEvenNumber) {
  const std::pair<double, double> Cases[] = {{0.5, 0}, {1.5, 2},  {2.5, 2},   {2.4, 2},
                                             {2.6, 3}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
                                             {3.0, 3}, {-2.6, -3}};
  for (const auto& [X, Want] : Cases) EXPECT_EQ(PressRoundHalfEven(X), Want) << X;
}

}  // namespace
}  // namespace quin
