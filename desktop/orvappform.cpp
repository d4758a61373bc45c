/*
 * Implements the main window's model. The constructor binds each action to its handler, and
 * AfterConstruction runs the start-up steps in a fixed order that later steps rely on. Texts come
 * from bilingual literals, and product details (names, addresses, version) come from the desktop
 * application; they are empty when there is none. Settings are read from the store under the
 * product's key during construction and written in Destroying. Menu changes only set a dirty flag
 * and notify the window, which later calls UpdateMenus to rebuild the menus.
 */
#include "desktop/orvappform.h"

#include <filesystem>

#include "base/format.h"
#include "base/langmanager.h"
#include "base/orvclasses.h"
#include "base/orvdialogs.h"
#include "base/orvstrings.h"
#include "base/settingsstore.h"
#include "base/text.h"
#include "desktop/orvdeskapp.h"

namespace quin {

QUIN_IMPLEMENT_CLASS(TOrvToolbarFrame, TOrvPaneForm)
QUIN_IMPLEMENT_CLASS(TOrvAppGUIForm, TOrvWindowForm)

namespace {

// Product details by kind. The result is an empty string when DesktopApp() gives null, and callers
// such as SetWebAction treat an empty string as unknown.
std::string Info(int Kind) {
  TOrvDesktopApp* App = DesktopApp();
  return App ? App->GetProductInfo(Kind) : std::string();
}

// Sets both texts of A from bilingual literals through TranslateLiteral; ApplyTexts uses it for
// each action with fixed texts.
void SetAction(TOrvAction& A, const char* CaptionUtf8, const char* HintUtf8) {
  A.Caption = TranslateLiteral(CaptionUtf8);
  A.Hint = TranslateLiteral(HintUtf8);
}

// A web action: visible when both the address and the name are known.
void SetWebAction(TOrvAction& A, int AddressKind, int NameKind) {
  const std::string Address = Info(AddressKind);
  const std::string Name = Info(NameKind);
  const TFormatSettings& FS = CurrentLangManager().FormatSettings;
  // An action with an empty address or name stays in the Help menu but hidden. ApplyHelpMenuTexts
  // hides the web separator when all four web and mail actions are hidden.
  A.Visible = !Address.empty() && !Name.empty();
  A.Caption =
      Format(TranslateLiteral("<PLK>%s w internecie...<ENU>%s on the internet..."), {Name}, FS);
  A.Hint = Format(TranslateLiteral("<PLK>Otwiera domyślną przeglądarkę internetową na stronach "
                                   "%s<ENU>Opens the default internet browser on %s pages"),
                  {Name}, FS);
}

// Null without a desktop application. Every help action and CloseHelp test for null and then do
// nothing.
TOrvHelpViewer* Viewer() {
  TOrvDesktopApp* App = DesktopApp();
  return App ? &App->HelpViewer() : nullptr;
}

void ShellOpenInfo(const char* Scheme, int Kind) {
  if (TOrvDesktopApp* App = DesktopApp()) App->ShellOpen(Scheme + Info(Kind));
}

}  // namespace

// Each handler looks up the bars, the help viewer and the application when it runs, not when it is
// bound here. That is why it can be bound before those objects exist.
TOrvAppGUIForm::TOrvAppGUIForm(TOrvTickClock AClock) : Clock(std::move(AClock)) {
  ProgramExitAction.OnExecute = [this](TOrvAction&) {
    if (OnCloseRequest) OnCloseRequest();
  };
  StatusbarToggleAction.OnExecute = [this](TOrvAction& A) {
    // The bars are created later, in AfterConstruction; until then the toggles do nothing.
    if (!StatusBar) return;
    StatusBar->Visible = !StatusBar->Visible;
    // Checked follows the bar's new state, so the check mark and the bar agree; ViewsChanged then
    // tells the window to lay out again.
    A.Checked = StatusBar->Visible;
    ViewsChanged();
  };
  ToolbarToggleAction.OnExecute = [this](TOrvAction& A) {
    if (!Toolbar) return;
    // Top is reset to 0 as in SetupToolbar, so a bar shown again sits at the top.
    Toolbar->Top = 0;
    Toolbar->Visible = !Toolbar->Visible;
    A.Checked = Toolbar->Visible;
    ViewsChanged();
  };
  HelpAboutAction.OnExecute = [this](TOrvAction&) { ShowAbout(); };
  HelpChangesAction.OnExecute = [this](TOrvAction&) { ShowChanges(); };
  HelpContentsAction.OnExecute = [this](TOrvAction&) { ShowHelpContents(); };
  HelpIndexAction.OnExecute = [this](TOrvAction&) {
    if (TOrvHelpViewer* V = Viewer()) V->ShowIndex(HelpFile);
  };
  HelpSearchAction.OnExecute = [this](TOrvAction&) {
    if (TOrvHelpViewer* V = Viewer()) V->ShowSearch(HelpFile);
  };
  // Makes a handler that opens the named topic of the HelpFile current at click time. Name must
  // outlive the handler, and the string literals passed below do.
  auto Topic = [this](const char* Name) {
    return [this, Name](TOrvAction&) {
      if (TOrvHelpViewer* V = Viewer()) V->ShowTopic(HelpFile, Name);
    };
  };
  HelpGlossaryAction.OnExecute = Topic("Glossary");
  HelpShortcutsAction.OnExecute = Topic("Shortcuts");
  HelpToolButtonsAction.OnExecute = Topic("ToolButtons");
  HelpFavoriteAction.OnExecute = [](TOrvAction&) {};
  HelpCompanyhttpAction.OnExecute = [](TOrvAction&) { ShellOpenInfo("http://", piCompanyHttp); };
  HelpSystemhttpAction.OnExecute = [](TOrvAction&) { ShellOpenInfo("http://", piSystemHttp); };
  HelpProducthttpAction.OnExecute = [](TOrvAction&) { ShellOpenInfo("http://", piProductHttp); };
  HelpSupportmailtoAction.OnExecute = [](TOrvAction&) { ShellOpenInfo("mailto:", piSupportMail); };
  // Both toggles start checked to match the bars that the setup steps show. LoadSettings later
  // sets them from the stored visibility.
  for (TOrvAction* A : {&StatusbarToggleAction, &ToolbarToggleAction}) {
    A->Checkable = true;
    A->Checked = true;
  }
}

TOrvAppGUIForm::~TOrvAppGUIForm() = default;

void TOrvAppGUIForm::AfterConstruction() {
  // Recents must exist before LoadSettingsAtStart loads it from the store.
  CreateRecents();
  CheckLanguages();
  // CheckLanguages terminates the application when no language is registered. The remaining steps
  // are then skipped, so no bars, settings or menus are built.
  if (TOrvDesktopApp* App = DesktopApp(); App && App->Terminated()) return;
  // The bars come before the settings because LoadSettings writes their visibility into them
  // without a null test.
  SetupToolbars();
  SetupStatusBar();
  LoadSettingsAtStart();
  // MainMenu must exist before BuildHelpMenu, which does nothing without it.
  MainMenu = AddMenu(false);
  TOrvWindowForm::AfterConstruction();
  // SetHelpFile runs after LoadSettings, because the language chosen there decides which help file
  // is picked.
  SetHelpFile();
  BuildHelpMenu();
  // FirstStart is set by LoadSettings when the store held no Language key.
  if (FirstStart) FirstStartHook();
}

// ---- the window's events

void TOrvAppGUIForm::Destroying() {
  // A second call returns at once, so settings are saved and objects freed only once, however
  // often the window reports this event.
  if (FDestroyed) return;
  FDestroyed = true;
  SaveSettingsAtEnd();
  FreeRecents();
  FreeLogo();
}

void TOrvAppGUIForm::MenusChanged() {
  // Only the flag is set, so several changes before the window's next UpdateMenus lead to a single
  // rebuild.
  FMenusDirty = true;
  if (OnMenusChanged) OnMenusChanged();
}

void TOrvAppGUIForm::ViewsChanged() {
  if (OnViewsChanged) OnViewsChanged();
}

bool TOrvAppGUIForm::UpdateMenus() {
  if (!FMenusDirty) return false;
  // The flag is cleared before RebuildMenus, so a change the rebuild itself causes marks the menus
  // dirty again instead of being lost.
  FMenusDirty = false;
  RebuildMenus();
  return true;
}

void TOrvAppGUIForm::ReceiveCommandLine(const std::vector<std::string>& Args) {
  if (OnBringToFront) OnBringToFront();
  std::vector<std::string> Files;
  // Arguments that are not existing files, such as switches, are dropped. The paths are passed on
  // as given, not expanded as in DropFiles.
  for (const std::string& A : Args)
    if (FileExists(A)) Files.push_back(A);
  OpenFiles(Files);
}

void TOrvAppGUIForm::DropFiles(const std::vector<std::string>& Files) {
  if (!AcceptsDroppedFiles()) return;
  std::vector<std::string> Full;
  Full.reserve(Files.size());
  for (const std::string& F : Files) Full.push_back(ExpandFileName(F));
  OpenFiles(Full);
}

// ---- files

void TOrvAppGUIForm::OpenFile(const std::string& FileName, bool& Handled) {
  OpenFileHook(FileName, Handled);
}

void TOrvAppGUIForm::OpenFiles(const std::vector<std::string>& Files) {
  // Handled is shared across the loop, so the first file a hook handles stops the rest. For
  // example, with three files and the second handled, the third is never offered.
  bool Handled = false;
  for (const std::string& F : Files) {
    OpenFile(F, Handled);
    if (Handled) break;
  }
}

void TOrvAppGUIForm::OpenRecent(TWebMenuItem& Sender) {
  // Any item that is not a TOrvMenuItem tagged with a TOrvRecents_File is ignored.
  auto* Item = As<TOrvMenuItem>(&Sender);
  auto* File = Item ? As<TOrvRecents_File>(Item->TagObject) : nullptr;
  if (!File) return;
  bool Handled = false;
  // The entry may go while the file opens (the list is cut): its path is copied first.
  const std::string Path = File->Path;
  OpenFile(Path, Handled);
}

void TOrvAppGUIForm::OpenCommandLineFiles() {
  if (!OpensCommandLineFiles()) return;
  std::vector<std::string> Files;
  for (const std::string& A : ProgramArguments())
    if (!A.empty() && A[0] != '-') Files.push_back(ExpandFileName(A));  // not "-lang:enu"
  OpenFiles(Files);
}

void TOrvAppGUIForm::FileClosed(const std::string& FileName) {
  // Both calls report to the recent list under index 0. Changes there reach the menus through the
  // OnChange set in CreateRecents.
  if (Recents) Recents->FileClosed(0, FileName);
}

void TOrvAppGUIForm::FileOpened(const std::string& FileName) {
  if (Recents) Recents->FileOpened(0, FileName);
}

void TOrvAppGUIForm::CreateRecents() {
  Recents = std::make_unique<TOrvRecents_Handler>();
  // The callback captures this; Recents is freed in Destroying, while the form still exists.
  Recents->OnChange = [this] { MenusChanged(); };
}

void TOrvAppGUIForm::FreeRecents() { Recents.reset(); }

// ---- help

void TOrvAppGUIForm::SetHelpFile() {
  if (!HasHelp()) return;
  TOrvDesktopApp* App = DesktopApp();
  // HelpFile keeps its old value when the form has no help or the program's path is unknown.
  if (!App || App->ExeName.empty()) return;
  const std::string Ext = App->HelpViewer().FileExtension();
  std::filesystem::path Plain(App->ExeName);
  Plain.replace_extension(Ext);
  std::filesystem::path Lang(App->ExeName);
  Lang.replace_extension();
  // For a program "app.exe", language "enu" and extension ".chm", Lang is "app_enu.chm" and Plain
  // is "app.chm". Only the language file's existence is tested; when it is missing, the plain name
  // is used unchecked.
  Lang += "_" + CurrentLangManager().Current() + Ext;
  HelpFile = FileExists(Lang.string()) ? Lang.string() : Plain.string();
}

void TOrvAppGUIForm::CloseHelp() {
  if (TOrvHelpViewer* V = Viewer()) V->Close();
}

void TOrvAppGUIForm::ShowHelpContents() {
  TOrvHelpViewer* V = Viewer();
  if (!V) return;
  // A set HelpKeyword opens that topic; otherwise the contents page opens.
  if (!HelpKeyword.empty())
    V->ShowTopic(HelpFile, HelpKeyword);
  else
    V->ShowContents(HelpFile);
}

void TOrvAppGUIForm::ShowChanges() {
  if (TOrvHelpViewer* V = Viewer()) V->ShowTopic(HelpFile, "Changes");
}

void TOrvAppGUIForm::OfferChanges() {
  // No question is asked on the first start, without help, without a Changes topic or when no help
  // version was stored.
  if (FirstStart || !HasHelp() || !HasChangesTopic() || HelpVersion.empty()) return;
  // The question comes only when CompareVersions of the stored help version and the product
  // version gives a result above 0.
  if (CompareVersions(HelpVersion, Info(piProductVersion)) <= 0) return;
  if (ConfirmYesNo(Cp1250(
          "<PLK>Otworzyłeś(aś) tę wersję aplikacji po raz pierwszy.\\nCzy chcesz teraz przejść do "
          "tematu \"Zmiany\" w pliku pomocy\\naby zobaczyć co zostało dodane lub zmienione w "
          "programie?<ENU>You have opened this version of the application for the first "
          "time.\\nWould you like to go now to the \"Changes\" topic in the help file\\nto see "
          "what has been added or changed in the program?")) == IDYES)
    ShowChanges();
}

void TOrvAppGUIForm::ApplyHelpMenuTexts() {
  if (!HelpMenu) return;
  HelpMenu->Caption = TranslateLiteral("<PLK>Pomo&c<ENU>&Help");
  if (auto* M = As<TOrvMenuItem>(HelpMenu))
    M->Hint = TranslateLiteral(
        "<PLK>Jeżeli masz problemy z programem lub chcesz się dowiedzieć czegoś więcej..."
        "<ENU>If you have problems with this program or you would like to know a bit more...");
  // HelpWebSeparator is null until BuildHelpMenu has run, so an earlier ApplyTexts leaves it
  // alone.
  if (HelpWebSeparator)
    HelpWebSeparator->Visible = HelpCompanyhttpAction.Visible || HelpSystemhttpAction.Visible ||
                                HelpProducthttpAction.Visible || HelpSupportmailtoAction.Visible;
}

void TOrvAppGUIForm::BuildHelpMenu() {
  if (!MainMenu) return;
  HelpMenu = CreateMenuItem(MainMenu->Items, "", nullptr, nullptr, {}, {}, {});
  HelpMenu->Name = "HelpMenu";
  // Without help, the help-file entries and their two separators are left out; the web and mail
  // entries, one separator and About remain.
  if (HasHelp()) {
    for (TOrvAction* A :
         {&HelpContentsAction, &HelpIndexAction, &HelpSearchAction, &HelpFavoriteAction})
      AddActionMenuItem(*HelpMenu, A);
    AddSeparatorMenuItem(*HelpMenu);
    for (TOrvAction* A :
         {&HelpGlossaryAction, &HelpShortcutsAction, &HelpToolButtonsAction, &HelpChangesAction})
      AddActionMenuItem(*HelpMenu, A);
    AddSeparatorMenuItem(*HelpMenu);
  }
  for (TOrvAction* A : {&HelpCompanyhttpAction, &HelpSystemhttpAction, &HelpProducthttpAction,
                        &HelpSupportmailtoAction})
    AddActionMenuItem(*HelpMenu, A);
  // The separator is kept so ApplyHelpMenuTexts can hide it when none of the four web and mail
  // actions is visible.
  HelpWebSeparator = AddSeparatorMenuItem(*HelpMenu);
  AddActionMenuItem(*HelpMenu, &HelpAboutAction);
  ApplyHelpMenuTexts();
  PadMenuCaptions();
}

// ---- texts and languages

void TOrvAppGUIForm::ApplyTexts() {
  // "\r\n" is replaced before "\n", so a CR LF becomes a single blank rather than a CR followed by
  // a blank. The caption stays on one line, while the application title keeps the name unchanged.
  const std::string Product = ReplaceText(ReplaceText(Info(piProductName), "\r\n", " "), "\n", " ");
  Caption = Product + " " + Info(piVersionText);
  if (TOrvDesktopApp* App = DesktopApp()) App->Title = Info(piProductName);
  SetAction(ProgramExitAction, "<PLK>Konie&c<ENU>E&xit",
            "<PLK>Zakończ pracę z programem<ENU>Exit program");
  SetAction(HelpAboutAction, "<PLK>&O programie...<ENU>&About...",
            "<PLK>Garść informacji o tym fantastycznym programie<ENU>Some information about "
            "this fantastic program");
  SetAction(HelpChangesAction, "<PLK>Z&miany...<ENU>C&hanges...",
            "<PLK>Lista zmian względem poprzednich wersji<ENU>A list of changes from the "
            "previous versions");
  SetAction(HelpContentsAction, "<PLK>Z&awartość...<ENU>&Contents...",
            "<PLK>Spis treści systemu pomocy<ENU>Contents of this help system");
  SetAction(HelpFavoriteAction, "<PLK>&Ulubione...<ENU>&Favorite...",
            "<PLK>Wyświetla ulubione tematy pomocy<ENU>Displays favorite help topics");
  SetAction(HelpGlossaryAction, "<PLK>&Glosariusz...<ENU>&Glossary...",
            "<PLK>Lista terminów wraz z definicjami z zakresu badań rynku<ENU>A list of "
            "research and survey specific terms with definitions");
  SetAction(HelpIndexAction, "<PLK>&Indeks...<ENU>&Index...",
            "<PLK>Indeks systemu pomocy<ENU>Index of this help system");
  SetAction(HelpSearchAction, "<PLK>Z&najdź...<ENU>S&earch...",
            "<PLK>Znajdź dany temat lub zestaw słów w systemie pomocy<ENU>Find the given topic "
            "or a combination of words in this help system");
  SetAction(HelpShortcutsAction, "<PLK>&Skróty klawiszowe...<ENU>&Shortcuts...",
            "<PLK>Opisuje skróty klawiszowe uruchamiające często wykonywane operacje<ENU>"
            "Describes available shortcuts of frequent operations");
  SetAction(HelpToolButtonsAction, "<PLK>&Przyciski narzędziowe...<ENU>&Tool buttons...",
            "<PLK>Opisuje funkcjonalność przycisków paska narzędziowego aplikacji<ENU>Describes "
            "the functionality of the application's tool buttons");
  SetAction(HelpSupportmailtoAction,
            "<PLK>Wyślij e-mail do pomocy technicznej...<ENU>Mail product support...",
            "<PLK>Otwiera domyślny program pocztowy aby wysłać list do pomocy technicznej<ENU>"
            "Opens the default mailing program to send a message to product support");
  SetAction(StatusbarToggleAction, "<PLK>Pasek &stanu<ENU>&Status bar",
            "<PLK>Pokazuje i chowa pasek stanu<ENU>Shows and hides the status bar");
  SetAction(ToolbarToggleAction, "<PLK>Pasek &narzędzi<ENU>&Toolbar",
            "<PLK>Pokazuje i chowa pasek narzędzi<ENU>Shows and hides the toolbar");
  // These calls set visibility as well as texts, so the ApplyHelpMenuTexts below sees the current
  // state of all four web and mail actions.
  SetWebAction(HelpCompanyhttpAction, piCompanyHttp, piCompanyName);
  SetWebAction(HelpSystemhttpAction, piSystemHttp, piSystemName);
  SetWebAction(HelpProducthttpAction, piProductHttp, piProductName);
  HelpSupportmailtoAction.Visible = !Info(piSupportMail).empty();
  HelpChangesAction.Visible = HasChangesTopic();
  ApplyHelpMenuTexts();
  ViewsChanged();
}

void TOrvAppGUIForm::LanguageChanged() {
  TOrvWindowForm::LanguageChanged();
  // The open help is closed because HelpFile may now name another language's file; SetHelpFile
  // then picks it again.
  CloseHelp();
  SetHelpFile();
  if (StatusBar) StatusBar->LanguageChanged();
  if (Toolbar) Toolbar->LanguageChanged();
  MenusChanged();
}

void TOrvAppGUIForm::CheckLanguages() {
  if (!CurrentLangManager().Languages().empty()) return;
  ErrorBox(
      Cp1250("<PLK>Błąd aplikacji w obsłudze języków (brak plików językowych).<ENU>Error "
             "in application language support (no language files found)."));
  // The program cannot show its texts without a language, so it stops here; AfterConstruction
  // tests Terminated right after this call.
  if (TOrvDesktopApp* App = DesktopApp()) App->Terminate(6);
}

void TOrvAppGUIForm::SwitchLanguageCode(std::string_view Code) {
  if (TOrvDesktopApp* App = DesktopApp())
    App->LangManager().SetLanguage(App->LangManager().ResolveLanguage(Code));
}

bool TOrvAppGUIForm::IsLanguageAvailable(std::string_view Code) const {
  return CurrentLangManager().IsRegistered(Code);
}

void TOrvAppGUIForm::SwitchLanguage(std::string_view Code) {
  // Nothing happens for the current language (compared without case) or for an unregistered one.
  if (SameText(Code, CurrentLangManager().Current()) || !IsLanguageAvailable(Code)) return;
  SwitchLanguageCode(Code);
  LanguageChanged();
}

// ---- logo windows

void TOrvAppGUIForm::CreateLogo(bool AutoClose) {
  // Any logo window still present is freed first, so at most one exists at a time.
  FreeLogo();
  LogoWindow = New<TOrvLogoBlueForm>(AutoClose, nullptr, Clock);
}

void TOrvAppGUIForm::FreeLogo() { LogoWindow.reset(); }

void TOrvAppGUIForm::HideLogo() {
  // Only an auto-closing splash closes when the main window is activated; the About window is left
  // open.
  if (LogoWindow && LogoWindow->AutoClose) LogoWindow->Close();
}

void TOrvAppGUIForm::ShowSplash() {
  if (!ShowsSplash()) return;
  CreateLogo(true);
  if (OnShowLogo) OnShowLogo(*LogoWindow, false);
}

void TOrvAppGUIForm::ShowAbout() {
  CreateLogo(false);
  // The window is modal, so OnShowLogo returns after it has closed and only then is it freed.
  // Without OnShowLogo it is created and freed at once.
  if (OnShowLogo) OnShowLogo(*LogoWindow, true);
  FreeLogo();
}

void TOrvAppGUIForm::FirstIdle() {
  // On the first idle, the splash comes first, then the offer of the Changes topic, then the
  // command-line files.
  ShowSplash();
  OfferChanges();
  OpenCommandLineFiles();
}

// ---- bars

std::unique_ptr<TOrvStatusbarPane> TOrvAppGUIForm::CreateStatusBar() {
  auto S = New<TOrvStatusbarPane>();
  // The status bar shares the form's clock.
  S->Clock = Clock;
  return S;
}

std::string TOrvAppGUIForm::ReadyText() const { return TranslateLiteral("<PLK>Gotów<ENU>Ready"); }

void TOrvAppGUIForm::SetupStatusBar() {
  StatusBar = CreateStatusBar();
  StatusBar->Visible = true;
}

std::unique_ptr<TOrvToolbarFrame> TOrvAppGUIForm::CreateToolbar() {
  return New<TOrvToolbarFrame>();
}

void TOrvAppGUIForm::SetupToolbar() {
  Toolbar->Top = 0;
  Toolbar->Visible = true;
}

void TOrvAppGUIForm::SetupToolbars() {
  Toolbar = CreateToolbar();
  SetupToolbar();
}

void TOrvAppGUIForm::UpdateStatusHint() {
  if (!StatusBar) return;
  TOrvDesktopApp* App = DesktopApp();
  const std::string Hint = App ? App->Hint : std::string();
  if (!Hint.empty())
    StatusBar->ShowStatus(Hint, clWindowText, false, false);
  else
    StatusBar->ShowStatus(ReadyText(), clWindowText, true, false);
}

// ---- settings

std::shared_ptr<ISettingsStore> TOrvAppGUIForm::CreateSettingsStore() { return NewSettingsStore(); }

std::string TOrvAppGUIForm::GetSettingsKey() const {
  // For company C and product P the key is "Software\C\P\"; OpenKey then takes subkey names such
  // as "Language" under it.
  return "Software\\" + Info(piCompanyName) + "\\" + Info(piProductName) + "\\";
}

std::string TOrvAppGUIForm::GetOldSettingsKey() const {
  return "Software\\Hexwood\\" + Info(piProductName) + "\\";
}

void TOrvAppGUIForm::LoadSettingsAtStart() {
  if (!UsesSettings()) return;
  std::shared_ptr<ISettingsStore> Store = CreateSettingsStore();
  const std::string Old = GetOldSettingsKey();
  // Settings under the old key are moved to the current key before loading. The old parent key is
  // deleted only when the move succeeded and left it empty.
  if (Store->KeyExists(Old) && Store->MoveKey(Old, GetSettingsKey(), true) &&
      Store->KeyIsEmpty("Software\\Hexwood\\"))
    Store->DeleteKey("Software\\Hexwood\\");
  LoadSettings(*Store);
}

void TOrvAppGUIForm::SaveSettingsAtEnd() {
  if (!UsesSettings()) return;
  std::shared_ptr<ISettingsStore> Store = CreateSettingsStore();
  SaveSettings(*Store);
}

void TOrvAppGUIForm::LoadSettings(ISettingsStore& Store) {
  const std::string Key = GetSettingsKey();
  // A missing Language key marks the first start and is created for the next start. The stored
  // language then defaults to the current one.
  if (!Store.OpenKey(Key, "Language", false)) {
    FirstStart = true;
    Store.OpenKey(Key, "Language", true);
  }
  const std::string Lang = Store.ReadString("Current", CurrentLangManager().Current());
  Store.CloseKey();
  // A stored language that is no longer registered is ignored, and the current language is kept.
  if (IsLanguageAvailable(Lang)) SwitchLanguageCode(Lang);

  if (Store.OpenKey(Key, "MainWindow", false)) {
    // Placements from a damaged store are left out; the window keeps itself on the screen.
    auto Coordinate = [&](const char* Name, int Current) {
      const int V = Store.ReadInteger(Name, Current);
      // Out-of-range values keep the current ones. For example, a stored Width of 0 or 250000
      // keeps 1024, and a Left of -200000 keeps 80.
      return V > -100000 && V < 100000 ? V : Current;
    };
    auto Size = [&](const char* Name, int Current) {
      const int V = Store.ReadInteger(Name, Current);
      return V > 0 && V < 100000 ? V : Current;
    };
    WindowLeft = Coordinate("Left", WindowLeft);
    WindowTop = Coordinate("Top", WindowTop);
    if (Sizeable) {
      WindowWidth = Size("Width", WindowWidth);
      WindowHeight = Size("Height", WindowHeight);
      // A missing Maximized value counts as maximised, and so does a sizeable window with no
      // MainWindow key at all.
      StartState =
          Store.ReadBool("Maximized", true) ? TOrvWindowState::Maximized : TOrvWindowState::Normal;
    }
    Store.CloseKey();
  } else if (Sizeable) {
    StartState = TOrvWindowState::Maximized;
  }

  if (Store.OpenKey(Key, "Help", false)) {
    HelpVersion = Store.ReadString("Version", "");
    Store.CloseKey();
  }
  if (Store.OpenKey(Key, "Views", false)) {
    // The bars are used without a test because SetupToolbars and SetupStatusBar run before this in
    // AfterConstruction.
    StatusBar->Visible = Store.ReadBool("Statusbar", true);
    Toolbar->Visible = Store.ReadBool("Toolbar", true);
    Store.CloseKey();
  }
  // The toggles follow the bars' visibility, whether it was loaded from the store or kept from
  // setup.
  StatusbarToggleAction.Checked = StatusBar->Visible;
  ToolbarToggleAction.Checked = Toolbar->Visible;
  if (Recents) Recents->LoadFromSettings(Store, Key);
  LoadLastDirSetting(Store, Key);
}

void TOrvAppGUIForm::SaveSettings(ISettingsStore& Store) {
  const std::string Key = GetSettingsKey();
  if (Store.OpenKey(Key, "Language", true)) {
    Store.WriteString("Current", CurrentLangManager().Current());
    Store.CloseKey();
  }
  if (Store.OpenKey(Key, "MainWindow", true)) {
    Store.WriteInteger("Left", WindowLeft);
    Store.WriteInteger("Top", WindowTop);
    // A window that is not sizeable stores only its position.
    if (Sizeable) {
      Store.WriteInteger("Width", WindowWidth);
      Store.WriteInteger("Height", WindowHeight);
      Store.WriteBool("Maximized", Maximized);
    }
    Store.CloseKey();
  }
  const std::string Version = Info(piProductVersion);
  // The version is written only when it is known and CompareVersions of HelpVersion and it gives a
  // result above 0.
  if (!Version.empty() && CompareVersions(HelpVersion, Version) > 0 &&
      Store.OpenKey(Key, "Help", true)) {
    Store.WriteString("Version", Version);
    Store.CloseKey();
  }
  if (Store.OpenKey(Key, "Views", true)) {
    if (StatusBar) Store.WriteBool("Statusbar", StatusBar->Visible);
    if (Toolbar) Store.WriteBool("Toolbar", Toolbar->Visible);
    Store.CloseKey();
  }
  if (Recents) Recents->SaveToSettings(Store, Key);
  SaveLastDirSetting(Store, Key);
}

// ---- the status-bar helper

void ShowStatus(std::string_view Text, TColor Color, bool Soft, bool Hold) {
  TOrvDesktopApp* App = DesktopApp();
  // Goes through the application's main form; the text is dropped unless that form is a
  // TOrvAppGUIForm with a status bar.
  auto* Form = App ? As<TOrvAppGUIForm>(App->MainForm) : nullptr;
  if (Form && Form->StatusBar) Form->StatusBar->ShowStatus(Text, Color, Soft, Hold);
}

}  // namespace quin
