/*
 * Reads and holds the waves of a survey definition. TGimWave::Read takes the keys of one "wave"
 * block, reading "dateStart" and "dateEnd" through ReadWaveDate, which builds a date from
 * year[/month[/day]] and reports range and calendar errors on the scanner. TGimWaveList::ReadBody
 * reads the list's own "minSelCount" key and each nested "wave" block, numbering waves from 1 in
 * reading order and reporting a repeated ID or a start date out of order. A list either owns its
 * waves or shares waves held by another list, and copies and CreateSubset keep that choice and the
 * shared waves' owners.
 */
#include "surveykit/gimwaves.h"

#include "base/format.h"
#include "base/langmanager.h"
#include "base/orvdates.h"
#include "base/orvmessages.h"
#include "base/text.h"
#include "deflang/rixscanner.h"
#include "deflang/rixtokens.h"
#include "surveykit/gimreading.h"
#include "surveykit/mermessages.h"
#include "surveykit/mersurvey.h"

namespace quin {

QUIN_IMPLEMENT_CLASS(TGimWave, TGimSimpleDataObject)
QUIN_IMPLEMENT_CLASS(TGimWaveList, TGimDataObject)

#define QUIN_MSG(Name, Kind, Text) const TOrvMsgClass Name{#Name, &Kind, Text};

QUIN_MSG(TGimWarning_DateOrder, TOrvMsgKind_Warning,
         "<PLK>Fale nie są posortowane wg \"dateStart\".<ENU>Waves are not ordered by "
         "\"dateStart\".")
QUIN_MSG(TGimError_StartDefAfterEndDef, TOrvMsgKind_Error,
         "\"dateStart\" definition should be before \"dateEnd\" definition.")
QUIN_MSG(TMerMsgError_StartLaterThanEnd, TOrvMsgKind_Error,
         "The starting date is later then the end date.")
QUIN_MSG(TGimError_InvalidDate, TOrvMsgKind_Error, "<PLK>Nieprawidłowa data.<ENU>Invalid date.")
QUIN_MSG(TGimError_MinSelCountInvalid, TOrvMsgKind_Error,
         "<PLK>minSelCount musi być większe lub równe 1.<ENU>minSelCount must be greater "
         "than or equal to 1.")
QUIN_MSG(TGimHint_MinSelCountDefault, TOrvMsgKind_Hint,
         "<PLK>minSelCount domyślnie jest równe 1.<ENU>minSelCount is 1 by default.")

#undef QUIN_MSG

// ---- TGimWave

std::string TGimWave::GetID() const {
  // An explicit ID wins; otherwise the ID comes from Number, so Number 3 gives "Wave3".
  if (!ID.empty()) return ID;
  return Format("Wave%d", {Number}, TFormatSettings());
}

std::string TGimWave::GetName() const {
  // Without an explicit name, the text is a translated "Wave N" pattern, formatted with the
  // language manager's own settings.
  if (!Name.empty()) return TGimSimpleDataObject::GetName();
  const TOrvLangManager& M = CurrentLangManager();
  return Format(M.Translate(Cp1250("<PLK>Fala %d<ENU>Wave %d")), {Number}, M.FormatSettings);
}

// Each wave counts as one record whatever the record set, so TGimWaveList::RecCount equals the
// number of waves.
int TGimWave::RecCount(TMerRecset*) const { return 1; }

namespace {

// One part of a wave date: an integer within Min..Max. False after reporting; the rest of
// the instruction is then skipped.
bool ReadDatePart(TRixScanner& S, int Min, int Max, int& Value) {
  if (!S.Expect(TOrvTokenInteger::StaticClass(), TRixMsgError_IntegerExpected, true)) return false;
  const auto* T = static_cast<const TOrvTokenInteger*>(S.PrevToken.get());
  // The range is checked before Value is written, so a year of 1899 is reported at the integer and
  // leaves Value untouched. The rest of the statement is skipped, so the caller returns Failed
  // without looking for ";".
  if (T->Value < Min || T->Value > Max) {
    S.AddMsgAt(TMerMsgError_IntegerOutOfBounds, T->StartPos);
    S.SkipStatement(true);
    return false;
  }
  Value = T->Value;
  return true;
}

// A wave date after "Key =": year[/month[/day]] ";". Date changes only when a valid date was
// read; Last receives the position of its last part. NoMatch when the key is another.
TRixReadResult ReadWaveDate(TRixScanner& S, std::string_view Key, double& Date, TOrvTextPos& Last) {
  // Passes on the scanner's own result when the key is not Key, so a NoMatch lets the caller try
  // other keys.
  if (!S.ReadDefSimpleStart(Key)) return S.LastReadResult();
  int Y = 0;
  // Month and day default to 1, so "2020;" gives 1 January 2020 and "2020/5;" gives 1 May 2020.
  int M = 1;
  int D = 1;
  if (!ReadDatePart(S, 1900, 2100, Y)) return TRixReadResult::Failed;
  if (S.Accept(TRixTokenDateSep::StaticClass())) {
    if (!ReadDatePart(S, 1, 12, M)) return TRixReadResult::Failed;
    // The 1..31 bound is per part only; whether the day exists in that month is checked by
    // TryEncodeDate below.
    if (S.Accept(TRixTokenDateSep::StaticClass()) && !ReadDatePart(S, 1, 31, D))
      return TRixReadResult::Failed;
  }
  // PrevToken is the last integer read here, because a failed Accept consumes nothing; later
  // messages about the date point at it.
  Last = S.PrevToken->StartPos;
  // A missing ";" is reported but does not stop the date from being stored.
  S.Expect(TRixTokenInstrSep::StaticClass(), TRixMsgError_InstrSepExpected, false);
  double V = 0;
  // Catches dates that the per-part ranges let through, for example 2021/2/30, and reports them at
  // the last part.
  if (!TryEncodeDate(Y, M, D, V)) {
    S.AddMsgAt(TGimError_InvalidDate, Last);
    return TRixReadResult::Failed;
  }
  Date = V;
  return TRixReadResult::Ok;
}

}  // namespace

void TGimWave::Read(TRixScanner& Scanner, TMerRecsetList*) {
  bool HasStart = false;
  TGimBlockReader R;
  R.Key = [this, &HasStart](TRixScanner& S) {
    if (GimReadObjectText(S, *this, true)) return true;
    TOrvTextPos Last;
    TRixReadResult Res = ReadWaveDate(S, "dateStart", StartDate, Last);
    if (Res == TRixReadResult::Ok) {
      // A read dateStart also resets EndDate, so a wave with only "dateStart" spans that one day,
      // and a later "dateEnd" overrides it.
      EndDate = StartDate;
      HasStart = true;
    }
    // Ok and Failed both mean a "dateStart" key was consumed; only NoMatch goes on to test for
    // "dateEnd".
    if (Res != TRixReadResult::NoMatch) return true;
    // The key is checked before it is consumed so that an end date given before any valid start
    // can be reported at the key itself.
    const TOrvTextPos KeyPos = S.Token->StartPos;
    if (!S.Token->Is<TOrvTokenIdentifier>() || !SameText(S.Token->GetText(), "dateEnd"))
      return false;
    if (!HasStart) S.AddMsgAt(TGimError_StartDefAfterEndDef, KeyPos);
    double End = EndDate;
    // EndDate changes only on a valid read. With start 2021/5 and end 2021/4, the end is still
    // stored and the error is placed at its month.
    if (ReadWaveDate(S, "dateEnd", End, Last) == TRixReadResult::Ok) {
      EndDate = End;
      if (EndDate < StartDate) S.AddMsgAt(TMerMsgError_StartLaterThanEnd, Last);
    }
    // The key is treated as handled even when its date failed, so the block reader does not report
    // it a second time.
    return true;
  };
  R.Read(Scanner);
}

// ---- TGimWaveList

TGimWaveList::TGimWaveList(TMerSurvey* ASurvey, bool OwnsWaves, TOrvPersistent* Parent) {
  Owner = Parent;
  Survey = ASurvey;
  SetChildList(std::make_unique<TGimDataObjectList>(OwnsWaves));
}

// Collects the owner of each shared wave before the copy. The list is empty when the source owns
// its waves or has no child list.
std::vector<TOrvPersistent*> TGimWaveList::SharedOwners(const TGimWaveList& Source) {
  std::vector<TOrvPersistent*> Owners;
  if (Source.ChildList() && !Source.ChildList()->OwnsObjects)
    for (int I = 0; I < Source.ChildCount(); ++I) Owners.push_back(Source.Child(I)->Owner);
  return Owners;
}

// Delegates so that SharedOwners runs on Source before the inherited copy sets this list as every
// wave's owner.
TGimWaveList::TGimWaveList(const TGimWaveList& Source)
    : TGimWaveList(Source, SharedOwners(Source)) {}

TGimWaveList::TGimWaveList(const TGimWaveList& Source, std::vector<TOrvPersistent*> Owners)
    : TGimDataObject(Source), MinSelCount(Source.MinSelCount) {
  // The inherited copy made this list the owner of every wave; shared waves keep theirs.
  if (ChildList() && !ChildList()->OwnsObjects)
    for (int I = 0; I < ChildCount() && I < static_cast<int>(Owners.size()); ++I)
      Child(I)->Owner = Owners[I];
}

std::unique_ptr<TGimWaveList> TGimWaveList::CreateSubset(TMerSurvey* ASurvey, bool OwnsWaves,
                                                         bool AddAll) {
  // Empty and without a parent unless AddAll is set and the survey has a wave list. An owning
  // subset gets its own copies of the waves; a sharing subset holds the same wave objects as the
  // survey's list.
  auto L = std::make_unique<TGimWaveList>(ASurvey, OwnsWaves, nullptr);
  if (AddAll && ASurvey && ASurvey->Waves) {
    const TGimWaveList& All = *ASurvey->Waves;
    for (int I = 0; I < All.Count(); ++I) {
      if (OwnsWaves)
        L->AddChild(CopyOf(*All.GetItem(I)));
      else
        L->ChildList()->Add(All.Child(I));
    }
  }
  return L;
}

// The new wave is not appended; ReadBody numbers it, reads it and then adds it.
std::unique_ptr<TGimWave> TGimWaveList::CreateWave() { return NewInSurvey<TGimWave>(Survey, this); }

TGimWave* TGimWaveList::GetItem(int Index) const {
  TGimSimpleDataObject* C = Child(Index);
  TGimWave* W = As<TGimWave>(C);
  // A child that is not a TGimWave throws, naming its actual class.
  if (!W)
    throw EListError("List item of class " + std::string(C->ClassName()) +
                     " where TGimWave is expected");
  return W;
}

TGimWave* TGimWaveList::FindByID(std::string_view AID) const {
  for (int I = 0; I < Count(); ++I)
    if (SameText(GetItem(I)->GetID(), AID)) return GetItem(I);
  return nullptr;
}

void TGimWaveList::GetPeriodText(std::string& Text, const TFormatSettings& Settings) const {
  if (Count() == 0) {
    Text.clear();
    return;
  }
  // Uses the first wave's start and the last wave's end in list order, not the earliest and latest
  // dates. A list read out of order (only warned about) can therefore give a range that does not
  // cover every wave.
  const std::string First = ShortDateText(GetItem(0)->StartDate, Settings);
  const std::string Last = ShortDateText(GetItem(Count() - 1)->EndDate, Settings);
  // A period that begins and ends on the same short date shows that date once.
  Text = First == Last ? First : First + " - " + Last;
}

void TGimWaveList::GetPeriodText(std::string& Text) const {
  GetPeriodText(Text, CurrentLangManager().FormatSettings);
}

int TGimWaveList::RecCount(TMerRecset* Recset) const {
  int N = 0;
  for (int I = 0; I < Count(); ++I) N += GetItem(I)->RecCount(Recset);
  return N;
}

void TGimWaveList::ReadBody(TRixScanner& Scanner, TMerRecsetList* Recsets) {
  TGimBlockReader R;
  R.Key = [this](TRixScanner& S) {
    if (GimReadObjectText(S, *this, true)) return true;
    const TOrvTextPos KeyPos = S.Token->StartPos;
    int32_t V = 0;
    if (S.ReadInteger("minSelCount", V)) {
      // An invalid value is reported but still stored; a value of 1 gets only a hint, since it is
      // the default.
      if (V < 1)
        S.AddMsgAt(TGimError_MinSelCountInvalid, KeyPos);
      else if (V == 1)
        S.AddMsgAt(TGimHint_MinSelCountDefault, KeyPos);
      MinSelCount = V;
      return true;
    }
    // A malformed "minSelCount" counts as consumed; only a different key is left to the block
    // reader.
    return S.LastReadResult() != TRixReadResult::NoMatch;
  };
  R.Block = [this, Recsets](TRixScanner& S, const TOrvTextPos&) {
    if (!S.ReadDefComplexStart("wave")) return false;
    const TOrvTextPos KeyPos = S.PrevToken->StartPos;
    std::unique_ptr<TGimWave> W = CreateWave();
    // Number is set before Read so the "WaveN" fallback ID exists for the duplicate check. The
    // third wave read gets 3.
    W->Number = Count() + 1;
    W->Read(S, Recsets);
    const std::string ID = W->GetID();
    // At most one message per wave: the first earlier wave that has the same ID or starts later
    // ends the scan, so a duplicate ID that comes after an ordering problem goes unreported.
    for (int I = 0; I < Count(); ++I) {
      const TGimWave* Earlier = GetItem(I);
      if (SameText(Earlier->GetID(), ID)) {
        S.AddMsgAt(TMerError_IDNotUnique, KeyPos);
        break;
      }
      if (Earlier->StartDate > W->StartDate) {
        S.AddMsgAt(TGimWarning_DateOrder, KeyPos);
        break;
      }
    }
    // The wave is added even when it was reported.
    AddChild(std::move(W));
    return true;
  };
  R.Read(Scanner);
}

void TGimWaveList::Read(TRixScanner& Scanner, TMerRecsetList* Recsets) {
  // AfterRead runs however the block is left.
  GimReadAndClose([&] { ReadBody(Scanner, Recsets); }, [&] { AfterRead(Scanner, Recsets); });
}

}  // namespace quin
