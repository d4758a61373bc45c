// The press templates' tables calculated on a survey with reading data, their cells checked
// against plain computations written here from the indicators' formulas: readership, rating
// points, reach and their estimates by titles, target groups and waves; coreadership and the
// structure of the aware by sex; the costs of the price analysis and the values of the media
// plans over prices and insertions; and every kind's tables calculated in every item of their
// layers, each cell holding a value unless the press computations give it none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "analysis/media/pelparprices.h"
#include "analysis/media/pelrespress.h"
#include "analysis/pelgroup.h"
#include "analysis/pelinserts.h"
#include "analysis/pelopt.h"
#include "analysis/pelpargroups.h"
#include "analysis/pelparpress.h"
#include "analysis/pelparquestions.h"
#include "analysis/pelparstats.h"
#include "analysis/pelparwaves.h"
#include "analysis/pelres.h"
#include "analysis/pelresgeneral.h"
#include "base/format.h"
#include "deflang/rixscanner.h"
#include "platform/chart.h"
#include "reports/pelchart.h"
#include "reports/pelrep.h"
#include "reports/pelrepanalysis.h"
#include "reports/pelrepexport.h"
#include "reports/peltable.h"
#include "reports/pelwizpress.h"
#include "surveykit/gimpress.h"
#include "surveykit/gimpressinds.h"
#include "surveykit/merenviron.h"
#include "tests/analysis/presscalc_fixture.h"
#include "tests/reports/table_layers.h"
#include "tests/reports/wiz_fixture.h"
#include "tests/support/tempfolder.h"
#include "tests/support/xlsxread.h"

namespace quin::test {
namespace {

struct TPressTemplatesSurvey {
  TPressCalcData D;
  TEnglishSession English;
  TOpened<> Opened{PressCalcBytes(D, true, "press")};
  TPelSurvey& S = *Opened.Survey;
  TPelWizList L{&S, S.Info->WizEnabled};
};

struct TPressTemplates : TPressTemplatesSurvey, TTemplateAnalysis {
  TPressTemplates() : TTemplateAnalysis(S, L) {}

