/*
 * Starts and runs the web application. RunApplication creates the application object through its
 * class info and calls Initialize, Run and Done in that order; an Exception from any of them ends
 * the process through HandleException. Initialize installs the SIGINT/SIGTERM handler, then
 * CreateForms starts the web server via StartServer, which builds a THobServerController from the
 * global ServerOptions after checking the application folder. Run polls the stop flag the handler
 * sets. The controller registers itself in a process-wide pointer read by GetZepServerController,
 * wires the server's session callbacks to itself, and supplies product texts, help paths and text
 * post-processing.
 */
#include "web/controller.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <iostream>

#include "base/format.h"
#include "base/langmanager.h"
#include "base/log.h"
#include "base/orvstrings.h"
#include "base/process.h"
#include "base/text.h"
#include "base/urlprobe.h"
#include "platform/charset.h"
#include "platform/html.h"
#include "platform/serverheap.h"
#include "web/logon.h"
#include "web/prefshelp.h"
#include "web/session.h"

namespace quin {

namespace fs = std::filesystem;

QUIN_IMPLEMENT_ABSTRACT_CLASS(TOrvApp, TObject)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TOrvAppGUI, TOrvApp)
QUIN_IMPLEMENT_CLASS(TZepApp, TOrvAppGUI)
QUIN_IMPLEMENT_CLASS(TZepServerController, TObject)
QUIN_IMPLEMENT_CLASS(THobServerController, TZepServerController)

// --- application objects ---

void TOrvApp::HandleException(const Exception& E) {
  // Logs the message with the application title and ends the process with status 1, so
  // RunApplication never returns after a caught Exception.
  Log(TLogLevel::Error, ApplicationTitle() + ": " + E.Message);
  std::exit(1);
}

namespace {

// Set by OnStopSignal on SIGINT or SIGTERM and polled by TOrvAppGUI::Run; it is never reset, so
// after the first signal every later Run returns at once.
std::atomic<bool> StopRequested{false};
extern "C" void OnStopSignal(int) { StopRequested = true; }

// The single owner of the running application; a function-local static, so it exists on first use
// from RunApplication or GetApp.
std::unique_ptr<TOrvApp>& AppObject() {
  static std::unique_ptr<TOrvApp> App;
  return App;
}

// Set by each TZepServerController constructor, so the last one built wins; cleared by its
// destructor, or by TZepApp's destructor, only while it still points at that controller.
std::atomic<TZepServerController*> TheController{nullptr};

}  // namespace

// Sleeps in 100 ms steps until a stop signal arrives, so a signal is noticed within about a tenth
// of a second.
void TOrvAppGUI::Run() {
  while (!StopRequested) usleep(100 * 1000);
}

void TOrvAppGUI::Initialize() {
  // A stop request is caught from before the forms are made: a supervisor that stops the
  // program as soon as it announces itself gets the orderly end too.
  struct sigaction Action {};
  // sa_flags stays zero from the value-initialised struct (no SA_RESTART), so the signal
  // interrupts a blocking call instead of restarting it; the empty mask blocks no further signal
  // during the handler.
  Action.sa_handler = OnStopSignal;
  sigemptyset(&Action.sa_mask);
  sigaction(SIGINT, &Action, nullptr);
  sigaction(SIGTERM, &Action, nullptr);
  // The server is listening before the file types are registered.
  CreateForms();
  RegisterFileAssociations();
}

void TOrvAppGUI::RegisterFileAssociations() {
  // An extension is registered only when it has no open command yet, so an existing association is
  // left as it is.
  for (const std::string& Ext : GetFileExtensions())
    if (GetOpenCommand(Ext).empty())
      RegisterFileType(Ext, "Orv" + Ext, ApplicationTitle(), ExecutableFolder(),
                       ExecutableFolder());
}

// One options object for the process, filled before Initialize and read through StartServer when
// CreateForms runs.
TServerOptions& ServerOptions() {
  static TServerOptions Options;
  return Options;
}

TZepApp::TZepApp() : Title(ApplicationTitle()) {}

