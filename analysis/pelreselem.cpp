/*
 * Implements the base result element, its reference wrapper, the element list's class lookups and
 * the registry of element classes. An element builds its case-selection group lazily, evaluates it
 * once on the cell's based-on record set and keeps the resulting flags per record set. A reference
 * forwards its operations to its target, so identity fields such as SubParGUID are always read
 * through ResolveRef. A data-info block is written by WriteBlock and read back in two steps:
 * ReadResElemBlockStart finds the class by block name, then CreateFromScanner fills a fresh
 * element. The registry is a mutex-guarded vector in which every "dataInfo" name is tried before
 * any "chartData" name.
 */
#include "analysis/pelreselem.h"

#include <mutex>

#include "analysis/pelgroup.h"
#include "analysis/pelpar.h"
#include "analysis/pelsurvey.h"
#include "base/text.h"
#include "deflang/rixscanner.h"
#include "deflang/rixwriter.h"
#include "surveykit/gimreading.h"
#include "surveykit/mermessages.h"

namespace quin {

QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelResCell, TOrvObject)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelResElemBasic, TOrvObject)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelResElem, TPelResElemBasic)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelResElemRef, TPelResElem)
QUIN_IMPLEMENT_CLASS(TPelResElemList, TOrvObjectList)

// ---- TPelResElemClass

std::string TPelResElemClass::GetBlockName(bool Chart) const {
  // With the base outfix "ResElem" this gives "dataInfoResElem", or "chartDataResElem" with Chart.
  return (Chart ? "chartData" : "dataInfo") + Outfix();
}

std::unique_ptr<TPelResElem> TPelResElemClass::CreateFromScanner(TPelSurvey* Survey,
                                                                 TRixScanner& Scanner) const {
  // The element starts with no parameter and item -1, and the callbacks below fill it in place;
  // they capture E by reference, which holds because R.Read runs before E is returned.
  std::unique_ptr<TPelResElem> E = CreateFromElem(Survey, nullptr);
  TGimBlockReader R;
  R.Key = [&](TRixScanner& S) {
    // "parSubGUID" is tried before the kind's own keys on every instruction, so it may stand
    // before or after them.
    if (RixKeyTaken(S, S.ReadGUID("parSubGUID", E->SubParGUID))) return true;
    return E->TableDataInfo_ReadDef(S);
  };
  // Nested blocks belong to the kind's keys too; one the kind does not read is skipped whole.
  R.Block = [&](TRixScanner& S, const TOrvTextPos&) {
    if (!E->TableDataInfo_ReadDef(S)) GimSkipBlock(S, &TMerMsgError_UnexpectedDef, true);
    // Every nested block counts as handled, whether the kind read it or it was skipped.
    return true;
  };
  R.Read(Scanner);
  return E;
}

// ---- TPelResElem

TPelResElem::TPelResElem(TPelSurvey* ASurvey, int AItemIndex, TPelPar* APar)
    : Par(APar), ItemIndex(AItemIndex), Survey(ASurvey) {
  // Arrays are sized only when the parameter uses case groups and the survey has a record-set
  // list; with 3 record sets each array gets 3 empty entries, which EvaluateGroup fills.
  if (Par && Par->UsesCaseGroups() && Survey && Survey->RecsetList) {
    Selected.resize(Survey->RecsetCount());
    Missing.resize(Survey->RecsetCount());
  }
}

// The defaulted copy shares Group through the shared pointer and copies both flag arrays.
TPelResElem::TPelResElem(const TPelResElem& Source) = default;

TPelResElem::~TPelResElem() = default;

std::unique_ptr<TPelResElem> TPelResElem::CreateFromElem(TPelSurvey* Survey,
                                                         const TPelResElem* Elem) {
  auto E = std::make_unique<TPelResElem>(Survey, -1, nullptr);
  E->TakeIdentity(Elem);
  return E;
}

// Par and ItemIndex come through the virtual getters, which a reference forwards to its target.
// SubParGUID is taken from the resolved element, because a reference's own GUID stays null.
void TPelResElem::TakeIdentity(const TPelResElem* Elem) {
  if (!Elem) return;
  Par = Elem->GetPar();
  ItemIndex = Elem->GetItemIndex();
  SubParGUID = ResolveRef(Elem)->SubParGUID;
}

TPelGroup* TPelResElem::GetGroup() {
  if (!IsCalculated()) {
    BuildGroup();
    // Without a cell there is no record set to evaluate on yet.
    if (!Res) return Group.get();
    if (Group) {
      EvaluateGroup();
      // The group's flags have just been moved into Selected and Missing, so its own copy is no
      // longer needed.
      Group->ReleaseFlags();
    }
    // This is set even when no group was built, so an element without a group is not rebuilt on
    // every call.
    SetCalculated(true);
  }
  return Group.get();
}

