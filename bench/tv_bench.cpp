// Television tables over a panel of respondents and their viewing records, each computed with
// a new result manager:
// - BM_TVTable: 4 stations by "amr", "shr" and "atv" on the rows, 12 groups of a question on
//   the columns. It is compared with a plain loop over the same data decoded beforehand: the
//   counter ratio_to_plain is the table's time over the loop's, and max_diff the largest
//   relative difference between their values; per_cell_ratio is the time of the same cells
//   computed one by one over the loop's.
// - BM_TVRegions: 6 stations by "amr" on the rows, 6 regions on the columns, timed in turns
//   with its plain loop (the counters of media_bench.h: table_ms the median table, and
//   first_table_ms the first, which also loads what the survey's column store keeps for the
//   later tables).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "analysis/media/pelrestv.h"
#include "analysis/pelparquestions.h"
#include "analysis/pelparstats.h"
#include "analysis/pelres.h"
#include "analysis/pelresgeneral.h"
#include "analysis/pelresmanager.h"
#include "analysis/pelsurvey.h"
#include "analysis/register.h"
#include "base/langmanager.h"
#include "media_bench.h"
#include "surveykit/gimquestions.h"
#include "surveykit/gimresponses.h"
#include "surveykit/gimstat.h"
#include "surveykit/mertv.h"
#include "tests/analysis/survey_head.h"
#include "tools/surveywriter/zoswriter.h"

