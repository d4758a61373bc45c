// Media analyses built from their templates on the demonstration survey the build writes, as
// the desktop builds them: a press readership table with the reach, a radio table of the
// share of listening by quarter-hours and a TV table by days of the week. Their cells are
// checked against plain sums over the generator's own reading, listening and viewing data;
// each table's chart is drawn as the report window draws it, and the analyses are exported to
// a workbook whose cells read back the same sums. The saved television report of the survey is
// checked likewise in every item of its layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>

#include "analysis/media/pelrestv.h"
#include "analysis/pelparmedia.h"
#include "analysis/pelparpress.h"
#include "analysis/pelparradio.h"
#include "analysis/pelres.h"
#include "analysis/pelresgeneral.h"
#include "analysis/pelsurvey.h"
#include "base/format.h"
#include "base/langmanager.h"
#include "base/orvstreams.h"
#include "base/text.h"
#include "deflang/rixscanner.h"
#include "platform/jpeg.h"
#include "reports/pelchart.h"
#include "reports/pelrep.h"
#include "reports/pelrepanalysis.h"
#include "reports/pelrepexport.h"
#include "reports/peltable.h"
#include "reports/pelwiz.h"
#include "surveykit/gimwaves.h"
#include "surveykit/gimweights.h"
#include "tests/analysis/survey_files.h"
#include "tests/platform/jpegdecode.h"
#include "tests/reports/report_fixture.h"
#include "tests/reports/table_layers.h"
#include "tests/support/demomedia_sums.h"
#include "tests/support/tempfolder.h"
#include "tests/support/xlsxread.h"
#include "tools/demosurvey/demosurvey.h"

