// The demonstration survey's media reports printed by quin-report: the radio and television
// tables against plain sums over the generator's own listening and viewing data, and their
// charts drawn as JPEG files.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "base/format.h"
#include "tests/platform/jpegdecode.h"
#include "tests/support/demomedia_sums.h"
#include "tests/support/tempfolder.h"
#include "tools/demosurvey/demosurvey.h"

namespace quin {
namespace {

// The media reports shipped with the demonstration survey.
const char* const kPressReport = "Press readership.zor";
const char* const kRadioReport = "Radio stations by time of day.zor";
const char* const kTVReport = "Television stations.zor";

struct TRun {
  int Code = -1;
  std::string Out, Err;
};

class DemoMediaReport : public testing::Test {
 protected:
  static const test::TDemoData& Data() {
    static const test::TDemoData D(QUIN_DEMO_DIR);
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
    R.Out = test::ReadDemoFile(Dir.File("out"));
    R.Err = test::ReadDemoFile(Dir.File("err"));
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
    ASSERT_TRUE(jpegtest::Decode(test::ReadDemoFile(Dir.File("A1T1_Chart1.jpg")), B)) << Report;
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

TEST_F(DemoMediaReport, PressTitlesAsTheReadingChancesSumUp) {
  // The sub-total of the titles, each title on all its days, then single days.
  struct TRow {
    std::string Label;
    std::vector<std::pair<std::string, int>> Titles;
  };
  const std::vector<TRow> Rows{{"Sub-total", test::DemoPressReportTitles()},
                               {"Kurier Poranny", {{"kp", 0x1F}}},
                               {"Kurier Poranny (Mon)", {{"kp", 0x01}}},
                               {"Kurier Poranny (Fri)", {{"kp", 0x10}}},
                               {"Gazeta Wieczorna", {{"gw", 0x3F}}},
                               {"Gazeta Wieczorna (Sat)", {{"gw", 0x20}}},
                               {"Tygodnik Polski (Thu)", {{"tp", 0x08}}},
                               {"Zdrowie Dziś", {{"zd", 0}}},
                               {"Auto i Droga", {{"ad", 0}}}};
  const TRun Text = Run("-lang:enu", kPressReport);
  ASSERT_EQ(Text.Code, 0) << Text.Err;
  EXPECT_EQ(Text.Err, "");
  for (const TRow& R : Rows) {
    SCOPED_TRACE(R.Label);
    const test::TPressValues V = test::PressValues(Data(), R.Titles);
    const std::vector<double> Printed = TextRow(Text.Out, R.Label);
    ASSERT_EQ(Printed.size(), 4u);
    EXPECT_NEAR(Printed[0], V.AR, 1e-12);
    // Rating points are percentage points, printed without a sign.
    EXPECT_NEAR(Printed[1], 100 * V.GRP, 1e-10);
    // The reading chances of the contact distributions are kept in single precision.
    EXPECT_NEAR(Printed[2], V.Reach, 1e-7);
    EXPECT_NEAR(Printed[3], V.AF, 1e-6);
    EXPECT_LT(Printed[2], Printed[1] + 1e-7);
  }
  ExpectCharts(kPressReport);
}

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
  EXPECT_NE(Text.Out.find("06:00 - 09:59 [06:00 - 06:59, "
                          "07:00 - 07:59, 08:00 - 08:59, 09:00 - 09:59]\r\n"),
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
  // The first layer items: Monday to Friday of the first wave (five days of its diary week),
  // every quarter-hour of the day.
  const int Weekdays = 0x1F;
  const TRun Text = Run("-lang:enu", kTVReport);
  ASSERT_EQ(Text.Code, 0) << Text.Err;
  EXPECT_EQ(Text.Err, "");
  const TRun Html = Run("--html -lang:enu", kTVReport);
  ASSERT_EQ(Html.Code, 0) << Html.Err;
  std::vector<std::pair<std::string, std::set<int>>> Rows{{"Sub-total", {1, 2, 3, 4, 5, 6}}};
  for (size_t S = 0; S < kTVNames.size(); ++S) Rows.push_back({kTVNames[S], {int(S) + 1}});
  for (const auto& [Label, Codes] : Rows) {
    SCOPED_TRACE(Label);
    const auto [Amr, Shr, Atv] = test::TVValues(Data(), Codes, 0, Weekdays);
    ASSERT_GT(Shr, 0);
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
  for (const char* T : {"&nbsp;Kanał Nowy</td>", "&nbsp;Dwójka</td>", "&nbsp;SHR%</td>"})
    EXPECT_NE(TV.Out.find(T), std::string::npos) << T;
  const TRun Comments = Run("", kTVReport);
  EXPECT_NE(Comments.Out.find("Dni powszednie [Poniedziałek, Wtorek, Środa, Czwartek, Piątek]"),
            std::string::npos)
      << Comments.Out;
}

}  // namespace
}  // namespace quin
