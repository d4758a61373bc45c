/*
 * Implements a schema of definitions that drives a recursive-descent reader for a block-structured
 * text language and can also print that language's grammar. Simple definitions read "key = value
 * ;" statements for several value kinds (identifier, integer, boolean, strings, enumeration,
 * date). Each value is checked, recorded as tokens in a syntax node, and stored into a target
 * object property found by name. Complex definitions read "def key … end ;" blocks. For each block
 * they create or reuse a target object through the class registry, inherit flagged properties from
 * the owner chain, dispatch each instruction to a child definition by upper-case key, and check
 * order, repetition and mandatory keys. Prepare must run before any Parse, because it hands the
 * scanner, language manager and strict flag down the tree. Errors go to the scanner's message
 * list, and reading resumes after them.
 */
#include "deflang/rixdefs.h"

#include <unordered_set>

#include "base/format.h"
#include "base/orvdates.h"
#include "base/orvstrings.h"
#include "base/properties.h"
#include "base/text.h"

namespace quin {

// Registers each definition type against its base class; TRixDefList is the only one not marked
// abstract.
QUIN_IMPLEMENT_ABSTRACT_CLASS(TRixDef, TObject)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TRixDefSimple, TRixDef)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TRixDefSimpleIdentifier, TRixDefSimple)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TRixDefSimpleInteger, TRixDefSimple)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TRixDefSimpleBoolean, TRixDefSimpleInteger)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TRixDefSimpleStringLong, TRixDefSimple)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TRixDefSimpleStringShort, TRixDefSimpleStringLong)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TRixDefSimpleEnum, TRixDefSimple)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TRixDefSimpleDate, TRixDefSimple)
QUIN_IMPLEMENT_CLASS(TRixDefList, TOrvObjectList)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TRixDefComplex, TRixDef)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TRixDefRoot, TRixDefComplex)

const TOrvMsgClass TRixMsgError_IncorrectOrder{
    "TRixMsgError_IncorrectOrder", &TOrvMsgKind_Error,
    "<PLK>Nieprawidłowa kolejność (powinna być zamieniona z \"%s\").<ENU>Incorrect order "
    "(should be exchanged with \"%s\")."};
// Reported by ParseFound when a once-only key repeats, and by ParseList when a unique list holds
// the same element twice, compared in upper case.
const TOrvMsgClass TRixMsgError_UniqueKeyRepeated{
    "TRixMsgError_UniqueKeyRepeated", &TOrvMsgKind_Error,
    "<PLK>Definicja powtórzona.<ENU>Definition repeated."};
// CheckMandatory fills %s with the omitted key in lower case, and reports only the first omitted
// key per block.
const TOrvMsgClass TRixMsgError_MandatoryDefOmitted{
    "TRixMsgError_MandatoryDefOmitted", &TOrvMsgKind_Error,
    "<PLK>Brak obowiązkowej definicji \"%s\".<ENU>Mandatory definition \"%s\" omitted."};
// Raised by the date reader when fewer than three parts were read or TryEncodeDate rejects them.
const TOrvMsgClass TRixMsgError_InvalidDate{"TRixMsgError_InvalidDate", &TOrvMsgKind_Error,
                                            "<PLK>Nieprawidłowa data.<ENU>Invalid date."};
// Raised when the parent node's level has reached RixMaxBlockDepth; the whole block is then
// skipped.
const TOrvMsgClass TRixMsgError_DefNestedTooDeep{
    "TRixMsgError_DefNestedTooDeep", &TOrvMsgKind_Error,
    "<PLK>Zbyt głębokie zagnieżdżenie definicji.<ENU>Definitions nested too deeply."};

namespace RixParserText {
// Each text is converted with Cp1250 once, on its first call, and the same string object is
// returned on every later call.
#define QUIN_RIX_TEXT(Name, Utf8)                 \
  const std::string& Name() {                     \
    static const std::string Text = Cp1250(Utf8); \
    return Text;                                  \
  }
QUIN_RIX_TEXT(MissingListElement, "<PLK>Brak elementu listy.<ENU>Missing list element.")
QUIN_RIX_TEXT(InvalidListElementType,
              "<PLK>Nieprawidłowy typ elementu listy.<ENU>Invalid list element type.")
QUIN_RIX_TEXT(MissingElement, "<PLK>Brak elementu.<ENU>Missing element.")
QUIN_RIX_TEXT(InvalidElementType, "<PLK>Nieprawidłowy typ elementu.<ENU>Invalid element type.")
QUIN_RIX_TEXT(MissingParameter, "<PLK>Brak parametru.<ENU>Missing parameter.")
QUIN_RIX_TEXT(InvalidParameterType, "<PLK>Nieprawidłowy typ parametru.<ENU>Invalid parameter type.")
QUIN_RIX_TEXT(InvalidValue, "<PLK>Nieprawidłowa wartość.<ENU>Invalid value.")
QUIN_RIX_TEXT(EmptyOrBlankInAnyLanguage,
              "<PLK>Tekst w tym miejscu nie może być pusty lub składać się tylko ze znaków "
              "białych dla żadnego z języków.<ENU>Empty or blanks only strings are not allowed "
              "here in any of the languages.")
QUIN_RIX_TEXT(EmptyOrBlank,
              "<PLK>Tekst w tym miejscu nie może być pusty lub składać się tylko ze znaków "
              "białych.<ENU>Empty or blanks only strings are not allowed here.")
QUIN_RIX_TEXT(EmptyInAnyLanguage,
              "<PLK>Tekst w tym miejscu nie może być pusty w żadnym z języków.<ENU>Empty "
              "strings are not allowed here in any of the languages.")
QUIN_RIX_TEXT(Empty,
              "<PLK>Tekst w tym miejscu nie może być pusty.<ENU>Empty strings are not allowed "
              "here.")
QUIN_RIX_TEXT(ValueAlreadySet,
              "<PLK>Definicja niepotrzebna - wynika z definicji wcześniejszych.<ENU>Definition "
              "not needed - value already set based on earlier definitions.")
#undef QUIN_RIX_TEXT
}  // namespace RixParserText

