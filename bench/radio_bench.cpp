// A radio table: 8 stations by "share" and "avgQ" over all 96 quarter-hours, the station
// columns stored as runs. Each table is computed with a new result manager (the quarter-hour
// counts read again), and compared with a plain loop over the same listening data decoded
// beforehand: the counter ratio_to_plain is the table's time over the loop's, and max_diff the
// largest difference between their values; per_cell_ratio is the time of the same cells
// computed one by one over the loop's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <map>

#include "analysis/media/pelresradio.h"
#include "analysis/pelparstats.h"
#include "analysis/pelres.h"
#include "analysis/pelresgeneral.h"
#include "analysis/pelsurvey.h"
#include "analysis/register.h"
#include "base/langmanager.h"
#include "media_bench.h"
#include "surveykit/gimradio.h"
#include "surveykit/gimstat.h"
#include "tests/analysis/survey_head.h"
#include "tools/surveywriter/mediawriter.h"
#include "tools/surveywriter/zoswriter.h"

namespace quin::bench {
namespace {

constexpr int kStations = 8;

// Record R listened to station St in Slot: a few blocks of the day per respondent.
bool Listens(int R, int St, int Slot) {
  const uint32_t H = static_cast<uint32_t>(R) * 2654435761u;
  const int Favourite = static_cast<int>(H % kStations);
  const int Start = 21 + static_cast<int>((H >> 8) % 60);
  return St == Favourite && Slot >= Start && Slot < Start + 4 + static_cast<int>((H >> 16) % 8);
}

struct TRadioSurvey : TBenchSurvey {
  int N = 0;
  // The listening data decoded for the plain loop: [station][slot][record], and RNN.
  std::vector<std::vector<std::vector<uint8_t>>> Listen;
  std::vector<std::vector<uint8_t>> Rnn;
};

std::string Suffix(int St) { return St < 10 ? "0" + std::to_string(St) : std::to_string(St); }

// Makes the survey of S.N respondents.
void MakeRadioSurvey(TRadioSurvey& S) {
  const int N = S.N;
  S.Listen.assign(kStations, std::vector<std::vector<uint8_t>>(QuarterSlotCount + 1));
  S.Rnn.assign(QuarterSlotCount + 1, std::vector<uint8_t>(static_cast<size_t>(N), 0));
  // Columns are encoded one at a time: only their blocks are kept.
  TSwRecset Resp{"resp", {{"resp_1", N, {}}}};
  auto Add = [&](const std::string& Name, const std::vector<uint8_t>& V) {
    std::vector<double> D(V.begin(), V.end());
    Resp.Files[0].Columns.push_back({Name, EncodeColumnBlock(cdlfUInt1, cdcfRLE_1_4, D)});
  };
  for (int Slot = 1; Slot <= QuarterSlotCount; ++Slot) {
    for (int St = 0; St < kStations; ++St) {
      std::vector<uint8_t>& V = S.Listen[St][Slot];
      V.resize(static_cast<size_t>(N));
      for (int R = 0; R < N; ++R) V[R] = Listens(R, St, Slot);
      for (int R = 0; R < N; ++R) S.Rnn[Slot][R] += V[R];
      Add(RadioStationQuarterColumn(Suffix(St), Slot), V);
    }
    Add(RadioQuarterColumn("RNN", Slot), S.Rnn[Slot]);
  }
  TSwRadioSection Radio;
  for (int St = 0; St < kStations; ++St)
    Radio.Root.Objects.push_back(SwObject("r" + Suffix(St), "Station " + Suffix(St)));
  // Unweighted respondents in one wave.
  test::TSurveyHead Head;
  Head.Weighted = false;
  Head.Waves = 1;
  S.Open(test::SurveyHead(Head) + "def data end;\r\n" + RadioSectionText(Radio), {Resp},
         "radio.zos");
}

TRadioSurvey& RadioSurveyOfSize(int N) { return bench::SurveyOfSize(N, MakeRadioSurvey); }

// The same values from the decoded bytes: per station its share and average quarter-hour.
void PlainLoop(const TRadioSurvey& S, std::vector<double>& Out) {
  const int N = S.N;
  std::vector<uint8_t> Counts(static_cast<size_t>(N), 0);
  for (int Slot = 1; Slot <= QuarterSlotCount; ++Slot)
    for (int R = 0; R < N; ++R) Counts[R] += S.Rnn[Slot][R] != 0;
  double Slots = 0;
  for (int R = 0; R < N; ++R) Slots += Counts[R];
  Out.assign(2 * kStations, 0);
  for (int St = 0; St < kStations; ++St) {
    double Share = 0, Avg = 0;
    for (int Slot = 1; Slot <= QuarterSlotCount; ++Slot) {
      const uint8_t* L = S.Listen[St][Slot].data();
      const uint8_t* Rn = S.Rnn[Slot].data();
      for (int R = 0; R < N; ++R)
        if (L[R] == 1) {
          Share += 1.0 / Rn[R];
          Avg += 1.0;
        }
    }
    Out[2 * St] = Share / Slots;
    Out[2 * St + 1] = Avg / QuarterSlotCount / N;
  }
}

void BM_RadioTable(benchmark::State& State) {
  static std::unique_ptr<TOrvLangManager> Lang = New<TOrvLangManager>("enu");
  TLangManagerBinding Binding(Lang.get());
  TRadioSurvey& RS = RadioSurveyOfSize(static_cast<int>(State.range(0)));
  TPelSurvey& S = *RS.Survey;
  TGimRadio& Def = *S.RadioDef();
  TPelDataBasedOn* On = S.DataBasedOnList->GetItem(0);
  auto SPar = std::make_unique<TPelParStats>(&S);
  TGimStat* Kind = S.Info->StatCatalogue.FindByID("indCol");
  SPar->Stats.Add(Kind);
  TPelResStat Stat(&S, Kind, 0, SPar.get());
  TPelResElemList Heads(true);
  std::vector<TPelResElem*> Stations, Inds;
  for (int St = 0; St < kStations; ++St) {
    auto E = std::make_unique<TPelResRadioStations>(&S, St, nullptr);
    E->Stations.push_back(As<TGimRadioStation>(
        Def.RootModule->FindObject(TGimRadioStation::StaticClass(), "r" + Suffix(St))));
    Stations.push_back(Heads.Add(std::move(E)));
  }
  for (const char* ID : {"share", "avgQ"}) {
    auto E = std::make_unique<TPelResRadioInd>(&S, 0, nullptr);
    E->Indicator = As<TGimRadioInd>(Def.Indicators->FindByID(ID));
    Inds.push_back(Heads.Add(std::move(E)));
  }
  std::vector<std::unique_ptr<TPelRes>> Cells;
  std::vector<TPelRes*> Ptrs;
  for (TPelResElem* St : Stations)
    for (TPelResElem* I : Inds) {
      auto C = std::make_unique<TPelRes>(&S, nullptr, On);
      C->AddLayerElem(std::make_unique<TPelResElemRef>(&Stat));
      C->AddRowElem(std::make_unique<TPelResElemRef>(St));
      C->AddColElem(std::make_unique<TPelResElemRef>(I));
      Ptrs.push_back(C.get());
      Cells.push_back(std::move(C));
    }
  const double TableSeconds = TimeTables(State, S, On, Ptrs);
  std::vector<double> Plain;
  const auto T0 = std::chrono::steady_clock::now();
  PlainLoop(RS, Plain);
  const double PlainSeconds = Seconds(T0);
  double MaxDiff = 0;
  for (size_t I = 0; I < Cells.size(); ++I)
    MaxDiff = std::max(MaxDiff, std::fabs(Cells[I]->Value - Plain[I]));
  const double PerCellSeconds = TimeCellsOneByOne(S, On, Ptrs);
  State.SetItemsProcessed(State.iterations() * State.range(0));
  State.counters["ratio_to_plain"] =
      TableSeconds / static_cast<double>(State.iterations()) / PlainSeconds;
  State.counters["max_diff"] = MaxDiff;
  State.counters["per_cell_ratio"] = PerCellSeconds / PlainSeconds;
}
BENCHMARK(BM_RadioTable)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quin::bench
