/*
 * Implements the radio and TV selection parameters: stations, quarter-hour segments, weekdays,
 * listening places, signal sources and indicators. In each family an element holds one chosen
 * object or number, and a sub-parameter turns codes read from a file into elements, labels them
 * and builds result elements, one for its whole selection and one per item. A parameter makes its
 * sub-parameters, randomized when a generator is given, and most families apply only when the list
 * also holds a stations parameter of the same medium. Radio and TV variants differ only in the
 * medium they read, the class of object they accept and the result element they build. Free
 * functions gather stations, quarter starts and day masks over a whole parameter list.
 */
#include "analysis/pelparradio.h"

#include <algorithm>

#include "analysis/media/pelresradio.h"
#include "analysis/media/pelrestv.h"
#include "analysis/pelsurvey.h"
#include "base/format.h"
#include "base/langmanager.h"
#include "base/orvdays.h"
#include "base/random.h"
#include "base/text.h"
#include "deflang/rixscanner.h"
#include "deflang/rixwriter.h"
#include "surveykit/gimradio.h"
#include "surveykit/mertv.h"

namespace quin {

QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelSubElemStation, TPelSubElem)
QUIN_IMPLEMENT_CLASS(TPelSubElemRadioStation, TPelSubElemStation)
QUIN_IMPLEMENT_CLASS(TPelSubElemTVStation, TPelSubElemStation)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelSubParStations, TPelSubPar)
QUIN_IMPLEMENT_CLASS(TPelSubParRadioStations, TPelSubParStations)
QUIN_IMPLEMENT_CLASS(TPelSubParTVStations, TPelSubParStations)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelParStations, TPelParDefMedia)
QUIN_IMPLEMENT_CLASS(TPelParRadioStations, TPelParStations)
QUIN_IMPLEMENT_CLASS(TPelParTVStations, TPelParStations)

QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelSubElemQuarter, TPelSubElem)
QUIN_IMPLEMENT_CLASS(TPelSubElemRadioQ, TPelSubElemQuarter)
QUIN_IMPLEMENT_CLASS(TPelSubElemTVQ, TPelSubElemQuarter)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelSubParQuarters, TPelSubPar)
QUIN_IMPLEMENT_CLASS(TPelSubParRadioQs, TPelSubParQuarters)
QUIN_IMPLEMENT_CLASS(TPelSubParTVQs, TPelSubParQuarters)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelParQuarters, TPelParMulti)
QUIN_IMPLEMENT_CLASS(TPelParRadioQs, TPelParQuarters)
QUIN_IMPLEMENT_CLASS(TPelParTVQs, TPelParQuarters)

QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelSubElemDay, TPelSubElem)
QUIN_IMPLEMENT_CLASS(TPelSubElemRadioDay, TPelSubElemDay)
QUIN_IMPLEMENT_CLASS(TPelSubElemTVDay, TPelSubElemDay)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelSubParDays, TPelSubPar)
QUIN_IMPLEMENT_CLASS(TPelSubParRadioDays, TPelSubParDays)
QUIN_IMPLEMENT_CLASS(TPelSubParTVDays, TPelSubParDays)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelParDays, TPelParMulti)
QUIN_IMPLEMENT_CLASS(TPelParRadioDays, TPelParDays)
QUIN_IMPLEMENT_CLASS(TPelParTVDays, TPelParDays)

QUIN_IMPLEMENT_CLASS(TPelSubElemRadioPlace, TPelSubElem)
QUIN_IMPLEMENT_CLASS(TPelSubElemRadioSource, TPelSubElem)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelSubParRadioRows, TPelSubPar)
QUIN_IMPLEMENT_CLASS(TPelSubParRadioPlaces, TPelSubParRadioRows)
QUIN_IMPLEMENT_CLASS(TPelSubParRadioSources, TPelSubParRadioRows)
QUIN_IMPLEMENT_CLASS(TPelParRadioPlaces, TPelParMulti)
QUIN_IMPLEMENT_CLASS(TPelParRadioSources, TPelParMulti)

QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelSubElemMediaInd, TPelSubElem)
QUIN_IMPLEMENT_CLASS(TPelSubElemRadioInd, TPelSubElemMediaInd)
QUIN_IMPLEMENT_CLASS(TPelSubElemTVInd, TPelSubElemMediaInd)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelSubParMediaInds, TPelSubPar)
QUIN_IMPLEMENT_CLASS(TPelSubParRadioInds, TPelSubParMediaInds)
QUIN_IMPLEMENT_CLASS(TPelSubParTVInds, TPelSubParMediaInds)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelParMediaInds, TPelParDefMediaInds)
QUIN_IMPLEMENT_CLASS(TPelParRadioInds, TPelParMediaInds)
QUIN_IMPLEMENT_CLASS(TPelParTVInds, TPelParMediaInds)

namespace {

// Number formatting follows the current language manager, so default names show counts in the
// user's locale.
const TFormatSettings& FS() { return CurrentLangManager().FormatSettings; }

// The media objects of Class below Node, depth first.
void CollectObjects(const TGimDataObject& Node, const ClassInfo& Class,
                    std::vector<TGimMediaObject*>& Objects) {
  // A matching child is taken whole and its own children are not searched; only children that are
  // not of Class are descended into.
  for (int I = 0; I < Node.ChildCount(); ++I) {
    TGimSimpleDataObject* C = Node.Child(I);
    if (C && C->ClassType().InheritsFrom(Class))
      Objects.push_back(As<TGimMediaObject>(C));
    else if (auto* M = As<TGimDataObject>(C))
      CollectObjects(*M, Class, Objects);
  }
}

// A null list counts as having no such parameter, so a parameter tested without a list is not
// applicable.
bool HasPar(const TPelParList* ParList, const ClassInfo& Class) {
  return ParList && ParList->FindByClass(Class, false) != nullptr;
}

// Keeps order of first appearance; null items and items already present are skipped by a linear
// search.
template <class T>
void AddUnique(std::vector<T*>& List, T* Item) {
  if (Item && std::find(List.begin(), List.end(), Item) == List.end()) List.push_back(Item);
}

}  // namespace

