// Press cells over a large survey of reading probabilities (titles without weekdays, their
// average-readership columns stored as dictionary blocks, a few per cent missing):
// - BM_PressReach: the reach of a plan of 20 insertions (5 titles, 4 each) in one cell,
//   computed with a new result manager each time (the reading columns and contact
//   distributions prepared again), against a plain loop over the decoded probabilities that
//   evaluates each respondent's binomial per title;
// - BM_PressTable: 10 titles by average readership, reach, gross rating points and average
//   frequency (2 insertions each) across 12 segments, against one plain pass that fills all of
//   them.
// The counter ratio_to_plain is the cell's (table's) time over the loop's, max_diff the
// largest difference between their values.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <map>

#include "analysis/pelinserts.h"
#include "analysis/pelparpress.h"
#include "analysis/pelparquestions.h"
#include "analysis/pelparstats.h"
#include "analysis/pelres.h"
#include "analysis/pelresgeneral.h"
#include "analysis/pelresmanager.h"
#include "analysis/pelrespress.h"
#include "analysis/pelsurvey.h"
#include "analysis/register.h"
#include "base/langmanager.h"
#include "surveykit/gimpress.h"
#include "surveykit/gimquestions.h"
#include "surveykit/gimresponses.h"
#include "surveykit/gimstat.h"
#include "tools/surveywriter/mediawriter.h"
#include "tools/surveywriter/pelcolwriter.h"
#include "tools/surveywriter/zoswriter.h"

namespace quin::bench {
namespace {

constexpr int kTitles = 10;
constexpr int kSegments = 12;
constexpr double kMissing = -1.7e308;

uint32_t Hash(uint32_t X) {
  X ^= X >> 16;
  X *= 0x7feb352dU;
  X ^= X >> 15;
  X *= 0x846ca68bU;
  X ^= X >> 16;
  return X;
}

// The reading probability of record R for title T: tenths from 0 to 1, 2 % missing.
double Reading(int R, int T) {
  const uint32_t H = Hash(static_cast<uint32_t>(R) * 31U + static_cast<uint32_t>(T) + 1U);
  if (H % 50 == 0) return kMissing;
  return static_cast<double>((H >> 8) % 11) / 10;
}

struct TPressSurvey {
  int N = 0;
  std::string Bytes;
  std::unique_ptr<TMemoryStream> Stream;
  std::unique_ptr<TPelSurvey> Survey;
  std::vector<std::vector<double>> Read;  // [title][record], decoded for the plain loops
  std::vector<uint8_t> Segment;           // 1..12
};

std::string TitleID(int T) { return "t" + std::to_string(T); }

TPressSurvey& SurveyOfSize(int N) {
  static std::map<int, TPressSurvey> Surveys;
  auto It = Surveys.find(N);
  if (It != Surveys.end()) return It->second;
  RegisterAnalysisClasses();
  TPressSurvey& S = Surveys[N];
  S.N = N;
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
    S.Segment[R] = static_cast<uint8_t>(1 + Hash(static_cast<uint32_t>(R) ^ 0x5bd1e995U) % 12);
    Seg[R] = S.Segment[R];
  }
  Resp.Files[0].Columns.push_back({"seg", EncodeColumnBlock(cdlfUInt1, cdcfNoCompression, Seg)});
  TSwPressSection Press;
  for (int T = 0; T < kTitles; ++T) {
    TSwMediaObject O;
    O.ID = TitleID(T);
    O.Name = "Title " + TitleID(T);
    O.HasCode = true;
    O.Code = T + 1;
    Press.Root.Objects.push_back(O);
  }
  Press.HasIndicators = true;
  for (const char* ID : {"ar", "grp", "reach", "af"}) {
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
  const std::string Def =
      "def environ languages = plk, enu; end;\r\n"
      "def survey namespace = ns; id = press; name = \"Press\"; wizards = table1d; end;\r\n"
      "def recordset id = resp; name = \"Respondents\";\r\n"
      "  def files colSpec = \"x\"; dataFile = \"y\"; end;\r\n"
      "end;\r\n"
      "def waves def wave id = w1; name = \"W1\"; end; end;\r\n" +
      Data + PressSectionText(Press);
  TMemoryStream Out;
  WriteSurveyFile(Out, Def, std::vector<TSwRecset>{Resp}, TSwSurveyOptions{});
  S.Bytes.assign(reinterpret_cast<const char*>(Out.Memory()), static_cast<size_t>(Out.Size()));
  S.Stream = std::make_unique<TMemoryStream>(std::string_view(S.Bytes));
  S.Survey = New<TPelSurvey>("press.zos", 1);
  S.Survey->ReadSurveyFile(*S.Stream);
  return S;
}

// The elements of the benchmarks' cells, owned together.
struct TPressElems {
  TPelSurvey& S;
  TPelResElemList Heads{true};
  std::unique_ptr<TPelParStats> SPar = std::make_unique<TPelParStats>(&S);
  std::unique_ptr<TPelParDefQuestions> QPar = New<TPelParDefQuestions>(&S);
  std::vector<std::unique_ptr<TPelSubElemPressInd>> Subs;
  std::unique_ptr<TPelSubParInsertsPress> Plan;
  TPelResElem* Stat = nullptr;
  TPelResElem* Inserts = nullptr;

