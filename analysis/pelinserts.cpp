/*
 * Implements insertion plans, in which each element holds an insertion count clamped to
 * 0..PelMaxInserts. A press element ties that count to a press title and weekday; a radio element
 * ties it to a station, a day set and a quarter-hour set. Elements write themselves as "inserts"
 * blocks and read them back through a block reader, looking the "objectID" up in the survey. An
 * element whose object was not found keeps a null Object and later writes nothing. Sub-parameters
 * hold the elements, read the nested blocks and build the labels. The press plan's sync hands
 * SyncTitleDayElems a reader of each element's title and day and a maker of new elements, while
 * the radio plan's sync only makes sure one sub-parameter exists.
 */
#include "analysis/pelinserts.h"

#include <algorithm>

#include "analysis/media/pelrespress.h"
#include "analysis/media/pelresradio.h"
#include "analysis/pelparpress.h"
#include "analysis/pelparradio.h"
#include "analysis/pelresmediakeys.h"
#include "analysis/pelsurvey.h"
#include "base/format.h"
#include "base/langmanager.h"
#include "base/random.h"
#include "base/text.h"
#include "deflang/rixscanner.h"
#include "deflang/rixwriter.h"
#include "surveykit/gimpress.h"
#include "surveykit/gimradio.h"
#include "surveykit/gimreading.h"
#include "surveykit/mermessages.h"

namespace quin {

QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelSubElemInserts, TPelSubElem)
QUIN_IMPLEMENT_CLASS(TPelSubElemInsertsPress, TPelSubElemInserts)
QUIN_IMPLEMENT_CLASS(TPelSubElemInsertsRadio, TPelSubElemInserts)
QUIN_IMPLEMENT_CLASS(TPelSubParInserts, TPelSubPar)
QUIN_IMPLEMENT_CLASS(TPelSubParInsertsPress, TPelSubParInserts)
QUIN_IMPLEMENT_CLASS(TPelSubParInsertsRadio, TPelSubParInserts)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelParInserts, TPelParMulti)
QUIN_IMPLEMENT_CLASS(TPelParInsertsPress, TPelParInserts)
QUIN_IMPLEMENT_CLASS(TPelParInsertsRadio, TPelParInserts)

namespace {

// Returns null when there is no survey, no radio definition or no root module, or when the root
// module has no station with this ID.
TGimRadioStation* FindRadioStation(const TPelSurvey* Survey, std::string_view ID) {
  TGimRadio* Radio = Survey ? Survey->RadioDef() : nullptr;
  if (!Radio || !Radio->RootModule) return nullptr;
  return As<TGimRadioStation>(Radio->RootModule->FindObject(TGimRadioStation::StaticClass(), ID));
}

// "noi" = integer, clamped by the element.
bool ReadNOI(TRixScanner& Scanner, TPelSubElemInserts& E) {
  int32_t N = 0;
  // When the key is not "noi", the result comes from RixKeyTaken and the element's count is left
  // as it was.
  if (!Scanner.ReadInteger("noi", N)) return RixKeyTaken(Scanner, false);
  // The count goes through the clamp, so 150 is stored as 100 and -3 as 0.
  E.SetNOI(N);
  return true;
}

// One item of a "Qs" list, as its slot or -1: a code "Q21" as the writer writes it, or a start
// time "05:00" as files written before hold it, unquoted or quoted. False (reported and the
// statement skipped) for anything else.
bool ParseQuarterItem(TRixScanner& Scanner, int& Slot) {
  // A code such as Q21 arrives as an identifier and is turned into its slot by QuarterFromCode.
  if (Scanner.Accept(TOrvTokenIdentifier::StaticClass())) {
    Slot = QuarterFromCode(Scanner.PrevToken->GetText());
    return true;
  }
  if (Scanner.Accept(TOrvTokenString::StaticClass())) {
    Slot = QuarterFromStartText(Scanner.PrevToken->GetText());
    return true;
  }
  // An unquoted start time arrives as an integer, a range separator and an integer. The two texts
  // are joined with ":" and parsed as one start time. An integer with no separator after it is
  // parsed alone.
  if (Scanner.Token->Is<TOrvTokenInteger>()) {
    std::string Text = Scanner.Token->GetText();
    Scanner.NextToken();
    if (Scanner.Accept(TRixTokenRangeSep::StaticClass())) {
      // When the separator is not followed by an integer, Expect reports it and the item fails.
      if (!Scanner.Expect(TOrvTokenInteger::StaticClass(), TRixMsgError_IntegerExpected, true))
        return false;
      Text += ":" + Scanner.PrevToken->GetText();
    }
    Slot = QuarterFromStartText(Text);
    return true;
  }
  // Any other token is reported as a missing identifier, and the caller stops reading the list.
  Scanner.Expect(TOrvTokenIdentifier::StaticClass(), TRixMsgError_IdentifierExpected, true);
  return false;
}

// "Qs" = the slots' codes: the set is cleared, then every item that names a slot 1..96 adds it.
bool ReadQuarters(TRixScanner& Scanner, TQuarterSet& Qs) {
  // The set is touched only once the key has matched, so a block without "Qs" keeps its slots.
  if (!Scanner.ReadDefSimpleStart("Qs")) return RixKeyTaken(Scanner, false);
  // Clearing the set first makes a later "Qs" key replace the slots rather than add to them.
  Qs.reset();
  for (;;) {
    int Q = -1;
    // A bad item still counts the key as taken, so the statement is not tried as "noi". The slots
    // read before that item stay set.
    if (!ParseQuarterItem(Scanner, Q)) return true;
    // Values outside 1..QuarterSlotCount are dropped without a message, and this includes the -1
    // of an unknown code. Bit 0 is therefore never set.
    if (Q >= 1 && Q <= QuarterSlotCount) Qs.set(static_cast<size_t>(Q));
    // Items are joined by list separators, and the first item with no separator after it ends the
    // list.
    if (!Scanner.Accept(TRixTokenListSep::StaticClass())) break;
  }
  Scanner.Expect(TRixTokenInstrSep::StaticClass(), TRixMsgError_InstrSepExpected, true);
  return true;
}

}  // namespace