// ---- Stations

std::string TPelSubElemStation::GetCode() const { return Object ? Object->GetID() : std::string(); }

// The station is held as a generic media object in the base element; Station() casts it back.
TPelSubElemRadioStation::TPelSubElemRadioStation(TGimRadioStation* AStation)
    : TPelSubElemStation(AStation) {}
TGimRadioStation* TPelSubElemRadioStation::Station() const { return As<TGimRadioStation>(Object); }

TPelSubElemTVStation::TPelSubElemTVStation(TMerTVStation* AStation)
    : TPelSubElemStation(AStation) {}
TMerTVStation* TPelSubElemTVStation::Station() const { return As<TMerTVStation>(Object); }

// An index out of range or an element of another class gives null, so callers test the result
// instead of the index.
TGimMediaObject* TPelSubParStations::Station(int Index) const {
  if (Index < 0 || Index >= ElemCount()) return nullptr;
  const auto* E = As<TPelSubElemStation>(Elems->GetItem(Index));
  return E ? E->Object : nullptr;
}

// The code is looked up only among objects of StationClass() in the medium's root module; an
// unknown code or a missing medium gives null, and no element is made.
std::unique_ptr<TPelSubElem> TPelSubParStations::CreateElemFromCode(const std::string& Code) {
  TGimMedia* Media = StationMedia();
  if (!Media || !Media->RootModule) return nullptr;
  auto* St = As<TGimMediaObject>(Media->RootModule->FindObject(StationClass(), Code));
  return St ? NewElem(St) : nullptr;
}

// A single station is named by its own label; any other count, zero included, gives the caption
// with the count, for example three stations give "Selected stations [3]".
std::string TPelSubParStations::GetDefaultName() const {
  if (ElemCount() == 1) return GetItemLabelDefault(0);
  return Format("%s [%d]",
                {TranslateLiteral("<PLK>Wybrane stacje<ENU>Selected stations"), ElemCount()}, FS());
}

std::string TPelSubParStations::GetItemLabel(int Index, bool Detail) const {
  const TGimMediaObject* St = Station(Index);
  return St ? St->GetFullName() : std::string();
}

// Clear runs first, so an early return leaves the sub-parameter empty rather than holding the
// previous selection.
void TPelSubParStations::Randomize(TOrvRandGen& Gen) {
  Clear();
  TGimMedia* Media = StationMedia();
  if (!Media || !Media->RootModule || !Elems) return;
  std::vector<TGimMediaObject*> All;
  CollectObjects(*Media->RootModule, StationClass(), All);
  // Each station is drawn separately and kept when the draw is below one half, in depth-first
  // order.
  for (TGimMediaObject* St : All)
    if (Gen.RandomReal() < 0.5) Elems->Add(NewElem(St));
}

TGimMedia* TPelSubParRadioStations::StationMedia() const { return RadioOf(Survey); }
const ClassInfo& TPelSubParRadioStations::StationClass() const {
  return TGimRadioStation::StaticClass();
}
std::unique_ptr<TPelSubElem> TPelSubParRadioStations::NewElem(TGimMediaObject* Station) const {
  return std::make_unique<TPelSubElemRadioStation>(As<TGimRadioStation>(Station));
}

// The whole-selection element is built with index -1, unlike item elements, which carry their own
// index; elements whose object is not a radio station are left out.
TPelResElem* TPelSubParRadioStations::CreateResElem() {
  auto* E = new TPelResRadioStations(Survey, -1, Owner);
  for (int I = 0; I < ElemCount(); ++I)
    if (auto* St = As<TGimRadioStation>(Station(I))) E->Stations.push_back(St);
  return E;
}

// One result element per item holding only that station; null for an index without a radio
// station.
TPelResElem* TPelSubParRadioStations::CreateItemElem(int Index, bool Detail) {
  auto* St = As<TGimRadioStation>(Station(Index));
  if (!St) return nullptr;
  auto* E = new TPelResRadioStations(Survey, Index, Owner);
  E->Stations.push_back(St);
  return E;
}

TGimMedia* TPelSubParTVStations::StationMedia() const { return TVOf(Survey); }
const ClassInfo& TPelSubParTVStations::StationClass() const { return TMerTVStation::StaticClass(); }
std::unique_ptr<TPelSubElem> TPelSubParTVStations::NewElem(TGimMediaObject* Station) const {
  return std::make_unique<TPelSubElemTVStation>(As<TMerTVStation>(Station));
}

// Unlike the radio variant, the TV result element receives its station list in the constructor.
TPelResElem* TPelSubParTVStations::CreateResElem() {
  std::vector<TMerTVStation*> List;
  for (int I = 0; I < ElemCount(); ++I)
    if (auto* St = As<TMerTVStation>(Station(I))) List.push_back(St);
  return new TPelResTVStations(Survey, std::move(List), -1, Owner);
}

TPelResElem* TPelSubParTVStations::CreateItemElem(int Index, bool Detail) {
  auto* St = As<TMerTVStation>(Station(Index));
  return St ? new TPelResTVStations(Survey, {St}, Index, Owner) : nullptr;
}

std::string TPelParStations::GetDefaultName() const {
  return TranslateLiteral("<PLK>Stacje<ENU>Stations");
}

std::string TPelParStations::GetSelectionCaption() const {
  return TranslateLiteral("<PLK>Wybrane stacje<ENU>Selected stations");
}