namespace {

// A property setter refused the value read.
class ERixInvalidValue : public EOrvException {
 public:
  // Carries the invalid-value text, so SafeApply can turn a refused property value into a reading
  // error at the value's token.
  ERixInvalidValue() : EOrvException(RixParserText::InvalidValue()) {}
};

// Stores Text into the scalar property P of Obj; false when the property refuses it.
bool SetPropText(TObject& Obj, const TPropInfo& P, std::string_view Text) {
  // Setters are tried in the order text, integer, float, and the first one present decides. For
  // example, "12" sent to a property with only an integer setter goes through TryStrToInt64 and
  // then SetInt.
  if (P.SetText) return P.SetText(Obj, Text);
  if (P.SetInt) {
    long long V = 0;
    // Fails both on text that is not an integer and on a number the setter refuses.
    return TryStrToInt64(Text, V) && P.SetInt(Obj, V);
  }
  if (P.SetFloat) {
    double V = 0;
    // The float setter returns nothing, so success is assumed once the text parses as a number.
    if (!TryStrToFloat(Text, V, TFormatSettings{})) return false;
    P.SetFloat(Obj, V);
    return true;
  }
  // A scalar property with no usable setter counts as a refusal.
  return false;
}

// The scalar property Name of Obj set from text; nothing when Obj has no such property.
void SetPropertyText(TObject& Obj, std::string_view Name, std::string_view Text) {
  // A missing or non-scalar property is ignored, so the value is read but not stored; only a
  // refused value throws.
  const TPropInfo* P = FindProperty(Obj, Name);
  if (!P || !P->IsScalar()) return;
  if (!SetPropText(Obj, *P, Text)) throw ERixInvalidValue();
}

void SetPropertyInt(TObject& Obj, std::string_view Name, int64_t Value) {
  const TPropInfo* P = FindProperty(Obj, Name);
  if (!P || !P->IsScalar()) return;
  // Prefers the integer setter; otherwise the number is formatted and goes through the text path,
  // so 7 arrives as "7".
  const bool Ok = P->SetInt ? P->SetInt(Obj, Value) : SetPropText(Obj, *P, IntToStr(Value));
  if (!Ok) throw ERixInvalidValue();
}

// A value added to the string-list property Name + "List"; false when there is none.
bool AddToStringList(TObject& Obj, std::string_view Name, const std::string& Value) {
  // A property named "Item" is looked up as "ItemList", and it must be a string list with a
  // getter.
  const TPropInfo* P = FindProperty(Obj, std::string(Name) + "List");
  if (!P || P->Kind != TPropKind::StringList || !P->GetStringList) return false;
  // Returns true even when the getter yields no list, so callers do not fall back to the scalar
  // property.
  if (std::vector<std::string>* L = P->GetStringList(Obj)) L->push_back(Value);
  return true;
}

// The property Theirs of From copied into the property Mine of To (the object inheriting).
void CopyProperty(const TObject& From, const TPropInfo& Theirs, TObject& To,
                  const TPropInfo& Mine) {
  // Only persistent object classes are copied. The source object is copied with CreateCopy; when
  // the source holds none, a new instance of the declared class is created if it has a factory.
  if (Mine.Kind == TPropKind::Object) {
    if (Theirs.Kind != TPropKind::Object || !Mine.SetObject || !Mine.ObjectClass ||
        !Mine.ObjectClass->InheritsFrom(TOrvPersistent::StaticClass()))
      return;
    const auto* Source = As<TOrvPersistent>(Theirs.GetObject ? Theirs.GetObject(From) : nullptr);
    std::unique_ptr<TObject> Copy;
    if (Source) {
      std::unique_ptr<TOrvObject> C = Source->CreateCopy();
      // The copy is owned by the inheriting object, so its own owner chain leads to To.
      if (auto* P = As<TOrvPersistent>(C.get())) P->Owner = As<TOrvPersistent>(&To);
      Copy = std::move(C);
    } else if (Mine.ObjectClass->Factory) {
      Copy = Mine.ObjectClass->Create(&To);
    }
    if (Copy) Mine.SetObject(To, std::move(Copy));
    return;
  }
  if (Mine.Kind == TPropKind::StringList) {
    if (Theirs.Kind != TPropKind::StringList || !Mine.GetStringList || !Theirs.GetStringList)
      return;
    auto* Src = Theirs.GetStringList(const_cast<TObject&>(From));
    auto* Dst = Mine.GetStringList(To);
    // The destination list is replaced as a whole, not merged.
    if (Src && Dst) *Dst = *Src;
    return;
  }
  if (!Mine.IsScalar() || !Theirs.IsScalar()) return;
  // Numeric values copy directly, float before integer; text is the fallback, and a refusal there
  // is ignored.
  if (Mine.SetFloat && Theirs.GetFloat) {
    Mine.SetFloat(To, Theirs.GetFloat(From));
  } else if (Mine.SetInt && Theirs.GetInt) {
    Mine.SetInt(To, Theirs.GetInt(From));
  } else if (Theirs.GetText) {
    SetPropText(To, Mine, Theirs.GetText(From));
  }
}

// Element readers stop at these tokens instead of consuming them, so a missing ";" does not eat
// the start or end of a block.
bool IsBlockBoundary(const TOrvToken& T) {
  return T.Is<TRixTokenDefStart>() || T.Is<TRixTokenDefEnd>() || T.Is<TOrvTokenEOF>();
}

}  // namespace

// ---- TRixDef

TRixDef::TRixDef(std::string_view AKey, TRixDefFlags AFlags, std::string_view APropName)
    : Flags(AFlags), PropName(APropName), Key(AKey), UpperKey(UpperCase(AKey)) {}

// Must run before Parse, since every read and every message goes through Scanner. The language
// manager is held through a pointer to a pointer, so a manager that is replaced later is still
// seen.
void TRixDef::Prepare(TOrvLangManager* const* ALangManager, TRixScanner* AScanner, bool AStrict) {
  LangManager = ALangManager;
  Scanner = AScanner;
  Strict = AStrict;
}

// Both report through the scanner at the given position, with the text passed as given.
void TRixDef::AddError(const TOrvTextPos& At, const std::string& Template) const {
  Scanner->AddMsgText(At, TOrvMsgKind_Error(), Template);
}

void TRixDef::AddWarning(const TOrvTextPos& At, const std::string& Template) const {
  Scanner->AddMsgText(At, TOrvMsgKind_Warning(), Template);
}

// ---- TRixDefSimple

TRixDefSimple::TRixDefSimple(std::string_view AKey, TRixDefFlags AFlags, std::string_view APropName)
    : TRixDef(AKey, AFlags, APropName) {}

// Default storage: the token text goes to the scalar property named by GetPropName; value kinds
// override this.
void TRixDefSimple::ApplyValue(TObject& Target, const TOrvToken& Token) {
  SetPropertyText(Target, GetPropName(), Token.GetText());
}

