// Plain sums over the demonstration survey's generated reading, listening and viewing data: the
// values its press, radio and television reports should show, written from the indicators' formulas
// without the analysis code.
#pragma once

#include <bit>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "surveykit/gimradio.h"
#include "tools/demosurvey/demosurvey.h"

namespace quin::test {

inline std::string ReadDemoFile(const std::string& Name) {
  std::ifstream In(Name, std::ios::binary);
  std::stringstream Buf;
  Buf << In.rdbuf();
  return Buf.str();
}

// The generated respondents (both waves, in file order) with their media data.
struct TDemoData {
  std::vector<TDemoWave> Waves;
  TDemoMedia Media;
  explicit TDemoData(const std::string& Dir) {
    const TDemoParams P = TDemoParams::Parse(ReadDemoFile(Dir + "/params.txt"));
    Waves = GenerateDemoSurvey(P);
    Media = GenerateDemoMedia(P, Waves);
  }

  // Share of listening of Stations (indexes into DemoRadioStations) over Slots: per respondent
  // and slot a station heard counts 1 / (stations heard in that slot); the base is every
  // respondent's weight times the selected slots in which he listened to anything.
  double Share(const std::vector<size_t>& Stations, const std::vector<int>& Slots) const {
    double Value = 0, Base = 0;
    for (size_t W = 0; W < Waves.size(); ++W) {
      const std::vector<double>& Wgt = Waves[W].Find("wgt")->Values;
      for (int Q : Slots) {
        std::vector<const std::vector<double>*> Heard;
        for (const std::string& Id : DemoRadioStations()) Heard.push_back(&Listened(W, Id, Q));
        for (size_t R = 0; R < Wgt.size(); ++R) {
          double Count = 0;
          for (const auto* H : Heard) Count += (*H)[R] == 1;
          if (Count == 0) continue;
          Base += Wgt[R];
          for (size_t S : Stations) Value += Wgt[R] * ((*Heard[S])[R] == 1) / Count;
        }
      }
    }
    return Value / Base;
  }

  // Average quarter-hour: per station, the weighted slots heard over the number of slots, summed
  // over the stations, per weighted respondent.
  double AvgQ(const std::vector<size_t>& Stations, const std::vector<int>& Slots) const {
    double Value = 0, Base = 0;
    for (size_t W = 0; W < Waves.size(); ++W) {
      const std::vector<double>& Wgt = Waves[W].Find("wgt")->Values;
      for (double X : Wgt) Base += X;
      for (size_t S : Stations)
        for (int Q : Slots) {
          const std::vector<double>& H = Listened(W, DemoRadioStations()[S], Q);
          for (size_t R = 0; R < Wgt.size(); ++R)
            Value += (H[R] == 1) * Wgt[R] / double(Slots.size());
        }
    }
    return Value / Base;
  }

  const std::vector<double>& Listened(size_t Wave, const std::string& Id, int Slot) const {
    return Media.Resp[Wave].Find(RadioStationQuarterColumn(Id.substr(1, 2), Slot))->Values;
  }

  // The weights of the respondents of wave Wave (0 or 1), or of both waves (-1).
  double WeightedRespondents(int Wave) const {
    double Sum = 0;
    for (size_t W = 0; W < Waves.size(); ++W)
      if (Wave < 0 || size_t(Wave) == W)
        for (double X : Waves[W].Find("wgt")->Values) Sum += X;
    return Sum;
  }

