// The demonstration survey's media reports printed by quin-report: the radio and television
// tables against plain sums over the generator's own listening and viewing data, and their
// charts drawn as JPEG files.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "base/format.h"
#include "surveykit/gimradio.h"
#include "tests/platform/jpegdecode.h"
#include "tests/support/tempfolder.h"
#include "tools/demosurvey/demosurvey.h"

namespace quin {
namespace {

std::string ReadAll(const std::string& Name) {
  std::ifstream In(Name, std::ios::binary);
  std::stringstream Buf;
  Buf << In.rdbuf();
  return Buf.str();
}

// The media reports shipped with the demonstration survey. A press report (titles by "ar" and
// "reach") joins them once the press tables are calculated.
const char* const kRadioReport = "Radio stations by time of day.zor";
const char* const kTVReport = "Television stations.zor";

// The generated respondents (both waves, in file order) with their media data.
struct TDemoData {
  std::vector<TDemoWave> Waves;
  TDemoMedia Media;
  TDemoData() {
    const TDemoParams P = TDemoParams::Parse(ReadAll(QUIN_DEMO_DIR "/params.txt"));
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

  double WeightedRespondents() const {
    double Sum = 0;
    for (const TDemoWave& W : Waves)
      for (double X : W.Find("wgt")->Values) Sum += X;
    return Sum;
  }

  // Sums Minutes(station code, minutes) over the viewing records on the days of DayMask (bit 0
  // Monday).
  template <typename F>
  void Views(int DayMask, F&& Minutes) const {
    for (const TDemoWave& V : Media.Views) {
      const auto& Station = V.Find("tvst")->Values;
      const auto& Day = V.Find("tvday")->Values;
      const auto& Min = V.Find("tvmin")->Values;
      for (size_t I = 0; I < Station.size(); ++I)
        if (DayMask & (1 << (int(Day[I]) - 1))) Minutes(int(Station[I]), Min[I]);
    }
  }
};

// The dates of both waves (demo.def) on the days of DayMask.
int WaveDays(int DayMask) {
  using namespace std::chrono;
  const std::pair<sys_days, sys_days> Waves[] = {{2024y / March / 4, 2024y / March / 31},
                                                 {2024y / September / 2, 2024y / September / 29}};
  int Days = 0;
  for (const auto& [First, Last] : Waves)
    for (sys_days D = First; D <= Last; D += days(1))
      Days += (DayMask >> (weekday(D).iso_encoding() - 1)) & 1;
  return Days;
}

struct TRun {
  int Code = -1;
  std::string Out, Err;
};

class DemoMediaReport : public testing::Test {
 protected:
  static const TDemoData& Data() {
    static const TDemoData D;
    return D;
  }
  test::TTempFolder Dir;

  TRun Run(const std::string& Options, const std::string& Report) {
    const std::string Cmd = std::string("'") + QUIN_REPORT_EXE + "' " + Options + " '" +
                            QUIN_DEMO_SURVEYS + "/Guest/" + kDemoSurveyFileName + "' '" +
                            QUIN_DEMO_DIR + "/reports/" + Report + "' > '" + Dir.File("out") +
                            "' 2> '" + Dir.File("err") + "'";
    const int Status = std::system(Cmd.c_str());
    TRun R;
    R.Code = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    R.Out = ReadAll(Dir.File("out"));
    R.Err = ReadAll(Dir.File("err"));
    return R;
  }

  // The numbers of the printed row Label; a number ending in "%" is read as hundredths.
  static std::vector<double> TextRow(const std::string& Out, const std::string& Label) {
    const size_t At = Out.find("\n" + Label + "\t");
    std::vector<double> Row;
    if (At == std::string::npos) {
      ADD_FAILURE() << "no row " << Label << " in\n" << Out;
      return Row;
    }
    std::string Line = Out.substr(At + 1, Out.find('\n', At + 1) - At - 1);
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    std::stringstream Cells(Line);
    std::string Cell;
    std::getline(Cells, Cell, '\t');
    while (std::getline(Cells, Cell, '\t')) {
      const bool Percent = !Cell.empty() && Cell.back() == '%';
      if (Percent) Cell.pop_back();
      double V = 0;
      EXPECT_TRUE(TryStrToFloat(Cell, V, TFormatSettings())) << Cell;
      Row.push_back(Percent ? V / 100 : V);
    }
    return Row;
  }

