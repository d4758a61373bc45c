/*
 * Keeps settings as a tree of keys and values under three roots, held in one text file, and serves
 * the TOrvRegistry calls over it. Each access calls Refresh, which reads the file again only when
 * its stat stamp differs from the one last seen. Each change calls Save, which writes the whole
 * tree to a temporary file and renames it over the old one. The open key is kept as a root and a
 * path, not a node pointer, and is resolved again on every access. A file that cannot be read or
 * parsed reads as empty.
 */
#include "base/settingsstore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "base/text.h"

namespace quin {

QUIN_IMPLEMENT_ABSTRACT_CLASS(TOrvRegistry, TObject)

namespace {

// FolderOverride, when non-empty, is returned by SettingsFolder in place of the folder taken from
// the environment; FolderMutex guards it.
std::mutex FolderMutex;
std::string FolderOverride;

// Every file access of every store in the process goes through this lock.
std::mutex FileMutex;
// Together with the process id, this gives each temporary file a distinct name, so O_EXCL opens by
// several stores or threads of one process do not collide.
std::atomic<unsigned> TempCounter{0};

// Must be the file's first line exactly; Parse rejects the file otherwise.
const char* const FileHeader = "QUINVIEW SETTINGS 1";
// Indexed by std::size_t(TRegRoot), as are Roots and ReadOnly. Each name is the first part of
// every "K" path in the file.
const std::array<const char*, 3> RootNames = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
                                              "HKEY_LOCAL_MACHINE"};

}  // namespace

// The store's state (TOrvRegistry::TImpl) holds these, so they stay outside the anonymous
// namespace: g++ warns of a member whose type is in it once the file is part of a unity source.
struct TRegValue {
  // Original spelling of the name, written back to the file; lookups use the lower-cased map key.
  std::string Name;
  // Chooses which of Int and Str holds the value; a read of the other kind returns the caller's
  // default.
  bool IsInteger = false;
  int32_t Int = 0;
  std::string Str;
};

// One key: its own name, its subkeys and its values, both found without regard to ASCII case.
struct TRegNode {
  std::string Name;
  std::map<std::string, std::unique_ptr<TRegNode>> Keys;  // by lower-cased name
  std::map<std::string, TRegValue> Values;                // by lower-cased name

  TRegNode* FindKey(std::string_view N) const {
    auto It = Keys.find(LowerCase(N));
    return It == Keys.end() ? nullptr : It->second.get();
  }
  // A name that matches an existing key regardless of case returns that key. AddKey("Foo") then
  // AddKey("FOO") gives one node, still named "Foo".
  TRegNode* AddKey(std::string_view N) {
    auto& Slot = Keys[LowerCase(N)];
    if (!Slot) {
      Slot = std::make_unique<TRegNode>();
      Slot->Name = std::string(N);
    }
    return Slot.get();
  }
  const TRegValue* FindValue(std::string_view N) const {
    auto It = Values.find(LowerCase(N));
    return It == Values.end() ? nullptr : &It->second;
  }
  // Levels of keys below this one: 0 for a key without subkeys, 2 for a key whose subkey has a
  // subkey. MoveKey uses it to check the depth limit.
  std::size_t Height() const {
    std::size_t H = 0;
    for (const auto& [K, Sub] : Keys) H = std::max(H, Sub->Height() + 1);
    return H;
  }
  // Copies the contents of Src into this key: values of the same name are replaced, subkeys
  // of the same name are merged.
  void MergeFrom(const TRegNode& Src) {
    // A replaced value takes Src's spelling of its name. A merged subkey keeps the destination's
    // spelling when the key already exists.
    for (const auto& [K, V] : Src.Values) Values[K] = V;
    for (const auto& [K, Sub] : Src.Keys) AddKey(Sub->Name)->MergeFrom(*Sub);
  }
};

// Identifies the file and its version. Comparing stamps detects an edit in place and a replacement
// by rename, which gives a new inode. Exists false means no file was found.
struct TRegFileStamp {
  bool Exists = false;
  dev_t Dev = 0;
  ino_t Ino = 0;
  off_t Size = 0;
  timespec MTime{};
  bool operator==(const TRegFileStamp& O) const {
    return Exists == O.Exists && Dev == O.Dev && Ino == O.Ino && Size == O.Size &&
           MTime.tv_sec == O.MTime.tv_sec && MTime.tv_nsec == O.MTime.tv_nsec;
  }
};