  TPressElems(TPelSurvey& AS, int Titles, int Insertions) : S(AS) {
    TGimStat* Kind = S.Info->StatCatalogue.FindByID("indCol");
    SPar->Stats.Add(Kind);
    Stat = Heads.Add(std::make_unique<TPelResStat>(&S, Kind, 0, SPar.get()));
    Plan = std::make_unique<TPelSubParInsertsPress>(&S, nullptr);
    Plan->AfterConstruction();
    for (int T = 0; T < Titles; ++T)
      Plan->Elems->Add(std::make_unique<TPelSubElemInsertsPress>(Title(T), dMon, Insertions));
    Inserts = Heads.Add(std::make_unique<TPelResPressInserts>(&S, Plan.get(), 0, nullptr));
  }
  TGimPressTitle* Title(int T) const {
    return As<TGimPressTitle>(
        S.PressDef()->RootModule->FindObject(TGimPressTitle::StaticClass(), TitleID(T)));
  }
  TPelResElem* Titles(int First, int Count) {
    auto E = std::make_unique<TPelResPressTitles>(&S, 0, nullptr);
    for (int T = First; T < First + Count; ++T) E->Titles.push_back({Title(T), {}});
    return Heads.Add(std::move(E));
  }
  TPelResElem* Ind(const char* ID) {
    Subs.push_back(TPelSubElemPressInd::CreateFromInd(
        As<TGimPressInd>(S.PressDef()->Indicators->FindByID(ID))));
    return Heads.Add(std::make_unique<TPelResPressInd>(&S, Subs.back().get(), 0, nullptr));
  }
  TPelResElem* Segment(int G) {
    TGimQuestion* Q = S.Data->FindQuestion("seg", false);
    return Heads.Add(std::make_unique<TPelResVarVal>(
        &S, Q->Responses->FindByID("s" + std::to_string(G)), nullptr, Q, 0, QPar.get()));
  }
  std::unique_ptr<TPelRes> Cell(const std::vector<TPelResElem*>& Row,
                                const std::vector<TPelResElem*>& Col) {
    auto C = std::make_unique<TPelRes>(&S, nullptr, S.DataBasedOnList->GetItem(0));
    C->AddLayerElem(std::make_unique<TPelResElemRef>(Stat));
    C->AddLayerElem(std::make_unique<TPelResElemRef>(Inserts));
    for (TPelResElem* E : Row) C->AddRowElem(std::make_unique<TPelResElemRef>(E));
    for (TPelResElem* E : Col) C->AddColElem(std::make_unique<TPelResElemRef>(E));
    return C;
  }
};

double Seconds(std::chrono::steady_clock::time_point T0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count();
}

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
  TPressSurvey& PS = SurveyOfSize(static_cast<int>(State.range(0)));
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

// Every value of the table in one pass: per title and segment, the sums of each indicator.
void PlainTable(const TPressSurvey& S, std::vector<double>& Out) {
  struct TSums {
    double ArBase = 0, Ar = 0, Base = 0, Reach = 0, Grp = 0, Contacts = 0;
  };
  std::vector<TSums> Sums(static_cast<size_t>(kTitles * kSegments));
  for (int R = 0; R < S.N; ++R) {
    const int G = S.Segment[R] - 1;
    for (int T = 0; T < kTitles; ++T) {
      const double X = S.Read[T][R];
      if (!(X >= 0 && X <= 1)) continue;
      TSums& U = Sums[static_cast<size_t>(T * kSegments + G)];
      U.ArBase += 1;
      U.Ar += X;
      U.Base += 1;
      U.Grp += kTableInsertions * X;
      U.Reach += 1 - NoContact(X, kTableInsertions);
      U.Contacts += kTableInsertions * X;
    }
  }
  // Rows: title by indicator, in the order of kTableInds; columns: segments.
  Out.clear();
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
  TPressSurvey& PS = SurveyOfSize(static_cast<int>(State.range(0)));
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
  double TableSeconds = 0;
  int64_t OneByOne = 0;
  for (auto _ : State) {
    const auto T0 = std::chrono::steady_clock::now();
    TPelResManager M(&S, S.DataBasedOnList->GetItem(0));
    M.CalculateTable(Ptrs);
    TableSeconds += Seconds(T0);
    OneByOne = M.CellsOneByOne;
  }
  std::vector<double> Plain;
  constexpr int kPlainRuns = 5;
  const auto T0 = std::chrono::steady_clock::now();
  for (int I = 0; I < kPlainRuns; ++I) PlainTable(PS, Plain);
  const double PlainSeconds = Seconds(T0) / kPlainRuns;
  double MaxDiff = 0;
  for (size_t I = 0; I < Cells.size(); ++I)
    MaxDiff = std::max(MaxDiff, std::fabs(Cells[I]->Value - Plain[I]));
  State.SetItemsProcessed(State.iterations() * State.range(0));
  State.counters["ratio_to_plain"] =
      TableSeconds / static_cast<double>(State.iterations()) / PlainSeconds;
  State.counters["max_diff"] = MaxDiff;
  State.counters["cells"] = static_cast<double>(Ptrs.size());
  State.counters["one_by_one"] = static_cast<double>(OneByOne);
}
BENCHMARK(BM_PressTable)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace quin::bench