TZepApp::~TZepApp() {
  // The server is stopped and destroyed before FController, whose this pointer the server's
  // callbacks capture.
  if (FServer) FServer->Stop();
  FServer.reset();
  if (TheController == FController.get()) TheController = nullptr;
}

void TZepApp::CreateForms() {
  SetApplicationTitle(Title);
  FServer = StartServer(ServerOptions(), FController);
  std::string Address = FServer->Address();
  bool Any = Address == "0.0.0.0" || Address == "::";
  if (Address.find(':') != std::string::npos) Address = "[" + Address + "]";
  std::cout << Title << " listening on http://" << Address << ":" << FServer->Port() << "/"
            << (Any ? " (every address of this machine; --host 127.0.0.1 for this machine only)"
                    : "")
            << std::endl;
}

std::unique_ptr<TWebServer> StartServer(const TServerOptions& Options,
                                        std::unique_ptr<TZepServerController>& Controller) {
  TuneHeapForServing();
  // Constructing the controller also makes it the process-wide controller, through the base
  // constructor.
  Controller = New<THobServerController>();
  Controller->AppPath = Options.AppDir.empty() ? ExecutableFolder() : Options.AppDir;
  // Later paths append "Files/..." directly, so a trailing slash is ensured: "/srv/app" becomes
  // "/srv/app/".
  if (Controller->AppPath.back() != '/') Controller->AppPath += '/';
  Controller->Port = Options.Port;
  Controller->Host = Options.Host;
  Controller->TrustedProxies = Options.TrustedProxies;
  Controller->SessionTimeoutSpan = Options.SessionTimeout;
  // Throws before any server exists when the folder is missing or incomplete; the controller then
  // stays with the caller's pointer.
  CheckAppFolder(Controller->AppPath);
  std::unique_ptr<TWebServer> Server = Controller->CreateServer();
  Server->Start();
  return Server;
}

void TZepApp::Done() {
  // Stop returns false while a page handler still runs; std::_Exit skips destructors and atexit
  // handlers, so nothing is torn down under that handler.
  if (FServer && !FServer->Stop()) {
    // A page handler still runs; the process ends without waiting for it.
    std::cerr << Title << ": stopped while a request was still being served" << std::endl;
    std::_Exit(0);
  }
}

std::string TZepApp::GetProductInfo(int Kind) const {
  // The running controller's texts take precedence; without one, GetProductInfoText answers.
  if (TZepServerController* C = GetZepServerController()) return C->GetProductInfo(Kind);
  return GetProductInfoText(Kind);
}

void RunApplication(const ClassInfo& AppClass) {
  // The previous application object is destroyed before the new one is created, so two never exist
  // at once.
  AppObject().reset();
  AppObject() = OwnedAs<TOrvApp>(AppClass.Create());
  TOrvApp* App = AppObject().get();
  // Thrown outside the try block, so it reaches the caller instead of HandleException.
  if (!App) throw Exception(std::string(AppClass.Name) + " is no application class");
  try {
    App->Initialize();
    App->Run();
    App->Done();
  } catch (const Exception& E) {
    // Only Exception is caught here; other exception types leave RunApplication.
    App->HandleException(E);
  }
}

TOrvApp* GetApp() { return AppObject().get(); }

// --- controller ---

TZepServerController::TZepServerController() { TheController = this; }

TZepServerController::~TZepServerController() {
  TZepServerController* Self = this;
  // Clears the global pointer only when it still holds this controller, so a controller built
  // later keeps its registration.
  TheController.compare_exchange_strong(Self, nullptr);
}

TZepServerController* GetZepServerController() { return TheController; }
THobServerController* GetServerController() {
  return As<THobServerController>(GetZepServerController());
}

int TZepServerController::HeartbeatInterval() const {
  // A third of the session timeout, in the span's own units, kept between 100 and 20000: a count
  // of 90000 gives 30000, clamped to 20000; a count of 150 gives 50, raised to 100.
  long long Third = SessionTimeoutSpan.count() / 3;
  return int(std::clamp<long long>(Third, 100, 20000));
}

