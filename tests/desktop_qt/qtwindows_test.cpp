// The desktop windows on Qt, drawn offscreen: the main window with its menus, toolbar and
// status bar, the splash and about windows, the viewer's content and the hand-over from a
// second start of the viewer program. Each window is saved as a PNG in the build folder.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "base/orvfiles.h"
#include "base/process.h"
#include "base/scopeguard.h"
#include "base/settingsstore.h"
#include "base/text.h"
#include "desktop/orvinstance.h"
#include "desktop/qt/qthelp.h"
#include "desktop/viewer/viewerwindow.h"
#include "tests/analysis/survey_files.h"
#include "tests/desktop/desktop_fixtures.h"

namespace quin {
namespace {

namespace fs = std::filesystem;
using qt::FromQ;
using qt::ToQ;

// The application of the windows, for the whole test program (made when the tests start, so
// that listing them needs no display), on Qt's offscreen platform.
class TQtEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    // Drawn offscreen, whatever display the machine has.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    FApp = std::make_unique<QApplication>(FArgc, FArgv);
  }
  void TearDown() override { FApp.reset(); }

 private:
  int FArgc = 1;
  char FName[16] = "test_desktop_qt";
  char* FArgv[2] = {FName, nullptr};
  std::unique_ptr<QApplication> FApp;
};
const testing::Environment* const QtEnvironment =
    testing::AddGlobalTestEnvironment(new TQtEnvironment);

void Save(QWidget& W, const std::string& Name) {
  QApplication::processEvents();  // the layouts of what changed last
  fs::create_directories(QUIN_SCREENSHOTS);
  EXPECT_TRUE(W.grab().save(QString::fromStdString(std::string(QUIN_SCREENSHOTS) + "/" + Name)));
}

// Runs the event loop until Done holds, at most ten seconds.
template <class F>
bool ProcessUntil(F Done) {
  QElapsedTimer T;
  T.start();
  while (!Done() && T.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 50);
  return Done();
}

QMenu* TopMenu(QMainWindow& W, const char* Name) {
  for (QAction* A : W.menuBar()->actions())
    if (A->menu() && A->menu()->objectName() == Name) return A->menu();
  return nullptr;
}

QStringList Texts(const QMenu& M) {
  QStringList T;
  for (QAction* A : M.actions())
    if (A->isVisible()) T << (A->isSeparator() ? "-" : A->text().trimmed());
  return T;
}

class QtWindows : public test::TDesktopFixture {
 protected:
  void SetUp() override {
    test::TDesktopFixture::SetUp();
    // The viewer's own application object instead of the recording one.
    TDesktopFixture::App.reset();
    Viewer = New<TViewerApp>("enu");
    SetDesktopApp(Viewer.get());
    // The help files the build puts beside the program, in the program's help window.
    Viewer->ExeName = QUIN_VIEWER_EXE;
    auto HelpViewer = std::make_unique<qt::TQtHelpViewer>();
    QtHelp = HelpViewer.get();
    Viewer->SetHelpViewer(std::move(HelpViewer));
    // The demonstration survey with a saved report in its reports folder.
    Survey = Temp.File("data/media2024.zos");
    fs::create_directories(Temp.File("data/media2024.reports"));
    fs::copy_file(std::string(QUIN_DEMO_SURVEYS) + "/Guest/media2024.zos", Survey);
    Report = Temp.File("data/media2024.reports/cross.zor");
    fs::copy_file(QUIN_DEMO_REPORT, Report);
  }
  void TearDown() override {
    SetDesktopApp(nullptr);
    Viewer.reset();
    test::TDesktopFixture::TearDown();
  }
  std::unique_ptr<TViewerForm> NewForm() {
    auto F = New<TViewerForm>(Time.Clock());
    Viewer->MainForm = F.get();
    return F;
  }
  std::unique_ptr<TViewerApp> Viewer;
  qt::TQtHelpViewer* QtHelp = nullptr;  // the application's
  test::TFakeClock Time;
  std::string Survey, Report;
};

