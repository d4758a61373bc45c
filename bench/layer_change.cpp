// One layer change of the report window's table, without the transport: the demonstration
// survey (5,000 respondents) and the load report of bench/reports/demo_load.zor (demographics
// by age group, counts and column shares, the waves as the layer), or, for BM_MediaLayerChange,
// bench/reports/demo_media_load.zor (press titles by readership, rating points, reach and
// frequency in age groups, the waves and a statistic as the layer). Each iteration selects the
// other wave, recalculates the table and renders it as the table pane does; the counters
// give the heap allocations per change (the server's worker threads share the heap, so every
// allocation there is also a point of contention) and the cells the last change renewed in
// place.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "analysis/pelpar.h"
#include "analysis/pelsurvey.h"
#include "base/langmanager.h"
#include "base/orvmessages.h"
#include "base/orvstreams.h"
#include "definitions.h"
#include "heap_count.h"
#include "reports/pelrep.h"
#include "reports/pelrepanalysis.h"
#include "reports/peltable.h"
#include "reports/register.h"

namespace quin {
namespace {

struct TLayerBench {
  std::unique_ptr<TOrvLangManager> Lang = New<TOrvLangManager>("enu");
  TLangManagerBinding Binding{Lang.get()};
  std::filesystem::path Path;
  std::unique_ptr<TPelSurvey> Survey;
  std::unique_ptr<TPelRep> Report;
  TPelRepElemTable* Table = nullptr;
  TPelPar* Layer = nullptr;

  explicit TLayerBench(const std::string& ReportFile) {
    RegisterReportsClasses();
    Path = std::filesystem::temp_directory_path() /
           ("quin_layer_bench_" + std::to_string(getpid()) + ".zos");
    std::ofstream(Path, std::ios::binary)
        << DemoSurveyFileBytes(bench::DemoDefinitionUtf8(), bench::DemoParams());
    Survey = New<TPelSurvey>(Path.string(), 1);
    Survey->LoadFromFile(Path.string());
    if (!Survey->AfterOpen()) throw Exception("after-open steps failed");
    Report = std::make_unique<TPelRep>(Survey.get());
    std::ifstream In(std::string(QUIN_BENCH_DIR) + "/reports/" + ReportFile, std::ios::binary);
    std::stringstream Text;
    Text << In.rdbuf();
    const std::string Bytes = Text.str();
    TMemoryStream Stream{std::string_view(Bytes)};
    TOrvMsgList Msgs;
    Report->LoadFromStream(Stream, &Msgs);
    Table = As<TPelRepElemTable>(Report->Root()->Child(0)->Child(0));
    if (!Table) throw Exception("the load report has no table");
    // The layer parameter with items to choose between (the media report's statistic, first
    // in its layer, has one).
    for (int I = 0; I < Table->LayerParams->Count() && !Layer; ++I)
      if (Table->LayerParams->GetItem(I)->GetItemCount() > 1)
        Layer = Table->LayerParams->GetItem(I);
    if (!Layer) throw Exception("the load report has no layer with two items");
    Table->Calculate();
  }
  ~TLayerBench() {
    std::error_code E;
    std::filesystem::remove(Path, E);
  }
  static TLayerBench& Get() {
    static TLayerBench B("demo_load.zor");
    return B;
  }
  static TLayerBench& GetMedia() {
    static TLayerBench B("demo_media_load.zor");
    return B;
  }
};

void LayerChange(benchmark::State& State, TLayerBench& B) {
  TPelRepElemTable& T = *B.Table;
  const int Items = B.Layer->GetItemCount();
  int Item = 0;
  size_t Bytes = 0;
  const int64_t Before = bench::HeapAllocations();
  for (auto _ : State) {
    Item = (Item + 1) % Items;
    T.ParSelections->SetSelected(B.Layer, Item);
    T.Calculate();
    // What the table pane does before it renders.
    T.ShowTexts();
    const std::string Html = T.RenderHtmlText();
    Bytes = Html.size();
    benchmark::DoNotOptimize(Html.data());
  }
  State.counters["allocations"] = static_cast<double>(bench::HeapAllocations() - Before) /
                                  static_cast<double>(std::max<int64_t>(State.iterations(), 1));
  State.counters["cells"] = (T.ColCount - T.FirstDataCol) * (T.RowCount - T.FirstDataRow);
  State.counters["renewed"] = T.CellsRenewed;
  State.counters["bytes"] = static_cast<double>(Bytes);
}
void BM_LayerChange(benchmark::State& State) { LayerChange(State, TLayerBench::Get()); }
BENCHMARK(BM_LayerChange)->Unit(benchmark::kMicrosecond);

void BM_MediaLayerChange(benchmark::State& State) { LayerChange(State, TLayerBench::GetMedia()); }
BENCHMARK(BM_MediaLayerChange)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quin