// ---- Elements

void TPelSubElemInserts::SetNOI(int Value) { FNOI = std::clamp(Value, 0, PelMaxInserts); }

// Object is not owned. The count is clamped like any other count.
TPelSubElemInsertsPress::TPelSubElemInsertsPress(TGimPressTitle* ATitle, TOrvDay ADay, int ANOI)
    : Day(ADay) {
  Object = ATitle;
  SetNOI(ANOI);
}

TGimPressTitle* TPelSubElemInsertsPress::Title() const { return As<TGimPressTitle>(Object); }

void TPelSubElemInsertsPress::WriteBlock(TStream& Stream, int& Indent) const {
  const TGimPressTitle* T = Title();
  // Skipping the whole block keeps a title that cannot be found out of the file.
  if (!T) return;  // nothing a reader could find again
  WriteDefStart(Stream, Indent, "inserts");
  WriteKeyIdentifier(Stream, Indent, "objectID", "", T->GetID());
  WriteKeyInteger(Stream, Indent, "noi", "", GetNOI());
  // The day is written only for titles with days. A block without "day" keeps the default dMon.
  if (!T->Days.Empty()) WriteKeyIdentifier(Stream, Indent, "day", "", DayKey(Day));
  WriteDefEnd(Stream, Indent);
}

void TPelSubElemInsertsPress::ReadBlock(TRixScanner& Scanner, TPelSurvey* Survey) {
  TGimBlockReader R;
  R.Key = [&](TRixScanner& S) {
    // The position is taken before the key is consumed, so the message points at the key itself.
    const TOrvTextPos At = S.Token->StartPos;
    std::string ID;
    if (S.ReadIdentifier("objectID", ID)) {
      Object = FindPressTitle(Survey, ID);
      // Object stays null after this message, and the element then writes no block.
      if (!Object) S.AddMsgArgsAt(TMerRepInfo_PressNotFound, At, {ID});
      return true;
    }
    if (RixKeyTaken(S, false)) return true;
    if (S.ReadIdentifier("day", ID)) {
      DayFromKey(ID, Day);  // another text leaves the day as it was
      return true;
    }
    if (RixKeyTaken(S, false)) return true;
    return ReadNOI(S, *this);
  };
  R.Read(Scanner);
}

TGimRadioStation* TPelSubElemInsertsRadio::Station() const { return As<TGimRadioStation>(Object); }