// Runs after ParseFound has consumed the key. The node is created before the value is read, so the
// tree keeps the key even when the value is wrong, and OnParsed runs in every case.
void TRixDefSimple::Parse(TObject* Target, TRixNodeComplex* ParentNode, const TOrvToken& KeyToken) {
  TRixNodeSimple* Node = TRixNodeSimple::Create(ParentNode, this, &KeyToken);
  if (OnParseStart) OnParseStart(Node, Target);
  // This is the token the grammar prints as "="; when it is missing, the value is not read.
  if (Scanner->Expect(TRixTokenDefSimple::StaticClass(), TRixMsgError_DefSimpleExpected, true)) {
    Node->SetDefSimpleToken(*Scanner->PrevToken);
    ParseValue(Target, Node);
    // PrevToken is the terminator only when the value reader consumed one, and only then is it
    // recorded on the node.
    if (Scanner->PrevToken && Scanner->PrevToken->Is<TRixTokenInstrSep>())
      Node->SetSepToken(*Scanner->PrevToken);
  }
  if (OnParsed) OnParsed(Node, Target);
}

// Turns exceptions from storing a value into errors at the token, so reading goes on. Fatal
// message-list errors still propagate, and an exception without arguments is reported by its
// template instead of its formatted message.
void TRixDefSimple::SafeApply(const TOrvToken& Token, const std::function<void()>& Apply) const {
  try {
    Apply();
  } catch (const EMsgList_FatalError&) {
    throw;  // the message list has stopped the reading
  } catch (const EOrvException& E) {
    AddError(Token.StartPos, E.Args.empty() ? E.Template : E.Message);
  } catch (const std::exception& E) {
    AddError(Token.StartPos, E.what());
  }
}

// Order is check, record, store. A rejected value is never added to the node. With a null Target
// the node tree is still built, and a deprecated definition keeps the value in the tree but only
// warns.
void TRixDefSimple::TakeValue(TObject* Target, TRixNodeSimple* Node, const TOrvToken& Token) {
  if (!CheckValue(Token)) return;
  Node->AddValue(Token);
  if (!Target) return;
  if (Has(rdfDeprecated)) {
    Scanner->AddMsgAt(TRixWarning_Ignored, Token.StartPos);
    return;
  }
  SafeApply(Token, [&] { ApplyValue(*Target, Token); });
}

void TRixDefSimple::ParseValue(TObject* Target, TRixNodeSimple* Node) {
  if (Has(rdfList))
    ParseList(Target, Node);
  else
    ParseSingle(Target, Node);
}

// Three cases: a token of ValueClass is taken with its optional parameter; a bare terminator is a
// missing value; anything else is an error, and one token is skipped unless it is a block
// boundary.
void TRixDefSimple::ParseSingle(TObject* Target, TRixNodeSimple* Node) {
  const TOrvToken& T = *Scanner->Token;
  if (ValueClass && T.Is(*ValueClass)) {
    TakeValue(Target, Node, T);
    Scanner->NextToken();
    ParseValueParam(Target, Node);
    Scanner->Expect(TRixTokenInstrSep::StaticClass(), TRixMsgError_InstrSepExpected, true);
  } else if (T.Is<TRixTokenInstrSep>()) {
    AddError(T.StartPos, RixParserText::MissingElement());
    Scanner->NextToken();
  } else {
    AddError(T.StartPos, RixParserText::InvalidElementType());
    // A block boundary stays for the block reader.
    if (!IsBlockBoundary(T)) Scanner->NextToken();
    Scanner->Expect(TRixTokenInstrSep::StaticClass(), TRixMsgError_InstrSepExpected, true);
  }
}

// Reads a separator-delimited list, optionally bracketed, up to the terminator. For example, "a, b
// ;" gives two elements, while "a b ;" reports a missing separator before b and then reads b.
void TRixDefSimple::ParseList(TObject* Target, TRixNodeSimple* Node) {
  TRixScanner& S = *Scanner;
  const bool Bracket = S.Accept(TRixTokenListLPar::StaticClass());
  // An empty bracketed list is accepted only with rdfEmptyList; otherwise the close token falls
  // into the missing-element branch below.
  if (Bracket && Has(rdfEmptyList) && S.Accept(TRixTokenListRPar::StaticClass())) {
    S.Expect(TRixTokenInstrSep::StaticClass(), TRixMsgError_InstrSepExpected, false);
    return;
  }
  // ParseValueParam may add parameter tokens to the node as well, so element positions are tracked
  // separately from the value count.
  std::vector<int> Elements;  // indices of the elements among the node's values
  while (!S.Token->Is<TOrvTokenEOF>()) {
    const TOrvToken* T = S.Token.get();
    // A separator, terminator or close token where an element belongs is a missing element. After
    // a separator the list goes on, as in "a,,b"; a terminator ends the list; a close token must
    // then be followed by a terminator.
    if (T->Is<TRixTokenListSep>() || T->Is<TRixTokenInstrSep>() || T->Is<TRixTokenListRPar>()) {
      AddError(T->StartPos, RixParserText::MissingListElement());
      const bool Sep = T->Is<TRixTokenListSep>();
      const bool Semi = T->Is<TRixTokenInstrSep>();
      S.NextToken();
      if (Sep) continue;
      if (!Semi) S.Expect(TRixTokenInstrSep::StaticClass(), TRixMsgError_InstrSepExpected, false);
      break;
    }
    if (IsBlockBoundary(*T)) {  // a missing ";" must not swallow the block's end
      S.AddMsgAt(TRixMsgError_ListSepExpected, T->StartPos);
      break;
    }
    if (ValueClass && T->Is(*ValueClass)) {
      const int Before = Node->Values().Count();
      TakeValue(Target, Node, *T);
      // The position is recorded only when CheckValue accepted the value and it was actually
      // added.
      if (Node->Values().Count() > Before) Elements.push_back(Before);
      S.NextToken();
      ParseValueParam(Target, Node);
    } else {
      AddError(T->StartPos, RixParserText::InvalidListElementType());
      S.NextToken();
    }
    T = S.Token.get();
    if (S.Accept(TRixTokenListSep::StaticClass())) continue;
    if (T->Is<TRixTokenListRPar>()) {
      const TOrvTextPos At = T->StartPos;
      S.NextToken();
      // A close token with no opening bracket is reported but still consumed.
      if (!Bracket) S.AddMsgAt(TRixMsgError_ListRParInvalid, At);
      S.Expect(TRixTokenInstrSep::StaticClass(), TRixMsgError_InstrSepExpected, false);
      break;
    }
    if (T->Is<TRixTokenInstrSep>()) {
      // A bracketed list ended by the terminator lacks its close token.
      if (Bracket) S.AddMsgAt(TRixMsgError_ListRParExpected, T->StartPos);
      S.NextToken();
      break;
    }
    if (T->Is<TOrvTokenEOF>()) break;
    S.AddMsgAt(TRixMsgError_ListSepExpected, T->StartPos);
    if (IsBlockBoundary(*T)) break;
    // An identifier is left in place as the likely next element after a missing separator; any
    // other token is skipped.
    if (!T->Is<TOrvTokenIdentifier>()) S.NextToken();
  }
  // Duplicates are compared in upper case, so "Red" and "RED" clash; only the first repeat is
  // reported.
  if (Has(rdfList) && Has(rdfUnique) && Elements.size() > 1) {
    std::unordered_set<std::string> Seen;
    for (int I : Elements) {
      const TOrvToken& E = *Node->Values()[I];
      if (!Seen.insert(UpperCase(E.GetText())).second) {
        S.AddMsgAt(TRixMsgError_UniqueKeyRepeated, E.StartPos);
        break;
      }
    }
  }
}