TGimWaveList* TPelResElem::GetWaveList() const { return Survey ? Survey->Waves.get() : nullptr; }

bool TPelResElem::IsSameKind(const TPelResElem* Other) const {
  return Other && Other->IsExactly(ClassType());
}

void TPelResElem::FreeGroup() {
  // Group and the stored flag arrays are kept; only Calculated is cleared, so the next GetGroup
  // evaluates again.
  if (Group) Group->ReleaseFlags();
  SetCalculated(false);
}

void TPelResElem::EvaluateGroup() {
  TMerRecset* Recset = Res ? Res->GetBasedOnRecset() : nullptr;
  if (!Group || !Recset || !Survey || !Survey->RecsetList) return;
  // K is the position of the cell's record set in the survey's list; when the record set is not
  // the survey's, K is -1 and nothing is evaluated.
  const int K = Survey->RecsetList->IndexOf(Recset);
  if (K < 0) return;
  Group->Evaluate(GetWaveList(), Res->GetWeight(), Recset);
  // Elements made without case groups (data-info copies) get their arrays here.
  if (Selected.size() <= static_cast<size_t>(K)) Selected.resize(Survey->RecsetCount());
  // With 3 record sets and K = 2, an empty array grows to 3 entries so that index 2 exists; the
  // other entries keep their flags.
  if (Missing.size() <= static_cast<size_t>(K)) Missing.resize(Survey->RecsetCount());
  Group->TakeFlags(Selected[K], Missing[K]);
}

bool TPelResElem::HasEnoughWaves() const {
  const TGimWaveList* W = GetWaveList();
  const TGimWaveList* All = Survey ? Survey->Waves.get() : nullptr;
  // When either list is missing the element counts as having enough waves.
  return !W || !All || W->Count() >= All->MinSelCount;
}

void TPelResElem::WriteBlock(TStream& Stream, int& Indent) const {
  WriteDefStart(Stream, Indent, GetBlockName(false));
  // The GUID is resolved so that a reference writes its target's sub-parameter; a null GUID is
  // left out and reads back as null.
  const TGUID& G = ResolveRef(this)->SubParGUID;
  if (!IsNullGUID(G)) WriteKeyGUID(Stream, Indent, "parSubGUID", "", G);
  TableDataInfo_WriteDef(Stream, Indent);
  WriteDefEnd(Stream, Indent);
}

TPelResElem* TPelResElem::ResolveRef(TPelResElem* Elem) {
  auto* R = As<TPelResElemRef>(Elem);
  return R ? R->Target : Elem;
}

const TPelResElem* TPelResElem::ResolveRef(const TPelResElem* Elem) {
  const auto* R = As<TPelResElemRef>(Elem);
  return R ? R->Target : Elem;
}

// A null Elem gives false.
bool TPelResElem::IsKindOf(const TPelResElem* Elem, const ClassInfo& Class) {
  const TPelResElem* E = ResolveRef(Elem);
  return E && E->Is(Class);
}

bool TPelResElem::MatchSubParElem(const TPelResElem* C, TPelResElemList& L, int Index,
                                  bool Lenient) {
  const TPelResElem* E = L.GetElem(Index);
  if (!C || !E) return false;
  // Compared, the kind's own equality, is the answer unless sub-parameter rules apply below.
  const bool Compared = C->TableDataInfo_ComparePrivate(E);
  const auto* Multi = As<TPelParMulti>(E->GetPar());
  if (!Multi || IsNullGUID(E->SubParGUID)) return Compared;
  const TPelSubPar* Sub = nullptr;
  for (int I = 0; I < Multi->SubParCount() && !Sub; ++I)
    if (Multi->SubPar(I)->GUID == E->SubParGUID) Sub = Multi->SubPar(I);
  // An unknown GUID, or a cell element of another sub-parameter (next line), matches only when
  // Lenient and Compared both hold.
  if (!Sub) return Lenient && Compared;
  if (ResolveRef(C)->SubParGUID != E->SubParGUID) return Lenient && Compared;
  // An ungrouped sub-parameter with its own element list matches by the kind's equality.
  if (!Sub->Grouped && Sub->HasElemList()) return Compared;
  // The sub-parameter forms one item: its identity is the match, and the data info takes the
  // cell's element in place of its own.
  const TPelResElem* Cell = ResolveRef(C);
  // The copy is of the resolved cell element's class and is made for E's survey; the call returns
  // true even when Compared was false.
  std::unique_ptr<TPelResElem> Copy = Cell->ResClass().CreateFromElem(E->Survey, Cell);
  L.SetItem(Index, Copy.release());
  return true;
}