  // Each chart of the report decodes as a picture of the page's size with more than one colour.
  void ExpectCharts(const std::string& Report) {
    const TRun R = Run("--charts '" + Dir.File("") + "' -lang:enu", Report);
    EXPECT_EQ(R.Code, 0) << R.Err;
    TBitmap B;
    ASSERT_TRUE(jpegtest::Decode(ReadAll(Dir.File("A1T1_Chart1.jpg")), B)) << Report;
    EXPECT_EQ(B.Width, 686);
    EXPECT_EQ(B.Height, 387);
    std::set<TColor> Colours;
    for (int Y = 0; Y < B.Height; Y += 7)
      for (int X = 0; X < B.Width; X += 7) Colours.insert(B.Pixel(X, Y));
    EXPECT_GT(Colours.size(), 10u) << Report;
  }
};

const std::vector<std::string> kRadioNames{"Radio Fala", "Radio Melodia", "Radio Wiadomości",
                                           "Radio Mazury", "Radio Beskidy"};
const std::vector<std::string> kTVNames{"Jedynka",     "Dwójka",   "Kanał Nowy",
                                        "Polska Plus", "Sport 24", "Bajka"};

TEST_F(DemoMediaReport, RadioStationsInTheMorningAsTheListeningDataSumUp) {
  // The first layer item: 06:00-09:59.
  std::vector<int> Morning;
  for (int Q = 25; Q <= 40; ++Q) Morning.push_back(Q);
  struct TRow {
    std::string Label;
    std::vector<size_t> Stations;
  };
  std::vector<TRow> Rows{{"Sub-total", {0, 1, 2, 3, 4}}};
  for (size_t S = 0; S < kRadioNames.size(); ++S) Rows.push_back({kRadioNames[S], {S}});

  const TRun Text = Run("-lang:enu", kRadioReport);
  ASSERT_EQ(Text.Code, 0) << Text.Err;
  EXPECT_EQ(Text.Err, "");
  const TRun Html = Run("--html -lang:enu", kRadioReport);
  ASSERT_EQ(Html.Code, 0) << Html.Err;
  // The comments name the layer's quarter-hours.
  EXPECT_NE(Text.Out.find("Selected quarters (16, segment = 1 hour): 06:00 - 06:59, "
                          "07:00 - 07:59, 08:00 - 08:59, 09:00 - 09:59\r\n"),
            std::string::npos)
      << Text.Out;
  double ShareSum = 0;
  for (const TRow& R : Rows) {
    SCOPED_TRACE(R.Label);
    const double Share = Data().Share(R.Stations, Morning);
    const double AvgQ = Data().AvgQ(R.Stations, Morning);
    const std::vector<double> Printed = TextRow(Text.Out, R.Label);
    ASSERT_EQ(Printed.size(), 2u);
    EXPECT_NEAR(Printed[0], Share, 1e-12);
    EXPECT_NEAR(Printed[1], AvgQ, 1e-12);
    // As the page shows them: percentages with one decimal.
    const std::string Cells = "&nbsp;" + R.Label + "</td>\r\n<td nowrap align = \"right\">&nbsp;" +
                              FormatPointDecimal("%.1f", {100 * Share}) +
                              "</td>\r\n<td nowrap align = \"right\">&nbsp;" +
                              FormatPointDecimal("%.1f", {100 * AvgQ}) + "</td>";
    EXPECT_NE(Html.Out.find(Cells), std::string::npos) << Cells;
    if (R.Stations.size() == 1) ShareSum += Share;
  }
  // The stations share all the listening between them.
  EXPECT_NEAR(ShareSum, 1, 1e-12);
  ExpectCharts(kRadioReport);
}

TEST_F(DemoMediaReport, TelevisionStationsOnWeekdaysAsTheViewingRecordsSumUp) {
  // The first layer item: Monday to Friday, every quarter-hour of the day.
  const int Weekdays = 0x1F;
  const double D = WaveDays(Weekdays);
  ASSERT_EQ(D, 40);
  const double Base = Data().WeightedRespondents();
  double All = 0;
  Data().Views(Weekdays, [&](int, double Min) { All += Min; });
  ASSERT_GT(All, 0);

  const TRun Text = Run("-lang:enu", kTVReport);
  ASSERT_EQ(Text.Code, 0) << Text.Err;
  EXPECT_EQ(Text.Err, "");
  const TRun Html = Run("--html -lang:enu", kTVReport);
  ASSERT_EQ(Html.Code, 0) << Html.Err;
  std::vector<std::pair<std::string, std::set<int>>> Rows{{"Sub-total", {1, 2, 3, 4, 5, 6}}};
  for (size_t S = 0; S < kTVNames.size(); ++S) Rows.push_back({kTVNames[S], {int(S) + 1}});
  for (const auto& [Label, Codes] : Rows) {
    SCOPED_TRACE(Label);
    double Minutes = 0;
    Data().Views(Weekdays, [&](int Code, double Min) {
      if (Codes.count(Code)) Minutes += Min;
    });
    // The viewing minutes are not weighted; the base is.
    const double Amr = Minutes / 15 / 96 / D / Base;
    const double Shr = Minutes / All;
    const double Atv = Minutes / D / 24 / Base;
    const std::vector<double> Printed = TextRow(Text.Out, Label);
    ASSERT_EQ(Printed.size(), 3u);
    EXPECT_NEAR(Printed[0], Amr, 1e-12);
    EXPECT_NEAR(Printed[1], Shr, 1e-12);
    EXPECT_NEAR(Printed[2], Atv, 1e-12);
    const std::string Cells =
        "&nbsp;" + Label + "</td>\r\n<td nowrap align = \"right\">&nbsp;" +
        FormatPointDecimal("%.1f", {100 * Amr}) + "</td>\r\n<td nowrap align = \"right\">&nbsp;" +
        FormatPointDecimal("%.1f", {100 * Shr}) + "</td>\r\n<td nowrap align = \"right\">&nbsp;" +
        FormatPointDecimal("%.2f", {Atv}) + "</td>";
    EXPECT_NE(Html.Out.find(Cells), std::string::npos) << Cells;
  }
  ExpectCharts(kTVReport);
}

// The Polish page of the same reports: Polish labels and decimal commas.
TEST_F(DemoMediaReport, PolishTextsOfTheMediaReports) {
  const TRun Radio = Run("--html", kRadioReport);
  ASSERT_EQ(Radio.Code, 0) << Radio.Err;
  for (const char* T : {"<h3>Stacje radiowe - Udział w czasie słuchania i średni kwadrans</h3>",
                        "&nbsp;Podsumowanie</td>", "&nbsp;Radio Wiadomości</td>",
                        "&nbsp;Średni kwadrans</td>", "&nbsp;100,0</td>"})
    EXPECT_NE(Radio.Out.find(T), std::string::npos) << T;
  const TRun TV = Run("--html", kTVReport);
  ASSERT_EQ(TV.Code, 0) << TV.Err;
  for (const char* T :
       {"&nbsp;Kanał Nowy</td>", "&nbsp;Dwójka</td>", "&nbsp;Udział w oglądaniu (SHR%)</td>"})
    EXPECT_NE(TV.Out.find(T), std::string::npos) << T;
  const TRun Comments = Run("", kTVReport);
  EXPECT_NE(Comments.Out.find("Dni powszednie [Poniedziałek, Wtorek, Środa, Czwartek, Piątek]"),
            std::string::npos)
      << Comments.Out;
}

}  // namespace
}  // namespace quin