// With a list, "identifier" plus rdfUnique becomes "identifier_list (1)", and rdfEmptyList appends
// " ([])".
std::string TRixDefSimple::GrammarValue(const std::string& Word) const {
  std::string R = Word;
  if (Has(rdfList)) {
    R += "_list";
    if (Has(rdfUnique)) R += " (1)";
    if (Has(rdfEmptyList)) R += " ([])";
  }
  return R;
}

// Prints, for example, name ::= "name" "=" type ";" . with the key in lower case.
void TRixDefSimple::WriteGrammar(TRixLines& Lines, int Indent) const {
  const std::string K = LowerCase(Key);
  Lines.push_back(Spaces(2 * Indent) + K + " ::= \"" + K + "\" \"=\" " +
                  GrammarValue(GetGrammarType()) + " \";\" .");
}

// ---- Value kinds

TRixDefSimpleIdentifier::TRixDefSimpleIdentifier(std::string_view AKey, TRixDefFlags AFlags,
                                                 std::string_view APropName)
    : TRixDefSimple(AKey, AFlags, APropName) {
  // ParseSingle and ParseList accept a value only when its token is of this class.
  ValueClass = &TOrvTokenIdentifier::StaticClass();
}

void TRixDefSimpleIdentifier::ApplyValue(TObject& Target, const TOrvToken& Token) {
  // Identifiers are stored only for rdfOnce definitions; repeatable ones live only in the node
  // tree.
  if (!Has(rdfOnce)) return;
  // List elements go to the "List" property when there is one; otherwise each element overwrites
  // the scalar property, leaving the last.
  if (Has(rdfList) && AddToStringList(Target, GetPropName(), Token.GetText())) return;
  SetPropertyText(Target, GetPropName(), Token.GetText());
}

TRixDefSimpleInteger::TRixDefSimpleInteger(std::string_view AKey, TRixDefFlags AFlags,
                                           std::string_view APropName)
    : TRixDefSimple(AKey, AFlags, APropName) {
  ValueClass = &TOrvTokenInteger::StaticClass();
}

void TRixDefSimpleInteger::ApplyValue(TObject& Target, const TOrvToken& Token) {
  // As with identifiers, integers are stored only for rdfOnce definitions.
  if (!Has(rdfOnce)) return;
  const auto* I = As<TOrvTokenInteger>(&Token);
  // Guards a token that passed the class check but is not an integer token.
  if (!I) throw ERixInvalidValue();
  SetPropertyInt(Target, GetPropName(), I->Value);
}

// Only integer tokens holding 0 or 1 are accepted; other integers are reported and not recorded.
bool TRixDefSimpleBoolean::CheckValue(const TOrvToken& Token) {
  const auto* I = As<TOrvTokenInteger>(&Token);
  if (I && (I->Value == 0 || I->Value == 1)) return true;
  Scanner->AddMsgAt(TRixMsgError_BooleanExpected, Token.StartPos);
  return false;
}

TRixDefSimpleStringLong::TRixDefSimpleStringLong(std::string_view AKey, TRixDefFlags AFlags,
                                                 std::string_view APropName)
    : TRixDefSimple(AKey, AFlags, APropName) {
  ValueClass = &TOrvTokenString::StaticClass();
}

// rdfNotBlank takes precedence over rdfNotEmpty. The message wording depends on whether a language
// manager is present, in which case the text must be filled for every language.
bool TRixDefSimpleStringLong::CheckValue(const TOrvToken& Token) {
  const std::string Text = Token.GetText();
  const TOrvLangManager* LM = Lang();
  if (Has(rdfNotBlank)) {
    if (!AllLanguageTextsFilled(Scanner, Text, LM, true)) {
      AddError(Token.StartPos,
               LM ? RixParserText::EmptyOrBlankInAnyLanguage() : RixParserText::EmptyOrBlank());
      return false;
    }
  } else if (Has(rdfNotEmpty)) {
    if (!AllLanguageTextsFilled(Scanner, Text, LM, false)) {
      AddError(Token.StartPos, LM ? RixParserText::EmptyInAnyLanguage() : RixParserText::Empty());
      return false;
    }
  }
  return true;
}

void TRixDefSimpleStringLong::ApplyValue(TObject& Target, const TOrvToken& Token) {
  // Unlike identifiers and integers, strings are stored without an rdfOnce check.
  if (Has(rdfList) && AddToStringList(Target, GetPropName(), Token.GetText())) return;
  SetPropertyText(Target, GetPropName(), Token.GetText());
}

bool TRixDefSimpleStringShort::CheckValue(const TOrvToken& Token) {
  if (!TRixDefSimpleStringLong::CheckValue(Token)) return false;
  // A multi-line string token is accepted as long as its text contains no CR or LF.
  if (Token.Is<TOrvTokenStringMultiLine>() &&
      Token.GetText().find_first_of("\r\n") != std::string::npos) {
    Scanner->AddMsgAt(TRixMsgError_StringMultiLineNotAllowed, Token.StartPos);
    return false;
  }
  return true;
}

// ---- Enumerations

TRixDefSimpleEnum::TRixDefSimpleEnum(std::string_view AKey, TRixDefFlags AFlags,
                                     std::string_view APrefix, std::string_view APropName)
    : TRixDefSimple(AKey, AFlags, APropName), Prefix(APrefix) {
  ValueClass = &TOrvTokenIdentifier::StaticClass();
}

