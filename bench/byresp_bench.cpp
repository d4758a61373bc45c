// Tables of by-respondent media indicators: the rows are stations (titles), the columns 12
// target groups of one question, the statistic the column percentage, in weighted surveys of
// 100,000 or 1,000,000 respondents. Each cell counts the respondents of its group that its
// row's selection keeps (those who listened, viewed or read), over the group's respondents
// less those the selection leaves out for missing data.
// - BM_ByRespRadio: 8 stations by "qs" over the whole day (Arg 0) or over 16 quarter-hours
//   (Arg 1), or by "spo" (Arg 2); the quarter-hour columns stored as runs, as survey files
//   hold them; one respondent in a hundred has no diary (every station column missing), and a
//   few quarter-hour values of the others are missing too;
// - BM_ByRespTV: 8 stations by "rch" over a panel of viewing records;
// - BM_ByRespPress: 10 titles by "er" (the answer 1 of each title's column, a few missing);
// - BM_ByRespPressReadership: the readership table, 10 titles by "er", "rr" and "lir" (the
//   answer 1 of each title's column of each indicator, a few missing).
// Each iteration computes the table with a new result manager, then, in turn, a plain loop that
// fills the same cells in one pass over the data decoded beforehand: each respondent's
// selection per station (title) is found once, then added to its group's sums. Counters:
// ratio_to_plain is the median table time over the median loop time, table_ms and plain_ms
// those times, first_table_ms the first table's time (which also decodes the columns the
// survey's column store keeps for the later ones), max_diff the largest difference between
// their values, one_by_one the cells the table computation left to the per-cell computation.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "analysis/media/pelrespress.h"
#include "analysis/media/pelresradio.h"
#include "analysis/media/pelrestv.h"
#include "analysis/pelparpress.h"
#include "analysis/pelparquestions.h"
#include "analysis/pelparstats.h"
#include "analysis/pelres.h"
#include "analysis/pelresgeneral.h"
#include "analysis/pelresmanager.h"
#include "analysis/pelsurvey.h"
#include "analysis/register.h"
#include "base/langmanager.h"
#include "deflang/rixcodes.h"
#include "media_bench.h"
#include "surveykit/gimpress.h"
#include "surveykit/gimquestions.h"
#include "surveykit/gimradio.h"
#include "surveykit/gimresponses.h"
#include "surveykit/gimstat.h"
#include "surveykit/mertv.h"
#include "tools/surveywriter/mediawriter.h"
#include "tools/surveywriter/pelcolwriter.h"
#include "tools/surveywriter/zoswriter.h"