// Collects over every sub-parameter with duplicates removed, which is what the all-items element
// needs.
std::vector<TGimMediaObject*> TPelParStations::AllStations() const {
  std::vector<TGimMediaObject*> All;
  std::vector<TPelSubParStations*> Grouped;
  CollectStations(*this, All, Grouped, false);
  return All;
}

TGimMedia* TPelParRadioStations::Media() const { return RadioOf(Survey); }

// The all-items element is built with index 0 and this parameter as owner, not with a
// sub-parameter's owner.
TPelResElem* TPelParRadioStations::CreateAllItemsElem() {
  auto* E = new TPelResRadioStations(Survey, 0, this);
  for (TGimMediaObject* St : AllStations())
    if (auto* R = As<TGimRadioStation>(St)) E->Stations.push_back(R);
  return E;
}

// The sub-parameter stays empty unless a generator is given.
std::unique_ptr<TPelSubPar> TPelParRadioStations::NewSubPar(TOrvRandGen* Random) {
  auto S = New<TPelSubParRadioStations>(Survey, this);
  if (Random) S->Randomize(*Random);
  return S;
}

TGimMedia* TPelParTVStations::Media() const { return TVOf(Survey); }

TPelResElem* TPelParTVStations::CreateAllItemsElem() {
  std::vector<TMerTVStation*> List;
  for (TGimMediaObject* St : AllStations())
    if (auto* T = As<TMerTVStation>(St)) List.push_back(T);
  return new TPelResTVStations(Survey, std::move(List), 0, this);
}

std::unique_ptr<TPelSubPar> TPelParTVStations::NewSubPar(TOrvRandGen* Random) {
  auto S = New<TPelSubParTVStations>(Survey, this);
  if (Random) S->Randomize(*Random);
  return S;
}

// With GroupsOnly only grouped sub-parameters holding more than one station are gathered and
// Stations is left unchanged; otherwise every station is appended once, in order of first
// appearance.
void CollectStations(const TPelParStations& Par, std::vector<TGimMediaObject*>& Stations,
                     std::vector<TPelSubParStations*>& Grouped, bool GroupsOnly) {
  for (int S = 0; S < Par.SubParCount(); ++S) {
    auto* Sub = As<TPelSubParStations>(Par.SubPar(S));
    if (!Sub) continue;
    if (GroupsOnly) {
      if (Sub->Grouped && Sub->ElemCount() > 1) Grouped.push_back(Sub);
      continue;
    }
    for (int I = 0; I < Sub->ElemCount(); ++I) AddUnique(Stations, Sub->Station(I));
  }
}

// Both outputs are cleared first; stations are gathered as media objects across every radio
// stations parameter so that a station chosen in two parameters appears once, and then only radio
// stations are kept.
void CollectRadioStations(const TPelParList& ParList, std::vector<TGimRadioStation*>& Stations,
                          std::vector<TPelSubParStations*>& Grouped, bool GroupsOnly) {
  Stations.clear();
  Grouped.clear();
  std::vector<TGimMediaObject*> All;
  for (int I = 0; I < ParList.Count(); ++I)
    if (const auto* P = As<TPelParRadioStations>(ParList.GetItem(I)))
      CollectStations(*P, All, Grouped, GroupsOnly);
  for (TGimMediaObject* St : All)
    if (auto* R = As<TGimRadioStation>(St)) Stations.push_back(R);
}

// ---- Quarter-hours

std::string TPelSubElemQuarter::GetCode() const { return QuarterCode(Start); }

// True only when Prev is a quarter element whose Start is exactly one less, so consecutive starts
// count as a run.
bool TPelSubElemQuarter::IsSuccessorOf(const TPelSubElem* Prev) const {
  const auto* P = As<TPelSubElemQuarter>(Prev);
  return P && P->Start + 1 == Start;
}

// Zero stands for "no segment" everywhere below: an index out of range or an element of another
// class gives it.
int TPelSubParQuarters::Start(int Index) const {
  if (Index < 0 || Index >= ElemCount()) return 0;
  const auto* E = As<TPelSubElemQuarter>(Elems->GetItem(Index));
  return E ? E->Start : 0;
}

// A SegSize set outside 1 to MaxSegSize is still used within that range, so the segment helpers
// never build an empty or oversized segment.
int TPelSubParQuarters::ClampedSize() const { return std::clamp(SegSize, 1, MaxSegSize); }

// The result may exceed QuarterSlotCount when a segment runs past the last slot: with N slots, a
// start at slot N-1 and size 4 give N+2.
int TPelSubParQuarters::SegmentLast(int Index) const {
  return QuarterSlot(Start(Index)) + ClampedSize() - 1;
}

// A start of 0 gives the empty set; otherwise ClampedSize slots from the start are set, each slot
// number passed through QuarterSlot.
TQuarterSet TPelSubParQuarters::Segment(int Index) const {
  TQuarterSet Set;
  if (Start(Index) == 0) return Set;
  const int First = QuarterSlot(Start(Index));
  for (int K = 0; K < ClampedSize(); ++K) Set.set(static_cast<size_t>(QuarterSlot(First + K)));
  return Set;
}

// The union of all segments, so overlapping segments count each slot once.
TQuarterSet TPelSubParQuarters::Selection() const {
  TQuarterSet Set;
  for (int I = 0; I < ElemCount(); ++I) Set |= Segment(I);
  return Set;
}

// Everything after the first character of the code is read as the slot number; a code shorter than
// two characters or with an unreadable tail counts as slot 1, while a readable number outside 1 to
// QuarterSlotCount gives null.
std::unique_ptr<TPelSubElem> TPelSubParQuarters::CreateElemFromCode(const std::string& Code) {
  int Slot = 0;
  if (Code.size() < 2 || !TryStrToInt(std::string_view(Code).substr(1), Slot)) Slot = 1;
  // A slot number from a file is untrusted: one outside the day names no segment.
  if (Slot < 1 || Slot > QuarterSlotCount) return nullptr;
  return NewElem(Slot);
}