namespace {

using TPath = std::vector<std::string>;

// Splits a key path at "\" (empty parts are skipped); nothing when a part or the depth is
// beyond the limits.
std::optional<TPath> SplitKeyPath(std::string_view Key) {
  // Examples: "\A\\B\" gives {"A","B"}, and "" gives an empty path, which names the root itself.
  // Because the loop runs while Start <= size, the part after the last "\" is taken. The depth
  // test runs before each push, so a path holds at most MaxKeyDepth parts.
  TPath Parts;
  std::size_t Start = 0;
  while (Start <= Key.size()) {
    std::size_t End = Key.find('\\', Start);
    if (End == std::string_view::npos) End = Key.size();
    if (End > Start) {
      if (End - Start > TOrvRegistry::MaxKeyNameLength) return std::nullopt;
      if (Parts.size() >= TOrvRegistry::MaxKeyDepth) return std::nullopt;
      Parts.emplace_back(Key.substr(Start, End - Start));
    }
    Start = End + 1;
  }
  return Parts;
}

// Compares part by part, ignoring case. An empty Prefix matches every path.
bool PathStartsWith(const TPath& P, const TPath& Prefix) {
  if (P.size() < Prefix.size()) return false;
  for (std::size_t I = 0; I < Prefix.size(); ++I)
    if (!SameText(P[I], Prefix[I])) return false;
  return true;
}

// File text: one item a line, fields separated by one blank; inside a field the bytes below
// 0x20, 0x7F, the blank and '%' are written as %XX.
void AppendEscaped(std::string& Out, std::string_view S) {
  // Example: "a b%" is written "a%20b%25". Blanks never remain inside a field, so SplitFields can
  // cut at every blank.
  static const char Hex[] = "0123456789ABCDEF";
  for (char C : S) {
    const unsigned char U = static_cast<unsigned char>(C);
    if (U < 0x20 || U == 0x7F || C == ' ' || C == '%') {
      Out += '%';
      Out += Hex[U >> 4];
      Out += Hex[U & 15];
    } else {
      Out += C;
    }
  }
}

// Rejects raw control bytes and any '%' not followed by two hex digits ("%4" at the end fails).
// The result may hold bytes that AppendEscaped would escape again.
std::optional<std::string> Unescape(std::string_view S) {
  std::string Out;
  Out.reserve(S.size());
  for (std::size_t I = 0; I < S.size(); ++I) {
    const unsigned char U = static_cast<unsigned char>(S[I]);
    if (U < 0x20 || U == 0x7F) return std::nullopt;
    if (S[I] != '%') {
      Out += S[I];
      continue;
    }
    if (I + 2 >= S.size()) return std::nullopt;
    const int H = HexDigitValue(S[I + 1]), L = HexDigitValue(S[I + 2]);
    if (H < 0 || L < 0) return std::nullopt;
    Out += char(H * 16 + L);
    I += 2;
  }
  return Out;
}

// Each blank ends a field, so two blanks in a row give an empty field. The result always holds at
// least one field, which lets Parse read F[0] without a check.
std::vector<std::string_view> SplitFields(std::string_view Line) {
  std::vector<std::string_view> F;
  std::size_t Start = 0;
  while (true) {
    std::size_t End = Line.find(' ', Start);
    if (End == std::string_view::npos) {
      F.push_back(Line.substr(Start));
      return F;
    }
    F.push_back(Line.substr(Start, End - Start));
    Start = End + 1;
  }
}

TRegFileStamp StampOf(const struct stat& St) {
  TRegFileStamp S;
  S.Exists = true;
  S.Dev = St.st_dev;
  S.Ino = St.st_ino;
  S.Size = St.st_size;
  S.MTime = St.st_mtim;
  return S;
}

}  // namespace