// Every element holding this pointer relies on the group's owner outliving it.
std::shared_ptr<TPelGroup> UnownedGroup(TPelGroup* Group) {
  // The aliasing constructor with an empty owner: a pointer that frees nothing.
  return std::shared_ptr<TPelGroup>(std::shared_ptr<TPelGroup>(), Group);
}

// ---- TPelResElemRef

TPelResElemRef::TPelResElemRef(TPelResElem* ATarget)
    : TPelResElem(ATarget ? ATarget->Survey : nullptr, ATarget ? ATarget->GetItemIndex() : -1,
                  nullptr),
      Target(ATarget) {
  // The base is built before this check, so a null target gives a base with no survey and item -1
  // before the throw.
  if (!Target) throw EListError("A result-element reference needs a target");
  Par = Target->GetPar();
}

void TPelResElemRef::Retarget(TPelResElem* ATarget) {
  if (!ATarget) throw EListError("A result-element reference needs a target");
  // Every field as the constructor leaves it: the reference's own flag arrays, group and
  // identity are never filled (its operations are the target's), and stay empty here.
  Target = ATarget;
  Survey = ATarget->Survey;
  ItemIndex = ATarget->GetItemIndex();
  Par = ATarget->GetPar();
  Res = nullptr;
  Calculated = false;
  Group.reset();
  Selected.clear();
  Missing.clear();
  SubParGUID = TGUID{};
}

// ---- TPelResElemList

// A cell asks its elements by class many times over in a table calculation: each item's class
// is read once, and a reference's target's once more.
TPelResElem* TPelResElemList::ResolvedOfClass(TObject* Item, const ClassInfo& Class) {
  if (!Item) return nullptr;
  static const ClassInfo& ElemClass = TPelResElem::StaticClass();
  static const ClassInfo& RefClass = TPelResElemRef::StaticClass();
  const ClassInfo& C = Item->ClassType();
  // An item that is not an element throws EListError, so one foreign object makes FindByClass and
  // CountByClass fail.
  if (!C.InheritsFrom(ElemClass))
    throw EListError("List item of class " + std::string(C.Name) + " where " + ElemClass.Name +
                     " is expected");
  auto* E = static_cast<TPelResElem*>(Item);
  if (C.InheritsFrom(RefClass)) {
    E = static_cast<TPelResElemRef*>(E)->Target;
    // A reference is tested by its target's class and never by its own; a null target gives null.
    return E && E->Is(Class) ? E : nullptr;
  }
  return C.InheritsFrom(Class) ? E : nullptr;
}

TPelResElem* TPelResElemList::FindByClass(const ClassInfo& Class) const {
  // Items are checked in list order, and the first match wins.
  for (TObject* Item : Raw())
    if (TPelResElem* E = ResolvedOfClass(Item, Class)) return E;
  return nullptr;
}

// Elements and references are both counted after resolving, so two references to one target count
// twice.
int TPelResElemList::CountByClass(const ClassInfo& Class) const {
  int N = 0;
  for (TObject* Item : Raw())
    if (ResolvedOfClass(Item, Class)) ++N;
  return N;
}

// ---- The registry

namespace {

// Function-local statics are created on first use, so registration made during start-up does not
// depend on the order in which static objects are initialised.
std::vector<const TPelResElemClass*>& ResClasses() {
  static std::vector<const TPelResElemClass*> List;
  return List;
}
std::mutex& ResClassesLock() {
  static std::mutex M;
  return M;
}

}  // namespace

void RegisterResClass(const TPelResElemClass& Class) {
  std::lock_guard<std::mutex> G(ResClassesLock());
  // Classes are compared by address, so registering the same record twice adds it only once.
  for (const TPelResElemClass* C : ResClasses())
    if (C == &Class) return;
  ResClasses().push_back(&Class);
}

const TPelResElemClass* FindResClassByBlockName(std::string_view Name) {
  std::lock_guard<std::mutex> G(ResClassesLock());
  // The outer loop puts all "dataInfo" names first: when one class's "chartData" name equals
  // another class's "dataInfo" name, the latter is found.
  for (bool Chart : {false, true})
    for (const TPelResElemClass* C : ResClasses())
      if (SameText(C->GetBlockName(Chart), Name)) return C;
  return nullptr;
}

std::vector<const TPelResElemClass*> RegisteredResClasses() {
  std::lock_guard<std::mutex> G(ResClassesLock());
  // A copy is returned so that callers iterate without holding the lock.
  return ResClasses();
}

const TPelResElemClass* ReadResElemBlockStart(TRixScanner& Scanner) {
  // The order is the same as in FindResClassByBlockName, with the scanner's match on each name in
  // place of SameText.
  for (bool Chart : {false, true})
    for (const TPelResElemClass* C : RegisteredResClasses())
      if (Scanner.ReadDefComplexStart(C->GetBlockName(Chart))) return C;
  return nullptr;
}

}  // namespace quin