TEST_F(QtWindows, MainWindowShowsTheFormsMenusBarsAndHints) {
  auto Form = NewForm();
  qt::TViewerWindow W(*Form);
  W.resize(900, 600);
  W.show();
  EXPECT_EQ(W.windowTitle(), "Quinview Viewer 1.0");
  QMenu* File = TopMenu(W, "FileMenu");
  QMenu* Help = TopMenu(W, "HelpMenu");
  ASSERT_TRUE(File && Help && TopMenu(W, "ViewMenu"));
  EXPECT_EQ(Texts(*File),
            (QStringList{"&Open survey...", "Open &report...", "&Reopen", "&Close", "-", "E&xit"}));
  EXPECT_EQ(Texts(*Help), (QStringList{"&Contents...", "&Index...", "S&earch...", "&Favorite...",
                                       "-", "&Glossary...", "&Shortcuts...", "&Tool buttons...",
                                       "C&hanges...", "-", "Orvsoft on the internet...",
                                       "Mail product support...", "-", "&About..."}));
  EXPECT_FALSE(File->actions()[1]->isEnabled());  // no survey: no report to open
  // The toolbar shows the actions without their ellipses.
  QStringList Tools;
  for (QAction* A : W.Toolbar()->actions())
    if (!A->isSeparator()) Tools << A->text();
  EXPECT_EQ(Tools, (QStringList{"&Open survey", "Open &report", "&Close", "&About"}));
  // The hint under the mouse, then "Ready".
  QStatusTipEvent Tip(File->actions()[0]->statusTip());
  QApplication::sendEvent(&W, &Tip);
  EXPECT_EQ(Form->StatusBar->GetStatusText(), "Opens a survey file");
  QStatusTipEvent NoTip("");
  QApplication::sendEvent(&W, &NoTip);
  EXPECT_EQ(Form->StatusBar->GetStatusText(), "Ready");
  Save(W, "main_window.png");
  File->popup(W.mapToGlobal(QPoint(10, 10)));
  Save(*File, "main_window_file_menu.png");
  File->hide();
  Help->popup(W.mapToGlobal(QPoint(90, 10)));
  Save(*Help, "main_window_help_menu.png");
  Help->hide();
  // The status bar can be hidden.
  QMenu* View = TopMenu(W, "ViewMenu");
  View->actions()[1]->trigger();
  EXPECT_FALSE(Form->StatusBar->Visible);
  EXPECT_FALSE(W.Statusbar()->isVisible());
  View = TopMenu(W, "ViewMenu");  // the menus were built again
  EXPECT_FALSE(View->actions()[1]->isChecked());
  View->actions()[1]->trigger();
  EXPECT_TRUE(W.Statusbar()->isVisible());
  W.close();
  EXPECT_EQ(Form->Recents, nullptr);  // the form's end ran
}

TEST_F(QtWindows, StatusBarShortensALongTextToItsPanel) {
  auto Form = NewForm();
  qt::TViewerWindow W(*Form);
  W.resize(640, 400);
  W.show();
  ProcessUntil([&] { return W.Statusbar()->width() > 600; });
  const std::string Long =
      "Survey opened: /home/anna/Badania/Czytelnictwo prasy 2024/fala wiosenna/media2024.zos "
      "with 5000 respondents in two waves, two weightings and the demonstration warning";
  ShowStatus(Long, clNavy, false, true);
  const TOrvLabel& L = *Form->StatusBar->StatusLabel;
  EXPECT_EQ(L.Text.substr(L.Text.size() - 3), "...");
  EXPECT_LT(L.Text.size(), Long.size());
  EXPECT_EQ(L.Hint, Long + "|");
  QLabel* Status = nullptr;
  for (QLabel* Q : W.Statusbar()->findChildren<QLabel*>())
    if (Q->text().endsWith("...")) Status = Q;
  ASSERT_NE(Status, nullptr);
  EXPECT_EQ(Status->toolTip(), ToQ(Long));
  EXPECT_LE(Status->fontMetrics().horizontalAdvance(Status->text()), Status->width());
  Form->StatusBar->SetProgressText("Reading media2024.zos");
  Save(*W.Statusbar(), "status_bar_long_text.png");
  Save(W, "main_window_long_status.png");
}

