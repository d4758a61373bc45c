/*
 * Reads a keyed definition language on top of the base scanner. Each reader checks an optional
 * key, then the "=" sign, then a typed value, then the closing instruction separator, reporting
 * problems as messages and passing its outcome to Done. Errors are recovered by skipping tokens to
 * the end of the statement or, for blocks, to the matching end token, so one bad entry does not
 * stop the rest from being read. String values have their blanks and line breaks normalised, and
 * lines that begin with "//!" or "//?" are dropped from multi-line text. A wrong signature or
 * version throws instead of adding a message.
 */
#include "deflang/rixscanner.h"

#include <cstring>
#include <limits>

#include "base/scopeguard.h"
#include "base/text.h"

namespace quin {

QUIN_IMPLEMENT_CLASS(TRixScanner, TOrvScanner)

// ---- Messages

const TOrvMsgClass TRixMsgError_InstrSepExpected{"TRixMsgError_InstrSepExpected",
                                                 &TOrvMsgKind_Error,
                                                 "<PLK>Oczekiwany \";\".<ENU>\";\" expected."};
const TOrvMsgClass TRixMsgError_ListSepExpected{
    "TRixMsgError_ListSepExpected", &TOrvMsgKind_Error,
    "<PLK>Oczekiwany \",\" lub \";\".<ENU>\",\" or \";\" expected."};
const TOrvMsgClass TRixMsgError_DefEndExpected{"TRixMsgError_DefEndExpected", &TOrvMsgKind_Error,
                                               "<PLK>Oczekiwany \"end\".<ENU>\"end\" expected."};
const TOrvMsgClass TRixMsgError_DefSimpleExpected{"TRixMsgError_DefSimpleExpected",
                                                  &TOrvMsgKind_Error,
                                                  "<PLK>Oczekiwany \"=\".<ENU>\"=\" expected."};
const TOrvMsgClass TRixMsgError_Unknown{"TRixMsgError_Unknown", &TOrvMsgKind_Error,
                                        "<PLK>Nieznany błąd.<ENU>Unknown error."};
const TOrvMsgClass TRixMsgError_UnknownKey{"TRixMsgError_UnknownKey", &TOrvMsgKind_Error,
                                           "<PLK>Nieznany klucz.<ENU>Unknown key."};
const TOrvMsgClass TRixMsgError_BinDataExpected{
    "TRixMsgError_BinDataExpected", &TOrvMsgKind_Error,
    "<PLK>Oczekiwane dane binarne.<ENU>Binary data expected."};
const TOrvMsgClass TRixMsgError_BooleanExpected{
    "TRixMsgError_BooleanExpected", &TOrvMsgKind_Error,
    "<PLK>Oczekiwana wartość \"0\" lub \"1\".<ENU>\"0\" or \"1\" expected."};
const TOrvMsgClass TRixMsgError_GUIDExpected{
    "TRixMsgError_GUIDExpected", &TOrvMsgKind_Error,
    "<PLK>Oczekiwany GUID (\"{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}\")."
    "<ENU>GUID (\"{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}\") expected."};
const TOrvMsgClass TRixMsgError_IdentifierExpected{
    "TRixMsgError_IdentifierExpected", &TOrvMsgKind_Error,
    "<PLK>Oczekiwany identyfikator.<ENU>Identifier expected."};
const TOrvMsgClass TRixMsgError_NumberExpected{"TRixMsgError_NumberExpected", &TOrvMsgKind_Error,
                                               "<PLK>Oczekiwana liczba.<ENU>Number expected."};
const TOrvMsgClass TRixMsgError_IntegerExpected{
    "TRixMsgError_IntegerExpected", &TOrvMsgKind_Error,
    "<PLK>Oczekiwana liczba całkowita.<ENU>Integer expected."};
const TOrvMsgClass TRixMsgError_StringExpected{"TRixMsgError_StringExpected", &TOrvMsgKind_Error,
                                               "<PLK>Oczekiwany tekst.<ENU>String expected."};
const TOrvMsgClass TRixMsgError_StringMultiLineNotAllowed{
    "TRixMsgError_StringMultiLineNotAllowed", &TOrvMsgKind_Error,
    "<PLK>Tekst wielolinijkowy w tym miejscu nie jest dozwolony."
    "<ENU>Multi-line strings are not allowed here."};
const TOrvMsgClass TRixMsgError_ListRParExpected{
    "TRixMsgError_ListRParExpected", &TOrvMsgKind_Error,
    "<PLK>Oczekiwany nawias zamykający ']'.<ENU>Closing parenthesis expected: ']'."};
const TOrvMsgClass TRixMsgError_ListRParInvalid{
    "TRixMsgError_ListRParInvalid", &TOrvMsgKind_Error,
    "<PLK>Nieprawidłowy nawias zamykający ']'.<ENU>Closing parenthesis invalid: ']'."};
const TOrvMsgClass TRixError_LanguageStringEmpty{
    "TRixError_LanguageStringEmpty", &TOrvMsgKind_Error,
    "<PLK>Tekst pusty w jednym z języków.<ENU>String empty in one of the languages."};
const TOrvMsgClass TRixWarning_Ignored{
    "TRixWarning_Ignored", &TOrvMsgKind_Warning,
    "<PLK>Ustawienie zignorowane; już nie używane.<ENU>Setting ignored; deprecated."};

namespace {

// Only the space character counts as a blank here; tabs and other control characters pass through
// unchanged.
bool IsBlank(char C) { return C == ' '; }

// Whether NormaliseString would change Raw: a CR LF pair, a blank at either end or beside
// another blank, or a "\n".
bool NeedsNormalising(std::string_view Raw) {
  const size_t N = Raw.size();
  // A lone CR or a lone LF does not count; both passes of NormaliseString leave it as it is.
  if (N > 0 && (IsBlank(Raw[0]) || IsBlank(Raw[N - 1]))) return true;
  for (size_t I = 0; I + 1 < N; ++I) {
    const char C = Raw[I];
    const char D = Raw[I + 1];
    if ((C == '\r' && D == '\n') || (IsBlank(C) && IsBlank(D)) || (C == '\\' && D == 'n'))
      return true;
  }
  return false;
}

// CR LF pairs become blanks, blanks are trimmed and collapsed, a blank next to "\n" is dropped,
// and each "\n" becomes CR LF. Two linear passes; a text that needs none of it is copied.
std::string NormaliseString(const std::string& Raw) {
  if (!NeedsNormalising(Raw)) return Raw;
  std::string A;
  A.reserve(Raw.size());
  // First pass: any run of blanks and CR LF pairs becomes one pending blank, which is written only
  // before the next other character and only once A has content, so leading and trailing runs
  // disappear.
  bool PendingBlank = false;
  const size_t N = Raw.size();
  for (size_t I = 0; I < N; ++I) {
    const char C = Raw[I];
    if (C == '\r' && I + 1 < N && Raw[I + 1] == '\n') {
      PendingBlank = true;
      ++I;
    } else if (IsBlank(C)) {
      PendingBlank = true;
    } else {
      if (PendingBlank && !A.empty()) A += ' ';
      PendingBlank = false;
      A += C;
    }
  }
  std::string R;
  R.reserve(A.size() + 8);
  const size_t M = A.size();
  // Second pass example: the first-pass text "a b ", a backslash followed by n, then " c" becomes
  // "a b", CR LF, "c", because the blank before is popped and the blank after is skipped.
  for (size_t I = 0; I < M; ++I) {
    if (A[I] == '\\' && I + 1 < M && A[I + 1] == 'n') {
      if (!R.empty() && R.back() == ' ') R.pop_back();
      R += "\r\n";
      ++I;
      if (I + 1 < M && A[I + 1] == ' ') ++I;
    } else {
      R += A[I];
    }
  }
  return R;
}

// Trims the characters up to the blank at both ends.
std::string_view TrimText(std::string_view S) {
  // Every byte with a code up to that of the space is trimmed, control characters included; a text
  // made only of such bytes gives an empty view.
  size_t B = 0, E = S.size();
  while (B < E && static_cast<unsigned char>(S[B]) <= ' ') ++B;
  while (E > B && static_cast<unsigned char>(S[E - 1]) <= ' ') --E;
  return S.substr(B, E - B);
}

}  // namespace

// With a language manager that lists languages, Text must translate to a non-empty text in every
// one of them; otherwise Text itself must be non-empty. TrimFirst makes texts of only blanks or
// control characters count as empty.
bool AllLanguageTextsFilled(const TRixScanner* Scanner, std::string_view Text,
                            const TOrvLangManager* LangManager, bool TrimFirst) {
  if (LangManager && !LangManager->Languages().empty()) {
    for (const std::string& Lang : LangManager->Languages()) {
      const std::string T = LangManager->TranslateTo(Text, Lang);
      if ((TrimFirst ? TrimText(T) : std::string_view(T)).empty()) return false;
    }
    return true;
  }
  return !(TrimFirst ? TrimText(Text) : Text).empty();
}

// ---- Creation and lexical settings

std::unique_ptr<TRixScanner> TRixScanner::CreateFromText(std::string AText, TOrvMsgList* AMsgList) {
  return New<TRixScanner>(std::move(AText), AMsgList);
}

std::unique_ptr<TRixScanner> TRixScanner::CreateFromStream(TStream& Stream, TOrvMsgList* AMsgList) {
  // The whole rest of the stream is read into memory before scanning starts.
  return New<TRixScanner>(ReadRestOfStream(Stream), AMsgList);
}

std::unique_ptr<TOrvTerminalList> TRixScanner::CreateTerminalList() {
  return New<TRixTerminalList>(CaseSensitive);
}

void TRixScanner::SetDefaults() {
  TOrvScanner::SetDefaults();
  // Multi-line strings are switched on after the base defaults are applied.
  MultiLineStrings = true;
}

bool TRixScanner::ReadMultiLineText(std::string& AText) {
  const bool Result = TOrvScanner::ReadMultiLineText(AText);
  // Without either marker, the base result is returned untouched and no copy is made.
  if (AText.find("//!") == std::string::npos && AText.find("//?") == std::string::npos)
    return Result;
  // Lines are split on the scanner's EOL text, or on CR LF when none is set; each kept line keeps
  // its own line break, so "a", CR LF, "//! x", CR LF, "b" becomes "a", CR LF, "b".
  const std::string_view Eol = EOLText.empty() ? std::string_view("\r\n") : EOLText;
  std::string Out;
  Out.reserve(AText.size());
  size_t I = 0;
  while (I < AText.size()) {
    const size_t E = AText.find(Eol, I);
    const size_t Next = E == std::string::npos ? AText.size() : E + Eol.size();
    // A marker counts only at the very start of a line, not after indentation.
    const bool Drop = AText.compare(I, 3, "//!") == 0 || AText.compare(I, 3, "//?") == 0;
    if (!Drop) Out.append(AText, I, Next - I);
    I = Next;
  }
  AText.swap(Out);
  return Result;
}

// ---- Expectations and recovery

bool TRixScanner::Expect(const ClassInfo& TokenClass, const TOrvMsgClass& MsgClass, bool Recover) {
  // On a mismatch, the message goes at the start of the offending token; when the expected token
  // was the separator itself, the recovery skip does not report the separator a second time.
  if (Accept(TokenClass)) return true;
  AddMsgAt(MsgClass, Token->StartPos);
  if (Recover) SkipStatement(&TokenClass != &TRixTokenInstrSep::StaticClass());
  return false;
}

bool TRixScanner::ExpectText(const ClassInfo& TokenClass, const TOrvMsgKind& Kind, bool Recover,
                             std::string_view Text) {
  if (Accept(TokenClass)) return true;
  AddMsgText(Token->StartPos, Kind, std::string(Text));
  if (Recover) SkipStatement(&TokenClass != &TRixTokenInstrSep::StaticClass());
  return false;
}

void TRixScanner::SkipStatement(bool ReportMissing) {
  for (;;) {
    // Consumes up to and including the next instruction separator.
    if (Token->Is<TRixTokenInstrSep>()) {
      NextToken();
      return;
    }
    // Stops before a def start or end of input so the enclosing block can still see them, and
    // reports the missing separator at the current position when asked to.
    if (Token->Is<TRixTokenDefStart>() || Token->Is<TOrvTokenEOF>()) {
      if (ReportMissing) AddMsgAt(TRixMsgError_InstrSepExpected, Pos);
      return;
    }
    NextToken();
  }
}

bool TRixScanner::SkipDef(TOrvTextPos StartPos) {
  // Iterative: the nesting of the input never reaches the stack.
  int64_t Depth = 1;
  for (;;) {
    // At end of input, the error points at StartPos, where the block began.
    if (Token->Is<TOrvTokenEOF>()) {
      AddMsgAt(TRixMsgError_DefEndExpected, StartPos);
      return false;
    }
    if (Token->Is<TRixTokenDefStart>()) {
      ++Depth;
    } else if (Token->Is<TRixTokenDefEnd>() && --Depth == 0) {
      NextToken();
      // The separator after the end is optional for recovery; its absence is reported at the end
      // of the end token, but the block still counts as skipped.
      if (!Accept(TRixTokenInstrSep::StaticClass()))
        AddMsgAt(TRixMsgError_InstrSepExpected, LastTokenEnd());
      return true;
    }
    NextToken();
  }
}

void TRixScanner::SkipDefFrom(TOrvTextPos Resume, TOrvTextPos StartPos) {
  bool Ended = false;
  {
    // Messages are off while re-reading from Resume, so SkipDef's own reports are lost; the two
    // checks after the block issue them again once messages are back on.
    TSaveRestore Quiet(MsgsOn, false);
    Pos = Resume;
    NextToken();
    Ended = SkipDef(StartPos);
  }
  if (!Ended)
    AddMsgAt(TRixMsgError_DefEndExpected, StartPos);
  else if (!PrevToken || !PrevToken->Is<TRixTokenInstrSep>())
    AddMsgAt(TRixMsgError_InstrSepExpected, LastTokenEnd());
}

// ---- Typed readers

TRixReadResult TRixScanner::KeyAndEquals(std::string_view Key) {
  // An empty Key skips the key check and only requires "="; a key that does not match gives
  // NoMatch without a message, so the caller can try another reader.
  if (!Key.empty() && !AcceptIdentifier(Key)) return TRixReadResult::NoMatch;
  // A missing "=" is reported and the statement is skipped, giving Failed.
  if (!Expect(TRixTokenDefSimple::StaticClass(), TRixMsgError_DefSimpleExpected, true))
    return TRixReadResult::Failed;
  return TRixReadResult::Ok;
}

bool TRixScanner::ReadDefComplexStart(std::string_view Key) {
  if (!Token || !Token->Is<TRixTokenDefStart>()) return Done(TRixReadResult::NoMatch);
  // Look one token ahead without reporting; when the key is another, the tokens go back to
  // where they were (the older token is kept aside, since reading on would drop it).
  const TOrvTextPos SavedPos = Pos;
  std::unique_ptr<TOrvToken> SavedOlder = std::move(OlderToken);
  {
    TSaveRestore Quiet(MsgsOn, false);
    NextToken();
  }
  // Messages were off only for the one look-ahead read; the identifier test follows the scanner's
  // CaseSensitive setting.
  const auto* Id = As<TOrvTokenIdentifier>(Token.get());
  if (Id && (CaseSensitive ? Id->Text == Key : SameText(Id->Text, Key))) {
    // On a match, the token pushed out of the history is no longer needed, and reading on moves
    // past the key identifier.
    Recycle(std::move(SavedOlder));
    NextToken();
    return Done(TRixReadResult::Ok);
  }
  // If the def start, P and O were in Token, PrevToken and OlderToken before the look-ahead, the
  // three hold them again after these moves, and Pos is rewound so the identifier will be read
  // again.
  Recycle(std::move(Token));
  Token = std::move(PrevToken);
  PrevToken = std::move(OlderToken);
  OlderToken = std::move(SavedOlder);
  Pos = SavedPos;
  return Done(TRixReadResult::NoMatch);
}

bool TRixScanner::ReadDefSimpleStart(std::string_view Key) { return Done(KeyAndEquals(Key)); }

bool TRixScanner::ReadBinData(std::string_view Key, TDynByteArr& Data) {
  const TRixReadResult R = KeyAndEquals(Key);
  if (R != TRixReadResult::Ok) return Done(R);
  if (!Expect(TOrvTokenBinData::StaticClass(), TRixMsgError_BinDataExpected, true))
    return Done(TRixReadResult::Failed);
  // Expect has consumed the data token, so it is now PrevToken; a missing separator is reported
  // but nothing is skipped.
  Data = static_cast<const TOrvTokenBinData*>(PrevToken.get())->Bytes;
  Expect(TRixTokenInstrSep::StaticClass(), TRixMsgError_InstrSepExpected, false);
  return Done(TRixReadResult::Ok);
}

bool TRixScanner::ReadDoubleBin(std::string_view Key, double& Value) {
  const TRixReadResult R = KeyAndEquals(Key);
  if (R != TRixReadResult::Ok) return Done(R);
  if (!Expect(TOrvTokenBinData::StaticClass(), TRixMsgError_BinDataExpected, true))
    return Done(TRixReadResult::Failed);
  const auto* B = static_cast<const TOrvTokenBinData*>(PrevToken.get());
  // The token must hold exactly sizeof(double) bytes, which are copied in the machine's own byte
  // order; any other length is reported at the token and leaves Value unchanged.
  bool Good = B->Bytes.size() == sizeof(double);
  if (Good)
    std::memcpy(&Value, B->Bytes.data(), sizeof(double));
  else
    AddMsgAt(TRixMsgError_BinDataExpected, B->StartPos);
  Expect(TRixTokenInstrSep::StaticClass(), TRixMsgError_InstrSepExpected, false);
  return Done(Good ? TRixReadResult::Ok : TRixReadResult::Failed);
}

bool TRixScanner::ReadBoolean(std::string_view Key, bool& Value) {
  const TRixReadResult R = KeyAndEquals(Key);
  if (R != TRixReadResult::Ok) return Done(R);
  if (!Expect(TOrvTokenInteger::StaticClass(), TRixMsgError_BooleanExpected, true))
    return Done(TRixReadResult::Failed);
  const auto* I = static_cast<const TOrvTokenInteger*>(PrevToken.get());
  // Only 0 and 1 set Value; any other integer is reported at its token, leaves Value unchanged,
  // and the reader still gives Ok.
  if (I->Value == 0 || I->Value == 1)
    Value = I->Value == 1;
  else
    AddMsgAt(TRixMsgError_BooleanExpected, I->StartPos);
  Expect(TRixTokenInstrSep::StaticClass(), TRixMsgError_InstrSepExpected, false);
  return Done(TRixReadResult::Ok);
}

bool TRixScanner::ReadDaySet(std::string_view Key, TOrvDaySet& Days) {
  const TRixReadResult R = KeyAndEquals(Key);
  if (R != TRixReadResult::Ok) return Done(R);
  // ParseDaySet consumes the separator itself, so no Expect follows here.
  ParseDaySet(Days);
  return Done(TRixReadResult::Ok);
}

bool TRixScanner::ReadGUID(std::string_view Key, TGUID& GUID) {
  const TRixReadResult R = KeyAndEquals(Key);
  if (R != TRixReadResult::Ok) return Done(R);
  // The token is tested before it is consumed; when it is not a string, nothing is consumed or
  // skipped.
  if (!Token->Is<TOrvTokenString>()) {
    AddMsgAt(TRixMsgError_GUIDExpected, PrevToken->StartPos);  // at the "="
    return Done(TRixReadResult::Failed);
  }
  NextToken();
  TGUID G;
  // A string that does not parse as a GUID is reported at that string and leaves GUID unchanged.
  const bool Good = TryStringToGUID(PrevToken->GetText(), G);
  if (Good)
    GUID = G;
  else
    AddMsgAt(TRixMsgError_GUIDExpected, PrevToken->StartPos);
  Expect(TRixTokenInstrSep::StaticClass(), TRixMsgError_InstrSepExpected, false);
  return Done(Good ? TRixReadResult::Ok : TRixReadResult::Failed);
}

bool TRixScanner::ReadIdentifier(std::string_view Key, std::string& Value) {
  const TRixReadResult R = KeyAndEquals(Key);
  if (R != TRixReadResult::Ok) return Done(R);
  std::string V;
  if (!ParseIdentifier(V)) return Done(TRixReadResult::Failed);
  // Identifier values are stored in lower case, joined parts included.
  Value = LowerCase(V);
  Expect(TRixTokenInstrSep::StaticClass(), TRixMsgError_InstrSepExpected, false);
  return Done(TRixReadResult::Ok);
}

bool TRixScanner::ReadIdentifierList(std::string_view Key, std::unique_ptr<TRixTextList>& List) {
  const TRixReadResult R = KeyAndEquals(Key);
  if (R != TRixReadResult::Ok) return Done(R);
  List.reset();
  // The list parse reports and recovers by itself, so its result goes straight to FLastResult and
  // true is returned whatever it gave; List was reset first, so a failed first element leaves it
  // null.
  FLastResult = ParseIdentifierList(List) ? TRixReadResult::Ok : TRixReadResult::Failed;
  return true;
}

bool TRixScanner::ReadInteger(std::string_view Key, int32_t& Value) {
  const TRixReadResult R = KeyAndEquals(Key);
  if (R != TRixReadResult::Ok) return Done(R);
  // The minus is a separate token, so "-5" reads as a minus followed by integer 5 and is then
  // negated.
  const bool Negative = Accept(TRixTokenMinus::StaticClass());
  // The smallest integer has no positive counterpart: its digits read as a float.
  const auto* F = As<TOrvTokenFloat>(Token.get());
  // For example, "-2147483648" reads as a minus followed by the float token "2147483648", which is
  // taken directly as the int32 minimum.
  if (Negative && F && F->Text == "2147483648") {
    NextToken();
    Value = std::numeric_limits<int32_t>::min();
  } else {
    if (!Expect(TOrvTokenInteger::StaticClass(), TRixMsgError_IntegerExpected, true))
      return Done(TRixReadResult::Failed);
    const int32_t V = static_cast<const TOrvTokenInteger*>(PrevToken.get())->Value;
    Value = Negative ? -V : V;
  }
  Expect(TRixTokenInstrSep::StaticClass(), TRixMsgError_InstrSepExpected, false);
  return Done(TRixReadResult::Ok);
}

bool TRixScanner::ReadNumber(std::string_view Key, double& Value) {
  const TRixReadResult R = KeyAndEquals(Key);
  if (R != TRixReadResult::Ok) return Done(R);
  double V = 0;
  // ParseNumber does not skip on failure, so the statement is skipped here; a missing separator is
  // reported if a block start or end of input comes first.
  if (!ParseNumber(V)) {
    SkipStatement(true);
    return Done(TRixReadResult::Failed);
  }
  Value = V;
  Expect(TRixTokenInstrSep::StaticClass(), TRixMsgError_InstrSepExpected, false);
  return Done(TRixReadResult::Ok);
}

bool TRixScanner::ReadString(std::string_view Key, std::string& Value, bool AllowMultiLine,
                             bool AllowEmpty, const TOrvLangManager* LangManager) {
  const TRixReadResult R = KeyAndEquals(Key);
  if (R != TRixReadResult::Ok) return Done(R);
  std::string V;
  // A missing string has already been skipped to the end of its instruction; skipping again
  // would swallow the next instruction.
  if (!ParseString(V, AllowMultiLine, AllowEmpty, LangManager)) return Done(TRixReadResult::Failed);
  Value = std::move(V);
  Expect(TRixTokenInstrSep::StaticClass(), TRixMsgError_InstrSepExpected, false);
  return Done(TRixReadResult::Ok);
}

bool TRixScanner::ReadStringList(std::string_view Key, std::unique_ptr<TRixTextList>& List,
                                 bool AllowMultiLine, bool AllowEmpty,
                                 const TOrvLangManager* LangManager) {
  const TRixReadResult R = KeyAndEquals(Key);
  if (R != TRixReadResult::Ok) return Done(R);
  List.reset();
  // As in ReadIdentifierList, the parse result goes to FLastResult and true is returned.
  FLastResult = ParseStringList(List, AllowMultiLine, AllowEmpty, LangManager)
                    ? TRixReadResult::Ok
                    : TRixReadResult::Failed;
  return true;
}

bool TRixScanner::ReadIntegerList(std::string_view Key, std::unique_ptr<TRixIntegerList>& List) {
  const TRixReadResult R = KeyAndEquals(Key);
  if (R != TRixReadResult::Ok) return Done(R);
  List.reset();
  FLastResult = ParseIntegerList(List) ? TRixReadResult::Ok : TRixReadResult::Failed;
  return true;
}

bool TRixScanner::ReadSignature(std::string_view Key, const TGUID& ExpectedGUID) {
  const TRixReadResult R = KeyAndEquals(Key);
  if (R != TRixReadResult::Ok) return Done(R);
  // A wrong signature throws ESIGErr rather than adding a message; the string must parse as a GUID
  // equal to ExpectedGUID, and it is checked before it is consumed.
  if (!Token->Is<TOrvTokenString>()) throw ESIGErr();
  TGUID G;
  if (!TryStringToGUID(Token->GetText(), G) || G != ExpectedGUID) throw ESIGErr();
  NextToken();
  Expect(TRixTokenInstrSep::StaticClass(), TRixMsgError_InstrSepExpected, false);
  return Done(TRixReadResult::Ok);
}

bool TRixScanner::ReadVersion(std::string_view Key, uint8_t Min, uint8_t Max) {
  int32_t Version = 0;
  return ReadVersion(Key, Min, Max, Version);
}

bool TRixScanner::ReadVersion(std::string_view Key, uint8_t Min, uint8_t Max, int32_t& Version) {
  const TRixReadResult R = KeyAndEquals(Key);
  if (R != TRixReadResult::Ok) return Done(R);
  // A value that is not an integer throws EVERErr.
  const auto* I = As<TOrvTokenInteger>(Token.get());
  if (!I) throw EVERErr();
  const int32_t V = I->Value;
  const uint8_t Low = static_cast<uint8_t>(V & 0xFF);  // only the low byte counts
  // For example, 0x0203 has low byte 3, so with Min 1 and Max 3 it passes and Version receives the
  // full value, 515.
  if (Low < Min || Low > Max) throw EVERErr();
  NextToken();
  Version = V;
  Expect(TRixTokenInstrSep::StaticClass(), TRixMsgError_InstrSepExpected, false);
  return Done(TRixReadResult::Ok);
}

// ---- Value parsers

bool TRixScanner::ParseIdentifier(std::string& Value) {
  if (!Expect(TOrvTokenIdentifier::StaticClass(), TRixMsgError_IdentifierExpected, true))
    return false;
  std::string V = PrevToken->GetText();
  // Parts after each part separator are joined with "@", so identifiers A and B around a separator
  // give "A@B"; a bad part fails the whole identifier and leaves Value unchanged.
  while (Accept(TRixTokenIDPartSep::StaticClass())) {
    if (!Expect(TOrvTokenIdentifier::StaticClass(), TRixMsgError_IdentifierExpected, true))
      return false;
    V += '@';
    V += static_cast<const TOrvTokenText*>(PrevToken.get())->Text;
  }
  Value = std::move(V);
  return true;
}

bool TRixScanner::ParseTextList(std::unique_ptr<TRixTextList>& List, bool Identifiers,
                                bool AllowMultiLine, bool AllowEmpty,
                                const TOrvLangManager* LangManager) {
  // Reads one element; its token is a copy of the token it began at, holding the final value
  // and ending where the element ends.
  auto ReadElem = [&]() -> std::unique_ptr<TRixTextElem> {
    // The copy is taken before parsing, so the element keeps the start position of its first
    // token.
    std::unique_ptr<TOrvToken> Start = CopyOf(*Token);
    std::string V;
    if (Identifiers ? !ParseIdentifier(V)
                    : !ParseString(V, AllowMultiLine, AllowEmpty, LangManager))
      return nullptr;
    Start->SetText(Identifiers ? LowerCase(V) : V);
    Start->SetEndPos(LastTokenEnd());
    return std::make_unique<TRixTextElem>(std::move(Start));
  };
  std::unique_ptr<TRixTextElem> Elem = ReadElem();
  // A failed first element returns false before List is touched.
  if (!Elem) return false;
  // The guard resets List if this scope is left by failure, so a half-filled list is not handed
  // back.
  auto DropList = OnScopeFail([&] { List.reset(); });
  if (List)
    List->Clear();
  else
    List = std::make_unique<TRixTextList>();
  List->Add(std::move(Elem));
  while (Accept(TRixTokenListSep::StaticClass())) {
    Elem = ReadElem();
    if (!Elem) return true;  // reported and skipped; the list keeps what it has
    List->Add(std::move(Elem));
  }
  // The separator is expected with recovery, so stray tokens after the last element are skipped up
  // to it.
  Expect(TRixTokenInstrSep::StaticClass(), TRixMsgError_InstrSepExpected, true);
  return true;
}

bool TRixScanner::ParseIdentifierList(std::unique_ptr<TRixTextList>& List) {
  return ParseTextList(List, /*Identifiers=*/true, /*AllowMultiLine=*/false, /*AllowEmpty=*/true,
                       nullptr);
}

bool TRixScanner::ParseStringList(std::unique_ptr<TRixTextList>& List, bool AllowMultiLine,
                                  bool AllowEmpty, const TOrvLangManager* LangManager) {
  return ParseTextList(List, false, AllowMultiLine, AllowEmpty, LangManager);
}

bool TRixScanner::ParseIntegerList(std::unique_ptr<TRixIntegerList>& List) {
  // Follows the same pattern as ParseTextList: the first integer must be present, while a later
  // bad element keeps what was read and returns true.
  if (!Expect(TOrvTokenInteger::StaticClass(), TRixMsgError_IntegerExpected, true)) return false;
  auto DropList = OnScopeFail([&] { List.reset(); });
  if (List)
    List->Clear();
  else
    List = std::make_unique<TRixIntegerList>();
  List->Add(std::make_unique<TRixIntegerElem>(*PrevToken));
  while (Accept(TRixTokenListSep::StaticClass())) {
    if (!Expect(TOrvTokenInteger::StaticClass(), TRixMsgError_IntegerExpected, true)) return true;
    List->Add(std::make_unique<TRixIntegerElem>(*PrevToken));
  }
  Expect(TRixTokenInstrSep::StaticClass(), TRixMsgError_InstrSepExpected, true);
  return true;
}

bool TRixScanner::ParseNumber(double& Value) {
  // The minus is consumed even when no number follows it.
  const bool Negative = Accept(TRixTokenMinus::StaticClass());
  double V;
  if (const auto* I = As<TOrvTokenInteger>(Token.get())) {
    V = I->Value;
  } else if (const auto* F = As<TOrvTokenFloat>(Token.get())) {
    V = F->Value;
  } else {
    // The message goes at the token that is not a number, which is left in place.
    AddMsgAt(TRixMsgError_NumberExpected, Token->StartPos);
    return false;
  }
  NextToken();
  Value = Negative ? -V : V;
  return true;
}

bool TRixScanner::ParseString(std::string& Value, bool AllowMultiLine, bool AllowEmpty,
                              const TOrvLangManager* LangManager) {
  if (!Expect(TOrvTokenString::StaticClass(), TRixMsgError_StringExpected, true)) return false;
  const std::string& Raw = static_cast<const TOrvTokenText*>(PrevToken.get())->Text;
  if (!AllowMultiLine) {
    // With multi-line text not allowed, the value is cut at the first CR or LF, so "ab", CR LF,
    // "cd" gives "ab"; this is reported at the token end but still returned, and the cut text is
    // not normalised.
    const size_t Cut = Raw.find_first_of("\r\n");
    if (Cut != std::string::npos) {
      Value = Raw.substr(0, Cut);
      AddMsgAt(TRixMsgError_StringMultiLineNotAllowed, LastTokenEnd());
      return true;
    }
  }
  Value = NormaliseString(Raw);
  // A value that is empty, or empty in some language, is reported but still returned.
  if (!AllowEmpty && !AllLanguageTextsFilled(this, Value, LangManager, false))
    AddMsgAt(TRixError_LanguageStringEmpty, LastTokenEnd());
  return true;
}

bool TRixScanner::ExpectDay(TOrvDay& Day, bool& Known) {
  if (!Expect(TOrvTokenIdentifier::StaticClass(), TRixMsgError_IdentifierExpected, true))
    return false;
  // An unknown key contributes no day and is not reported.
  Known = DayFromKey(LowerCase(static_cast<const TOrvTokenText*>(PrevToken.get())->Text), Day);
  return true;
}

bool TRixScanner::ParseDaySet(TOrvDaySet& Days) {
  // Days start empty; each item is a single day, or a range joined by the range separator, and
  // items are separated by list separators up to the instruction separator.
  Days = TOrvDaySet();
  while (!Accept(TRixTokenInstrSep::StaticClass())) {
    if (Token->Is<TOrvTokenEOF>()) {
      AddMsgAt(TOrvMsg_FatalError_UnexpectedEOF, Token->StartPos);
      break;  // without a message list nothing stops the reading: end here
    }
    TOrvDay First = dMon, Last = dMon;
    bool FirstKnown = false, LastKnown = false;
    if (!ExpectDay(First, FirstKnown)) break;
    Last = First;
    LastKnown = FirstKnown;
    if (Accept(TRixTokenRangeSep::StaticClass()) && !ExpectDay(Last, LastKnown)) break;
    // A range includes every day whose value lies from First to Last, so a range whose Last comes
    // before First adds none; an unknown day at either end drops the whole item.
    if (FirstKnown && LastKnown)
      for (int D = First; D <= Last; ++D) Days.Include(static_cast<TOrvDay>(D));
    // Without a list separator the items end here, and the instruction separator is expected
    // without recovery.
    if (!Accept(TRixTokenListSep::StaticClass())) {
      Expect(TRixTokenInstrSep::StaticClass(), TRixMsgError_InstrSepExpected, false);
      break;
    }
  }
  // Every path returns true; problems are only reported as messages.
  return true;
}

}  // namespace quin
