// A radio table by quarter-hours: the rows are 8 stations, the columns the indicators "share"
// and "avgQ", each over the 96 quarter-hours of a quarter-hour parameter of one slot per
// segment (1,536 cells), in a weighted diary survey of 100,000 or 1,000,000 respondents in
// two data files. The station and quarter-hour columns are stored as runs (RLE blocks), as
// survey files hold them; one respondent in a hundred has no diary (every count and station
// column missing), and a few station values of the others are missing too.
//
// Each iteration computes the table with a new result manager (the quarter-hour counts made
// again; the first table of the survey also decodes the counts into the survey's column
// store, which serves the later ones) and then, in turn, a plain loop that fills the same cells in
// one pass over the listening data decoded beforehand. Counters: ratio_to_plain is the median table
// time over the median loop time, first_table_ms the first table's time, max_diff the largest
// difference between their values, allocations the heap allocations of one table calculation (this
// program counts every allocation of the process), ns_per_respondent and plain_ns_per_respondent
// the median table and loop times per respondent, no_value the cells without value (slots nobody
// listened in: both agree on them), one_by_one the cells left to the per-cell computation.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "analysis/media/pelresradio.h"
#include "analysis/pelparradio.h"
#include "analysis/pelparstats.h"
#include "analysis/pelres.h"
#include "analysis/pelresgeneral.h"
#include "analysis/pelresmanager.h"
#include "analysis/pelsurvey.h"
#include "analysis/register.h"
#include "base/langmanager.h"
#include "heap_count.h"
#include "media_bench.h"
#include "surveykit/gimradio.h"
#include "surveykit/gimstat.h"
#include "surveykit/gimweights.h"
#include "tests/analysis/survey_head.h"
#include "tools/surveywriter/mediawriter.h"
#include "tools/surveywriter/zoswriter.h"