TEST_F(QtWindows, SplashClosesItselfAndAboutWaitsForExit) {
  auto Form = NewForm();
  qt::TViewerWindow W(*Form);
  W.resize(800, 500);
  W.ShowStarted();
  ASSERT_TRUE(ProcessUntil([&] { return W.Splash() != nullptr; }));
  qt::TQtLogoWindow* Splash = W.Splash();
  EXPECT_TRUE(Splash->isVisible());
  EXPECT_TRUE(Splash->Timer().isActive());
  EXPECT_EQ(Splash->findChild<QPushButton*>("FinishButton")->isVisibleTo(Splash), false);
  Save(*Splash, "splash.png");
  Time.Now += 2100;
  Form->LogoWindow->TimerTick();
  ASSERT_TRUE(ProcessUntil([&] { return !W.Splash() && !Form->LogoWindow; }));

  // The about box is modal: it is looked at and closed from inside its own loop.
  bool Seen = false;
  QTimer::singleShot(0, [&] {
    auto* About = dynamic_cast<qt::TQtLogoWindow*>(QApplication::activeModalWidget());
    ASSERT_NE(About, nullptr);
    Seen = true;
    auto* Exit = About->findChild<QPushButton*>("FinishButton");
    EXPECT_TRUE(Exit->isVisible());
    EXPECT_EQ(Exit->text(), "E&xit");
    EXPECT_EQ(About->findChild<QLabel*>("ProductVersionAndDateLabel")->text(),
              "Version 1.0 released 2024-06-03");
    Save(*About, "about.png");
    Time.Now += 60000;
    About->Form()->TimerTick();  // no timer in an about box: nothing happens
    EXPECT_TRUE(About->isVisible());
    Exit->click();
  });
  Form->HelpAboutAction.Execute();
  EXPECT_TRUE(Seen);
  EXPECT_EQ(Form->LogoWindow, nullptr);
}

TEST_F(QtWindows, ViewerOpensASurveyAndItsReportAndOffersThemAgain) {
  auto Form = NewForm();
  qt::TViewerWindow W(*Form);
  W.resize(1000, 700);
  W.show();
  EXPECT_EQ(W.RecentList()->count(), 1);  // "[no files]"
  EXPECT_EQ(W.RecentList()->item(0)->text(), "[no files]");
  ASSERT_TRUE(Form->OpenSurvey(Survey));
  EXPECT_EQ(Form->Shows, TViewerForm::TShows::Survey);
  EXPECT_TRUE(W.Browser()->toPlainText().contains("media2024"));
  ASSERT_TRUE(Form->OpenReport(Report));
  EXPECT_EQ(Form->Shows, TViewerForm::TShows::Report);
  EXPECT_FALSE(Form->ContentHtml.empty());
  EXPECT_NE(Form->ContentHtml.find("<table"), std::string::npos);
  EXPECT_EQ(Form->StatusBar->GetStatusText(), "Report cross.zor opened");
  Save(W, "viewer_report.png");
  // Another survey file that is damaged: an error box, the open one is closed.
  const std::string Bad = Temp.Write("data/bad.zos", "not a survey");
  EXPECT_FALSE(Form->OpenSurvey(Bad));
  ASSERT_EQ(DialogsGuard.Dialogs->Boxes.size(), 1u);
  EXPECT_NE(DialogsGuard.Dialogs->Boxes[0].Text.find("This survey cannot be opened:"),
            std::string::npos);
  // The recent surveys, and the reports of the last one, offered again.
  ASSERT_TRUE(ProcessUntil([&] {
    QMenu* File = TopMenu(W, "FileMenu");
    return File && File->actions()[2]->menu()->actions().size() > 3;
  }));
  QMenu* Reopen = TopMenu(W, "FileMenu")->actions()[2]->menu();
  const QStringList Items = Texts(*Reopen);
  ASSERT_GE(Items.size(), 6);
  // The damaged file was never opened: only the survey, and the report it had open.
  EXPECT_TRUE(Items[0].startsWith("&A    ") && Items[0].endsWith("media2024.zos"));
  EXPECT_EQ(Items[1], "-");
  EXPECT_TRUE(Items[2].startsWith("&K    ") && Items[2].endsWith("cross.zor"));
  EXPECT_EQ(Items.back(), "Remove all...");
  TopMenu(W, "FileMenu")->popup(W.mapToGlobal(QPoint(10, 10)));
  Reopen->popup(W.mapToGlobal(QPoint(200, 60)));
  Save(*Reopen, "recent_files_menu.png");
  Reopen->hide();
  TopMenu(W, "FileMenu")->hide();
  // The recent list of the content area opens the survey again; its report comes back too.
  ASSERT_EQ(Form->Shows, TViewerForm::TShows::Recents);
  Save(W, "viewer_recent_surveys.png");
  QListWidgetItem* Media = nullptr;
  for (int I = 0; I < W.RecentList()->count(); ++I)
    if (W.RecentList()->item(I)->text().endsWith("media2024.zos")) Media = W.RecentList()->item(I);
  ASSERT_NE(Media, nullptr);
  emit W.RecentList()->itemActivated(Media);
  EXPECT_EQ(Form->SurveyPath(), Survey);
  ASSERT_TRUE(ProcessUntil([&] {
    return Texts(*TopMenu(W, "FileMenu")->actions()[2]->menu())
        .contains("&K    " + ToQ(MakeRelativeToCurrentDir(Report)));
  }));
  // Polish.
  Form->LanguagePolishAction.Execute();
  ProcessUntil(
      [&] { return TopMenu(W, "FileMenu") && TopMenu(W, "FileMenu")->title() == "&Plik"; });
  EXPECT_EQ(TopMenu(W, "FileMenu")->title(), "&Plik");
  Save(W, "viewer_polish.png");
  W.close();
}

