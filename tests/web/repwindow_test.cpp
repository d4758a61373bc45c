// The report window through the request seam: a saved cross-tabulation with a wave layer, its
// numbers against a plain count of the records, layer changes, the menus in both languages,
// the chart pane's image, the print page and the session's folders, and the report
// parameters page of a report with a parameter file.
#include "web/repwindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>
#include <vector>

#include "analysis/pelparwaves.h"
#include "analysis/pelres.h"
#include "analysis/pelrwobjectfiles.h"
#include "analysis/pelsurvey.h"
#include "base/orvstreams.h"
#include "base/orvstrings.h"
#include "platform/charset.h"
#include "platform/html.h"
#include "reports/pelchart.h"
#include "reports/pelrep.h"
#include "reports/pelrepanalysis.h"
#include "reports/peltable.h"
#include "tests/platform/jpegdecode.h"
#include "tests/support/tempfolder.h"
#include "tests/support/xlsxread.h"
#include "tests/web/web_fixture.h"
#include "tools/surveywriter/mediawriter.h"
#include "tools/surveywriter/zoswriter.h"
#include "tools/userswriter.h"
#include "web/choicepages.h"
#include "web/exportform.h"
#include "web/logon.h"
#include "web/parstepform.h"
#include "web/pelwebsurvey.h"
#include "web/reppanes.h"
#include "web/repparform.h"

