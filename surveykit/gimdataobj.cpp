/*
 * Implements the survey data objects and a plain view model they fill themselves into. A simple
 * object holds its texts, translated through its survey when read, and builds full names by
 * climbing its owners. A data object adds an owned child list whose children the survey may make
 * on first access through ChildList, ChildCount or Child. A module always has a child list and
 * adds recursive selection, tree display and class-based collection. Views receive objects only
 * through AddItem, AddChild and SetState, so TGimViewModel or a host's own controls can stand
 * behind them.
 */
#include "surveykit/gimdataobj.h"

#include "base/langmanager.h"
#include "base/properties.h"
#include "base/text.h"
#include "surveykit/mersurvey.h"

namespace quin {

namespace {

// The cast to unsigned char keeps bytes of 0x80 and above from counting as blanks; every control
// character and the space are cut from both ends, so "  ab\n" becomes "ab" and an all-blank string
// becomes empty.
std::string Trimmed(const std::string& S) {
  size_t B = 0;
  size_t E = S.size();
  while (B < E && static_cast<unsigned char>(S[B]) <= ' ') ++B;
  while (E > B && static_cast<unsigned char>(S[E - 1]) <= ' ') --E;
  return S.substr(B, E - B);
}

void DescribeSimpleDataObject(TPropTableBuilder<TGimSimpleDataObject>& P) {
  // Registers the four texts as properties named after their fields.
  P.Text("ID", &TGimSimpleDataObject::ID);
  P.Text("Info", &TGimSimpleDataObject::Info);
  P.Text("Name", &TGimSimpleDataObject::Name);
  P.Text("Nick", &TGimSimpleDataObject::Nick);
}

}  // namespace

QUIN_IMPLEMENT_CLASS_WITH_PROPS(TGimSimpleDataObject, TOrvPersistent, DescribeSimpleDataObject)
QUIN_IMPLEMENT_CLASS(TGimDataObject, TGimSimpleDataObject)
QUIN_IMPLEMENT_CLASS(TGimDataObjectList, TOrvObjectList)
QUIN_IMPLEMENT_CLASS(TGimModule, TGimDataObject)

// ---- View model

void TGimViewModel::AddItem(const std::string& Caption, TGimSimpleDataObject* Obj) {
  Items.push_back({Caption, Obj});
}

TGimViewNode* TGimViewModel::AddChild(TGimViewNode* Parent, const std::string& Caption,
                                      TGimSimpleDataObject* Obj, int ImageIndex) {
  auto N = std::make_unique<TNode>();
  N->Caption = Caption;
  N->Obj = Obj;
  N->ImageIndex = ImageIndex;
  // The node lives on the heap, so the returned pointer stays valid when a vector of nodes grows.
  TNode* Raw = N.get();
  // A null Parent, or a handle of some other view, makes the node a root.
  if (auto* P = dynamic_cast<TNode*>(Parent))
    P->Children.push_back(std::move(N));
  else
    Roots.push_back(std::move(N));
  return Raw;
}

void TGimViewModel::SetState(TGimViewNode* Node, TGimCheckState State) {
  // Handles that are no TNode of this model, null included, are ignored.
  if (auto* N = dynamic_cast<TNode*>(Node)) N->State = State;
}

// ---- TGimSimpleDataObject

TGimSimpleDataObject::TGimSimpleDataObject(const TGimSimpleDataObject& Source)
    : TOrvPersistent(Source),
      ID(Source.ID),
      Info(Source.Info),
      Name(Source.Name),
      Nick(Source.Nick),
      Survey(Source.Survey) {}

std::string TGimSimpleDataObject::SurveyText(const std::string& Text) const {
  const TOrvLangManager* M = SurveyLangManager(Survey);
  return M ? M->Translate(Text) : Text;
}

std::string TGimSimpleDataObject::GetID() const { return ID; }
// Translation comes first, so it is the translated text that gets trimmed.
std::string TGimSimpleDataObject::GetInfo() const { return Trimmed(SurveyText(Info)); }
std::string TGimSimpleDataObject::GetName() const { return SurveyText(Name); }
std::string TGimSimpleDataObject::GetNick() const { return SurveyText(Nick); }

std::string TGimSimpleDataObject::FullText(bool Nicks) const {
  std::string Text = Nicks ? GetNick() : GetName();
  const TGimSimpleDataObject* Cur = this;
  // The flag is read on the object below each owner: a question "Q" with NameWithOwners under
  // module "Diet" whose own flag is clear yields "Diet > Q" and stops there. A HiddenInPath owner
  // adds nothing, but the climb still passes through it when its own flag is set.
  while (Cur->NameWithOwners && Cur->Owner) {
    // The climb ends at an owner that is no survey object (the survey itself).
    const auto* Up = As<TGimSimpleDataObject>(Cur->Owner);
    if (!Up) break;
    Cur = Up;
    if (!Cur->HiddenInPath) Text.insert(0, (Nicks ? Cur->GetNick() : Cur->GetName()) + " > ");
  }
  return Text;
}

std::string TGimSimpleDataObject::GetFullName() const { return FullText(false); }
std::string TGimSimpleDataObject::GetFullNick() const { return FullText(true); }

void TGimSimpleDataObject::CreateInSurvey(TMerSurvey* ASurvey, TOrvPersistent* AParent) {
  Owner = AParent;
  Survey = ASurvey;
}

void TGimSimpleDataObject::AddToListView(TGimListView& View) { View.AddItem(GetName(), this); }

TGimViewNode* TGimSimpleDataObject::AddToTreeView(TGimTreeView& Tree, TGimViewNode* ParentNode,
                                                  TGimCheckState State) {
  TGimViewNode* N = Tree.AddChild(ParentNode, GetName(), this, ImageIndex());
  Tree.SetState(N, State);
  return N;
}

TGimViewNode* TGimSimpleDataObject::AddToTreeViewSelected(TGimTreeView& Tree,
                                                          TGimViewNode* ParentNode,
                                                          bool WholeIfSelected,
                                                          TGimCheckState State,
                                                          const TOrvObjectList& Selection) {
  // WholeIfSelected makes no difference for an object without children.
  if (!IsSelected(Selection)) return nullptr;
  return AddToTreeView(Tree, ParentNode, State);
}

bool TGimSimpleDataObject::IsInSelection(const TOrvObjectList& Selection) const {
  return IsSelected(Selection);
}

TGimSimpleDataObject* TGimSimpleDataObject::FindObject(const ClassInfo& ObjClass,
                                                       std::string_view AID) {
  // GetID is virtual, so a subclass's own identifier is the one compared.
  return Is(ObjClass) && SameText(GetID(), AID) ? this : nullptr;
}

// ---- TGimDataObject

TGimDataObject::TGimDataObject(const TGimDataObject& Source) : TGimSimpleDataObject(Source) {
  // ChildList makes the source's pending children first, so the copy, whose mark starts clear,
  // receives them as made children.
  if (const TGimDataObjectList* L = Source.ChildList()) {
    FChildren.reset(static_cast<TGimDataObjectList*>(L->CreateCopy().release()));
    // Each copied child gets the copy as owner, so full names and owner climbs stay within the new
    // tree.
    for (int I = 0; I < FChildren->Count(); ++I) FChildren->GetItem(I)->Owner = this;
  }
}

void TGimDataObject::SetChildList(std::unique_ptr<TGimDataObjectList> List) {
  FChildren = std::move(List);
}

TGimSimpleDataObject* TGimDataObject::AddChild(std::unique_ptr<TGimSimpleDataObject> Obj) {
  // The list is created as owning; FChildren is used directly so a child maker appending through
  // here does not start making again.
  if (!FChildren) FChildren = std::make_unique<TGimDataObjectList>(true);
  Obj->Owner = this;
  return FChildren->Add(std::move(Obj));
}

void TGimDataObject::MakeChildrenNow() const {
  // Data objects are never made const: only the children are made here.
  auto& Self = const_cast<TGimDataObject&>(*this);
  // Without a survey nothing can make the children: the mark is only cleared so later accesses do
  // not try again.
  if (Survey)
    Survey->MakeChildren(Self);
  else
    Self.ChildrenMade();
}

void TGimDataObject::AddToListView(TGimListView& View) {
  TGimSimpleDataObject::AddToListView(View);
  // The object comes before its children, depth first.
  for (int I = 0; I < ChildCount(); ++I) Child(I)->AddToListView(View);
}

TGimViewNode* TGimDataObject::AddToTreeView(TGimTreeView& Tree, TGimViewNode* ParentNode,
                                            TGimCheckState State) {
  TGimViewNode* N = TGimSimpleDataObject::AddToTreeView(Tree, ParentNode, State);
  if (ParentNode) Tree.SetState(N, State);
  return N;
}

TGimSimpleDataObject* TGimDataObject::FindObject(const ClassInfo& ObjClass, std::string_view AID) {
  // Every ChildCount and Child call on the way makes pending children, so one search can make a
  // whole subtree.
  if (TGimSimpleDataObject* Self = TGimSimpleDataObject::FindObject(ObjClass, AID)) return Self;
  for (int I = 0; I < ChildCount(); ++I)
    if (TGimSimpleDataObject* Found = Child(I)->FindObject(ObjClass, AID)) return Found;
  return nullptr;
}

// ---- TGimModule

void TGimModule::CreateInSurvey(TMerSurvey* ASurvey, TOrvPersistent* AParent) {
  TGimDataObject::CreateInSurvey(ASurvey, AParent);
  // A module created in a survey thus always has a list, which Child relies on since it does not
  // check for one.
  if (!ChildList()) SetChildList(std::make_unique<TGimDataObjectList>(true));
}

TGimViewNode* TGimModule::AddToTreeView(TGimTreeView& Tree, TGimViewNode* ParentNode,
                                        TGimCheckState State) {
  TGimViewNode* N = Tree.AddChild(ParentNode, GetName(), this, 0);
  // Children are added below the new node before its state is set.
  for (int I = 0; I < ChildCount(); ++I) Child(I)->AddToTreeView(Tree, N, State);
  Tree.SetState(N, State);
  return N;
}

TGimViewNode* TGimModule::AddToTreeViewSelected(TGimTreeView& Tree, TGimViewNode* ParentNode,
                                                bool WholeIfSelected, TGimCheckState State,
                                                const TOrvObjectList& Selection) {
  // Traced cases: selected with WholeIfSelected gives the whole subtree; selected without it gives
  // the node and only what is selected below, possibly nothing; unselected gives the node only
  // when something below is selected. A partially shown node gets no state set.
  const bool Selected = IsSelected(Selection);
  if (WholeIfSelected && Selected) return AddToTreeView(Tree, ParentNode, State);
  if ((!Selected || WholeIfSelected) && !IsInSelection(Selection)) return nullptr;
  TGimViewNode* N = Tree.AddChild(ParentNode, GetName(), this, 0);
  for (int I = 0; I < ChildCount(); ++I)
    Child(I)->AddToTreeViewSelected(Tree, N, WholeIfSelected, State, Selection);
  return N;
}

bool TGimModule::IsInSelection(const TOrvObjectList& Selection) const {
  for (int I = 0; I < ChildCount(); ++I) {
    const TGimSimpleDataObject* C = Child(I);
    // IsInSelection is virtual, so modules below recurse and other objects answer with IsSelected
    // again.
    if (C->IsSelected(Selection) || C->IsInSelection(Selection)) return true;
  }
  return false;
}

void TGimModule::CollectObjects(const ClassInfo& ObjClass, bool WithDescendants,
                                std::unique_ptr<TGimDataObjectList>& List) const {
  if (!List) List = std::make_unique<TGimDataObjectList>(false);
  for (int I = 0; I < ChildCount(); ++I) {
    TGimSimpleDataObject* C = Child(I);
    // Only modules that do not match are descended into; other non-matching objects are passed
    // over with whatever children they have.
    const bool Match = WithDescendants ? C->Is(ObjClass) : C->IsExactly(ObjClass);
    if (Match)
      List->Add(C);
    else if (const auto* M = As<TGimModule>(C))
      M->CollectObjects(ObjClass, WithDescendants, List);
  }
}

}  // namespace quin