// The weights of the bilingual survey's respondents (test::BilingualSexSurveyBytes: a man and
// two women), and a report of one table of sex by the counts and column percentages.
const double kBilingualWeights[] = {1000, 900, 1100};

const char* const kSexReport =
    "signature = \"{EB70CF26-15B3-4DB3-A59E-A6AB01C5CF16}\";\r\nversion = 1;\r\n"
    "def report\r\n"
    "  survey = s1@ns;\r\n"
    "  def analysis\r\n"
    "    def parameters\r\n"
    "      def varList list = sex; end;\r\n"
    "      def statList list = cntW, pctCol; end;\r\n"
    "    end;\r\n"
    "    dataBasedOn = resp; weight = wgt;\r\n"
    "    def table rowParams = 0; colParams = 1; end;\r\n"
    "  end;\r\n"
    "end;\r\n";

// "1 000" or "1,000": a whole number below a million with its thousands separator.
std::string Thousands(long N, char Separator) {
  const std::string Low = std::to_string(N % 1000);
  return N < 1000 ? Low
                  : std::to_string(N / 1000) + Separator + std::string(3 - Low.size(), '0') + Low;
}

// `quin-viewer -lang:plk SURVEY.zos REPORT.zor`: both files open, the survey first, and the
// report shows in the command line's language, its numbers with that language's separators,
// whatever language the program had before.
TEST_F(QtWindows, CommandLineFilesOpenInOrderInTheCommandLinesLanguage) {
  const std::string Sex = Temp.Write("data/sex.zos", test::BilingualSexSurveyBytes());
  fs::create_directories(Temp.File("data/sex.reports"));
  const std::string Table = Temp.Write("data/sex.reports/table.zor", kSexReport);
  // Weighted counts and column percentages, worked out here.
  const double Total = kBilingualWeights[0] + kBilingualWeights[1] + kBilingualWeights[2];
  const long Men = std::lround(kBilingualWeights[0]);
  const long Women = std::lround(kBilingualWeights[1] + kBilingualWeights[2]);
  const long MenTenths = std::lround(kBilingualWeights[0] / Total * 1000);  // 33.3 %
  const long WomenTenths = 1000 - MenTenths;
  auto Percent = [](long Tenths, char Decimal) {
    return std::to_string(Tenths / 10) + Decimal + std::to_string(Tenths % 10);
  };
  struct TCase {
    const char* Switch;
    const char* ProgramLang;  // the language the program had before
    std::vector<std::string> Texts;
    char Decimal, Thousand;
  };
  const std::vector<TCase> Cases{
      {"-lang:plk", "enu", {"Analiza - Tabela 1", "Płeć", "Mężczyzna", "Kobieta"}, ',', ' '},
      {"-lang:enu", "plk", {"Analysis - Table 1", "Sex", "Male", "Female"}, '.', ','},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Switch);
    SetProgramArguments({C.Switch, Sex, Table});
    auto NoArguments = OnScopeExit([] { SetProgramArguments({}); });
    Viewer->LangManager().SetLanguage(C.ProgramLang);
    auto Form = NewForm();
    qt::TViewerWindow W(*Form);
    W.resize(900, 600);
    W.show();
    Form->ApplicationIdle();  // the first idle moment opens the command line's files
    EXPECT_EQ(Form->SurveyPath(), Sex);
    ASSERT_EQ(Form->ReportPath(), Table);
    EXPECT_EQ(Form->Shows, TViewerForm::TShows::Report);
    const QString Shown = W.Browser()->toPlainText();
    std::vector<std::string> Expected = C.Texts;
    for (long Tenths : {MenTenths, WomenTenths}) Expected.push_back(Percent(Tenths, C.Decimal));
    for (long Count : {Men, Women}) Expected.push_back(Thousands(Count, C.Thousand));
    for (const std::string& T : Expected)
      EXPECT_TRUE(Shown.contains(QString::fromStdString(T))) << T << "\n" << Shown.toStdString();
    // Both were opened: the survey is the current recent survey, the report its current report.
    ASSERT_EQ(Form->Recents->Files().Count(), 1);
    EXPECT_TRUE(Form->Recents->Files()[0]->Current);
    ASSERT_EQ(Form->Recents->Files()[0]->SubFiles->Count(), 1);
    EXPECT_EQ(Form->Recents->Files()[0]->SubFiles->GetItem(0)->Path, Table);
    Save(W, std::string("viewer_report_") + (C.Switch + 6) + ".png");
    W.close();
  }
}

