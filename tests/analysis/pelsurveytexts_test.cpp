// The texts that describe a survey: the report header lines, the root of the information
// pages and the HTML summary, in both languages, with the survey's texts escaped in HTML.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/orvdates.h"
#include "base/text.h"
#include "survey_files.h"
#include "surveykit/merenviron.h"
#include "tests/support/tempfolder.h"
#include "tools/demosurvey/demosurvey.h"

namespace quin {
namespace {

using namespace quin::test;
namespace fs = std::filesystem;

// A web session in Code: separators and date patterns follow the language; the survey's texts
// are shown in the same language.
struct TSession {
  // Manager is declared before Binding because members are built in declaration order, and Binding
  // is built from Manager.get(); swapping the two would hand the binding a null pointer.
  std::unique_ptr<TOrvLangManager> Manager;
  TLangManagerBinding Binding;
  TSession(const char* Code, TPelSurvey& Survey)
      : Manager(New<TOrvLangManager>(Code)), Binding(Manager.get()) {
    // Separators follow the language, so counts read "3,001" in English and "2 545" in Polish.
    Manager->SetSeparatorsByLanguage(true);
    // The survey's own texts, such as "<PLK>…<ENU>…" names, are picked in the same language as the
    // session's separators and date patterns.
    Survey.Environ->LangManager->SetLanguage(Code);
  }
};

struct TSurveyDef {
  // The summary lists the languages in this order: "enu, plk" gives English then Polish, and "plk,
  // enu" gives polski then angielski.
  std::string Languages = "enu, plk";
  std::string InfoLines;
  std::string Weights;  // the "weights" block's body; none without
  // Written right after "def waves " and before the wave blocks, e.g. "minSelCount = 2;".
  std::string WavesLines;
  int Waves = 3;
  // Adds a second record set "pan" joined to the respondents on id.
  bool Panel = false;
};

// Waves from 2005/1/3 on, a month each.
std::string SurveyDef(const TSurveyDef& O) {
  // Each name carries one text per language in "<PLK>…<ENU>…" form; OwnerLines is not used, and
  // the owner comes in through InfoLines.
  std::string S = "def environ languages = " + O.Languages +
                  "; end;\r\n"
                  "def survey namespace = ns; id = s1; wizards = table1d;\r\n"
                  "  name = \"<PLK>Badanie prasy<ENU>Press survey\";\r\n" +
                  O.InfoLines +
                  "end;\r\n"
                  "def recordset id = resp; name = \"<PLK>Respondenci<ENU>Respondents\";\r\n"
                  "  def files colSpec = \"x\"; dataFile = \"y\"; end;\r\nend;\r\n";
  // The panel's name holds "<p>" so the Polish summary shows that it is HTML-escaped.
  if (O.Panel)
    S += "def recordset id = pan; name = \"Panel <p>\"; join = id;\r\n"
         "  def files colSpec = \"x\"; dataFile = \"y\"; end;\r\nend;\r\n";
  // An empty Weights writes no weights block at all.
  if (!O.Weights.empty()) S += "def weights " + O.Weights + " end;\r\n";
  S += "def waves " + O.WavesLines + "\r\n";
  // W also serves as the month: with two waves the fieldwork runs from 2005/1/3 to 2005/2/28,
  // which is the span the report header shows.
  for (int W = 1; W <= O.Waves; ++W)
    S += "  def wave id = w" + std::to_string(W) + "; dateStart = 2005/" + std::to_string(W) +
         "/3; dateEnd = 2005/" + std::to_string(W) + "/28; end;\r\n";
  // Closes the waves block and adds an empty data block.
  return S + "end;\r\ndef data end;\r\n";
}

// Records per wave, with the weight column "wgt".
TSwSurveyRecset Records(const char* Name, const std::vector<int>& PerWave) {
  // One wave per entry of PerWave, with id always 1 and wgt always 1.5. For example {1000, 1000,
  // 1001} gives 3,001 cases and a mean per wave of 3001 / 3 = 1,000, and {1200, 1345} gives 2,545
  // and a truncated mean of 1,272.
  TSwSurveyRecset R{Name, {}};
  for (int N : PerWave)
    R.Waves.push_back(
        Wave({{"id", std::vector<double>(N, 1)}, {"wgt", std::vector<double>(N, 1.5)}}));
  return R;
}

// N in decimal digits, a separator between each group of three from the right: how a reader
// of the language expects a count ("31,620,000", "2 545").
std::string Grouped(std::uintmax_t N, const std::string& Separator) {
  std::string Digits = std::to_string(N);
  // Inserts from the right, so each insertion only shifts text after the next insertion point. For
  // 31620000 the first insert at index 5 gives "31620,000", the next at index 2 gives
  // "31,620,000", and then I = 2 stops the loop.
  for (std::size_t I = Digits.size(); I > 3; I -= 3) Digits.insert(I - 3, Separator);
  return Digits;
}

// The survey file in a folder of its own, opened from there.
struct TSurveyFile {
  // Dir is declared before Path because Path's initializer reads Dir.Path().
  TTempFolder Dir;
  fs::path Path = Dir.Path() / "small.zos";
  std::unique_ptr<TPelSurvey> Survey;
  explicit TSurveyFile(const std::string& Bytes) {
    // The unnamed ofstream is destroyed at the end of this statement, which closes the file before
    // LoadFromFile opens it.
    std::ofstream(Path, std::ios::binary)
        .write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
    // Opening from a real path is what gives the summary its file name, folder and size lines; a
    // survey kept in memory has no size line.
    Survey = New<TPelSurvey>(Path.string(), 1);
    Survey->LoadFromFile(Path.string());
  }
  // Whole kilobytes, truncated by integer division, and grouped with commas as in the English
  // summary.
  std::string SizeKB() const { return Grouped(fs::file_size(Path) / 1024, ",") + " kB"; }
};

// Fixes the clock each test reads, so "Report prepared" is always 10/20/2024.
class SurveyTexts : public testing::Test {
 protected:
  // Reports are prepared on 20 October 2024 at 10:00.
  void SetUp() override {
    // The day's fraction 10/24 is 10:00.
    SetDateClock([] { return EncodeDate(2024, 10, 20) + 10.0 / 24; });
  }
  // Hands SetDateClock an empty function after each test, so the fixed clock set in SetUp does not
  // outlive the test.
  void TearDown() override { SetDateClock({}); }
};

TSwSurveyOptions DatedNoon() {
  TSwSurveyOptions O;
  // Adding 0.5 of a day makes the time noon. The full summary shows it as "3/1/2005 12:00:00 PM",
  // while the report header shows the date alone.
  O.DataDate = EncodeDate(2005, 3, 1) + 0.5;
  return O;
}

TEST_F(SurveyTexts, SummaryOfOneRecordSetInThreeWavesWithTheOwnerEscaped) {
  TSurveyDef D;
  // Inside a quoted definition string, "" stands for one quote. The expected text shows &, quotes
  // and <, > escaped as HTML entities.
  D.InfoLines = "  owner = \"<PLK>Dom & \"\"Syn\"\"<ENU>House & \"\"Son\"\" <Ltd>\";\r\n";
  // A noWeight setting with no weight entries yields only "Data not weighted".
  D.Weights = "noWeight = 1;";
  TSurveyFile F(SurveyFileBytes(SurveyDef(D), {Records("resp", {1000, 1000, 1001})}, DatedNoon()));
  TSession English("enu", *F.Survey);
  const std::string Head =
      "Survey name: <b>Press survey</b><br>"
      "Survey owner: <b>House &amp; &quot;Son&quot; &lt;Ltd&gt;</b><br>"
      "Survey namespace: <b>ns</b><br>Survey identifier: <b>s1</b><br><br>"
      "File name: <b>small.zos</b><br>";
  const std::string Tail = "File size: <b>" + F.SizeKB() +
                           "</b><br>"
                           "Data prepared: <b>3/1/2005 12:00:00 PM</b><br>"
                           "<br>Number of waves: <b>3</b><br>"
                           "Number of cases: <b>3,001</b>, mean per wave: <b>1,000</b>"
                           "<br><br>"
                           "<b>Data not weighted</b><br>"
                           "<br>"
                           "Available languages for this survey: <br>"
                           "&nbsp;&nbsp;<b>English</b><br>&nbsp;&nbsp;<b>Polish</b><br><br>";
  std::string Text;
  // Passing 1 asks for the plain form. Passing 0, below, adds the font tag and a folder line
  // ending in "/".
  F.Survey->GetDataSummaryText(1, Text);
  EXPECT_EQ(Text, Head + Tail);
  // Not plain: the font tag first, and the folder after the file name.
  F.Survey->GetDataSummaryText(0, Text);
  EXPECT_EQ(Text, "<font face=\"MS Sans Serif\" size=1>" + Head + "Folder: <b>" +
                      F.Dir.Path().string() + "/</b><br>" + Tail);
}

TEST_F(SurveyTexts, PolishSummaryOfRecordSetsWeightingsAndDemonstrationData) {
  TSurveyDef D;
  D.Languages = "plk, enu";
  D.InfoLines = "  owner = \"<PLK>Dom & \"\"Syn\"\"<ENU>House\"; demo = 1;\r\n";
  D.Weights =
      "noWeight = 1; population = 1234567;\r\n"
      "  def weight id = w1; name = \"<PLK>Waga <A><ENU>Weight <A>\"; population = 2500000;"
      " column = wgt; end;\r\n"
      "  def weight id = w2; name = \"Druga\"; column = wgt; end;\r\n";
  // Appears as "Minimalna liczba fal w analizach: 2".
  D.WavesLines = "minSelCount = 2;";
  D.Waves = 2;
  // With two record sets, the summary lists each one under "Zbiory danych" with its own count and
  // mean: pan's {2, 1} gives 3 and 3 / 2 = 1.
  D.Panel = true;
  // Kept in memory: the file "s.zos" does not exist, so there is no size line.
  TOpened<> S(SurveyFileBytes(SurveyDef(D), {Records("resp", {1200, 1345}), Records("pan", {2, 1})},
                              DatedNoon()));
  TSession Polish("plk", *S.Survey);
  std::string Text;
  // The population 1234567 is grouped with spaces as "1 234 567", and the demo flag adds the red
  // warning paragraph.
  S.Survey->GetDataSummaryText(1, Text);
  EXPECT_EQ(Text,
            Cp1250("Nazwa badania: <b>Badanie prasy</b><br>"
                   "Właściciel badania: <b>Dom &amp; &quot;Syn&quot;</b><br>"
                   "Przestrzeń nazw badania: <b>ns</b><br>"
                   "Identyfikator badania: <b>s1</b><br><br>"
                   "Nazwa pliku: <b>s.zos</b><br>"
                   "Dane przygotowane: <b>2005-03-01 12:00:00</b><br>"
                   "<br>Liczba fal: <b>2</b><br>"
                   "Minimalna liczba fal w analizach: <b>2</b><br>"
                   "<br>Zbiory danych:"
                   "<br>&nbsp;&nbsp;<b>Respondenci</b><br>"
                   "&nbsp;&nbsp;Liczba przypadków: <b>2 545</b>, średnio na falę: <b>1 272</b>"
                   "<br>&nbsp;&nbsp;<b>Panel &lt;p&gt;</b><br>"
                   "&nbsp;&nbsp;Liczba przypadków: <b>3</b>, średnio na falę: <b>1</b>"
                   "<br><br>"
                   "Dane nie ważone: <b>dostępne</b>, populacja: 1 234 567<br>"
                   "Wagi analityczne:<br>"
                   "&nbsp;&nbsp;<b>Waga &lt;A&gt;</b>, populacja: 2 500 000<br>"
                   "&nbsp;&nbsp;<b>Druga</b><br>"
                   "<br>"
                   "<font color=\"#880000\"><b>To jest wersja demonstracyjna badania.<br>"
                   "Wyniki oparte są na niereprezentatywnych danych i nie powinny podlegać "
                   "statystycznej interpretacji.</b></font><br><br>"
                   "Badanie jest dostępne w następujących językach: <br>"
                   "&nbsp;&nbsp;<b>polski</b><br>&nbsp;&nbsp;<b>angielski</b><br><br>"));
}

TEST_F(SurveyTexts, WeightingBlockOfEachKindOfWeightList) {
  struct TCase {
    const char* Weights;
    const char* Block;
  };
  // In the second case the population of 50 is not shown without a weight. In the last case 999.5
  // is shown rounded as "1,000", and leaving out noWeight turns "available" into "not available".
  const TCase Cases[] = {
      // Without a weights block the reader adds "off".
      {"", "<b>Data not weighted</b><br>"},
      {"noWeight = 1; population = 50;", "<b>Data not weighted</b><br>"},
      {"def weight id = w; name = \"Weight\"; column = wgt; end;",
       "Non-weighted data: <b>not available</b><br>Analytical weight: <b>Weight</b><br>"},
      {"noWeight = 1; def weight id = w; name = \"Weight\"; population = 999.5; column = wgt; end;",
       "Non-weighted data: <b>available</b><br>"
       "Analytical weight: <b>Weight</b>, population: 1,000<br>"},
  };
  for (const TCase& C : Cases) {
    TSurveyDef D;
    D.Weights = C.Weights;
    // With a single wave, the case line has no mean per wave.
    D.Waves = 1;
    TOpened<> S(SurveyFileBytes(SurveyDef(D), {Records("resp", {4})}));
    TSession English("enu", *S.Survey);
    std::string Text;
    S.Survey->GetDataSummaryText(1, Text);
    // One wave: no mean per wave; the block lies between the case line and the languages.
    EXPECT_NE(Text.find(std::string("Number of cases: <b>4</b><br><br>") + C.Block +
                        "<br>Available languages"),
              std::string::npos)
        << C.Weights << "\n"
        << Text;
  }
}

TEST_F(SurveyTexts, ReportHeaderLinesAppendInTheSessionLanguage) {
  TSurveyDef D;
  D.Waves = 2;
  // Lines end with "" entries that leave blank lines. The fieldwork spans from the first wave's
  // start to the last wave's end.
  TOpened<> S(SurveyFileBytes(SurveyDef(D), {Records("resp", {1, 1})}, DatedNoon()));
  using V = std::vector<std::string>;
  {
    // The braces end the Polish session before the English one is made, so the two bindings never
    // overlap.
    TSession Polish("plk", *S.Survey);
    V Lines{"x"};
    // Lines are appended after the "x" already there.
    S.Survey->GetReportHeaderLines(Lines);
    EXPECT_EQ(Lines, (V{"x", "Badanie: Badanie prasy", "Realizacja: 2005-01-03 - 2005-02-28", "",
                        "Dane przetworzone: 2005-03-01", "Raport przygotowany: 2024-10-20", ""}));
  }
  TSession English("enu", *S.Survey);
  V Lines;
  S.Survey->GetReportHeaderLines(Lines);
  EXPECT_EQ(Lines, (V{"Survey: Press survey", "Fieldwork: 1/3/2005 - 2/28/2005", "",
                      "Data processed: 3/1/2005", "Report prepared: 10/20/2024", ""}));
}

TEST_F(SurveyTexts, InfoRootPageNamesTheOwnerEscaped) {
  TSurveyDef D;
  D.InfoLines = "  owner = \"<PLK>Dom <i><ENU>House <i>\";\r\n";
  TOpened<> S(SurveyFileBytes(SurveyDef(D), {Records("resp", {1, 1, 1})}));
  TSession English("enu", *S.Survey);
  S.Survey->PrepareInfoRootPage();
  // Root is taken once and read again after the second PrepareInfoRootPage. The same page object
  // gets its name and text rewritten in the new language.
  const TMerInfoPage& Root = S.Survey->Info->RootPage();
  EXPECT_EQ(Root.Name, "Survey information");
  EXPECT_EQ(Root.Text,
            "The following pages show detailed information<br>about the currently opened "
            "survey.<br><br>If needed information is not found there,<br>please contact the "
            "survey owner: <b>House &lt;i&gt;</b>");
  // Sets the survey's language to Polish while the English session object still exists. What
  // follows checks the Polish texts.
  TSession Polish("plk", *S.Survey);
  S.Survey->PrepareInfoRootPage();
  EXPECT_EQ(Root.Name, "Informacje o badaniu");
  EXPECT_EQ(Root.Text,
            Cp1250("Kolejne strony przedstawiają dokładne informacje<br>o aktualnie otwartym "
                   "badaniu.<br><br>Jeżeli nie można znaleźć potrzebnych informacji,<br>proszę "
                   "się kontaktować z właścicielem badania: <b>Dom &lt;i&gt;</b>"));
}

TEST_F(SurveyTexts, TheDemonstrationSurvey) {
  // A demonstration survey gets extra header lines: "Warning" and the two sentences of the demo
  // notice, followed by "".
  const fs::path Path = fs::path(QUIN_DEMO_SURVEYS) / "Guest" / "media2024.zos";
  auto Survey = New<TPelSurvey>(Path.string(), 1);
  Survey->LoadFromFile(Path.string());
  TSession English("enu", *Survey);
  std::vector<std::string> Lines;
  Survey->GetReportHeaderLines(Lines);
  EXPECT_EQ(Lines,
            (std::vector<std::string>{
                "Survey: Media usage habits in Poland 2024", "Fieldwork: 3/4/2024 - 9/8/2024", "",
                "Data processed: 10/15/2024", "Report prepared: 10/20/2024", "", "Warning",
                "This is a demonstration version of the survey.",
                "Results are based on non-representative data and should not be subject "
                "to statistical analysis.",
                ""}));
  // The viewing records the generator drew, in both waves.
  std::ifstream Params(QUIN_DEMO_DIR "/params.txt", std::ios::binary);
  std::stringstream ParamsText;
  ParamsText << Params.rdbuf();
  // The generator is run again with the same parameters to count the viewing records, so the
  // expected case count matches the file whatever the parameters draw.
  const TDemoParams P = TDemoParams::Parse(ParamsText.str());
  int Views = 0;
  // The records of every wave are summed. Views / 2 is the truncated mean over the survey's two
  // waves.
  for (const TDemoWave& W : GenerateDemoMedia(P, GenerateDemoSurvey(P)).Views) Views += W.Records;
  std::string Text;
  Survey->GetDataSummaryText(1, Text);
  // The data date appears here without a time of day, unlike the noon date in the first summary.
  EXPECT_EQ(Text,
            "Survey name: <b>Media usage habits in Poland 2024</b><br>"
            "Survey owner: <b>Quinview - demonstration data</b><br>"
            "Survey namespace: <b>quinview</b><br>Survey identifier: <b>media2024</b><br><br>"
            "File name: <b>media2024.zos</b><br>"
            "File size: <b>" +
                Grouped(fs::file_size(Path) / 1024, ",") +
                " kB</b><br>"
                "Data prepared: <b>10/15/2024</b><br>"
                "<br>Number of waves: <b>2</b><br>"
                "<br>Record sets:<br>"
                "&nbsp;&nbsp;<b>Respondents</b><br>"
                "&nbsp;&nbsp;Number of cases: <b>5,000</b>, mean per wave: <b>2,500</b><br>"
                "&nbsp;&nbsp;<b>Television viewing</b><br>"
                "&nbsp;&nbsp;Number of cases: <b>" +
                Grouped(Views, ",") + "</b>, mean per wave: <b>" + Grouped(Views / 2, ",") +
                "</b><br><br>"
                "Non-weighted data: <b>available</b><br>"
                "Analytical weight: <b>Population weight</b>, population: 31,620,000<br>"
                "<br>"
                "<font color=\"#880000\"><b>This is a demonstration version of the survey.<br>"
                "Results are based on non-representative data and should not be subject to "
                "statistical analysis.</b></font><br><br>"
                "Available languages for this survey: <br>"
                "&nbsp;&nbsp;<b>Polish</b><br>&nbsp;&nbsp;<b>English</b><br><br>");
}

}  // namespace
}  // namespace quin
