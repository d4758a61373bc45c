// Small radio and TV surveys for the tests of the radio and TV parameters and of the tables
// built from them, written with the survey-file writer, and the plain computations of the
// indicators over their data, written here from the formulas.
//
// The radio survey: stations in module "pub" (r01 "One", r02 "Two") and r03 "Three" at the
// root; the indicators "spo" (nick Y), "share" (nick Share), "avgQ" (no nick) and "noi"; places
// home and car and sources web and cab named. Five respondents over two data files and waves
// (records 0-2, then 3-4):
//
//   record  weight  day   slot 21: r01 r02 RNN   slot 22: r01 r02 RNN   slot 40: r01 RNN
//   0       1       Mon            1   1   2              0   0   0              1   1
//   1       2       Tue            0   1   1              1   0   1              1   1
//   2       0.5     Mon            1   0   1              1   1   2              1   1
//   3       1.5     Wed            1   0   1              0   1   2              1   1
//   4       1       Tue            0   0   0              0   1   1              1   1
//
// Every other slot, and r03 throughout, is 0. Where and how they listened (place and source
// codes 1-4, 0 without listening):
//
//   record   place in 21 22 40   source in 21 22 40
//   0                 1  0  2              2  0  1
//   1                 2  1  1              4  2  1
//   2                 3  1  1              1  4  3
//   3                 1  3  4              2  4  2
//   4                 0  2  1              0  1  4
//
// Listened yesterday ("R..__SPO"; 9 is no answer): r01 1 0 1 1 0, r02 1 1 0 1 9, r03 0 0 0 1 0.
//
// The TV survey: one week (2005-03-07, a Monday, to 03-13) of respondents and their viewing
// records, joined by "id":
//
//   id  w      viewing: station, minutes, weekday, quarter-hour slot
//   1   1      tv1 30 Mon 3 | tv2 15 Wed 80
//   2   2      tv2 45 Sat 50 | tv1 20 Tue 10 | tv2 40 Fri 11
//   3   0.5    tv3 60 Mon 4
//
// and, in TwoWaveViewing(), a second wave (2005-03-14 to 03-20):
//
//   4   1.5    tv1 25 Tue 30 | tv2 50 Sat 60
//   5   1      tv3 10 Mon 3 | tv1 35 Sun 90
//
// Stations: tv1 code 1 and tv2 code 2 in module "pub", tv3 code 7.
#pragma once

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "surveykit/gimradio.h"
#include "surveykit/quarterhours.h"
#include "tests/analysis/group_fixture.h"
#include "tests/analysis/survey_files.h"
#include "tools/surveywriter/mediawriter.h"

namespace quin::test {

// ---- Radio

struct TRadioListening {
  static constexpr int Recs = 5;
  using TValues = std::vector<double>;
  TValues W{1, 2, 0.5, 1.5, 1};
  TValues Day{1, 2, 1, 3, 2};
  // Slot -> the columns r01, r02 and RNN.
  std::map<int, std::array<TValues, 3>> Slots{
      {21, {TValues{1, 0, 1, 1, 0}, TValues{1, 1, 0, 0, 0}, TValues{2, 1, 1, 1, 0}}},
      {22, {TValues{0, 1, 1, 0, 0}, TValues{0, 0, 1, 1, 1}, TValues{0, 1, 2, 2, 1}}},
      {40, {TValues{1, 1, 1, 1, 1}, TValues{0, 0, 0, 0, 0}, TValues{1, 1, 1, 1, 1}}},
  };
  // Slot -> the place and the source codes.
  std::map<int, std::array<TValues, 2>> Where{
      {21, {TValues{1, 2, 3, 1, 0}, TValues{2, 4, 1, 2, 0}}},
      {22, {TValues{0, 1, 1, 3, 2}, TValues{0, 2, 4, 4, 1}}},
      {40, {TValues{2, 1, 1, 4, 1}, TValues{1, 1, 3, 2, 4}}},
  };
  // Listened yesterday, per station r01, r02, r03 (9: no answer).
  std::array<TValues, 3> Spo{TValues{1, 0, 1, 1, 0}, TValues{1, 1, 0, 1, 9},
                             TValues{0, 0, 0, 1, 0}};
  // Station St (0 r01, 1 r02, 2 r03), or the number of stations (3), in slot S for record R.
  double At(int Which, int S, int R) const {
    auto I = Slots.find(S);
    if (I == Slots.end() || Which == 2) return 0;
    return I->second[static_cast<size_t>(Which == 3 ? 2 : Which)][static_cast<size_t>(R)];
  }
  // The place (Which 0) or source (1) code of record R in slot S.
  double WhereAt(int Which, int S, int R) const {
    auto I = Where.find(S);
    return I == Where.end() ? 0 : I->second[static_cast<size_t>(Which)][static_cast<size_t>(R)];
  }
  // Record R listened in slot S at one of the places and by one of the sources of the masks
  // (bit c-1 for code c; -1 asks nothing).
  bool Passes(int S, int R, int Places, int Sources) const {
    auto In = [](double Code, int Mask) {
      return Mask < 0 || (Code >= 1 && ((Mask >> (static_cast<int>(Code) - 1)) & 1));
    };
    return In(WhereAt(0, S, R), Places) && In(WhereAt(1, S, R), Sources);
  }

