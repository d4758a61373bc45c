/*
 * Application object and main window of a viewer for survey files and their saved reports. The
 * form keeps at most one survey and one report of that survey, and owns both. It describes the
 * content area through Shows, ContentTitle and ContentHtml: the recent-surveys title, the survey's
 * data summary, or the report's tables as HTML. Each change to them goes through ContentChanged,
 * which refreshes the actions' enabled state and calls OnContentChanged. A report needs its survey
 * open first, so OpenReport opens the owning survey when another one is open or none is.
 */
#include "desktop/viewer/viewerform.h"

#include <filesystem>

#include "analysis/pelsurvey.h"
#include "base/format.h"
#include "base/langmanager.h"
#include "base/orvdialogs.h"
#include "base/orvfiles.h"
#include "base/orvmessages.h"
#include "base/orvstreams.h"
#include "base/orvstrings.h"
#include "base/text.h"
#include "reports/pelrep.h"
#include "reports/peltable.h"

namespace quin {

QUIN_IMPLEMENT_ABSTRACT_CLASS(TViewerApp, TOrvDesktopApp)
QUIN_IMPLEMENT_CLASS(TViewerForm, TOrvAppGUIForm)

namespace fs = std::filesystem;

void TViewerApp::AfterConstruction() {
  TOrvDesktopApp::AfterConstruction();
  SetUpSessionLanguage(LangManager());
}

// Each known Kind has a fixed text, and any other Kind gives an empty string.
std::string TViewerApp::GetProductInfo(int Kind) const {
  switch (Kind) {
    case piSystemName:
      return "Fennix";
    case piProductName:
      return "Quinview Viewer";
    case piVersionText:
      return "1.0";
    case piReleaseDate:
      return "2024-06-03";
    case piProductVersion:
      return "1.0";
    case piCompanyName:
      return "Orvsoft";
    case piLegalNotice:
      return "Copyright (C) 2024 Orvsoft";
    case piCompanyHttp:
      return "orvsoft.example";
    case piSupportMail:
      return "support@orvsoft.example";
    default:
      return {};
  }
}

namespace {

// The comparison ignores case, and the extension keeps its dot, so "a/x.ZOS" matches ".zos" but
// not "zos".
bool HasExt(const std::string& Path, const char* Ext) {
  return SameText(fs::path(Path).extension().string(), Ext);
}

// The reason of a failure in the program's language; a failure without a text of its own
// still gives one.
std::string Reason(const std::exception& E) {
  // OpenSurvey throws Exception("") when AfterOpen fails, so that failure ends up with the
  // damaged-file text.
  std::string R = CurrentLangManager().TranslateText(E.what());
  if (TrimChar(R, ' ').empty())
    R = TranslateLiteral("<PLK>Plik jest uszkodzony.<ENU>The file is damaged.");
  return R;
}

void Fail(const char* WhatUtf8, const std::string& Path, const std::string& Why) {
  ErrorBox(Cp1250(WhatUtf8) + FileNameText(Path) + "\r\n" + Why);
}

}  // namespace

TViewerForm::TViewerForm(TOrvTickClock AClock) : TOrvAppGUIForm(std::move(AClock)) {}

// The report is freed first because TPelRep is built on a raw pointer to the survey.
TViewerForm::~TViewerForm() {
  FReport.reset();
  FSurvey.reset();
}

void TViewerForm::CreateRecents() {
  // Surveys on the first level, the reports of each survey on the second.
  Recents = std::make_unique<TOrvRecents_Handler>(2, std::vector<int>{10, 10},
                                                  std::vector<char>{'A', 'K'});
  // Each change to the recent lists, of surveys or of reports, reaches the menus through
  // MenusChanged.
  Recents->OnChange = [this] { MenusChanged(); };
}

void TViewerForm::CreateControls() {
  FileOpenSurveyAction.OnExecute = [this](TOrvAction&) {
    std::string Name;
    if (ExecuteFileDialog(
            FileDialogOpen, TranslateLiteral("<PLK>Otwórz badanie<ENU>Open survey"),
            MakeDialogFilter({TranslateLiteral("<PLK>Badania<ENU>Surveys")}, {"*.zos"}, true), "",
            Name))
      OpenSurvey(Name);
  };
  FileOpenReportAction.OnExecute = [this](TOrvAction&) {
    // The error_code overload turns a missing or unreadable folder into false instead of an
    // exception. With no survey open, ReportsFolder is empty and the dialog keeps its last folder.
    std::error_code E;
    if (fs::is_directory(ReportsFolder(), E)) SetLastDialogDir(ReportsFolder());
    std::string Name;
    if (ExecuteFileDialog(
            FileDialogOpen, TranslateLiteral("<PLK>Otwórz raport<ENU>Open report"),
            MakeDialogFilter({TranslateLiteral("<PLK>Raporty<ENU>Reports")}, {"*.zor"}, true), "",
            Name))
      OpenReport(Name);
  };
  // Close acts on the innermost item: the report when one is open, otherwise the survey.
  FileCloseAction.OnExecute = [this](TOrvAction&) {
    if (FReport)
      CloseReport();
    else
      CloseSurvey();
  };
  LanguagePolishAction.OnExecute = [this](TOrvAction&) { SwitchLanguage("plk"); };
  LanguageEnglishAction.OnExecute = [this](TOrvAction&) { SwitchLanguage("enu"); };
  for (TOrvAction* A : {&LanguagePolishAction, &LanguageEnglishAction}) A->Checkable = true;

  // The top menus start with empty captions and are found again by Name in ApplyTexts, which sets
  // their captions in the current language. Renaming them there loses their captions.
  TWebMenuItem& Bar = MainMenu->Items;
  TWebMenuItem* File = CreateMenuItem(Bar, "", nullptr, nullptr, {}, {}, {});
  File->Name = "FileMenu";
  AddActionMenuItem(*File, &FileOpenSurveyAction);
  AddActionMenuItem(*File, &FileOpenReportAction);
  ReopenMenu = CreateMenuItem(*File, "", nullptr, nullptr, {}, {}, {});
  ReopenMenu->Name = "ReopenMenu";
  AddActionMenuItem(*File, &FileCloseAction);
  AddSeparatorMenuItem(*File);
  AddActionMenuItem(*File, &ProgramExitAction);
  TWebMenuItem* View = CreateMenuItem(Bar, "", nullptr, nullptr, {}, {}, {});
  View->Name = "ViewMenu";
  AddActionMenuItem(*View, &ToolbarToggleAction);
  AddActionMenuItem(*View, &StatusbarToggleAction);
  AddSeparatorMenuItem(*View);
  AddActionMenuItem(*View, &LanguagePolishAction);
  AddActionMenuItem(*View, &LanguageEnglishAction);
  // Both ReopenMenu and Recents exist by now, so this call fills the reopen list.
  RebuildMenus();
  ShowRecents();
}

void TViewerForm::SetupToolbar() {
  TOrvAppGUIForm::SetupToolbar();
  Toolbar->Buttons = {&FileOpenSurveyAction, &FileOpenReportAction, &FileCloseAction, nullptr,
                      &HelpAboutAction};
}

void TViewerForm::ApplyTexts() {
  TOrvAppGUIForm::ApplyTexts();
  auto Set = [](TOrvAction& A, const char* Caption, const char* Hint) {
    A.Caption = TranslateLiteral(Caption);
    A.Hint = TranslateLiteral(Hint);
  };
  Set(FileOpenSurveyAction, "<PLK>&Otwórz badanie...<ENU>&Open survey...",
      "<PLK>Otwiera plik badania<ENU>Opens a survey file");
  Set(FileOpenReportAction, "<PLK>Otwórz &raport...<ENU>Open &report...",
      "<PLK>Otwiera zapisany raport badania<ENU>Opens a saved report of the survey");
  Set(FileCloseAction, "<PLK>&Zamknij<ENU>&Close",
      "<PLK>Zamyka raport, a bez raportu badanie<ENU>Closes the report, or the survey when no "
      "report is open");
  Set(LanguagePolishAction, "Polski", "<PLK>Program po polsku<ENU>The program in Polish");
  Set(LanguageEnglishAction, "English", "<PLK>Program po angielsku<ENU>The program in English");
  // Exactly one language is checked, and any current language other than "plk" checks English.
  LanguagePolishAction.Checked = CurrentLangManager().Current() == "plk";
  LanguageEnglishAction.Checked = !LanguagePolishAction.Checked;
  FileOpenReportAction.Enabled = FSurvey != nullptr;
  FileCloseAction.Enabled = FSurvey != nullptr;
  // ApplyTexts can run before CreateControls has built the menu.
  if (!MainMenu) return;
  for (const auto& Top : MainMenu->Items.Items()) {
    if (Top->Name == "FileMenu") Top->Caption = TranslateLiteral("<PLK>&Plik<ENU>&File");
    if (Top->Name == "ViewMenu") Top->Caption = TranslateLiteral("<PLK>&Widok<ENU>&View");
  }
  if (ReopenMenu) ReopenMenu->Caption = TranslateLiteral("<PLK>Otwórz &ponownie<ENU>&Reopen");
  // The recents title is translated text, so it is set again in the new language.
  if (Shows == TShows::Recents) ShowRecents();
}

void TViewerForm::RebuildMenus() {
  if (!ReopenMenu || !Recents) return;
  Recents->BuildMenu(*ReopenMenu, -1, [this](TWebMenuItem& I) { OpenRecent(I); });
  // A changed recent list changes what the recents view shows, so the content is reported as
  // changed.
  if (Shows == TShows::Recents) ContentChanged();
}

void TViewerForm::ContentChanged() {
  FileOpenReportAction.Enabled = FSurvey != nullptr;
  FileCloseAction.Enabled = FSurvey != nullptr;
  if (OnContentChanged) OnContentChanged();
  ViewsChanged();
}

void TViewerForm::ShowRecents() {
  Shows = TShows::Recents;
  ContentTitle = TranslateLiteral("<PLK>Ostatnio otwierane badania<ENU>Recently opened surveys");
  ContentHtml.clear();
  ContentChanged();
}

// For "/d/demo.zos" this gives "/d/demo.reports". With no survey open it gives an empty string.
std::string TViewerForm::ReportsFolder() const {
  if (FSurveyPath.empty()) return {};
  fs::path P(FSurveyPath);
  return (P.parent_path() / (P.stem().string() + ".reports")).string();
}

// For any other extension Handled keeps the value it came with.
void TViewerForm::OpenFileHook(const std::string& FileName, bool& Handled) {
  if (HasExt(FileName, ".zos"))
    Handled = OpenSurvey(FileName);
  else if (HasExt(FileName, ".zor"))
    Handled = OpenReport(FileName);
}

// Each file is opened on its own, and the results are ignored. A survey followed by one of its
// reports reuses the survey already open, because the folders match in OpenReport.
void TViewerForm::OpenFiles(const std::vector<std::string>& Files) {
  for (const std::string& F : Files) {
    bool Handled = false;
    OpenFile(F, Handled);
  }
}

bool TViewerForm::OpenSurvey(const std::string& Path) {
  // The current survey closes first, so a failed open leaves nothing open and the recents shown.
  CloseSurvey();
  ShowStatus(Format(TranslateLiteral("<PLK>Otwieranie %s...<ENU>Opening %s..."),
                    {FileNameText(Path)}, CurrentLangManager().FormatSettings),
             clWindowText, false, false);
  try {
    auto S = New<TPelSurvey>(Path, 1);
    S->LoadFromFile(Path);
    if (!S->AfterOpen()) throw Exception("");
    FSurvey = std::move(S);
    // This runs after FSurvey is set, so the new survey's language manager takes part.
    SetUpLanguage();
  } catch (const std::exception& E) {
    Fail("<PLK>Nie można otworzyć tego badania:\\n<ENU>This survey cannot be opened:\\n", Path,
         Reason(E));
    ShowRecents();
    return false;
  }
  // The path is stored expanded so ReportsFolder compares equal to OpenReport's expanded report
  // path.
  FSurveyPath = ExpandFileName(Path);
  FileOpened(FSurveyPath);
  ShowSurvey();
  // ContentTitle holds the file name here, set by ShowSurvey.
  ShowStatus(Format(TranslateLiteral("<PLK>Otwarto badanie %s<ENU>Survey %s opened"),
                    {ContentTitle}, CurrentLangManager().FormatSettings),
             clWindowText, false, true);
  return true;
}

bool TViewerForm::OpenReport(const std::string& Path) {
  const std::string Full = ExpandFileName(Path);
  // A report belongs to the survey whose reports folder holds it.
  const fs::path Folder = fs::path(Full).parent_path();
  // For "/d/demo.reports/r1.zor" the folder is "/d/demo.reports", whose stem is "demo", which
  // gives the owner "/d/demo.zos".
  const std::string Owner = (Folder.parent_path() / Folder.stem()).string() + ".zos";
  // The folder is compared without case against the open survey's reports folder. On a mismatch
  // the owner replaces the open survey.
  if (!FSurvey || !SameText(Folder.string(), ReportsFolder())) {
    if (!FileExists(Owner)) {
      Fail("<PLK>Nie można otworzyć tego raportu:\\n<ENU>This report cannot be opened:\\n", Full,
           Format(TranslateLiteral("<PLK>Nie ma jego badania %s.<ENU>Its survey %s is missing."),
                  {FileNameText(Owner)}, CurrentLangManager().FormatSettings));
      return false;
    }
    // OpenSurvey has already shown its own error box and the recents.
    if (!OpenSurvey(Owner)) return false;
  }
  // When a report is open, CloseReport shows the survey again and records that report's closing
  // before the new one is built. FSurvey is non-null here on both paths.
  CloseReport();
  FReport = std::make_unique<TPelRep>(FSurvey.get());
  std::string Html;
  try {
    TFileStream Stream(Full, fmOpenRead | fmShareDenyWrite);
    TOrvMsgList Msgs(100, 20);
    FReport->LoadFromStream(Stream, &Msgs);
    // Any message marked as an error aborts the load with that message's text. Other messages are
    // ignored.
    for (int I = 0; I < Msgs.Count(); ++I)
      if (Msgs.GetItem(I)->IsError()) throw Exception(Msgs.GetItem(I)->MessageText());
    // Tables are calculated once, on opening. LanguageChanged only renders them again.
    Html = ReportHtml(true);
  } catch (const std::exception& E) {
    // The partly loaded report is discarded, and the survey stays open.
    FReport.reset();
    Fail("<PLK>Nie można otworzyć tego raportu:\\n<ENU>This report cannot be opened:\\n", Full,
         Reason(E));
    return false;
  }
  FReportPath = Full;
  // Reports are recorded on the second level of the recent lists, the one under their survey.
  Recents->FileOpened(1, Full);
  Shows = TShows::Report;
  ContentTitle = FileNameText(fs::path(Full).filename().string());
  ContentHtml = std::move(Html);
  ContentChanged();
  ShowStatus(Format(TranslateLiteral("<PLK>Otwarto raport %s<ENU>Report %s opened"), {ContentTitle},
                    CurrentLangManager().FormatSettings),
             clWindowText, false, true);
  return true;
}

void TViewerForm::CloseReport() {
  if (!FReport) return;
  FReport.reset();
  if (Recents) Recents->FileClosed(1, FReportPath);
  FReportPath.clear();
  // FReport exists only while FSurvey does, so ShowSurvey can dereference the survey.
  ShowSurvey();
}

void TViewerForm::ShowSurvey() {
  Shows = TShows::Survey;
  ContentTitle = FileNameText(fs::path(FSurveyPath).filename().string());
  ContentHtml.clear();
  FSurvey->GetDataSummaryText(0, ContentHtml);
  ContentChanged();
}

std::string TViewerForm::ReportHtml(bool Calculate) const {
  std::string Html;
  // Only table elements are rendered, each under an h3 heading holding its escaped caption.
  const auto Elems = FReport->Tree->CreateElemList();
  for (int I = 0; I < Elems->Count(); ++I) {
    auto* Table = As<TPelRepElemTable>(Elems->GetItem(I));
    if (!Table) continue;
    Html += "<h3>" + HtmlEscape(Table->GetFullCaption()) + "</h3>\r\n";
    if (Calculate) Table->Calculate();
    // Coordinates are filled on every render, including re-renders that skip calculation.
    Table->FillCoordinates();
    Html += Table->RenderHtmlText();
  }
  return Html;
}

void TViewerForm::SetUpLanguage() {
  TOrvDesktopApp* App = DesktopApp();
  if (!App) return;
  CurrentLangManager();  // the command line's language, when it names one, becomes current
  // The survey's own language manager is passed only when a survey with an Environ is open.
  SetUpSessionLanguage(App->LangManager(),
                       FSurvey && FSurvey->Environ ? FSurvey->Environ->LangManager.get() : nullptr);
}

void TViewerForm::LanguageChanged() {
  // The language is set up before the base class refreshes, so the survey's texts already follow
  // the new language when the content is rebuilt.
  SetUpLanguage();
  TOrvAppGUIForm::LanguageChanged();
  if (Shows == TShows::Survey && FSurvey) ShowSurvey();
  if (Shows == TShows::Report && FReport) {
    ContentHtml = ReportHtml(false);
    ContentChanged();
  }
}

void TViewerForm::CloseSurvey() {
  // The report is dropped here directly, not through CloseReport, which would show a survey that
  // is about to be freed. It also goes before the survey it points into.
  if (FReport) {
    FReport.reset();
    if (Recents) Recents->FileClosed(1, FReportPath);
    FReportPath.clear();
  }
  // With no survey open, closing changes nothing more, and the view stays as it is.
  if (!FSurvey) return;
  FSurvey.reset();
  FileClosed(FSurveyPath);
  FSurveyPath.clear();
  ShowRecents();
}

}  // namespace quin