namespace quin {
namespace {

namespace fs = std::filesystem;

// The records: wave, education (1 low, 2 middle, 3 high), region (1 north, 2 south).
struct TRecord {
  int Wave, Edu, Reg;
};
const std::vector<TRecord> kRecords{{1, 1, 1}, {1, 2, 1}, {1, 3, 2}, {1, 1, 2},
                                    {1, 2, 1}, {2, 2, 2}, {2, 3, 1}, {2, 1, 1},
                                    {2, 2, 2}, {2, 3, 2}, {2, 3, 2}};

// The plain count of the records of Wave with Edu and Reg.
int CountOf(int Wave, int Edu, int Reg) {
  int N = 0;
  for (const TRecord& R : kRecords) N += R.Wave == Wave && R.Edu == Edu && R.Reg == Reg;
  return N;
}

std::string Definition(bool Demo) {
  return "def environ languages = plk, enu; end;\r\n"
         "def survey namespace = ns; id = s1; name = \"<PLK>Badanie<ENU>Survey\"; " +
         std::string(Demo ? "demo = 1; " : "") + "wizards = general; " +
         "end;\r\n"
         "def recordset id = resp; name = \"Respondents\";\r\n"
         "  def files colSpec = \"x\"; dataFile = \"y\"; end;\r\n"
         "end;\r\n"
         "def waves\r\n"
         "  def wave id = w1; name = \"W1 <&>\"; end;\r\n"
         "  def wave id = w2; name = \"W2\"; end;\r\n"
         "end;\r\n"
         "def data\r\n"
         "  def question id = edu; name = \"Education\";\r\n"
         "    def responseList column = edu;\r\n"
         "      def response id = low; name = \"Low\"; code = 1; end;\r\n"
         "      def response id = mid; name = \"Middle\"; code = 2; end;\r\n"
         "      def response id = high; name = \"High & <b>\"; code = 3; end;\r\n"
         "    end;\r\n"
         "  end;\r\n"
         "  def question id = reg; name = \"Region\";\r\n"
         "    def responseList column = reg;\r\n"
         "      def response id = north; name = \"North\"; code = 1; end;\r\n"
         "      def response id = south; name = \"South\"; code = 2; end;\r\n"
         "    end;\r\n"
         "  end;\r\n"
         "end;\r\n";
}

std::string SurveyBytes(bool Demo, const std::string& Sections = "") {
  std::vector<TSwSurveyWave> Waves;
  for (int W = 1; W <= 2; ++W) {
    std::vector<double> Edu, Reg;
    for (const TRecord& R : kRecords)
      if (R.Wave == W) {
        Edu.push_back(R.Edu);
        Reg.push_back(R.Reg);
      }
    TSwSurveyWave Wave;
    Wave.Records = static_cast<int32_t>(Edu.size());
    Wave.Columns.push_back({"edu", Edu, {}});
    Wave.Columns.push_back({"reg", Reg, {}});
    Waves.push_back(Wave);
  }
  return SurveyFileBytes(Definition(Demo) + Sections, {{"resp", Waves}});
}

// The survey with a press section that allows circulation data: titles a (Monday to Friday)
// and c (no weekdays), and the circulation indicator.
std::string PressSurveyBytes() {
  TSwPressSection P;
  P.DistributionData = true;
  for (const auto& [ID, Name, Days] :
       std::vector<std::tuple<std::string, std::string, std::string>>{{"a", "Alpha", "mon:fri"},
                                                                      {"c", "Gamma", ""}}) {
    TSwMediaObject T;
    T.ID = ID;
    T.Name = Name;
    T.HasCode = true;
    T.Code = ID == "a" ? 1 : 3;
    T.Days = Days;
    P.Root.Objects.push_back(T);
  }
  P.HasIndicators = true;
  TSwIndicator Circ;
  Circ.ID = "circ";
  Circ.Name = "Circulation";
  Circ.Column = "edu";
  Circ.IndependentColumns = 0;
  P.Indicators.push_back(Circ);
  return SurveyBytes(false, PressSectionText(P));
}

// A report of the two titles by the circulation.
std::string CirculationReport() {
  return "signature = \"{EB70CF26-15B3-4DB3-A59E-A6AB01C5CF16}\";\r\nversion = 1;\r\n"
         "def report\r\n  survey = s1@ns;\r\n"
         "  def analysis\r\n"
         "    def parameters\r\n"
         "      def pressTitles def subpar list = a; end; def subpar list = c; end; end;\r\n"
         "      def pressInds def subpar def ind id = circ; end; end; end;\r\n"
         "      def statList list = indCol; end;\r\n"
         "    end;\r\n"
         "    dataBasedOn = resp;\r\n"
         "    def table rowParams = 0; colParams = 1; layerParams = 2; end;\r\n"
         "  end;\r\n"
         "end;\r\n";
}

// A report of one analysis (education, region, counts, waves one item each) whose table shows
// education by region and counts with the waves as the layer; Extra goes into the table.
std::string CrossReport(const std::string& Extra = "", const std::string& Title = "") {
  return "signature = \"{EB70CF26-15B3-4DB3-A59E-A6AB01C5CF16}\";\r\nversion = 1;\r\n"
         "def report\r\n  survey = s1@ns;\r\n" +
         (Title.empty() ? "" : "  title = \"" + Title + "\";\r\n") +
         "  def analysis\r\n"
         "    def parameters\r\n"
         "      def varList list = edu; end;\r\n"
         "      def varList list = reg; end;\r\n"
         "      def statList list = cntA; end;\r\n"
         "      def waveList def subpar list = w1; end; def subpar list = w2; end; end;\r\n"
         "    end;\r\n"
         "    dataBasedOn = resp;\r\n"
         "    def table\r\n"
         "      rowParams = 0; colParams = 1, 2; layerParams = 3;\r\n" +
         Extra +
         "    end;\r\n"
         "  end;\r\n"
         "end;\r\n";
}

// An analysis titled Title of education by the counts, its table titled "Table", to go into a
// report beside the others.
std::string EducationAnalysis(const std::string& Title) {
  return "  def analysis title = \"" + Title +
         "\";\r\n"
         "    def parameters def varList list = edu; end; def statList list = cntA; end; end;\r\n"
         "    dataBasedOn = resp;\r\n"
         "    def table title = \"Table\"; rowParams = 0; colParams = 1; end;\r\n"
         "  end;\r\n";
}

// The texts of the rows of the first table in Html (tags and blanks dropped, entities
// decoded).
std::vector<std::vector<std::string>> TableRows(const std::string& Html) {
  std::vector<std::vector<std::string>> Rows;
  size_t P = Html.find("<table class=main");
  if (P == std::string::npos) return Rows;
  const size_t End = Html.find("</table>", P);
  while ((P = Html.find("<tr>", P)) != std::string::npos && P < End) {
    const size_t RowEnd = Html.find("</tr>", P);
    std::vector<std::string> Cells;
    size_t C = P;
    while ((C = Html.find("<td", C)) != std::string::npos && C < RowEnd) {
      const size_t Open = Html.find('>', C) + 1;
      const size_t Close = Html.find("</td>", Open);
      std::string Raw = Html.substr(Open, Close - Open), Text;
      for (size_t I = 0; I < Raw.size(); ++I) {
        if (Raw[I] == '<') {
          I = Raw.find('>', I);
          continue;
        }
        Text += Raw[I];
      }
      Text = ReplaceText(Text, "&nbsp;", "");
      Text = ReplaceText(ReplaceText(ReplaceText(Text, "&lt;", "<"), "&gt;", ">"), "&amp;", "&");
      Cells.push_back(TrimChar(Text, ' '));
      C = Close;
    }
    Rows.push_back(Cells);
    P = RowEnd;
  }
  return Rows;
}

// The row whose header is Label; empty when none.
std::vector<std::string> RowOf(const std::vector<std::vector<std::string>>& Rows,
                               const std::string& Label) {
  for (const auto& R : Rows)
    if (std::find(R.begin(), R.end(), Label) != R.end()) return R;
  return {};
}

std::string ReadAll(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

class RepWindowTest : public test::TWebAppTest {
 protected:
  void SetUp() override {
    TWebAppTest::SetUp();
    Write(Files + "Quin.pwd", UsersFileXml({{"qazo", "qazo", "Guest", "Guest"}}));
  }
  template <class F>
  auto InSession(F Fn) {
    TWebSessionBinding Bind(Session);
    TLangManagerBinding Lang(Module(Sid).LangManager.get());
    return Fn();
  }
  // The survey (and its reports) in place, the server started, the demonstration user logged
  // on and the survey open.
  void Start(bool Demo = false) { StartWith(SurveyBytes(Demo)); }
  void StartWith(const std::string& Bytes) {
    Write(Files + "Surveys/Guest/s1.zos", Bytes);
    StartServer();
    Sid = Open({{{"lang", "en"}}});
    Session = Sessions.at(Sid);
    auto* F = As<THobLogonForm>(Session->ActiveForm());
    ASSERT_TRUE(F);
    Fire(Sid, *F->DemoButton, "click");
    bool Opened = InSession([&] { return Module(Sid).OpenSurvey("s1.zos"); });
    ASSERT_TRUE(Opened) << Page(Sid);
    InSession([&] { Module(Sid).ListReports(); });
  }
  void WriteReport(const std::string& Name, const std::string& Text) {
    Write(Files + "Surveys/Guest/s1.reports/" + Name, Text);
  }
  // Opens the saved report Name in its window, shown in place of the active page.
  TPelWebRepWindowForm* OpenReport(const std::string& Name) {
    return InSession([&] {
      Module(Sid).ListReports();
      TPelWebRepWindowForm* W = CreateSavedReportWindow(Module(Sid), Name);
      if (W) Session->ReplaceActiveForm(W);
      return W;
    });
  }
  TPelWebRepWindowForm* Window() { return As<TPelWebRepWindowForm>(Active(Sid)); }
  // Clicks the menu item at Path ("3.1": the fourth top item's second item).
  std::string Menu(const std::string& Path) { return Post(*Window()->IWMenu, "click", Path); }
  // The path of Item in the window's menu.
  std::string PathOf(const TWebMenuItem* Item) {
    std::string P;
    for (const TWebMenuItem* I = Item; I->Parent(); I = I->Parent()) {
      const TWebMenuItem* Up = I->Parent();
      int K = 0;
      while (Up->Items()[K].get() != I) ++K;
      P = std::to_string(K) + (P.empty() ? "" : "." + P);
    }
    return P;
  }
  // Chooses the layer item Index of the first layer selector.
  std::string ChooseLayer(int Index) {
    TPelWebParComboBox* C = Window()->LayerCombos.at(0);
    TWebValues V;
    V.Add(C->Id(), std::to_string(Index));
    return Post(*C, "change", "", std::move(V));
  }
  std::string CurrentId() { return Session->Id(); }
  // Clicks Export on the export page with every element chosen.
  TWebResponse ExportAll(TPelWebExportForm& Export) {
    TWebValues V;
    for (size_t I = 0; I < Export.TOCListBox->Items.size(); ++I)
      V.Add(Export.TOCListBox->Id(), std::to_string(I));
    return FireResponse(Sid, *Export.ExportButton, "click", {}, std::move(V));
  }
  // An event of C as a browser sends it: the values of the page's lists as they stand, unless
  // Over gives a list's value.
  TWebValues WithPageValues(TWebValues Over) {
    TWebValues V = Over;
    Active(Sid)->ForEachControl([&](TWebControl& C) {
      auto* L = As<TWebListBox>(&C);
      if (!L || !L->IsActive() || Over.Find(L->Id())) return;
      for (int I : L->SelectedIndices()) V.Add(L->Id(), std::to_string(I));
    });
    return V;
  }
  std::string Post(const TWebControl& C, const std::string& Kind, const std::string& Arg = {},
                   TWebValues Over = {}) {
    return Fire(Sid, C, Kind, Arg, WithPageValues(std::move(Over)));
  }

  std::string Sid;
  TWebSession* Session = nullptr;
};

// The element's information is the element's description in its HTML form: the statistics'
// significance markers show as the images the table's cells carry.
TEST_F(RepWindowTest, InformationShowsTheSignificanceMarkersAsImages) {
  std::string Report = CrossReport();
  const std::string Stats = "def statList list = cntA; end;";
  Report.replace(Report.find(Stats), Stats.size(), "def statList list = cntA; sigMeans = 1; end;");
  WriteReport("cross.zor", Report);
  Start();
  ASSERT_TRUE(OpenReport("cross.zor"));
  const std::string P = Page(Sid);
  EXPECT_NE(P.find("Significant differences between means are marked with <img "
                   "src=\"/Files/Quin/DownRed.gif\"> and <img src=\"/Files/Quin/UpGreen.gif\">"),
            std::string::npos)
      << P;
  EXPECT_EQ(P.find("&quot;-&quot; and &quot;+&quot;"), std::string::npos);
}

TEST_F(RepWindowTest, CrossTabShowsPlainCountsAndRecalculatesOnALayerChange) {
  WriteReport("cross.zor", CrossReport());
  Start();
  ASSERT_TRUE(OpenReport("cross.zor"));
  std::string P = Page(Sid);
  // One layer selector for the waves, on wave 1; the element list holds the table alone.
  ASSERT_EQ(Window()->LayerCombos.size(), 1u);
  EXPECT_EQ(Window()->LayerCombos[0]->ItemIndex(), 0);
  EXPECT_EQ(Window()->SubItemComboBox->Count(), 1);
  EXPECT_NE(P.find(">cross</span>"), std::string::npos) << "subtitle: the file name";
  for (int Wave : {1, 2}) {
    SCOPED_TRACE(Wave);
    if (Wave == 2) P = ChooseLayer(1);
    const auto Rows = TableRows(P);
    // A survey text reaches the cell escaped and reads back as it was.
    EXPECT_NE(P.find("High &amp; &lt;b&gt;"), std::string::npos);
    // A survey text in the element's information is escaped as well; the selected wave is
    // named once, after its caption.
    if (Wave == 1) {
      EXPECT_NE(P.find(">Selected waves: W1 &lt;&amp;&gt;<br>"), std::string::npos);
      EXPECT_EQ(P.find("Other waves"), std::string::npos);
    }
    EXPECT_EQ(P.find("W1 <&>"), std::string::npos);
    // The selector's hint names its chosen item whole (escaped), whatever room the box has.
    EXPECT_NE(P.find(Wave == 1 ? "title=\"Selected waves: W1 &lt;&amp;&gt;\""
                               : "title=\"Selected waves: W2\""),
              std::string::npos)
        << P;
    const std::vector<std::pair<std::string, int>> Edu{
        {"Low", 1}, {"Middle", 2}, {"High & <b>", 3}};
    for (const auto& [Label, Code] : Edu) {
      const auto R = RowOf(Rows, Label);
      ASSERT_GE(R.size(), 2u) << Label;
      // The last two cells: North, South.
      EXPECT_EQ(R[R.size() - 2], std::to_string(CountOf(Wave, Code, 1))) << Label;
      EXPECT_EQ(R[R.size() - 1], std::to_string(CountOf(Wave, Code, 2))) << Label;
    }
  }
  EXPECT_EQ(Window()->Table->ParSelections->GetSelected(Window()->LayerCombos[0]->Par), 1);
}

// A layer change checks the analysis once and makes the table's headers, texts and sort once:
// the pane shows the calculation's texts, which are those the texts made afresh give. Texts
// made in another language than the current one are made again.
TEST_F(RepWindowTest, ALayerChangeMakesTheTableTextsOnce) {
  WriteReport("cross.zor", CrossReport());
  Start();
  ASSERT_TRUE(OpenReport("cross.zor"));
  TPelRepElemTable* T = Window()->Table;
  ASSERT_TRUE(T);
  TPelRepElemAnalysis* A = T->Analysis();
  // Opened, the report calculated its one table for showing it.
  EXPECT_EQ(A->CalculableChecks, 1);
  EXPECT_EQ(T->TextPasses, 1);
  auto Shown = [&] {
    TPelWebRepElem* E = Window()->ElemPanes->Find(T);
    auto* Pane = E ? As<TPelWebRepPaneTableFrame>(E->Pane) : nullptr;
    return Pane ? Pane->TableText->Text : std::string("no pane");
  };
  auto Afresh = [&] {
    return InSession([&] {
      T->RefreshTexts();
      return T->RenderHtmlText();
    });
  };
  for (int Item : {1, 0}) {
    SCOPED_TRACE(Item);
    const int64_t Passes = T->TextPasses, Checks = A->CalculableChecks;
    ChooseLayer(Item);
    EXPECT_EQ(T->TextPasses - Passes, 1);
    EXPECT_EQ(A->CalculableChecks - Checks, 1);
    EXPECT_EQ(Shown(), Afresh());
  }
  const std::string English = Shown();
  InSession([&] { T->Calculate(); });
  const int64_t Passes = T->TextPasses;
  Post(*Window()->LangLink, "click");
  EXPECT_EQ(T->TextPasses - Passes, 1);
  EXPECT_NE(Shown(), English);
  EXPECT_EQ(Shown(), Afresh());
}

TEST_F(RepWindowTest, MenusAndTextsInBothLanguages) {
  WriteReport("cross.zor", CrossReport("", "Readers & <i>"));
  WriteReport("other.zor", CrossReport());
  Start(true);
  ASSERT_TRUE(OpenReport("cross.zor"));
  struct TCase {
    const char* Lang;
    std::vector<const char*> Texts;
  };
  const std::vector<TCase> Cases{
      {"enu",
       {">Survey<", ">Information...<", ">Report<", ">Open...<", ">Print/copy...<", ">Export...<",
        "Close the current report?", ">Parameters<", ">Edit...<", "Warning<br>",
        "This is a demonstration version of the survey.<br>Results are based"}},
      {"plk",
       {">Badanie<", ">Informacje...<", ">Raport<", ">Otwórz...<", ">Drukuj/kopiuj...<",
        ">Eksportuj...<", "Zamknąć aktualny raport?", ">Parametry<", ">Edytuj...<",
        "Ostrzeżenie<br>", "To jest wersja demonstracyjna badania.<br>Wyniki oparte"}}};
  std::string P = Page(Sid);
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Lang);
    if (std::string(C.Lang) == "plk") P = Post(*Window()->LangLink, "click");
    for (const char* T : C.Texts) EXPECT_NE(P.find(Cp1250(T)), std::string::npos) << T;
    // The report's title is the subtitle, escaped.
    EXPECT_NE(P.find("Readers &amp; &lt;i&gt;"), std::string::npos);
    // One survey: no survey opening or closing; no parameter file: no "Edit all...".
    EXPECT_FALSE(Window()->SurveyOpenMenu->Visible);
    EXPECT_FALSE(Window()->SurveyCloseMenu->Visible);
    EXPECT_FALSE(Window()->ParAllMenu->Visible);
    EXPECT_TRUE(Window()->RepOpenMenu->Visible);
  }
  // The edit submenu lists the editable parameters one by one, but the two question lists share
  // a submenu named after their class (the waves are not edited on the web).
  ASSERT_TRUE(Window()->EditMenuItem);
  const TWebMenuItem& Edit = *Window()->EditMenuItem;
  ASSERT_EQ(Edit.Count(), 2);
  EXPECT_EQ(Edit[0].Tag, -1);
  EXPECT_EQ(Edit[0].Count(), 2);
  EXPECT_EQ(Edit[0].Caption, Cp1250("Pytania"));
  EXPECT_EQ(Edit[1].Count(), 0);
}

TEST_F(RepWindowTest, ChartPaneWritesAJpegServedOnlyToItsSession) {
  WriteReport("cross.zor", CrossReport("      def chart title = \"Readers\"; end;\r\n"));
  Start();
  ASSERT_TRUE(OpenReport("cross.zor"));
  // The table, then its chart, captioned with the table's caption before its own.
  ASSERT_EQ(Window()->SubItemComboBox->Count(), 2);
  EXPECT_NE(Window()->SubItemComboBox->Items[1].Text.find(" - Readers"), std::string::npos);
  std::string P = Post(*Window()->SubItemSelNextButton, "click");
  auto* Pane = As<TPelWebRepPaneChartFrame>(Window()->CurrentPane());
  ASSERT_TRUE(Pane);
  const std::string File = Pane->ChartImage->FileName;
  EXPECT_EQ(File, Files + "TMPCharts/" + CurrentId() + "/Chart" +
                      std::to_string(Pane->ImageNumber) + ".jpg");
  const std::string Jpeg = ReadAll(File);
  TBitmap B;
  ASSERT_TRUE(jpegtest::Decode(Jpeg, B));
  EXPECT_EQ(B.Width, 686);
  EXPECT_EQ(B.Height, 387);
  // Quality 80: the standard luminance table's first entry 16 at 40 percent.
  EXPECT_EQ(JpegQuantTables(Jpeg)[0].at(0), 6);
  // The page shows it under a random name of its own: neither the session's identifier nor
  // the chart's number is in its address.
  const std::size_t At = P.find("/Files/Quin/TMPCharts/");
  ASSERT_NE(At, std::string::npos);
  const std::string Url = P.substr(At, std::string("/Files/Quin/TMPCharts/").size() + 32 + 4);
  EXPECT_EQ(Url.substr(Url.size() - 4), ".jpg");
  EXPECT_EQ(Url.find(CurrentId()), std::string::npos);
  EXPECT_EQ(P.find("/Chart" + std::to_string(Pane->ImageNumber)), std::string::npos);
  TWebResponse R = Server->Handle({"GET", Url, {}});
  EXPECT_EQ(R.Status, 200);
  ASSERT_TRUE(R.File);
  EXPECT_EQ(R.File->ReadAll(), Jpeg);
  // The file's place on disk is no address.
  EXPECT_EQ(Server
                ->Handle({"GET",
                          "/Files/Quin/TMPCharts/" + CurrentId() + "/Chart" +
                              std::to_string(Pane->ImageNumber) + ".jpg",
                          {}})
                .Status,
            404);
  std::string Other = Url;
  Other.replace(Other.size() - 36, 32, std::string(32, 'a'));
  EXPECT_EQ(Server->Handle({"GET", Other, {}}).Status, 404);

  // Printing the chart gives a page with the image's address.
  Menu(PathOf(Window()->RepPrintMenu));
  const std::string Report = ReadAll(Files + "TMPReports/" + CurrentId() + "/report.html");
  EXPECT_NE(Report.find("<img src=\"" + Url + "\">"), std::string::npos) << Report;
}

TEST_F(RepWindowTest, PrintPageIsWrittenServedAndDeletedWithTheSession) {
  WriteReport("cross.zor", CrossReport());
  Start();
  ASSERT_TRUE(OpenReport("cross.zor"));
  Page(Sid);
  const std::string Id = CurrentId();
  TWebResponse Answer = FireResponse(Sid, *Window()->IWMenu, "click",
                                     PathOf(Window()->RepPrintMenu), WithPageValues({}));
  // The page opens the print in a new window, at an address that does not name the session.
  const std::string Open = "window.open('";
  const std::size_t At = Answer.Body.find(Open);
  ASSERT_NE(At, std::string::npos);
  const std::string Url = Answer.Body.substr(
      At + Open.size(), Answer.Body.find('\'', At + Open.size()) - At - Open.size());
  EXPECT_EQ(Url.rfind("/FilesNC/Quin/TMPReports/", 0), 0u) << Url;
  EXPECT_EQ(Url.find(Id), std::string::npos) << Url;
  EXPECT_NE(Answer.Body.find(Open + Url + "','_blank','noopener')"), std::string::npos);
  EXPECT_EQ(Server->Handle({"GET", "/FilesNC/Quin/TMPReports/" + Id + "/report.html", {}}).Status,
            404);
  const std::string File = Files + "TMPReports/" + Id + "/report.html";
  const std::string Html = ReadAll(File);
  EXPECT_NE(Html.find("<table class=main"), std::string::npos);
  EXPECT_NE(Html.find("<b>Comments</b>"), std::string::npos);
  EXPECT_NE(Html.find(".main { font-family: arial, helvetica; font-size: 11px;"),
            std::string::npos);
  TWebResponse R = Server->Handle({"GET", Url, {}});
  EXPECT_EQ(R.Status, 200);
  ASSERT_TRUE(R.File);
  EXPECT_EQ(R.File->ReadAll(), Html);
  EXPECT_EQ(R.Header("Cache-Control"), "no-store");
  // Printing again replaces the one page of the session.
  ChooseLayer(1);
  Menu(PathOf(Window()->RepPrintMenu));
  EXPECT_NE(ReadAll(File), Html);
  EXPECT_EQ(std::distance(fs::directory_iterator(Files + "TMPReports/" + Id), {}), 1);

  // The session ends: its folders go, and nothing is served any more.
  Server.reset();
  EXPECT_FALSE(fs::exists(Files + "TMPReports/" + Id));
  EXPECT_FALSE(fs::exists(Files + "TMPCharts/" + Id));
}

TEST_F(RepWindowTest, LogoutDeletesTheSessionFolders) {
  WriteReport("cross.zor", CrossReport());
  Start();
  ASSERT_TRUE(OpenReport("cross.zor"));
  Page(Sid);
  Menu(PathOf(Window()->RepPrintMenu));
  const std::string Id = CurrentId();
  ASSERT_TRUE(fs::exists(Files + "TMPReports/" + Id + "/report.html"));
  Menu(PathOf(Window()->LogoutMenu));
  EXPECT_FALSE(fs::exists(Files + "TMPReports/" + Id));
  EXPECT_EQ(Module(Sid).ReportWindow, nullptr);
}

// The menu's "Logout" logs off from any page: the report window and every other page go, then
// the report and the survey; the user is cleared and the session's files go. The logged-on
// address ends; the session goes on at a new one, logged off and holding nothing, and it is
// ended like a new visitor's when the same address opens more.
TEST_F(RepWindowTest, MenuLogoutLogsOffFromTheReportWindowAndFromAPageOverIt) {
  WriteReport("cross.zor", CrossReport("      def chart title = \"Readers\"; end;\r\n"));
  for (const bool FromSettings : {false, true}) {
    SCOPED_TRACE(FromSettings ? "settings page over the window" : "report window");
    Start();
    ASSERT_TRUE(OpenReport("cross.zor"));
    Page(Sid);
    Post(*Window()->SubItemSelNextButton, "click");  // the chart: its image is written
    Menu(PathOf(Window()->RepPrintMenu));
    const std::string Id = CurrentId();
    ASSERT_EQ(std::distance(fs::directory_iterator(Files + "TMPCharts/" + Id), {}), 1);
    ASSERT_TRUE(fs::exists(Files + "TMPReports/" + Id + "/report.html"));
    // A workbook exported before.
    Write(App + "Files/TMPReports/" + Id + "/Report.xlsx", "x");
    std::weak_ptr<const bool> SurveyLife = As<TPelWebSurvey>(Module(Sid).Survey.get())->LifeToken();
    const std::string Before = Url(Sid);
    if (FromSettings) {
      Menu(PathOf(Window()->SettingsMenu));
      auto* Prefs = As<TZepForm>(Active(Sid));
      ASSERT_TRUE(Prefs && Prefs->LogoutMenu->Visible);
      ASSERT_EQ(Session->FormStack().size(), 2u);
      Fire(Sid, *Prefs->IWMenu, "click", "0");
    } else {
      Menu(PathOf(Window()->LogoutMenu));
    }
    auto* Logon = As<THobLogonForm>(Active(Sid));
    ASSERT_TRUE(Logon);
    EXPECT_EQ(Session->Forms(), std::vector<TWebForm*>{Logon});
    THobSessionModule& M = Module(Sid);
    EXPECT_FALSE(M.ReportWindow);
    EXPECT_FALSE(M.Report);
    EXPECT_FALSE(M.Survey);
    EXPECT_TRUE(M.SurveyPath.empty());
    EXPECT_TRUE(SurveyLife.expired());
    EXPECT_TRUE(M.UserName.empty());
    EXPECT_FALSE(Session->IsLoggedOn());
    for (const std::string& Folder :
         {Files + "TMPCharts/", Files + "TMPReports/", App + "Files/TMPReports/"})
      EXPECT_FALSE(fs::exists(Folder + Id)) << Folder;
    // The logged-on address has ended: its heartbeat is told so. The logon page's heartbeats
    // reach the session at its new address, which holds nothing of the user.
    EXPECT_NE(Url(Sid), Before);
    const std::string Beat = Logon->HeartbeatTimer->Id() + ":timer:";
    EXPECT_EQ(
        Server->Handle({"POST", Before + "async", {{{"__page", Logon->PageId()}, {"__evt", Beat}}}})
            .Status,
        410);
    EXPECT_EQ(
        Server
            ->Handle({"POST", Url(Sid) + "async", {{{"__page", Logon->PageId()}, {"__evt", Beat}}}})
            .Status,
        200);
    EXPECT_FALSE(M.Survey);
    EXPECT_TRUE(M.UserName.empty());
    EXPECT_EQ(Page(Sid).find("Survey: <b>"), std::string::npos);
    // Counted among the sessions nobody is logged on to: the same address's new visitors end
    // it once it is their oldest beyond the cap.
    for (std::size_t K = 0; K < Server->Settings().MaxAnonymousSessionsPerAddress; ++K)
      ASSERT_EQ(Server->Handle({"GET", "/", {}}).Status, 302);
    EXPECT_EQ(Server->Handle({"GET", Url(Sid), {}}).Status, 303);
  }
}

// A report's chart images and print page go when the report closes or another report takes
// its window, not only at the session's end.
TEST_F(RepWindowTest, AReportsFilesGoWhenItIsClosedOrReplaced) {
  WriteReport("cross.zor", CrossReport("      def chart title = \"Readers\"; end;\r\n"));
  WriteReport("other.zor", CrossReport("      def chart title = \"Others\"; end;\r\n"));
  // A second survey: the window can close the survey.
  Write(Files + "Surveys/Guest/s2.zos", SurveyBytes(false));
  Start();
  const std::string Charts = Files + "TMPCharts/" + CurrentId() + "/";
  const std::string Print = Files + "TMPReports/" + CurrentId() + "/report.html";
  auto ChartFiles = [&] {
    std::vector<std::string> Names;
    std::error_code Ec;
    for (fs::directory_iterator It(Charts, Ec), End; !Ec && It != End; It.increment(Ec))
      Names.push_back(It->path().string());
    return Names;
  };
  // Shows the report's chart and prints it; the chart's image file.
  auto ShowChart = [&] {
    Page(Sid);
    Post(*Window()->SubItemSelNextButton, "click");
    auto* Pane = As<TPelWebRepPaneChartFrame>(Window()->CurrentPane());
    EXPECT_TRUE(Pane);
    Menu(PathOf(Window()->RepPrintMenu));
    EXPECT_TRUE(fs::exists(Print));
    return Pane ? Pane->ChartImage->FileName : std::string();
  };
  ASSERT_TRUE(OpenReport("cross.zor"));
  std::string Chart = ShowChart();
  EXPECT_EQ(ChartFiles(), std::vector<std::string>{Chart});
  // Another report opened from the window's menu takes the window's place, again and again.
  for (const char* Next : {"other.zor", "cross.zor", "other.zor"}) {
    SCOPED_TRACE(Next);
    Menu(PathOf(Window()->RepOpenMenu));
    auto* Open = As<TPelWebOpenReportForm>(Active(Sid));
    ASSERT_TRUE(Open);
    const auto& Names = Module(Sid).ReportFiles;
    const auto At = std::find(Names.begin(), Names.end(), Next);
    ASSERT_NE(At, Names.end());
    Post(*Open->OpenButton, "click", {},
         {{{Open->AvailableReportsList->Id(), std::to_string(At - Names.begin())}}});
    ASSERT_TRUE(Window());
    EXPECT_EQ(Window()->FileName, Next);
    EXPECT_TRUE(ChartFiles().empty());
    EXPECT_FALSE(fs::exists(Print));
    Chart = ShowChart();
    EXPECT_EQ(ChartFiles(), std::vector<std::string>{Chart});
  }
  // Closing the report.
  Menu(PathOf(Window()->RepCloseMenu));
  EXPECT_TRUE(As<TPelWebOpenReportForm>(Active(Sid)));
  EXPECT_TRUE(ChartFiles().empty());
  EXPECT_FALSE(fs::exists(Print));
  // Closing the survey from the window does so too.
  Post(*As<TPelWebOpenReportForm>(Active(Sid))->OpenButton, "click", {},
       {{{As<TPelWebOpenReportForm>(Active(Sid))->AvailableReportsList->Id(), "0"}}});
  ASSERT_TRUE(Window());
  ShowChart();
  ASSERT_TRUE(Window()->SurveyCloseMenu->Visible);
  Menu(PathOf(Window()->SurveyCloseMenu));
  EXPECT_FALSE(Module(Sid).Survey);
  EXPECT_TRUE(ChartFiles().empty());
  EXPECT_FALSE(fs::exists(Print));
}

TEST_F(RepWindowTest, ExportMenuOpensTheExportPageWithTheCurrentElementChosen) {
  WriteReport("cross.zor", CrossReport());
  Start();
  ASSERT_TRUE(OpenReport("cross.zor"));
  Page(Sid);
  TPelRepElem* Current = Window()->CurrentElem;
  TPelRep* Report = Window()->Report.get();
  ASSERT_TRUE(Current);
  const std::string P = Menu(PathOf(Window()->RepExportMenu));
  auto* Export = As<TPelWebExportForm>(Active(Sid));
  ASSERT_TRUE(Export) << P;
  EXPECT_EQ(Export->Preselected, Current);
  EXPECT_EQ(Export->Report, Report);
  EXPECT_NE(P.find("Select elements to export"), std::string::npos);
}

TEST_F(RepWindowTest, ElementListShowsTablesAndChartsCaptionedWithTheirAnalysis) {
  std::string Text = CrossReport();
  Text.insert(Text.rfind("end;"), EducationAnalysis("First") + EducationAnalysis("Second"));
  WriteReport("two.zor", Text);
  Start();
  ASSERT_TRUE(OpenReport("two.zor"));
  std::vector<std::string> Captions;
  for (const TWebListItem& It : Window()->SubItemComboBox->Items) Captions.push_back(It.Text);
  EXPECT_EQ(Captions,
            (std::vector<std::string>{"Analysis - Table 1", "First - Table", "Second - Table"}));
  // Moving to the second analysis's table calculates it; its layer selectors are its own.
  TWebValues V;
  V.Add(Window()->SubItemComboBox->Id(), "2");
  Post(*Window()->SubItemComboBox, "change", "", std::move(V));
  EXPECT_EQ(Window()->CurrentElem->GetCaption(), "Table");
  EXPECT_TRUE(Window()->Table->Calculated);
  EXPECT_TRUE(Window()->LayerCombos.empty());
  EXPECT_FALSE(Window()->LayersRegion->Visible);
}

// The export writes each table with the figures of its own selections: an analysis the page
// has not shown yet is calculated for it (its stored results are not trusted), and a table
// whose recalculation fails is not written half-built.
TEST_F(RepWindowTest, TheExportCalculatesTheAnalysesItWritesOrWritesNothing) {
  std::string Text = CrossReport();
  Text.insert(Text.rfind("end;"), EducationAnalysis("Second"));
  WriteReport("two.zor", Text);
  Start();
  ASSERT_TRUE(OpenReport("two.zor"));
  Page(Sid);
  auto* Second = As<TPelRepElemTable>(Window()->Report->Root()->Child(1)->Child(0));
  ASSERT_TRUE(Second);
  EXPECT_FALSE(Second->Calculated);
  TPelRepElem* Shown = Window()->CurrentElem;
  Menu(PathOf(Window()->RepExportMenu));
  auto* Export = As<TPelWebExportForm>(Active(Sid));
  ASSERT_TRUE(Export);
  const TWebResponse R = ExportAll(*Export);
  ASSERT_TRUE(R.File) << R.Body;
  EXPECT_TRUE(Second->Calculated);
  // The workbook as sent, packed or not.
  test::TTempFolder Dir;
  std::string Workbook = Dir.File("got");
  std::ofstream(Workbook, std::ios::binary) << R.File->ReadAll();
  if (R.ContentType == "application/zip") {
    const std::string Inner = test::TXlsxReader(Workbook).Entry("Report.xlsx");
    std::ofstream(Workbook = Dir.File("inner.xlsx"), std::ios::binary) << Inner;
  }
  // The element shown keeps its pane.
  EXPECT_EQ(Window() ? Window()->CurrentElem : Shown, Shown);
  test::TXlsxReader W(Workbook);
  const std::vector<std::string> Sheets = W.Query("xl/workbook.xml", "//x:sheet/@name");
  ASSERT_FALSE(Sheets.empty());
  const std::string Sheet = Sheets.back();
  // Rows below the caption and the header: low, middle, high, counted over both waves.
  std::vector<std::string> Got, Want;
  for (int Edu = 1; Edu <= 3; ++Edu) {
    int N = 0;
    for (const TRecord& Rec : kRecords) N += Rec.Edu == Edu;
    Want.push_back(std::to_string(N));
  }
  for (int Row = 1; Row <= 12; ++Row) {
    const std::string V = W.CellValue(Sheet, "B" + std::to_string(Row));
    if (!V.empty() && V.find_first_not_of("0123456789") == std::string::npos) Got.push_back(V);
  }
  EXPECT_EQ(Got, Want) << Sheet;
}

// Which saved parameters an analysis parameter takes over: waves whose every selection is one
// chosen wave, and target groups whose first conditions ask the same question.
TEST_F(RepWindowTest, SavedParametersMatchWavesOfOneWaveAndGroupsOnOneQuestion) {
  Start();
  struct TCase {
    const char* Saved;
    const char* Par;
    bool Match;
  };
  const std::vector<TCase> Cases{
      {"def waveList def subpar list = w1; end; def subpar list = w2; end; end;",
       "def waveList def subpar list = w2; end; end;", true},
      // The saved parameter's own selections are not looked at.
      {"def waveList def subpar all = 1; end; end;", "def waveList def subpar list = w1; end; end;",
       true},
      {"def waveList def subpar list = w1; end; end;",
       "def waveList def subpar list = w1, w2; end; end;", false},
      {"def waveList def subpar list = w1; end; end;", "def waveList def subpar all = 1; end; end;",
       false},
      {"def groupList def subpar expr = edu = low; end; end;",
       "def groupList def subpar expr = all; end; def subpar expr = edu = high; end; end;", true},
      {"def groupList def subpar expr = edu = low; end; end;",
       "def groupList def subpar expr = reg = north; end; end;", false},
      {"def groupList def subpar expr = all; end; end;",
       "def groupList def subpar expr = edu = low; end; end;", false},
      {"def varList list = edu; end;", "def varList list = edu; end;", false},
      {"def waveList def subpar list = w1; end; end;",
       "def groupList def subpar expr = edu = low; end; end;", false},
  };
  InSession([&] {
    auto* Survey = As<TPelSurvey>(Module(Sid).Survey.get());
    for (const TCase& C : Cases) {
      SCOPED_TRACE(std::string(C.Saved) + " / " + C.Par);
      TPelRWObjectFile Saved(Survey), Mine(Survey);
      TMemoryStream A{std::string_view(C.Saved)}, B{std::string_view(C.Par)};
      Saved.ReadFromStream(A);
      Mine.ReadFromStream(B);
      auto* S = As<TPelPar>(Saved.Elems.GetItem(0)->Obj.get());
      auto* P = As<TPelPar>(Mine.Elems.GetItem(0)->Obj.get());
      ASSERT_TRUE(S && P);
      EXPECT_EQ(TPelWebRepWindowForm::SavedParMatchesAnalysisPar(S, P), C.Match);
    }
  });
}

// A new analysis from a template: the steps open the window, a single edit recalculates, and a
// parameter removed in the edit leaves the tables.
TEST_F(RepWindowTest, NewAnalysisOpensFromTheStepsAndFollowsEdits) {
  Start();
  TPelWebRepWindowHooks Saved = PelWebRepWindowHooks();
  PelWebRepWindowHooks().FillFromWizard = [](THobSessionModule& M, TPelRepElemAnalysis& A) {
    auto* Survey = As<TPelSurvey>(M.Survey.get());
    TPelRWObjectFile F(Survey);
    TMemoryStream S{std::string_view(
        "def varList list = edu; end; def varList list = reg; end; "
        "def statList list = cntA; end; "
        "def waveList def subpar list = w1; end; def subpar list = w2; end; end;")};
    F.ReadFromStream(S);
    // As the template page leaves them: the first data basis and weighting.
    A.Parameters->BasedOn = Survey->DataBasedOnList->GetItem(0);
    A.Parameters->Weight = Survey->Weights->GetItem(0);
    for (int I = 0; I < F.Elems.Count(); ++I)
      A.Parameters->AddPar(
          std::unique_ptr<TPelPar>(static_cast<TPelPar*>(F.Elems.GetItem(I)->Obj.release())));
    auto T = New<TPelRepElemTable>(&A, Survey);
    T->AddRowPar(A.Parameters->GetItem(0), false);
    T->AddColPar(A.Parameters->GetItem(1), false);
    T->AddColPar(A.Parameters->GetItem(2), false);
    T->AddLayerPar(A.Parameters->GetItem(3), false);
    A.AddChild(std::move(T));
  };
  const bool Opened = InSession([&] { return PelWebStepHooks().OpenReportWindow(Module(Sid)); });
  PelWebRepWindowHooks() = Saved;
  ASSERT_TRUE(Opened);
  ASSERT_TRUE(Window());
  EXPECT_TRUE(Window()->FromWizard);
  EXPECT_EQ(Module(Sid).ReportWindow, Window());
  std::string P = Page(Sid);
  EXPECT_NE(P.find(">Analysis</span>"), std::string::npos) << "the subtitle";
  auto Low = RowOf(TableRows(P), "Low");
  ASSERT_GE(Low.size(), 2u);
  EXPECT_EQ(Low[Low.size() - 1], std::to_string(CountOf(1, 1, 2)));
  ASSERT_EQ(Window()->LayerCombos.size(), 1u);

  // The edit of the waves took out the first wave: the window recalculates.
  TPelRepElemAnalysis* A = Window()->Analysis;
  auto* Waves = As<TPelParWaves>(A->Parameters->GetItem(3));
  InSession([&] {
    Waves->DeleteSubPar(0);
    PelWebStepHooks().RefreshAfterEdit(Module(Sid));
  });
  Low = RowOf(TableRows(Page(Sid)), "Low");
  ASSERT_GE(Low.size(), 2u);
  EXPECT_EQ(Low[Low.size() - 1], std::to_string(CountOf(2, 1, 2)));

  // An edit that empties the waves removes them: the table has no layer, the selectors go.
  InSession([&] {
    RemoveParFromAnalysis(Module(Sid), Waves);
    PelWebStepHooks().RefreshAfterEdit(Module(Sid));
  });
  EXPECT_EQ(Window()->Table->LayerParams->Count(), 0);
  EXPECT_TRUE(Window()->LayerCombos.empty());
  EXPECT_FALSE(Window()->LayersRegion->Visible);
  Low = RowOf(TableRows(Page(Sid)), "Low");
  ASSERT_GE(Low.size(), 2u);
  EXPECT_EQ(Low[Low.size() - 1], std::to_string(CountOf(1, 1, 2) + CountOf(2, 1, 2)));
}

// The figures of the table shown per wave item, read back from the page: the last cell of the
// education rows; empty when the page shows no table.
std::vector<std::string> LastCells(const std::string& Page) {
  std::vector<std::string> R;
  const auto Rows = TableRows(Page);
  for (const char* Label : {"Low", "Middle", "High & <b>"}) {
    const auto Row = RowOf(Rows, Label);
    if (!Row.empty()) R.push_back(Row.back());
  }
  return R;
}

// The value of the option the page shows selected in the list Id; -2 when the page has no
// such list.
int SelectedOption(const std::string& Page, const std::string& Id) {
  const size_t At = Page.find("<select id=\"" + Id + "\"");
  if (At == std::string::npos) return -2;
  const std::string List = Page.substr(At, Page.find("</select>", At) - At);
  const size_t Sel = List.find("\" selected>");
  if (Sel == std::string::npos) return -1;
  return std::stoi(List.substr(List.rfind("value=\"", Sel) + 7));
}

// A recalculation that fails (the survey file cut short while it is open) never leaves the
// layer selector on one item over the figures of another: the table is not shown until a
// calculation succeeds. The layer's second item, a target group of the men, reads a column no
// item read before.
TEST_F(RepWindowTest, AFailedRecalculationShowsNoFiguresOfAnotherItem) {
  std::string Def = Definition(false);
  Def.insert(Def.rfind("end;"),
             "  def question id = sex; name = \"Sex\";\r\n"
             "    def responseList column = sex;\r\n"
             "      def response id = m; name = \"Men\"; code = 1; end;\r\n"
             "      def response id = f; name = \"Women\"; code = 2; end;\r\n"
             "    end;\r\n"
             "  end;\r\n");
  // Wave 1 only, of records enough that the men's column lies pages after the file's start
  // (a file cut short inside its last page reads as zeros unnoticed).
  std::vector<double> Edu, Reg, Sex;
  uint32_t Seed = 12345;
  for (int I = 0; I < 40000; ++I) {
    Seed = Seed * 1103515245u + 12345u;
    Edu.push_back(1 + (Seed >> 16) % 3);
    Reg.push_back(1 + (Seed >> 20) % 2);
    Sex.push_back(1 + (Seed >> 24) % 2);
  }
  TSwSurveyWave W1;
  W1.Records = static_cast<int32_t>(Edu.size());
  W1.Columns = {{"edu", Edu, {}}, {"reg", Reg, {}}, {"sex", Sex, {}}};
  TSwSurveyWave W2;  // the second wave of the definition, empty
  W2.Columns = {{"edu", {}, {}}, {"reg", {}, {}}, {"sex", {}, {}}};
  const std::string Bytes = SurveyFileBytes(Def, {{"resp", {W1, W2}}});
  std::string Report = CrossReport();
  const std::string Waves =
      "def waveList def subpar list = w1; end; def subpar list = w2; end; end;";
  Report.replace(Report.find(Waves), Waves.size(),
                 "def groupList def subpar expr = all; end; def subpar expr = sex = m; end; end;");
  WriteReport("cross.zor", Report);
  StartWith(Bytes);
  ASSERT_TRUE(OpenReport("cross.zor"));
  // South by education, all and the men.
  auto Expected = [&](bool Men) {
    std::vector<std::string> R;
    for (int Code : {1, 2, 3}) {
      int N = 0;
      for (size_t I = 0; I < Edu.size(); ++I)
        N += Edu[I] == Code && Reg[I] == 2 && (!Men || Sex[I] == 1);
      // As the page writes counts: thousands separated by commas.
      std::string T = std::to_string(N);
      for (int At = static_cast<int>(T.size()) - 3; At > 0; At -= 3)
        T.insert(static_cast<size_t>(At), ",");
      R.push_back(T);
    }
    return R;
  };
  const std::string All = Page(Sid);
  ASSERT_EQ(LastCells(All), Expected(false));
  const std::string Id = Window()->LayerCombos.at(0)->Id();
  const std::string File = Files + "Surveys/Guest/s1.zos";
  fs::resize_file(File, 64);
  const std::string Changed = ChooseLayer(1);
  EXPECT_NE(Changed.find("alert('The survey file is damaged"), std::string::npos);
  for (const std::string& P : {Changed, Page(Sid)}) {
    // The figures of all are not shown under the men's item.
    const int Shown = SelectedOption(P, Id);
    EXPECT_TRUE(LastCells(P).empty() || Shown == 0)
        << "the figures of all under the selector's item " << Shown;
    if (!LastCells(P).empty()) {
      EXPECT_EQ(LastCells(P), Expected(false));
    }
  }
  EXPECT_FALSE(Window()->Table->Calculated &&
               Window()->Table->ParSelections->GetSelected(Window()->LayerCombos[0]->Par) == 1)
      << "the export takes no figures left over from the other item";
  // Nor does it write the half-built table: it tries the calculation again and tells why it
  // fails.
  Menu(PathOf(Window()->RepExportMenu));
  auto* Export = As<TPelWebExportForm>(Active(Sid));
  ASSERT_TRUE(Export);
  const TWebResponse Failed = ExportAll(*Export);
  EXPECT_FALSE(Failed.File);
  EXPECT_NE(Failed.Body.find("alert('The survey file is damaged"), std::string::npos);
  Post(*Export->CancelButton, "click");
  ASSERT_TRUE(Window());

  // Back on the first item, whose columns were read before the cut: its figures show again.
  const std::string P = ChooseLayer(0);
  EXPECT_EQ(SelectedOption(P, Id), 0);
  EXPECT_EQ(LastCells(P), Expected(false));
}

// A change of one layer selector posted with another selector's value changed as well (two
// changes in one request, as a slow answer lets a browser send): the page's selectors and the
// table agree afterwards, whichever selector's event came.
TEST_F(RepWindowTest, APostChangingTwoSelectorsLeavesThemOverTheirOwnFigures) {
  // Education by the counts, with the waves and the region as layers.
  std::string Report = CrossReport();
  const std::string Layout = "rowParams = 0; colParams = 1, 2; layerParams = 3;";
  Report.replace(Report.find(Layout), Layout.size(),
                 "rowParams = 0; colParams = 2; layerParams = 3, 1;");
  WriteReport("layers.zor", Report);
  Start();
  ASSERT_TRUE(OpenReport("layers.zor"));
  Page(Sid);
  ASSERT_EQ(Window()->LayerCombos.size(), 2u);
  for (int Fired : {0, 1}) {
    SCOPED_TRACE(Fired);
    TPelWebRepWindowForm* W = Window();
    // Both selectors move to their other item; the event is one selector's change.
    const int Wave = W->LayerCombos[0]->ItemIndex() == 0 ? 2 : 1;
    const int Reg = W->LayerCombos[1]->ItemIndex() == 0 ? 2 : 1;
    TWebValues V;
    V.Add(W->LayerCombos[0]->Id(), std::to_string(Wave - 1));
    V.Add(W->LayerCombos[1]->Id(), std::to_string(Reg - 1));
    const std::string P = Post(*W->LayerCombos[static_cast<size_t>(Fired)], "change", "", V);
    const int ShownWave = Window()->LayerCombos[0]->ItemIndex() + 1;
    const int ShownReg = Window()->LayerCombos[1]->ItemIndex() + 1;
    EXPECT_EQ(LastCells(P),
              (std::vector<std::string>{std::to_string(CountOf(ShownWave, 1, ShownReg)),
                                        std::to_string(CountOf(ShownWave, 2, ShownReg)),
                                        std::to_string(CountOf(ShownWave, 3, ShownReg))}))
        << "wave " << ShownWave << ", region " << ShownReg;
    // The page's selected options are those items.
    EXPECT_EQ(SelectedOption(P, Window()->LayerCombos[0]->Id()), ShownWave - 1);
    EXPECT_EQ(SelectedOption(P, Window()->LayerCombos[1]->Id()), ShownReg - 1);
  }
}

// A report with its parameter file: the window offers the saved parameters.
class RepParTest : public RepWindowTest {
 protected:
  // The saved waves parameter: each sub-parameter one selected wave.
  static std::string Zop() {
    return "def waveList name = \"Waves\";\r\n"
           "  def subpar list = w1; end;\r\n"
           "  def subpar list = w2; end;\r\n"
           "end;\r\n";
  }
};

TEST_F(RepParTest, SavedParametersGiveButtonsAndTheParametersPageHidesWaves) {
  WriteReport("cross.zor", CrossReport());
  WriteReport("cross.zop", Zop());
  Start();
  ASSERT_TRUE(OpenReport("cross.zor"));
  TPelWebRepWindowForm* W = Window();
  ASSERT_TRUE(W->ParFile);
  std::string P = Page(Sid);
  EXPECT_TRUE(W->LayerCombos.empty());
  ASSERT_TRUE(W->ParamButton);
  ASSERT_EQ(W->ParButtons.size(), 1u);
  EXPECT_EQ(W->ParButtons[0]->Top, 36);
  EXPECT_TRUE(W->ParAllMenu->Visible);

  // "Edit all..." shows one frame per saved parameter, its sub-parameters all selected.
  Post(*W->ParamButton, "click");
  auto* F = As<TPelWebRepParForm>(Active(Sid));
  ASSERT_TRUE(F);
  ASSERT_EQ(F->Frames.size(), 1u);
  TWebListBox& L = *F->Frames[0]->ValuesListBox;
  ASSERT_EQ(L.Count(), 2);
  EXPECT_EQ(L.SelectedIndices(), (std::vector<int>{0, 1}));
  // Nothing selected leaves the parameter as it was; selecting the second hides the first.
  for (auto [Chosen, Hidden0, Hidden1] :
       std::vector<std::tuple<std::string, bool, bool>>{{"", false, false}, {"1", true, false}}) {
    if (!As<TPelWebRepParForm>(Active(Sid))) Post(*Window()->ParamButton, "click");
    F = As<TPelWebRepParForm>(Active(Sid));
    TWebValues V;
    if (!Chosen.empty()) V.Add(F->Frames[0]->ValuesListBox->Id(), Chosen);
    // A list with nothing chosen posts no value.
    P = Chosen.empty() ? Fire(Sid, *F->RecalcButton, "click", "", std::move(V))
                       : Post(*F->RecalcButton, "click", "", std::move(V));
    ASSERT_EQ(Window(), W);
    auto* Saved = As<TPelParWaves>(W->ParFile->Elems.GetItem(0)->Obj.get());
    EXPECT_EQ(Saved->SubPar(0)->Hidden, Hidden0);
    EXPECT_EQ(Saved->SubPar(1)->Hidden, Hidden1);
    // The analysis's waves took the saved values and kept their own identities.
    auto* Mine = As<TPelParWaves>(W->Analysis->Parameters->GetItem(3));
    EXPECT_EQ(Mine->SubPar(0)->Hidden, Hidden0);
    EXPECT_NE(Mine->SubPar(0)->GUID, Saved->SubPar(0)->GUID);
  }
  // A parameter button shows its one parameter; the entries chosen survive a language change.
  Post(*Window()->ParButtons[0], "click");
  F = As<TPelWebRepParForm>(Active(Sid));
  ASSERT_TRUE(F);
  ASSERT_EQ(F->Frames.size(), 1u);
  EXPECT_EQ(F->Frames[0]->Top, 0);
  TWebValues Chosen;
  Chosen.Add(F->Frames[0]->ValuesListBox->Id(), "0");
  Post(*F->LangLink, "click", "", std::move(Chosen));
  EXPECT_EQ(F->Frames[0]->ValuesListBox->SelectedIndices(), std::vector<int>{0});
  EXPECT_EQ(F->RecalcButton->Caption, "Przelicz");
  Post(*F->CancelButton, "click");
  ASSERT_EQ(Window(), W);
  P = Post(*W->LangLink, "click");

  // Only wave 2 is left as the layer: the table counts wave 2.
  const auto R = RowOf(TableRows(P), "Low");
  ASSERT_GE(R.size(), 2u);
  EXPECT_EQ(R[R.size() - 2], std::to_string(CountOf(2, 1, 1)));
}

// A parameter file's lists are bounded: a waves parameter of more sub-parameters than a
// parameter keeps is cut to the bound, a sub-parameter naming a wave twice keeps it once, and
// the window tells both in the user's language; the pages list what was kept.
// The report file's own parameters are read with the same bounds, and told the same way.
TEST_F(RepParTest, ReportFileListsAreCutToTheirBoundWithAMessage) {
  const int Bound = TPelParMulti::kMaxSubPars;
  std::string Waves = "def waveList def subpar list = w2, w1, w2; end;";
  for (int I = 1; I < Bound + 5; ++I) Waves += " def subpar list = w1; end;";
  Waves += " end;";
  std::string Zor = CrossReport();
  const std::string Old = "def waveList def subpar list = w1; end; def subpar list = w2; end; end;";
  ASSERT_NE(Zor.find(Old), std::string::npos);
  Zor.replace(Zor.find(Old), Old.size(), Waves);
  WriteReport("cross.zor", Zor);
  Start();
  ASSERT_TRUE(OpenReport("cross.zor"));
  const std::string P = Page(Sid);
  EXPECT_NE(P.find("The report file: The list has more than " + std::to_string(Bound) +
                   " items; the rest are left out."),
            std::string::npos)
      << P.substr(0, 3000);
  EXPECT_NE(P.find("The report file: Item w2 repeated in the list; the repetitions are left out."),
            std::string::npos);
}

TEST_F(RepParTest, ParameterFileListsAreCutToTheirBoundWithAMessage) {
  const int Bound = TPelParMulti::kMaxSubPars;
  std::string Zop =
      "def waveList name = \"Waves\";\r\n"
      "  def subpar list = w2, w1, w2, w2; end;\r\n";
  for (int I = 1; I < Bound + 5; ++I)
    Zop += "  def subpar list = w" + std::to_string(1 + I % 2) + "; end;\r\n";
  Zop += "end;\r\n";
  WriteReport("cross.zor", CrossReport());
  WriteReport("cross.zop", Zop);
  Start();
  std::string P;
  InSession([&] {
    TPelWebRepWindowForm* W = CreateSavedReportWindow(Module(Sid), "cross.zor");
    ASSERT_TRUE(W);
    Session->ReplaceActiveForm(W);
  });
  P = Page(Sid);
  EXPECT_NE(P.find("The report\\x27s parameter file: The list has more than " +
                   std::to_string(Bound) + " items; the rest are left out."),
            std::string::npos)
      << P.substr(0, 3000);
  EXPECT_NE(P.find("The report\\x27s parameter file: Item w2 repeated in the list; the "
                   "repetitions are left out."),
            std::string::npos);
  auto* Saved = As<TPelParWaves>(Window()->ParFile->Elems.GetItem(0)->Obj.get());
  ASSERT_TRUE(Saved);
  ASSERT_EQ(Saved->SubParCount(), Bound);
  EXPECT_EQ(Saved->SubPar(0)->ElemCount(), 2);
  // The parameters page lists the sub-parameters kept.
  Post(*Window()->ParamButton, "click");
  auto* F = As<TPelWebRepParForm>(Active(Sid));
  ASSERT_TRUE(F);
  ASSERT_EQ(F->Frames.size(), 1u);
  EXPECT_EQ(F->Frames[0]->ValuesListBox->Count(), Bound);
  Post(*F->CancelButton, "click");

  // A layer of more items than a selector lists (each sub-parameter of both waves gives its
  // total and each wave): the selector lists the first ones and a note below it says so.
  std::string Big = CrossReport();
  std::string Many;
  for (int I = 0; I < 600; ++I) Many += "def subpar list = w1, w2; end; ";
  const std::string Waves =
      "def waveList def subpar list = w1; end; def subpar list = w2; end; end;";
  Big.replace(Big.find(Waves), Waves.size(), "def waveList " + Many + "end;");
  WriteReport("big.zor", Big);
  InSession([&] {
    TPelWebRepWindowForm* W = CreateSavedReportWindow(Module(Sid), "big.zor");
    ASSERT_TRUE(W);
    Session->ReplaceActiveForm(W);
  });
  P = Page(Sid);
  ASSERT_EQ(Window()->LayerCombos.size(), 1u);
  TPelWebParComboBox& C = *Window()->LayerCombos[0];
  const int Items = static_cast<int>(C.Par->GetAllLabels().size());
  ASSERT_GT(Items, TPelWebParComboBox::kMaxItems);
  EXPECT_EQ(C.Count(), TPelWebParComboBox::kMaxItems);
  EXPECT_NE(P.find(">The list shows the first 1000 of " + std::to_string(Items) + " items.<"),
            std::string::npos);

  // In Polish as well.
  Post(*Window()->LangLink, "click");
  InSession([&] {
    TPelWebRepWindowForm* W = CreateSavedReportWindow(Module(Sid), "cross.zor");
    ASSERT_TRUE(W);
    Session->ReplaceActiveForm(W);
  });
  P = Page(Sid);
  EXPECT_NE(P.find(Iso88592ToCp1250(
                Cp1250ToIso88592(Cp1250("Plik parametrów raportu: Lista ma więcej niż " +
                                        std::to_string(Bound) + " pozycji; dalsze pominięto.")))),
            std::string::npos);
}

// The survey's circulation data come from the parameter file of the report opened, and go
// with it.
TEST_F(RepWindowTest, CirculationFiguresComeFromTheReportsParameterFile) {
  WriteReport("plan.zor", CirculationReport());
  WriteReport("plan.zop",
              "def zkdp\r\n"
              "  def element title = a; wave = w1; day = mon; circulation = 100; end;\r\n"
              "  def element title = a; wave = w2; day = tue; circulation = 200; end;\r\n"
              "  def element title = c; wave = w1; circulation = 70; end;\r\n"
              "end;\r\n");
  WriteReport("bare.zor", CirculationReport());
  StartWith(PressSurveyBytes());
  ASSERT_TRUE(OpenReport("plan.zor"));
  Page(Sid);
  TPelRepElemTable* T = Window()->Table;
  ASSERT_TRUE(T);
  ASSERT_EQ(T->DataRowCount, 2);
  // Alpha: the figures of every wave over its five weekdays; Gamma: its one figure.
  const std::vector<double> Circulation{(100.0 + 200.0) / 5, 70};
  for (int R = 0; R < 2; ++R) {
    const TPelRes* C = T->CellAt(T->FirstDataCol, T->FirstDataRow + R);
    ASSERT_TRUE(C && C->IsComputable()) << R;
    EXPECT_FALSE(C->NoData) << R;
    EXPECT_NEAR(C->Value, Circulation[static_cast<size_t>(R)], 1e-9) << R;
  }
  // A report without a parameter file keeps none of those figures.
  ASSERT_TRUE(OpenReport("bare.zor"));
  Page(Sid);
  T = Window()->Table;
  ASSERT_TRUE(T);
  for (int R = 0; R < 2; ++R) {
    const TPelRes* C = T->CellAt(T->FirstDataCol, T->FirstDataRow + R);
    ASSERT_TRUE(C) << R;
    EXPECT_TRUE(C->NoData) << R;
  }
}

}  // namespace
}  // namespace quin