// The items of a list, in UTF-8.
std::vector<std::string> ListTexts(const QListWidget& L) {
  std::vector<std::string> T;
  for (int I = 0; I < L.count(); ++I) T.push_back(L.item(I)->text().toStdString());
  return T;
}

bool Contains(const std::vector<std::string>& List, const std::string& Item) {
  return std::find(List.begin(), List.end(), Item) != List.end();
}

// Each help call of the main window over the help shipped beside the program: the page shown,
// the view beside it, and Close.
TEST_F(QtWindows, HelpShowsThePageAndTheViewEachCallAsksFor) {
  auto Form = NewForm();
  EXPECT_EQ(Form->HelpFile, fs::path(QUIN_VIEWER_EXE).replace_extension().string() + "_enu.rcc");
  struct TCase {
    TOrvAction* Action;
    const char* Keyword;  // the window's help keyword
    QString Topic, Title;
    qt::TQtHelpWindow::TView View;
  };
  using W = qt::TQtHelpWindow;
  const std::vector<TCase> Cases{
      {&Form->HelpContentsAction, "", "Contents", "Quinview Viewer help", W::vContents},
      {&Form->HelpContentsAction, "Viewer", "Viewer", "The viewer's window", W::vContents},
      {&Form->HelpGlossaryAction, "", "Glossary", "Glossary", W::vContents},
      {&Form->HelpShortcutsAction, "", "Shortcuts", "Keyboard shortcuts", W::vContents},
      {&Form->HelpToolButtonsAction, "", "ToolButtons", "Tool buttons", W::vContents},
      {&Form->HelpChangesAction, "", "Changes", "Changes", W::vContents},
      // Index and Search keep the page shown and show their views.
      {&Form->HelpIndexAction, "", "Changes", "Changes", W::vIndex},
      {&Form->HelpSearchAction, "", "Changes", "Changes", W::vSearch},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Topic.toStdString() + " " + std::to_string(C.View));
    Form->HelpKeyword = C.Keyword;
    ASSERT_TRUE(C.Action->Execute());
    W* Window = QtHelp->Window();
    ASSERT_NE(Window, nullptr);
    EXPECT_TRUE(Window->isVisible());
    EXPECT_EQ(Window->Topic(), C.Topic);
    EXPECT_EQ(Window->Page()->documentTitle(), C.Title);
    EXPECT_EQ(Window->Views()->currentIndex(), C.View);
    // The contents view marks the topic shown, when the contents list it.
    const QListWidgetItem* Marked = Window->ContentsList()->currentItem();
    EXPECT_EQ(Marked ? Marked->text() : QString("Contents"),
              C.Topic == "Contents" ? "Contents" : C.Title);
  }
  EXPECT_EQ(ListTexts(*QtHelp->Window()->ContentsList()),
            (std::vector<std::string>{"The viewer's window", "Tool buttons", "Keyboard shortcuts",
                                      "Glossary", "Changes"}));
  Form->HelpContentsAction.Execute();
  Save(*QtHelp->Window(), "help_contents.png");
  Form->HelpGlossaryAction.Execute();
  Save(*QtHelp->Window(), "help_glossary.png");
  // Close: the window goes.
  QPointer<qt::TQtHelpWindow> Closing = QtHelp->Window();
  Form->CloseHelp();
  EXPECT_EQ(QtHelp->Window(), nullptr);
  EXPECT_FALSE(Closing->isVisible());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(Closing.isNull());
  // A topic without a page, or one naming a path, says that there is no help for it.
  for (const char* Topic : {"NoSuchTopic", "../Glossary"}) {
    QtHelp->ShowTopic(Form->HelpFile, Topic);
    ASSERT_NE(QtHelp->Window(), nullptr);
    EXPECT_TRUE(QtHelp->Window()->Page()->toPlainText().contains("No help text available"))
        << Topic;
  }
  QtHelp->Close();
}