void TZepServerController::PostProcessText(const std::string& LangCode, std::string& Text) const {
  quin::PostProcessText(LangCode, Text);
}

std::string TZepServerController::GetHelpFileName(std::string_view Topic) const {
  // With topic "intro" and current language "plk" this yields the files folder, the help folder
  // name, then "/intro_plk.hlp".
  return GetFilesFolder() + GetHelpFolderName() + "/" + std::string(Topic) + "_" +
         CurrentLangManager().Current() + ".hlp";
}

const ClassInfo* TZepServerController::GetHelpFormClass() const {
  return &TZepHelpForm::StaticClass();
}
const ClassInfo* TZepServerController::GetLogonFormClass() const {
  return &TZepLogonForm::StaticClass();
}
const ClassInfo* TZepServerController::GetPrefsFormClass() const {
  return &TZepPrefsForm::StaticClass();
}
std::string TZepServerController::GetProductInfo(int Kind) const {
  return GetProductInfoText(Kind);
}

// Description takes kind 1 from GetProductInfo, which a derived controller may override.
void TZepServerController::IWServerControllerBaseCreate() { Description = GetProductInfo(1); }

void TZepServerController::IWServerControllerBaseNewSession(TWebSession& Session) {
  // The session owns the module through SetData before AfterConstruction runs, so the module is
  // already attached when it initialises; a start form is set only when the session has neither a
  // start form nor an active one.
  auto* M = new TZepSessionModule(&Session);
  Session.SetData(std::unique_ptr<TObject>(M));
  M->AfterConstruction();
  if (!Session.StartForm() && !Session.ActiveForm()) M->SetStartForm();
}

void TZepServerController::IWServerControllerBaseCloseSession(TWebSession& Session) {
  // A session whose data is no TZepSessionModule is left as it is; otherwise BeforeClose runs
  // while the module still exists, then SetData(nullptr) releases it.
  if (auto* M = As<TZepSessionModule>(Session.Data())) {
    M->BeforeClose();
    Session.SetData(nullptr);
  }
}

std::unique_ptr<TWebServer> TZepServerController::CreateServer() {
  // A survey's web addresses are probed off the requests, once each: no page waits for
  // another web server.
  SetURLProbeInBackground(true);
  TWebServerSettings S;
  S.Host = Host;
  S.Port = Port;
  S.SessionTimeout = SessionTimeoutSpan;
  S.ThreadPoolSize = ThreadPoolSize;
  S.AppPath = AppPath;
  S.FilesFolder = GetFilesFolder();
  S.FilesUrl = GetFilesUrl();
  // CheckAppFolder expects the users file in the files folder, so it is listed among the hidden
  // files.
  S.HiddenFiles = {UsersFileLeafName};
  S.TrustedProxies = TrustedProxies;
  auto Server = std::make_unique<TWebServer>(S);
  // These callbacks capture this, so the controller must outlive the returned server, which
  // TZepApp's destructor ensures by destroying the server first.
  Server->OnNewSession = [this](TWebSession& Session) {
    IWServerControllerBaseNewSession(Session);
  };
  Server->OnCloseSession = [this](TWebSession& Session) {
    IWServerControllerBaseCloseSession(Session);
  };
  // What a guest's session holds, for the guests' memory budget.
  Server->SessionMemory = [](TWebSession& Session) -> std::size_t {
    // A session without a THobSessionModule is counted at kPagesBytes rather than zero.
    const auto* M = As<THobSessionModule>(Session.Data());
    return M ? M->HeldBytes() : THobSessionModule::kPagesBytes;
  };
  // What the ended sessions held goes back to the system, once it adds up.
  Server->OnSessionsEnded = [](std::size_t) { GiveBackFreeHeap(); };
  // The identifier a session had before its logon has ended: its folders go.
  Server->OnRenewSession = [this](TWebSession&, const std::string& OldId) {
    // The same three folders that IWServerControllerBaseCloseSession removes for the current
    // identifier.
    DeleteSessionFolder(GetFilesFolder(), "TMPReports", OldId);
    DeleteSessionFolder(GetFilesFolder(), "TMPCharts", OldId);
    DeleteSessionFolder(GetExportFolder(), "TMPReports", OldId);
  };
  // The start-up reads the language, the survey to open and the survey not found.
  Server->KeepStartParam = [](std::string_view Name) {
    // Keeps exactly "survey" and "notfound", plus any name containing "lang", such as "lang" or
    // "uilang".
    return Name == "survey" || Name == "notfound" || Name.find("lang") != std::string_view::npos;
  };
  // An empty string lets the start request go on; any other string is the redirect target.
  Server->OnStartRequest = [this](const TWebRequest& Request) { return StartRedirect(Request); };
  Server->SessionLangManager = [](TWebSession& Session) -> TOrvLangManager* {
    auto* M = As<TZepSessionModule>(Session.Data());
    return M ? M->GetLangManager() : nullptr;
  };
  return Server;
}

