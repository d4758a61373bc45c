/*
 * Routes every message box and file dialog through one replaceable handler, a headless one by
 * default, and keeps the folder where the last file dialog ended. GDialogMutex guards both the
 * handler pointer and the last folder. Each accessor holds it only while copying, so a handler
 * runs unlocked. ExecuteFileDialog fills TFileDialogParams from its arguments and the last folder,
 * lets the handler run it, copies the answers back and remembers the chosen file's folder; the
 * save variant then adds a default extension.
 */
#include "base/orvdialogs.h"

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "base/exception.h"
#include "base/langmanager.h"
#include "base/orvfiles.h"
#include "base/scopeguard.h"
#include "base/settingsstore.h"
#include "base/text.h"

namespace quin {

namespace fs = std::filesystem;

namespace {

std::mutex GDialogMutex;
std::shared_ptr<TDialogHandler> GHandler;  // null: the headless one
std::string GLastDialogDir;

bool IsFolder(std::string_view Path) {
  if (Path.empty()) return false;
  std::error_code Ec;
  return fs::is_directory(fs::path(Path), Ec);
}

// The folder part of Path: up to its last separator, which is kept only when it is the root
// ("/", "C:\").
std::string FolderPart(std::string_view Path) {
  // Examples: "C:\a\b.txt" gives "C:\a", "C:\b.txt" gives "C:\", "/x" gives "/", and a bare name
  // with no separator gives an empty text.
  size_t I = Path.size();
  while (I > 0 && !IsPathSeparator(Path[I - 1])) --I;
  if (I == 0) return {};
  const bool Root = I == 1 || (I == 3 && Path[1] == ':');
  return std::string(Path.substr(0, Root ? I : I - 1));
}

bool HasExtension(std::string_view FileName) {
  // The search stops at the last separator, so a dot in a folder name is no extension; a leading
  // dot, as in ".cfg", counts as one.
  for (size_t I = FileName.size(); I > 0; --I) {
    if (FileName[I - 1] == '.') return true;
    if (IsPathSeparator(FileName[I - 1])) break;
  }
  return false;
}

const std::string& ConfirmCaption() {
  static const std::string Caption = Cp1250("<PLK>Potwierdź<ENU>Confirm");
  return Caption;
}

}  // namespace

// ----- Handlers

int THeadlessDialogHandler::MessageBox(const std::string& Text, const std::string& Caption,
                                       unsigned Flags) {
  // Without a user, each question gets its most cautious answer: Yes/No gives No,
  // Abort/Retry/Ignore gives Abort, and any other type, Yes/No/Cancel among them, gives Cancel.
  // Only a plain OK box is written, converted to UTF-8, to standard error.
  switch (Flags & MB_TYPEMASK) {
    case MB_OK: {
      const std::string Line = Cp1250ToUtf8(Caption) + ": " + Cp1250ToUtf8(Text) + "\n";
      std::fwrite(Line.data(), 1, Line.size(), stderr);  // one call: lines never interleave
      return IDOK;
    }
    case MB_YESNO:
      return IDNO;
    case MB_ABORTRETRYIGNORE:
      return IDABORT;
    default:
      return IDCANCEL;
  }
}

bool THeadlessDialogHandler::FileDialog(TFileDialogParams&) { return false; }

std::shared_ptr<TDialogHandler> DialogHandler() {
  std::lock_guard<std::mutex> Lock(GDialogMutex);
  // Created lazily under the lock, so callers never receive null.
  if (!GHandler) GHandler = std::make_shared<THeadlessDialogHandler>();
  return GHandler;
}

// A null Handler installs a fresh headless one. The previous handler is returned, and a headless
// one is made when none was installed yet, so the result can always be passed back later to
// restore it.
std::shared_ptr<TDialogHandler> SetDialogHandler(std::shared_ptr<TDialogHandler> Handler) {
  std::lock_guard<std::mutex> Lock(GDialogMutex);
  std::shared_ptr<TDialogHandler> Previous = std::move(GHandler);
  GHandler = Handler ? std::move(Handler) : std::make_shared<THeadlessDialogHandler>();
  if (!Previous) Previous = std::make_shared<THeadlessDialogHandler>();
  return Previous;
}

// ----- Message boxes

int ShowMessageBox(const std::string& Text, const std::string& Caption, unsigned Flags) {
  return DialogHandler()->MessageBox(Text, Caption, Flags);
}

void ErrorBox(std::string_view Msg) {
  static const std::string Caption = Cp1250("<PLK>Błąd<ENU>Error");
  const TOrvLangManager& Lang = CurrentLangManager();
  ShowMessageBox(Lang.TranslateText(Msg), Lang.TranslateText(Caption), MB_OK | MB_ICONEXCLAMATION);
}

int ConfirmYesNoCancel(std::string_view Msg) {
  const TOrvLangManager& Lang = CurrentLangManager();
  return ShowMessageBox(Lang.TranslateText(Msg), Lang.TranslateText(ConfirmCaption()),
                        MB_YESNOCANCEL | MB_ICONQUESTION);
}

int ConfirmYesNo(std::string_view Msg) {
  const TOrvLangManager& Lang = CurrentLangManager();
  return ShowMessageBox(Lang.TranslateText(Msg), Lang.TranslateText(ConfirmCaption()),
                        MB_YESNO | MB_ICONQUESTION);
}

// ----- The last dialog folder

std::string LastDialogDir() {
  std::lock_guard<std::mutex> Lock(GDialogMutex);
  return GLastDialogDir;
}

void SetLastDialogDir(std::string Dir) {
  std::lock_guard<std::mutex> Lock(GDialogMutex);
  GLastDialogDir = std::move(Dir);
}

// Path may be a folder, taken whole, or a file, whose folder part is taken; a folder that does not
// exist leaves the last folder unchanged.
void RememberDialogDir(std::string_view Path) {
  if (IsFolder(Path)) {
    SetLastDialogDir(std::string(Path));
    return;
  }
  std::string Folder = FolderPart(Path);
  if (IsFolder(Folder)) SetLastDialogDir(std::move(Folder));
}

bool LoadLastDirSetting(ISettingsStore& Settings, std::string_view Key) {
  // The guard calls CloseKey on every exit, also when OpenKey fails.
  auto CloseKey = OnScopeExit([&] { Settings.CloseKey(); });
  if (!Settings.OpenKey(Key, "Files", true)) return false;
  // The current last folder is the default, so a missing value leaves it unchanged.
  SetLastDialogDir(Settings.ReadString("LastDir", LastDialogDir()));
  return true;
}

bool SaveLastDirSetting(ISettingsStore& Settings, std::string_view Key) {
  auto CloseKey = OnScopeExit([&] { Settings.CloseKey(); });
  if (!Settings.OpenKey(Key, "Files", true)) return false;
  return Settings.WriteString("LastDir", LastDialogDir());
}

// ----- File dialogs

bool ExecuteFileDialog(int Kind, std::string_view Title, std::string_view Filter,
                       std::string_view InitialName, std::string& FileName, TDynStringArr* Files,
                       int* FilterIndex, TOpenOptions RemoveOptions, TOpenOptions AddOptions) {
  TFileDialogParams Dialog;
  // Kind must be FileDialogOpen or FileDialogSave; any other raises EListError before anything is
  // shown.
  if (Kind == FileDialogOpen) {
    Dialog.Options |= ofPathMustExist;
  } else if (Kind == FileDialogSave) {
    Dialog.Options |= ofOverwritePrompt | ofPathMustExist | ofCreatePrompt;
  } else {
    throw EListError("Invalid file dialog kind");
  }
  Dialog.Kind = Kind;
  const std::string LastDir = LastDialogDir();
  if (IsFolder(LastDir)) Dialog.InitialDir = LastDir;
  Dialog.Title = Title;
  Dialog.Filter = Filter;
  // Remove wins over Add: an option named in both is cleared.
  Dialog.Options = (Dialog.Options | AddOptions) & ~RemoveOptions;
  Dialog.FileName = InitialName;
  if (FilterIndex) Dialog.FilterIndex = *FilterIndex;
  auto ClearOnFail = OnScopeFail([&] {
    if (Files) Files->clear();
  });
  if (!DialogHandler()->FileDialog(Dialog)) return false;
  // The handler may return a list or a single name; the first file decides the remembered folder.
  std::string First = Dialog.Files.empty() ? Dialog.FileName : Dialog.Files.front();
  // With multi-select and a Files array, the names go to Files and FileName stays untouched;
  // otherwise only the first name reaches FileName.
  if ((Dialog.Options & ofAllowMultiSelect) && Files) {
    *Files = std::move(Dialog.Files);
    // A handler that set only FileName still yields a one-item list.
    if (Files->empty() && !Dialog.FileName.empty()) Files->push_back(Dialog.FileName);
  } else {
    FileName = First;
  }
  if (FilterIndex) *FilterIndex = Dialog.FilterIndex;
  RememberDialogDir(First);
  return true;
}

bool ExecuteSaveDialog(std::string_view Title, std::string_view Filter, std::string_view DefaultExt,
                       std::string_view InitialName, std::string& FileName, int* FilterIndex,
                       TOpenOptions RemoveOptions, TOpenOptions AddOptions) {
  if (!ExecuteFileDialog(FileDialogSave, Title, Filter, InitialName, FileName, nullptr, FilterIndex,
                         RemoveOptions, AddOptions))
    return false;
  // Example: "report" with DefaultExt "zor" or ".zor" becomes "report.zor"; "report.txt" keeps its
  // extension.
  if (!DefaultExt.empty() && !FileName.empty() && !HasExtension(FileName)) {
    if (DefaultExt.front() != '.') FileName += '.';
    FileName.append(DefaultExt);
  }
  return true;
}

// ----- Tree nodes

bool TreeNodeHasData(const TTreeNodeRef* Node) { return Node && Node->Data(); }

bool TreeNodeDataIs(const TTreeNodeRef* Node, const ClassInfo& Class) {
  return TreeNodeHasData(Node) && Node->Data()->Is(Class);
}

// A null node is ignored; the selected image always follows the normal one.
void SetTreeNodeImage(TTreeNodeRef* Node, int Index) {
  if (!Node) return;
  Node->SetImageIndex(Index);
  Node->SetSelectedIndex(Index);
}

}  // namespace quin