namespace quin::bench {
namespace {

constexpr int kTVStations = 4;
constexpr int kGroups = 12;
constexpr int kDays = 7;
const uint8_t kCodes[kTVStations + 1] = {1, 2, 3, 4, 9};  // the last one is in no row

struct TTVSurvey : TBenchSurvey {
  int N = 0;
  // The data decoded for the plain loop: per respondent its group, weight and first viewing
  // record (First[N] ends the last); per viewing record its station code and minutes.
  std::vector<uint8_t> Group;
  std::vector<double> W;
  std::vector<int32_t> First;
  std::vector<uint8_t> Station;
  std::vector<double> Minutes;
};

uint32_t Hash(uint32_t X) {
  X *= 2654435761u;
  return X ^ (X >> 15);
}

// Makes the survey of S.N respondents.
void MakeTVSurvey(TTVSurvey& S) {
  const int N = S.N;
  std::vector<double> Id, Grp, Wt, VId, VSt, VMin, VDay, VQ;
  for (int P = 0; P < N; ++P) {
    const uint32_t H = Hash(static_cast<uint32_t>(P));
    Id.push_back(P + 1);
    // Groups run 1 to 12, matching the response codes written into the definition below.
    S.Group.push_back(static_cast<uint8_t>(1 + H % kGroups));
    Grp.push_back(S.Group.back());
    // Weights are one of 0.5, 1, 1.5, 2 or 2.5.
    S.W.push_back(0.5 + static_cast<double>((H >> 8) % 5) / 2);
    Wt.push_back(S.W.back());
    // Taken before this respondent's records are appended, so it is the offset of its first
    // record.
    S.First.push_back(static_cast<int32_t>(VId.size()));
    // At least one record per respondent, so From < To holds for every respondent in PlainLoop.
    const int Views = 1 + static_cast<int>((H >> 12) % 5);
    for (int V = 0; V < Views; ++V) {
      // A separate hash per record, so the records of one respondent differ in station, minutes,
      // day and quarter.
      const uint32_t G = Hash(H + static_cast<uint32_t>(V) * 7919u);
      VId.push_back(P + 1);
      S.Station.push_back(kCodes[G % (kTVStations + 1)]);
      VSt.push_back(S.Station.back());
      // 5 to 204 minutes, within the one-byte layout used for the "min" column below.
      S.Minutes.push_back(static_cast<double>(5 + (G >> 8) % 200));
      VMin.push_back(S.Minutes.back());
      // Day 1 to 7 and quarter-hour 1 to 96, written only to the survey: the plain loops never
      // read them.
      VDay.push_back(1 + (G >> 16) % 7);
      VQ.push_back(1 + (G >> 20) % 96);
    }
  }
  // The closing offset, so First has N + 1 entries and First[P + 1] is valid for the last
  // respondent.
  S.First.push_back(static_cast<int32_t>(VId.size()));
  auto Plain = [](TPelColDataLayout L, const std::vector<double>& V) {
    return EncodeColumnBlock(L, cdcfNoCompression, V);
  };
  // One data file per recset. Respondents and viewing records share the id values P + 1, and
  // viewing records stay in ascending id order.
  TSwRecset Resp{"resp", {{"resp_1", N, {}}}};
  Resp.Files[0].Columns = {
      {"id", Plain(cdlfUInt4, Id)}, {"grp", Plain(cdlfUInt1, Grp)}, {"w", Plain(cdlfFlt8, Wt)}};
  TSwRecset View{"view", {{"view_1", static_cast<int32_t>(VId.size()), {}}}};
  View.Files[0].Columns = {{"id", Plain(cdlfUInt4, VId)},
                           {"st", Plain(cdlfUInt1, VSt)},
                           {"min", Plain(cdlfUInt1, VMin)},
                           {"day", Plain(cdlfUInt1, VDay)},
                           {"q", Plain(cdlfUInt1, VQ)}};
  // The definition has a "grp" question with 12 responses, then a tv section naming the view
  // columns for station, minutes, day and quarter-hour.
  std::string Def = test::SurveyHead(test::TSurveyHead::TV(1)) +
                    "def data\r\n"
                    "  def question id = grp; name = \"Group\";\r\n"
                    "    def responseList column = grp;\r\n";
  for (int G = 1; G <= kGroups; ++G)
    Def += "      def response id = g" + std::to_string(G) + "; name = \"G" + std::to_string(G) +
           "\"; code = " + std::to_string(G) + "; end;\r\n";
  Def +=
      "    end;\r\n"
      "  end;\r\n"
      "end;\r\n"
      "def tv\r\n"
      "  stationsCol = st.view; minutesCol = min.view; daysCol = day.view; qsCol = q.view;\r\n";
  // All five codes are defined as stations tv0 to tv4, including code 9. Only tv0 to tv3 become
  // rows, so code 9's minutes reach the table only through totals such as "shr"'s.
  for (int St = 0; St <= kTVStations; ++St)
    Def += "  def station id = tv" + std::to_string(St) + "; name = \"TV " + std::to_string(St) +
           "\"; code = " + std::to_string(kCodes[St]) + "; end;\r\n";
  Def += "end;\r\n";
  S.Open(Def, {Resp, View}, "tv.zos");
}

TTVSurvey& TVSurveyOfSize(int N) { return bench::SurveyOfSize(N, MakeTVSurvey); }

// The same values from the decoded data, row by row as the table's: per station "amr", "shr"
// and "atv", each over the 12 groups.
void PlainLoop(const TTVSurvey& S, std::vector<double>& Out) {
  // Index 0 of each per-group array is unused because groups start at 1. All holds the minutes of
  // every station, code 9 included, which is the denominator of "shr".
  double BaseW[kGroups + 1] = {}, AnyW[kGroups + 1] = {}, All[kGroups + 1] = {};
  double Matched[kTVStations][kGroups + 1] = {};
  for (int P = 0; P < S.N; ++P) {
    const int G = S.Group[static_cast<size_t>(P)];
    const double W = S.W[static_cast<size_t>(P)];
    BaseW[G] += W;
    const int From = S.First[static_cast<size_t>(P)], To = S.First[static_cast<size_t>(P) + 1];
    if (From < To) AnyW[G] += W;
    for (int R = From; R < To; ++R) {
      const double Min = S.Minutes[static_cast<size_t>(R)];
      // Minutes are summed without the respondent's weight; only the base BaseW is weighted.
      All[G] += Min;
      const uint8_t Code = S.Station[static_cast<size_t>(R)];
      // A record adds to at most one station, since the codes in kCodes differ.
      for (int St = 0; St < kTVStations; ++St)
        if (Code == kCodes[St]) Matched[St][G] += Min;
    }
  }
  Out.clear();
  // Pushed in the cells' order (station, then indicator, then group), because the comparison in
  // BM_TVTable pairs Cells[I] with Out[I].
  for (int St = 0; St < kTVStations; ++St) {
    // "amr": minutes / 15 / 96 / 7 days / base weight. For example, 1,440 minutes in a group with
    // base 2 give 1440/15 = 96, /96 = 1, /7 ≈ 0.1429, /2 ≈ 0.0714.
    for (int G = 1; G <= kGroups; ++G) Out.push_back(Matched[St][G] / 15 / 96 / kDays / BaseW[G]);
    // "shr" is the station's minutes over all stations' minutes in the group; "atv" spreads them
    // over 7 days of 24 hours per unit of base weight.
    for (int G = 1; G <= kGroups; ++G) Out.push_back(Matched[St][G] / All[G]);
    for (int G = 1; G <= kGroups; ++G) Out.push_back(Matched[St][G] / kDays / 24 / BaseW[G]);
  }
}

void BM_TVTable(benchmark::State& State) {
  static std::unique_ptr<TOrvLangManager> Lang = New<TOrvLangManager>("enu");
  TLangManagerBinding Binding(Lang.get());
  TTVSurvey& TS = TVSurveyOfSize(static_cast<int>(State.range(0)));
  TPelSurvey& S = *TS.Survey;
  TMerTV& TV = *S.TVDef();
  TPelDataBasedOn* On = S.DataBasedOnList->GetItem(0);
  const TGimWeight* Weight = S.Weights->FindByID("wgt");
  auto SPar = std::make_unique<TPelParStats>(&S);
  auto QPar = New<TPelParDefQuestions>(&S);
  TGimStat* Kind = S.Info->StatCatalogue.FindByID("indCol");
  SPar->Stats.Add(Kind);
  // Stat and Heads are declared before Cells, so they are destroyed after the cells whose
  // TPelResElemRef point at them.
  TPelResStat Stat(&S, Kind, 0, SPar.get());
  TPelResElemList Heads(true);
  std::vector<TPelResElem*> Stations, Inds, Groups;
  for (int St = 0; St < kTVStations; ++St) {
    // Station tvSt; for St 0 to 3 the definition gave it code kCodes[St], 1 to 4.
    auto* Station = As<TMerTVStation>(
        TV.RootModule->FindObject(TMerTVStation::StaticClass(), "tv" + std::to_string(St)));
    Stations.push_back(Heads.Add(std::make_unique<TPelResTVStations>(
        &S, std::vector<TMerTVStation*>{Station}, St, nullptr)));
  }
  for (const char* ID : {"amr", "shr", "atv"})
    Inds.push_back(Heads.Add(std::make_unique<TPelResTVInd>(
        &S, As<TMerTVInd>(TV.Indicators->FindByText(ID)), 0, nullptr)));
  TGimQuestion* Q = S.Data->FindQuestion("grp", false);
  // G - 1 is the response's index in the question, matching the order the definition wrote g1 to
  // g12.
  for (int G = 1; G <= kGroups; ++G)
    Groups.push_back(Heads.Add(std::make_unique<TPelResVarVal>(
        &S, Q->Responses->FindByID("g" + std::to_string(G)), nullptr, Q, G - 1, QPar.get())));
  std::vector<std::unique_ptr<TPelRes>> Cells;
  std::vector<TPelRes*> Ptrs;
  // Nesting station, indicator, group gives 4 x 3 x 12 = 144 cells in PlainLoop's output order.
  for (TPelResElem* St : Stations)
    for (TPelResElem* I : Inds)
      for (TPelResElem* G : Groups) {
        auto C = std::make_unique<TPelRes>(&S, Weight, On);
        C->AddLayerElem(std::make_unique<TPelResElemRef>(&Stat));
        C->AddRowElem(std::make_unique<TPelResElemRef>(St));
        C->AddRowElem(std::make_unique<TPelResElemRef>(I));
        C->AddColElem(std::make_unique<TPelResElemRef>(G));
        Ptrs.push_back(C.get());
        Cells.push_back(std::move(C));
      }
  int64_t OneByOne = 0;
  const double TableSeconds = TimeTables(State, S, On, Ptrs, &OneByOne);
  std::vector<double> Plain;
  // The plain loop is run and timed once, after the table timings.
  const auto T0 = std::chrono::steady_clock::now();
  PlainLoop(TS, Plain);
  const double PlainSeconds = Seconds(T0);
  double MaxDiff = 0;
  for (size_t I = 0; I < Cells.size(); ++I)
    MaxDiff = std::max(MaxDiff, std::fabs(Cells[I]->Value - Plain[I]) / std::fabs(Plain[I]));
  const double PerCellSeconds = TimeCellsOneByOne(S, On, Ptrs);
  State.SetItemsProcessed(State.iterations() * State.range(0));
  // The table time is divided by the iteration count so that it sets one table calculation against
  // one loop run.
  State.counters["ratio_to_plain"] =
      TableSeconds / static_cast<double>(State.iterations()) / PlainSeconds;
  State.counters["max_diff"] = MaxDiff;
  State.counters["per_cell_ratio"] = PerCellSeconds / PlainSeconds;
  State.counters["one_by_one"] = static_cast<double>(OneByOne);
}
BENCHMARK(BM_TVTable)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// ---- 6 stations by 6 regions

constexpr int kRegionStations = 6;
constexpr int kRegions = 6;

struct TRegionSurvey : TBenchSurvey {
  int N = 0;
  // As TTVSurvey's, with each respondent's region for its group; station codes 1 to 7, the
  // last in no row.
  std::vector<uint8_t> Region;
  std::vector<double> W;
  std::vector<int32_t> First;
  std::vector<uint8_t> Station;
  std::vector<double> Minutes;
};

void MakeRegionSurvey(TRegionSurvey& S) {
  const int N = S.N;
  std::vector<double> Id, Reg, Wt, VId, VSt, VMin, VDay, VQ;
  for (int P = 0; P < N; ++P) {
    // The constant added to P gives a different hash sequence from MakeTVSurvey's, so this
    // survey's regions, weights and records differ.
    const uint32_t H = Hash(static_cast<uint32_t>(P) + 0x5bd1e995u);
    Id.push_back(P + 1);
    S.Region.push_back(static_cast<uint8_t>(1 + H % kRegions));
    Reg.push_back(S.Region.back());
    S.W.push_back(0.5 + static_cast<double>((H >> 8) % 5) / 2);
    Wt.push_back(S.W.back());
    S.First.push_back(static_cast<int32_t>(VId.size()));
    const int Views = 1 + static_cast<int>((H >> 12) % 5);
    for (int V = 0; V < Views; ++V) {
      const uint32_t G = Hash(H + static_cast<uint32_t>(V) * 7919u);
      VId.push_back(P + 1);
      // Codes 1 to 7; rows take 1 to 6, so code 7's minutes appear in no cell.
      S.Station.push_back(static_cast<uint8_t>(1 + G % (kRegionStations + 1)));
      VSt.push_back(S.Station.back());
      S.Minutes.push_back(static_cast<double>(5 + (G >> 8) % 200));
      VMin.push_back(S.Minutes.back());
      VDay.push_back(1 + (G >> 16) % 7);
      VQ.push_back(1 + (G >> 20) % 96);
    }
  }
  S.First.push_back(static_cast<int32_t>(VId.size()));
  auto Plain = [](TPelColDataLayout L, const std::vector<double>& V) {
    return EncodeColumnBlock(L, cdcfNoCompression, V);
  };
  TSwRecset Resp{"resp", {{"resp_1", N, {}}}};
  Resp.Files[0].Columns = {
      {"id", Plain(cdlfUInt4, Id)}, {"reg", Plain(cdlfUInt1, Reg)}, {"w", Plain(cdlfFlt8, Wt)}};
  TSwRecset View{"view", {{"view_1", static_cast<int32_t>(VId.size()), {}}}};
  View.Files[0].Columns = {{"id", Plain(cdlfUInt4, VId)},
                           {"st", Plain(cdlfUInt1, VSt)},
                           {"min", Plain(cdlfUInt1, VMin)},
                           {"day", Plain(cdlfUInt1, VDay)},
                           {"q", Plain(cdlfUInt1, VQ)}};
  std::string Def = test::SurveyHead(test::TSurveyHead::TV(1)) +
                    "def data\r\n"
                    "  def question id = reg; name = \"Region\";\r\n"
                    "    def responseList column = reg;\r\n";
  for (int G = 1; G <= kRegions; ++G)
    Def += "      def response id = r" + std::to_string(G) + "; name = \"R" + std::to_string(G) +
           "\"; code = " + std::to_string(G) + "; end;\r\n";
  Def +=
      "    end;\r\n"
      "  end;\r\n"
      "end;\r\n"
      "def tv\r\n"
      "  stationsCol = st.view; minutesCol = min.view; daysCol = day.view; qsCol = q.view;\r\n";
  // Station tvK gets code K, so PlainRegions can use the code directly as the station index.
  for (int St = 1; St <= kRegionStations + 1; ++St)
    Def += "  def station id = tv" + std::to_string(St) + "; name = \"TV " + std::to_string(St) +
           "\"; code = " + std::to_string(St) + "; end;\r\n";
  Def += "end;\r\n";
  S.Open(Def, {Resp, View}, "tvregions.zos");
}

// "amr" per station (rows) and region (columns) from the decoded data.
void PlainRegions(const TRegionSurvey& S, std::vector<double>& Out) {
  double BaseW[kRegions + 1] = {};
  // Indexed by station code and region; row 0 and column 0 stay unused, and code 7 is kept out by
  // the test below.
  double Matched[kRegionStations + 1][kRegions + 1] = {};
  for (int P = 0; P < S.N; ++P) {
    const int G = S.Region[static_cast<size_t>(P)];
    BaseW[G] += S.W[static_cast<size_t>(P)];
    const int From = S.First[static_cast<size_t>(P)], To = S.First[static_cast<size_t>(P) + 1];
    for (int R = From; R < To; ++R) {
      const uint8_t Code = S.Station[static_cast<size_t>(R)];
      if (Code <= kRegionStations) Matched[Code][G] += S.Minutes[static_cast<size_t>(R)];
    }
  }
  Out.clear();
  for (int St = 1; St <= kRegionStations; ++St)
    for (int G = 1; G <= kRegions; ++G) Out.push_back(Matched[St][G] / 15 / 96 / kDays / BaseW[G]);
}

void BM_TVRegions(benchmark::State& State) {
  static std::unique_ptr<TOrvLangManager> Lang = New<TOrvLangManager>("enu");
  TLangManagerBinding Binding(Lang.get());
  TRegionSurvey& RS = bench::SurveyOfSize(static_cast<int>(State.range(0)), MakeRegionSurvey);
  TPelSurvey& S = *RS.Survey;
  TMerTV& TV = *S.TVDef();
  TPelDataBasedOn* On = S.DataBasedOnList->GetItem(0);
  const TGimWeight* Weight = S.Weights->FindByID("wgt");
  auto SPar = std::make_unique<TPelParStats>(&S);
  auto QPar = New<TPelParDefQuestions>(&S);
  TGimStat* Kind = S.Info->StatCatalogue.FindByID("indCol");
  SPar->Stats.Add(Kind);
  // Stat, Heads and Amr are declared before Cells, so they outlive the cells that reference them.
  TPelResStat Stat(&S, Kind, 0, SPar.get());
  TPelResElemList Heads(true);
  TPelResElem* Amr = Heads.Add(std::make_unique<TPelResTVInd>(
      &S, As<TMerTVInd>(TV.Indicators->FindByText("amr")), 0, nullptr));
  TGimQuestion* Q = S.Data->FindQuestion("reg", false);
  std::vector<TPelResElem*> Regions;
  for (int G = 1; G <= kRegions; ++G)
    Regions.push_back(Heads.Add(std::make_unique<TPelResVarVal>(
        &S, Q->Responses->FindByID("r" + std::to_string(G)), nullptr, Q, G - 1, QPar.get())));
  std::vector<std::unique_ptr<TPelRes>> Cells;
  std::vector<TPelRes*> Ptrs;
  for (int St = 1; St <= kRegionStations; ++St) {
    auto* Station = As<TMerTVStation>(
        TV.RootModule->FindObject(TMerTVStation::StaticClass(), "tv" + std::to_string(St)));
    TPelResElem* Row = Heads.Add(
        std::make_unique<TPelResTVStations>(&S, std::vector<TMerTVStation*>{Station}, St, nullptr));
    for (TPelResElem* Col : Regions) {
      auto C = std::make_unique<TPelRes>(&S, Weight, On);
      C->AddLayerElem(std::make_unique<TPelResElemRef>(&Stat));
      C->AddRowElem(std::make_unique<TPelResElemRef>(Row));
      C->AddRowElem(std::make_unique<TPelResElemRef>(Amr));
      C->AddColElem(std::make_unique<TPelResElemRef>(Col));
      Ptrs.push_back(C.get());
      Cells.push_back(std::move(C));
    }
  }
  std::vector<double> Plain;
  // The plain loop is passed as a lambda so TimeInTurns can run it between table calculations.
  // Plain therefore holds its last run's values, which the comparison below reads.
  const TInTurns R = TimeInTurns(State, S, On, Ptrs, [&] { PlainRegions(RS, Plain); });
  double MaxDiff = 0;
  for (size_t I = 0; I < Cells.size(); ++I)
    MaxDiff = std::max(MaxDiff, std::fabs(Cells[I]->Value - Plain[I]) / std::fabs(Plain[I]));
  SetInTurnsCounters(State, R, MaxDiff, Cells.size());
}
BENCHMARK(BM_TVRegions)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quin::bench