namespace quin::bench::byresp {
namespace {

constexpr int kGroups = 12;
constexpr uint8_t kNoByte = 255;

// What every survey here has: per respondent its weight (quarters from 0.5 to 2) and its
// group (1..12; one in fifty has none).
struct TRespondents {
  int N = 0;
  std::vector<double> W;
  std::vector<uint8_t> Group;  // kNoByte: none
  void Fill(int AN, uint32_t Seed) {
    N = AN;
    W.resize(static_cast<size_t>(N));
    Group.resize(static_cast<size_t>(N));
    for (int R = 0; R < N; ++R) {
      const uint32_t H = MixHash(static_cast<uint32_t>(R) ^ Seed);
      W[static_cast<size_t>(R)] = static_cast<double>(2 + H % 7) / 4;
      Group[static_cast<size_t>(R)] =
          (H >> 8) % 50 == 0 ? kNoByte : static_cast<uint8_t>(1 + (H >> 12) % kGroups);
    }
  }
  std::vector<double> GroupValues(int First, int Last) const {
    std::vector<double> V;
    for (int R = First; R < Last; ++R) {
      const uint8_t G = Group[static_cast<size_t>(R)];
      V.push_back(G == kNoByte ? kPelMissingDouble : G);
    }
    return V;
  }
};

// The definition of the weights, the waves (one per data file) and the group question.
std::string Head(const char* ID, int Waves, const char* Recsets) {
  std::string Def = std::string("def environ languages = plk, enu; end;\r\n") +
                    "def survey namespace = ns; id = " + ID + "; name = \"" + ID +
                    "\"; wizards = table1d; end;\r\n" + Recsets +
                    "def weights\r\n"
                    "  def weight id = wgt; name = \"Weight\"; population = 1000; column = w; "
                    "end;\r\n"
                    "end;\r\n"
                    "def waves\r\n";
  for (int W = 1; W <= Waves; ++W)
    Def += "  def wave id = w" + std::to_string(W) + "; name = \"W" + std::to_string(W) +
           "\"; dateStart = 2005/03/07; dateEnd = 2005/03/13; end;\r\n";
  Def +=
      "end;\r\n"
      "def data\r\n"
      "  def question id = grp; name = \"Group\";\r\n"
      "    def responseList column = grp;\r\n";
  for (int G = 1; G <= kGroups; ++G)
    Def += "      def response id = g" + std::to_string(G) + "; name = \"G" + std::to_string(G) +
           "\"; code = " + std::to_string(G) + "; end;\r\n";
  return Def + "    end;\r\n  end;\r\nend;\r\n";
}

const char* const kOneRecset =
    "def recordset id = resp; name = \"Respondents\";\r\n"
    "  def files colSpec = \"x\"; dataFile = \"y\"; end;\r\n"
    "end;\r\n";

// A survey read from its bytes, kept with them.
struct TOpenSurvey {
  std::string Bytes;
  std::unique_ptr<TMemoryStream> Stream;
  std::unique_ptr<TPelSurvey> Survey;
  void Open(const std::string& Def, const std::vector<TSwRecset>& Recsets, const char* Name) {
    TMemoryStream Out;
    WriteSurveyFile(Out, Def, Recsets, TSwSurveyOptions{});
    Bytes.assign(reinterpret_cast<const char*>(Out.Memory()), static_cast<size_t>(Out.Size()));
    Stream = std::make_unique<TMemoryStream>(std::string_view(Bytes));
    Survey = New<TPelSurvey>(Name, 1);
    Survey->ReadSurveyFile(*Stream);
  }
};

// The cells of a table of Rows by the 12 groups, with Layer and the column percentage in every
// cell, weighted.
struct TTable {
  TPelSurvey& S;
  TPelResElemList Heads{true};
  std::unique_ptr<TPelParStats> SPar = std::make_unique<TPelParStats>(&S);
  std::unique_ptr<TPelParDefQuestions> QPar = New<TPelParDefQuestions>(&S);
  std::vector<std::unique_ptr<TPelRes>> Cells;
  std::vector<TPelRes*> Ptrs;
  explicit TTable(TPelSurvey& AS) : S(AS) {}
  TPelResElem* Own(std::unique_ptr<TPelResElem> E) { return Heads.Add(std::move(E)); }
  void Build(const std::vector<TPelResElem*>& Rows, std::vector<TPelResElem*> Layer) {
    std::vector<std::vector<TPelResElem*>> Tuples;
    for (TPelResElem* Row : Rows) Tuples.push_back({Row});
    Build(Tuples, std::move(Layer));
  }
  // Rows of several elements each.
  void Build(const std::vector<std::vector<TPelResElem*>>& Rows, std::vector<TPelResElem*> Layer) {
    TGimStat* Kind = S.Info->StatCatalogue.FindByID("pctCol");
    SPar->Stats.Add(Kind);
    Layer.push_back(Own(std::make_unique<TPelResStat>(&S, Kind, 0, SPar.get())));
    TGimQuestion* Q = S.Data->FindQuestion("grp", false);
    std::vector<TPelResElem*> Groups;
    for (int G = 1; G <= kGroups; ++G)
      Groups.push_back(Own(std::make_unique<TPelResVarVal>(
          &S, Q->Responses->FindByID("g" + std::to_string(G)), nullptr, Q, G - 1, QPar.get())));
    TPelDataBasedOn* On = S.DataBasedOnList->GetItem(0);
    for (const std::vector<TPelResElem*>& Row : Rows)
      for (TPelResElem* G : Groups) {
        auto C = std::make_unique<TPelRes>(&S, S.Weights->FindByID("wgt"), On);
        for (TPelResElem* E : Layer) C->AddLayerElem(std::make_unique<TPelResElemRef>(E));
        for (TPelResElem* E : Row) C->AddRowElem(std::make_unique<TPelResElemRef>(E));
        C->AddColElem(std::make_unique<TPelResElemRef>(G));
        Ptrs.push_back(C.get());
        Cells.push_back(std::move(C));
      }
  }
};

// The sums of a row's selection in one group: the weight of the respondents it keeps and of
// those it leaves out for missing data.
struct TSelSums {
  double Kept = 0, Missing = 0;
};

// Adds each respondent's selection State (bit 0 kept, bit 1 missing data, which wins) to its
// group's sums, Row's.
void AddToGroups(const TRespondents& P, const std::vector<uint8_t>& State,
                 std::vector<TSelSums>& Sums, int Row) {
  TSelSums* U = &Sums[static_cast<size_t>(Row * (kGroups + 1))];
  for (int R = 0; R < P.N; ++R) {
    const uint8_t G = P.Group[static_cast<size_t>(R)];
    const uint8_t St = State[static_cast<size_t>(R)];
    if (G == kNoByte || St == 0) continue;
    if (St & 2)
      U[G].Missing += P.W[static_cast<size_t>(R)];
    else
      U[G].Kept += P.W[static_cast<size_t>(R)];
  }
}

// The column percentages of the rows' sums: the kept weight over the group's weight less the
// missing one (no value, NaN, below 1e-08).
void Percentages(const TRespondents& P, const std::vector<TSelSums>& Sums, int Rows,
                 std::vector<double>& Out) {
  std::vector<double> Base(kGroups + 1, 0);
  for (int R = 0; R < P.N; ++R)
    if (const uint8_t G = P.Group[static_cast<size_t>(R)]; G != kNoByte)
      Base[G] += P.W[static_cast<size_t>(R)];
  Out.clear();
  for (int Row = 0; Row < Rows; ++Row)
    for (int G = 1; G <= kGroups; ++G) {
      const TSelSums& U = Sums[static_cast<size_t>(Row * (kGroups + 1) + G)];
      const double B = Base[static_cast<size_t>(G)] - U.Missing;
      Out.push_back(B >= 1e-08 ? U.Kept / B : NAN);
    }
}

// Times the table against Plain (which fills the cells' values in the table's order) and sets
// the counters.
template <class TPlain>
void TimeTable(benchmark::State& State, TPelSurvey& S, TTable& T, TPlain&& Plain) {
  std::vector<double> Values;
  const TInTurns R =
      TimeInTurns(State, S, S.DataBasedOnList->GetItem(0), T.Ptrs, [&] { Plain(Values); });
  double MaxDiff = 0;
  for (size_t I = 0; I < T.Cells.size(); ++I) {
    const bool Computable = T.Cells[I]->IsComputable();
    if (Computable == std::isnan(Values[I]))
      MaxDiff = HUGE_VAL;
    else if (Computable)
      MaxDiff = std::max(MaxDiff, std::fabs(T.Cells[I]->Value - Values[I]));
  }
  SetInTurnsCounters(State, R, MaxDiff, T.Cells.size());
}

// ---- Radio

constexpr int kStations = 8;
constexpr int kSlots = QuarterSlotCount;
constexpr int kQuarterFrom = 25, kQuarterCount = 16;

std::string Suffix(int St) { return "0" + std::to_string(St); }

struct TRadioSurvey : TRespondents, TOpenSurvey {
  // Decoded for the plain loop: Listen[station][slot][record] (0, 1 or kNoByte) and each
  // station's "SPO" answer (0, 1 or kNoByte).
  std::vector<std::vector<std::vector<uint8_t>>> Listen;
  std::vector<std::vector<uint8_t>> Spo;
};

// Record R's diary: a favourite station in a morning and an evening block of slots, a second
// station in the first two slots of the morning block; a fifth of the respondents listen to
// nothing, one in a hundred has no diary, one station value in a thousand is missing. "SPO"
// (listened to the station at all) agrees with the diary.
void FillRadioDiary(TRadioSurvey& S, int R) {
  const uint32_t H = MixHash(static_cast<uint32_t>(R) + 1U);
  const uint32_t G = MixHash(H ^ 0x9e3779b9U);
  const auto Rec = static_cast<size_t>(R);
  if (G % 100 == 0) {
    for (int St = 0; St < kStations; ++St) {
      S.Spo[St][Rec] = kNoByte;
      for (int Slot = 1; Slot <= kSlots; ++Slot) S.Listen[St][Slot][Rec] = kNoByte;
    }
    return;
  }
  if ((G >> 8) % 5 == 0) return;
  const int Fav = static_cast<int>((H >> 5) % kStations);
  const int Second = static_cast<int>((G >> 12) % kStations);
  const int Morning = 21 + static_cast<int>((H >> 9) % 20);
  const int Evening = 65 + static_cast<int>((H >> 14) % 20);
  auto Listen = [&](int St, int From, int Count) {
    for (int Slot = From; Slot < From + Count && Slot <= kSlots; ++Slot)
      S.Listen[St][Slot][Rec] = 1;
    S.Spo[St][Rec] = 1;
  };
  Listen(Fav, Morning, 4 + static_cast<int>((H >> 19) % 8));
  Listen(Fav, Evening, 2 + static_cast<int>((H >> 23) % 10));
  Listen(Second, Morning, 2);
  if ((G >> 20) % 1000 == 0) S.Listen[Fav][Morning][Rec] = kNoByte;
}

TRadioSurvey& RadioSurvey(int N) {
  static std::map<int, TRadioSurvey> Surveys;
  auto It = Surveys.find(N);
  if (It != Surveys.end()) return It->second;
  RegisterAnalysisClasses();
  TRadioSurvey& S = Surveys[N];
  S.Fill(N, 0x51ed270bU);
  const auto Records = static_cast<size_t>(N);
  S.Listen.assign(kStations, std::vector<std::vector<uint8_t>>(kSlots + 1));
  for (auto& St : S.Listen)
    for (int Slot = 1; Slot <= kSlots; ++Slot) St[Slot].assign(Records, 0);
  S.Spo.assign(kStations, std::vector<uint8_t>(Records, 0));
  for (int R = 0; R < N; ++R) FillRadioDiary(S, R);
  // Two data files of half the respondents each.
  const int Half = N / 2;
  TSwRecset Resp{"resp", {{"resp_1", Half, {}}, {"resp_2", N - Half, {}}}};
  auto Add = [&](const std::string& Name, auto Value, TPelColDataLayout Layout,
                 TPelColDataCompression Compression) {
    for (int F = 0; F < 2; ++F) {
      const int First = F == 0 ? 0 : Half, Last = F == 0 ? Half : N;
      std::vector<double> D;
      D.reserve(static_cast<size_t>(Last - First));
      for (int R = First; R < Last; ++R) D.push_back(Value(R));
      Resp.Files[static_cast<size_t>(F)].Columns.push_back(
          {Name, EncodeColumnBlock(Layout, Compression, D)});
    }
  };
  auto Byte = [](const std::vector<uint8_t>& V) {
    return [&V](int R) {
      const uint8_t B = V[static_cast<size_t>(R)];
      return B == kNoByte ? kPelMissingDouble : static_cast<double>(B);
    };
  };
  Add(
      "w", [&](int R) { return S.W[static_cast<size_t>(R)]; }, cdlfFlt8, cdcfNoCompression);
  Add("grp", Byte(S.Group), cdlfUInt1, cdcfNoCompression);
  for (int St = 0; St < kStations; ++St) {
    Add(RadioStationColumn(Suffix(St), "SPO"), Byte(S.Spo[St]), cdlfUInt1, cdcfNoCompression);
    for (int Slot = 1; Slot <= kSlots; ++Slot)
      Add(RadioStationQuarterColumn(Suffix(St), Slot), Byte(S.Listen[St][Slot]), cdlfUInt1,
          cdcfRLE_1_4);
  }
  TSwRadioSection Radio;
  for (int St = 0; St < kStations; ++St) {
    TSwMediaObject O;
    O.ID = "r" + Suffix(St);
    O.Name = "Station " + Suffix(St);
    Radio.Root.Objects.push_back(O);
  }
  S.Open(Head("radio", 2, kOneRecset) + RadioSectionText(Radio), {Resp}, "radio.zos");
  return S;
}

// The radio table's values in one pass: per station, each respondent's selection over the
// decoded columns (a quarter-hour listened to among the slots From..From+Count-1, or "SPO"
// answered 1; any other value than 0 and 1 is missing data), then the groups' sums.
void PlainRadio(const TRadioSurvey& S, bool Spo, int From, int Count, std::vector<double>& Out) {
  std::vector<TSelSums> Sums(static_cast<size_t>(kStations * (kGroups + 1)));
  std::vector<uint8_t> State(static_cast<size_t>(S.N));
  for (int St = 0; St < kStations; ++St) {
    std::fill(State.begin(), State.end(), 0);
    auto Add = [&](const std::vector<uint8_t>& Col) {
      const uint8_t* V = Col.data();
      uint8_t* X = State.data();
      for (int R = 0; R < S.N; ++R) X[R] |= static_cast<uint8_t>((V[R] != 0) + (V[R] > 1));
    };
    if (Spo)
      Add(S.Spo[St]);
    else
      for (int Slot = From; Slot < From + Count; ++Slot) Add(S.Listen[St][Slot]);
    AddToGroups(S, State, Sums, St);
  }
  Percentages(S, Sums, kStations, Out);
}

void BM_ByRespRadio(benchmark::State& State) {
  static std::unique_ptr<TOrvLangManager> Lang = New<TOrvLangManager>("enu");
  TLangManagerBinding Binding(Lang.get());
  TRadioSurvey& RS = RadioSurvey(static_cast<int>(State.range(0)));
  TPelSurvey& S = *RS.Survey;
  TGimRadio& Def = *S.RadioDef();
  const int Kind = static_cast<int>(State.range(1));
  TTable T(S);
  std::vector<TPelResElem*> Rows, Layer;
  for (int St = 0; St < kStations; ++St) {
    auto E = std::make_unique<TPelResRadioStations>(&S, St, nullptr);
    E->Stations.push_back(As<TGimRadioStation>(
        Def.RootModule->FindObject(TGimRadioStation::StaticClass(), "r" + Suffix(St))));
    Rows.push_back(T.Own(std::move(E)));
  }
  auto Ind = std::make_unique<TPelResRadioInd>(&S, 0, nullptr);
  Ind->Indicator = As<TGimRadioInd>(Def.Indicators->FindByID(Kind == 2 ? "spo" : "qs"));
  Layer.push_back(T.Own(std::move(Ind)));
  if (Kind == 1) {
    auto Qs = std::make_unique<TPelResRadioQs>(&S, 0, nullptr);
    for (int Q = kQuarterFrom; Q < kQuarterFrom + kQuarterCount; ++Q)
      Qs->Quarters.set(static_cast<size_t>(Q));
    Layer.push_back(T.Own(std::move(Qs)));
  }
  T.Build(Rows, Layer);
  TimeTable(State, S, T, [&](std::vector<double>& Out) {
    if (Kind == 1)
      PlainRadio(RS, false, kQuarterFrom, kQuarterCount, Out);
    else
      PlainRadio(RS, Kind == 2, 1, kSlots, Out);
  });
}
BENCHMARK(BM_ByRespRadio)
    ->ArgsProduct({{100000, 1000000}, {0, 1, 2}})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// ---- Television

constexpr int kTVStations = 8;

struct TTVSurvey : TRespondents, TOpenSurvey {
  // Decoded for the plain loop: each respondent's first viewing record (First[N] ends the
  // last) and each record's station code.
  std::vector<int32_t> First;
  std::vector<uint8_t> Station;
};

// A station's code: 1 to 8; 9 is a station of no row.
uint8_t TVCode(int St) { return static_cast<uint8_t>(St + 1); }

TTVSurvey& TVSurvey(int N) {
  static std::map<int, TTVSurvey> Surveys;
  auto It = Surveys.find(N);
  if (It != Surveys.end()) return It->second;
  RegisterAnalysisClasses();
  TTVSurvey& S = Surveys[N];
  S.Fill(N, 0x2545f491U);
  std::vector<double> Id, VId, VSt, VMin, VDay, VQ;
  for (int P = 0; P < N; ++P) {
    const uint32_t H = MixHash(static_cast<uint32_t>(P) + 7U);
    Id.push_back(P + 1);
    S.First.push_back(static_cast<int32_t>(VId.size()));
    const int Views = static_cast<int>(H % 6);  // a sixth views nothing
    for (int V = 0; V < Views; ++V) {
      const uint32_t G = MixHash(H + static_cast<uint32_t>(V) * 7919U);
      VId.push_back(P + 1);
      S.Station.push_back(static_cast<uint8_t>(1 + G % (kTVStations + 1)));
      VSt.push_back(S.Station.back());
      VMin.push_back(static_cast<double>(5 + (G >> 8) % 200));
      VDay.push_back(1 + (G >> 16) % 7);
      VQ.push_back(1 + (G >> 20) % 96);
    }
  }
  S.First.push_back(static_cast<int32_t>(VId.size()));
  auto Plain = [](TPelColDataLayout L, const std::vector<double>& V) {
    return EncodeColumnBlock(L, cdcfNoCompression, V);
  };
  TSwRecset Resp{"resp", {{"resp_1", N, {}}}};
  Resp.Files[0].Columns = {{"id", Plain(cdlfUInt4, Id)},
                           {"grp", Plain(cdlfUInt1, S.GroupValues(0, N))},
                           {"w", Plain(cdlfFlt8, S.W)}};
  TSwRecset View{"view", {{"view_1", static_cast<int32_t>(VId.size()), {}}}};
  View.Files[0].Columns = {{"id", Plain(cdlfUInt4, VId)},
                           {"st", Plain(cdlfUInt1, VSt)},
                           {"min", Plain(cdlfUInt1, VMin)},
                           {"day", Plain(cdlfUInt1, VDay)},
                           {"q", Plain(cdlfUInt1, VQ)}};
  std::string Recsets = std::string(kOneRecset) +
                        "def recordset id = view; name = \"Viewing\"; join = id;\r\n"
                        "  def files colSpec = \"x\"; dataFile = \"y\"; end;\r\n"
                        "end;\r\n";
  std::string Def = Head("tv", 1, Recsets.c_str()) +
                    "def tv\r\n"
                    "  stationsCol = st.view; minutesCol = min.view; daysCol = day.view; "
                    "qsCol = q.view;\r\n";
  for (int St = 0; St <= kTVStations; ++St)
    Def += "  def station id = tv" + std::to_string(St) + "; name = \"TV " + std::to_string(St) +
           "\"; code = " + std::to_string(TVCode(St)) + "; end;\r\n";
  Def += "end;\r\n";
  S.Open(Def, {Resp, View}, "tv.zos");
  return S;
}

// The TV table's values in one pass: per respondent, the stations of its viewing records,
// then per station the groups' sums.
void PlainTV(const TTVSurvey& S, std::vector<double>& Out) {
  std::vector<TSelSums> Sums(static_cast<size_t>(kTVStations * (kGroups + 1)));
  for (int P = 0; P < S.N; ++P) {
    const uint8_t G = S.Group[static_cast<size_t>(P)];
    if (G == kNoByte) continue;
    uint32_t Viewed = 0;
    for (int R = S.First[static_cast<size_t>(P)]; R < S.First[static_cast<size_t>(P) + 1]; ++R)
      Viewed |= 1U << S.Station[static_cast<size_t>(R)];
    for (int St = 0; St < kTVStations; ++St)
      if (Viewed & (1U << TVCode(St)))
        Sums[static_cast<size_t>(St * (kGroups + 1) + G)].Kept += S.W[static_cast<size_t>(P)];
  }
  Percentages(S, Sums, kTVStations, Out);
}

void BM_ByRespTV(benchmark::State& State) {
  static std::unique_ptr<TOrvLangManager> Lang = New<TOrvLangManager>("enu");
  TLangManagerBinding Binding(Lang.get());
  TTVSurvey& TS = TVSurvey(static_cast<int>(State.range(0)));
  TPelSurvey& S = *TS.Survey;
  TMerTV& TV = *S.TVDef();
  TTable T(S);
  std::vector<TPelResElem*> Rows;
  for (int St = 0; St < kTVStations; ++St) {
    auto* Station = As<TMerTVStation>(
        TV.RootModule->FindObject(TMerTVStation::StaticClass(), "tv" + std::to_string(St)));
    Rows.push_back(T.Own(std::make_unique<TPelResTVStations>(
        &S, std::vector<TMerTVStation*>{Station}, St, nullptr)));
  }
  TPelResElem* Ind = T.Own(std::make_unique<TPelResTVInd>(
      &S, As<TMerTVInd>(TV.Indicators->FindByText("rch")), 0, nullptr));
  T.Build(Rows, {Ind});
  TimeTable(State, S, T, [&](std::vector<double>& Out) { PlainTV(TS, Out); });
}
BENCHMARK(BM_ByRespTV)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// ---- Press

constexpr int kTitles = 10;

// The by-respondent indicators of the press surveys: "er" alone, or the readership's "er",
// "rr" and "lir".
const std::vector<std::string> kEr{"er"}, kReadership{"er", "rr", "lir"};

struct TPressSurvey : TRespondents, TOpenSurvey {
  // [indicator][title][record]: 0, 1 or kNoByte
  std::vector<std::vector<std::vector<uint8_t>>> Answer;
};

// A press survey of N respondents whose titles have a column of answers per indicator of Inds.
TPressSurvey& PressSurvey(int N, const std::vector<std::string>& Inds = kEr) {
  static std::map<std::pair<int, size_t>, TPressSurvey> Surveys;
  auto It = Surveys.find({N, Inds.size()});
  if (It != Surveys.end()) return It->second;
  RegisterAnalysisClasses();
  TPressSurvey& S = Surveys[{N, Inds.size()}];
  S.Fill(N, 0x68e31da4U);
  TSwRecset Resp{"resp", {{"resp_1", N, {}}}};
  Resp.Files[0].Columns = {
      {"w", EncodeColumnBlock(cdlfFlt8, cdcfNoCompression, S.W)},
      {"grp", EncodeColumnBlock(cdlfUInt1, cdcfNoCompression, S.GroupValues(0, N))}};
  S.Answer.assign(Inds.size(), std::vector<std::vector<uint8_t>>(
                                   kTitles, std::vector<uint8_t>(static_cast<size_t>(N))));
  TSwPressSection Press;
  for (size_t I = 0; I < Inds.size(); ++I)
    for (int T = 0; T < kTitles; ++T) {
      // The first indicator's answers as they always were; the others' of their own mix.
      const uint32_t Seed = static_cast<uint32_t>(T) + 1U + static_cast<uint32_t>(I) * 7919U;
      std::vector<double> V(static_cast<size_t>(N));
      for (int R = 0; R < N; ++R) {
        const uint32_t H = MixHash(static_cast<uint32_t>(R) * 31U + Seed);
        const uint8_t B = H % 50 == 0 ? kNoByte : static_cast<uint8_t>((H >> 8) % (2 + T % 3) == 0);
        S.Answer[I][static_cast<size_t>(T)][static_cast<size_t>(R)] = B;
        V[static_cast<size_t>(R)] = B == kNoByte ? kPelMissingDouble : B;
      }
      Resp.Files[0].Columns.push_back(
          {Inds[I] + "_t" + std::to_string(T), EncodeColumnBlock(cdlfUInt1, cdcfNoCompression, V)});
    }
  for (int T = 0; T < kTitles; ++T) {
    TSwMediaObject O;
    O.ID = "t" + std::to_string(T);
    O.Name = "Title " + O.ID;
    O.HasCode = true;
    O.Code = T + 1;
    Press.Root.Objects.push_back(O);
  }
  Press.HasIndicators = true;
  for (const std::string& ID : Inds) {
    TSwIndicator Ind;
    Ind.ID = ID;
    Ind.Name = ID;
    Ind.ColumnMask = ID + "_*";
    Ind.IndependentColumns = 1;
    Press.Indicators.push_back(Ind);
  }
  S.Open(Head("press", 1, kOneRecset) + PressSectionText(Press), {Resp}, "press.zos");
  return S;
}

// The press table's values in one pass: per respondent, the titles whose column of each
// indicator holds 1; the rows title by title, each title's indicators in turn.
void PlainPress(const TPressSurvey& S, std::vector<double>& Out) {
  const size_t Inds = S.Answer.size();
  std::vector<TSelSums> Sums(kTitles * Inds * (kGroups + 1));
  for (int R = 0; R < S.N; ++R) {
    const uint8_t G = S.Group[static_cast<size_t>(R)];
    if (G == kNoByte) continue;
    for (size_t T = 0; T < kTitles; ++T)
      for (size_t I = 0; I < Inds; ++I)
        if (S.Answer[I][T][static_cast<size_t>(R)] == 1)
          Sums[(T * Inds + I) * (kGroups + 1) + G].Kept += S.W[static_cast<size_t>(R)];
  }
  Percentages(S, Sums, static_cast<int>(kTitles * Inds), Out);
}

// The table of the 10 titles by the indicators Inds (each its answer 1) against the plain pass.
void PressTable(benchmark::State& State, const std::vector<std::string>& Inds) {
  static std::unique_ptr<TOrvLangManager> Lang = New<TOrvLangManager>("enu");
  TLangManagerBinding Binding(Lang.get());
  TPressSurvey& PS = PressSurvey(static_cast<int>(State.range(0)), Inds);
  TPelSurvey& S = *PS.Survey;
  TTable T(S);
  std::vector<std::unique_ptr<TPelSubElemPressInd>> Subs;
  std::vector<TPelResElem*> IndElems;
  for (const std::string& ID : Inds) {
    Subs.push_back(TPelSubElemPressInd::CreateFromInd(
        As<TGimPressInd>(S.PressDef()->Indicators->FindByID(ID))));
    Subs.back()->Codes = std::make_unique<TRixCodeList>();
    Subs.back()->Codes->Add(std::make_unique<TRixCodeSingle>(1));
    IndElems.push_back(T.Own(std::make_unique<TPelResPressInd>(&S, Subs.back().get(), 0, nullptr)));
  }
  std::vector<std::vector<TPelResElem*>> Rows;
  for (int Ti = 0; Ti < kTitles; ++Ti) {
    auto E = std::make_unique<TPelResPressTitles>(&S, Ti, nullptr);
    E->Titles.push_back({As<TGimPressTitle>(S.PressDef()->RootModule->FindObject(
                             TGimPressTitle::StaticClass(), "t" + std::to_string(Ti))),
                         {}});
    TPelResElem* Title = T.Own(std::move(E));
    if (IndElems.size() == 1)
      Rows.push_back({Title});
    else
      for (TPelResElem* Ind : IndElems) Rows.push_back({Title, Ind});
  }
  // One indicator lies in the layer.
  T.Build(Rows, IndElems.size() == 1 ? IndElems : std::vector<TPelResElem*>{});
  TimeTable(State, S, T, [&](std::vector<double>& Out) { PlainPress(PS, Out); });
}

void BM_ByRespPress(benchmark::State& State) { PressTable(State, kEr); }
BENCHMARK(BM_ByRespPress)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_ByRespPressReadership(benchmark::State& State) { PressTable(State, kReadership); }
BENCHMARK(BM_ByRespPressReadership)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quin::bench::byresp