  // Sums Minutes(station code, minutes) over the viewing records of wave Wave (-1: both) on the
  // days of DayMask (bit 0 Monday).
  template <typename F>
  void Views(int Wave, int DayMask, F&& Minutes) const {
    for (size_t W = 0; W < Media.Views.size(); ++W) {
      if (Wave >= 0 && size_t(Wave) != W) continue;
      const TDemoWave& V = Media.Views[W];
      const auto& Station = V.Find("tvst")->Values;
      const auto& Day = V.Find("tvday")->Values;
      const auto& Min = V.Find("tvmin")->Values;
      for (size_t I = 0; I < Station.size(); ++I)
        if (DayMask & (1 << (int(Day[I]) - 1))) Minutes(int(Station[I]), Min[I]);
    }
  }
};

// The readership indicators of press titles, each read on the weekdays of its day mask (bit 0
// Monday; 0 for a title without publication days): per respondent the chances x of reading each
// day's issue ("airdw.<day>.<title>", or the last-period reading "ar_<title>" of a title without
// days), one insertion each. AR is the weighted mean of a respondent's mean x, GRP of the summed
// x, reach of 1 - the product of (1 - x); AF is the summed x over the chance of any contact,
// both summed over respondents without weights.
struct TPressValues {
  double AR = 0, GRP = 0, Reach = 0, AF = 0;
};
inline TPressValues PressValues(const TDemoData& Data,
                                const std::vector<std::pair<std::string, int>>& Titles) {
  static const char* const kKeys[7] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
  double Base = 0, AR = 0, GRP = 0, Reach = 0, Contacts = 0, Reached = 0;
  for (size_t W = 0; W < Data.Waves.size(); ++W) {
    const std::vector<double>& Wgt = Data.Waves[W].Find("wgt")->Values;
    const TDemoWave& Resp = Data.Media.Resp[W];
    std::vector<const std::vector<double>*> Days;
    for (const auto& [Title, Mask] : Titles) {
      for (int D = 0; D < 7; ++D)
        if (Mask & (1 << D))
          Days.push_back(&Resp.Find(std::string("airdw.") + kKeys[D] + "." + Title)->Values);
      if (!Mask) Days.push_back(&Resp.Find("ar_" + Title)->Values);
    }
    for (size_t R = 0; R < Wgt.size(); ++R) {
      double Sum = 0, None = 1;
      for (const auto* X : Days) {
        Sum += (*X)[R];
        None *= 1 - (*X)[R];
      }
      Base += Wgt[R];
      AR += Wgt[R] * Sum / double(Days.size());
      GRP += Wgt[R] * Sum;
      Reach += Wgt[R] * (1 - None);
      Contacts += Sum;
      Reached += 1 - None;
    }
  }
  return {AR / Base, GRP / Base, Reach / Base, Contacts / Reached};
}

// The titles of the demonstration press report, each on all its publication days, after their
// sub-total.
inline std::vector<std::pair<std::string, int>> DemoPressReportTitles() {
  std::vector<std::pair<std::string, int>> Titles;
  for (const TDemoTitle& T : DemoPressTitles())
    if (T.ID != "sf" && T.ID != "pw") Titles.emplace_back(T.ID, T.Days);
  return Titles;
}

// The days of the viewing diary in wave Wave (-1: both) on the weekdays of DayMask (bit 0
// Monday): every respondent keeps the diary for the one week of the respondent's wave, so each
// weekday of the mask is one day in each wave.
inline int DiaryDays(int Wave, int DayMask) {
  return (Wave < 0 ? 2 : 1) * std::popcount(unsigned(DayMask) & 0x7Fu);
}

// The viewing indicators of the stations Codes in wave Wave (-1: both) on the days of DayMask
// over every quarter-hour of the day, each a per-day figure over the days D of the diary on those
// weekdays; the viewing minutes are not weighted, the base (every respondent of the waves) is.
struct TTVValues {
  double Amr = 0, Shr = 0, Atv = 0;
};
inline TTVValues TVValues(const TDemoData& Data, const std::set<int>& Codes, int Wave,
                          int DayMask) {
  const double D = DiaryDays(Wave, DayMask);
  double All = 0, Minutes = 0;
  Data.Views(Wave, DayMask, [&](int Code, double Min) {
    All += Min;
    if (Codes.count(Code)) Minutes += Min;
  });
  const double Base = Data.WeightedRespondents(Wave);
  return {Minutes / 15 / 96 / D / Base, Minutes / All, Minutes / D / 24 / Base};
}

}  // namespace quin::test