// The warning carries the code and the position it was read at, and the element is still null, so
// the list simply lacks it.
std::unique_ptr<TPelSubElem> TPelSubParQuarters::ReadListCode(TRixScanner& Scanner,
                                                              const TOrvTextPos& At,
                                                              const std::string& Code) {
  std::unique_ptr<TPelSubElem> E = CreateElemFromCode(Code);
  if (!E) Scanner.AddMsgArgsAt(TPelWarning_CodeOutOfRange, At, {Code});
  return E;
}

// segSize is tried first; startHour is stored as read.
bool TPelSubParQuarters::ReadKey(TRixScanner& Scanner, TPelSurvey* ASurvey) {
  // A segment size from a file is untrusted: it is kept within the day.
  if (ReadIntegerInRange(Scanner, "segSize", SegSize, 1, MaxSegSize)) return true;
  int32_t V = 0;
  if (!Scanner.ReadInteger("startHour", V)) return RixKeyTaken(Scanner, false);
  StartHour = V;
  return true;
}

// The base body is written first; the two keys must keep the names that ReadKey reads.
void TPelSubParQuarters::WriteBody(TStream& Stream, int& Indent) const {
  TPelSubPar::WriteBody(Stream, Indent);
  WriteKeyInteger(Stream, Indent, "segSize", "", SegSize);
  WriteKeyInteger(Stream, Indent, "startHour", "", StartHour);
}

// N counts slots 1 to QuarterSlotCount in the union of segments, so a full day gives the "All
// quarters" caption without a list, whatever segments make it up.
std::string TPelSubParQuarters::GetDefaultName() const {
  const TQuarterSet Set = Selection();
  const std::string Width = QuarterWidthName(SegSize);
  int N = 0;
  for (int S = 1; S <= QuarterSlotCount; ++S) N += Set.test(static_cast<size_t>(S)) ? 1 : 0;
  if (N == QuarterSlotCount)
    return Format(TranslateLiteral(
                      "<PLK>Wszystkie kwadranse (przedział = %s)<ENU>All quarters (segment = %s)"),
                  {Width}, FS());
  return Format(TranslateLiteral(
                    "<PLK>Wybrane kwadranse (%d, przedział = %s)<ENU>Selected quarters (%d, "
                    "segment = %s)"),
                {N, Width}, FS()) +
         ": " + GetListText(true);
}

// Both range labels are empty for an item without a segment.
std::string TPelSubParQuarters::GetRangeStartLabel(int Index) const {
  return Start(Index) ? QuarterText(Start(Index), true, false) : std::string();
}

std::string TPelSubParQuarters::GetRangeEndLabel(int Index) const {
  return Start(Index) ? QuarterText(Start(Index), false, true) : std::string();
}

// The start hour and segment width are drawn first; the walk then steps from the hour's first slot
// by SegSize until it returns to that slot.
void TPelSubParQuarters::Randomize(TOrvRandGen& Gen) {
  Clear();
  if (!Elems) return;
  StartHour = Gen.RandomInt(23);
  SegSize =
      QuarterWidths[static_cast<size_t>(Gen.RandomInt(static_cast<int>(QuarterWidths.size())))];
  const double X = Gen.RandomReal();
  // Four quarters per hour, one-based: start hour 6 gives slot 25.
  const int First = StartHour * 4 + 1;
  int S = First;
  do {
    // X is drawn once: when it is below 0.05 every segment start is taken; otherwise each start is
    // kept on its own draw below one half.
    if (X < 0.05 || Gen.RandomReal() < 0.5) Elems->Add(NewElem(S));
    // The loop ends only once QuarterSlot brings S back to First.
    S = QuarterSlot(S + SegSize);
  } while (S != First);
}

std::unique_ptr<TPelSubElemQuarter> TPelSubParRadioQs::NewElem(int AStart) const {
  return std::make_unique<TPelSubElemRadioQ>(AStart);
}

// The whole-selection element gets the union of all segments.
TPelResElem* TPelSubParRadioQs::CreateResElem() {
  auto* E = new TPelResRadioQs(Survey, -1, Owner);
  E->Quarters = Selection();
  return E;
}

// An item gives only its own segment's slots; null for an item without a segment.
TPelResElem* TPelSubParRadioQs::CreateItemElem(int Index, bool Detail) {
  if (Start(Index) == 0) return nullptr;
  auto* E = new TPelResRadioQs(Survey, Index, Owner);
  E->Quarters = Segment(Index);
  return E;
}

// A segment that stays within the day is one range; a segment running past the last slot is split
// into the part from slot 1 and the part up to the last slot.
std::string TPelSubParRadioQs::GetItemLabel(int Index, bool Detail) const {
  if (Start(Index) == 0) return {};
  const int First = QuarterSlot(Start(Index));
  const int Last = SegmentLast(Index);
  // With N slots, a start at N-1 and size 4 give last slot N+2, so the label reads slots 1 to 2,
  // then N-1 to N.
  if (Last <= QuarterSlotCount) return QuarterRangeText(First, Last);
  return QuarterRangeText(1, Last - QuarterSlotCount) + ", " +
         QuarterRangeText(First, QuarterSlotCount);
}

std::unique_ptr<TPelSubElemQuarter> TPelSubParTVQs::NewElem(int AStart) const {
  return std::make_unique<TPelSubElemTVQ>(AStart);
}