// The base controller never redirects.
std::string TZepServerController::StartRedirect(const TWebRequest&) const { return {}; }

std::string THobServerController::StartRedirect(const TWebRequest& Request) const {
  const std::string* Survey = nullptr;
  const std::string* Lang = nullptr;
  // When "survey" repeats, its last value counts; for the language, the first name containing
  // "lang" counts.
  for (const auto& [N, V] : Request.Values.Items) {
    if (N == "survey") Survey = &V;
    if (!Lang && N.find("lang") != std::string::npos) Lang = &V;
  }
  if (!Survey || Survey->empty()) return {};
  // The guest's folder is looked at before anybody logs on. When the guest cannot log on, the
  // session's own logon attempt tells why.
  std::string Name, Path;
  // Only a successful guest logon yields the folder; otherwise the request goes on without a
  // redirect.
  if (!CheckUserLogon(GuestLogin, GuestPassword, Name, Path)) return {};
  // Backslashes become slashes and trailing slashes are cut: a path "a\b\" gives AppPath +
  // "Files/Quin/Surveys/a/b/".
  const std::string Folder =
      AppPath + "Files/Quin/Surveys/" + TrimRightChar(ReplaceChar(Path, '\\', '/'), '/') + "/";
  // The request value is recoded from ISO-8859-2 to Windows-1250, and names compare
  // case-insensitively, so "Abc" finds "abc.zos".
  const std::string Wanted = Iso88592ToCp1250(*Survey) + ".zos";
  for (const std::string& F : ListFiles(Folder, ".zos"))
    if (SameText(F, Wanted)) return {};
  constexpr std::size_t MaxShown = 200;
  // The name is cut to 200 bytes and the language to 16 before URL-encoding: "?survey=abc&lang=x"
  // with no abc.zos gives "/?notfound=abc&lang=x".
  std::string To = "/?notfound=" + UrlEncode(Survey->substr(0, MaxShown));
  if (Lang) To += "&lang=" + UrlEncode(Lang->substr(0, 16));
  return To;
}

const ClassInfo* THobServerController::GetHelpFormClass() const {
  return &THobHelpForm::StaticClass();
}
const ClassInfo* THobServerController::GetLogonFormClass() const {
  return &THobLogonForm::StaticClass();
}
const ClassInfo* THobServerController::GetPrefsFormClass() const {
  return &THobPrefsForm::StaticClass();
}

std::string THobServerController::GetProductInfo(int Kind) const {
  // Only the low 8 bits choose; kinds 1, 12 and 10 are answered here, every other kind by
  // GetProductInfoText.
  switch (Kind & 0xFF) {
    case 1:
      return "Quinview";
    case 12:
      return "Quinview Analyzer";
    case 10:
      // The current language manager picks the tagged alternative for its language.
      return CurrentLangManager().TranslateText(
          "<PLK>http://www.quinview.example/<ENU>http://www.quinview.example/en/");
    default:
      return GetProductInfoText(Kind);
  }
}

void THobServerController::IWServerControllerBaseNewSession(TWebSession& Session) {
  auto* M = new THobSessionModule(&Session);
  Session.SetData(std::unique_ptr<TObject>(M));
  M->AfterConstruction();
  if (!Session.StartForm() && !Session.ActiveForm()) M->SetStartForm();
}

