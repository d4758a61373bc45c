// The pivot table element: 40 rows by 12 columns over 100,000 respondents (two waves,
// weighted), one wave as the layer, column percentages with significance tests and a sort key:
// the time of each phase of a calculation (cells, sorting, hiding, marks, texts) and of the
// HTML rendering. Beside it a wide table of 200 rows by 50 columns (10,000 cells) over the
// same respondents, where the cost of each cell's object shows: its calculation with the layer
// kept and with the layer changed each time, with the cells the last calculation renewed in
// place.
// The survey is written once per run and read from memory.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "analysis/pelres.h"
#include "analysis/pelresmanager.h"
#include "analysis/pelsurvey.h"
#include "base/langmanager.h"
#include "base/orvmessages.h"
#include "base/orvstreams.h"
#include "reports/pelrep.h"
#include "reports/pelrepanalysis.h"
#include "reports/peltable.h"
#include "reports/register.h"
#include "tools/surveywriter/zoswriter.h"

namespace quin {
namespace {

// Each of the two waves in SurveyBytes gets half of this count, 50,000 records, through integer
// division.
constexpr int kPivotRespondents = 100000;
// Row and column counts serve both as the response counts of rowq and colq and as the upper bounds
// of their code distributions, so every drawn code 1..40 or 1..12 matches a defined response.
constexpr int kRows = 40;
constexpr int kCols = 12;
// The same pairing holds for wrow and wcol: 1..200 and 1..50.
constexpr int kWideRows = 200;
constexpr int kWideCols = 50;

std::string Question(const std::string& ID, int Responses) {
  std::string S = "def question id = " + ID + "; name = \"" + ID +
                  "\"; def responseList column = " + ID + ";\r\n";
  for (int R = 1; R <= Responses; ++R)
    S += "  def response id = r" + std::to_string(R) + "; name = \"Response " + std::to_string(R) +
         "\"; code = " + std::to_string(R) + "; end;\r\n";
  return S + "end; end;\r\n";
}

// The ids here (the recordset resp, the weight wgt read from column w, the waves w1 and w2) are
// the ones kReport names in dataBasedOn, weight and waveList, and the ones SurveyBytes writes.
std::string Definition() {
  return "def environ languages = plk, enu; end;\r\n"
         "def survey namespace = ns; id = bench; name = \"Bench\"; wizards = table1d; end;\r\n"
         "def recordset id = resp; name = \"Respondents\";\r\n"
         "  def files colSpec = \"x\"; dataFile = \"y\"; end;\r\nend;\r\n"
         "def weights def weight id = wgt; name = \"W\"; column = w; end; end;\r\n"
         "def waves def wave id = w1; name = \"W1\"; end; def wave id = w2; name = \"W2\"; end; "
         "end;\r\ndef data\r\n" +
         Question("rowq", kRows) + Question("colq", kCols) + Question("wrow", kWideRows) +
         Question("wcol", kWideCols) + "end;\r\n";
}

// With fixed seeds, every run writes the same respondents, so timings compare across runs.
std::string SurveyBytes() {
  // G draws row, column and weight values interleaved, record by record; changing the order of the
  // draws changes the data.
  std::mt19937 G(7);
  std::uniform_int_distribution<int> RowCode(1, kRows), ColCode(1, kCols);
  std::uniform_real_distribution<double> Weight(0.3, 2.5);
  // The wide table's codes drawn apart, so the others stay as they were.
  std::mt19937 GW(8);
  std::uniform_int_distribution<int> WideRow(1, kWideRows), WideCol(1, kWideCols);
  // The one recordset, with an empty list of waves that the loop fills in order, w1 then w2.
  TSwSurveyRecset R{"resp", {}};
  for (int W = 0; W < 2; ++W) {
    TSwSurveyWave Wave;
    Wave.Records = kPivotRespondents / 2;
    // The columns are rebuilt for each wave so that each holds exactly Wave.Records values of that
    // wave.
    TSwSurveyColumn Rows{"rowq", {}, {}}, Cols{"colq", {}, {}}, Wgt{"w", {}, {}};
    TSwSurveyColumn WRows{"wrow", {}, {}}, WCols{"wcol", {}, {}};
    for (int I = 0; I < Wave.Records; ++I) {
      Rows.Values.push_back(RowCode(G));
      Cols.Values.push_back(ColCode(G));
      Wgt.Values.push_back(Weight(G));
      WRows.Values.push_back(WideRow(GW));
      WCols.Values.push_back(WideCol(GW));
    }
    Wave.Columns = {Rows, Cols, Wgt, WRows, WCols};
    R.Waves.push_back(std::move(Wave));
  }
  return SurveyFileBytes(Definition(), {R});
}

// There are two analyses, in order: root child 0 holds the pivot table and child 1 the wide table,
// positions that TTableBench relies on. The layerParams 2, 3 are the third and fourth parameter
// lists, so the last layer parameter is the wave list.
const char* const kReport =
    "signature = \"{EB70CF26-15B3-4DB3-A59E-A6AB01C5CF16}\";\r\nversion = 1;\r\n"
    "def report survey = bench@ns;\r\n"
    "  def analysis\r\n"
    "    def parameters\r\n"
    "      def varList list = rowq; end;\r\n"
    "      def varList list = colq; end;\r\n"
    "      def statList list = pctCol; sigPct = 1; hideRowsCols = 2; end;\r\n"
    "      def waveList def subpar list = w1; end; def subpar list = w2; end; end;\r\n"
    "    end;\r\n"
    "    dataBasedOn = resp; weight = wgt;\r\n"
    "    def table\r\n"
    "      rowParams = 0; colParams = 1; layerParams = 2, 3;\r\n"
    "      def colSortDataInfo def sortDataInfo\r\n"
    "        def dataInfoQuestion question = colq; response = r1; end;\r\n"
    "      end; end;\r\n"
    "    end;\r\n"
    "  end;\r\n"
    // The wide table: column percentages, one wave as the layer.
    "  def analysis\r\n"
    "    def parameters\r\n"
    "      def varList list = wrow; end;\r\n"
    "      def varList list = wcol; end;\r\n"
    "      def statList list = pctCol; end;\r\n"
    "      def waveList def subpar list = w1; end; def subpar list = w2; end; end;\r\n"
    "    end;\r\n"
    "    dataBasedOn = resp; weight = wgt;\r\n"
    "    def table rowParams = 0; colParams = 1; layerParams = 2, 3; end;\r\n"
    "  end;\r\n"
    "end;\r\n";

// The survey reads its data from Bytes through Stream. Bytes is declared before Stream and Survey,
// so it is destroyed after them. Table and Wide point into Report and are not owned.
struct TTableBench {
  std::unique_ptr<TOrvLangManager> Lang = New<TOrvLangManager>("enu");
  TLangManagerBinding Binding{Lang.get()};
  std::string Bytes;
  std::unique_ptr<TMemoryStream> Stream;
  std::unique_ptr<TPelSurvey> Survey;
  std::unique_ptr<TPelRep> Report;
  TPelRepElemTable* Table = nullptr;
  TPelRepElemTable* Wide = nullptr;