// The three vectors stay parallel and share one index. Names are stored in upper case for
// case-insensitive lookup, and a duplicate name is never reached by IndexOfName.
void TRixDefSimpleEnum::AddName(std::string_view Name, const ClassInfo* AParamClass,
                                std::string_view AParamPropName) {
  FNames.push_back(UpperCase(Name));
  FParamClasses.push_back(AParamClass);
  FParamPropNames.emplace_back(AParamPropName);
}

// Linear search returning the first match, or -1.
int TRixDefSimpleEnum::IndexOfName(std::string_view Name) const {
  const std::string U = UpperCase(Name);
  for (size_t I = 0; I < FNames.size(); ++I)
    if (FNames[I] == U) return static_cast<int>(I);
  return -1;
}

bool TRixDefSimpleEnum::HasParams() const {
  for (const ClassInfo* C : FParamClasses)
    if (C) return true;
  return false;
}

// An unknown name is always rejected but reported only in strict mode; a rejected value is neither
// recorded nor stored.
bool TRixDefSimpleEnum::CheckValue(const TOrvToken& Token) {
  if (!Token.Is<TOrvTokenIdentifier>()) {
    Scanner->AddMsgAt(TRixMsgError_IdentifierExpected, Token.StartPos);
    return false;
  }
  if (IndexOfName(Token.GetText()) >= 0) return true;
  if (Strict) AddError(Token.StartPos, RixParserText::InvalidValue());
  return false;
}

void TRixDefSimpleEnum::ApplyValue(TObject& Target, const TOrvToken& Token) {
  // The stored text is Prefix followed by the name as written, so prefix "ck" and "Red" give
  // "ckRed".
  const std::string Value = Prefix + Token.GetText();
  // Without rdfOnce each occurrence sets the scalar property, so the last one wins.
  if (!Has(rdfOnce)) {
    SetPropertyText(Target, GetPropName(), Value);
    return;
  }
  // A once-only list is appended to the comma-separated "Set" property: empty plus "ckA" gives
  // "ckA", then "ckA,ckB".
  if (Has(rdfList)) {
    const TPropInfo* P = FindProperty(Target, GetPropName() + "Set");
    if (!P || !P->GetText) return;
    const std::string Current = P->GetText(Target);
    if (!SetPropText(Target, *P, Current.empty() ? Value : Current + "," + Value))
      throw ERixInvalidValue();
    return;
  }
  // The key TYPE maps to the property "kind", the same mapping Inherit uses.
  const std::string Name = UpperKey == "TYPE" ? std::string("kind") : GetPropName();
  const TPropInfo* P = FindProperty(Target, Name);
  if (!P || !P->IsScalar()) return;
  // With rdfInherit, a value equal case-insensitively to the one already present is warned about
  // as redundant and not set again.
  if (Has(rdfInherit) && P->GetText && SameText(P->GetText(Target), Value)) {
    AddWarning(Token.StartPos, RixParserText::ValueAlreadySet());
    return;
  }
  if (!SetPropText(Target, *P, Value)) throw ERixInvalidValue();
}

// Called just after the enumeration name was consumed, so PrevToken is that name, and its
// parameter class decides whether one parameter token follows.
void TRixDefSimpleEnum::ParseValueParam(TObject* Target, TRixNodeSimple* Node) {
  TRixScanner& S = *Scanner;
  const TOrvToken* Value = S.PrevToken.get();
  const int I = Value && Value->Is<TOrvTokenIdentifier>() ? IndexOfName(Value->GetText()) : -1;
  const TOrvToken& T = *S.Token;
  if (I < 0) {
    // An unknown name: its parameter, if any, goes with it.
    if (!T.Is<TRixTokenInstrSep>() && !T.Is<TRixTokenListSep>() && !T.Is<TRixTokenListRPar>() &&
        !IsBlockBoundary(T))
      S.NextToken();
    return;
  }
  const ClassInfo* ParamClass = FParamClasses[I];
  if (!ParamClass) return;
  if (T.Is<TRixTokenInstrSep>()) {
    // The terminator is reported as a missing parameter but left for the caller's Expect.
    AddError(T.StartPos, RixParserText::MissingParameter());
  } else if (T.Is(*ParamClass)) {
    Node->AddValue(T);
    if (Target) {
      if (Has(rdfDeprecated)) {
        S.AddMsgAt(TRixWarning_Ignored, T.StartPos);
      } else {
        const std::string PropName = FParamPropNames[I];
        SafeApply(T, [&] { SetPropertyText(*Target, PropName, T.GetText()); });
      }
    }
    S.NextToken();
  } else {
    AddError(T.StartPos, RixParserText::InvalidParameterType());
    // A wrong parameter token is skipped unless it is a block boundary.
    if (!IsBlockBoundary(T)) S.NextToken();
  }
}

// Writes two rules. Example: names A and B with an integer parameter give k ::= "k" "=" k_elem ";"
// . and k_elem ::= "A" | ( "B" integer ) .
void TRixDefSimpleEnum::WriteGrammar(TRixLines& Lines, int Indent) const {
  const std::string K = LowerCase(Key);
  const std::string Elem = K + (HasParams() ? "_elem" : "_identifier");
  Lines.push_back(Spaces(2 * Indent) + K + " ::= \"" + K + "\" \"=\" " + GrammarValue(Elem) +
                  " \";\" .");
  std::string Rule = Spaces(2 * Indent) + Elem + " ::= ";
  for (size_t I = 0; I < FNames.size(); ++I) {
    if (I > 0) Rule += " | ";
    const ClassInfo* C = FParamClasses[I];
    if (!C) {
      Rule += "\"" + FNames[I] + "\"";
      continue;
    }
    // The parameter is shown as integer or identifier by its token class, otherwise as the
    // lower-case property name.
    std::string Param = LowerCase(FParamPropNames[I]);
    if (C->InheritsFrom(TOrvTokenInteger::StaticClass()))
      Param = "integer";
    else if (C->InheritsFrom(TOrvTokenIdentifier::StaticClass()))
      Param = "identifier";
    Rule += "( \"" + FNames[I] + "\" " + Param + " )";
  }
  Lines.push_back(Rule + " .");
}

// ---- Dates