void THobServerController::IWServerControllerBaseCloseSession(TWebSession& Session) {
  // The session's temporary report, chart and export folders go before the base class releases the
  // module.
  DeleteSessionFolder(GetFilesFolder(), "TMPReports", Session.Id());
  DeleteSessionFolder(GetFilesFolder(), "TMPCharts", Session.Id());
  DeleteSessionFolder(GetExportFolder(), "TMPReports", Session.Id());
  TZepServerController::IWServerControllerBaseCloseSession(Session);
}

// --- product information ---

std::string GetProductInfoText(int Kind) {
  const TOrvLangManager& LM = CurrentLangManager();
  // Masks with 0x7F, so kind 0x85 gives the same text as 5; kinds 1, 10, 12 and other unlisted
  // values give an empty string.
  switch (Kind & 0x7F) {
    case 0:
      return "Fennix";
    case 2:
      return "1.0a";
    case 3:
      return "2024-06-03";
    case 4:
      return "1.0";
    case 5:
      return "Orvsoft";
    case 6:
      return "Copyright (C) 2024 Orvsoft";
    case 7:
      return LM.TranslateText(Cp1250(
          "<PLK>Program: zespół Orvsoft\\nDokumentacja i współpraca: zespół badawczy Quinview"
          "<ENU>Program: the Orvsoft team\\nDocumentation and cooperation: the Quinview "
          "research team"));
    case 8:
      return "orvsoft.example";
    case 9:
      return LM.TranslateText(
          "<PLK>http://www.orvsoft.example/quinview/<ENU>http://www.orvsoft.example/en/quinview/");
    case 11:
      return "support@orvsoft.example";
    default:
      return {};
  }
}

// --- texts ---

namespace {
// The Polish letters ą ć ę ł ń ó ś ź ż Ą Ć Ę Ł Ń Ó Ś Ź Ż.
const unsigned char PolishCp1250[18] = {0xB9, 0xE6, 0xEA, 0xB3, 0xF1, 0xF3, 0x9C, 0x9F, 0xBF,
                                        0xA5, 0xC6, 0xCA, 0xA3, 0xD1, 0xD3, 0x8C, 0x8F, 0xAF};
const unsigned char PolishIso88592[18] = {0xB1, 0xE6, 0xEA, 0xB3, 0xF1, 0xF3, 0xB6, 0xBC, 0xBF,
                                          0xA1, 0xC6, 0xCA, 0xA3, 0xD1, 0xD3, 0xA6, 0xAC, 0xAF};
}  // namespace

void RecodeCp1250ToIso88592(const std::string& LangCode, std::string& Text) {
  // Only the language code "plk" is recoded; for any other code the text is unchanged.
  if (LangCode == "plk") RecodePolishLetters(Text, PolishCp1250, PolishIso88592);
}

// Drops a lone "&" that marks a shortcut letter and turns an escaped "\&" into "&"; an "&"
// followed by a space stays. "&Dalej" becomes "Dalej", "A & B" stays, "a\&b" becomes "a&b".
void PostProcessText(const std::string& LangCode, std::string& Text) {
  RecodeCp1250ToIso88592(LangCode, Text);
  // From the next to last character down to the first; the last one is never examined.
  for (long I = long(Text.size()) - 2; I >= 0; --I) {
    if (Text[I] != '&') continue;
    if (I > 0 && Text[I - 1] == '\\') {
      Text.erase(I - 1, 1);
      --I;
    } else if (Text[I + 1] != ' ') {
      Text.erase(I, 1);
    }
  }
}