  // Classes are registered before the report is loaded. Table is calculated and given coordinates
  // here, so the phase benchmarks below (sort, hide, marks, texts, HTML) start from a calculated
  // table.
  TTableBench() {
    RegisterReportsClasses();
    Bytes = SurveyBytes();
    Stream = std::make_unique<TMemoryStream>(std::string_view(Bytes));
    Survey = New<TPelSurvey>("bench.zos", 1);
    Survey->ReadSurveyFile(*Stream);
    Report = std::make_unique<TPelRep>(Survey.get());
    TMemoryStream Text{std::string_view(kReport)};
    TOrvMsgList Msgs;
    Report->LoadFromStream(Text, &Msgs);
    // The first element of the first analysis.
    Table = As<TPelRepElemTable>(Report->Root()->Child(0)->Child(0));
    Table->Calculate();
    Table->FillCoordinates();
    Wide = As<TPelRepElemTable>(Report->Root()->Child(1)->Child(0));
    if (!Wide) throw Exception("the benchmark report has no wide table");
    Wide->Calculate();
  }
  // A function-local static is built on the first call and shared by every benchmark, so state a
  // benchmark leaves, such as the wave Wide has selected, carries over to the later ones.
  static TTableBench& Get() {
    static TTableBench B;
    return B;
  }
};

// Each iteration rebuilds the cell objects and computes them with a fresh result manager. It
// gathers cells from column 1 and row 1 on, and skips positions where CellAt gives null.
void BM_PivotCells(benchmark::State& State) {
  TPelRepElemTable& T = *TTableBench::Get().Table;
  for (auto _ : State) {
    TPelResManager Manager(T.Survey, T.Analysis()->Parameters->BasedOn);
    T.BuildTableCells(true);
    std::vector<TPelRes*> Cells;
    for (int C = 1; C < T.ColCount; ++C)
      for (int R = 1; R < T.RowCount; ++R)
        if (TPelRes* Cell = T.CellAt(C, R)) Cells.push_back(Cell);
    Manager.CalculateTable(Cells);
    benchmark::DoNotOptimize(Cells.data());
  }
  // Counters are set after the loop, from the table as the last iteration left it.
  State.counters["positions"] = T.DataColCount * T.DataRowCount;
  State.counters["records"] = kPivotRespondents;
}
BENCHMARK(BM_PivotCells)->Unit(benchmark::kMillisecond);

// The whole calculation: cells, sort, hiding, marks and texts.
void BM_PivotCalculate(benchmark::State& State) {
  TPelRepElemTable& T = *TTableBench::Get().Table;
  for (auto _ : State) T.Calculate();
}
BENCHMARK(BM_PivotCalculate)->Unit(benchmark::kMillisecond);

void BM_PivotSort(benchmark::State& State) {
  TPelRepElemTable& T = *TTableBench::Get().Table;
  for (auto _ : State) T.ApplySort();
  // Moved counts the visible rows whose grid row differs from their place; for example, GridRow(0)
  // == 3 adds one.
  int Moved = 0;
  for (int B = 0; B < T.VisibleRowCount(); ++B) Moved += T.GridRow(B) != B;
  State.counters["moved"] = Moved;
}
BENCHMARK(BM_PivotSort)->Unit(benchmark::kMicrosecond);

void BM_PivotHide(benchmark::State& State) {
  TPelRepElemTable& T = *TTableBench::Get().Table;
  for (auto _ : State) T.HideEmptyLines();
}
BENCHMARK(BM_PivotHide)->Unit(benchmark::kMicrosecond);

void BM_PivotMarks(benchmark::State& State) {
  TPelRepElemTable& T = *TTableBench::Get().Table;
  for (auto _ : State) T.MarkSignificance();
}
BENCHMARK(BM_PivotMarks)->Unit(benchmark::kMicrosecond);

void BM_PivotFormat(benchmark::State& State) {
  TPelRepElemTable& T = *TTableBench::Get().Table;
  for (auto _ : State) T.FormatCellTexts();
}
BENCHMARK(BM_PivotFormat)->Unit(benchmark::kMicrosecond);

void BM_PivotHtml(benchmark::State& State) {
  TPelRepElemTable& T = *TTableBench::Get().Table;
  size_t Bytes = 0;
  for (auto _ : State) {
    const std::string Html = T.RenderHtmlText();
    Bytes = Html.size();
    benchmark::DoNotOptimize(Html.data());
  }
  State.counters["bytes"] = static_cast<double>(Bytes);
}
BENCHMARK(BM_PivotHtml)->Unit(benchmark::kMicrosecond);

// The wide table calculated again with its layer kept, and with the other wave selected each
// time (as a layer change of the report window).
void BM_PivotWideCalculate(benchmark::State& State) {
  TPelRepElemTable& T = *TTableBench::Get().Wide;
  for (auto _ : State) T.Calculate();
  // Cells is the product of the data dimensions. Renewed is the count the last Calculate left in
  // CellsRenewed, so with the layer kept it shows how many cell objects were renewed in place.
  State.counters["cells"] = T.DataColCount * T.DataRowCount;
  State.counters["renewed"] = T.CellsRenewed;
}
BENCHMARK(BM_PivotWideCalculate)->Unit(benchmark::kMillisecond);

void BM_PivotWideLayerChange(benchmark::State& State) {
  TPelRepElemTable& T = *TTableBench::Get().Wide;
  // This is the wave list, the last entry of layerParams = 2, 3 in kReport.
  TPelPar* Waves = T.LayerParams->GetItem(T.LayerParams->Count() - 1);
  int Item = 0;
  for (auto _ : State) {
    // Item alternates 1, 0, 1, ..., so every iteration selects the wave the previous one did not,
    // starting with the second wave.
    Item = 1 - Item;
    T.ParSelections->SetSelected(Waves, Item);
    T.Calculate();
  }
  State.counters["cells"] = T.DataColCount * T.DataRowCount;
  State.counters["renewed"] = T.CellsRenewed;
}
BENCHMARK(BM_PivotWideLayerChange)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quin