namespace {

// Copies slots 1 to QuarterSlotCount bit by bit into the TV result's set type; slot 0 and any
// higher bit are not copied.
TPelQuarterSet TVSet(const TQuarterSet& Slots) {
  TPelQuarterSet Set;
  for (int S = 1; S <= QuarterSlotCount; ++S)
    if (Slots.test(static_cast<size_t>(S))) Set.set(static_cast<size_t>(S));
  return Set;
}

}  // namespace

// The TV result receives its quarter set in the constructor, after conversion.
TPelResElem* TPelSubParTVQs::CreateResElem() {
  return new TPelResTVQs(Survey, TVSet(Selection()), -1, Owner);
}

TPelResElem* TPelSubParTVQs::CreateItemElem(int Index, bool Detail) {
  if (Start(Index) == 0) return nullptr;
  return new TPelResTVQs(Survey, TVSet(Segment(Index)), Index, Owner);
}

// Unlike the radio label, this one is never split in two.
std::string TPelSubParTVQs::GetItemLabel(int Index, bool Detail) const {
  if (Start(Index) == 0) return {};
  // The last slot past midnight is left as it is: the time text reads it modulo the day, and
  // the range still runs from the start onwards.
  return QuarterRangeText(QuarterSlot(Start(Index)), SegmentLast(Index));
}

std::string TPelParQuarters::GetDefaultName() const {
  return TranslateLiteral("<PLK>Kwadranse<ENU>Quarters");
}

std::string TPelParQuarters::GetSelectionCaption() const {
  return TranslateLiteral("<PLK>Wybrane kwadranse<ENU>Selected quarters");
}

// Radio quarters apply only where the list holds a radio stations parameter.
bool TPelParRadioQs::IsApplicable(const TPelParList* ParList) const {
  return HasPar(ParList, TPelParRadioStations::StaticClass());
}

std::unique_ptr<TPelSubPar> TPelParRadioQs::NewSubPar(TOrvRandGen* Random) {
  auto S = New<TPelSubParRadioQs>(Survey, this);
  if (Random) S->Randomize(*Random);
  return S;
}

// TV quarters apply only where the list holds a TV stations parameter.
bool TPelParTVQs::IsApplicable(const TPelParList* ParList) const {
  return HasPar(ParList, TPelParTVStations::StaticClass());
}

std::unique_ptr<TPelSubPar> TPelParTVQs::NewSubPar(TOrvRandGen* Random) {
  auto S = New<TPelSubParTVQs>(Survey, this);
  if (Random) S->Randomize(*Random);
  return S;
}

// ---- Weekdays

std::string TPelSubElemDay::GetCode() const {
  // Day 1 is the first key; any day outside 1 to 7 gives an empty code.
  return Day >= 1 && Day <= 7 ? PelDayKeys[static_cast<size_t>(Day - 1)] : std::string();
}

// Consecutive day numbers form a run, as with quarters.
bool TPelSubElemDay::IsSuccessorOf(const TPelSubElem* Prev) const {
  const auto* P = As<TPelSubElemDay>(Prev);
  return P && P->Day + 1 == Day;
}

// Zero for an index out of range, an element of another class or a day outside 1 to 7.
int TPelSubParDays::Day(int Index) const {
  if (Index < 0 || Index >= ElemCount()) return 0;
  const auto* E = As<TPelSubElemDay>(Elems->GetItem(Index));
  return E && E->Day >= 1 && E->Day <= 7 ? E->Day : 0;
}

// Day D sets bit D-1: Monday to Friday give 31, Saturday and Sunday give 96, all seven give 127.
uint8_t TPelSubParDays::Mask() const {
  uint8_t M = 0;
  for (int I = 0; I < ElemCount(); ++I)
    if (const int D = Day(I)) M |= static_cast<uint8_t>(1u << (D - 1));
  return M;
}

std::unique_ptr<TPelSubElem> TPelSubParDays::CreateElemFromCode(const std::string& Code) {
  for (size_t D = 0; D < PelDayKeys.size(); ++D)
    if (SameText(PelDayKeys[D], Code)) return NewElem(static_cast<int>(D) + 1);
  return NewElem(1);  // an unknown key counts as Monday
}

// The switch matches the masks built by Mask(), so a selection equal to one of the three named
// sets is named regardless of element order or duplicates.
std::string TPelSubParDays::GetDefaultName() const {
  switch (Mask()) {
    case 127:
      return TranslateLiteral("<PLK>Wszystkie dni<ENU>All days");
    case 31:
      return TranslateLiteral("<PLK>Dni powszednie<ENU>Weekdays");
    case 96:
      return TranslateLiteral("<PLK>Weekend<ENU>Weekends");
    // The count is of elements, not of distinct days, so a duplicated day is counted twice here.
    default:
      return Format(TranslateLiteral("<PLK>Wybrane dni (%d)<ENU>Selected days (%d)"), {ElemCount()},
                    FS()) +
             ": " + GetListText(true);
  }
}

// Day numbers are one-based while TOrvDay is cast from D-1.
std::string TPelSubParDays::GetItemLabel(int Index, bool Detail) const {
  const int D = Day(Index);
  return D ? WeekdayName(static_cast<TOrvDay>(D - 1)) : std::string();
}

void TPelSubParDays::Randomize(TOrvRandGen& Gen) {
  Clear();
  if (!Elems) return;
  const double X = Gen.RandomReal();
  int First = 1;
  int Last = 7;
  // These two tests narrow the range only inside their bands; the earlier band keeps 1 to 7.
  if (X >= 0.1 && X < 0.2) Last = 5;
  if (X >= 0.2 && X < 0.3) First = 6;
  for (int D = First; D <= Last; ++D)
    if (X < 0.3 || Gen.RandomReal() < 0.5) Elems->Add(NewElem(D));
}

std::unique_ptr<TPelSubElemDay> TPelSubParRadioDays::NewElem(int ADay) const {
  return std::make_unique<TPelSubElemRadioDay>(ADay);
}