void TRixDefSimpleDate::ParseValue(TObject* Target, TRixNodeSimple* Node) {
  // Reads up to three integers joined by date separators, passes them to TryEncodeDate in the
  // order read, and records each part on the node.
  TRixScanner& S = *Scanner;
  int Parts[3] = {0, 0, 0};
  int N = 0;
  // Set when an integer is missing, in which case the terminator is not expected again below.
  bool Recovered = false;
  TOrvTextPos LastPos = S.Token->StartPos;
  for (int I = 0; I < 3; ++I) {
    // A missing separator stops early, leaving N below 3, which is then reported as an invalid
    // date.
    if (I > 0 && !S.Accept(TRixTokenDateSep::StaticClass())) break;
    if (!S.Expect(TOrvTokenInteger::StaticClass(), TRixMsgError_IntegerExpected, true)) {
      Recovered = true;
      break;
    }
    Node->AddValue(*S.PrevToken);
    LastPos = S.PrevToken->StartPos;
    // The cast relies on Expect having just accepted an integer token.
    Parts[N++] = static_cast<const TOrvTokenInteger&>(*S.PrevToken).Value;
  }
  if (!Recovered) S.Expect(TRixTokenInstrSep::StaticClass(), TRixMsgError_InstrSepExpected, false);
  double Date = 0;
  // Reported at the last part read, or at the start of the date when no part was read.
  if (N < 3 || !TryEncodeDate(Parts[0], Parts[1], Parts[2], Date)) {
    S.AddMsgAt(TRixMsgError_InvalidDate, LastPos);
    return;
  }
  // Stored only with a target and rdfOnce; messages point at the last date part.
  if (!Target || !Has(rdfOnce)) return;
  const TOrvToken& At = *Node->Values()[Node->Values().Count() - 1];
  if (Has(rdfDeprecated)) {
    S.AddMsgAt(TRixWarning_Ignored, At.StartPos);
    return;
  }
  SafeApply(At, [&] {
    const TPropInfo* P = FindProperty(*Target, GetPropName());
    if (!P || !P->IsScalar()) return;
    // A float setter is required, and the date is stored as the double from TryEncodeDate.
    if (!P->SetFloat) throw ERixInvalidValue();
    P->SetFloat(*Target, Date);
  });
}

// ---- TRixDefList

void TRixDefList::SetStrict(bool Value) {
  Strict = Value;
  // Propagates the flag to every child definition, and complex children pass it down further.
  for (int I = 0; I < Count(); ++I) GetItem(I)->SetStrict(Value);
}

// The Block flag keeps simple and block keys apart, so one key may name both; the first match is
// returned, or -1.
int TRixDefList::FindDef(std::string_view UpperKey, bool Block) const {
  for (int I = 0; I < Count(); ++I) {
    const TRixDef* D = GetItem(I);
    if (D->Is<TRixDefComplex>() == Block && D->UpperKey == UpperKey) return I;
  }
  return -1;
}

// Writes one line per definition with markers (1), (inherit), (ignore) and the non-blank or
// non-empty mark. Optional entries go in [ ], repeatable entries of ordered lists in { }, and
// unordered entries are joined by "|". For example, an optional once-only "name" becomes [ name
// (1) ] |.
void TRixDefList::WriteGrammarLines(TRixLines& Lines, int Indent) const {
  for (int I = 0; I < Count(); ++I) {
    const TRixDef* D = GetItem(I);
    std::string S = LowerCase(D->Key);
    if (D->Has(rdfOnce)) S += " (1)";
    if (D->Has(rdfInherit)) S += " (inherit)";
    if (D->Has(rdfDeprecated)) S += " (ignore)";
    if (D->Has(rdfNotBlank))
      S += " (<>\" *\")";
    else if (D->Has(rdfNotEmpty))
      S += " (<>\"\")";
    if (!D->Has(rdfMandatory)) S.insert(0, "[ ").append(" ]");
    if (Ordered && !D->Has(rdfOnce)) S.insert(0, "{ ").append(" }");
    if (!Ordered && I < Count() - 1) S += " |";
    Lines.push_back(Spaces(2 * Indent) + S);
  }
}

// ---- TRixDefComplex

TRixDefComplex::TRixDefComplex(std::string_view AKey, TRixDefFlags AFlags,
                               std::string_view AClassStem, std::string_view ANamespace,
                               std::string_view APropName)
    : TRixDef(AKey, AFlags, APropName),
      ClassStem(AClassStem),
      Namespace(ANamespace),
      FDefs(std::make_unique<TRixDefList>((AFlags & rdfOrdered) != 0)) {}

// The list takes ownership. The child is prepared with this definition's current settings and is
// prepared again whenever Prepare recurses.
void TRixDefComplex::AddDefObject(std::unique_ptr<TRixDef> Def) {
  TRixDef* D = Def.get();
  FDefs->Add(Def.release());
  D->Prepare(LangManager, Scanner, Strict);
}

// The property name is PropName, else ClassStem, else Key.
std::string TRixDefComplex::GetPropName() const {
  if (!PropName.empty()) return PropName;
  return ClassStem.empty() ? Key : ClassStem;
}

// For example, namespace "Doc" and key "Page" without a stem give "TDocPage".
std::string TRixDefComplex::TargetClassName() const {
  return "T" + Namespace + (ClassStem.empty() ? Key : ClassStem);
}

void TRixDefComplex::SetStrict(bool Value) {
  TRixDef::SetStrict(Value);
  FDefs->SetStrict(Value);
}

void TRixDefComplex::Prepare(TOrvLangManager* const* ALangManager, TRixScanner* AScanner,
                             bool AStrict) {
  // Recurses through the whole tree and also passes the settings to the child list.
  TRixDef::Prepare(ALangManager, AScanner, AStrict);
  FDefs->LangManager = ALangManager;
  FDefs->Scanner = AScanner;
  FDefs->Strict = AStrict;
  for (int I = 0; I < FDefs->Count(); ++I)
    FDefs->GetItem(I)->Prepare(ALangManager, AScanner, AStrict);
}