  // "share" of the stations Sts over the slots, among the records of the days (bit d-1 of
  // Days): their listening (at the places and by the sources asked), each slot shared among
  // the stations heard in it, over the slots in which they listened at all, weighted.
  double Share(const std::vector<int>& Sts, const std::vector<int>& Slots, int Days,
               int Places = -1, int Sources = -1) const {
    double Num = 0, Den = 0;
    for (int R = 0; R < Recs; ++R) {
      if (!InDays(R, Days)) continue;
      const double Wt = W[static_cast<size_t>(R)];
      for (int Sl : Slots) {
        const double N = At(3, Sl, R);
        if (N <= 0) continue;
        Den += Wt;
        for (int St : Sts) Num += At(St, Sl, R) == 1 && Passes(Sl, R, Places, Sources) ? Wt / N : 0;
      }
    }
    return Num / Den;
  }
  // "avgQ": the slots listened to per station (at the places and by the sources asked), as a
  // share of the selected slots, averaged over the weighted records of the days.
  double AvgQ(const std::vector<int>& Sts, const std::vector<int>& Slots, int Days, int Places = -1,
              int Sources = -1) const {
    double Num = 0, Den = 0;
    for (int R = 0; R < Recs; ++R) {
      if (!InDays(R, Days)) continue;
      const double Wt = W[static_cast<size_t>(R)];
      Den += Wt;
      for (int St : Sts)
        for (int Sl : Slots)
          Num += At(St, Sl, R) == 1 && Passes(Sl, R, Places, Sources)
                     ? Wt / static_cast<double>(Slots.size())
                     : 0;
    }
    return Num / Den;
  }
  bool InDays(int R, int Days) const {
    return (Days >> (static_cast<int>(Day[static_cast<size_t>(R)]) - 1)) & 1;
  }
};

// The surveys enable the template kinds of the info key "wizards" = Wizards, and their data
// tree holds the question definitions Questions.
inline std::string RadioParDefinition(const std::string& Wizards = "table1d",
                                      const std::string& Questions = "") {
  auto Ind = [](const std::string& ID, const std::string& Name, const std::string& Nick) {
    TSwIndicator I;
    I.ID = ID;
    I.Name = Name;
    I.Nick = Nick;
    return I;
  };
  TSwRadioSection R;
  R.DayColumn = "day";
  TSwMediaModule Pub;
  Pub.ID = "pub";
  Pub.Name = "Public";
  Pub.Objects = {SwObject("r01", "One"), SwObject("r02", "Two")};
  R.Root.Modules = {Pub};
  R.Root.Objects = {SwObject("r03", "Three")};
  R.HasIndicators = true;
  R.Indicators = {Ind("spo", "Yesterday", "Y"), Ind("share", "Share of time", "Share"),
                  Ind("avgQ", "Average quarter-hour", ""), Ind("noi", "Insertions", "NOI")};
  R.Places = {{"home", "<PLK>W domu<ENU>At home"}, {"car", "In the car"}};
  R.Sources = {{"web", "Online"}, {"cab", "Cable"}};
  TSurveyHead Head;
  Head.Wizards = Wizards;
  return SurveyHead(Head) + "def data\r\n" + Questions + "end;\r\n" + RadioSectionText(R);
}

inline std::string RadioParSurveyBytes(const TRadioListening& L = {},
                                       const std::string& Wizards = "table1d",
                                       const std::string& Questions = "") {
  std::vector<std::pair<std::string, TRadioListening::TValues>> Cols{{"w", L.W}, {"day", L.Day}};
  const char* Suffix[3] = {"01", "02", "03"};
  for (int S = 1; S <= QuarterSlotCount; ++S) {
    for (int Which = 0; Which < 4; ++Which) {
      TRadioListening::TValues V;
      for (int R = 0; R < TRadioListening::Recs; ++R) V.push_back(L.At(Which, S, R));
      Cols.emplace_back(
          Which == 3 ? RadioQuarterColumn("RNN", S) : RadioStationQuarterColumn(Suffix[Which], S),
          V);
    }
    for (int Which = 0; Which < 2; ++Which) {
      TRadioListening::TValues V;
      for (int R = 0; R < TRadioListening::Recs; ++R) V.push_back(L.WhereAt(Which, S, R));
      Cols.emplace_back(RadioQuarterColumn(Which == 0 ? "RPL" : "RSO", S), V);
    }
  }
  for (size_t St = 0; St < L.Spo.size(); ++St)
    Cols.emplace_back(RadioStationColumn(Suffix[St], "SPO"), L.Spo[St]);
  std::vector<TSwSurveyWave> Waves;
  for (const auto& [From, To] : std::vector<std::pair<int, int>>{{0, 3}, {3, 5}}) {
    std::vector<std::pair<std::string, TRadioListening::TValues>> Part;
    for (const auto& [Name, V] : Cols)
      Part.emplace_back(Name, TRadioListening::TValues(V.begin() + From, V.begin() + To));
    Waves.push_back(Wave(Part));
  }
  return SurveyFileBytes(RadioParDefinition(Wizards, Questions), {{"resp", Waves}});
}

// ---- Television

struct TTVViewing {
  struct TView {
    int Id, Station, Minutes, Day, Q;
  };
  struct TPanelist {
    int Id;
    double W;
    int Wave = 1;
  };
  std::vector<TPanelist> Panel{{1, 1}, {2, 2}, {3, 0.5}};
  std::vector<TView> Views{{1, 1, 30, 1, 3},  {1, 2, 15, 3, 80}, {2, 2, 45, 6, 50},
                           {2, 1, 20, 2, 10}, {2, 2, 40, 5, 11}, {3, 7, 60, 1, 4}};