namespace quin::test {
namespace {

const TDemoData& Data() {
  static const TDemoData D(QUIN_DEMO_DIR);
  return D;
}

// The demonstration survey opened on the desktop, and a report of analyses built from media
// templates.
struct TDemoTemplates {
  TEnglishSession English;
  std::unique_ptr<TPelSurvey> S;
  std::unique_ptr<TPelRep> Rep;
  TDemoTemplates() {
    const std::string Path = std::string(QUIN_DEMO_SURVEYS) + "/Guest/" + kDemoSurveyFileName;
    S = New<TPelSurvey>(Path, 0);
    S->LoadFromFile(Path);
    S->AfterOpen();
    Rep = std::make_unique<TPelRep>(S.get());
  }
  // An analysis of the template Kind with the parameters of their classes read from their
  // bodies ("def subpar ... end; end;"); its first table calculated.
  TPelRepElemTable& Build(int Kind,
                          const std::vector<std::pair<const ClassInfo*, std::string>>& Pars) {
    const TPelWizClass* Class = FindWizClass(Kind);
    EXPECT_NE(Class, nullptr);
    std::unique_ptr<TPelWiz> W = Class->Create(S.get());
    EXPECT_TRUE(W->AcceptsMode(0));
    W->BasedOn = S->DataBasedOnList->GetItem(0);
    W->Weight = S->Weights->FindByID("wgt");
    for (const auto& [ParClass, Body] : Pars) {
      TPelPar* P = W->ParList->FindByClass(*ParClass, true);
      EXPECT_NE(P, nullptr) << ParClass->Name;
      if (!P) continue;
      TOrvMsgList Msgs{0, 0};
      auto Sc = New<TRixScanner>(Body, &Msgs);
      Sc->NextToken();
      P->ReadBody(*Sc, S.get());
      EXPECT_EQ(Msgs.Count(), 0) << Body;
    }
    W->ParList->SyncAll();
    auto* A = static_cast<TPelRepElemAnalysis*>(
        Rep->Root()->AddChild(New<TPelRepElemAnalysis>(Rep->Root(), S.get())));
    A->FillFromWiz(*W);
    auto& T = *As<TPelRepElemTable>(A->Child(0));
    T.Calculate();
    return T;
  }
};

// The saved demonstration report Name (without ".zor") read into Rep; the messages of the
// reading in Msgs.
void LoadSavedReport(TPelRep& Rep, const std::string& Name, TOrvMsgList& Msgs) {
  TFileStream Stream(std::string(QUIN_DEMO_DIR) + "/reports/" + Name + ".zor",
                     fmOpenRead | fmShareDenyWrite);
  Rep.LoadFromStream(Stream, &Msgs);
}

// The first element of the class E in Rep's tree, or null.
template <class E>
E* FirstElem(TPelRep& Rep) {
  const auto Elems = Rep.Tree->CreateElemList();
  for (int I = 0; I < Elems->Count(); ++I)
    if (auto* Found = As<E>(Elems->GetItem(I))) return Found;
  return nullptr;
}

// A cell expected: its row and column labels and the plain sum.
struct TExpected {
  std::string Row, Col;
  double Value;
  double Tolerance = 1e-12;
};

TEST(DemoMediaTemplates, TablesChartsAndWorkbookAsTheGeneratedDataSumUp) {
  TDemoTemplates F;
  const TDemoData& D = Data();
  std::vector<TPelRepElemTable*> Tables;
  std::vector<std::vector<TExpected>> Want;

  // Press readership (kind 20): Kurier Poranny on its five days and on Monday, and Zdrowie
  // Dziś, a monthly without days, by reach, average readership and rating points.
  Tables.push_back(&F.Build(
      20, {{&TPelParPressTitles::StaticClass(), "def subpar list = kp, zd; end; end;"},
           {&TPelParPressInds::StaticClass(), "def subpar list = reach, ar, grp; end; end;"}}));
  {
    std::vector<TExpected> E;
    for (const auto& [Row, Titles] :
         std::vector<std::pair<std::string, std::vector<std::pair<std::string, int>>>>{
             {"Kurier Poranny", {{"kp", 0x1F}}},
             {"Kurier Poranny (Mon)", {{"kp", 0x01}}},
             {Cp1250("Zdrowie Dziś"), {{"zd", 0}}}}) {
      const TPressValues V = PressValues(D, Titles);
      // The contact distributions are kept in single precision.
      E.push_back({Row, "Reach", V.Reach, 1e-7});
      E.push_back({Row, "AR", V.AR});
      E.push_back({Row, "GRP", V.GRP});
    }
    Want.push_back(E);
  }

  // Radio listening by quarters (kind 16): two stations by the hours from 06:00 to 07:59,
  // the share of listening.
  Tables.push_back(&F.Build(
      16, {{&TPelParRadioStations::StaticClass(), "def subpar list = r01, r03; end; end;"},
           {&TPelParRadioQs::StaticClass(), "def subpar list = Q25, Q29; segSize = 4; end; end;"},
           {&TPelParRadioInds::StaticClass(), "def subpar list = share; end; end;"}}));
  {
    std::vector<TExpected> E;
    for (const auto& [Row, Station] : std::vector<std::pair<std::string, size_t>>{
             {"Radio Fala", 0}, {Cp1250("Radio Wiadomości"), 2}})
      for (const auto& [Col, First] :
           std::vector<std::pair<std::string, int>>{{"06:00 - 06:59", 25}, {"07:00 - 07:59", 29}})
        E.push_back({Row, Col, D.Share({Station}, {First, First + 1, First + 2, First + 3})});
    Want.push_back(E);
  }

  // TV audience by days of the week (kind 39): three stations on Mondays and Saturdays of both
  // waves, the average rating.
  Tables.push_back(&F.Build(
      39, {{&TPelParTVStations::StaticClass(), "def subpar list = tv1, tvn, kid; end; end;"},
           {&TPelParTVDays::StaticClass(), "def subpar list = mon, sat; end; end;"},
           {&TPelParTVInds::StaticClass(), "def subpar list = amr; end; end;"}}));
  {
    std::vector<TExpected> E;
    for (const auto& [Row, Code] : std::vector<std::pair<std::string, int>>{
             {"Jedynka", 1}, {Cp1250("Kanał Nowy"), 3}, {"Bajka", 6}})
      for (const auto& [Col, Mask] :
           std::vector<std::pair<std::string, int>>{{"Monday", 0x01}, {"Saturday", 0x20}})
        E.push_back({Row, Col, TVValues(D, {Code}, -1, Mask).Amr});
    Want.push_back(E);
  }
  // By hand: a Monday in each wave's diary week.
  EXPECT_EQ(DiaryDays(-1, 0x01), 2);

  // The tables' cells.
  for (size_t T = 0; T < Tables.size(); ++T)
    for (const TExpected& E : Want[T]) {
      SCOPED_TRACE(std::to_string(T) + " " + E.Row + " / " + E.Col);
      const TPelRes* Cell = CellAt(*Tables[T], E.Row, E.Col);
      ASSERT_NE(Cell, nullptr);
      ASSERT_TRUE(Cell->IsComputable());
      EXPECT_GT(E.Value, 0);
      EXPECT_NEAR(Cell->Value, E.Value, E.Tolerance);
    }

  // Each table's chart, drawn as the report window draws it.
  std::vector<TPelRepElem*> Exported;
  for (TPelRepElemTable* T : Tables) {
    SCOPED_TRACE(T->GetFullCaption());
    auto* Chart = static_cast<TPelRepElemChart*>(T->AddChild(New<TPelRepElemChart>(T, F.S.get())));
    TBitmap B;
    ASSERT_TRUE(jpegtest::Decode(Chart->RenderJpeg(686, 387, kChartJpegQuality), B));
    EXPECT_EQ(B.Width, 686);
    EXPECT_EQ(B.Height, 387);
    std::set<TColor> Colours;
    for (int Y = 0; Y < B.Height; Y += 7)
      for (int X = 0; X < B.Width; X += 7) Colours.insert(B.Pixel(X, Y));
    EXPECT_GT(Colours.size(), 10u);
    Exported.push_back(T);
    Exported.push_back(Chart);
  }

  // The workbook: each table's sheet holds the same numbers.
  TTempFolder Dir;
  const std::string File = Dir.File("Report.xlsx");
  ExportReportToExcel(File, *F.Rep, Exported, {}, false, true, {"Quinview", "Orvsoft"});
  TXlsxReader X(File);
  const std::vector<std::string> Sheets = X.Query("xl/workbook.xml", "//x:sheet/@name");
  for (size_t T = 0; T < Tables.size(); ++T) {
    const std::string Sheet = "A" + std::to_string(T + 1) + "_Table1";
    ASSERT_NE(std::find(Sheets.begin(), Sheets.end(), Sheet), Sheets.end()) << Sheet;
    EXPECT_NE(std::find(Sheets.begin(), Sheets.end(), "A" + std::to_string(T + 1) + "T1_Chart1"),
              Sheets.end());
    for (const TExpected& E : Want[T]) {
      SCOPED_TRACE(Sheet + " " + E.Row + " / " + E.Col);
      EXPECT_NEAR(X.SheetNumber(Sheet, Cp1250ToUtf8(E.Row), Cp1250ToUtf8(E.Col)), E.Value,
                  std::max(E.Tolerance, 1e-9));
    }
  }
}

// The saved report "Television stations" as an analyst opens it: in every item of its layers
// (weekdays and weekends of each wave) the rating, share and time viewed of the stations and of
// their sub-total are the plain sums over the generated viewing records, and the chart shows
// the stations' figures without the sub-total. These per-day figures
// divide by the days of the wave on the chosen weekdays: each wave is the one week of the
// viewing diary, a date for each weekday.
TEST(DemoMediaTemplates, SavedTelevisionReportInEveryLayerAsTheViewingRecordsSumUp) {
  TDemoTemplates F;
  const TDemoData& D = Data();
  ASSERT_EQ(F.S->Waves->Count(), 2);
  for (int W = 0; W < 2; ++W) {
    // The wave's dates by weekday (the date 0 is 30 December 1899).
    using namespace std::chrono;
    const TGimWave& Wave = *F.S->Waves->GetItem(W);
    int Dates[8] = {};
    for (double Day = Wave.StartDate; Day <= Wave.EndDate; ++Day)
      ++Dates[weekday(sys_days(1899y / December / 30) + days(int(Day))).iso_encoding()];
    for (int Weekday = 1; Weekday <= 7; ++Weekday)
      EXPECT_EQ(Dates[Weekday], 1) << Wave.GetID() << " weekday " << Weekday;
  }

  TOrvMsgList Msgs(100, 20);
  LoadSavedReport(*F.Rep, "Television stations", Msgs);
  ASSERT_EQ(Msgs.Count(), 0);
  TPelRepElemTable* T = FirstElem<TPelRepElemTable>(*F.Rep);
  ASSERT_NE(T, nullptr);
  TPelRepElemChart* Chart0 = FirstElem<TPelRepElemChart>(*F.Rep);
  ASSERT_NE(Chart0, nullptr);

  const std::vector<std::pair<std::string, std::set<int>>> Rows{{"Sub-total", {1, 2, 3, 4, 5, 6}},
                                                                {"Jedynka", {1}},
                                                                {Cp1250("Dwójka"), {2}},
                                                                {Cp1250("Kanał Nowy"), {3}},
                                                                {"Polska Plus", {4}},
                                                                {"Sport 24", {5}},
                                                                {"Bajka", {6}}};
  std::set<std::pair<int, int>> Seen;  // wave and weekdays of each layer item
  ForEachLayerCalculated(*T, [&](const std::string& Where) {
    SCOPED_TRACE(Where);
    // The layer item's wave and weekdays, as its cells carry them.
    const TPelRes* First = CellAt(*T, "Sub-total", "AMR%");
    ASSERT_NE(First, nullptr);
    const TPelResWaves* Waves = ElemOf<TPelResWaves>(*First);
    const TPelResTVDays* Days = ElemOf<TPelResTVDays>(*First);
    ASSERT_TRUE(Waves && Waves->Waves && Waves->Waves->Count() == 1 && Days);
    const int Wave = Waves->Waves->GetItem(0) == F.S->Waves->GetItem(0) ? 0 : 1;
    Seen.insert({Wave, Days->Days});
    for (const auto& [Row, Codes] : Rows) {
      SCOPED_TRACE(Row);
      const TTVValues V = TVValues(D, Codes, Wave, Days->Days);
      const std::pair<const char*, double> Cols[] = {
          {"AMR%", V.Amr}, {"SHR%", V.Shr}, {"ATV", V.Atv}};
      for (const auto& [Col, Value] : Cols) {
        const TPelRes* Cell = CellAt(*T, Row, Col);
        ASSERT_NE(Cell, nullptr) << Col;
        ASSERT_TRUE(Cell->IsComputable()) << Col;
        EXPECT_GT(Value, 0) << Col;
        EXPECT_NEAR(Cell->Value, Value, 1e-12) << Col;
      }
      // Rating and time viewed are per respondent of the wave.
      EXPECT_EQ(CellAt(*T, Row, "AMR%")->BaseA,
                F.S->Waves->GetItem(Wave)->RecCount(F.S->PelRecset(0)));
      const double Weighted = D.WeightedRespondents(Wave);
      EXPECT_NEAR(CellAt(*T, Row, "ATV")->BaseW, Weighted, 1e-9 * Weighted);
    }
    // The chart compares the stations, their sub-total (a share of 100%) left out: a series
    // per indicator, a point per station with the table's figure (percentages in percent).
    const TChart Chart = Chart0->CreateChart();
    ASSERT_EQ(Chart.Series.size(), 3u);
    for (size_t K = 0; K < 3; ++K) {
      const std::vector<TChartPoint>& Points = Chart.Series[K].Points;
      ASSERT_EQ(Points.size(), Rows.size() - 1) << K;
      for (size_t S = 1; S < Rows.size(); ++S) {
        const TTVValues V = TVValues(D, Rows[S].second, Wave, Days->Days);
        const double Want = K == 0 ? 100 * V.Amr : K == 1 ? 100 * V.Shr : V.Atv;
        EXPECT_EQ(Points[S - 1].Label, Rows[S].first);
        EXPECT_NEAR(Points[S - 1].Value, Want, 1e-12 * Want) << Rows[S].first << " " << K;
      }
    }
  });
  EXPECT_EQ(Seen, (std::set<std::pair<int, int>>{{0, 0x1F}, {0, 0x60}, {1, 0x1F}, {1, 0x60}}));
}

// A press readership table of the report window with its indicators in the layer: each layer
// change renews the table's cells in place, now of another indicator, wave or both (the media
// statistic bound to each cell's indicator anew), and every field equals that of a table read
// and calculated once for the same layer.
TEST(DemoMediaTemplates, PressCellsRenewedAsTheLayerChangesEqualAFreshTable) {
  TDemoTemplates F;
  const std::string Report = ReportWith(
      "  def analysis\r\n"
      "    def parameters\r\n"
      "      def pressTitles def subpar list = kp, gw, sf, tp; end; end;\r\n"
      "      def pressInds def subpar def ind id = ar; end; def ind id = grp; end;\r\n"
      "        def ind id = reach; end; def ind id = af; end; end; end;\r\n"
      "      def varList list = agegroup; end;\r\n"
      "      def statList list = indLayer; end;\r\n"
      "      def waveList def subpar list = w1; end; def subpar list = w2; end; end;\r\n"
      "    end;\r\n"
      "    dataBasedOn = resp; weight = wgt;\r\n"
      "    def table rowParams = 0; colParams = 2; layerParams = 1, 3, 4; end;\r\n"
      "  end;\r\n",
      "media2024@quinview");
  auto Read = [&] {
    auto R = std::make_unique<TPelRep>(F.S.get());
    TMemoryStream Stream{std::string_view(Report)};
    TOrvMsgList Msgs;
    R->LoadFromStream(Stream, &Msgs);
    EXPECT_EQ(Msgs.Count(), 0) << MsgAt(Msgs, 0);
    return R;
  };
  std::unique_ptr<TPelRep> Rep = Read();
  TPelRepElemTable& T = *As<TPelRepElemTable>(AnalysisAt(*Rep, 0)->Child(0));
  ASSERT_EQ(T.LayerParams->Count(), 3);
  ASSERT_EQ(T.LayerParams->GetItem(0)->GetItemCount(), 4);
  T.Calculate();
  std::set<std::string> Seen;
  ForEachLayerCalculated(T, [&](const std::string& Where) {
    SCOPED_TRACE(Where);
    std::unique_ptr<TPelRep> Other = Read();
    TPelRepElemTable& U = *As<TPelRepElemTable>(AnalysisAt(*Other, 0)->Child(0));
    for (int I = 0; I < T.LayerParams->Count(); ++I)
      U.ParSelections->SetSelected(U.LayerParams->GetItem(I),
                                   T.ParSelections->GetSelected(T.LayerParams->GetItem(I)));
    U.Calculate();
    int Cells = 0, Values = 0;
    for (int C = 0; C < T.ColCount; ++C)
      for (int R = 0; R < T.RowCount; ++R)
        if (const TPelRes* Cell = T.CellAt(C, R)) {
          ++Cells;
          Values += Cell->IsComputable() && Cell->Value != 0;
        }
    EXPECT_EQ(T.CellsRenewed, Cells);
    EXPECT_GT(Values, Cells / 2);
    const std::string Fields = CellFields(T);
    EXPECT_EQ(Fields, CellFields(U));
    Seen.insert(Fields);
  });
  // Every layer item shows cells of its own.
  EXPECT_EQ(Seen.size(), 8u);
}

// The saved report "Radio stations by time of day": its chart compares the stations, one bar of
// each indicator per station in the first layer item (the morning), each the plain sum over the
// generated listening data; the sub-total (a share of 100%) is left out, it would flatten them.
// Opening the survey as a session does (its templates offered, the grid template among them
// as the survey has a grid question) makes none of the questions the radio section derives:
// 11 modules stay empty until something looks below them, and a press report leaves them so.
TEST(DemoMediaTemplates, OpeningAndAPressReportMakeNoneOfTheRadiosDerivedQuestions) {
  TDemoTemplates F;
  EXPECT_EQ(F.S->ChildrenToMake(), 11);
  TOrvMsgList Msgs(100, 20);
  LoadSavedReport(*F.Rep, "Press readership", Msgs);
  ASSERT_EQ(Msgs.Count(), 0);
  TPelRepElemTable* T = FirstElem<TPelRepElemTable>(*F.Rep);
  ASSERT_NE(T, nullptr);
  T->Calculate();
  EXPECT_EQ(F.S->ChildrenToMake(), 11);
}

// The texts of a media table's cells share the formats of their statistic bound to each
// cell's indicator: each cell's text is the one it makes on its own, whatever indicator the
// cells before it had.
TEST(DemoMediaTemplates, SavedReportsCellTextsAreThoseOfEachCell) {
  TDemoTemplates F;
  // What the indicators' texts differ in: the number format, percentages, the percent sign.
  std::set<std::string> Kinds;
  for (const char* Name :
       {"Press readership", "Radio stations by time of day", "Television stations"}) {
    SCOPED_TRACE(Name);
    auto Rep = std::make_unique<TPelRep>(F.S.get());
    TOrvMsgList Msgs(100, 20);
    LoadSavedReport(*Rep, Name, Msgs);
    ASSERT_EQ(Msgs.Count(), 0);
    TPelRepElemTable* T = FirstElem<TPelRepElemTable>(*Rep);
    ASSERT_NE(T, nullptr);
    T->Calculate();
    for (int C = 1; C < T->ColCount; ++C)
      for (int R = 1; R < T->RowCount; ++R)
        if (TPelRes* Cell = T->CellAt(C, R)) {
          std::string Own;
          double Value = 0;
          Cell->GetDisplayText(Own, Value);
          EXPECT_EQ(T->TextAt(C, R), Own) << C << " " << R;
          if (Cell->Stat)
            Kinds.insert(Cell->Stat->NumberFormat(1) + (Cell->Stat->IsPercent() ? " pct" : "") +
                         (Cell->Stat->ShowsPctSign() ? " sign" : ""));
        }
  }
  EXPECT_GT(Kinds.size(), 1u);
}

TEST(DemoMediaTemplates, SavedRadioReportsChartShowsTheStationsWithoutTheirSubTotal) {
  TDemoTemplates F;
  TOrvMsgList Msgs(100, 20);
  LoadSavedReport(*F.Rep, "Radio stations by time of day", Msgs);
  ASSERT_EQ(Msgs.Count(), 0);
  TPelRepElemChart* C = FirstElem<TPelRepElemChart>(*F.Rep);
  ASSERT_NE(C, nullptr);
  ASSERT_NE(C->GetTable(), nullptr);
  C->GetTable()->Calculate();
  const TChart Chart = C->CreateChart();
  std::vector<int> Morning;
  for (int Q = 25; Q <= 40; ++Q) Morning.push_back(Q);
  const std::vector<std::string> Stations{"Radio Fala", "Radio Melodia", Cp1250("Radio Wiadomości"),
                                          "Radio Mazury", "Radio Beskidy"};
  // A series per indicator (share of listening, average quarter-hour), a point per station.
  ASSERT_EQ(Chart.Series.size(), 2u);
  for (size_t K = 0; K < 2; ++K) {
    SCOPED_TRACE(K);
    const std::vector<TChartPoint>& Points = Chart.Series[K].Points;
    ASSERT_EQ(Points.size(), Stations.size());
    for (size_t S = 0; S < Stations.size(); ++S) {
      EXPECT_EQ(Points[S].Label, Stations[S]);
      // In percent, as the table shows them.
      const double Sum = 100 * (K == 0 ? Data().Share({S}, Morning) : Data().AvgQ({S}, Morning));
      EXPECT_NEAR(Points[S].Value, Sum, 1e-12 * Sum) << Stations[S];
    }
  }
}

// The saved report "Press readership": its chart compares the six titles, each on all its
// publication days, one bar of each indicator per title as the reading chances sum up; their
// sub-total (rating points of 167) is left out, it would flatten them.
TEST(DemoMediaTemplates, SavedPressReportsChartShowsTheTitlesWithoutTheirSubTotal) {
  TDemoTemplates F;
  TOrvMsgList Msgs(100, 20);
  LoadSavedReport(*F.Rep, "Press readership", Msgs);
  ASSERT_EQ(Msgs.Count(), 0);
  TPelRepElemChart* C = FirstElem<TPelRepElemChart>(*F.Rep);
  ASSERT_NE(C, nullptr);
  ASSERT_NE(C->GetTable(), nullptr);
  C->GetTable()->Calculate();
  const TChart Chart = C->CreateChart();
  const std::vector<std::pair<std::string, std::string>> Titles{
      {"Kurier Poranny", "kp"},        {"Gazeta Wieczorna", "gw"},
      {"Tygodnik Polski (Thu)", "tp"}, {Cp1250("Tele Tydzień (Fri)"), "tt"},
      {Cp1250("Zdrowie Dziś"), "zd"},  {"Auto i Droga", "ad"}};
  // A series per indicator (AR, GRP, reach, AF), a point per title.
  ASSERT_EQ(Chart.Series.size(), 4u);
  for (size_t K = 0; K < 4; ++K) {
    SCOPED_TRACE(K);
    const std::vector<TChartPoint>& Points = Chart.Series[K].Points;
    ASSERT_EQ(Points.size(), Titles.size());
    for (size_t T = 0; T < Titles.size(); ++T) {
      EXPECT_EQ(Points[T].Label, Titles[T].first);
      int Days = -1;
      for (const TDemoTitle& D : DemoPressTitles())
        if (D.ID == Titles[T].second) Days = D.Days;
      ASSERT_GE(Days, 0);
      const TPressValues V = PressValues(Data(), {{Titles[T].second, Days}});
      // Readership, rating points and reach in percent, as the table shows them.
      const double Want = K == 0   ? 100 * V.AR
                          : K == 1 ? 100 * V.GRP
                          : K == 2 ? 100 * V.Reach
                                   : V.AF;
      // (the reading chances are kept in single precision)
      EXPECT_NEAR(Points[T].Value, Want, 1e-6 * Want) << Titles[T].first;
    }
  }
}

// The report window's help explains every media indicator the demonstration reports show, by
// the label the table shows, in both languages; and it claims no colour for the bases that the
// table's page does not give them.
TEST(DemoMediaTemplates, TheReportWindowsHelpExplainsEveryIndicatorTheReportsShow) {
  const std::string HelpDir = std::string(QUIN_DEMO_DIR) + "/../../web/Files/Quin/Help/";
  for (const char* Lang : {"enu", "plk"}) {
    SCOPED_TRACE(Lang);
    // The survey opened in the language, as a session of that language opens it.
    auto Manager = New<TOrvLangManager>(Lang);
    TLangManagerBinding Binding(Manager.get());
    const std::string Path = std::string(QUIN_DEMO_SURVEYS) + "/Guest/" + kDemoSurveyFileName;
    auto S = New<TPelSurvey>(Path, 0);
    S->LoadFromFile(Path);
    S->AfterOpen();
    SetUpSessionLanguage(*Manager, S->Environ->LangManager.get());
    std::ifstream In(HelpDir + "PelWebRepWindow_" + Lang + ".hlp", std::ios::binary);
    const std::string Help{std::istreambuf_iterator<char>(In), {}};
    ASSERT_FALSE(Help.empty());
    std::set<std::string> Labels;
    for (const char* Name :
         {"Press readership", "Radio stations by time of day", "Television stations"}) {
      auto Rep = std::make_unique<TPelRep>(S.get());
      TOrvMsgList Msgs(100, 20);
      LoadSavedReport(*Rep, Name, Msgs);
      ASSERT_EQ(Msgs.Count(), 0) << Name;
      const auto Elems = Rep->Tree->CreateElemList();
      for (int I = 0; I < Elems->Count(); ++I) {
        auto* T = As<TPelRepElemTable>(Elems->GetItem(I));
        if (!T) continue;
        for (TPelParList* List : {T->RowParams.get(), T->ColParams.get(), T->LayerParams.get()})
          for (int P = 0; P < List->Count(); ++P)
            if (List->GetItem(P)->Is<TPelParDefMediaInds>())
              for (const std::string& L : List->GetItem(P)->GetAllLabels())
                // "nick - name" in a selector: the table's headers show the nick
                Labels.insert(L.substr(0, L.find(" - ")));
        // The bases are drawn as the other figures: no grey in the table's page.
        T->Calculate();
        const std::string Html = T->RenderHtmlText();
        EXPECT_EQ(Html.find("gray"), std::string::npos) << Name;
        EXPECT_EQ(Html.find("grey"), std::string::npos) << Name;
      }
    }
    // AR, GRP, reach and AF; share of listening and average quarter-hour; AMR%, SHR% and ATV.
    EXPECT_EQ(Labels.size(), 9u);
    for (const std::string& L : Labels)
      EXPECT_NE(Help.find("<li><b>" + L + "</b>"), std::string::npos) << L;
    for (const char* Grey : {"grey", "gray", "szar"}) EXPECT_EQ(Help.find(Grey), std::string::npos);
  }
}

}  // namespace
}  // namespace quin::test