// The whole-selection element gets the combined mask.
TPelResElem* TPelSubParRadioDays::CreateResElem() {
  auto* E = new TPelResRadioDays(Survey, -1, Owner);
  E->Days = Mask();
  return E;
}

// An item carries a mask with only its own day's bit: Wednesday, day 3, gives 4.
TPelResElem* TPelSubParRadioDays::CreateItemElem(int Index, bool Detail) {
  const int D = Day(Index);
  if (!D) return nullptr;
  auto* E = new TPelResRadioDays(Survey, Index, Owner);
  E->Days = static_cast<uint8_t>(1u << (D - 1));
  return E;
}

std::unique_ptr<TPelSubElemDay> TPelSubParTVDays::NewElem(int ADay) const {
  return std::make_unique<TPelSubElemTVDay>(ADay);
}

// As with stations, the TV result takes its mask in the constructor.
TPelResElem* TPelSubParTVDays::CreateResElem() {
  return new TPelResTVDays(Survey, Mask(), -1, Owner);
}

TPelResElem* TPelSubParTVDays::CreateItemElem(int Index, bool Detail) {
  const int D = Day(Index);
  return D ? new TPelResTVDays(Survey, static_cast<uint8_t>(1u << (D - 1)), Index, Owner) : nullptr;
}

std::string TPelParDays::GetDefaultName() const {
  return TranslateLiteral("<PLK>Dni tygodnia<ENU>Days of week");
}

std::string TPelParDays::GetSelectionCaption() const {
  return TranslateLiteral("<PLK>Wybrane dni<ENU>Selected days");
}

std::unique_ptr<TPelSubPar> TPelParRadioDays::NewSubPar(TOrvRandGen* Random) {
  auto S = New<TPelSubParRadioDays>(Survey, this);
  if (Random) S->Randomize(*Random);
  return S;
}

std::unique_ptr<TPelSubPar> TPelParTVDays::NewSubPar(TOrvRandGen* Random) {
  auto S = New<TPelSubParTVDays>(Survey, this);
  if (Random) S->Randomize(*Random);
  return S;
}

// Gathers only the start slot of each segment, not its whole width, over every sub-parameter of
// every radio quarters parameter in the list.
TQuarterSet RadioQuarterStarts(const TPelParList& ParList) {
  TQuarterSet Set;
  for (int I = 0; I < ParList.Count(); ++I) {
    const auto* P = As<TPelParRadioQs>(ParList.GetItem(I));
    for (int S = 0; P && S < P->SubParCount(); ++S)
      if (const auto* Sub = As<TPelSubParQuarters>(P->SubPar(S)))
        for (int E = 0; E < Sub->ElemCount(); ++E)
          if (const int Start = Sub->Start(E)) Set.set(static_cast<size_t>(QuarterSlot(Start)));
  }
  return Set;
}

// The OR of every radio days sub-parameter's mask; zero when the list has no radio days parameter.
uint8_t RadioDayMask(const TPelParList& ParList) {
  uint8_t Mask = 0;
  for (int I = 0; I < ParList.Count(); ++I) {
    const auto* P = As<TPelParRadioDays>(ParList.GetItem(I));
    for (int S = 0; P && S < P->SubParCount(); ++S)
      if (const auto* Sub = As<TPelSubParDays>(P->SubPar(S))) Mask |= Sub->Mask();
  }
  return Mask;
}

// ---- Listening places and signal sources

std::string TPelSubElemRadioPlace::GetCode() const { return RadioPlaceID(Code - 1); }
// Element codes are one-based while the ID functions take a zero-based position.
std::string TPelSubElemRadioSource::GetCode() const { return RadioSourceID(Code - 1); }

// Code C sets bit C-1, so all four places or sources give 15; codes read as 0 add nothing.
uint8_t TPelSubParRadioRows::Mask() const {
  uint8_t M = 0;
  for (int I = 0; I < ElemCount(); ++I)
    if (const int C = Code(I)) M |= static_cast<uint8_t>(1u << (C - 1));
  return M;
}

// One draw decides: below 0.1 every code from 1 to RadioPlaceCount is taken; otherwise each is
// kept on its own draw below one half.
void TPelSubParRadioRows::Randomize(TOrvRandGen& Gen) {
  Clear();
  if (!Elems) return;
  const bool All = Gen.RandomReal() < 0.1;
  for (int C = 1; C <= RadioPlaceCount; ++C)
    if (All || Gen.RandomReal() < 0.5) Elems->Add(NewElem(C));
}

// Places and sources both take their row names from the survey's radio medium.
TGimRadio* TPelSubParRadioRows::Radio() const { return RadioOf(Survey); }

// A code outside the array gives an empty name; the name is translated by the survey's language
// manager when there is one, else returned as stored.
std::string TPelSubParRadioRows::RowName(const std::array<std::string, 4>& Names, int ACode) const {
  if (ACode < 1 || ACode > static_cast<int>(Names.size())) return {};
  const std::string& Name = Names[static_cast<size_t>(ACode - 1)];
  const TOrvLangManager* Lang = SurveyLangManager(Survey);
  return Lang ? Lang->TranslateText(Name) : Name;
}

namespace {

// Shared by places and sources: zero for a missing list, an index out of range, an element of
// another class or a code outside 1 to 4.
template <class TElem>
int RowCode(const TPelSubElemList* Elems, int Index) {
  if (!Elems || Index < 0 || Index >= Elems->Count()) return 0;
  const auto* E = As<TElem>(Elems->GetItem(Index));
  return E && E->Code >= 1 && E->Code <= 4 ? E->Code : 0;
}

}  // namespace

int TPelSubParRadioPlaces::Code(int Index) const {
  return RowCode<TPelSubElemRadioPlace>(Elems.get(), Index);
}