  TGimPressTitle* Title(const std::string& ID) const { return FindPressTitle(&S, ID); }
};

// ---- Plain references

using TCol = TPressCalcData::TCol;
constexpr int kN = TPressCalcData::N;
constexpr double kPop = 1000;  // the population of the fixture's weight

// One title weekday (or a title without weekdays): its reading probabilities and insertions.
struct TItem {
  const TCol* X;
  int N = 1;
};

// The values of the reading of Items by the records Keep holds, from the formulas: average
// readership (the insertion-weighted mean of a record's probabilities), gross rating points
// (their insertion-weighted sum), reach (one less the chance of no contact) and average
// frequency (contacts over reach, without weights). A probability outside 0..1 leaves the
// record out: of the means for any item, of the contacts only for an item with insertions.
struct TPlain {
  double AR = 0, GRP = 0, Reach = 0, AF = 0;
};
TPlain Plain(const TPressCalcData& D, const std::vector<TItem>& Items,
             const std::vector<int>& Keep = {0, 1, 2, 3, 4, 5}) {
  double MeanBase = 0, AR = 0, GRP = 0, ContactBase = 0, Reach = 0, Contacts = 0, Reached = 0;
  for (int R : Keep) {
    const double W = D.W[static_cast<size_t>(R)];
    bool MeanOk = true, ContactOk = true;
    double Sum = 0, Count = 0, None = 1;
    for (const TItem& I : Items) {
      const double X = (*I.X)[static_cast<size_t>(R)];
      const bool Ok = X >= 0 && X <= 1;
      MeanOk = MeanOk && Ok;
      if (I.N > 0) ContactOk = ContactOk && Ok;
      if (!Ok) continue;
      Sum += I.N * X;
      Count += I.N;
      None *= std::pow(1 - X, I.N);
    }
    if (MeanOk) {
      MeanBase += W;
      GRP += W * Sum;
      AR += W * Sum / Count;
    }
    if (ContactOk) {
      ContactBase += W;
      Reach += W * (1 - None);
      Contacts += Sum;
      Reached += 1 - None;
    }
  }
  return {AR / MeanBase, GRP / MeanBase, Reach / ContactBase, Contacts / Reached};
}

// The weight of the records R for which Has(R) holds.
template <class F>
double WeightOf(const TPressCalcData& D, F&& Has) {
  double S = 0;
  for (int R = 0; R < kN; ++R) S += Has(R) ? D.W[static_cast<size_t>(R)] : 0;
  return S;
}

// Expects the cell at Row and Col to hold Want within a relative Tolerance.
void ExpectCell(const TPelRepElemTable& T, const std::string& Row, const std::string& Col,
                double Want, double Tolerance = 1e-12) {
  SCOPED_TRACE(Row + " / " + Col);
  const TPelRes* Cell = CellAt(T, Row, Col);
  ASSERT_NE(Cell, nullptr);
  ASSERT_TRUE(Cell->IsComputable());
  EXPECT_NEAR(Cell->Value, Want, Tolerance * std::max(1.0, std::fabs(Want)));
}

// ---- Readership

TEST(WizPressCalc, ReadershipOfTitlesByIndicatorsTargetGroupsAndWaves) {
  const TPressCalcData D;
  const std::vector<TItem> A{{&D.Air[0]}, {&D.Air[1]}, {&D.Air[2]}, {&D.Air[3]}, {&D.Air[4]}};
  // The rows: a title on all its days, on one day, and the titles with one issue.
  const std::vector<std::pair<std::string, std::vector<TItem>>> Rows{
      {"Title a", A},
      {"Title a (Wed)", {{&D.Air[2]}}},
      {"Title b (Sat)", {{&D.SatB}}},
      {"Title c", {{&D.ArC}}}};
  // 20, 21: the indicators in the columns, the statistics in the layer: the indicator in the
  // layer's respondents, and its estimate in the population.
  for (int Kind : {20, 21}) {
    SCOPED_TRACE(Kind);
    TPressTemplates F;
    TPelWiz& W = F.Wiz(Kind);
    F.Choose<TPelParPressTitles>(W, "def subpar list = a, b, c; end; end;");
    F.Choose<TPelParPressInds>(W, "def subpar list = ar, grp, reach; end; end;");
    F.Build(W);
    TPelRepElemTable& T = F.Table();
    TPelPar* Stats = FindPar<TPelParStats>(*F.A->Parameters);
    for (int Stat : {0, 2}) {  // "indLayer", "est"
      T.ParSelections->SetSelected(Stats, Stat);
      T.Calculate();
      const double Scale = Stat == 2 ? kPop : 1;
      for (const auto& [Row, Items] : Rows) {
        const TPlain V = Plain(D, Items);
        ExpectCell(T, Row, "ar name", V.AR * Scale);
        if (Stat == 0) ExpectCell(T, Row, "grp name", V.GRP);
        // The contact distributions are kept in single precision.
        ExpectCell(T, Row, "reach name", V.Reach * Scale, 1e-6);
      }
    }
  }
  // 22, 23: the target groups in the columns; 24: the waves; the indicators in the layer.
  struct TCase {
    int Kind;
    std::vector<std::pair<std::string, std::vector<int>>> Cols;  // label, records
  } Cases[] = {
      {22,
       {{"Total", {0, 1, 2, 3, 4, 5}},
        {"Target group 1", {0, 2, 5}},
        {"Target group 2", {1, 3, 4}}}},
      {23, {{"Target group 1", {0, 2, 5}}, {"Target group 2", {1, 3, 4}}}},
      {24, {{"W1", {0, 1, 2}}, {"W2", {3, 4, 5}}}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Kind);
    TPressTemplates F;
    TPelWiz& W = F.Wiz(C.Kind);
    F.Choose<TPelParPressTitles>(W, "def subpar list = a, b, c; end; end;");
    F.Choose<TPelParPressInds>(W, "def subpar list = ar, grp, reach; end; end;");
    if (C.Kind == 24)
      F.Choose<TPelParWaves>(W, "def subpar list = w1; end; def subpar list = w2; end; end;");
    else {
      F.AddGroup(W, 0, "sex = male");
      F.AddGroup(W, C.Kind == 22 ? 1 : 0, "sex = female");
    }
    F.Build(W);
    TPelRepElemTable& T = F.Table();
    TPelPar* Inds = FindPar<TPelParPressInds>(*F.A->Parameters);
    for (int Ind = 0; Ind < 3; ++Ind) {
      SCOPED_TRACE(Ind);
      T.ParSelections->SetSelected(Inds, Ind);
      T.Calculate();
      for (const auto& [Row, Items] : Rows)
        for (const auto& [Col, Keep] : C.Cols) {
          const TPlain V = Plain(D, Items, Keep);
          ExpectCell(T, Row, Col,
                     Ind == 0   ? V.AR
                     : Ind == 1 ? V.GRP
                                : V.Reach,
                     Ind == 2 ? 1e-6 : 1e-12);
        }
    }
  }
  // By hand: title c among the women (records 1, 3 and 4, weights 2, 1.5 and 1).
  EXPECT_NEAR(Plain(D, {{&D.ArC}}, {1, 3, 4}).AR, (2 * 0.3 + 1.5 * 0.1 + 0) / 4.5, 1e-12);
}

// A press table recalculated after a layer change builds its cells in the memory of the
// previous ones: over its layer's indicators back and forth (means, rating points, reach and
// frequency in turn, of titles on all their days and on one), every cell equals a fresh
// table's, to the last bit.
TEST(WizPressCalc, RecalculatingAfterLayerChangesEqualsAFreshTable) {
  auto Table = [](TPressTemplates& F) -> TPelRepElemTable& {
    TPelWiz& W = F.Wiz(24);
    F.Choose<TPelParPressTitles>(W, "def subpar list = a, b, c; end; end;");
    F.Choose<TPelParPressInds>(W, "def subpar list = ar, grp, reach, af; end; end;");
    F.Choose<TPelParWaves>(W, "def subpar list = w1; end; def subpar list = w2; end; end;");
    F.Build(W);
    return F.Table();
  };
  std::vector<std::string> Fresh;
  for (int Ind = 0; Ind < 4; ++Ind) {
    TPressTemplates F;
    TPelRepElemTable& T = Table(F);
    T.ParSelections->SetSelected(FindPar<TPelParPressInds>(*F.A->Parameters), Ind);
    T.Calculate();
    Fresh.push_back(CellsSnapshot(T));
  }
  ASSERT_NE(Fresh[0], Fresh[2]);
  TPressTemplates F;
  TPelRepElemTable& T = Table(F);
  TPelPar* Inds = FindPar<TPelParPressInds>(*F.A->Parameters);
  for (int Ind : {3, 0, 2, 1, 3, 2, 0}) {
    SCOPED_TRACE(Ind);
    T.ParSelections->SetSelected(Inds, Ind);
    T.Calculate();
    EXPECT_EQ(CellsSnapshot(T), Fresh[static_cast<size_t>(Ind)]);
  }
}

TEST(WizPressCalc, CoreadershipAndStructureCountTheAwareOfTitles) {
  const TPressCalcData D;
  auto Aware = [&](int T) {
    return [&D, T](int R) { return D.Awa[T][static_cast<size_t>(R)] == 1; };
  };
  auto Sex = [&](int S) { return [&D, S](int R) { return D.Sex[static_cast<size_t>(R)] == S; }; };
  const double All = WeightOf(D, [](int) { return true; });
  const char* const Titles[] = {"Title a", "Title b", "Title c"};
  // 25: the titles on both edges; by the statistics of the layer.
  {
    TPressTemplates F;
    TPelWiz& W = F.Wiz(25);
    F.Choose<TPelParPressTitles>(W, "def subpar list = a, b, c; end; end;");
    F.Choose<TPelParPressInds>(W, "def subpar list = awa; end; end;");
    F.Build(W);
    TPelRepElemTable& T = F.Table();
    TPelPar* Stats = FindPar<TPelParStats>(*F.A->Parameters);
    for (int Stat = 0; Stat < 4; ++Stat) {  // indRow, indCol, cntW, est
      SCOPED_TRACE(Stat);
      T.ParSelections->SetSelected(Stats, Stat);
      T.Calculate();
      for (int R = 0; R < 3; ++R)
        for (int C = 0; C < 3; ++C) {
          const double Both = WeightOf(D, [&](int X) { return Aware(R)(X) && Aware(C)(X); });
          const double Want = Stat == 0   ? Both / WeightOf(D, Aware(R))
                              : Stat == 1 ? Both / WeightOf(D, Aware(C))
                              : Stat == 2 ? Both
                                          : Both / All * kPop;
          ExpectCell(T, Titles[R], Titles[C], Want);
        }
    }
    // By hand: of those aware of a (records 0, 1, 3 and 5: 7.5), records 1, 3 and 5 know c.
    T.ParSelections->SetSelected(Stats, 0);
    T.Calculate();
    ExpectCell(T, "Title a", "Title c", 6.5 / 7.5);
  }
  // 26, 27: the titles in the columns, the sexes in the rows.
  for (int Kind : {26, 27}) {
    SCOPED_TRACE(Kind);
    TPressTemplates F;
    TPelWiz& W = F.Wiz(Kind);
    F.Choose<TPelParPressTitles>(W, "def subpar list = a, b, c; end; end;");
    F.Choose<TPelParPressInds>(W, "def subpar list = awa; end; end;");
    FindPar<TPelParDefQuestions>(*W.ParList)->Questions = {F.S.Data->FindQuestion("sex", false)};
    F.Build(W);
    TPelRepElemTable& T = F.Table();
    TPelPar* Stats = FindPar<TPelParStats>(*F.A->Parameters);
    // 26 begins with "indCol", 27 with "indRow"; then the other, "cntW", "est" and "index".
    for (int Stat = 0; Stat < 5; ++Stat) {
      SCOPED_TRACE(Stat);
      T.ParSelections->SetSelected(Stats, Stat);
      T.Calculate();
      for (int S = 1; S <= 2; ++S)
        for (int C = 0; C < 3; ++C) {
          const double Both = WeightOf(D, [&](int X) { return Sex(S)(X) && Aware(C)(X); });
          const double OfTitle = Both / WeightOf(D, Aware(C)), OfSex = Both / WeightOf(D, Sex(S));
          const double Want =
              Stat == 0   ? (Kind == 26 ? OfTitle : OfSex)
              : Stat == 1 ? (Kind == 26 ? OfSex : OfTitle)
              : Stat == 2 ? Both
              : Stat == 3 ? Both / All * kPop
                          : All * Both * 100 / (WeightOf(D, Aware(C)) * WeightOf(D, Sex(S)));
          ExpectCell(T, S == 1 ? "Male" : "Female", Titles[C], Want);
        }
    }
  }
}

// ---- Price analysis and media plans

// Prices: a Monday 10 to Friday 50, b 60, c 70; with Plan, insertions: a 3, 1, 1, 2, 1 from
// Monday to Friday, b 2, c 1.
void PricesAndPlan(TPressTemplates& F, TPelWiz& W, bool Plan) {
  F.Choose<TPelParPressTitles>(W, "def subpar list = a, b, c; end; end;");
  W.ParList->SyncAll();
  auto& Prices = static_cast<TPelSubParPrices&>(*FindPar<TPelParPrices>(*W.ParList)->SubPar(0));
  for (int Day = 0; Day < 5; ++Day)
    FindPriceElem(Prices, F.Title("a"), static_cast<TOrvDay>(Day))->SetPrice(10.0 * (Day + 1));
  FindPriceElem(Prices, F.Title("b"), dSat)->SetPrice(60);
  FindPriceElem(Prices, F.Title("c"), dMon)->SetPrice(70);
  if (!Plan) return;
  auto& Inserts =
      static_cast<TPelSubParInsertsPress&>(*FindPar<TPelParInsertsPress>(*W.ParList)->SubPar(0));
  ASSERT_EQ(Inserts.ElemCount(), 7);
  const int ANoi[5] = {3, 1, 1, 2, 1};
  for (int I = 0; I < Inserts.ElemCount(); ++I) {
    TPelSubElemInsertsPress& E = *Inserts.Elem(I);
    E.SetNOI(E.Title() == F.Title("a") ? ANoi[E.Day] : E.Title() == F.Title("b") ? 2 : 1);
  }
}

TEST(WizPressCalc, PriceAnalysisAndMediaPlansAsTheirPlansSumUp) {
  const TPressCalcData D;
  struct TRow {
    std::string Label;
    std::vector<TItem> Items;
    std::vector<double> Prices;  // per item
  };
  auto RowsOf = [&](const int ANoi[5], int BNoi, int CNoi) {
    std::vector<TItem> A;
    std::vector<double> AP;
    for (int Day = 0; Day < 5; ++Day) {
      A.push_back({&D.Air[Day], ANoi[Day]});
      AP.push_back(10.0 * (Day + 1));
    }
    TRow All{"Sub-total", A, AP};
    All.Items.push_back({&D.SatB, BNoi});
    All.Items.push_back({&D.ArC, CNoi});
    All.Prices.push_back(60);
    All.Prices.push_back(70);
    return std::vector<TRow>{All,
                             {"Title a", A, AP},
                             {"Title a (Thu)", {{&D.Air[3], ANoi[3]}}, {40}},
                             {"Title b (Sat)", {{&D.SatB, BNoi}}, {60}},
                             {"Title c", {{&D.ArC, CNoi}}, {70}}};
  };
  // 28: without insertions each title weekday is one insertion; the "Price-list indicators"
  // table.
  {
    TPressTemplates F;
    TPelWiz& W = F.Wiz(28);
    PricesAndPlan(F, W, false);
    F.Build(W);
    TPelRepElemTable& T = F.Table(2);
    T.Calculate();
    const int One[5] = {1, 1, 1, 1, 1};
    for (const TRow& R : RowsOf(One, 1, 1)) {
      SCOPED_TRACE(R.Label);
      double Cost = 0;
      for (double P : R.Prices) Cost += P;
      const TPlain V = Plain(D, R.Items);
      ExpectCell(T, R.Label, "coi name", Cost);
      ExpectCell(T, R.Label, "cpi name", Cost / static_cast<double>(R.Items.size()));
      ExpectCell(T, R.Label, "grp name", V.GRP);
      ExpectCell(T, R.Label, "cppg name", Cost / (V.GRP * 100));
      ExpectCell(T, R.Label, "cpmg name", Cost / (V.GRP * kPop / 1000));
      ExpectCell(T, R.Label, "reach name", V.Reach, 1e-6);
      ExpectCell(T, R.Label, "cppr name", Cost / (V.Reach * 100), 1e-6);
      ExpectCell(T, R.Label, "cpmr name", Cost / (V.Reach * kPop / 1000), 1e-6);
    }
    // By hand: the sub-total costs 10 + 20 + 30 + 40 + 50 + 60 + 70 over seven insertions.
    ExpectCell(T, "Sub-total", "cpi name", 280.0 / 7);
  }
  // 29: the plan's values in its "Media-plan indicators" table; 30: the same in its
  // "Media-plan table", the indicators in its layer.
  const int ANoi[5] = {3, 1, 1, 2, 1};
  const std::vector<TRow> Rows = RowsOf(ANoi, 2, 1);
  const std::vector<std::string> Inds{"noi name", "cpi name", "coi name",  "ar name",
                                      "grp name", "af name",  "reach name"};
  auto Want = [&](const TRow& R, const std::string& Ind) {
    double Noi = 0, Cost = 0;
    for (size_t I = 0; I < R.Items.size(); ++I) {
      Noi += R.Items[I].N;
      Cost += R.Items[I].N * R.Prices[I];
    }
    const TPlain V = Plain(D, R.Items);
    const std::map<std::string, double> Values{
        {"noi name", Noi},   {"cpi name", Cost / Noi}, {"coi name", Cost},     {"ar name", V.AR},
        {"grp name", V.GRP}, {"af name", V.AF},        {"reach name", V.Reach}};
    return Values.at(Ind);
  };
  for (int Kind : {29, 30}) {
    SCOPED_TRACE(Kind);
    TPressTemplates F;
    TPelWiz& W = F.Wiz(Kind);
    PricesAndPlan(F, W, true);
    F.Build(W);
    TPelRepElemTable& T = F.Table(2);
    TPelPar* IndPar = FindPar<TPelParPressInds>(*F.A->Parameters);
    for (size_t I = 0; I < Inds.size(); ++I) {
      if (Kind == 30) T.ParSelections->SetSelected(IndPar, static_cast<int>(I));
      if (Kind == 30 || I == 0) T.Calculate();
      for (const TRow& R : Rows) {
        const bool Single = Inds[I] == "af name" || Inds[I] == "reach name";
        ExpectCell(T, R.Label, Kind == 29 ? Inds[I] : "Insertions (1)", Want(R, Inds[I]),
                   Single ? 1e-6 : 1e-12);
      }
    }
  }
  // By hand: the plan's cost, 3 x 10 + 20 + 30 + 2 x 40 + 50 + 2 x 60 + 70, over 11
  // insertions.
  EXPECT_NEAR(Want(Rows[0], "coi name"), 400, 1e-12);
  EXPECT_NEAR(Want(Rows[0], "noi name"), 11, 1e-12);
}

// ---- Every kind

// What the press computations give a data cell: by-respondent indicators ("awa") count the
// readers of title records without weekdays; the others need one titles element; insertion
// indicators need a media-indicator statistic, means and contacts also take the estimate
// when the indicator has one ("ar", "reach").
bool PressCellHasValue(const TPelRes& Cell) {
  const auto* Ind = ElemOf<TPelResPressInd>(Cell);
  const std::string ID = Ind && Ind->Sub && Ind->Sub->Ind ? Ind->Sub->Ind->GetID() : "";
  const std::string Stat = Cell.Stat ? Cell.Stat->ID() : "";
  const bool MediaStat = Stat == "indLayer" || Stat == "indRow" || Stat == "indCol";
  int Titles = 0;
  bool Days = false;
  for (int I = 0; I < Cell.AllElems.Count(); ++I)
    if (const auto* T = As<TPelResPressTitles>(TPelResElem::ResolveRef(Cell.AllElems.GetItem(I)))) {
      ++Titles;
      for (const TPelTitleDayRec& R : T->Titles) Days = Days || !R.Mask.Empty();
    }
  if (ID == "awa") return !Days;
  if (Titles != 1) return false;
  if (ID == "noi" || ID == "cpi" || ID == "coi") return MediaStat;
  return MediaStat || (Stat == "est" && (ID == "ar" || ID == "reach"));
}

TEST(WizPressCalc, EveryKindCalculatesEveryCellItsComputationsCan) {
  for (int Kind = 20; Kind <= 30; ++Kind) {
    SCOPED_TRACE(Kind);
    TPressTemplates F;
    TPelWiz& W = F.Wiz(Kind);
    if (Kind >= 28) {
      PricesAndPlan(F, W, Kind >= 29);
    } else {
      F.Choose<TPelParPressTitles>(W, "def subpar list = a, b, c; end; end;");
      F.Choose<TPelParPressInds>(W, "def subpar list = awa, ar, reach, noi; end; end;");
    }
    if (auto* Q = FindPar<TPelParDefQuestions>(*W.ParList))
      Q->Questions = {F.S.Data->FindQuestion("sex", false)};
    if (Kind == 22 || Kind == 23) {
      F.AddGroup(W, 0, "sex = male");
      F.AddGroup(W, Kind == 22 ? 1 : 0, "sex = female");
    }
    if (Kind == 24)
      F.Choose<TPelParWaves>(W, "def subpar list = w1; end; def subpar list = w2; end; end;");
    TPelRepElemAnalysis& A = F.Build(W);
    ASSERT_EQ(A.ChildCount(), Kind >= 28 ? 3 : 1);
    int Values = 0, NoData = 0, Limits = 0;
    for (int I = 0; I < A.ChildCount(); ++I) {
      TPelRepElemTable& T = F.Table(I);
      ForEachLayerCalculated(T, [&](const std::string& Where) {
        SCOPED_TRACE(std::to_string(I) + " " + Where);
        ASSERT_GT(T.DataRowCount, 0);
        ASSERT_GT(T.DataColCount, 0);
        for (int R = T.FirstDataRow; R < T.RowCount; ++R) {
          if (RowWithoutCells(T, R)) continue;  // a question's title line
          for (int C = T.FirstDataCol; C < T.ColCount; ++C) {
            SCOPED_TRACE(T.TextAt(T.FirstDataCol - 1, R) + " / " + T.TextAt(C, T.FirstDataRow - 1));
            const TPelRes* Cell = T.CellAt(C, R);
            ASSERT_NE(Cell, nullptr);
            EXPECT_FALSE(Cell->NotDefined);
            EXPECT_FALSE(Cell->Empty);
            ASSERT_NE(ElemOf<TPelResPressInd>(*Cell), nullptr);
            const auto* Opt = ElemOf<TPelResElemOpt>(*Cell);
            if (Opt && Opt->ItemIndex == 1) {
              // The optimiser's limit line: no limit is set.
              EXPECT_EQ(Cell->Value, 0);
              EXPECT_TRUE(T.TextAt(C, R) == "" || T.TextAt(C, R) == "--") << T.TextAt(C, R);
              ++Limits;
            } else if (ElemOf<TPelResMargins>(*Cell)) {
              // A total line shows a base or nothing computed.
              EXPECT_NE(T.TextAt(C, R), "");
            } else if (PressCellHasValue(*Cell)) {
              EXPECT_TRUE(Cell->IsComputable());
              EXPECT_TRUE(std::isfinite(Cell->Value));
              EXPECT_GE(Cell->Value, 0);
              ++Values;
            } else {
              EXPECT_TRUE(Cell->NoData);
              EXPECT_EQ(T.TextAt(C, R), "--");
              ++NoData;
            }
          }
        }
      });
    }
    EXPECT_GT(Values, 0);
    EXPECT_EQ(NoData > 0, Kind < 28);
    EXPECT_EQ(Limits > 0, Kind == 30);
  }
}

// ---- Mixed indicators: top of mind (counting respondents) before average readership (a mean)
// and gross impressions after it. Each cell shows its own indicator's value wherever it is read
// (the page, the text form, the chart and the saved workbook), as the plain computations and a
// table of each indicator alone give it.

// What the page shows where a row crosses a column: the cell's value (NaN when it has none)
// and text, by the row's and the column's labels.
struct TShown {
  double Value;
  std::string Text;
};
using TShownCells = std::map<std::pair<std::string, std::string>, TShown>;

TShownCells ShownCells(const TPelRepElemTable& T) {
  TShownCells Cells;
  for (int R = T.FirstDataRow; R < T.RowCount; ++R)
    for (int C = T.FirstDataCol; C < T.ColCount; ++C) {
      const TPelRes* Cell = T.CellAt(C, R);
      Cells[{T.TextAt(T.FirstDataCol - 1, R), T.TextAt(C, T.FirstDataRow - 1)}] = {
          Cell && Cell->IsComputable() ? Cell->Value : NAN, T.TextAt(C, R)};
    }
  return Cells;
}

// The table of press readership (kind 20) of titles a, b and c by the indicators Inds.
TPelRepElemTable& ReadershipTable(TPressTemplates& F, const std::string& Inds) {
  TPelWiz& W = F.Wiz(20);
  F.Choose<TPelParPressTitles>(W, "def subpar list = a, b, c; end; end;");
  F.Choose<TPelParPressInds>(W, "def subpar list = " + Inds + "; end; end;");
  F.Build(W);
  TPelRepElemTable& T = F.Table();
  T.Calculate();
  return T;
}

TShownCells AloneCells(const std::string& Ind) {
  TPressTemplates F;
  return ShownCells(ReadershipTable(F, Ind));
}

TEST(WizPressCalc, MixedIndicatorsInThePageTextChartAndWorkbook) {
  const TPressCalcData D;
  // Alone: top of mind is the weight of the records naming the title first (codes 1, 2, 3)
  // among all 9; average readership as computed plainly.
  TShownCells Alone;
  for (const char* I : {"tom", "ar", "gi"}) Alone.merge(AloneCells(I));
  const std::vector<TItem> A{{&D.Air[0]}, {&D.Air[1]}, {&D.Air[2]}, {&D.Air[3]}, {&D.Air[4]}};
  const std::pair<std::pair<std::string, std::string>, double> Plains[] = {
      {{"Title a", "tom name"}, (1 + 3) / 9.0},
      {{"Title b", "tom name"}, 2 / 9.0},
      {{"Title c", "tom name"}, 0.5 / 9.0},
      {{"Title a", "ar name"}, Plain(D, A).AR},
      {{"Title a (Wed)", "ar name"}, Plain(D, {{&D.Air[2]}}).AR},
      {{"Title b (Sat)", "ar name"}, Plain(D, {{&D.SatB}}).AR},
      {{"Title c", "ar name"}, Plain(D, {{&D.ArC}}).AR}};
  for (const auto& [Key, V] : Plains) {
    ASSERT_TRUE(Alone.count(Key)) << Key.first << " / " << Key.second;
    EXPECT_NEAR(Alone.at(Key).Value, V, 1e-12) << Key.first << " / " << Key.second;
  }

  TPressTemplates F;
  TPelRepElemTable& T = ReadershipTable(F, "tom, ar, gi");
  const TShownCells Mixed = ShownCells(T);
  // The page: every cell as in the table of its indicator alone; top of mind, which follows no
  // weekday, has no data for a title's days.
  int Values = 0;
  for (const auto& [Key, Cell] : Mixed) {
    SCOPED_TRACE(Key.first + " / " + Key.second);
    auto It = Alone.find(Key);
    if (It == Alone.end()) {
      EXPECT_EQ(Key.second, "tom name");
      EXPECT_EQ(Cell.Text, "--");
      continue;
    }
    EXPECT_EQ(Cell.Text, It->second.Text);
    EXPECT_NE(Cell.Text, "!DEF");
    EXPECT_NEAR(Cell.Value, It->second.Value, 1e-12 * std::max(1.0, std::fabs(Cell.Value)));
    Values += std::isfinite(Cell.Value);
  }
  EXPECT_EQ(Values, 2 + 8 + 8);

  // The numbers the outputs give: percentages of the readers as such, gross impressions in
  // thousands.
  auto Scaled = [&](const std::pair<std::string, std::string>& Key, bool Workbook) {
    const double V = Alone.at(Key).Value;
    if (Key.second == "gi name") return V / 1000;
    return Workbook ? V : 100 * V;  // the workbook keeps the fraction under a percent format
  };
  auto Near = [](double X, double Want) {
    EXPECT_NEAR(X, Want, 1e-12 * std::max(1.0, std::fabs(Want)));
  };

  // The text form, as the page shows the cells and with all digits.
  for (const int Flags : {0, static_cast<int>(kPelTextRaw)}) {
    std::vector<std::string> Lines;
    T.CopyTableAsText(
        Lines, {T.FirstDataCol, T.FirstDataRow, T.VisibleColCount() - 1, T.VisibleRowCount() - 1},
        0, false, kPelTextHeaders | Flags);
    ASSERT_EQ(Lines.size(), 1u);
    std::vector<std::string> Header;
    int Read = 0;
    for (const std::string& Line : Split(Lines[0], "\r\n")) {
      const std::vector<std::string> Cells = Split(Line, "\t");
      if (Cells.size() == 4 && Cells[1] == "tom name") Header = Cells;
      if (Cells.size() != 4 || Cells[0].rfind("Title ", 0) != 0) continue;
      ASSERT_FALSE(Header.empty()) << Lines[0];
      for (size_t C = 1; C < 4; ++C) {
        const std::pair<std::string, std::string> Key{Cells[0], Header[C]};
        SCOPED_TRACE(Key.first + " / " + Key.second + " " + std::to_string(Flags));
        ASSERT_TRUE(Mixed.count(Key));
        if (Flags == 0 || !std::isfinite(Mixed.at(Key).Value)) {
          EXPECT_EQ(Cells[C], Mixed.at(Key).Text);
        } else {
          double V = 0;
          ASSERT_TRUE(TryStrToFloat(Cells[C], V, TFormatSettings())) << Cells[C];
          Near(V, Scaled(Key, false));
        }
        ++Read;
      }
    }
    EXPECT_EQ(Read, 8 * 3);
  }

  // The chart: a series per row, a point per column.
  auto* Chart = static_cast<TPelRepElemChart*>(T.AddChild(New<TPelRepElemChart>(&T, &F.S)));
  TChart Drawn;
  Chart->BuildChart(Drawn, true);
  int Points = 0;
  for (const TChartSeries& Series : Drawn.Series)
    for (const TChartPoint& P : Series.Points) {
      const std::pair<std::string, std::string> Key{Series.Title, P.Label};
      SCOPED_TRACE(Key.first + " / " + Key.second);
      ASSERT_TRUE(Mixed.count(Key));
      if (!std::isfinite(Mixed.at(Key).Value)) continue;
      Near(P.Value, Scaled(Key, false));
      ++Points;
    }
  EXPECT_EQ(Points, Values);

  // The saved workbook read back: the numbers the cells hold, none where they have none.
  TTempFolder Dir;
  const std::string File = Dir.File("Report.xlsx");
  ExportReportToExcel(File, F.Rep, {&T}, {}, false, false, {"Quinview", "Orvsoft"});
  TXlsxReader X(File);
  for (const auto& [Key, Cell] : Mixed) {
    SCOPED_TRACE(Key.first + " / " + Key.second);
    const double V = X.SheetNumber("A1_Table1", Key.first, Key.second);
    if (std::isfinite(Cell.Value))
      Near(V, Scaled(Key, true));
    else
      EXPECT_TRUE(std::isnan(V));
  }
}

}  // namespace
}  // namespace quin::test
