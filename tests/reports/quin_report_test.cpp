// The report printer run as a program on a fixture survey and report.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/analysis/survey_files.h"
#include "tests/platform/jpegdecode.h"
#include "tests/reports/table_fixture.h"
#include "tests/support/tempfolder.h"

namespace quin::test {
namespace {

// Code stays -1 unless the program exited normally, in which case it holds the exit status; Out
// and Err are the captured standard output and error.
struct TRun {
  int Code = -1;
  std::string Out, Err;
};

class QuinReport : public testing::Test {
 protected:
  // Dir must be declared before Survey and Report, since their initializers call Dir.File and
  // members are built in declaration order.
  test::TTempFolder Dir;
  std::string Survey = Dir.File("s.zos");
  std::string Report = Dir.File("r.zor");

  // Each test starts from the fixture survey and a one-table report; a test may overwrite either
  // file with Write before calling Run.
  void SetUp() override {
    Write(Survey, TableSurveyBytes());
    Write(Report,
          TableReport("      rowParams = 0; colParams = 1; layerParams = 2, 3;\r\n", "cntW"));
  }
  // Binary mode keeps the fixtures' "\r\n" line ends byte for byte.
  static void Write(const std::string& Path, const std::string& Bytes) {
    std::ofstream(Path, std::ios::binary) << Bytes;
  }
  static std::string ReadAll(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    std::stringstream S;
    S << In.rdbuf();
    return S.str();
  }
  // Runs the printer through the shell with stdout and stderr sent to the files out and err in
  // Dir; each run overwrites both files, so the returned TRun holds only this run's output.
  TRun Run(const std::string& Args) {
    const std::string Cmd = std::string("'") + QUIN_REPORT_EXE + "' " + Args + " > '" +
                            Dir.File("out") + "' 2> '" + Dir.File("err") + "'";
    const int Status = std::system(Cmd.c_str());
    TRun R;
    // A process killed by a signal is not WIFEXITED, so it reports -1 and matches none of the
    // expected codes 0, 1 or 2.
    R.Code = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    R.Out = ReadAll(Dir.File("out"));
    R.Err = ReadAll(Dir.File("err"));
    return R;
  }
  // The two positional arguments, survey first and report second, each in single quotes.
  std::string Files() const { return "'" + Survey + "' '" + Report + "'"; }
};

TEST_F(QuinReport, PrintsEveryTableAsTextOrHtml) {
  TRun R = Run("-lang:enu " + Files());
  EXPECT_EQ(R.Code, 0) << R.Err;
  EXPECT_EQ(R.Err, "");
  // A find result of 0 checks that the output begins with the title, not just that it holds it
  // somewhere.
  EXPECT_EQ(R.Out.find("Analysis - Table 1\r\n"), 0u) << R.Out;
  // Wave 1: low education, North 1 and South 0.5.
  EXPECT_NE(R.Out.find("\r\nLow\t1\t0.5\r\n"), std::string::npos) << R.Out;
  R = Run("--html -lang:enu " + Files());
  EXPECT_EQ(R.Code, 0) << R.Err;
  EXPECT_EQ(R.Out.find("<h3>Analysis - Table 1</h3>\r\n<table class=main"), 0u) << R.Out;
  // The response named "High & <b>" must come out escaped, not as markup.
  EXPECT_NE(R.Out.find("&nbsp;High &amp; &lt;b&gt;</td>"), std::string::npos);
  // Polish texts come out in UTF-8.
  R = Run(Files());
  EXPECT_EQ(R.Code, 0) << R.Err;
  EXPECT_EQ(R.Out.find("Analiza - Tabela 1\r\n"), 0u) << R.Out;
}

// A survey with texts in both languages and counts in thousands: the numbers and the survey's
// texts follow the chosen language as on a session's page.
TEST_F(QuinReport, PrintsPolishAndEnglishAsASessionShowsThem) {
  // Weighted: men 1000 of 3000, women 900 + 1100.
  Write(Survey, BilingualSexSurveyBytes());
  Write(Report, ReportWith("  def analysis\r\n"
                           "    def parameters\r\n"
                           "      def varList list = sex; end;\r\n"
                           "      def statList list = cntW, pctCol; end;\r\n"
                           "    end;\r\n"
                           "    dataBasedOn = resp; weight = wgt;\r\n"
                           "    def table rowParams = 0; colParams = 1; end;\r\n"
                           "  end;\r\n"));
  struct TCase {
    std::string Lang;
    std::vector<std::string> Cells;
  };
  // An empty Lang passes no option, so Polish formats apply: a space as thousands separator and a
  // decimal comma. With English, 1000 of 3000 prints as "1,000" and 33.3 per cent as "33.3".
  const std::vector<TCase> Cases{
      {"",
       {"&nbsp;Liczebność waż.</td>", "<b>&nbsp;Płeć</b>", "&nbsp;Mężczyzna</td>",
        "&nbsp;1 000</td>", "&nbsp;33,3</td>", "&nbsp;Kobieta</td>", "&nbsp;2 000</td>",
        "&nbsp;66,7</td>"}},
      {"-lang:enu ",
       {"&nbsp;CntW</td>", "<b>&nbsp;Sex</b>", "&nbsp;Male</td>", "&nbsp;1,000</td>",
        "&nbsp;33.3</td>", "&nbsp;Female</td>", "&nbsp;2,000</td>", "&nbsp;66.7</td>"}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Lang);
    const TRun R = Run("--html " + C.Lang + Files());
    EXPECT_EQ(R.Code, 0) << R.Err;
    for (const std::string& T : C.Cells) EXPECT_NE(R.Out.find(T), std::string::npos) << T << R.Out;
  }
}

TEST_F(QuinReport, DrawsEveryChartAsAJpegFile) {
  Write(Report, TableReport("      rowParams = 0; colParams = 1; layerParams = 2, 3;\r\n"
                            "      def chart end;\r\n      def chart seriesIn = columns; end;\r\n",
                            "cntW"));
  // Dir.File("") gives the folder itself; each chart goes there as a file named by analysis, table
  // and chart number.
  const TRun R = Run("--charts '" + Dir.File("") + "' -lang:enu " + Files());
  EXPECT_EQ(R.Code, 0) << R.Err;
  for (const char* Name : {"A1T1_Chart1.jpg", "A1T1_Chart2.jpg"}) {
    TBitmap B;
    ASSERT_TRUE(jpegtest::Decode(ReadAll(Dir.File(Name)), B)) << Name;
    EXPECT_EQ(B.Width, 686);
    EXPECT_EQ(B.Height, 387);
  }
  // --charts with no folder after it is a usage error, exit code 2.
  EXPECT_EQ(Run("--charts").Code, 2);
}

#ifdef QUIN_REPORT_GRAPHICS_LINKED_IN
// Where the build links cairo, its libraries and the C++ runtime into the printer, its start
// loads none of them (the system's loader names each library it loads).
TEST_F(QuinReport, StartsWithoutLoadingTheGraphicsLibraries) {
  // With LD_DEBUG=libs the system loader writes to stderr each library it loads, so the err file
  // lists them.
  const std::string Cmd = std::string("LD_DEBUG=libs '") + QUIN_REPORT_EXE + "' --help > '" +
                          Dir.File("out") + "' 2> '" + Dir.File("err") + "'";
  ASSERT_EQ(std::system(Cmd.c_str()), 0);
  const std::string Loaded = ReadAll(Dir.File("err"));
  // Finding libc first shows the loader's trace was written at all; otherwise the checks below
  // would pass on an empty file.
  ASSERT_NE(Loaded.find("libc.so.6"), std::string::npos) << Loaded;
  for (const char* Lib :
       {"libcairo", "libfontconfig", "libfreetype", "libjpeg", "libX11", "libpixman", "libstdc++"})
    EXPECT_EQ(Loaded.find(Lib), std::string::npos) << Lib;
}
#endif

TEST_F(QuinReport, BadArgumentsAndDamagedFilesAreRefused) {
  struct TCase {
    std::string Args;
    int Code;
    std::string Says;
  };
  Write(Dir.File("garbage.zos"), "not a survey at all");
  Write(Dir.File("empty.zor"), "");
  // A report cut to its first 200 bytes, which the printer must refuse with a message naming the
  // file.
  Write(Dir.File("truncated.zor"), ReadAll(Report).substr(0, 200));
  // Exit code 2 means a usage error and 1 a file that cannot be opened or read; Says is text
  // expected in stderr.
  const std::vector<TCase> Cases{
      {"", 2, "usage: quin-report"},
      {"'" + Survey + "'", 2, "usage"},
      {"--pdf " + Files(), 2, "unknown option --pdf"},
      {"'" + Dir.File("none.zos") + "' '" + Report + "'", 1, "none.zos"},
      {"'" + Dir.File("garbage.zos") + "' '" + Report + "'", 1, "garbage.zos"},
      {"'" + Survey + "' '" + Dir.File("none.zor") + "'", 1, "none.zor"},
      {"'" + Survey + "' '" + Dir.File("empty.zor") + "'", 1, "Report definition missing"},
      {"'" + Survey + "' '" + Dir.File("truncated.zor") + "'", 1, "truncated.zor:"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Args);
    const TRun R = Run("-lang:enu " + C.Args);
    EXPECT_EQ(R.Code, C.Code);
    EXPECT_NE(R.Err.find(C.Says), std::string::npos) << R.Err;
    // A refused run prints nothing to standard output.
    EXPECT_EQ(R.Out, "");
  }
}

}  // namespace
}  // namespace quin::test