// The index and the search, the links of the pages, and the help of the other language.
TEST_F(QtWindows, HelpIndexSearchAndLinksLeadToTopicsInTheProgramsLanguage) {
  auto Form = NewForm();
  Form->HelpIndexAction.Execute();
  qt::TQtHelpWindow* Window = QtHelp->Window();
  ASSERT_NE(Window, nullptr);
  // The keywords of every page, in alphabetical order.
  const std::vector<std::string> Index = ListTexts(*Window->IndexList());
  std::vector<std::string> Sorted = Index;
  std::sort(Sorted.begin(), Sorted.end(),
            [](const std::string& A, const std::string& B) { return CompareText(A, B) < 0; });
  EXPECT_EQ(Index, Sorted);
  for (const char* K : {"weight", "keyboard", "survey", "Alt key", "GRP", "AMR%"})
    EXPECT_TRUE(Contains(Index, K)) << K;
  // A keyword of two pages names each page.
  for (const char* K : {"survey, opening (The viewer's window)", "survey, opening (Tool buttons)"})
    EXPECT_TRUE(Contains(Index, K)) << K;
  EXPECT_FALSE(Contains(Index, "survey, opening"));
  // Typing the start of a keyword chooses it; Enter shows its page.
  Window->IndexEdit()->setText("keyb");
  emit Window->IndexEdit()->textEdited("keyb");
  ASSERT_NE(Window->IndexList()->currentItem(), nullptr);
  EXPECT_EQ(Window->IndexList()->currentItem()->text(), "keyboard");
  emit Window->IndexEdit()->returnPressed();
  EXPECT_EQ(Window->Topic(), "Shortcuts");
  Save(*Window, "help_index.png");

  // The search lists the pages holding every word, in the order of the contents.
  Form->HelpSearchAction.Execute();
  struct TSearch {
    const char* Words;
    std::vector<std::string> Titles;
  };
  for (const TSearch& S : std::vector<TSearch>{
           {"dropped", {"The viewer's window", "Changes"}},
           {"WEIGHT grid", {"Glossary"}},
           {"weight dropped", {"No topics found."}},
       }) {
    SCOPED_TRACE(S.Words);
    Window->SearchEdit()->setText(S.Words);
    Window->SearchButton()->click();
    EXPECT_EQ(ListTexts(*Window->SearchResults()), S.Titles);
  }
  EXPECT_EQ(Window->SearchResults()->item(0)->flags(), Qt::NoItemFlags);
  Window->SearchEdit()->setText("dropped");
  emit Window->SearchEdit()->returnPressed();
  Save(*Window, "help_search.png");
  emit Window->SearchResults()->itemActivated(Window->SearchResults()->item(1));
  EXPECT_EQ(Window->Topic(), "Changes");
  // A link of a page shows its topic; an address outside the help goes to the desktop.
  Form->HelpContentsAction.Execute();
  emit Window->Page()->anchorClicked(QUrl("Glossary.html"));
  EXPECT_EQ(Window->Topic(), "Glossary");

  // Polish: the help of the other language, in a window of Polish texts.
  Form->LanguagePolishAction.Execute();
  EXPECT_EQ(QtHelp->Window(), nullptr);  // a change of language closes the help
  EXPECT_EQ(Form->HelpFile, fs::path(QUIN_VIEWER_EXE).replace_extension().string() + "_plk.rcc");
  Form->HelpContentsAction.Execute();
  Window = QtHelp->Window();
  ASSERT_NE(Window, nullptr);
  EXPECT_EQ(Window->Page()->documentTitle(), "Pomoc programu Quinview Viewer");
  EXPECT_EQ(Window->Views()->tabText(qt::TQtHelpWindow::vContents), "Spis treści");
  EXPECT_EQ(ListTexts(*Window->ContentsList()),
            (std::vector<std::string>{"Okno przeglądarki", "Przyciski narzędziowe",
                                      "Skróty klawiszowe", "Glosariusz", "Zmiany"}));
  Save(*Window, "help_contents_plk.png");
  Form->HelpIndexAction.Execute();
  Save(*Window, "help_index_plk.png");
  // Polish letters are found whatever their case.
  Form->HelpSearchAction.Execute();
  Window->SearchEdit()->setText("ODPOWIEDŹ");
  Window->SearchButton()->click();
  EXPECT_EQ(ListTexts(*Window->SearchResults()), std::vector<std::string>{"Glosariusz"});
  Save(*Window, "help_search_plk.png");
  Form->HelpShortcutsAction.Execute();
  EXPECT_EQ(Window->Page()->documentTitle(), "Skróty klawiszowe");
  Save(*Window, "help_shortcuts_plk.png");
  QtHelp->Close();
}