// Order: the override, then $XDG_CONFIG_HOME, then $HOME/.config; a relative value in either
// variable is ignored. Returns "" when neither applies, and the store then has no file name.
std::string SettingsFolder() {
  {
    std::lock_guard<std::mutex> L(FolderMutex);
    if (!FolderOverride.empty()) return FolderOverride;
  }
  const char* Xdg = std::getenv("XDG_CONFIG_HOME");
  if (Xdg && Xdg[0] == '/') return std::string(Xdg) + "/quinview";
  const char* Home = std::getenv("HOME");
  if (Home && Home[0] == '/') return std::string(Home) + "/.config/quinview";
  return {};
}

void SetSettingsFolder(std::string Folder) {
  std::lock_guard<std::mutex> L(FolderMutex);
  FolderOverride = std::move(Folder);
}

// Loaded false makes the next Refresh read the file. Stamp is the file state that the tree in
// memory corresponds to.
struct TOrvRegistry::TImpl {
  std::string Folder;
  std::array<TRegNode, 3> Roots;
  std::array<bool, 3> ReadOnly{};
  bool Loaded = false;
  TRegFileStamp Stamp;

  bool IsOpen = false;
  TRegRoot OpenRoot = TRegRoot::CurrentUser;
  TPath OpenPath;

  // An empty folder gives no file name, so Refresh leaves the tree empty and Save fails.
  std::string FileName() const { return Folder.empty() ? std::string() : Folder + "/settings.txt"; }

  // Empties the three roots and restores their names; the root nodes themselves stay.
  void Clear() {
    for (std::size_t I = 0; I < Roots.size(); ++I) {
      Roots[I].Keys.clear();
      Roots[I].Values.clear();
      Roots[I].Name = RootNames[I];
    }
  }

  bool Parse(std::string_view Text) {
    std::size_t Pos = 0;
    bool First = true;
    TRegNode* Current = nullptr;
    while (Pos < Text.size()) {
      std::size_t End = Text.find('\n', Pos);
      if (End == std::string_view::npos) End = Text.size();
      const std::string_view Line = Text.substr(Pos, End - Pos);
      Pos = End + 1;
      if (First) {
        if (Line != FileHeader) return false;
        First = false;
        continue;
      }
      const auto F = SplitFields(Line);
      if (F[0] == "K" && F.size() == 2) {
        auto Path = Unescape(F[1]);
        if (!Path) return false;
        // The part before the first "\" must be a root name. The rest of the path is split and its
        // keys are created as needed, so a K line may name a key whose parent never had a K line
        // of its own.
        const std::size_t Sep = Path->find('\\');
        const std::string RootName = Path->substr(0, Sep);
        Current = nullptr;
        for (std::size_t I = 0; I < RootNames.size(); ++I)
          if (RootName == RootNames[I]) Current = &Roots[I];
        if (!Current) return false;
        if (Sep != std::string::npos) {
          auto Parts = SplitKeyPath(std::string_view(*Path).substr(Sep + 1));
          if (!Parts) return false;
          for (const auto& P : *Parts) Current = Current->AddKey(P);
        }
      } else if ((F[0] == "I" || F[0] == "S") && F.size() == 3 && Current) {
        auto Name = Unescape(F[1]);
        if (!Name || Name->size() > MaxValueNameLength) return false;
        TRegValue V;
        V.Name = *Name;
        if (F[0] == "I") {
          V.IsInteger = true;
          const char* B = F[2].data();
          const char* E = B + F[2].size();
          // from_chars rejects a leading '+' and a value outside int32. The ptr test rejects
          // anything after the digits, so "12x" fails.
          auto R = std::from_chars(B, E, V.Int);
          if (F[2].empty() || R.ec != std::errc() || R.ptr != E) return false;
        } else {
          auto S = Unescape(F[2]);
          if (!S || S->size() > MaxStringLength) return false;
          V.Str = std::move(*S);
        }
        // A later line with the same name, ignoring case, replaces the earlier value.
        Current->Values[LowerCase(V.Name)] = std::move(V);
      } else {
        return false;
      }
    }
    return !First || Text.empty();
  }