void TPelSubElemInsertsRadio::WriteBlock(TStream& Stream, int& Indent) const {
  const TGimRadioStation* St = Station();
  if (!St) return;  // nothing a reader could find again
  WriteDefStart(Stream, Indent, "inserts");
  WriteKeyIdentifier(Stream, Indent, "objectID", "", St->GetID());
  WriteKeyInteger(Stream, Indent, "noi", "", GetNOI());
  // Days are written only when restricted, as keys joined by "," and ":".
  if (!Days.Empty()) WriteKeyValue(Stream, Indent, "days", "", DaySetToKeys(Days, ",", ":"));
  // An empty slot set means no restriction, so no "Qs" key is written for it.
  if (Qs.any()) WriteQuartersKey(Stream, Indent, "Qs", Qs);
  WriteDefEnd(Stream, Indent);
}

void TPelSubElemInsertsRadio::ReadBlock(TRixScanner& Scanner, TPelSurvey* Survey) {
  TGimBlockReader R;
  // Keys are tried in a fixed order: objectID, days, Qs, then noi as the last fallback.
  R.Key = [&](TRixScanner& S) {
    const TOrvTextPos At = S.Token->StartPos;
    std::string ID;
    if (S.ReadIdentifier("objectID", ID)) {
      Object = FindRadioStation(Survey, ID);
      if (!Object) S.AddMsgArgsAt(TMerRepInfo_RadioNotFound, At, {ID});
      return true;
    }
    if (RixKeyTaken(S, false)) return true;
    if (RixKeyTaken(S, S.ReadDaySet("days", Days))) return true;
    // ReadQuarters returns true even after a bad item, which keeps a broken "Qs" statement from
    // being read as "noi".
    if (ReadQuarters(S, Qs)) return true;
    return ReadNOI(S, *this);
  };
  R.Read(Scanner);
}

// ---- Sub-parameters

std::string TPelSubParInserts::GetDefaultName() const {
  // TranslateLiteral picks the part for the current language out of the tagged text.
  return TranslateLiteral("<PLK>Wejścia<ENU>Insertions");
}

TPelSubElemInsertsPress* TPelSubParInsertsPress::Elem(int Index) const {
  // An index out of range, or an element of another class, gives null.
  return Index >= 0 && Index < ElemCount() ? As<TPelSubElemInsertsPress>(Elems->GetItem(Index))
                                           : nullptr;
}

bool TPelSubParInsertsPress::ReadKey(TRixScanner& Scanner, TPelSurvey* ASurvey) {
  return ReadElemBlock<TPelSubElemInsertsPress>(Scanner, "inserts", ASurvey);
}

TPelResElem* TPelSubParInsertsPress::CreateResElem() {
  return new TPelResPressInserts(Survey, this, -1, Owner);
}

TPelResElem* TPelSubParInsertsRadio::CreateResElem() {
  return new TPelResRadioInserts(Survey, -1, Owner);
}

std::string TPelSubParInsertsPress::GetItemLabel(int Index, bool Detail) const {
  const TPelSubElemInsertsPress* E = Elem(Index);
  const TGimPressTitle* T = E ? E->Title() : nullptr;
  if (!T) return {};
  const TFormatSettings& FS = CurrentLangManager().FormatSettings;
  // A title without days and 3 insertions gives "name [3]".
  if (T->Days.Empty()) return Format("%s [%d]", {T->GetFullName(), E->GetNOI()}, FS);
  // A title with days puts the short weekday name between, as in "name - day [3]".
  return Format("%s - %s [%d]", {T->GetFullName(), ShortWeekdayName(E->Day), E->GetNOI()}, FS);
}

void TPelSubParInsertsPress::Randomize(TOrvRandGen& Gen) {
  // The old elements go first, so the sub-parameter ends up holding only the random ones.
  Clear();
  if (!Elems) return;
  // One element is added for each title and day pair that RandomPressTitleDays hands back, with a
  // count from Gen.RandomInt(10).
  RandomPressTitleDays(Gen, Survey, [&](TGimPressTitle* T, TOrvDay D) {
    Elems->Add(std::make_unique<TPelSubElemInsertsPress>(T, D, Gen.RandomInt(10)));
  });
}

TPelSubElemInsertsRadio* TPelSubParInsertsRadio::Elem(int Index) const {
  return Index >= 0 && Index < ElemCount() ? As<TPelSubElemInsertsRadio>(Elems->GetItem(Index))
                                           : nullptr;
}