// With rdfOnce, the object already in the property is reused, or a new one is created there;
// otherwise a new object is appended to the "List" property. A null result means the block is read
// without storing anything, which happens for a null target, an unregistered class, a missing or
// wrong property, or an incompatible class.
TObject* TRixDefComplex::ProvideTarget(TObject* Target) const {
  if (!Target) return nullptr;
  // The name comes from the schema alone; only registered classes are ever created.
  const ClassInfo* C = ClassRegistry::Find(TargetClassName());
  if (!C || !C->Factory) return nullptr;
  if (Has(rdfOnce)) {
    const TPropInfo* P = FindProperty(*Target, GetPropName());
    if (!P || P->Kind != TPropKind::Object || !P->GetObject || !P->SetObject) return nullptr;
    if (TObject* Obj = P->GetObject(*Target)) return Obj;
    if (P->ObjectClass && !C->InheritsFrom(*P->ObjectClass)) return nullptr;
    P->SetObject(*Target, C->Create(Target));
    return P->GetObject(*Target);
  }
  const TPropInfo* P = FindProperty(*Target, GetPropName() + "List");
  if (!P || P->Kind != TPropKind::ObjectList || !P->GetObject) return nullptr;
  auto* List = As<TOrvObjectList>(P->GetObject(*Target));
  if (!List) return nullptr;
  if (P->ObjectClass && !C->InheritsFrom(*P->ObjectClass)) return nullptr;
  std::unique_ptr<TObject> Obj = C->Create(Target);
  // Only objects appended to a list get EmptyHook.
  if (auto* Pers = As<TOrvPersistent>(Obj.get())) Pers->EmptyHook();
  return List->Add(std::move(Obj));
}

// For each child definition with rdfInherit, walks the owner chain to the first owner having a
// property of the same name and copies it. The name is the upper-case key, with TYPE mapped to
// "kind" and "Set" added for once-only lists, as in the enumeration's ApplyValue.
void TRixDefComplex::Inherit(TObject& Obj) const {
  auto* Self = As<TOrvPersistent>(&Obj);
  if (!Self) return;
  for (int I = 0; I < FDefs->Count(); ++I) {
    const TRixDef* D = FDefs->GetItem(I);
    if (!D->Has(rdfInherit)) continue;
    std::string Name = D->UpperKey == "TYPE" ? std::string("kind") : D->UpperKey;
    if (D->Has(rdfOnce) && D->Has(rdfList)) Name += "Set";
    const TPropInfo* Mine = FindProperty(Obj, Name);
    if (!Mine) continue;
    int Steps = 0;  // owner chains are short; a broken one must not hang the reading
    for (TOrvPersistent* O = Self->Owner; O && O != Self && Steps < 4096; O = O->Owner, ++Steps) {
      const TPropInfo* Theirs = FindProperty(*O, Name);
      if (!Theirs) continue;
      // The copy is skipped when this block definition is deprecated, but the first owner that has
      // the property still ends the search.
      if (!Has(rdfDeprecated)) CopyProperty(*O, *Theirs, Obj, *Mine);
      break;
    }
  }
}

// Only the first omitted mandatory key is reported, at the last consumed token.
void TRixDefComplex::CheckMandatory(TRixNodeComplex* Node) const {
  for (int I = 0; I < FDefs->Count(); ++I) {
    const TRixDef* D = FDefs->GetItem(I);
    if (!D->Has(rdfMandatory) || Node->DefNode(I)) continue;
    const TOrvTextPos At = Scanner->PrevToken ? Scanner->PrevToken->StartPos : Scanner->Pos;
    Scanner->AddMsgArgsAt(TRixMsgError_MandatoryDefOmitted, At, {LowerCase(D->Key)});
    return;
  }
}

// With Nested set, this definition parses its own self-nested block. In an ordered list, if a key
// declared later already has a node, the first such key is named. For example, with keys a, b, c,
// reading a after b reports "exchanged with b"; a nested block counts as last.
void TRixDefComplex::ParseFound(int Index, bool Nested, TObject* Target, TRixNodeComplex* Node,
                                const TOrvToken& KeyToken, const TOrvToken& PassToken) {
  TRixDef* D = Nested ? this : FDefs->GetItem(Index);
  if (FDefs->Ordered) {
    std::string Later;
    if (!Nested) {  // a nested block counts as coming after every declared key
      for (int J = Index + 1; J < FDefs->Count() && Later.empty(); ++J)
        if (Node->DefNode(J)) Later = FDefs->GetItem(J)->Key;
      if (Later.empty() && Node->NestedNode()) Later = Key;
    }
    if (!Later.empty())
      Scanner->AddMsgArgsAt(TRixMsgError_IncorrectOrder, KeyToken.StartPos, {LowerCase(Later)});
  }
  const TRixNode* Existing = Nested ? Node->NestedNode() : Node->DefNode(Index);
  // A repeated once-only key is reported but still parsed.
  if (D->Has(rdfOnce) && Existing)
    Scanner->AddMsgAt(TRixMsgError_UniqueKeyRepeated, KeyToken.StartPos);
  // Copied before NextToken, which can replace the current token that the key reference points to.
  const std::unique_ptr<TOrvToken> Pass = CopyOf(PassToken);
  Scanner->NextToken();  // the key
  // The node made by Parse is the first child added after this point; it is recorded under its
  // index, so later order and repetition checks see it.
  const int Before = Node->Children().Count();
  D->Parse(Target, Node, *Pass);
  if (Node->Children().Count() > Before) {
    TRixNode* Made = Node->Children()[Before];
    if (Nested)
      Node->NoteNestedNode(As<TRixNodeComplex>(Made));
    else
      Node->NoteDefNode(Index, Made);
  }
}

// Returns true when an instruction was handled, even with errors. It returns false when the
// current token starts none, or when the key is unknown and StopAtUnknownKey is set, so an outer
// reader can take it.
bool TRixDefComplex::ParseInstruction(TObject* Target, TRixNodeComplex* Node) {
  TRixScanner& S = *Scanner;
  const TOrvToken& T = *S.Token;
  if (T.Is<TRixTokenDefStart>()) {
    const std::unique_ptr<TOrvToken> DefToken = CopyOf(T);
    S.NextToken();
    const TOrvToken& K = *S.Token;
    if (!K.Is<TOrvTokenIdentifier>()) {
      S.AddMsgAt(TRixMsgError_IdentifierExpected, K.StartPos);
      S.SkipDef(DefToken->StartPos);
      return true;
    }
    const std::string Upper = UpperCase(K.GetText());
    const int I = FDefs->FindDef(Upper, true);
    // A block with this block's own key, when no child declares that key, is a self-nested block.
    const bool Nested = I < 0 && Has(rdfSelfNesting) && !UpperKey.empty() && Upper == UpperKey;
    if (I < 0 && !Nested) {
      if (FDefs->StopAtUnknownKey) {
        S.StepBack();  // "def" is current again
        return false;
      }
      // Outside strict mode, unknown blocks are skipped silently.
      if (Strict) S.AddMsgAt(TRixMsgError_UnknownKey, K.StartPos);
      S.NextToken();
      S.SkipDef(DefToken->StartPos);
      return true;
    }
    ParseFound(I, Nested, Target, Node, K, *DefToken);
    return true;
  }
  if (T.Is<TOrvTokenIdentifier>()) {
    const int I = FDefs->FindDef(UpperCase(T.GetText()), false);
    if (I < 0) {
      if (FDefs->StopAtUnknownKey) return false;
      if (Strict) S.AddMsgAt(TRixMsgError_UnknownKey, T.StartPos);
      // The rest of the unknown statement is skipped.
      S.SkipStatement(true);
      return true;
    }
    ParseFound(I, false, Target, Node, T, T);
    return true;
  }
  return false;
}