std::unique_ptr<TPelSubElem> TPelSubParRadioPlaces::NewElem(int ACode) const {
  return std::make_unique<TPelSubElemRadioPlace>(ACode);
}

// The one-based code is the index RadioPlaceIndex gives plus one; Code() reads any element outside
// 1 to 4 as 0, so such an element adds no mask bit and gives no result item.
std::unique_ptr<TPelSubElem> TPelSubParRadioPlaces::CreateElemFromCode(const std::string& ACode) {
  return NewElem(RadioPlaceIndex(ACode) + 1);
}

TPelResElem* TPelSubParRadioPlaces::CreateResElem() {
  auto* E = new TPelResRadioPlaces(Survey, -1, Owner);
  E->Places = Mask();
  return E;
}

// An item carries a mask with its own bit only: code 3 gives 4.
TPelResElem* TPelSubParRadioPlaces::CreateItemElem(int Index, bool Detail) {
  const int C = Code(Index);
  if (!C) return nullptr;
  auto* E = new TPelResRadioPlaces(Survey, Index, Owner);
  E->Places = static_cast<uint8_t>(1u << (C - 1));
  return E;
}

// A full mask of 15 gives the "All places" name; otherwise the element count and the plain list,
// not ranges.
std::string TPelSubParRadioPlaces::GetDefaultName() const {
  if (Mask() == 15) return TranslateLiteral("<PLK>Wszystkie miejsca<ENU>All places");
  return Format(TranslateLiteral("<PLK>Wybrane miejsca (%d)<ENU>Selected places (%d)"),
                {ElemCount()}, FS()) +
         ": " + GetListText(false);
}

// Empty when the survey has no radio medium.
std::string TPelSubParRadioPlaces::GetItemLabel(int Index, bool Detail) const {
  const TGimRadio* R = Radio();
  return R ? RowName(R->PlaceNames, Code(Index)) : std::string();
}

int TPelSubParRadioSources::Code(int Index) const {
  return RowCode<TPelSubElemRadioSource>(Elems.get(), Index);
}

std::unique_ptr<TPelSubElem> TPelSubParRadioSources::NewElem(int ACode) const {
  return std::make_unique<TPelSubElemRadioSource>(ACode);
}

// Same mapping as places, one-based from RadioSourceIndex.
std::unique_ptr<TPelSubElem> TPelSubParRadioSources::CreateElemFromCode(const std::string& ACode) {
  return NewElem(RadioSourceIndex(ACode) + 1);
}

TPelResElem* TPelSubParRadioSources::CreateResElem() {
  auto* E = new TPelResRadioSources(Survey, -1, Owner);
  E->Sources = Mask();
  return E;
}

TPelResElem* TPelSubParRadioSources::CreateItemElem(int Index, bool Detail) {
  const int C = Code(Index);
  if (!C) return nullptr;
  auto* E = new TPelResRadioSources(Survey, Index, Owner);
  E->Sources = static_cast<uint8_t>(1u << (C - 1));
  return E;
}

// As for places: 15 means every source.
std::string TPelSubParRadioSources::GetDefaultName() const {
  if (Mask() == 15) return TranslateLiteral("<PLK>Wszystkie źródła<ENU>All sources");
  return Format(TranslateLiteral("<PLK>Wybrane źródła (%d)<ENU>Selected sources (%d)"),
                {ElemCount()}, FS()) +
         ": " + GetListText(false);
}

std::string TPelSubParRadioSources::GetItemLabel(int Index, bool Detail) const {
  const TGimRadio* R = Radio();
  return R ? RowName(R->SourceNames, Code(Index)) : std::string();
}

std::string TPelParRadioPlaces::GetDefaultName() const {
  return TranslateLiteral("<PLK>Miejsca słuchania<ENU>Places of listening");
}

std::string TPelParRadioPlaces::GetSelectionCaption() const {
  return TranslateLiteral("<PLK>Wybrane miejsca<ENU>Selected places");
}

// Places, sources and radio indicators all apply only beside a radio stations parameter.
bool TPelParRadioPlaces::IsApplicable(const TPelParList* ParList) const {
  return HasPar(ParList, TPelParRadioStations::StaticClass());
}

std::unique_ptr<TPelSubPar> TPelParRadioPlaces::NewSubPar(TOrvRandGen* Random) {
  auto S = New<TPelSubParRadioPlaces>(Survey, this);
  if (Random) S->Randomize(*Random);
  return S;
}

std::string TPelParRadioSources::GetDefaultName() const {
  return TranslateLiteral("<PLK>Źródła sygnału<ENU>Signal sources");
}

std::string TPelParRadioSources::GetSelectionCaption() const {
  return TranslateLiteral("<PLK>Wybrane źródła<ENU>Selected sources");
}

bool TPelParRadioSources::IsApplicable(const TPelParList* ParList) const {
  return HasPar(ParList, TPelParRadioStations::StaticClass());
}

std::unique_ptr<TPelSubPar> TPelParRadioSources::NewSubPar(TOrvRandGen* Random) {
  auto S = New<TPelSubParRadioSources>(Survey, this);
  if (Random) S->Randomize(*Random);
  return S;
}

// ---- Indicators

std::string TPelSubElemMediaInd::GetCode() const { return Ind ? Ind->GetID() : std::string(); }

// The indicator is held as a generic media indicator in the base; RadioInd() casts it back.
TPelSubElemRadioInd::TPelSubElemRadioInd(TGimRadioInd* AInd) : TPelSubElemMediaInd(AInd) {}
TGimRadioInd* TPelSubElemRadioInd::RadioInd() const { return As<TGimRadioInd>(Ind); }

TPelSubElemTVInd::TPelSubElemTVInd(TMerTVInd* AInd) : TPelSubElemMediaInd(AInd) {}
TMerTVInd* TPelSubElemTVInd::TVInd() const { return As<TMerTVInd>(Ind); }