namespace quin::bench {
namespace {

constexpr int kStations = 8;
constexpr int kSlots = QuarterSlotCount;
constexpr uint8_t kMissing = 255;

std::string Suffix(int St) { return "0" + std::to_string(St); }

struct TRadioSurvey : TBenchSurvey {
  int N = 0;
  // The data decoded for the plain loop: Listen[slot][station][record] (0, 1 or 255),
  // Rnn[slot][record] (255 missing) and the weights.
  std::vector<std::vector<std::vector<uint8_t>>> Listen;
  std::vector<std::vector<uint8_t>> Rnn;
  std::vector<double> Weight;
};

// Record R's diary: a favourite station in a morning block and an evening block of slots,
// with a second station in the first two slots of the morning block; a fifth of the
// respondents listen to nothing, one in a hundred has no diary, and one station value in a
// thousand is missing.
void FillDiary(TRadioSurvey& S, int R) {
  const uint32_t H = MixHash(static_cast<uint32_t>(R) + 1U);
  const uint32_t G = MixHash(H ^ 0x9e3779b9U);
  const auto Rec = static_cast<size_t>(R);
  S.Weight[Rec] = 0.5 + static_cast<double>(H % 31) / 20;
  if (G % 100 == 0) {
    for (int Slot = 1; Slot <= kSlots; ++Slot) {
      S.Rnn[Slot][Rec] = kMissing;
      for (int St = 0; St < kStations; ++St) S.Listen[Slot][St][Rec] = kMissing;
    }
    return;
  }
  if ((G >> 8) % 5 == 0) return;
  const int Fav = static_cast<int>((H >> 5) % kStations);
  const int Second = static_cast<int>((G >> 12) % kStations);
  const int Morning = 25 + static_cast<int>((H >> 9) % 16);
  const int Evening = 65 + static_cast<int>((H >> 14) % 20);
  auto Listen = [&](int St, int From, int Count) {
    for (int Slot = From; Slot < From + Count && Slot <= kSlots; ++Slot)
      S.Listen[Slot][St][Rec] = 1;
  };
  Listen(Fav, Morning, 4 + static_cast<int>((H >> 19) % 8));
  Listen(Fav, Evening, 2 + static_cast<int>((H >> 23) % 10));
  Listen(Second, Morning, 2);
  for (int Slot = 1; Slot <= kSlots; ++Slot) {
    int Count = 0;
    for (int St = 0; St < kStations; ++St) Count += S.Listen[Slot][St][Rec] == 1;
    S.Rnn[Slot][Rec] = static_cast<uint8_t>(Count);
  }
  if ((G >> 20) % 1000 == 0) S.Listen[Morning][Fav][Rec] = kMissing;
}

// Makes the survey of S.N respondents.
void MakeSurvey(TRadioSurvey& S) {
  const int N = S.N;
  const auto Records = static_cast<size_t>(N);
  S.Listen.assign(kSlots + 1, {});
  for (int Slot = 1; Slot <= kSlots; ++Slot)
    S.Listen[Slot].assign(kStations, std::vector<uint8_t>(Records, 0));
  S.Rnn.assign(kSlots + 1, std::vector<uint8_t>(Records, 0));
  S.Weight.assign(Records, 0);
  for (int R = 0; R < N; ++R) FillDiary(S, R);
  // Two data files (waves) of half the respondents each; columns are encoded one at a time.
  const int Half = N / 2;
  TSwRecset Resp{"resp", {{"resp_1", Half, {}}, {"resp_2", N - Half, {}}}};
  std::vector<double> D;
  auto Add = [&](const std::string& Name, auto Value, TPelColDataLayout Layout,
                 TPelColDataCompression Compression) {
    for (int F = 0; F < 2; ++F) {
      const int First = F == 0 ? 0 : Half, Last = F == 0 ? Half : N;
      D.resize(static_cast<size_t>(Last - First));
      for (int R = First; R < Last; ++R) D[static_cast<size_t>(R - First)] = Value(R);
      Resp.Files[static_cast<size_t>(F)].Columns.push_back(
          {Name, EncodeColumnBlock(Layout, Compression, D)});
    }
  };
  auto Byte = [](const std::vector<uint8_t>& V) {
    return [&V](int R) {
      const uint8_t B = V[static_cast<size_t>(R)];
      return B == kMissing ? kPelMissingDouble : static_cast<double>(B);
    };
  };
  Add(
      "w", [&](int R) { return S.Weight[static_cast<size_t>(R)]; }, cdlfFlt8, cdcfNoCompression);
  for (int Slot = 1; Slot <= kSlots; ++Slot) {
    for (int St = 0; St < kStations; ++St)
      Add(RadioStationQuarterColumn(Suffix(St), Slot), Byte(S.Listen[Slot][St]), cdlfUInt1,
          cdcfRLE_1_4);
    Add(RadioQuarterColumn("RNN", Slot), Byte(S.Rnn[Slot]), cdlfUInt1, cdcfRLE_1_4);
  }
  TSwRadioSection Radio;
  for (int St = 0; St < kStations; ++St)
    Radio.Root.Objects.push_back(SwObject("r" + Suffix(St), "Station " + Suffix(St)));
  S.Open(test::SurveyHead() + "def data end;\r\n" + RadioSectionText(Radio), {Resp}, "radio.zos");
}

TRadioSurvey& SurveyOfSize(int N) { return bench::SurveyOfSize(N, MakeSurvey); }

// The broadcast day's slots in table order: 05:00 (slot 21) first, 04:45 (slot 20) last.
int SlotOfColumn(int Q) { return (Q + 20) % kSlots + 1; }

// Every cell in one pass over the decoded data, in the table's order (station, then "share"
// over the slots, then "avgQ" over the slots). For station s and slot q, over the respondents:
// share = the sum of w / RNN over those who listened to s in q with RNN above 0, over the sum
// of w of those with RNN not 0 (a missing count counts) less those among them whose value
// for s in q is missing; avgQ = the sum of w over those who listened, over the sum of w of all
// less those whose value is missing. A cell whose base is below 1e-08 has no value (NaN).
void PlainTable(const TRadioSurvey& S, std::vector<double>& Out) {
  struct TSums {
    double Share = 0, ShareMissing = 0, Listened = 0, Missing = 0;
  };
  std::vector<TSums> Sums(static_cast<size_t>(kStations * (kSlots + 1)));
  std::vector<double> ShareBase(kSlots + 1, 0);
  double All = 0;
  const double* W = S.Weight.data();
  for (int R = 0; R < S.N; ++R) All += W[R];
  for (int Slot = 1; Slot <= kSlots; ++Slot) {
    const uint8_t* Rnn = S.Rnn[Slot].data();
    const uint8_t* L[kStations];
    for (int St = 0; St < kStations; ++St) L[St] = S.Listen[Slot][St].data();
    TSums* U = &Sums[static_cast<size_t>(Slot * kStations)];
    double Base = 0;
    for (int R = 0; R < S.N; ++R) {
      const double Wr = W[R];
      const uint8_t Count = Rnn[R];
      if (Count != 0) Base += Wr;
      for (int St = 0; St < kStations; ++St) {
        const uint8_t V = L[St][R];
        if (V == 0) continue;
        if (V == 1) {
          U[St].Listened += Wr;
          if (Count != 0) U[St].Share += Wr / Count;
        } else {
          U[St].Missing += Wr;
          if (Count != 0) U[St].ShareMissing += Wr;
        }
      }
    }
    ShareBase[static_cast<size_t>(Slot)] = Base;
  }
  // A base below 1e-08 gives no value.
  auto Ratio = [](double Num, double Base) { return Base >= 1e-08 ? Num / Base : NAN; };
  Out.clear();
  for (int St = 0; St < kStations; ++St)
    for (int Ind = 0; Ind < 2; ++Ind)
      for (int Q = 0; Q < kSlots; ++Q) {
        const int Slot = SlotOfColumn(Q);
        const TSums& U = Sums[static_cast<size_t>(Slot * kStations + St)];
        Out.push_back(Ind == 0
                          ? Ratio(U.Share, ShareBase[static_cast<size_t>(Slot)] - U.ShareMissing)
                          : Ratio(U.Listened, All - U.Missing));
      }
}

void BM_RadioQuarterTable(benchmark::State& State) {
  static std::unique_ptr<TOrvLangManager> Lang = New<TOrvLangManager>("enu");
  TLangManagerBinding Binding(Lang.get());
  TRadioSurvey& RS = SurveyOfSize(static_cast<int>(State.range(0)));
  TPelSurvey& S = *RS.Survey;
  TGimRadio& Def = *S.RadioDef();
  TPelDataBasedOn* On = S.DataBasedOnList->GetItem(0);
  const TGimWeight* Weight = S.Weights->FindByID("wgt");
  // The parameters of the report: the stations, the indicators and the quarter-hours of one
  // slot each over the broadcast day; the statistic in the layer.
  auto SPar = std::make_unique<TPelParStats>(&S);
  TGimStat* Kind = S.Info->StatCatalogue.FindByID("indCol");
  SPar->Stats.Add(Kind);
  TPelResElemList Heads(true);
  TPelResElem* Stat = Heads.Add(std::make_unique<TPelResStat>(&S, Kind, 0, SPar.get()));
  auto Stations = std::make_unique<TPelSubParRadioStations>(&S, nullptr);
  Stations->AfterConstruction();
  for (int St = 0; St < kStations; ++St)
    Stations->Elems->Add(std::make_unique<TPelSubElemRadioStation>(As<TGimRadioStation>(
        Def.RootModule->FindObject(TGimRadioStation::StaticClass(), "r" + Suffix(St)))));
  auto Inds = std::make_unique<TPelSubParRadioInds>(&S, nullptr);
  Inds->AfterConstruction();
  for (const char* ID : {"share", "avgQ"})
    Inds->Elems->Add(
        std::make_unique<TPelSubElemRadioInd>(As<TGimRadioInd>(Def.Indicators->FindByID(ID))));
  auto Qs = std::make_unique<TPelSubParRadioQs>(&S, nullptr);
  Qs->AfterConstruction();
  Qs->SegSize = 1;
  for (int Q = 0; Q < kSlots; ++Q) Qs->Elems->Add(Qs->NewElem(SlotOfColumn(Q)));
  auto Item = [&](TPelSubPar& Sub, int I) {
    return Heads.Add(std::unique_ptr<TPelResElem>(Sub.CreateItemElem(I, false)));
  };
  std::vector<std::unique_ptr<TPelRes>> Cells;
  std::vector<TPelRes*> Ptrs;
  for (int St = 0; St < kStations; ++St) {
    TPelResElem* Row = Item(*Stations, St);
    for (int I = 0; I < 2; ++I) {
      TPelResElem* Ind = Item(*Inds, I);
      for (int Q = 0; Q < kSlots; ++Q) {
        auto C = std::make_unique<TPelRes>(&S, Weight, On);
        C->AddLayerElem(std::make_unique<TPelResElemRef>(Stat));
        C->AddRowElem(std::make_unique<TPelResElemRef>(Row));
        C->AddColElem(std::make_unique<TPelResElemRef>(Ind));
        C->AddColElem(std::make_unique<TPelResElemRef>(Item(*Qs, Q)));
        Ptrs.push_back(C.get());
        Cells.push_back(std::move(C));
      }
    }
  }
  std::vector<double> TableTimes, PlainTimes, Plain;
  int64_t Allocations = 0, OneByOne = 0;
  for (auto _ : State) {
    const int64_t Before = HeapAllocations();
    auto T0 = std::chrono::steady_clock::now();
    {
      TPelResManager M(&S, On);
      M.CalculateTable(Ptrs);
      OneByOne = M.CellsOneByOne;
    }
    TableTimes.push_back(Seconds(T0));
    Allocations = HeapAllocations() - Before;
    State.SetIterationTime(TableTimes.back());
    T0 = std::chrono::steady_clock::now();
    PlainTable(RS, Plain);
    PlainTimes.push_back(Seconds(T0));
  }
  // A cell without base (a slot nobody listened in) has no value, and no other cell lacks one.
  double MaxDiff = 0;
  int NoValue = 0;
  for (size_t I = 0; I < Cells.size(); ++I) {
    const bool Computable = Cells[I]->IsComputable();
    NoValue += !Computable;
    if (Computable != !std::isnan(Plain[I]))
      MaxDiff = HUGE_VAL;
    else if (Computable)
      MaxDiff = std::max(MaxDiff, std::fabs(Cells[I]->Value - Plain[I]));
  }
  const double Table = Median(TableTimes);
  State.SetItemsProcessed(State.iterations() * State.range(0));
  State.SetComplexityN(State.range(0));
  State.counters["ratio_to_plain"] = Table / Median(PlainTimes);
  State.counters["max_diff"] = MaxDiff;
  State.counters["allocations"] = static_cast<double>(Allocations);
  State.counters["first_table_ms"] = TableTimes.front() * 1e3;
  State.counters["ns_per_respondent"] = Table * 1e9 / static_cast<double>(State.range(0));
  State.counters["plain_ns_per_respondent"] =
      Median(PlainTimes) * 1e9 / static_cast<double>(State.range(0));
  State.counters["cells"] = static_cast<double>(Ptrs.size());
  State.counters["no_value"] = NoValue;
  State.counters["one_by_one"] = static_cast<double>(OneByOne);
}
BENCHMARK(BM_RadioQuarterTable)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
}  // namespace quin::bench
