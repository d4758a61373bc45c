/*
 * Reads, writes and sums a survey's outside press-circulation entries. ReadBlock turns one
 * "element" block into an entry, resolving its title, wave, weekday and region identifiers against
 * the survey's press definition and waves. ReadBody keeps the valid entries, up to MaxEntries, and
 * warns once when there are more. WriteBody writes back only the entries with some figure above 0.
 * SumFigures averages the matching circulation or sales figures over the weekdays of each title
 * record.
 */
#include "analysis/media/pelzkdp.h"

#include "analysis/pelparpress.h"
#include "analysis/pelsurvey.h"
#include "base/format.h"
#include "base/langmanager.h"
#include "base/text.h"
#include "deflang/rixscanner.h"
#include "deflang/rixwriter.h"
#include "surveykit/gimpress.h"
#include "surveykit/gimreading.h"
#include "surveykit/gimregions.h"
#include "surveykit/gimwaves.h"

namespace quin {

QUIN_IMPLEMENT_CLASS(TPelZKDPElem, TOrvObject)
QUIN_IMPLEMENT_CLASS(TPelZKDPList, TOrvObjectList)
QUIN_IMPLEMENT_CLASS(TPelZKDP, TPelRWObject)

const TOrvMsgClass TPelWarning_ZKDPTooManyEntries{
    "TPelWarning_ZKDPTooManyEntries", &TOrvMsgKind_Warning,
    "<PLK>Dane ZKDP mają więcej niż %s pozycji; pozostałe pominięto.<ENU>ZKDP data hold more "
    "than %s entries; the rest is skipped."};

namespace {

// Null when the survey has no press definition or root module; otherwise the title is looked up by
// identifier among the root module's title objects.
TGimPressTitle* FindTitle(TGimPress* Press, std::string_view ID) {
  if (!Press || !Press->RootModule) return nullptr;
  return As<TGimPressTitle>(Press->RootModule->FindObject(TGimPressTitle::StaticClass(), ID));
}

// Region identifiers are compared without regard to case here: identifiers read from
// definition text are lower-cased, so an exact comparison would lose regions written with
// capitals.
TGimRegion* FindRegion(TGimPress* Press, std::string_view ID) {
  // A linear scan in which the first region whose identifier matches wins.
  if (!Press || !Press->Regions) return nullptr;
  for (int I = 0; I < Press->Regions->Count(); ++I)
    if (SameText(Press->Regions->GetItem(I)->GetID(), ID)) return Press->Regions->GetItem(I);
  return nullptr;
}

}  // namespace

// ---- TPelZKDPElem

void TPelZKDPElem::ReadBlock(TRixScanner& Scanner, TPelSurvey* Survey) {
  TGimPress* Press = Survey ? Survey->PressDef() : nullptr;
  TGimBlockReader R;
  // Keys are tried in turn, and the first one that reads returns True. False from the last line
  // leaves the key to the block reader as unknown.
  R.Key = [&](TRixScanner& S) {
    std::string ID;
    if (S.ReadIdentifier("title", ID)) {
      // An unknown title leaves Title null, and ReadBody then drops the entry because IsValid
      // needs a title.
      Title = FindTitle(Press, ID);
      return true;
    }
    if (RixKeyTaken(S, false)) return true;
    if (S.ReadIdentifier("wave", ID)) {
      // Null without a survey, without waves or for an unknown identifier, which also makes the
      // entry invalid.
      Wave = Survey && Survey->Waves ? Survey->Waves->FindByID(ID) : nullptr;
      return true;
    }
    if (RixKeyTaken(S, false)) return true;
    if (S.ReadIdentifier("day", ID)) {
      // Only after the title, and only when that title appears on the day.
      TOrvDay D;
      // When this test fails, Day keeps its value (null for a fresh entry). SumFigures then counts
      // the entry only for records whose day set is empty.
      if (Title && !Title->Days.Empty() && DayFromKey(LowerCase(ID), D))
        Day = Title->GetDayList().FindDay(D);
      return true;
    }
    if (RixKeyTaken(S, false)) return true;
    if (S.ReadIdentifier("region", ID)) {
      Region = FindRegion(Press, ID);
      return true;
    }
    if (RixKeyTaken(S, false)) return true;
    // The figures are stored as read, with no sign check; writing and summing both skip figures of
    // 0 or less.
    return RixKeyTaken(S, S.ReadInteger("circulation", Circulation)) ||
           RixKeyTaken(S, S.ReadInteger("issues", Issues)) ||
           RixKeyTaken(S, S.ReadInteger("sales", Sales));
  };
  // Any other key is reported and skipped; the entry's other keys are still read.
  R.Read(Scanner);
}

void TPelZKDPElem::WriteBlock(TStream& Stream, int& Indent) const {
  // References are written only when set and figures only when above 0, so a reread entry gets its
  // defaults back for the rest.
  WriteDefStart(Stream, Indent, "element");
  if (Title) WriteKeyIdentifier(Stream, Indent, "title", "", Title->GetID());
  if (Wave) WriteKeyIdentifier(Stream, Indent, "wave", "", Wave->GetID());
  if (Day) WriteKeyIdentifier(Stream, Indent, "day", "", DayKey(Day->Day));
  if (Region) WriteKeyIdentifier(Stream, Indent, "region", "", Region->GetID());
  if (Circulation > 0) WriteKeyInteger(Stream, Indent, "circulation", "", Circulation);
  if (Issues > 0) WriteKeyInteger(Stream, Indent, "issues", "", Issues);
  if (Sales > 0) WriteKeyInteger(Stream, Indent, "sales", "", Sales);
  WriteDefEnd(Stream, Indent);
}

// ---- TPelZKDP

TPelZKDP::TPelZKDP(const TPelZKDP& Source)
    : TPelRWObject(Source), Entries(std::make_unique<TPelZKDPList>(*Source.Entries)) {}

TPelZKDP& TPelZKDP::operator=(const TPelZKDP& Source) {
  if (this == &Source) return *this;
  TPelRWObject::operator=(Source);
  Entries = std::make_unique<TPelZKDPList>(*Source.Entries);
  return *this;
}

std::string TPelZKDP::GetDefaultName() const {
  return CurrentLangManager().Translate("<PLK>Dane ZKDP<ENU>ZKDP data");
}

void TPelZKDP::ReadBody(TRixScanner& Scanner, TPelSurvey* ASurvey) {
  // A survey passed in wins over the object's own survey.
  TPelSurvey* S = ASurvey ? ASurvey : Survey;
  bool Warned = false;
  ReadKeysToEnd(Scanner, {}, [&](TRixScanner& Sc) {
    // The position is taken before the block, so the warning points at the first entry that was
    // skipped.
    const TOrvTextPos At = Sc.Token->StartPos;
    if (!Sc.ReadDefComplexStart("element")) return false;
    auto E = std::make_unique<TPelZKDPElem>();
    E->ReadBlock(Sc, S);  // an exception frees the entry and passes on
    // Invalid entries are dropped without a message and do not count toward MaxEntries.
    if (!E->IsValid()) return true;
    // With MaxEntries 100000, the 100001st valid entry gets the one warning. Later entries are
    // still read but dropped silently.
    if (Entries->Count() < MaxEntries) {
      Entries->Add(std::move(E));
    } else if (!Warned) {
      Warned = true;
      Sc.AddMsgArgsAt(TPelWarning_ZKDPTooManyEntries, At, {IntToStr(MaxEntries)});
    }
    return true;
  });
}

void TPelZKDP::WriteBody(TStream& Stream, int& Indent) const {
  TPelRWObject::WriteBody(Stream, Indent);
  for (int I = 0; I < Entries->Count(); ++I)
    if (Entries->GetItem(I)->HasData()) Entries->GetItem(I)->WriteBlock(Stream, Indent);
}

double TPelZKDP::SumFigures(const std::vector<TPelTitleDayRec>& Titles, bool Sales,
                            bool& Contributed) const {
  Contributed = false;
  double Result = 0;
  for (const TPelTitleDayRec& Rec : Titles) {
    // A record without a title adds nothing.
    if (!Rec.Title) continue;
    // For example, a title out Monday to Saturday with a mask of Saturday and Sunday gives Days
    // {Saturday}.
    const TOrvDaySet Days =
        Rec.Mask.Empty() ? Rec.Title->Days : Intersect(Rec.Title->Days, Rec.Mask);
    // Figures of many waves and regions exceed 32 bits together.
    int64_t Total = 0;
    for (int I = 0; I < Entries->Count(); ++I) {
      const TPelZKDPElem& E = *Entries->GetItem(I);
      if (E.Title != Rec.Title) continue;
      // A dayless entry also matches when the mask and the title's days do not overlap, since Days
      // is empty then.
      const bool Matches = E.Day ? Days.Contains(E.Day->Day) : Days.Empty();
      const int32_t Figure = Sales ? E.Sales : E.Circulation;
      // Wave and region are not checked, so the figures of every wave and region add up.
      if (!Matches || Figure <= 0) continue;
      Total += Figure;
      Contributed = true;
    }
    const int N = DayCount(Days);
    // For example, Monday 1000 and Tuesday 1200 over Days {Monday, Tuesday} give 2200 / 2 = 1100.
    // With no weekdays the total is added as it is.
    Result += N > 0 ? static_cast<double>(Total) / N : static_cast<double>(Total);
  }
  return Result;
}

}  // namespace quin
