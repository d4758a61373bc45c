// The pivot table's layout and calculation: bands, header spans, margin lines and title rows,
// and cell values checked against plain weighted sums of the fixture's records.
#include <gtest/gtest.h>

#include <algorithm>

#include "analysis/pelparstats.h"
#include "analysis/pelres.h"
#include "analysis/pelresgeneral.h"
#include "surveykit/gimstat.h"
#include "surveykit/gimweights.h"
#include "surveykit/pelcolumns.h"
#include "tests/reports/table_fixture.h"

namespace quin::test {
namespace {

// Education by region and statistic, waves as the layer (item Wave - 1 selected), with totals.
std::string EduByRegion(int Wave) {
  return TableReport(
      "      rowParams = 0; colParams = 1, 2; layerParams = 3;\r\n"
      "      def parSelections def parSelection parIndex = 3; selected = " +
          std::to_string(Wave - 1) + "; end; end;\r\n",
      "cntW, pctCol", " rowMargins = 1; colMargins = 1;");
}

TEST(Table, CellsAndTotalsOfALayerEqualPlainWeightedSums) {
  TTableSurvey F;
  for (int Wave : {1, 2}) {
    SCOPED_TRACE(Wave);
    TPelRepElemTable& T = F.Read(EduByRegion(Wave));
    ASSERT_EQ(F.Msgs.Count(), 0) << MsgAt(F.Msgs, 0);
    T.Calculate();
    auto W = [&](int Edu, int Reg) {
      return WeightOf([&](const TTableRecord& R) {
        return R.Wave == Wave && (Edu == 0 || R.Edu == Edu) && (Reg == 0 || R.Reg == Reg);
      });
    };
    // Columns: the two total columns (cntW, pctCol), then North and South with both.
    const int FirstCol = T.FirstDataCol, FirstRow = T.FirstDataRow;
    for (int Edu = 1; Edu <= 4; ++Edu) {
      const int Row = FirstRow + 2 + (Edu - 1);  // after the total row and the title row
      for (int Reg = 0; Reg <= 2; ++Reg) {
        const int Col = FirstCol + 2 * Reg;
        const TPelRes* Cnt = T.CellAt(Col, Row);
        const TPelRes* Pct = T.CellAt(Col + 1, Row);
        ASSERT_TRUE(Cnt && Pct) << Edu << " " << Reg;
        EXPECT_DOUBLE_EQ(Cnt->Value, W(Edu, Reg)) << Edu << " " << Reg;
        EXPECT_DOUBLE_EQ(Pct->Value, W(Edu, Reg) / W(0, Reg)) << Edu << " " << Reg;
      }
    }
    // The total row counts every education.
    for (int Reg = 0; Reg <= 2; ++Reg)
      EXPECT_DOUBLE_EQ(T.CellAt(FirstCol + 2 * Reg, FirstRow)->Value, W(0, Reg));
    EXPECT_TRUE(T.LayerNKnown);
    EXPECT_DOUBLE_EQ(T.LayerNW, W(0, 0));
    EXPECT_EQ(T.LayerNA, 4);
  }
  // A percentage as the analyst reads it: wave 1, North, middle education: 2 of 3.
  TPelRepElemTable& T = F.Read(EduByRegion(1));
  T.Calculate();
  EXPECT_EQ(T.TextAt(T.FirstDataCol + 3, T.FirstDataRow + 3), "66.7");
}

TEST(Table, RecalculatingAfterALayerChangeEqualsAFreshTable) {
  // A recalculation builds its cells in the memory of the previous ones: nothing of the old
  // cells may survive into the new.
  TTableSurvey F;
  std::string Fresh[2];
  for (int Wave : {1, 2}) {
    TPelRepElemTable& T = F.Read(EduByRegion(Wave));
    T.Calculate();
    Fresh[Wave - 1] = CellsSnapshot(T);
  }
  ASSERT_NE(Fresh[0], Fresh[1]);
  TPelRepElemTable& T = F.Read(EduByRegion(1));
  T.Calculate();
  for (int Wave : {2, 1, 2}) {
    SCOPED_TRACE(Wave);
    T.ParSelections->SetSelected(T.LayerParams->GetItem(0), Wave - 1);
    T.Calculate();
    EXPECT_EQ(CellsSnapshot(T), Fresh[Wave - 1]);
    // The South total of the count column, as plain weighted sums give it.
    const double South =
        WeightOf([&](const TTableRecord& R) { return R.Wave == Wave && R.Reg == 2; });
    EXPECT_DOUBLE_EQ(T.CellAt(T.FirstDataCol + 4, T.FirstDataRow)->Value, South);
  }
}

// ---- Cells kept from one calculation to the next

// Education by region with totals and the percentages' marks; the layer: the statistic, the
// wave, the grid's item and its rating (parameters 2 to 5).
std::string KeptCellsReport() {
  return ReportWith(
      "  def analysis\r\n"
      "    def parameters\r\n"
      "      def varList list = edu; end;\r\n"
      "      def varList list = reg; end;\r\n"
      "      def statList list = cntW, pctCol, meanCol; sigPct = 1; rowMargins = 1; colMargins = "
      "1;\r\n"
      "      end;\r\n"
      "      def waveList def subpar list = w1; end; def subpar list = w2; end; end;\r\n"
      "      def varList list = g; splitResponseAxes = 1; end;\r\n"
      "      def responseAxis id = rate; end;\r\n"
      "    end;\r\n"
      "    dataBasedOn = resp; weight = wgt;\r\n"
      "    def table rowParams = 0; colParams = 1; layerParams = 2, 3, 4, 5; end;\r\n"
      "  end;\r\n");
}

// What a calculation of the kept-cells table is asked for: the layer's items (statistic, wave,
// grid item, rating), the weighting or none, and the axes swapped (another layout).
struct TKeptStep {
  int Stat = 0, Wave = 0, Item = 0, Rate = 0;
  bool Unweighted = false;
  bool Swapped = false;
  bool operator==(const TKeptStep&) const = default;
};

// The fixture's survey, whose analyses may also go unweighted, and the kept-cells table.
std::string UnweightedTableDefinition() {
  std::string D = TableDefinition();
  const std::string Weights = "def weights\r\n";
  D.replace(D.find(Weights), Weights.size(), "def weights noWeight = 1;\r\n");
  return D;
}

struct TKeptCells {
  TEnglishSession English;
  TOpened<> Opened{TableSurveyBytes(UnweightedTableDefinition())};
  TPelSurvey& S = *Opened.Survey;
  TOrvMsgList Msgs;
  std::unique_ptr<TPelRep> Report = Read();
  TPelRepElemTable& T = *As<TPelRepElemTable>(AnalysisAt(*Report, 0)->Child(0));