void TRixDefComplex::Parse(TObject* Target, TRixNodeComplex* ParentNode,
                           const TOrvToken& DefToken) {
  TRixScanner& S = *Scanner;
  // The depth limit bounds the recursion that self-nesting allows.
  if (ParentNode && ParentNode->Level() >= RixMaxBlockDepth) {
    S.AddMsgAt(TRixMsgError_DefNestedTooDeep, DefToken.StartPos);
    S.SkipDef(DefToken.StartPos);
    return;
  }
  TObject* Obj = ProvideTarget(Target);
  TRixNodeComplex* Node =
      TRixNodeComplex::Create(ParentNode, this, &DefToken, S.PrevToken.get(), Obj);
  // Inheritance runs before any instruction is read, so values written in the block override
  // inherited ones.
  if (Obj) Inherit(*Obj);
  if (OnParseStart) OnParseStart(Node, Obj);
  for (;;) {
    const TOrvToken& T = *S.Token;
    if (T.Is<TRixTokenDefEnd>()) {
      Node->SetEndToken(T);
      S.NextToken();
      // A missing terminator after the end token is reported at the end of that token.
      if (S.Accept(TRixTokenInstrSep::StaticClass()))
        Node->SetSepToken(*S.PrevToken);
      else
        S.AddMsgAt(TRixMsgError_InstrSepExpected, S.PrevToken->EndPos);
      break;
    }
    if (T.Is<TOrvTokenEOF>()) {
      S.AddMsgAt(TRixMsgError_DefEndExpected, T.StartPos);
      break;
    }
    // The offset before and after the instruction tells whether the reader made progress.
    const int32_t Before = T.StartPos.Offset;
    const bool Ok = ParseInstruction(Obj, Node);
    const bool Moved = S.Token->StartPos.Offset != Before;
    if (!Ok && FDefs->StopAtUnknownKey) break;
    // Without progress, one token is reported and skipped, so the loop cannot repeat forever.
    if ((!Ok || !Moved) && !S.Token->Is<TOrvTokenEOF>()) {
      S.AddMsgAt(TRixMsgError_UnknownKey, S.Token->StartPos);
      S.NextToken();
    }
  }
  CheckMandatory(Node);
  if (OnParsed) OnParsed(Node, Obj);
}

// Prints the block's rules once per line set. The check matches the rule after leading spaces
// only, which also stops recursion when a block appears inside its own descendants.
void TRixDefComplex::WriteGrammar(TRixLines& Lines, int Indent) const {
  const std::string K = LowerCase(Key);
  const std::string Rule = K + " ::= \"def\" \"" + K + "\" " + K + "_fields \"end\" \";\" .";
  for (const std::string& L : Lines)
    if (L.size() >= Rule.size() && L.compare(L.size() - Rule.size(), Rule.size(), Rule) == 0 &&
        L.find_first_not_of(' ') == L.size() - Rule.size())
      return;  // printed already
  // A blank line separates this block's rules from earlier output.
  if (!Lines.empty() && !Lines.back().empty()) Lines.emplace_back();
  Lines.push_back(Spaces(2 * Indent) + Rule);
  Lines.push_back(Spaces(2 * Indent) + K + "_fields ::=");
  // Unordered fields are wrapped in { } so they may repeat in any order.
  if (!FDefs->Ordered) Lines.push_back(Spaces(2 * Indent) + "{");
  FDefs->WriteGrammarLines(Lines, Indent + 1);
  if (Has(rdfSelfNesting)) Lines.push_back(Spaces(2 * (Indent + 1)) + "[ " + K + " ]");
  if (!FDefs->Ordered) Lines.push_back(Spaces(2 * Indent) + "}");
  // Ends the fields rule by adding "." to its last line.
  Lines.back() += " .";
  Lines.emplace_back();
  for (int I = 0; I < FDefs->Count(); ++I) FDefs->GetItem(I)->WriteGrammar(Lines, Indent);
}

// ---- TRixDefRoot

void TRixDefRoot::WriteGrammar(TRixLines& Lines, int Indent) const {
  // The root rule is named "documentation" and lists the top-level definitions, and then each
  // definition's own rules follow.
  Lines.push_back(Spaces(2 * Indent) + "documentation ::=");
  Defs().WriteGrammarLines(Lines, Indent + 1);
  Lines.back() += " .";
  Lines.emplace_back();
  for (int I = 0; I < Defs().Count(); ++I) Defs().GetItem(I)->WriteGrammar(Lines, Indent);
}

// The root has no block of its own. It reads instructions directly into ParentNode and Target
// until EOF, with no depth check, no ProvideTarget and no Inherit.
void TRixDefRoot::Parse(TObject* Target, TRixNodeComplex* ParentNode, const TOrvToken&) {
  TRixScanner& S = *Scanner;
  TRixNodeComplex* Node = ParentNode;
  if (OnParseStart) OnParseStart(Node, Target);
  while (!S.Token->Is<TOrvTokenEOF>()) {
    const int32_t Before = S.Token->StartPos.Offset;
    const bool Ok = ParseInstruction(Target, Node);
    // An instruction that was not handled stops the reading when StopAtUnknownKey is set;
    // otherwise the statement is skipped.
    if (!Ok && !S.Token->Is<TOrvTokenEOF>()) {
      if (Defs().StopAtUnknownKey) break;
      if (Strict) S.AddMsgAt(TRixMsgError_UnknownKey, S.Token->StartPos);
      S.SkipStatement(false);
    }
    // If skipping did not move the position either, one token is consumed so the loop always
    // advances.
    if (S.Token->StartPos.Offset == Before && !S.Token->Is<TOrvTokenEOF>()) {
      S.AddMsgAt(TRixMsgError_Unknown, S.Token->StartPos);
      S.SkipStatement(false);
      if (S.Token->StartPos.Offset == Before && !S.Token->Is<TOrvTokenEOF>()) S.NextToken();
    }
  }
  CheckMandatory(Node);
  if (OnParsed) OnParsed(Node, Target);
}

}  // namespace quin