void DeleteSessionFolder(const std::string& FilesFolder, const std::string& Name,
                         const std::string& SessionId) {
  // An identifier that could lead elsewhere is never used as a folder name.
  if (SessionId.empty() || SessionId.find_first_of("/\\.") != std::string::npos) return;
  fs::path Folder = fs::path(FilesFolder) / Name / SessionId;
  std::error_code Ec;
  // symlink_status does not follow a link, so a symbolic link in the folder's place is not treated
  // as the folder and is left alone.
  if (!fs::is_directory(fs::symlink_status(Folder, Ec))) return;
  // Only files are removed, and any iteration error ends the loop; a leftover subfolder makes the
  // final fs::remove fail, since it removes only empty directories, with the error kept in Ec.
  for (fs::directory_iterator It(Folder, Ec), End; !Ec && It != End; It.increment(Ec)) {
    std::error_code E2;
    if (!It->is_directory(E2)) fs::remove(It->path(), E2);
  }
  fs::remove(Folder, Ec);
}

void CheckAppFolder(const std::string& AppPath) {
  const std::string Files = AppPath + "Files/Quin/";
  std::error_code Ec;
  // An error from a check is kept in Ec and counts as missing, because is_directory and
  // is_regular_file then return false.
  auto Missing = [&](const std::string& Path, bool Folder) {
    return Folder ? !fs::is_directory(Path, Ec) : !fs::is_regular_file(Path, Ec);
  };
  std::vector<std::string> Lacks;
  // A missing application folder ends the check at once; the other parts are gathered so one
  // message names all of them.
  if (Missing(AppPath, true))
    throw Exception("The application folder " + AppPath +
                    " does not exist; give the folder that holds Files/Quin/ with --app-dir.");
  // Without Files/Quin/ its contents are not checked, so that is the only entry listed.
  if (Missing(Files, true)) {
    Lacks.emplace_back("Files/Quin/ (the web files)");
  } else {
    if (Missing(Files + UsersFileLeafName, false))
      Lacks.push_back("Files/Quin/" + std::string(UsersFileLeafName) +
                      " (the users file; write it with quin-passwd)");
    if (Missing(Files + "Quin.css", false))
      Lacks.emplace_back("Files/Quin/Quin.css (the style sheet)");
    if (Missing(Files + "Surveys", true))
      Lacks.emplace_back("Files/Quin/Surveys/ (the users' survey folders)");
  }
  if (Lacks.empty()) return;
  std::string Text = "The application folder " + AppPath + " is incomplete; it lacks ";
  // Entries are joined with ", ", e.g. "it lacks Files/Quin/Quin.css (the style sheet),
  // Files/Quin/Surveys/ (the users' survey folders)."
  for (std::size_t I = 0; I < Lacks.size(); ++I) Text += (I ? ", " : "") + Lacks[I];
  throw Exception(Text + ".");
}

std::string ExecutableFolder() {
  std::error_code Ec;
  // /proc/self/exe is the Linux link to the running program; when it cannot be read, the current
  // directory "./" is used.
  fs::path Exe = fs::read_symlink("/proc/self/exe", Ec);
  if (Ec) return "./";
  std::string F = Exe.parent_path().string();
  // A program at "/opt/app/bin/x" gives "/opt/app/bin/".
  if (F.empty() || F.back() != '/') F += '/';
  return F;
}

// Only "%s" and "%%" are accepted: "a%sb%%" with {"X"} gives "aXb%". A "%" at the end, any other
// letter after "%", or more "%s" than arguments throws EConvertError; leftover arguments are
// ignored.
std::string FormatTextTemplate(std::string_view Template, const std::vector<std::string>& Args) {
  std::string R;
  // 64 bytes beyond the template are reserved for inserted arguments; a longer result just grows.
  R.reserve(Template.size() + 64);
  std::size_t Next = 0;
  for (std::size_t I = 0; I < Template.size(); ++I) {
    char C = Template[I];
    if (C != '%') {
      R += C;
      continue;
    }
    if (I + 1 >= Template.size()) throw EConvertError("Format '%' ends the text.");
    char K = Template[++I];
    if (K == '%') {
      R += '%';
    } else if (K == 's') {
      if (Next >= Args.size()) throw EConvertError("Format has more '%s' than arguments.");
      R += Args[Next++];
    } else {
      throw EConvertError(std::string("Format '%") + K + "' is not allowed here.");
    }
  }
  return R;
}

}  // namespace quin
