// Press cells over a large survey of reading probabilities (titles without weekdays, their
// average-readership columns stored as dictionary blocks, a few per cent missing):
// - BM_PressReach: the reach of a plan of 20 insertions (5 titles, 4 each) in one cell,
//   computed with a new result manager each time (the reading columns and contact
//   distributions prepared again), against a plain loop over the decoded probabilities that
//   evaluates each respondent's binomial per title;
// - BM_PressTable: 10 titles by average readership, reach, gross rating points and average
//   frequency (2 insertions each) across 12 segments, after a first cell of the reach of all 10
//   titles (whose titles the result manager reads), against one plain pass that fills all of
//   them; each iteration computes the table with a new result manager and then runs the loop,
//   in turns, and the medians of their times are compared (table_ms and plain_ms; first_table_ms
//   is the first table's time, which also decodes the columns the survey's column store keeps
//   for the later ones);
// - BM_PressContacts: a frequency distribution (1, 3 or 6 contacts) and a "4 or more contacts"
//   cell of a weighted plan of 20 insertions over three titles without weekdays and two titles
//   on five weekdays, which folds every class of each respondent's distribution, against a
//   plain loop that evaluates each title's binomial per respondent and folds them the same way;
//   it also counts the heap allocations of one calculation, which do not grow with the
//   respondents;
// - BM_PressPlanTable: a media plan's table, the same weighted plan of 20 insertions by reach,
//   average frequency, 1 to 10 contacts and 1 to 10 contacts or more, for all respondents and
//   each of the 12 segments, against one plain pass that fills all of them (timed in turns as
//   BM_PressTable is).
// The counter ratio_to_plain is the cell's (table's) time over the loop's, max_diff the
// largest difference between their values.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <map>
#include <span>

#include "analysis/media/pelrespress.h"
#include "analysis/pelinserts.h"
#include "analysis/pelparpress.h"
#include "analysis/pelparquestions.h"
#include "analysis/pelparstats.h"
#include "analysis/pelres.h"
#include "analysis/pelresgeneral.h"
#include "analysis/pelresmanager.h"
#include "analysis/pelsurvey.h"
#include "analysis/register.h"
#include "base/langmanager.h"
#include "base/orvdays.h"
#include "deflang/rixcodes.h"
#include "heap_count.h"
#include "media_bench.h"
#include "surveykit/gimpress.h"
#include "surveykit/gimquestions.h"
#include "surveykit/gimresponses.h"
#include "surveykit/gimstat.h"
#include "tests/analysis/survey_head.h"
#include "tools/surveywriter/mediawriter.h"
#include "tools/surveywriter/pelcolwriter.h"
#include "tools/surveywriter/zoswriter.h"

