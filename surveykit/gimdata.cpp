/*
 * Builds the survey's data tree from the body of a data block and answers lookups on it. Read
 * walks the top level and hands each module to ReadModule, which recurses once per nested module,
 * and each question to ReadQuestion. Every object is appended to its parent before its own body is
 * read. FReadIDs collects the identifiers read so far so that duplicates are reported, and it is
 * emptied when Read ends. FindQuestion strips a survey qualifier and searches from Root; the grid
 * helpers walk the tree without recursion, and the tree-view methods show Root's children as
 * top-level nodes.
 */
#include "surveykit/gimdata.h"

#include <algorithm>
#include <functional>

#include "base/scopeguard.h"
#include "base/text.h"
#include "deflang/rixscanner.h"
#include "surveykit/mermessages.h"
#include "surveykit/mersurvey.h"

namespace quin {

QUIN_IMPLEMENT_CLASS(TGimData, TOrvObject)

TGimData::TGimData(TMerSurvey* ASurvey)
    : Root(NewInSurvey<TGimModule>(ASurvey, nullptr)), Survey(ASurvey) {}

void TGimData::Read(TRixScanner& Scanner, const TOrvTextPos&) {
  // The guard empties the index on every way out, an exception from the scanner included, so no
  // identifiers of a half-read block remain for a later Read.
  auto ClearAtEnd = OnScopeExit([&] { FReadIDs.Clear(); });
  FReadIDs.Clear();
  for (;;) {
    if (GimAtBlockEnd(Scanner)) return;
    if (Scanner.ReadDefComplexStart("module")) {
      auto M = NewInSurvey<TGimModule>(Survey, Root.get());
      TGimModule* P = static_cast<TGimModule*>(Root->AddChild(std::move(M)));
      ReadModule(Scanner, P, 1);
      continue;
    }
    if (Scanner.ReadDefComplexStart("question")) {
      ReadQuestion(Scanner, Root.get());
      continue;
    }
    // Nested blocks other than module and question are skipped whole rather than reported key by
    // key.
    if (Scanner.Token->Is<TRixTokenDefStart>()) {
      GimSkipBlock(Scanner);
      continue;
    }
    GimUnknownKey(Scanner);
  }
}

void TGimData::ReadQuestion(TRixScanner& Scanner, TGimModule* Parent) {
  auto Q = NewInSurvey<TGimQuestion>(Survey, Parent);
  TGimQuestion* P = static_cast<TGimQuestion*>(Parent->AddChild(std::move(Q)));
  P->Read(Scanner, &FReadIDs);
}

void TGimData::ReadModule(TRixScanner& Scanner, TGimModule* Module, int Depth) {
  auto Body = [&] {
    for (;;) {
      if (GimAtBlockEnd(Scanner)) return;
      if (Scanner.ReadDefComplexStart("module")) {
        // When GimSkipTooDeep reports true for the new depth, no module is created and reading
        // goes on with the next key.
        if (GimSkipTooDeep(Scanner, Depth + 1)) continue;
        auto M = NewInSurvey<TGimModule>(Survey, Module);
        TGimModule* P = static_cast<TGimModule*>(Module->AddChild(std::move(M)));
        ReadModule(Scanner, P, Depth + 1);
        continue;
      }
      if (Scanner.ReadDefComplexStart("question")) {
        ReadQuestion(Scanner, Module);
        continue;
      }
      if (Scanner.Token->Is<TRixTokenDefStart>()) {
        GimSkipBlock(Scanner);
        continue;
      }
      // Pos and OldID are taken before the key is read, so a duplicate is reported at the key's
      // start and the check runs only when this key changed the ID; the module is indexed even
      // when its ID is a duplicate.
      const TOrvTextPos Pos = Scanner.Token->StartPos;
      const std::string OldID = Module->ID;
      if (GimReadObjectText(Scanner, *Module, true)) {
        if (Module->ID != OldID) {
          if (FReadIDs.FindsOther(TGimModule::StaticClass(), Module, Module->ID))
            Scanner.AddMsgAt(TMerError_IDNotUnique, Pos);
          FReadIDs.Add(Module);
        }
        continue;
      }
      GimUnknownKey(Scanner);
    }
  };
  auto Close = [&] {
    // A module without a name is reported at the end of its last token.
    if (Module->Name.empty()) Scanner.AddMsgAt(TMerError_NameNotDefined, Scanner.LastTokenEnd());
  };
  GimReadAndClose(Body, Close);
}

namespace {
bool EndsWithText(std::string_view S, std::string_view End) {
  return S.size() >= End.size() && SameText(S.substr(S.size() - End.size()), End);
}
}  // namespace

TGimQuestion* TGimData::FindQuestion(std::string_view QualifiedID, bool RaiseIfOtherSurvey) const {
  const std::string SID = Survey && Survey->Info ? Survey->Info->ID : std::string();
  const std::string NS = Survey && Survey->Info ? Survey->Info->Namespace : std::string();
  std::string_view QID = QualifiedID;
  // Exactly two '@' select this form: for "q1@s1@ns", Mid and Last are the positions of the two
  // '@', "ns" is compared with the namespace and "s1" with the survey ID, and "q1" is searched
  // even when they differ and no exception is asked for. One or three '@' fall through to the
  // dotted form.
  if (std::count(QualifiedID.begin(), QualifiedID.end(), '@') == 2) {
    const size_t Last = QualifiedID.rfind('@');
    const size_t Mid = QualifiedID.rfind('@', Last - 1);
    const bool Same = SameText(QualifiedID.substr(Last + 1), NS) &&
                      SameText(QualifiedID.substr(Mid + 1, Last - Mid - 1), SID);
    if (!Same && RaiseIfOtherSurvey) throw EGimWrongSurveyException();
    QID = QualifiedID.substr(0, Mid);
  } else if (!NS.empty() && EndsWithText(QualifiedID, "." + NS)) {
    QID = QualifiedID.substr(0, QualifiedID.size() - NS.size() - 1);
    if (!SID.empty() && EndsWithText(QID, "." + SID))
      QID = QID.substr(0, QID.size() - SID.size() - 1);
    else if (RaiseIfOtherSurvey)
      throw EGimWrongSurveyException();
  }
  // Root's search matches the class or a derived one and the ID without regard to case, depth
  // first.
  return As<TGimQuestion>(Root->FindObject(TGimQuestion::StaticClass(), QID));
}

namespace {

// The grid questions below Node (Node included) in tree order, each passed to Found until it
// returns false. Iterative: the depth of the tree never reaches the stack.
void ForEachGridQuestion(TGimSimpleDataObject* Node,
                         const std::function<bool(TGimQuestion*)>& Found) {
  if (!Node) return;
  std::vector<TGimSimpleDataObject*> Stack{Node};
  while (!Stack.empty()) {
    TGimSimpleDataObject* O = Stack.back();
    Stack.pop_back();
    // Found returning false ends the walk at once.
    if (auto* Q = As<TGimQuestion>(O); Q && Q->IsGrid() && !Found(Q)) return;
    // Children are pushed last-first so the first child is popped next, giving tree order;
    // questions are never descended into. ChildCount makes pending children, which is why stopping
    // early spares later modules.
    if (auto* D = As<TGimDataObject>(O); D && !As<TGimQuestion>(O))
      for (int I = D->ChildCount(); I-- > 0;) Stack.push_back(D->Child(I));
  }
}

}  // namespace

void TGimData::CollectGridQuestions(TOrvObjectList& List, TGimSimpleDataObject* Node) const {
  ForEachGridQuestion(Node, [&](TGimQuestion* Q) {
    List.Add(Q);
    return true;
  });
}

TGimQuestion* TGimData::FirstGridQuestion(TGimSimpleDataObject* Node) const {
  TGimQuestion* First = nullptr;
  ForEachGridQuestion(Node, [&](TGimQuestion* Q) {
    First = Q;
    return false;
  });
  return First;
}

void TGimData::AddToTreeView(TGimTreeView& Tree, TGimCheckState State) {
  // Root gets no node of its own: each of its children becomes a top-level node.
  for (int I = 0; I < Root->ChildCount(); ++I) Root->Child(I)->AddToTreeView(Tree, nullptr, State);
}

void TGimData::AddToTreeViewSelected(TGimTreeView& Tree, const TOrvObjectList& Selection,
                                     bool WholeIfSelected, TGimCheckState State) {
  for (int I = 0; I < Root->ChildCount(); ++I)
    Root->Child(I)->AddToTreeViewSelected(Tree, nullptr, WholeIfSelected, State, Selection);
}

}  // namespace quin