// A help file that is missing or damaged is named in an error box, and no window opens.
TEST_F(QtWindows, HelpFileMissingOrDamagedIsNamed) {
  const std::string Damaged = Temp.Write("damaged.rcc", "not a resource file");
  for (const std::string& File : {Temp.File("missing.rcc"), Damaged}) {
    SCOPED_TRACE(File);
    DialogsGuard.Dialogs->Boxes.clear();
    QtHelp->ShowContents(File);
    EXPECT_EQ(QtHelp->Window(), nullptr);
    ASSERT_EQ(DialogsGuard.Dialogs->Boxes.size(), 1u);
    EXPECT_NE(DialogsGuard.Dialogs->Boxes[0].Text.find(File), std::string::npos);
  }
}

TEST_F(QtWindows, ASecondStartOfTheViewerHandsItsFilesOver) {
  const std::string Runtime = Temp.File("run");
  fs::create_directories(Runtime);
  TOrvSingleInstance First("quin-viewer", Runtime);
  ASSERT_EQ(First.Start({}), TOrvSingleInstance::TStart::First);
  auto Form = NewForm();
  qt::TViewerWindow W(*Form);
  W.ListenTo(First);
  W.show();
  // The program's second start: it ends at once, with 0, and the survey opens here.
  const std::string Cmd = "env XDG_RUNTIME_DIR=" + Runtime + " QT_QPA_PLATFORM=offscreen " +
                          QUIN_VIEWER_EXE + " " + Survey;
  EXPECT_EQ(RunProcessAndWait("", Cmd, 0), 0);
  ASSERT_TRUE(ProcessUntil([&] { return !Form->SurveyPath().empty(); }));
  EXPECT_EQ(Form->SurveyPath(), Survey);
  W.close();
}

}  // namespace
}  // namespace quin