  // The same week and a second one of two more respondents.
  static TTVViewing TwoWaveViewing() {
    TTVViewing D;
    D.Panel.push_back({4, 1.5, 2});
    D.Panel.push_back({5, 1, 2});
    for (const TView& V : std::vector<TView>{
             {4, 1, 25, 2, 30}, {4, 2, 50, 6, 60}, {5, 7, 10, 1, 3}, {5, 1, 35, 7, 90}})
      D.Views.push_back(V);
    return D;
  }
  int Waves() const {
    int N = 1;
    for (const TPanelist& P : Panel) N = std::max(N, P.Wave);
    return N;
  }
  int WaveOf(int Id) const {
    for (const TPanelist& P : Panel)
      if (P.Id == Id) return P.Wave;
    return 0;
  }
  static bool Of(const TView& V, const std::vector<int>& Codes) {
    return std::count(Codes.begin(), Codes.end(), V.Station) > 0;
  }
  // "amr": the unweighted viewing time of the stations in the selected records, in slots per
  // selected slot per day, over the weighted respondents (of wave Wave; 0: of every wave).
  template <class F>
  double Amr(const std::vector<int>& Codes, F&& Passes, double Days, double Slots,
             int Wave = 0) const {
    double Sum = 0, Base = 0;
    for (const TPanelist& P : Panel) {
      if (Wave && P.Wave != Wave) continue;
      Base += P.W;
      for (const TView& V : Views)
        if (V.Id == P.Id && Passes(V) && Of(V, Codes)) Sum += V.Minutes / 15.0 / Slots / Days;
    }
    return Sum / Base;
  }
  // "shr": the stations' minutes of all minutes in the selected records (of wave Wave; 0: of
  // every wave).
  template <class F>
  double Shr(const std::vector<int>& Codes, F&& Passes, int Wave = 0) const {
    double A = 0, B = 0;
    for (const TView& V : Views)
      if (Passes(V) && (!Wave || WaveOf(V.Id) == Wave)) {
        A += V.Minutes;
        B += Of(V, Codes) ? V.Minutes : 0;
      }
    return B / A;
  }
};

// Sections: further sections of the definition, before the TV section.
inline std::string TVParSurveyBytes(const TTVViewing& D = {},
                                    const std::string& Wizards = "table1d",
                                    const std::string& Questions = "",
                                    const std::string& Sections = "") {
  TSwTVSection TV;
  TV.StationsCol = "st.view";
  TV.MinutesCol = "min.view";
  TV.DaysCol = "day.view";
  TV.QsCol = "q.view";
  TSwMediaModule Pub;
  Pub.ID = "pub";
  Pub.Name = "Public";
  Pub.Objects = {SwCodedObject("tv1", "One", 1), SwCodedObject("tv2", "Two", 2)};
  TV.Root.Modules = {Pub};
  TV.Root.Objects = {SwCodedObject("tv3", "Three", 7)};
  TSurveyHead Head = TSurveyHead::TV(D.Waves());
  Head.Wizards = Wizards;
  const std::string Def =
      SurveyHead(Head) + "def data\r\n" + Questions + "end;\r\n" + Sections + TVSectionText(TV);
  std::string R = "wave,id,w\n", V = "wave,id,st,min,day,q\n";
  for (int Wave = 1; Wave <= D.Waves(); ++Wave) {
    for (const TTVViewing::TPanelist& P : D.Panel)
      if (P.Wave == Wave)
        R += std::to_string(Wave) + "," + std::to_string(P.Id) + "," + std::to_string(P.W) + "\n";
    for (const TTVViewing::TView& X : D.Views)
      if (D.WaveOf(X.Id) == Wave)
        V += std::to_string(Wave) + "," + std::to_string(X.Id) + "," + std::to_string(X.Station) +
             "," + std::to_string(X.Minutes) + "," + std::to_string(X.Day) + "," +
             std::to_string(X.Q) + "\n";
  }
  return SurveyFileBytes(Def, {ParseSurveyCsv("resp", R), ParseSurveyCsv("view", V)});
}

}  // namespace quin::test
