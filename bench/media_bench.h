// What the media benchmarks share: the hash their generated data are drawn from, their timing,
// the survey opened from the bytes of its file, and a table's cells computed with a new result
// manager each iteration.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/pelres.h"
#include "analysis/pelresmanager.h"
#include "analysis/pelsurvey.h"
#include "analysis/register.h"
#include "base/orvstreams.h"
#include "tools/surveywriter/zoswriter.h"

namespace quin::bench {

// A well-mixed 32-bit hash: the data of record R are drawn from the hash of R.
inline uint32_t MixHash(uint32_t X) {
  X ^= X >> 16;
  X *= 0x7feb352dU;
  X ^= X >> 15;
  X *= 0x846ca68bU;
  X ^= X >> 16;
  return X;
}

inline double Seconds(std::chrono::steady_clock::time_point T0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count();
}

inline double Median(std::vector<double> V) {
  std::nth_element(V.begin(), V.begin() + static_cast<std::ptrdiff_t>(V.size() / 2), V.end());
  return V[V.size() / 2];
}

// A benchmark survey opened from the bytes of its file, which it keeps (the survey reads its
// data from them).
struct TBenchSurvey {
  std::string Bytes;
  std::unique_ptr<TMemoryStream> Stream;
  std::unique_ptr<TPelSurvey> Survey;

  // Writes the file of Definition and Recsets and opens it as FileName.
  void Open(std::string_view Definition, const std::vector<TSwRecset>& Recsets,
            const std::string& FileName) {
    TMemoryStream Out;
    WriteSurveyFile(Out, Definition, Recsets, TSwSurveyOptions{});
    Bytes.assign(reinterpret_cast<const char*>(Out.Memory()), static_cast<size_t>(Out.Size()));
    Stream = std::make_unique<TMemoryStream>(std::string_view(Bytes));
    Survey = New<TPelSurvey>(FileName, 1);
    Survey->ReadSurveyFile(*Stream);
  }
};

// The survey of N respondents of class T (with a member N), made by Make on first asking and
// kept for the rest of the program; the analysis classes are registered before.
template <class T>
T& SurveyOfSize(int N, void (*Make)(T& S)) {
  static std::map<int, T> Surveys;
  auto It = Surveys.find(N);
  if (It != Surveys.end()) return It->second;
  RegisterAnalysisClasses();
  T& S = Surveys[N];
  S.N = N;
  Make(S);
  return S;
}

// Each iteration of State computes the table of Cells with a new result manager; the seconds
// of every iteration together, and the cells the last one left to the per-cell computation in
// OneByOne, when given.
inline double TimeTables(benchmark::State& State, TPelSurvey& S, TPelDataBasedOn* On,
                         std::vector<TPelRes*>& Cells, int64_t* OneByOne = nullptr) {
  double Total = 0;
  for (auto _ : State) {
    const auto T0 = std::chrono::steady_clock::now();
    TPelResManager M(&S, On);
    M.CalculateTable(Cells);
    Total += Seconds(T0);
    if (OneByOne) *OneByOne = M.CellsOneByOne;
  }
  return Total;
}

// The times of a table and of its plain loop, taken in turns.
struct TInTurns {
  std::vector<double> TableTimes, PlainTimes;
  int64_t OneByOne = 0;  // the cells the last table left to the per-cell computation
};

// Each iteration of State computes the table of Cells with a new result manager (its time is
// the iteration's), then runs Plain.
template <class TPlain>
TInTurns TimeInTurns(benchmark::State& State, TPelSurvey& S, TPelDataBasedOn* On,
                     std::vector<TPelRes*>& Cells, TPlain Plain) {
  TInTurns R;
  for (auto _ : State) {
    auto T0 = std::chrono::steady_clock::now();
    {
      TPelResManager M(&S, On);
      M.CalculateTable(Cells);
      R.OneByOne = M.CellsOneByOne;
    }
    R.TableTimes.push_back(Seconds(T0));
    State.SetIterationTime(R.TableTimes.back());
    T0 = std::chrono::steady_clock::now();
    Plain();
    R.PlainTimes.push_back(Seconds(T0));
  }
  return R;
}

// The counters of a table timed in turns with its plain loop: the ratio of their medians, each
// median, the first table's time (which also decodes the columns the later ones find in the
// column store), the largest difference of the cells from the plain loop's, the cells and
// those computed one by one.
inline void SetInTurnsCounters(benchmark::State& State, const TInTurns& R, double MaxDiff,
                               size_t Cells) {
  State.SetItemsProcessed(State.iterations() * State.range(0));
  State.counters["ratio_to_plain"] = Median(R.TableTimes) / Median(R.PlainTimes);
  State.counters["table_ms"] = Median(R.TableTimes) * 1e3;
  State.counters["first_table_ms"] = R.TableTimes.front() * 1e3;
  State.counters["plain_ms"] = Median(R.PlainTimes) * 1e3;
  State.counters["max_diff"] = MaxDiff;
  State.counters["cells"] = static_cast<double>(Cells);
  State.counters["one_by_one"] = static_cast<double>(R.OneByOne);
}

// The seconds of the same cells computed one by one with one result manager, as a table's media
// cells were computed before the table computation took them.
inline double TimeCellsOneByOne(TPelSurvey& S, TPelDataBasedOn* On,
                                const std::vector<TPelRes*>& Cells) {
  const auto T0 = std::chrono::steady_clock::now();
  TPelResManager M(&S, On);
  for (TPelRes* C : Cells) C->Calculate(&M);
  return Seconds(T0);
}

}  // namespace quin::bench