  std::unique_ptr<TPelRep> Read() {
    std::unique_ptr<TPelRep> R = ReadReport(S, KeptCellsReport(), Msgs);
    EXPECT_EQ(Msgs.Count(), 0) << MsgAt(Msgs, 0);
    return R;
  }
  void Apply(TPelRepElemTable& U, const TKeptStep& Step) {
    TPelParList& Pars = *U.Analysis()->Parameters;
    const int Selected[] = {Step.Stat, Step.Wave, Step.Item, Step.Rate};
    for (int I = 0; I < 4; ++I) U.ParSelections->SetSelected(Pars.GetItem(2 + I), Selected[I]);
    Pars.Weight = S.Weights->FindByID(Step.Unweighted ? "off" : "wgt");
    U.RowParams->Clear();
    U.ColParams->Clear();
    U.AddRowPar(Pars.GetItem(Step.Swapped ? 1 : 0), false);
    U.AddColPar(Pars.GetItem(Step.Swapped ? 0 : 1), false);
  }
  // Every field of the cells of a table of its own, read and calculated once for Step (with
  // Built, only its cells built).
  std::string Fresh(const TKeptStep& Step, bool Built = false) {
    std::unique_ptr<TPelRep> R = Read();
    auto& U = *As<TPelRepElemTable>(AnalysisAt(*R, 0)->Child(0));
    Apply(U, Step);
    if (Built)
      U.BuildTableCells(true);
    else
      U.Calculate();
    EXPECT_EQ(U.CellsRenewed, 0);
    return CellFields(U);
  }
  // The result cells by grid position.
  std::vector<const TPelRes*> Cells() const {
    std::vector<const TPelRes*> V;
    for (int C = 0; C < T.ColCount; ++C)
      for (int R = 0; R < T.RowCount; ++R) V.push_back(T.CellAt(C, R));
    return V;
  }
  static int Count(const std::vector<const TPelRes*>& V) {
    return static_cast<int>(std::count_if(V.begin(), V.end(), [](auto* P) { return P; }));
  }
};

TEST(Table, ARecalculationRenewsItsCellsInPlaceAndEqualsAFreshTable) {
  // The table keeps its cells from one calculation to the next: nothing of the last
  // calculation (results, flags, marks, texts, the statistic, the weighting, the elements'
  // cells) may survive into the next, which must equal a table calculated once.
  TKeptCells K;
  ASSERT_EQ(K.T.LayerParams->Count(), 4);
  // Each step, and whether its layout is the last one's (the cells renewed, not made).
  const std::vector<std::pair<TKeptStep, bool>> Steps = {
      {{}, false},                         // the first calculation: every cell made
      {{0, 1}, true},                      // another wave
      {{1, 1}, true},                      // another statistic
      {{1, 0, 1, 1}, true},                // another grid item and rating
      {{0, 1, 1, 0, true}, true},          // unweighted
      {{1, 0, 0, 1, false, true}, false},  // the axes swapped: another grid
      {{1, 0, 0, 1, true, true}, true},
      {{}, false},      // the first layout again
      {{}, true},       // the same once more
      {{2, 1}, false},  // column means: summary lines, a grid of the same size
  };
  std::string Last;
  std::vector<const TPelRes*> Before;
  for (size_t I = 0; I < Steps.size(); ++I) {
    SCOPED_TRACE(I);
    const auto& [Step, Renewed] = Steps[I];
    K.Apply(K.T, Step);
    K.T.Calculate();
    const std::string Fresh = K.Fresh(Step);
    // Every step changes the cells but a plain recalculation.
    if (I == 0 || !(Step == Steps[I - 1].first)) {
      EXPECT_NE(Fresh, Last);
    }
    EXPECT_EQ(CellFields(K.T), Fresh);
    const std::vector<const TPelRes*> Cells = K.Cells();
    EXPECT_EQ(K.T.CellsRenewed, Renewed ? TKeptCells::Count(Cells) : 0);
    if (Renewed) {
      EXPECT_EQ(Cells, Before);  // the same objects at the same places
    }
    Before = Cells;
    Last = Fresh;
  }
  // Renewed cells are new ones before any calculation too (a table read from a file builds
  // its cells and restores their figures).
  K.T.BuildTableCells(true);
  EXPECT_EQ(CellFields(K.T), K.Fresh(Steps.back().first, /*Built=*/true));
  EXPECT_EQ(K.Cells(), Before);
}

TEST(Table, ARecalculationAfterAFailedOneEqualsAFreshTable) {
  TKeptCells K;
  K.Apply(K.T, {1, 0, 0, 0});
  K.T.Calculate();
  const std::vector<const TPelRes*> Cells = K.Cells();
  // The grid's second item's column damaged in both waves' files: the calculation that first
  // reads it (for its layer) fails after its cells were renewed.
  std::string& Bytes = K.Opened.Bytes;
  const std::string Sound = Bytes;
  const TPelCol* Col = K.Opened.R(0).FindCol("g_y");
  ASSERT_NE(Col, nullptr);
  for (int64_t Pos : Col->Positions) {
    ASSERT_TRUE(Pos >= 0 && Pos + 8 <= static_cast<int64_t>(Bytes.size()));
    for (int64_t B = Pos; B < Pos + 8; ++B) Bytes[static_cast<size_t>(B)] = '\xff';
  }
  const TKeptStep Step{0, 1, 1, 1};
  K.Apply(K.T, Step);
  EXPECT_THROW(K.T.Calculate(), EOrvException);
  Bytes = Sound;
  K.T.Calculate();
  EXPECT_EQ(CellFields(K.T), K.Fresh(Step));
  EXPECT_EQ(K.Cells(), Cells);
  EXPECT_EQ(K.T.CellsRenewed, TKeptCells::Count(Cells));
  // A table refused as too large keeps its cells for the next calculation of its layout.
  for (int I = 1; I < 12; ++I) K.T.AddRowPar(K.T.Analysis()->Parameters->GetItem(0), false);
  EXPECT_THROW(K.T.Calculate(), EPelTableTooLarge);
  K.Apply(K.T, {1, 1});
  K.T.Calculate();
  EXPECT_EQ(CellFields(K.T), K.Fresh({1, 1}));
  EXPECT_EQ(K.Cells(), Cells);
}

TEST(Table, HeaderBandsSpansTotalsAndTitleRows) {
  TTableSurvey F;
  TPelRepElemTable& T = F.Read(EduByRegion(1));
  T.Calculate();
  // Header rows: the region's name and responses, then the statistics; one header column.
  EXPECT_EQ(T.FirstDataRow, 4);
  EXPECT_EQ(T.FirstDataCol, 2);
  EXPECT_EQ(T.MarginCols, 2);  // the statistics under "Total"
  EXPECT_EQ(T.MarginRows, 1);
  EXPECT_EQ(T.DataColCount, 4);
  EXPECT_EQ(T.DataRowCount, 5);  // the title row and four responses
  EXPECT_EQ(T.ColCount, 8);
  EXPECT_EQ(T.RowCount, 10);
  T.FillCoordinates();
  EXPECT_EQ(VisibleTexts(T),
            "|A|B|C|D|E|F|G\n"
            "1||Total||Region|||\n"
            "2||CntW|Col %|North||South|\n"
            "3||||CntW|Col %|CntW|Col %\n"
            "4|Total|5  |4  |3  |2  |2  |2  \n"
            "5|Education||||||\n"
            "6|Low|2  |33.3  |1  |33.3  |1  |33.3  \n"
            "7|Middle|2  |44.4  |2  |66.7  |0  |0.0  \n"
            "8|High & <b>|1  |22.2  |0  |0.0  |1  |66.7  \n"
            "9|None|0  |0.0  |0  |0.0  |0  |0.0  \n");
  // The title row holds no cells and spans the table; labels span their inner columns.
  for (int C = T.FirstDataCol; C < T.ColCount; ++C) EXPECT_EQ(T.CellAt(C, 5), nullptr);
  const std::string Html = T.RenderHtmlText();
  EXPECT_NE(Html.find("colspan = \"7\"><b>&nbsp;Education</b>"), std::string::npos);
  EXPECT_NE(Html.find("colspan = \"4\">&nbsp;Region</td>"), std::string::npos);
  EXPECT_NE(Html.find("colspan = \"2\"><b>&nbsp;Total</b>"), std::string::npos);
  // The total column's cells carry the total element and no region among their coordinates.
  const TPelRes* Total = T.CellAt(T.FirstDataCol, 6);
  EXPECT_NE(Total->ColElems.FindByClass(TPelResMargins::StaticClass()), nullptr);
  EXPECT_EQ(Total->ColElems.FindByClass(TPelResVarVal::StaticClass()), nullptr);
  EXPECT_NE(T.CellAt(T.FirstDataCol + 2, 6)->ColElems.FindByClass(TPelResVarVal::StaticClass()),
            nullptr);
  // The header elements of a span are owned by its first cell only.
  EXPECT_TRUE(T.OwnedAt(4, 2));
  EXPECT_FALSE(T.OwnedAt(5, 2));
  EXPECT_EQ(T.ElemAt(4, 2), T.ElemAt(5, 2));
}

TEST(Table, ALevelRepeatedUnderEachStatisticHasThatStatisticsLabels) {
  // The education repeats under each statistic of the rows: its responses under a count, only
  // its mean line under a column mean; the margin line names the statistics with their bases.
  // Whatever the order, each repetition has its own labels.
  const std::vector<std::pair<std::string, std::string>> Cases = {
      {"cntW, meanCol",
       "|A|B|C|D|E\n"
       "1|||Total|Region|\n"
       "2||||North|South\n"
       "3|Total|CntW|5  |3  |2  \n"
       "4||Col Mean (N = )|4  |2  |2  \n"
       "5|CntW|Education|||\n"
       "6||Low|2  |1  |1  \n"
       "7||Middle|2  |2  |0  \n"
       "8||High & <b>|1  |0  |1  \n"
       "9||None|0  |0  |0  \n"
       "10|Col Mean|Education|||\n"
       "11||[1, 2, 3, 4]|1.89  |1.67  |2.33  \n"},
      {"meanCol, cntW",
       "|A|B|C|D|E\n"
       "1|||Total|Region|\n"
       "2||||North|South\n"
       "3|Total|Col Mean (N = )|4  |2  |2  \n"
       "4||CntW|5  |3  |2  \n"
       "5|Col Mean|Education|||\n"
       "6||[1, 2, 3, 4]|1.89  |1.67  |2.33  \n"
       "7|CntW|Education|||\n"
       "8||Low|2  |1  |1  \n"
       "9||Middle|2  |2  |0  \n"
       "10||High & <b>|1  |0  |1  \n"
       "11||None|0  |0  |0  \n"},
  };
  for (const auto& [Stats, Texts] : Cases) {
    SCOPED_TRACE(Stats);
    TTableSurvey F;
    TPelRepElemTable& T =
        F.Read(TableReport("      rowParams = 2, 0; colParams = 1; layerParams = 3;\r\n", Stats,
                           " rowMargins = 1; colMargins = 1;"));
    ASSERT_EQ(F.Msgs.Count(), 0) << MsgAt(F.Msgs, 0);
    T.Calculate();
    T.FillCoordinates();
    EXPECT_EQ(VisibleTexts(T), Texts);
  }
}

TEST(Table, AxesWithoutParametersKeepOneDataLine) {
  TTableSurvey F;
  // No column parameter: one data column, no header row; the statistic as the layer.
  TPelRepElemTable& T =
      F.Read(TableReport("      colParams = NULL; rowParams = 0; layerParams = 2;\r\n"));
  T.Calculate();
  EXPECT_EQ(T.FirstDataRow, 1);
  EXPECT_EQ(T.DataColCount, 1);
  EXPECT_EQ(T.ColCount, 3);
  EXPECT_DOUBLE_EQ(T.CellAt(2, 2)->Value,
                   WeightOf([](const TTableRecord& R) { return R.Edu == 1; }));
  // Nothing on any axis: a single cell of the whole layer.
  TPelRepElemTable& U =
      F.Read(TableReport("      colParams = NULL; rowParams = NULL; layerParams = 2, 3;\r\n"));
  U.Calculate();
  EXPECT_EQ(U.ColCount, 2);
  EXPECT_EQ(U.RowCount, 2);
  EXPECT_DOUBLE_EQ(U.CellAt(1, 1)->Value,
                   WeightOf([](const TTableRecord& R) { return R.Wave == 1; }));
}

TEST(Table, AddingParametersSkipsEmptyOnesAndPositionsBeyondTheList) {
  TTableSurvey F;
  TPelRepElemTable& T = F.Read(TableReport("      colParams = 1, 9; rowParams = 0, 17;\r\n"));
  EXPECT_EQ(T.ColParams->Count(), 1);
  EXPECT_EQ(T.RowParams->Count(), 1);
  T.AddColPar(nullptr, false);
  auto Empty = New<TPelParStats>(&F.S);
  T.AddColPar(Empty.get(), true);
  EXPECT_EQ(T.ColParams->Count(), 1);
  // "NULL" in any case, and an identifier that is neither.
  F.Read(TableReport("      colParams = null; rowParams = nothing;\r\n"));
  ASSERT_EQ(F.Msgs.Count(), 1);
  EXPECT_EQ(MsgAt(F.Msgs, 0).substr(0, 22), "TRixMsgError_UnknownKe");
}

TEST(Table, AbsurdTablesAreRefusedWithAMessage) {
  TTableSurvey F;
  // Education nested twelve times: 5^12 rows.
  std::string Rows = "0";
  for (int I = 1; I < 12; ++I) Rows += ", 0";
  TPelRepElemTable& T = F.Read(TableReport("      colParams = 1; rowParams = " + Rows + ";\r\n"));
  try {
    T.Calculate();
    FAIL() << "calculated";
  } catch (const EPelTableTooLarge& E) {
    EXPECT_NE(std::string(E.what()).find("too large"), std::string::npos) << E.what();
    // Its numbers as the language writes them.
    EXPECT_NE(std::string(E.what()).find("(at most 250,000)"), std::string::npos) << E.what();
  }
}

TEST(Table, ASplitGridQuestionCrossesItsAxes) {
  TTableSurvey F;
  // The grid's items on the rows, its ratings on the columns (the response-axis parameter of
  // the split questions parameter), wave 1.
  TPelRepElemTable& T =
      F.Read(ReportWith("  def analysis\r\n"
                        "    def parameters\r\n"
                        "      def varList list = g; splitResponseAxes = 1; end;\r\n"
                        "      def responseAxis id = rate; end;\r\n"
                        "      def statList list = cntW; end;\r\n"
                        "      def waveList def subpar list = w1; end; end;\r\n"
                        "    end;\r\n"
                        "    dataBasedOn = resp; weight = wgt;\r\n"
                        "    def table rowParams = 0; colParams = 1; layerParams = 2, 3; end;\r\n"
                        "  end;\r\n"));
  ASSERT_EQ(F.Msgs.Count(), 0) << MsgAt(F.Msgs, 0);
  T.Calculate();
  for (int Item = 0; Item < 2; ++Item)
    for (int Rate = 1; Rate <= 2; ++Rate) {
      const TPelRes* Cell = T.CellAt(T.FirstDataCol + Rate - 1, T.FirstDataRow + 1 + Item);
      ASSERT_NE(Cell, nullptr);
      EXPECT_DOUBLE_EQ(Cell->Value, WeightOf([&](const TTableRecord& R) {
                         return R.Wave == 1 && (Item == 0 ? R.X : R.Y) == Rate;
                       }))
          << Item << " " << Rate;
    }
}

TEST(Table, CommentsNameTheQuestionsAMeanCannotBeComputedFor) {
  // Region on a nominal scale: its responses have no values to average. Education stays on an
  // interval scale.
  std::string Definition = TableDefinition();
  const std::string Region = "def question id = reg; name = \"Region\";";
  ASSERT_NE(Definition.find(Region), std::string::npos);
  Definition.replace(Definition.find(Region), Region.size(), Region + " scale = nominal;");
  TEnglishSession English;
  TOpened<> Opened(TableSurveyBytes(Definition));
  TOrvMsgList Msgs;
  // Education in rows, region in columns; the statistic selected in the layer.
  auto Table = [&](int Selected) {
    std::unique_ptr<TPelRep> Report = ReadReport(
        *Opened.Survey,
        TableReport("      rowParams = 0; colParams = 1; layerParams = 2;\r\n"
                    "      def parSelections def parSelection parIndex = 2; selected = " +
                        std::to_string(Selected) + "; end; end;\r\n",
                    "cntW, meanRow, meanCol", " rowMargins = 1; colMargins = 1;"),
        Msgs);
    EXPECT_EQ(Msgs.Count(), 0) << MsgAt(Msgs, 0);
    auto& T = *As<TPelRepElemTable>(AnalysisAt(*Report, 0)->Child(0));
    T.Calculate();
    return std::make_pair(T.GetInfoText(0), std::move(Report));
  };
  const std::string RowMean =
      "The statistic \"Row mean\" cannot be computed for the question \"Region\": its responses "
      "have no values to average.\r\n";
  // The row mean averages the region in the columns; the column mean the education in the
  // rows, and counts average nothing.
  for (const auto& [Selected, Told] :
       std::vector<std::pair<int, bool>>{{0, false}, {1, true}, {2, false}}) {
    SCOPED_TRACE(Selected);
    const std::string Text = Table(Selected).first;
    EXPECT_EQ(Text.find(RowMean) != std::string::npos, Told) << Text;
    EXPECT_EQ(Text.find("cannot be computed") != std::string::npos, Told) << Text;
  }
  // The same comment in Polish.
  auto Polish = New<TOrvLangManager>("plk");
  TLangManagerBinding InPolish(Polish.get());
  EXPECT_NE(Table(1).first.find(Cp1250("Statystyki \"Średnia w wierszach\" nie można obliczyć dla "
                                       "pytania \"Region\": jego odpowiedzi nie mają wartości do "
                                       "uśrednienia.\r\n")),
            std::string::npos)
      << Table(1).first;
}

}  // namespace
}  // namespace quin::test
