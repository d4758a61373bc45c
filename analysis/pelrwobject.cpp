/*
 * Gives savable objects their common behaviour: copying between objects of compatible classes,
 * reading and writing the name key, reading a block's keys up to its end, range-checked integer
 * keys, and the process-wide registry that maps keywords to savable classes. ReadKeysToEnd tries
 * the virtual ReadKey chain before a caller's own key reader, so base keys are always taken first.
 * The registry sits behind one mutex and compares keywords without regard to case.
 */
#include "analysis/pelrwobject.h"

#include <algorithm>
#include <mutex>

#include "base/exception.h"
#include "base/format.h"
#include "base/langmanager.h"
#include "base/text.h"
#include "deflang/rixscanner.h"
#include "deflang/rixwriter.h"
#include "surveykit/gimreading.h"

namespace quin {

QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelRWObject, TOrvObject)

void TPelRWObject::Assign(const TPelRWObject& Source) {
  // Self-assignment returns before AutoNamed is touched, so a named object keeps its name.
  if (&Source == this) return;
  // AssignFields casts Source to this object's class, so anything not of that class or a
  // descendant is refused here.
  if (!Source.Is(ClassType()))
    throw Exception(std::string("Cannot assign a ") + Source.ClassName() + " to a " + ClassName());
  AssignFields(Source);
  // AssignFields copied Source's flag too; setting it afterwards makes every copy show its default
  // name until SetName is called.
  AutoNamed = true;
}

bool TPelRWObject::ReadKey(TRixScanner& Scanner) {
  std::string V;
  // An empty name is accepted and still marks the object as named.
  const bool Read =
      Scanner.ReadString("name", V, /*AllowMultiLine=*/false, /*AllowEmpty=*/true, nullptr);
  if (Read) SetName(V);
  return RixKeyTaken(Scanner, Read);
}

void TPelRWObject::WriteBody(TStream& Stream, int& Indent) const {
  if (!AutoNamed) WriteKeyString(Stream, Indent, "name", "", Name);
}

void TPelRWObject::SetName(std::string_view AName) {
  Name = AName;
  AutoNamed = false;
}

void TPelRWObject::ReadKeysToEnd(TRixScanner& Scanner,
                                 const std::function<bool(TRixScanner&)>& OwnKey,
                                 const std::function<bool(TRixScanner&)>& OwnBlock) {
  TGimBlockReader R;
  // ReadKey runs first, so "name" is taken by the base before OwnKey sees the instruction.
  R.Key = [&](TRixScanner& S) { return ReadKey(S) || (OwnKey && OwnKey(S)); };
  R.Block = [&](TRixScanner& S, const TOrvTextPos&) { return OwnBlock && OwnBlock(S); };
  R.Read(Scanner);
}

const TOrvMsgClass TPelWarning_ValueOutOfRange{
    "TPelWarning_ValueOutOfRange", &TOrvMsgKind_Warning,
    "<PLK>Wartość %s poza zakresem; przyjęto %s.<ENU>Value %s out of range; %s used."};

const TOrvMsgClass TPelWarning_CodeOutOfRange{
    "TPelWarning_CodeOutOfRange", &TOrvMsgKind_Warning,
    "<PLK>Wartość %s poza zakresem; pominięto.<ENU>Value %s out of range; left out."};

bool ReadIntegerInRange(TRixScanner& Scanner, std::string_view Key, int32_t& Value, int32_t Min,
                        int32_t Max) {
  // The key's position is taken before reading, so a warning points at the key and not past its
  // value.
  const TOrvTextPos At = Scanner.Token->StartPos;
  int32_t V = 0;
  if (!Scanner.ReadInteger(Key, V)) return RixKeyTaken(Scanner, false);
  // Reading 15 with the range 1..10 stores 10 and reports both numbers.
  Value = std::clamp(V, Min, Max);
  if (Value != V)
    Scanner.AddMsgArgsAt(TPelWarning_ValueOutOfRange, At, {IntToStr(V), IntToStr(Value)});
  return true;
}

bool RixKeyTaken(const TRixScanner& Scanner, bool Read) {
  // A key that matched but whose value failed to read still counts as taken, so callers stop
  // offering the instruction to other readers.
  return Read || Scanner.LastReadResult() != TRixReadResult::NoMatch;
}

namespace {

// Function-local statics exist as soon as any class registers, even during static initialisation.
std::vector<const TPelRWClass*>& RWClasses() {
  static std::vector<const TPelRWClass*> List;
  return List;
}
std::mutex& RWClassesLock() {
  static std::mutex M;
  return M;
}

}  // namespace

void RegisterRWObjectClass(const TPelRWClass& Class) {
  std::lock_guard<std::mutex> G(RWClassesLock());
  const std::string Key = Class.Keyword();
  // Checked under the lock, so two threads registering the same keyword cannot both add it.
  for (const TPelRWClass* C : RWClasses())
    if (SameText(C->Keyword(), Key)) return;
  RWClasses().push_back(&Class);
}

const TPelRWClass* FindRWObjectClass(std::string_view Keyword) {
  std::lock_guard<std::mutex> G(RWClassesLock());
  for (const TPelRWClass* C : RWClasses())
    if (SameText(C->Keyword(), Keyword)) return C;
  return nullptr;
}

}  // namespace quin
