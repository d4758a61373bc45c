/*
 * Builds a tree of parsed definition nodes, searches it, and writes it back out as indented text.
 * Simple nodes hold a key and a list of values. Complex nodes hold child nodes, an optional target
 * object, and the tokens that open and close their block. A node created with a parent is added to
 * the parent's Children list, and its level is the parent's level plus one; a node with no parent
 * has level 0.
 */
#include "deflang/rixnodes.h"

#include "base/orvstrings.h"
#include "base/text.h"

namespace quin {

QUIN_IMPLEMENT_CLASS(TRixNodeList, TOrvObjectList)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TRixNode, TObject)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TRixNodeSimple, TRixNode)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TRixNodeComplex, TRixNode)

TRixNode::TRixNode(TRixNodeComplex* AParent, TRixDef* ADef, const TOrvToken* AKeyToken)
    : FParent(AParent),
      FDef(ADef),
      FKeyToken(AKeyToken ? CopyOf(*AKeyToken) : nullptr),
      FLevel(AParent ? AParent->Level() + 1 : 0) {}

TRixNode::~TRixNode() = default;

// ---- TRixNodeSimple

TRixNodeSimple* TRixNodeSimple::Create(TRixNodeComplex* AParent, TRixDef* ADef,
                                       const TOrvToken* AKeyToken) {
  // The node stays in the unique_ptr until the parent's Children list takes it; with no parent,
  // the caller gets the only pointer to it.
  std::unique_ptr<TRixNodeSimple> Node(new TRixNodeSimple(AParent, ADef, AKeyToken));
  TRixNodeSimple* P = Node.get();
  if (AParent) AParent->Children().Add(Node.release());
  return P;
}

// Writes one line indented two spaces per level; for example, Indent 1 with key x and values a and
// b gives "  x=a,b;", and a node without a key starts at "=".
void TRixNodeSimple::WriteText(std::vector<std::string>& Lines, int Indent) const {
  std::string Line = Spaces(2 * Indent);
  if (KeyToken()) Line += KeyToken()->GetText();
  Line += '=';
  for (int I = 0; I < FValues.Count(); ++I) {
    if (I > 0) Line += ',';
    Line += FValues[I]->GetText();
  }
  Line += ';';
  Lines.push_back(std::move(Line));
}

// ---- TRixNodeComplex

TRixNodeComplex* TRixNodeComplex::Create(TRixNodeComplex* AParent, TRixDef* ADef,
                                         const TOrvToken* ADefToken, const TOrvToken* AKeyToken,
                                         TObject* ATarget) {
  std::unique_ptr<TRixNodeComplex> Node(new TRixNodeComplex(AParent, ADef, AKeyToken));
  if (ADefToken) Node->FDefToken = CopyOf(*ADefToken);
  Node->FTarget = ATarget;
  TRixNodeComplex* P = Node.get();
  if (AParent) AParent->Children().Add(Node.release());
  return P;
}

std::unique_ptr<TRixNodeComplex> TRixNodeComplex::CreateRoot(TRixDef* ADef, TObject* ATarget) {
  std::unique_ptr<TRixNodeComplex> Node(new TRixNodeComplex(nullptr, ADef, nullptr));
  Node->FTarget = ATarget;
  return Node;
}

// A block writes its def token and key, then its children one level deeper, then a closing line
// made of the end token and the separator when either one is present.
void TRixNodeComplex::WriteText(std::vector<std::string>& Lines, int Indent) const {
  // The root has no "def" line of its own: its children stand at Indent.
  const bool Block = FDefToken != nullptr;
  if (Block)
    Lines.push_back(Spaces(2 * Indent) + FDefToken->GetText() + " " +
                    (KeyToken() ? KeyToken()->GetText() : std::string()));
  for (int I = 0; I < FChildren.Count(); ++I)
    FChildren[I]->WriteText(Lines, Block ? Indent + 1 : Indent);
  if (Block && (FEndToken || SepToken()))
    Lines.push_back(Spaces(2 * Indent) + (FEndToken ? FEndToken->GetText() : std::string()) +
                    (SepToken() ? SepToken()->GetText() : std::string()));
}

// Occurrence 0 returns the first child whose key matches by SameText, 1 returns the second, and so
// on; a negative value acts as 0, and children without a key are skipped.
TRixNode* TRixNodeComplex::FindChild(std::string_view Key, int Occurrence) const {
  for (int I = 0; I < FChildren.Count(); ++I) {
    TRixNode* C = FChildren[I];
    if (C->KeyToken() && SameText(C->KeyToken()->GetText(), Key)) {
      if (Occurrence <= 0) return C;
      --Occurrence;
    }
  }
  return nullptr;
}

// All direct children are checked before any subtree is searched, so a direct match wins over a
// deeper one; a null Obj finds nothing.
TRixNodeComplex* TRixNodeComplex::FindObjectNode(const TObject* Obj, bool Deep) const {
  if (!Obj) return nullptr;
  for (int I = 0; I < FChildren.Count(); ++I)
    if (auto* C = As<TRixNodeComplex>(FChildren[I]))
      if (C->FTarget == Obj) return C;
  if (Deep)
    for (int I = 0; I < FChildren.Count(); ++I)
      if (auto* C = As<TRixNodeComplex>(FChildren[I]))
        if (TRixNodeComplex* Found = C->FindObjectNode(Obj, true)) return Found;
  return nullptr;
}

// Out-of-range indexes, negative ones included, give nullptr.
TRixNode* TRixNodeComplex::DefNode(int Index) const {
  return Index >= 0 && static_cast<size_t>(Index) < FDefNodes.size() ? FDefNodes[Index] : nullptr;
}

// Grows the table with null slots as needed; for example, Index 3 on an empty table gives four
// slots; the first node noted for an index is kept and later ones are ignored.
void TRixNodeComplex::NoteDefNode(int Index, TRixNode* Node) {
  if (Index < 0) return;
  if (static_cast<size_t>(Index) >= FDefNodes.size()) FDefNodes.resize(Index + 1, nullptr);
  if (!FDefNodes[Index]) FDefNodes[Index] = Node;
}

}  // namespace quin