  // Writes depth first: a K line for every key, even an empty one, then its values, then its
  // subkeys, each in lower-cased name order. Path is extended for each subkey and cut back
  // afterwards, so a single buffer serves the whole walk.
  static void Serialize(std::string& Out, const TRegNode& Node, std::string& Path) {
    Out += "K ";
    AppendEscaped(Out, Path);
    Out += '\n';
    for (const auto& [K, V] : Node.Values) {
      Out += V.IsInteger ? "I " : "S ";
      AppendEscaped(Out, V.Name);
      Out += ' ';
      if (V.IsInteger)
        Out += std::to_string(V.Int);
      else
        AppendEscaped(Out, V.Str);
      Out += '\n';
    }
    for (const auto& [K, Sub] : Node.Keys) {
      const std::size_t Len = Path.size();
      Path += '\\';
      Path += Sub->Name;
      Serialize(Out, *Sub, Path);
      Path.resize(Len);
    }
  }

  // Reads the file anew when it changed since it was last read or written.
  void Refresh() {
    std::lock_guard<std::mutex> L(FileMutex);
    const std::string Name = FileName();
    TRegFileStamp Now;
    struct stat St;
    // When stat fails, Now stays as "no file". A file that is still missing therefore matches the
    // stored stamp and is not read again.
    if (!Name.empty() && ::stat(Name.c_str(), &St) == 0) Now = StampOf(St);
    if (Loaded && Now == Stamp) return;
    Clear();
    Loaded = true;
    Stamp = Now;
    if (!Now.Exists) return;
    const int Fd = ::open(Name.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0) return;
    std::string Text;
    // The stamp is taken again from the opened descriptor, so it describes the bytes actually read
    // even if the file was replaced between stat and open.
    bool Ok = ::fstat(Fd, &St) == 0 && S_ISREG(St.st_mode) && St.st_size <= off_t(MaxFileSize);
    if (Ok) {
      Stamp = StampOf(St);
      Text.resize(std::size_t(St.st_size));
      std::size_t Got = 0;
      while (Got < Text.size()) {
        const ssize_t N = ::read(Fd, Text.data() + Got, Text.size() - Got);
        if (N < 0 && errno == EINTR) continue;
        if (N <= 0) break;
        Got += std::size_t(N);
      }
      // A file that shrank while being read gives a short count and is treated as damaged.
      Ok = Got == Text.size();
    }
    ::close(Fd);
    if (!Ok || !Parse(Text)) Clear();  // a damaged file reads as empty
  }

