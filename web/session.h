// The session object of the web application: the session's language manager, who is logged on
// and where that user's surveys lie, the lists of survey and report files, the open survey and
// the report window, and the operations that move a user between them.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/exception.h"
#include "base/langmanager.h"
#include "base/metaclass.h"
#include "platform/websession.h"

namespace quin {

class THobSessionModule;
class TOrvMsgList;

// Tells Session's user of the lists a file's reading cut to their bound or left repeated items
// out of (what was read is not all the file holds): each such message of Msgs after Prefix.
void AlertListsCut(TWebSession* Session, const TOrvMsgList& Msgs, const std::string& Prefix);

class TZepSessionModule : public TObject {
  QUIN_CLASS(TZepSessionModule, TObject)
 public:
  // Created for Session; AfterConstruction runs the creation handler, once the object is the
  // session's data object.
  explicit TZepSessionModule(TWebSession* Session = nullptr) : FSession(Session) {}
  ~TZepSessionModule() override;
  void AfterConstruction() override { IWUserSessionBaseCreate(); }

  TWebSession* Session() const { return FSession; }
  TOrvLangManager* GetLangManager() const { return LangManager.get(); }

  virtual void SetStartForm();
  virtual void BeforeClose() {}
  virtual void ToggleLanguage();
  virtual std::string GetStatusText() const { return {}; }
  // Re-translates every page of the session.
  virtual void RefreshForms();
  // Replaces the current page by the logon page; the session's files go.
  void Logout();
  // The user logs off, whichever control asks (the menu's "Logout" or a page's "Logout"
  // button): Logout here; the application's session closes what the user had open first.
  virtual void LogOff() { Logout(); }

  std::unique_ptr<TOrvLangManager> LangManager;

 protected:
  virtual void IWUserSessionBaseCreate();
  TWebSession* FSession;
};

// The session object of the calling request; null outside a session.
TZepSessionModule* GetSessionModuleBase();

// A hook of one of the web's hook tables that the caller cannot do without; raises "<What> is
// not available in this server." while the hook's owner has not filled it.
template <class F>
const F& Need(const F& Hook, const char* What) {
  if (!Hook) throw Exception(std::string(What) + " is not available in this server.");
  return Hook;
}

// How the session opens surveys and reports and which pages follow; filled with the analysis
// survey and the choice pages, and replaceable in tests.
struct TSessionSurveyHooks {
  // Reads the survey file at Path and runs its after-open step; raises on failure.
  std::function<std::unique_ptr<TObject>(THobSessionModule& Session, const std::string& Path)>
      LoadSurvey;
  // The survey's name, translated by its own language manager.
  std::function<std::string(TObject& Survey)> SurveyTitle;
  // The survey's own language manager.
  std::function<TOrvLangManager*(TObject& Survey)> SurveyLangManager;
  // About the bytes the open survey holds of its own (not what it shares with the other
  // sessions that have its file open).
  std::function<std::size_t(const TObject& Survey)> SurveyHeldBytes;
  // Reads a report of the open survey from Path (first error ends the reading); raises.
  std::function<std::unique_ptr<TObject>(THobSessionModule& Session, const std::string& Path)>
      LoadReport;
  // The page class after a survey was opened: open-report (with reports) or template page.
  std::function<const ClassInfo*(THobSessionModule& Session)> NextPageClass;
  // The open-survey page class.
  std::function<const ClassInfo*()> OpenSurveyPageClass;
};
TSessionSurveyHooks& SessionSurveyHooks();

class THobSessionModule : public TZepSessionModule {
  QUIN_CLASS(THobSessionModule, TZepSessionModule)
 public:
  explicit THobSessionModule(TWebSession* Session = nullptr) : TZepSessionModule(Session) {}
  ~THobSessionModule() override;

  int FirstStep = 0;
  int LastStep = 0;
  int CurrentStep = 0;
  TObject* EditedObject = nullptr;  // not owned
  std::unique_ptr<TObject> WorkingCopy;
  TWebForm* ReportWindow = nullptr;  // not owned; closed by the session
  std::unique_ptr<TObject> Report;
  std::vector<std::string> ReportFiles;
  int WizardIndex = 0;
  std::unique_ptr<TObject> Survey;
  std::string SurveyPath;
  std::vector<std::string> SurveyFiles;
  std::string UserName;
  std::string UserFolder;  // with trailing '/'
  // The survey a start address named that the guest does not have; the logon page tells so.
  std::string MissingSurvey;

  void ToggleLanguage() override;
  std::string GetStatusText() const override;
  // The session ends: the report window and the report go before the survey they point into.
  void BeforeClose() override;

  bool Logon(std::string_view Login, std::string_view Password);
  enum class TLogonCheck { Succeeded, Failed, OverRate };
  // Checks the users file unless wrong passwords for Login from the client's address, or from
  // that address, make the attempt wait (Failed), or Login took its rate of failures and the
  // client's address is not one it logged on from (OverRate); the answer is held back for the
  // wait (and a little for a login that fails from many addresses).
  TLogonCheck ThrottledCheck(std::string_view Login, std::string_view Password, std::string& Name,
                             std::string& Path);
  // Logs on; with one survey it is opened and shown, with several the open-survey page comes.
  void LogonAndShow(std::string_view Login, std::string_view Password);
  void ListSurveys();
  void ListReports();
  std::string GetReportsFolder() const;
  bool HasSeveralSurveys() const { return SurveyFiles.size() > 1; }
  bool HasReports() const { return !ReportFiles.empty(); }
  bool CanOpenReport() const { return HasReports(); }
  bool AllowsNewAnalyses() const { return true; }
  bool CanCloseReport() const { return ReportFiles.size() > 1 || AllowsNewAnalyses(); }

  bool OpenSurvey(const std::string& FileName);
  // About the bytes the session holds of its own: its open survey (by the hooks) and a share
  // for its pages, report and working copy.
  std::size_t HeldBytes() const;
  // The share counted for what a session holds besides its survey.
  static constexpr std::size_t kPagesBytes = 64 << 10;
  void OpenSurveyAndShow(const std::string& FileName, bool Replace);
  // The report read from the reports folder; null after an error (alerted).
  TObject* OpenReport(const std::string& FileName);
  void CloseSurvey();
  void SetReportWindow(TWebForm* Form) { ReportWindow = Form; }
  void CloseReportWindow();
  // Nothing of the user stays: every page of the session, the report, the survey and the
  // working copy go, the user is cleared, and the session goes on logged off at a new address
  // (the logged-on one ends) with the logon page.
  void LogOff() override;
  bool IsFirstStep() const { return CurrentStep == FirstStep; }
  bool IsLastStep() const { return CurrentStep == LastStep; }
  void FreeWorkingCopy() { WorkingCopy.reset(); }

 protected:
  void IWUserSessionBaseCreate() override;
};

THobSessionModule* GetSessionModule();
// The session module of Form's session; null when the form has no session.
THobSessionModule* SessionModuleOf(const TWebForm& Form);

// The value of the last start parameter named exactly Name; empty when none.
std::string StartParam(const std::vector<std::string>& Params, std::string_view Name);

// The names (without folder) of the regular files in Folder whose extension is Ext (without
// regard to case), sorted; a symbolic link counts only when it leads to a file in Folder.
std::vector<std::string> ListFiles(const std::string& Folder, std::string_view Ext);

}  // namespace quin