namespace quin::bench {
namespace {

constexpr int kTitles = 10;
constexpr int kSegments = 12;
constexpr double kMissing = -1.7e308;

// The reading probability of record R for title T: tenths from 0 to 1, 2 % missing.
double Reading(int R, int T) {
  const uint32_t H = MixHash(static_cast<uint32_t>(R) * 31U + static_cast<uint32_t>(T) + 1U);
  if (H % 50 == 0) return kMissing;
  return static_cast<double>((H >> 8) % 11) / 10;
}

// Titles published on weekdays: "d0" Monday to Friday, "d1" on Saturday and Sunday.
constexpr int kDayTitles = 2;
const char* const kDayTitleDays[kDayTitles] = {"mon:fri", "sat:sun"};
constexpr std::array<TOrvDaySet, kDayTitles> kDayTitleSets = {
    TOrvDaySet{dMon, dTue, dWed, dThu, dFri}, TOrvDaySet{dSat, dSun}};

// The weight of record R: quarters from 0.5 to 2.
double WeightOf(int R) {
  return static_cast<double>(2 + MixHash(static_cast<uint32_t>(R) ^ 0x27d4eb2fU) % 7) / 4;
}

struct TPressSurvey : TBenchSurvey {
  int N = 0;
  std::vector<std::vector<double>> Read;  // [title][record], decoded for the plain loops
  // [weekday title][day][record]: the "airdw" columns of the titles with weekdays.
  std::vector<std::array<std::vector<double>, 7>> DayRead;
  std::vector<double> Weight;
  std::vector<uint8_t> Segment;  // 1..12
};

std::string TitleID(int T) { return "t" + std::to_string(T); }
std::string DayTitleID(int T) { return "d" + std::to_string(T); }

// Makes the survey of S.N respondents.
void MakePressSurvey(TPressSurvey& S) {
  const int N = S.N;
  TSwRecset Resp{"resp", {{"resp_1", N, {}}}};
  S.Read.assign(kTitles, std::vector<double>(static_cast<size_t>(N)));
  for (int T = 0; T < kTitles; ++T) {
    for (int R = 0; R < N; ++R) S.Read[T][R] = Reading(R, T);
    Resp.Files[0].Columns.push_back(
        {"ar_" + TitleID(T), EncodeColumnBlock(cdlfFlt8, cdcfIDX_4, S.Read[T])});
  }
  S.Segment.resize(static_cast<size_t>(N));
  std::vector<double> Seg(static_cast<size_t>(N));
  for (int R = 0; R < N; ++R) {
    S.Segment[R] = static_cast<uint8_t>(1 + MixHash(static_cast<uint32_t>(R) ^ 0x5bd1e995U) % 12);
    Seg[R] = S.Segment[R];
  }
  Resp.Files[0].Columns.push_back({"seg", EncodeColumnBlock(cdlfUInt1, cdcfNoCompression, Seg)});
  S.DayRead.resize(kDayTitles);
  std::vector<double> Ar(static_cast<size_t>(N));
  for (int T = 0; T < kDayTitles; ++T) {
    // The average-readership column the indicators' column mask asks of every title.
    for (int R = 0; R < N; ++R) Ar[static_cast<size_t>(R)] = Reading(R, 200 + T);
    Resp.Files[0].Columns.push_back(
        {"ar_" + DayTitleID(T), EncodeColumnBlock(cdlfFlt8, cdcfIDX_4, Ar)});
    for (int D = 0; D < 7; ++D) {
      const auto Day = static_cast<TOrvDay>(D);
      if (!kDayTitleSets[static_cast<size_t>(T)].Contains(Day)) continue;
      std::vector<double>& V = S.DayRead[static_cast<size_t>(T)][static_cast<size_t>(D)];
      V.resize(static_cast<size_t>(N));
      for (int R = 0; R < N; ++R) V[static_cast<size_t>(R)] = Reading(R, 100 + T * 7 + D);
      Resp.Files[0].Columns.push_back({TGimPressIndList::GetDayColumnName(Day, DayTitleID(T)),
                                       EncodeColumnBlock(cdlfFlt8, cdcfIDX_4, V)});
    }
  }
  S.Weight.resize(static_cast<size_t>(N));
  for (int R = 0; R < N; ++R) S.Weight[static_cast<size_t>(R)] = WeightOf(R);
  Resp.Files[0].Columns.push_back({"w", EncodeColumnBlock(cdlfFlt8, cdcfIDX_4, S.Weight)});
  TSwPressSection Press;
  for (int T = 0; T < kTitles; ++T)
    Press.Root.Objects.push_back(SwCodedObject(TitleID(T), "Title " + TitleID(T), T + 1));
  for (int T = 0; T < kDayTitles; ++T)
    Press.Root.Objects.push_back(
        SwCodedObject(DayTitleID(T), "Title " + DayTitleID(T), kTitles + T + 1, kDayTitleDays[T]));
  Press.HasIndicators = true;
  for (const char* ID : {"ar", "grp", "reach", "af", "fd", "fdplus"}) {
    TSwIndicator I;
    I.ID = ID;
    I.Name = ID;
    if (std::string(ID) == "ar" || std::string(ID) == "grp") {
      I.ColumnMask = "ar_*";
      I.Numeric = "0:1";
    }
    Press.Indicators.push_back(I);
  }
  std::string Data =
      "def data\r\n  def question id = seg; name = \"Segment\";\r\n"
      "    def responseList column = seg;\r\n";
  for (int G = 1; G <= kSegments; ++G)
    Data += "      def response id = s" + std::to_string(G) + "; name = \"S" + std::to_string(G) +
            "\"; code = " + std::to_string(G) + "; end;\r\n";
  Data += "    end;\r\n  end;\r\nend;\r\n";
  // One wave of respondents weighted to a population of a million.
  test::TSurveyHead Head;
  Head.Population = 1000000;
  Head.Waves = 1;
  S.Open(test::SurveyHead(Head) + Data + PressSectionText(Press), {Resp}, "press.zos");
}

TPressSurvey& PressSurveyOfSize(int N) { return bench::SurveyOfSize(N, MakePressSurvey); }

// One entry of an insertion plan: a title, its weekday (Monday for a title without
// weekdays) and its insertions.
struct TPlanEntry {
  std::string Title;
  TOrvDay Day;
  int Insertions;
};

// Insertions on Monday for each of the titles t0 .. t(Titles - 1).
std::vector<TPlanEntry> SamePlan(int Titles, int Insertions) {
  std::vector<TPlanEntry> Plan;
  for (int T = 0; T < Titles; ++T) Plan.push_back({TitleID(T), dMon, Insertions});
  return Plan;
}

// The elements of the benchmarks' cells, owned together; the cells are weighted by Weight
// (unweighted when null).
struct TPressElems {
  TPelSurvey& S;
  const TGimWeight* Weight;
  TPelResElemList Heads{true};
  std::unique_ptr<TPelParStats> SPar = std::make_unique<TPelParStats>(&S);
  std::unique_ptr<TPelParDefQuestions> QPar = New<TPelParDefQuestions>(&S);
  std::vector<std::unique_ptr<TPelSubElemPressInd>> Subs;
  std::unique_ptr<TPelSubParInsertsPress> Plan;
  TPelResElem* Stat = nullptr;
  TPelResElem* Inserts = nullptr;