  // Writes the whole tree; on failure the next access reads the file again.
  bool Save() {
    // The text is built before the file lock is taken, so the lock covers only the file
    // operations.
    std::string Out = FileHeader;
    Out += '\n';
    for (std::size_t I = 0; I < Roots.size(); ++I) {
      std::string Path = RootNames[I];
      Serialize(Out, Roots[I], Path);
    }
    std::lock_guard<std::mutex> L(FileMutex);
    const std::string Name = FileName();
    bool Ok = !Name.empty() && Out.size() <= MaxFileSize;
    if (Ok) {
      std::error_code Ec;
      // The error is ignored: if the folder is missing, the open below fails and Save returns
      // false.
      std::filesystem::create_directories(Folder, Ec);
      const std::string Temp = Name + ".tmp." + std::to_string(::getpid()) + "." +
                               std::to_string(TempCounter.fetch_add(1));
      const int Fd = ::open(Temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      Ok = Fd >= 0;
      std::size_t Put = 0;
      while (Ok && Put < Out.size()) {
        const ssize_t N = ::write(Fd, Out.data() + Put, Out.size() - Put);
        if (N < 0 && errno == EINTR) continue;
        if (N <= 0)
          Ok = false;
        else
          Put += std::size_t(N);
      }
      if (Fd >= 0) {
        if (Ok && ::fsync(Fd) != 0) Ok = false;
        if (::close(Fd) != 0) Ok = false;
        // The rename replaces the old file in one step, so a concurrent Refresh reads either the
        // old text or the new text.
        if (Ok && ::rename(Temp.c_str(), Name.c_str()) != 0) Ok = false;
        if (!Ok) ::unlink(Temp.c_str());
      }
    }
    struct stat St;
    // Taking the stamp of the file just written stops the next Refresh from reading this store's
    // own write. On failure, Loaded false makes the next access reread the file and drop the
    // unsaved change.
    if (Ok && ::stat(Name.c_str(), &St) == 0) {
      Stamp = StampOf(St);
    } else {
      Loaded = false;
    }
    return Ok;
  }

  // Walks the path ignoring case. With Create it adds missing keys; without it, the first missing
  // key gives null. An empty path gives the root.
  TRegNode* Resolve(TRegRoot R, const TPath& Path, bool Create) {
    TRegNode* N = &Roots[std::size_t(R)];
    for (const auto& P : Path) {
      TRegNode* Next = N->FindKey(P);
      if (!Next) {
        if (!Create) return nullptr;
        Next = N->AddKey(P);
      }
      N = Next;
    }
    return N;
  }

  TRegNode* OpenNode() {
    Refresh();
    if (!IsOpen) return nullptr;
    TRegNode* N = Resolve(OpenRoot, OpenPath, false);
    // Also covers a key removed because the file was reread after another store's change.
    if (!N) IsOpen = false;  // deleted meanwhile through another store
    return N;
  }

  bool WriteValue(std::string_view Name, TRegValue V) {
    TRegNode* N = OpenNode();
    // A read-only root, an overlong name or an overlong string fails before anything is changed or
    // saved.
    if (!N || ReadOnly[std::size_t(OpenRoot)] || Name.size() > MaxValueNameLength ||
        V.Str.size() > MaxStringLength)
      return false;
    V.Name = std::string(Name);
    N->Values[LowerCase(Name)] = std::move(V);
    return Save();
  }

  // Removes the key at Path (never a root); whether it existed and the change was stored.
  bool RemoveKey(TRegRoot R, const TPath& Path) {
    if (Path.empty()) return false;
    TPath ParentPath(Path.begin(), Path.end() - 1);
    TRegNode* Parent = Resolve(R, ParentPath, false);
    if (!Parent) return false;
    auto It = Parent->Keys.find(LowerCase(Path.back()));
    if (It == Parent->Keys.end()) return false;
    Parent->Keys.erase(It);
    // The open key closes when it, or any key above it, is removed.
    if (IsOpen && OpenRoot == R && PathStartsWith(OpenPath, Path)) IsOpen = false;
    return Save();
  }
};

// Clear names the roots. Loaded stays false, so the first access reads the file.
TOrvRegistry::TOrvRegistry(std::string Folder) : Impl(std::make_unique<TImpl>()) {
  Impl->Folder = std::move(Folder);
  Impl->Clear();
}

TOrvRegistry::~TOrvRegistry() = default;

std::string TOrvRegistry::FileName() const { return Impl->FileName(); }

void TOrvRegistry::SetRootKey(TRegRoot R) {
  // The open key belongs to the old root, so it is closed first.
  CloseKey();
  Root = R;
}

void TOrvRegistry::SetRootReadOnly(TRegRoot R, bool ReadOnly) {
  Impl->ReadOnly[std::size_t(R)] = ReadOnly;
}

void TOrvRegistry::CloseKey() {
  Impl->IsOpen = false;
  Impl->OpenPath.clear();
}

// Base and SubKey are joined without a separator: OpenKey("A\\", "B") opens A\B, while
// OpenKey("A", "B") opens AB. A key created here is saved at once; when the save fails, the key is
// not opened.
bool TOrvRegistry::OpenKey(std::string_view Base, std::string_view SubKey, bool CanCreate) {
  CloseKey();
  std::string Full(Base);
  Full += SubKey;
  auto Path = SplitKeyPath(Full);
  if (!Path) return false;
  Impl->Refresh();
  if (!Impl->Resolve(Root, *Path, false)) {
    if (!CanCreate || Impl->ReadOnly[std::size_t(Root)]) return false;
    Impl->Resolve(Root, *Path, true);
    if (!Impl->Save()) return false;
  }
  Impl->IsOpen = true;
  Impl->OpenRoot = Root;
  Impl->OpenPath = std::move(*Path);
  return true;
}

bool TOrvRegistry::DeleteValue(std::string_view Name) {
  TRegNode* N = Impl->OpenNode();
  if (!N || Impl->ReadOnly[std::size_t(Impl->OpenRoot)]) return false;
  auto It = N->Values.find(LowerCase(Name));
  // A missing value returns false and saves nothing.
  if (It == N->Values.end()) return false;
  N->Values.erase(It);
  return Impl->Save();
}

bool TOrvRegistry::KeyExists(std::string_view Key) {
  auto Path = SplitKeyPath(Key);
  if (!Path) return false;
  Impl->Refresh();
  return Impl->Resolve(Root, *Path, false) != nullptr;
}

bool TOrvRegistry::KeyIsEmpty(std::string_view Key) {
  auto Path = SplitKeyPath(Key);
  // A path beyond the limits counts as empty, as does a missing key.
  if (!Path) return true;
  Impl->Refresh();
  const TRegNode* N = Impl->Resolve(Root, *Path, false);
  return !N || (N->Keys.empty() && N->Values.empty());
}

bool TOrvRegistry::MoveKey(std::string_view OldKey, std::string_view NewKey, bool Delete) {
  auto Old = SplitKeyPath(OldKey);
  auto New = SplitKeyPath(NewKey);
  if (!Old || !New || Impl->ReadOnly[std::size_t(Root)]) return false;
  // Moving a key into itself would copy without end or delete what it just copied.
  if (PathStartsWith(*New, *Old)) return false;
  Impl->Refresh();
  const TRegNode* Src = Impl->Resolve(Root, *Old, false);
  if (!Src) return false;
  // Example: a New path of 3 parts and a source of height 2 need 5 levels, which must not exceed
  // MaxKeyDepth.
  if (New->size() + Src->Height() > MaxKeyDepth) return false;
  TRegNode Copy;
  // The source is copied first because New may be an ancestor of Old; merging straight from Src
  // would then insert into the map being walked.
  Copy.MergeFrom(*Src);
  Impl->Resolve(Root, *New, true)->MergeFrom(Copy);
  // Old is never a root here: every path starts with the empty root path.
  return Delete ? Impl->RemoveKey(Root, *Old) : Impl->Save();
}

bool TOrvRegistry::DeleteKey(std::string_view Key) {
  auto Path = SplitKeyPath(Key);
  if (!Path || Impl->ReadOnly[std::size_t(Root)]) return false;
  Impl->Refresh();
  return Impl->RemoveKey(Root, *Path);
}

bool TOrvRegistry::ReadBool(std::string_view Name, bool Default) {
  const TRegNode* N = Impl->OpenNode();
  const TRegValue* V = N ? N->FindValue(Name) : nullptr;
  // Only an integer value is read; any nonzero integer is true, and a string value gives Default.
  return V && V->IsInteger ? V->Int != 0 : Default;
}

int32_t TOrvRegistry::ReadInteger(std::string_view Name, int32_t Default) {
  const TRegNode* N = Impl->OpenNode();
  const TRegValue* V = N ? N->FindValue(Name) : nullptr;
  return V && V->IsInteger ? V->Int : Default;
}

std::string TOrvRegistry::ReadString(std::string_view Name, std::string_view Default) {
  const TRegNode* N = Impl->OpenNode();
  const TRegValue* V = N ? N->FindValue(Name) : nullptr;
  return V && !V->IsInteger ? V->Str : std::string(Default);
}

bool TOrvRegistry::WriteBool(std::string_view Name, bool Value) {
  return WriteInteger(Name, Value ? 1 : 0);
}

bool TOrvRegistry::WriteInteger(std::string_view Name, int32_t Value) {
  TRegValue V;
  V.IsInteger = true;
  V.Int = Value;
  return Impl->WriteValue(Name, std::move(V));
}

bool TOrvRegistry::WriteString(std::string_view Name, std::string_view Value) {
  // Checked here as well, so an overlong value is refused before it is copied.
  if (Value.size() > MaxStringLength) return false;
  TRegValue V;
  V.Str = std::string(Value);
  return Impl->WriteValue(Name, std::move(V));
}

std::shared_ptr<ISettingsStore> NewSettingsStore() {
  // The folder is fixed when the store is made; a later SetSettingsFolder does not move an
  // existing store.
  return std::make_shared<TOrvRegistry>(SettingsFolder());
}

}  // namespace quin