// Null for an index out of range or an element of another class.
TGimMediaInd* TPelSubParMediaInds::Ind(int Index) const {
  if (Index < 0 || Index >= ElemCount()) return nullptr;
  const auto* E = As<TPelSubElemMediaInd>(Elems->GetItem(Index));
  return E ? E->Ind : nullptr;
}

// The code is matched by FindByText in the medium's indicator list; nothing is made when the
// medium, its list or the match is missing, or when NewElem rejects the indicator's class.
std::unique_ptr<TPelSubElem> TPelSubParMediaInds::CreateElemFromCode(const std::string& Code) {
  TGimMedia* Media = IndMedia();
  if (!Media || !Media->Indicators) return nullptr;
  TGimMediaInd* Found = Media->Indicators->FindByText(Code);
  return Found ? NewElem(Found) : nullptr;
}

std::string TPelSubParMediaInds::GetDefaultName() const {
  return TranslateLiteral("<PLK>Wybrane wskaźniki<ENU>Selected indicators");
}

// Prefers the full nick and falls back to the full name when the nick is empty.
std::string TPelSubParMediaInds::GetItemLabel(int Index, bool Detail) const {
  const TGimMediaInd* I = Ind(Index);
  if (!I) return {};
  std::string S = I->GetFullNick();
  return S.empty() ? I->GetFullName() : S;
}

// Nick and short name joined by " - "; the full name is used only when there is no nick.
std::string TPelSubParMediaInds::GetItemLabelDefault(int Index) const {
  const TGimMediaInd* I = Ind(Index);
  if (!I) return {};
  const std::string Nick = I->GetNick();
  return Nick.empty() ? I->GetFullName() : Nick + " - " + I->GetName();
}

// Draws K+1 distinct indicators: with five indicators and K = 2, three are taken.
void TPelSubParMediaInds::Randomize(TOrvRandGen& Gen) {
  Clear();
  TGimMedia* Media = IndMedia();
  if (!Media || !Media->Indicators || !Elems) return;
  const TGimMediaIndList& Cat = *Media->Indicators;
  const int N = Cat.Count();
  if (N == 0) return;
  std::vector<uint8_t> Taken(static_cast<size_t>(N), 0);
  const int K = Gen.RandomInt(N);
  for (int Drawn = 0; Drawn <= K; ++Drawn) {
    int J = Gen.RandomInt(N);
    while (Taken[static_cast<size_t>(J)]) J = (J + 1) % N;
    Taken[static_cast<size_t>(J)] = 1;
    // The slot is marked taken even when NewElem rejects the indicator, so such a draw adds no
    // element.
    if (std::unique_ptr<TPelSubElem> E = NewElem(Cat.GetItem(J))) Elems->Add(std::move(E));
  }
}

TGimMedia* TPelSubParRadioInds::IndMedia() const { return RadioOf(Survey); }

// An indicator of another class gives null rather than an element.
std::unique_ptr<TPelSubElem> TPelSubParRadioInds::NewElem(TGimMediaInd* AInd) const {
  auto* R = As<TGimRadioInd>(AInd);
  return R ? std::make_unique<TPelSubElemRadioInd>(R) : nullptr;
}

// A radio indicator's result element gets the indicator after construction; null when the item has
// no radio indicator.
TPelResElem* TPelSubParRadioInds::CreateItemElem(int Index, bool Detail) {
  auto* R = As<TGimRadioInd>(Ind(Index));
  if (!R) return nullptr;
  auto* E = new TPelResRadioInd(Survey, Index, Owner);
  E->Indicator = R;
  return E;
}

TGimMedia* TPelSubParTVInds::IndMedia() const { return TVOf(Survey); }

std::unique_ptr<TPelSubElem> TPelSubParTVInds::NewElem(TGimMediaInd* AInd) const {
  auto* T = As<TMerTVInd>(AInd);
  return T ? std::make_unique<TPelSubElemTVInd>(T) : nullptr;
}

// The TV result takes the indicator in its constructor.
TPelResElem* TPelSubParTVInds::CreateItemElem(int Index, bool Detail) {
  auto* T = As<TMerTVInd>(Ind(Index));
  return T ? new TPelResTVInd(Survey, T, Index, Owner) : nullptr;
}

std::string TPelParMediaInds::GetDefaultName() const {
  return TranslateLiteral("<PLK>Wskaźniki<ENU>Indicators");
}

std::string TPelParMediaInds::GetSelectionCaption() const {
  return TranslateLiteral("<PLK>Wybrany wskaźnik<ENU>Selected indicator");
}

TGimMedia* TPelParRadioInds::Media() const { return RadioOf(Survey); }

// Radio indicators apply only beside a radio stations parameter, TV indicators only beside a TV
// stations parameter.
bool TPelParRadioInds::IsApplicable(const TPelParList* ParList) const {
  return HasPar(ParList, TPelParRadioStations::StaticClass());
}

std::unique_ptr<TPelSubPar> TPelParRadioInds::NewSubPar(TOrvRandGen* Random) {
  auto S = New<TPelSubParRadioInds>(Survey, this);
  if (Random) S->Randomize(*Random);
  return S;
}

TGimMedia* TPelParTVInds::Media() const { return TVOf(Survey); }

bool TPelParTVInds::IsApplicable(const TPelParList* ParList) const {
  return HasPar(ParList, TPelParTVStations::StaticClass());
}

std::unique_ptr<TPelSubPar> TPelParTVInds::NewSubPar(TOrvRandGen* Random) {
  auto S = New<TPelSubParTVInds>(Survey, this);
  if (Random) S->Randomize(*Random);
  return S;
}

}  // namespace quin