  TPressElems(TPelSurvey& AS, const std::vector<TPlanEntry>& Entries,
              const TGimWeight* AWeight = nullptr)
      : S(AS), Weight(AWeight) {
    TGimStat* Kind = S.Info->StatCatalogue.FindByID("indCol");
    SPar->Stats.Add(Kind);
    Stat = Heads.Add(std::make_unique<TPelResStat>(&S, Kind, 0, SPar.get()));
    Plan = std::make_unique<TPelSubParInsertsPress>(&S, nullptr);
    Plan->AfterConstruction();
    for (const TPlanEntry& E : Entries)
      Plan->Elems->Add(
          std::make_unique<TPelSubElemInsertsPress>(Title(E.Title), E.Day, E.Insertions));
    Inserts = Heads.Add(std::make_unique<TPelResPressInserts>(&S, Plan.get(), 0, nullptr));
  }
  TPressElems(TPelSurvey& AS, int Titles, int Insertions)
      : TPressElems(AS, SamePlan(Titles, Insertions)) {}
  TGimPressTitle* Title(const std::string& ID) const {
    return As<TGimPressTitle>(
        S.PressDef()->RootModule->FindObject(TGimPressTitle::StaticClass(), ID));
  }
  TGimPressTitle* Title(int T) const { return Title(TitleID(T)); }
  TPelResElem* Titles(int First, int Count) {
    std::vector<std::string> IDs;
    for (int T = First; T < First + Count; ++T) IDs.push_back(TitleID(T));
    return TitlesOf(IDs);
  }
  // The titles of IDs, each with all its weekdays.
  TPelResElem* TitlesOf(const std::vector<std::string>& IDs) {
    auto E = std::make_unique<TPelResPressTitles>(&S, 0, nullptr);
    for (const std::string& ID : IDs) E->Titles.push_back({Title(ID), {}});
    return Heads.Add(std::move(E));
  }
  // The indicator with the chosen codes Codes (none: the indicator's own).
  TPelResElem* Ind(const char* ID, const std::vector<double>& Codes = {}) {
    Subs.push_back(TPelSubElemPressInd::CreateFromInd(
        As<TGimPressInd>(S.PressDef()->Indicators->FindByID(ID))));
    if (!Codes.empty()) {
      Subs.back()->Codes = std::make_unique<TRixCodeList>();
      for (double C : Codes) Subs.back()->Codes->Add(std::make_unique<TRixCodeSingle>(C));
    }
    return Heads.Add(std::make_unique<TPelResPressInd>(&S, Subs.back().get(), 0, nullptr));
  }
  TPelResElem* Segment(int G) {
    TGimQuestion* Q = S.Data->FindQuestion("seg", false);
    return Heads.Add(std::make_unique<TPelResVarVal>(
        &S, Q->Responses->FindByID("s" + std::to_string(G)), nullptr, Q, 0, QPar.get()));
  }
  std::unique_ptr<TPelRes> Cell(const std::vector<TPelResElem*>& Row,
                                const std::vector<TPelResElem*>& Col) {
    auto C = std::make_unique<TPelRes>(&S, Weight, S.DataBasedOnList->GetItem(0));
    C->AddLayerElem(std::make_unique<TPelResElemRef>(Stat));
    C->AddLayerElem(std::make_unique<TPelResElemRef>(Inserts));
    for (TPelResElem* E : Row) C->AddRowElem(std::make_unique<TPelResElemRef>(E));
    for (TPelResElem* E : Col) C->AddColElem(std::make_unique<TPelResElemRef>(E));
    return C;
  }
};

// The probability of no contact in N insertions of probability X: the binomial's first term.
double NoContact(double X, int N) {
  double P = 1;
  for (int I = 0; I < N; ++I) P *= 1 - X;
  return P;
}

constexpr int kReachTitles = 5;
constexpr int kReachInsertions = 4;

// The reach of the plan, record by record.
double PlainReach(const TPressSurvey& S) {
  double Reached = 0, Base = 0;
  for (int R = 0; R < S.N; ++R) {
    double None = 1;
    bool Excluded = false;
    for (int T = 0; T < kReachTitles && !Excluded; ++T) {
      const double X = S.Read[T][R];
      if (X == 0) continue;
      if (!(X >= 0 && X <= 1)) {
        Excluded = true;
        continue;
      }
      None *= NoContact(X, kReachInsertions);
    }
    if (Excluded) continue;
    Base += 1;
    Reached += 1 - None;
  }
  return Reached / Base;
}

void BM_PressReach(benchmark::State& State) {
  static std::unique_ptr<TOrvLangManager> Lang = New<TOrvLangManager>("enu");
  TLangManagerBinding Binding(Lang.get());
  TPressSurvey& PS = PressSurveyOfSize(static_cast<int>(State.range(0)));
  TPelSurvey& S = *PS.Survey;
  TPressElems E(S, kReachTitles, kReachInsertions);
  std::unique_ptr<TPelRes> Cell = E.Cell({E.Titles(0, kReachTitles)}, {E.Ind("reach")});
  double CellSeconds = 0;
  for (auto _ : State) {
    const auto T0 = std::chrono::steady_clock::now();
    TPelResManager M(&S, S.DataBasedOnList->GetItem(0));
    Cell->Calculate(&M);
    CellSeconds += Seconds(T0);
  }
  // The loop's time: the mean of a few runs.
  constexpr int kPlainRuns = 5;
  double Plain = 0;
  const auto T0 = std::chrono::steady_clock::now();
  for (int I = 0; I < kPlainRuns; ++I) Plain = PlainReach(PS);
  const double PlainSeconds = Seconds(T0) / kPlainRuns;
  State.SetItemsProcessed(State.iterations() * State.range(0));
  State.counters["ratio_to_plain"] =
      CellSeconds / static_cast<double>(State.iterations()) / PlainSeconds;
  State.counters["max_diff"] = std::fabs(Cell->Value - Plain);
}
BENCHMARK(BM_PressReach)->Arg(1000000)->Unit(benchmark::kMillisecond);

constexpr int kTableInsertions = 2;
const char* const kTableInds[4] = {"ar", "reach", "grp", "af"};

// Every value of the table in one pass: first the reach of all titles together over every
// respondent (a respondent with any reading probability missing left out, a reach below
// 0.00001 taken as none), then per title and segment the sums of each indicator.
void PlainTable(const TPressSurvey& S, std::vector<double>& Out) {
  struct TSums {
    double ArBase = 0, Ar = 0, Base = 0, Reach = 0, Grp = 0, Contacts = 0;
  };
  std::vector<TSums> Sums(static_cast<size_t>(kTitles * kSegments));
  double AllBase = 0, AllReach = 0;
  for (int R = 0; R < S.N; ++R) {
    const int G = S.Segment[R] - 1;
    double None = 1;
    bool Kept = true;
    for (int T = 0; T < kTitles; ++T) {
      const double X = S.Read[T][R];
      if (!(X >= 0 && X <= 1)) {
        Kept = false;
        continue;
      }
      TSums& U = Sums[static_cast<size_t>(T * kSegments + G)];
      const double TitleNone = NoContact(X, kTableInsertions);
      None *= TitleNone;
      U.ArBase += 1;
      U.Ar += X;
      U.Base += 1;
      U.Grp += kTableInsertions * X;
      U.Reach += 1 - TitleNone;
      U.Contacts += kTableInsertions * X;
    }
    if (!Kept) continue;
    AllBase += 1;
    AllReach += 1 - None < 0.00001 ? 0 : 1 - None;
  }
  // The first cell, then the rows: title by indicator, in the order of kTableInds; columns:
  // segments.
  Out.clear();
  Out.push_back(AllReach / AllBase);
  for (int T = 0; T < kTitles; ++T)
    for (int I = 0; I < 4; ++I)
      for (int G = 0; G < kSegments; ++G) {
        const TSums& U = Sums[static_cast<size_t>(T * kSegments + G)];
        const double V[4] = {U.Ar / U.ArBase, U.Reach / U.Base, U.Grp / U.Base,
                             U.Contacts / U.Reach};
        Out.push_back(V[I]);
      }
}

void BM_PressTable(benchmark::State& State) {
  static std::unique_ptr<TOrvLangManager> Lang = New<TOrvLangManager>("enu");
  TLangManagerBinding Binding(Lang.get());
  TPressSurvey& PS = PressSurveyOfSize(static_cast<int>(State.range(0)));
  TPelSurvey& S = *PS.Survey;
  TPressElems E(S, kTitles, kTableInsertions);
  std::vector<TPelResElem*> Titles, Inds, Segments;
  for (int T = 0; T < kTitles; ++T) Titles.push_back(E.Titles(T, 1));
  for (const char* ID : kTableInds) Inds.push_back(E.Ind(ID));
  for (int G = 1; G <= kSegments; ++G) Segments.push_back(E.Segment(G));
  // The manager prepares the reading data of the titles of the first reach cell's element:
  // a titles element holding all of them comes first.
  std::vector<std::unique_ptr<TPelRes>> Cells;
  std::vector<TPelRes*> Ptrs;
  auto First = E.Cell({E.Titles(0, kTitles)}, {Inds[1]});
  Ptrs.push_back(First.get());
  for (TPelResElem* T : Titles)
    for (TPelResElem* I : Inds)
      for (TPelResElem* G : Segments) {
        Cells.push_back(E.Cell({T, I}, {G}));
        Ptrs.push_back(Cells.back().get());
      }
  // Each iteration computes the table with a new result manager, then, in turn, the plain
  // loop, so that both see the same load of the machine; the medians of their times are
  // compared.
  std::vector<double> Plain;
  const TInTurns R =
      TimeInTurns(State, S, S.DataBasedOnList->GetItem(0), Ptrs, [&] { PlainTable(PS, Plain); });
  double MaxDiff = 0;
  for (size_t I = 0; I < Ptrs.size(); ++I)
    MaxDiff = std::max(MaxDiff, std::fabs(Ptrs[I]->Value - Plain[I]));
  SetInTurnsCounters(State, R, MaxDiff, Ptrs.size());
}
BENCHMARK(BM_PressTable)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(15);

// ---- A contact distribution of a plan over titles and weekdays

// 20 insertions: titles t0 to t2 without weekdays, d0 on Monday, Wednesday and Friday (none on
// Tuesday and Thursday, which are left out) and d1 on Saturday and Sunday.
const std::vector<TPlanEntry>& ContactPlan() {
  static const std::vector<TPlanEntry> Plan{{"t0", dMon, 4}, {"t1", dMon, 4}, {"t2", dMon, 3},
                                            {"d0", dMon, 2}, {"d0", dWed, 2}, {"d0", dFri, 2},
                                            {"d1", dSat, 2}, {"d1", dSun, 1}};
  return Plan;
}

// The cells: the frequency distribution of 1, 3 or 6 contacts (classes 0 to 7), and 4 or more
// contacts.
struct TContactCellKind {
  const char* Ind;
  std::vector<double> Codes;
};
const TContactCellKind kContactCells[2] = {{"fd", {1, 3, 6}}, {"fdplus", {4}}};

// One plan entry in the plain loop: the reading probabilities of its title and weekday, and
// its insertions.
struct TPlainItem {
  const double* X;
  int N;
};

// The plan's entries in the order of the cell's items: the titles in the cell's order, each
// weekday Monday first.
std::vector<TPlainItem> PlainItems(const TPressSurvey& S) {
  std::vector<TPlainItem> Items;
  for (const TPlanEntry& E : ContactPlan()) {
    const double* X = nullptr;
    if (E.Title[0] == 't')
      X = S.Read[static_cast<size_t>(std::stoi(E.Title.substr(1)))].data();
    else
      X = S.DayRead[static_cast<size_t>(std::stoi(E.Title.substr(1)))][E.Day].data();
    Items.push_back({X, E.Insertions});
  }
  return Items;
}

constexpr int kMaxPlainClasses = 16, kMaxPlainInsertions = 16;
using TPlainClasses = std::array<double, kMaxPlainClasses + 1>;

// Respondent R's distribution over the classes 0 to K in D, the last holding K or more, and
// his expected contacts: per plan entry the binomial distribution of its insertions at the
// respondent's reading probability (from q^n, term by term, kept as singles), folded into the
// classes and the last set to 0 below 0.00001 after each entry. False when a probability
// outside 0 to 1 leaves the respondent out.
bool PlainDistribution(const std::vector<TPlainItem>& Items, int R, int K, TPlainClasses& D,
                       double& Contacts) {
  TPlainClasses Next{};
  std::array<float, kMaxPlainInsertions + 1> P{};
  D.fill(0);
  D[0] = 1;
  Contacts = 0;
  for (const TPlainItem& It : Items) {
    const double X = It.X[R];
    if (X == 0) continue;
    if (!(X >= 0 && X <= 1)) return false;
    const int N = It.N;
    Contacts += X * N;
    if (X >= 1) {
      P.fill(0);
      P[static_cast<size_t>(N)] = 1;
    } else {
      const double Q = 1 - X, Ratio = X / Q;
      double V = 1;
      for (int I = 0; I < N; ++I) V *= Q;
      P[0] = static_cast<float>(V);
      for (int J = 0; J < N; ++J) {
        V = V * Ratio * (N - J) / (J + 1);
        P[static_cast<size_t>(J + 1)] = static_cast<float>(V);
      }
    }
    double Total = 0;
    for (int I = 0; I < K; ++I) {
      double Sum = 0;
      for (int J = std::max(0, I - N); J <= I; ++J)
        Sum += D[static_cast<size_t>(J)] * P[static_cast<size_t>(I - J)];
      Next[static_cast<size_t>(I)] = Sum;
      Total += Sum;
    }
    Next[static_cast<size_t>(K)] = 1 - Total < 0.00001 ? 0 : 1 - Total;
    D = Next;
  }
  return true;
}

// The cell's value, respondent by respondent (PlainDistribution): FD sums the classes of
// Codes, FDPlus takes the last; weighted, over the weighted base.
double PlainContactCell(const TPressSurvey& S, const std::vector<TPlainItem>& Items, bool FD,
                        std::span<const double> Codes) {
  int K = 0;
  for (double C : Codes) K = FD ? std::max(K, static_cast<int>(C) + 1) : static_cast<int>(C);
  double Value = 0, Base = 0;
  TPlainClasses D{};
  for (int R = 0; R < S.N; ++R) {
    double Contacts = 0;
    if (!PlainDistribution(Items, R, K, D, Contacts)) continue;
    const double W = S.Weight[static_cast<size_t>(R)];
    double Share = D[static_cast<size_t>(K)];
    if (FD) {
      Share = 0;
      for (double C : Codes) Share += D[static_cast<size_t>(C)];
    }
    Base += W;
    Value += Share * W;
  }
  return Value / Base;
}

// Arguments: the respondents, and the cell (an index of kContactCells). Each iteration
// calculates the cell with a new result manager (reading data and contact distributions
// prepared again; the survey's column store already holds the decoded columns) and then runs
// the plain loop: ratio_to_plain is the median of the cell's times over the median of the
// loop's; allocations the heap allocations of one calculation.
void BM_PressContacts(benchmark::State& State) {
  static std::unique_ptr<TOrvLangManager> Lang = New<TOrvLangManager>("enu");
  TLangManagerBinding Binding(Lang.get());
  TPressSurvey& PS = PressSurveyOfSize(static_cast<int>(State.range(0)));
  const TContactCellKind& Kind = kContactCells[State.range(1)];
  TPelSurvey& S = *PS.Survey;
  TPressElems E(S, ContactPlan(), S.Weights->FindByID("wgt"));
  std::unique_ptr<TPelRes> Cell =
      E.Cell({E.TitlesOf({"t0", "t1", "t2", "d0", "d1"})}, {E.Ind(Kind.Ind, Kind.Codes)});
  const bool FD = std::string(Kind.Ind) == "fd";
  const std::vector<TPlainItem> Items = PlainItems(PS);
  {
    // The first calculation decodes the columns into the survey's column store.
    TPelResManager M(&S, S.DataBasedOnList->GetItem(0));
    Cell->Calculate(&M);
  }
  std::vector<double> CellTimes, PlainTimes;
  int64_t Allocations = 0;
  double Plain = 0;
  for (auto _ : State) {
    const int64_t Before = bench::HeapAllocations();
    auto T0 = std::chrono::steady_clock::now();
    {
      TPelResManager M(&S, S.DataBasedOnList->GetItem(0));
      Cell->Calculate(&M);
    }
    CellTimes.push_back(Seconds(T0));
    Allocations = bench::HeapAllocations() - Before;
    State.SetIterationTime(CellTimes.back());
    T0 = std::chrono::steady_clock::now();
    Plain = PlainContactCell(PS, Items, FD, Kind.Codes);
    PlainTimes.push_back(Seconds(T0));
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
  State.SetLabel(Kind.Ind);
  State.counters["ratio_to_plain"] = Median(CellTimes) / Median(PlainTimes);
  State.counters["plain_ms"] = Median(PlainTimes) * 1e3;
  State.counters["max_diff"] = std::fabs(Cell->Value - Plain);
  State.counters["value"] = Cell->Value;
  State.counters["allocations"] = static_cast<double>(Allocations);
}
BENCHMARK(BM_PressContacts)
    ->ArgsProduct({{100000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

// ---- A media plan's table: the plan of 20 insertions by its reach, contact classes and
// average frequency

// The columns of the plan's table: reach, average frequency, then the frequency distribution
// of 1 to 10 contacts (a cell each) and 1 to 10 contacts or more.
constexpr int kPlanClasses = 10;

// Every value of the plan's table in one pass: per respondent one distribution over the
// classes 0 to kPlanClasses + 1 (PlainDistribution), into the sums of all respondents and of
// his segment. The reach is 1 less no contact, set to 0 below 0.00001; "k or more" 1 less the
// classes below k, likewise; the average frequency the contacts over the reach (without the
// cut), both unweighted.
void PlainPlanTable(const TPressSurvey& S, const std::vector<TPlainItem>& Items,
                    std::vector<double>& Out) {
  constexpr int K = kPlanClasses + 1;
  struct TSums {
    double Base = 0, Reach = 0, Reached = 0, Contacts = 0;
    std::array<double, kPlanClasses + 1> Class{}, OrMore{};
  };
  std::vector<TSums> Sums(static_cast<size_t>(kSegments) + 1);  // all, then each segment
  TPlainClasses D{};
  auto Cut = [](double V) { return V < 0.00001 ? 0 : V; };
  for (int R = 0; R < S.N; ++R) {
    double Contacts = 0;
    if (!PlainDistribution(Items, R, K, D, Contacts)) continue;
    const double W = S.Weight[static_cast<size_t>(R)];
    for (TSums* U : {&Sums[0], &Sums[S.Segment[static_cast<size_t>(R)]]}) {
      U->Base += W;
      U->Reach += Cut(1 - D[0]) * W;
      U->Reached += 1 - D[0];
      U->Contacts += Contacts;
      double Below = D[0];
      for (int C = 1; C <= kPlanClasses; ++C) {
        U->Class[static_cast<size_t>(C)] += D[static_cast<size_t>(C)] * W;
        U->OrMore[static_cast<size_t>(C)] += Cut(1 - Below) * W;
        Below += D[static_cast<size_t>(C)];
      }
    }
  }
  // Rows: all respondents, then the segments; columns in the order of PlanColumns.
  Out.clear();
  for (const TSums& U : Sums) {
    Out.push_back(U.Reach / U.Base);
    Out.push_back(U.Contacts / U.Reached);
    for (int C = 1; C <= kPlanClasses; ++C) Out.push_back(U.Class[static_cast<size_t>(C)] / U.Base);
    for (int C = 1; C <= kPlanClasses; ++C)
      Out.push_back(U.OrMore[static_cast<size_t>(C)] / U.Base);
  }
}

// The table of the 20 insertions of ContactPlan, weighted: rows all respondents and the 12
// segments, columns reach, average frequency, 1 .. 10 contacts and 1 .. 10 contacts or more
// (22 columns, 286 cells); each iteration computes the table with a new result manager and
// then, in turn, the plain loop, and the medians of their times are compared.
void BM_PressPlanTable(benchmark::State& State) {
  static std::unique_ptr<TOrvLangManager> Lang = New<TOrvLangManager>("enu");
  TLangManagerBinding Binding(Lang.get());
  TPressSurvey& PS = PressSurveyOfSize(static_cast<int>(State.range(0)));
  TPelSurvey& S = *PS.Survey;
  TPressElems E(S, ContactPlan(), S.Weights->FindByID("wgt"));
  TPelResElem* Titles = E.TitlesOf({"t0", "t1", "t2", "d0", "d1"});
  std::vector<TPelResElem*> Cols{E.Ind("reach"), E.Ind("af")};
  for (const char* ID : {"fd", "fdplus"})
    for (int C = 1; C <= kPlanClasses; ++C) Cols.push_back(E.Ind(ID, {static_cast<double>(C)}));
  std::vector<std::vector<TPelResElem*>> Rows{{Titles}};
  for (int G = 1; G <= kSegments; ++G) Rows.push_back({Titles, E.Segment(G)});
  std::vector<std::unique_ptr<TPelRes>> Cells;
  std::vector<TPelRes*> Ptrs;
  for (const std::vector<TPelResElem*>& Row : Rows)
    for (TPelResElem* Col : Cols) {
      Cells.push_back(E.Cell(Row, {Col}));
      Ptrs.push_back(Cells.back().get());
    }
  const std::vector<TPlainItem> Items = PlainItems(PS);
  std::vector<double> Plain;
  const TInTurns R = TimeInTurns(State, S, S.DataBasedOnList->GetItem(0), Ptrs,
                                 [&] { PlainPlanTable(PS, Items, Plain); });
  double MaxDiff = 0;
  for (size_t I = 0; I < Ptrs.size(); ++I)
    MaxDiff = std::max(MaxDiff, std::fabs(Ptrs[I]->Value - Plain[I]));
  SetInTurnsCounters(State, R, MaxDiff, Ptrs.size());
}
BENCHMARK(BM_PressPlanTable)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

}  // namespace
}  // namespace quin::bench