bool TPelSubParInsertsRadio::ReadKey(TRixScanner& Scanner, TPelSurvey* ASurvey) {
  return ReadElemBlock<TPelSubElemInsertsRadio>(Scanner, "inserts", ASurvey);
}

std::string TPelSubParInsertsRadio::GetItemLabel(int Index, bool Detail) const {
  const TPelSubElemInsertsRadio* E = Elem(Index);
  const TGimRadioStation* St = E ? E->Station() : nullptr;
  if (!St) return {};
  const TFormatSettings& FS = CurrentLangManager().FormatSettings;
  const std::string Name = St->GetFullName();
  const std::string Days = E->Days.Empty() ? std::string() : DaySetToText(E->Days, ":");
  const std::string Qs = E->Qs.any() ? QuarterSetText(E->Qs) : std::string();
  // With both days and quarter-hours restricted, the label is "name - days - quarters [n]".
  if (!Days.empty() && !Qs.empty())
    return Format("%s - %s - %s [%d]", {Name, Days, Qs, E->GetNOI()}, FS);
  // With one of them restricted, that one alone sits between the name and the count.
  if (!Days.empty() || !Qs.empty())
    return Format("%s - %s [%d]", {Name, Days.empty() ? Qs : Days, E->GetNOI()}, FS);
  return Format("%s [%d]", {Name, E->GetNOI()}, FS);
}

// ---- Parameters

std::string TPelParInserts::GetDefaultName() const {
  return TranslateLiteral("<PLK>Wejścia<ENU>Insertions");
}

bool TPelParInsertsPress::IsApplicable(const TPelParList* ParList) const {
  // The plan is offered only when the list has a press titles parameter.
  return ParList && ParList->FindByClass(TPelParPressTitles::StaticClass(), false) != nullptr;
}

std::unique_ptr<TPelSubPar> TPelParInsertsPress::NewSubPar(TOrvRandGen* Random) {
  return New<TPelSubParInsertsPress>(Survey, this);
}

void TPelParInsertsPress::SyncWithParList() {
  // The base sync runs first, and then the elements are matched to the titles and days.
  TPelParInserts::SyncWithParList();
  SyncTitleDayElems(
      *this,
      [](const TPelSubElem& E, TGimPressTitle*& T, TOrvDay& D) {
        const auto* I = As<TPelSubElemInsertsPress>(&E);
        // Elements of another class report false, and so give no title and day.
        if (!I) return false;
        T = I->Title();
        D = I->Day;
        return true;
      },
      [](TGimPressTitle* T, TOrvDay D) -> std::unique_ptr<TPelSubElem> {
        // Elements made for newly chosen titles or days start with no insertions.
        return std::make_unique<TPelSubElemInsertsPress>(T, D, 0);
      });
}

bool TPelParInsertsRadio::IsApplicable(const TPelParList* ParList) const {
  return ParList && ParList->FindByClass(TPelParRadioStations::StaticClass(), false) != nullptr;
}

std::unique_ptr<TPelSubPar> TPelParInsertsRadio::NewSubPar(TOrvRandGen* Random) {
  return New<TPelSubParInsertsRadio>(Survey, this);
}

void TPelParInsertsRadio::SyncWithParList() {
  TPelParInserts::SyncWithParList();
  // The radio plan already has a sub-parameter, so it is left as it is.
  if (SubParCount() > 0) return;
  std::unique_ptr<TPelSubPar> Sub = NewSubPar(nullptr);
  // The default name is made unique among the parameter's sub-parameters before the sub-parameter
  // is added.
  Sub->SetName(MakeUniqueSubParName(Sub->GetDefaultName()));
  AddSubPar(std::move(Sub));
}

TPelSubElemInsertsPress* FindInsertsElem(const TPelSubParInsertsPress& Sub,
                                         const TGimPressTitle* Title, TOrvDay Day) {
  // The first element in order wins. A null Title never matches. For a title without days, any day
  // matches.
  for (int I = 0; I < Sub.ElemCount(); ++I)
    if (TPelSubElemInsertsPress* E = Sub.Elem(I);
        E && Title && E->Title() == Title && (Title->Days.Empty() || E->Day == Day))
      return E;
  return nullptr;
}

}  // namespace quin
