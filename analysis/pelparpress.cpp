/*
 * Implements the press parameters for titles and indicators, with their elements and
 * sub-parameters, plus free functions that gather titles and days across a parameter list. A title
 * sub-parameter holds elements that point at press titles, plus an optional day restriction.
 * EffectiveDays combines each title's days with that restriction, and LocateItem, GetItemCount,
 * CreateItemElem and GetItemLabel share one item numbering that adds per-day items in detail mode.
 * An indicator element points at a catalogue indicator and carries its parameters either as a code
 * list or as copied responses, depending on whether the indicator has parameter codes. The collect
 * functions merge titles and day masks from every titles parameter, and SyncTitleDayElems uses
 * them to delete and insert title/day elements in another multi parameter so it follows the
 * current selection.
 */
#include "analysis/pelparpress.h"

#include <algorithm>
#include <cmath>

#include "analysis/pelsurvey.h"
#include "base/format.h"
#include "base/langmanager.h"
#include "base/random.h"
#include "base/text.h"
#include "deflang/rixcodereader.h"
#include "deflang/rixcodes.h"
#include "deflang/rixscanner.h"
#include "deflang/rixwriter.h"
#include "surveykit/gimpress.h"
#include "surveykit/gimreading.h"
#include "surveykit/gimresponses.h"

namespace quin {

QUIN_IMPLEMENT_CLASS(TPelSubElemPressTitle, TPelSubElem)
QUIN_IMPLEMENT_CLASS(TPelSubElemPressInd, TPelSubElem)
QUIN_IMPLEMENT_CLASS(TPelSubParPressTitles, TPelSubPar)
QUIN_IMPLEMENT_CLASS(TPelParPressTitles, TPelParDefMedia)
QUIN_IMPLEMENT_CLASS(TPelSubParPressInds, TPelSubPar)
QUIN_IMPLEMENT_CLASS(TPelParPressInds, TPelParDefMediaInds)

namespace {

// Depth-first walk of the module tree. Press titles are collected in child order and are not
// descended into, other data objects are searched recursively, and anything else is skipped.
void CollectTitles(TGimDataObject& Node, std::vector<TGimPressTitle*>& Titles) {
  for (int I = 0; I < Node.ChildCount(); ++I) {
    TGimSimpleDataObject* C = Node.Child(I);
    if (auto* T = As<TGimPressTitle>(C))
      Titles.push_back(T);
    else if (auto* M = As<TGimDataObject>(C))
      CollectTitles(*M, Titles);
  }
}

// The nearest whole number to V, for V within the integer range.
double NearestWhole(double V) { return std::nearbyint(std::clamp(V, -2147483647.0, 2147483647.0)); }

// An indicator with a non-empty ParCodes list takes code-list parameters; otherwise any parameters
// it has are responses.
bool HasParCodes(const TGimPressInd* Ind) { return Ind->ParCodes && Ind->ParCodes->Count() > 0; }

// Case-insensitive ID search; a null list or no match gives null.
TGimResponse* FindResponse(const TMerResponseList* List, std::string_view ID) {
  for (int I = 0; List && I < List->Count(); ++I)
    if (TGimResponse* R = List->GetItem(I); R && SameText(R->GetID(), ID)) return R;
  return nullptr;
}

// Creates the list on first use and adds a copy of the response, so the element's responses are
// separate objects from the indicator's.
void AddResponseCopy(std::unique_ptr<TMerResponseList>& Resp, const TGimResponse& R) {
  if (!Resp) Resp = std::make_unique<TMerResponseList>();
  Resp->AddChild(OwnedAs<TGimSimpleDataObject>(R.CreateCopy()));
}

}  // namespace

// ---- Elements

std::string TPelSubElemPressTitle::GetCode() const {
  return Title ? Title->GetID() : std::string();
}

TPelSubElemPressInd::TPelSubElemPressInd() = default;
TPelSubElemPressInd::~TPelSubElemPressInd() = default;

// The copy shares the indicator pointer but deep-copies the code list and the responses, so the
// two elements can be changed separately.
TPelSubElemPressInd::TPelSubElemPressInd(const TPelSubElemPressInd& Source)
    : TPelSubElem(Source), Ind(Source.Ind) {
  if (Source.Codes) Codes = std::make_unique<TRixCodeList>(*Source.Codes);
  if (Source.Resp) Resp = OwnedAs<TMerResponseList>(Source.Resp->CreateCopy());
}

std::unique_ptr<TPelSubElemPressInd> TPelSubElemPressInd::CreateFromInd(TGimPressInd* AInd) {
  auto E = std::make_unique<TPelSubElemPressInd>();
  E->Ind = AInd;
  E->ApplyDefaultParams();
  return E;
}

void TPelSubElemPressInd::ApplyDefaultParams() {
  // Only an indicator with default parameters and a default code list sets Codes; otherwise any
  // existing Codes are left as they are.
  if (!Ind || !Ind->DefaultParams() || !Ind->DefaultPars) return;
  Codes = std::make_unique<TRixCodeList>();
  CopyCodeList(*Codes, *Ind->DefaultPars);
}

std::string TPelSubElemPressInd::GetCode() const { return Ind ? Ind->GetID() : std::string(); }

void TPelSubElemPressInd::WriteBlock(TStream& Stream, int& Indent) const {
  if (!Ind) return;  // nothing a reader could find again
  WriteDefStart(Stream, Indent, "ind");
  WriteKeyIdentifier(Stream, Indent, "id", "", Ind->GetID());
  // Parameters are written as codes when the indicator has parameter codes, and otherwise as
  // comma-separated response IDs. An empty selection writes no parameters key.
  if (Ind->HasParams()) {
    if (HasParCodes(Ind)) {
      if (Codes && Codes->Count() > 0)
        WriteKeyValue(Stream, Indent, "parameters", "", CodeListAsUSAString(*Codes));
    } else if (Resp && Resp->Count() > 0) {
      std::string IDs;
      for (int I = 0; I < Resp->Count(); ++I)
        if (const TGimResponse* R = Resp->GetItem(I)) IDs += (IDs.empty() ? "" : ", ") + R->GetID();
      WriteKeyValue(Stream, Indent, "parameters", "", IDs);
    }
  }
  WriteDefEnd(Stream, Indent);
}

void TPelSubElemPressInd::ReadBlock(TRixScanner& Scanner, TPelSurvey* Survey) {
  // Without press data, Catalogue stays null and every id is reported as unknown.
  TGimPress* Press = PressOf(Survey);
  const TGimPressIndList* Catalogue = Press ? &Press->PressIndicators() : nullptr;
  TGimBlockReader R;
  R.Key = [&](TRixScanner& S) {
    std::string ID;
    if (S.ReadIdentifier("id", ID)) {
      // A new id first clears the indicator and its parameters, so parameters read for an earlier
      // id never stay with this one; defaults are then applied if the id is found.
      Ind = nullptr;
      Codes.reset();
      Resp.reset();
      if (Catalogue) Ind = As<TGimPressInd>(Catalogue->FindByID(ID));
      if (Ind)
        ApplyDefaultParams();
      else
        S.AddMsg(TRixMsgError_UnknownKey);
      return true;
    }
    if (RixKeyTaken(S, false)) return true;
    // How parameters are parsed depends on the indicator already read, so id must come before
    // parameters in the block.
    if (Ind && HasParCodes(Ind)) {
      if (!S.ReadDefSimpleStart("parameters")) return false;
      Codes = std::make_unique<TRixCodeList>();
      ParseCodeList(*Codes, S, &TRixTokenInstrSep::StaticClass());
      return true;
    }
    if (Ind && Ind->Responses) {
      std::unique_ptr<TRixTextList> IDs;
      // Response IDs not found in the indicator's responses are dropped without a message; the
      // rest are copied in listed order.
      if (!S.ReadIdentifierList("parameters", IDs)) return RixKeyTaken(S, false);
      Resp.reset();
      for (int I = 0; IDs && I < IDs->Count(); ++I)
        if (const TGimResponse* Found = FindResponse(Ind->Responses.get(), IDs->GetItem(I)->Text()))
          AddResponseCopy(Resp, *Found);
      return true;
    }
    // With no indicator, or one that has neither codes nor responses, the parameters statement is
    // read and skipped.
    if (!S.ReadDefSimpleStart("parameters")) return false;
    S.SkipStatement(false);
    return true;
  };
  R.Read(Scanner);
}

// The suffix is empty for indicators without parameters. Otherwise it is the codes or the response
// nicks in brackets, and " []" when nothing is chosen.
std::string TPelSubElemPressInd::ParamsSuffix() const {
  if (!Ind || !Ind->HasParams()) return {};
  if (HasParCodes(Ind))
    return " [" + (Codes ? CodeListAsString(*Codes, CurrentLangManager().FormatSettings) : "") +
           "]";
  return " [" + (Resp ? Resp->GetNickText() : std::string()) + "]";
}

// ---- TPelSubParPressTitles

TGimPressTitle* TPelSubParPressTitles::Title(int Index) const {
  // Null for an out-of-range index or for an element that is not a title element.
  if (Index < 0 || Index >= ElemCount()) return nullptr;
  const auto* E = As<TPelSubElemPressTitle>(Elems->GetItem(Index));
  return E ? E->Title : nullptr;
}

TOrvDaySet TPelSubParPressTitles::EffectiveDays(int Index) const {
  const TGimPressTitle* T = Title(Index);
  if (!T) return {};
  // An empty restriction keeps all of the title's own days; otherwise only the days both sets
  // share are kept.
  return Days.Empty() ? T->Days : Intersect(T->Days, Days);
}

std::unique_ptr<TPelSubElem> TPelSubParPressTitles::CreateElemFromCode(const std::string& Code) {
  TGimPress* Press = PressOf(Survey);
  if (!Press || !Press->RootModule) return nullptr;
  // The code is looked up as a title ID anywhere under the root module.
  auto* T = As<TGimPressTitle>(Press->RootModule->FindObject(TGimPressTitle::StaticClass(), Code));
  return T ? std::make_unique<TPelSubElemPressTitle>(T) : nullptr;
}

bool TPelSubParPressTitles::ReadKey(TRixScanner& Scanner, TPelSurvey* ASurvey) {
  return RixKeyTaken(Scanner, Scanner.ReadDaySet("days", Days));
}

void TPelSubParPressTitles::WriteBody(TStream& Stream, int& Indent) const {
  TPelSubPar::WriteBody(Stream, Indent);
  // Days are written only when a restriction is set, so an unrestricted sub-parameter writes no
  // days key.
  if (!Days.Empty()) WriteKeyValue(Stream, Indent, "days", "", DaySetToKeys(Days, ", ", ":"));
}

std::string TPelSubParPressTitles::GetListText(bool AsRanges) const {
  std::string S;
  for (int I = 0; I < ElemCount(); ++I)
    if (const TGimPressTitle* T = Title(I)) S += (S.empty() ? "" : ", ") + T->GetFullName();
  return S;
}

std::string TPelSubParPressTitles::GetDefaultName() const {
  std::string S;
  // A single title names the sub-parameter after that title; otherwise the name shows the element
  // count, as in "Selected titles [3]". Any day restriction is appended in both cases.
  if (ElemCount() == 1 && Title(0))
    S = Title(0)->GetName();
  else
    S = Format("%s [%d]",
               {TranslateLiteral("<PLK>Wybrane tytuły<ENU>Selected titles"), ElemCount()},
               CurrentLangManager().FormatSettings);
  if (!Days.Empty()) S += " (" + DaySetToText(Days, ":") + ")";
  return S;
}

TPelResElem* TPelSubParPressTitles::CreateResElem() {
  // Index -1 marks the element for the whole sub-parameter. Unlike EffectiveDays, each mask here
  // is the title's days intersected with Days even when Days is empty.
  auto* E = new TPelResPressTitles(Survey, -1, Owner);
  for (int I = 0; I < ElemCount(); ++I)
    if (TGimPressTitle* T = Title(I)) E->Titles.push_back({T, Intersect(T->Days, Days)});
  return E;
}

// Without detail, items are the titles themselves. With detail, a title whose effective day count
// is not exactly one gets a whole-title item followed by one item per effective day, and a one-day
// title gets only its day item. For example, titles A with {Mon, Tue} and B with {Wed} give 0 = A,
// 1 = A Mon, 2 = A Tue, 3 = B Wed.
bool TPelSubParPressTitles::LocateItem(int Index, bool Detail, int& TitleIndex, int& Day) const {
  if (Index < 0) return false;
  if (!Detail) {
    TitleIndex = Index;
    Day = -1;
    return Index < ElemCount();
  }
  for (int I = 0; I < ElemCount(); ++I) {
    const TOrvDaySet Eff = EffectiveDays(I);
    const int N = DayCount(Eff);
    if (N != 1) {
      if (Index == 0) {
        TitleIndex = I;
        Day = -1;
        return true;
      }
      --Index;
    }
    for (int D = dMon; D <= dSun; ++D) {
      if (!Eff.Contains(static_cast<TOrvDay>(D))) continue;
      if (Index == 0) {
        TitleIndex = I;
        Day = D;
        return true;
      }
      --Index;
    }
  }
  return false;
}

// Must agree with LocateItem: each title counts once, and a title with two or more effective days
// adds one item per day. The two titles in the example above give 2 + 2 = 4.
int TPelSubParPressTitles::GetItemCount(bool Detail) const {
  int N = ElemCount();
  if (!Detail) return N;
  for (int I = 0; I < ElemCount(); ++I)
    if (const int K = DayCount(EffectiveDays(I)); K >= 2) N += K;
  return N;
}

TPelResElem* TPelSubParPressTitles::CreateItemElem(int Index, bool Detail) {
  int T = 0;
  int Day = -1;
  if (!LocateItem(Index, Detail, T, Day) || !Title(T)) return nullptr;
  auto* E = new TPelResPressTitles(Survey, Index, Owner);
  // Without detail the mask is the sub-parameter's restriction. In detail mode a whole-title item
  // gets an empty mask and a day item a single-day mask.
  TOrvDaySet Mask = Detail ? TOrvDaySet{} : Days;
  if (Day >= 0) Mask = TOrvDaySet{static_cast<TOrvDay>(Day)};
  E->Titles.push_back({Title(T), Mask});
  return E;
}

std::string TPelSubParPressTitles::GetItemLabel(int Index, bool Detail) const {
  int T = 0;
  int Day = -1;
  if (!LocateItem(Index, Detail, T, Day) || !Title(T)) return {};
  std::string S = Title(T)->GetFullName();
  if (Day >= 0) S += " (" + ShortWeekdayName(static_cast<TOrvDay>(Day)) + ")";
  return S;
}

void TPelSubParPressTitles::Randomize(TOrvRandGen& Gen) {
  // The candidate titles are cut to at most 10 by removing random ones, and each remaining title
  // is picked with probability one half. One title is forced when none was picked, and half the
  // time a random day restriction is drawn.
  Clear();
  Days = {};
  TGimPress* Press = PressOf(Survey);
  if (!Press || !Press->RootModule || !Elems) return;
  std::vector<TGimPressTitle*> All;
  CollectTitles(*Press->RootModule, All);
  while (All.size() > 10) All.erase(All.begin() + Gen.RandomInt(static_cast<int>(All.size())));
  for (TGimPressTitle* T : All)
    if (Gen.RandomReal() < 0.5) Elems->Add(std::make_unique<TPelSubElemPressTitle>(T));
  if (ElemCount() == 0 && !All.empty())
    Elems->Add(std::make_unique<TPelSubElemPressTitle>(
        All[static_cast<size_t>(Gen.RandomInt(static_cast<int>(All.size())))]));
  if (Gen.RandomReal() < 0.5)
    for (int D = dMon; D <= dSun; ++D)
      if (Gen.RandomReal() < 0.5) Days.Include(static_cast<TOrvDay>(D));
}

// ---- TPelParPressTitles

std::string TPelParPressTitles::GetDefaultName() const {
  return TranslateLiteral("<PLK>Tytuły<ENU>Titles");
}

std::string TPelParPressTitles::GetSelectionCaption() const {
  return TranslateLiteral("<PLK>Wybrane tytuły<ENU>Selected titles");
}

TGimMedia* TPelParPressTitles::Media() const { return PressOf(Survey); }

TPelResElem* TPelParPressTitles::CreateAllItemsElem() {
  // Element 0 merges titles across sub-parameters: a title found in several of them appears once,
  // with the union of its effective days.
  auto* E = new TPelResPressTitles(Survey, 0, this);
  for (int S = 0; S < SubParCount(); ++S) {
    const auto* Sub = As<TPelSubParPressTitles>(SubPar(S));
    for (int I = 0; Sub && I < Sub->ElemCount(); ++I) {
      TGimPressTitle* T = Sub->Title(I);
      if (!T) continue;
      const int At = E->IndexOf(T);
      if (At < 0)
        E->Titles.push_back({T, Sub->EffectiveDays(I)});
      else
        E->Titles[static_cast<size_t>(At)].Mask = TOrvDaySet::FromBits(
            E->Titles[static_cast<size_t>(At)].Mask.Bits() | Sub->EffectiveDays(I).Bits());
    }
  }
  return E;
}

void TPelParPressTitles::Randomize(TOrvRandGen& Gen) {
  TPelParDefMedia::Randomize(Gen);
  // SubTotal is drawn with even odds after the inherited randomization.
  SubTotal = Gen.RandomInt(2) == 0;
}

std::unique_ptr<TPelSubPar> TPelParPressTitles::NewSubPar(TOrvRandGen* Random) {
  auto S = New<TPelSubParPressTitles>(Survey, this);
  if (Random) S->Randomize(*Random);
  return S;
}

// ---- TPelSubParPressInds

TPelSubElemPressInd* TPelSubParPressInds::Elem(int Index) const {
  return Index >= 0 && Index < ElemCount() ? As<TPelSubElemPressInd>(Elems->GetItem(Index))
                                           : nullptr;
}

std::unique_ptr<TPelSubElem> TPelSubParPressInds::CreateElemFromCode(const std::string& Code) {
  TGimPress* Press = PressOf(Survey);
  // Indicators are found here by text in the catalogue, whereas ReadBlock looks them up by ID.
  auto* Ind = Press ? As<TGimPressInd>(Press->PressIndicators().FindByText(Code)) : nullptr;
  return Ind ? TPelSubElemPressInd::CreateFromInd(Ind) : nullptr;
}

bool TPelSubParPressInds::ReadKey(TRixScanner& Scanner, TPelSurvey* ASurvey) {
  return ReadElemBlock<TPelSubElemPressInd>(Scanner, "ind", ASurvey);
}

std::string TPelSubParPressInds::GetDefaultName() const {
  return TranslateLiteral("<PLK>Wybrane wskaźniki<ENU>Selected indicators");
}

TPelResElem* TPelSubParPressInds::CreateItemElem(int Index, bool Detail) {
  TPelSubElemPressInd* E = Elem(Index);
  return E ? new TPelResPressInd(Survey, E, Index, Owner) : nullptr;
}

std::string TPelSubParPressInds::GetItemLabel(int Index, bool Detail) const {
  const TPelSubElemPressInd* E = Elem(Index);
  if (!E || !E->Ind) return {};
  // The full nick is preferred, and the full name is used when the nick is empty; the parameter
  // suffix is appended either way.
  std::string S = E->Ind->GetFullNick();
  if (S.empty()) S = E->Ind->GetFullName();
  return S + E->ParamsSuffix();
}

std::string TPelSubParPressInds::GetItemLabelDefault(int Index) const {
  const TPelSubElemPressInd* E = Elem(Index);
  if (!E || !E->Ind) return {};
  const std::string Nick = E->Ind->GetNick();
  // For example, nick AB and name Total give "AB - Total" plus the suffix; without a nick the full
  // name is used.
  const std::string S = Nick.empty() ? E->Ind->GetFullName() : Nick + " - " + E->Ind->GetName();
  return S + E->ParamsSuffix();
}

void TPelSubParPressInds::Randomize(TOrvRandGen& Gen) {
  Clear();
  TGimPress* Press = PressOf(Survey);
  if (!Press || !Elems) return;
  TGimPressIndList& Cat = Press->PressIndicators();
  if (Cat.Count() == 0) return;
  // Draws 1 to 10 indicators from the catalogue, with repeats allowed.
  const int N = Gen.RandomInt(10) + 1;
  for (int K = 0; K < N; ++K) {
    TGimPressInd* Ind = Cat.GetPressItem(Gen.RandomInt(Cat.Count()));
    auto E = TPelSubElemPressInd::CreateFromInd(Ind);
    if (Ind && Ind->HasParams()) {
      if (HasParCodes(Ind)) {
        // Mergeable code parameters get a random code list. Otherwise one whole code is drawn
        // between the lowest and highest parameter codes, both clamped to the int range first.
        if (Ind->CanMergeParams()) {
          E->Codes = RandomCodeList(*Ind->ParCodes);
        } else {
          const double Lo =
              std::clamp(CodeListMinValue(*Ind->ParCodes), -2147483647.0, 2147483647.0);
          const double Hi =
              std::clamp(CodeListMaxValue(*Ind->ParCodes), -2147483647.0, 2147483647.0);
          E->Codes = std::make_unique<TRixCodeList>();
          E->Codes->Add(std::make_unique<TRixCodeSingle>(NearestWhole(Gen.RandomBetween(Lo, Hi))));
        }
      } else if (Ind->Responses && Ind->Responses->Count() > 0) {
        const TMerResponseList& R = *Ind->Responses;
        E->Resp.reset();
        // With mergeable responses each one is kept with probability one half. When none was kept,
        // or merging is not allowed, one random response is used.
        if (Ind->CanMergeParams())
          for (int I = 0; I < R.Count(); ++I)
            if (Gen.RandomReal() < 0.5 && R.GetItem(I)) AddResponseCopy(E->Resp, *R.GetItem(I));
        if (!E->Resp || E->Resp->Count() == 0)
          if (const TGimResponse* One = R.GetItem(Gen.RandomInt(R.Count())))
            AddResponseCopy(E->Resp, *One);
      }
    }
    Elems->Add(std::move(E));
  }
}

// ---- TPelParPressInds

std::string TPelParPressInds::GetDefaultName() const {
  return TranslateLiteral("<PLK>Wskaźniki<ENU>Indicators");
}

std::string TPelParPressInds::GetSelectionCaption() const {
  return TranslateLiteral("<PLK>Wybrany wskaźnik<ENU>Selected indicator");
}

TGimMedia* TPelParPressInds::Media() const { return PressOf(Survey); }

bool TPelParPressInds::IsApplicable(const TPelParList* ParList) const {
  // Indicators apply only to a list that also holds a titles parameter.
  return ParList && ParList->FindByClass(TPelParPressTitles::StaticClass(), false) != nullptr;
}

bool TPelParPressInds::UsesDays(int Index) const {
  // Only the first sub-parameter is consulted. A non-negative Index asks about that element's
  // indicator, and a negative one asks whether any element's indicator uses days.
  if (SubParCount() == 0) return false;
  const auto* Sub = As<TPelSubParPressInds>(SubPar(0));
  if (!Sub) return false;
  if (Index >= 0) {
    const TPelSubElemPressInd* E = Sub->Elem(Index);
    return E && E->Ind && E->Ind->UsesDays();
  }
  for (int I = 0; I < Sub->ElemCount(); ++I)
    if (const TPelSubElemPressInd* E = Sub->Elem(I); E && E->Ind && E->Ind->UsesDays()) return true;
  return false;
}

std::unique_ptr<TPelSubPar> TPelParPressInds::NewSubPar(TOrvRandGen* Random) {
  auto S = New<TPelSubParPressInds>(Survey, this);
  if (Random) S->Randomize(*Random);
  return S;
}

// ---- Collections

void CollectPressTitles(const TPelParPressTitles& Par, std::vector<TGimPressTitle*>& Titles,
                        std::vector<TPelSubParPressTitles*>& Grouped, bool GroupedOnly) {
  for (int S = 0; S < Par.SubParCount(); ++S) {
    auto* Sub = As<TPelSubParPressTitles>(Par.SubPar(S));
    if (!Sub) continue;
    // In grouped mode only grouped sub-parameters with more than one element are gathered, and
    // Titles is left untouched. Otherwise each title is appended once, in first-seen order.
    if (GroupedOnly) {
      if (Sub->Grouped && Sub->ElemCount() > 1) Grouped.push_back(Sub);
      continue;
    }
    for (int I = 0; I < Sub->ElemCount(); ++I)
      if (TGimPressTitle* T = Sub->Title(I);
          T && std::find(Titles.begin(), Titles.end(), T) == Titles.end())
        Titles.push_back(T);
  }
}

void CollectPressTitleDays(const TPelParPressTitles& Par,
                           const std::vector<TGimPressTitle*>& Titles,
                           std::vector<TOrvDaySet>& Masks) {
  // Masks grows to the size of Titles but never shrinks. Each listed title's mask gains the union
  // of its effective days from every sub-parameter that holds it; titles not in Titles are
  // ignored.
  if (Masks.size() < Titles.size()) Masks.resize(Titles.size());
  for (int S = 0; S < Par.SubParCount(); ++S) {
    const auto* Sub = As<TPelSubParPressTitles>(Par.SubPar(S));
    for (int I = 0; Sub && I < Sub->ElemCount(); ++I) {
      const auto It = std::find(Titles.begin(), Titles.end(), Sub->Title(I));
      if (It == Titles.end()) continue;
      TOrvDaySet& M = Masks[static_cast<size_t>(It - Titles.begin())];
      M = TOrvDaySet::FromBits(M.Bits() | Sub->EffectiveDays(I).Bits());
    }
  }
}

void CollectAllPressTitles(const TPelParList& ParList, std::vector<TGimPressTitle*>& Titles,
                           std::vector<TPelSubParPressTitles*>& Grouped, bool GroupedOnly) {
  // Both outputs are cleared first, unlike CollectPressTitles, which appends.
  Titles.clear();
  Grouped.clear();
  for (int I = 0; I < ParList.Count(); ++I)
    if (const auto* P = As<TPelParPressTitles>(ParList.GetItem(I)))
      CollectPressTitles(*P, Titles, Grouped, GroupedOnly);
}

std::vector<TOrvDaySet> CollectAllPressTitleDays(const TPelParList& ParList,
                                                 const std::vector<TGimPressTitle*>& Titles) {
  std::vector<TOrvDaySet> Masks(Titles.size());
  for (int I = 0; I < ParList.Count(); ++I)
    if (const auto* P = As<TPelParPressTitles>(ParList.GetItem(I)))
      CollectPressTitleDays(*P, Titles, Masks);
  return Masks;
}

TGimPressTitle* FindPressTitle(const TPelSurvey* Survey, std::string_view ID) {
  TGimPress* Press = PressOf(Survey);
  if (!Press || !Press->RootModule) return nullptr;
  return As<TGimPressTitle>(Press->RootModule->FindObject(TGimPressTitle::StaticClass(), ID));
}

void RandomPressTitleDays(TOrvRandGen& Gen, const TPelSurvey* Survey,
                          const std::function<void(TGimPressTitle*, TOrvDay)>& Take) {
  for (TGimPressTitle* T : AllPressTitles(Survey)) {
    // Each title is taken with probability one half. A title without days is offered only Monday;
    // any other title is offered every weekday from Monday to Sunday, whatever its own days, each
    // kept with probability one half.
    if (Gen.RandomReal() >= 0.5) continue;
    const int Last = T->Days.Empty() ? dMon : dSun;
    for (int D = dMon; D <= Last; ++D)
      if (Gen.RandomReal() < 0.5) Take(T, static_cast<TOrvDay>(D));
  }
}

std::vector<TGimPressTitle*> AllPressTitles(const TPelSurvey* Survey) {
  std::vector<TGimPressTitle*> All;
  TGimPress* Press = PressOf(Survey);
  if (Press && Press->RootModule) CollectTitles(*Press->RootModule, All);
  return All;
}

void SyncTitleDayElems(TPelParMulti& Par, const TPelTitleDayOf& TitleDayOf,
                       const TPelNewTitleDayElem& NewElem) {
  // Without an owner list nothing is synchronised.
  if (!Par.Owner) return;
  std::vector<TGimPressTitle*> Titles;
  std::vector<TPelSubParPressTitles*> Grouped;
  CollectAllPressTitles(*Par.Owner, Titles, Grouped, false);
  std::vector<TOrvDaySet> Masks = CollectAllPressTitleDays(*Par.Owner, Titles);
  // A title with no chosen day (a restriction that excludes all its days) is shown with all
  // its days; its elements follow that.
  for (size_t K = 0; K < Titles.size(); ++K)
    if (Masks[K].Empty()) Masks[K] = Titles[K]->Days;
  // A parameter without sub-parameters first gets one under a unique default name, so the elements
  // have a list to live in.
  if (Par.SubParCount() == 0) {
    std::unique_ptr<TPelSubPar> Sub = Par.NewSubPar(nullptr);
    Sub->SetName(Par.MakeUniqueSubParName(Sub->GetDefaultName()));
    Par.AddSubPar(std::move(Sub));
  }
  auto TitleAt = [&](const TGimPressTitle* T) {
    const auto It = std::find(Titles.begin(), Titles.end(), T);
    return It == Titles.end() ? -1 : static_cast<int>(It - Titles.begin());
  };
  for (int S = 0; S < Par.SubParCount(); ++S) {
    TPelSubElemList* Elems = Par.SubPar(S)->Elems.get();
    if (!Elems) continue;
    // Deletes in reverse so the indexes still to visit stay valid. An element is removed when its
    // title/day is unknown, when its title is no longer selected, or when its day lies outside its
    // title's mask; a title without days keeps an element with any day.
    for (int I = Elems->Count() - 1; I >= 0; --I) {
      TGimPressTitle* T = nullptr;
      TOrvDay D = dMon;
      const bool Known = TitleDayOf(*Elems->GetItem(I), T, D);
      const int K = Known ? TitleAt(T) : -1;
      if (K < 0 || (!T->Days.Empty() && !Masks[static_cast<size_t>(K)].Contains(D)))
        Elems->Delete(I);
    }
    // Each selected title/day pair with no element is then inserted, which keeps one title's
    // elements in weekday order.
    for (size_t K = 0; K < Titles.size(); ++K) {
      TGimPressTitle* T = Titles[K];
      // Days limits the title's own days to the merged mask; a title without days passes the day
      // check below.
      const TOrvDaySet Days = Intersect(T->Days, Masks[K]);
      for (int Day = dMon; Day <= dSun; ++Day) {
        const auto D = static_cast<TOrvDay>(Day);
        if (!T->Days.Empty() && !Days.Contains(D)) continue;
        int LastEarlier = -1;
        int FirstLater = -1;
        bool Exists = false;
        for (int I = 0; I < Elems->Count() && !Exists; ++I) {
          TGimPressTitle* ET = nullptr;
          TOrvDay ED = dMon;
          if (!TitleDayOf(*Elems->GetItem(I), ET, ED) || ET != T) continue;
          if (T->Days.Empty() || ED == D)
            Exists = true;
          else if (ED < D)
            LastEarlier = I;
          else if (FirstLater < 0)
            FirstLater = I;
        }
        if (!Exists) {
          // The new element goes after the last element of the same title with an earlier day,
          // else before its first later day, else at the end. For example, with elements for Mon
          // and Thu, a missing Wed goes right after Mon.
          const int At = LastEarlier >= 0  ? LastEarlier + 1
                         : FirstLater >= 0 ? FirstLater
                                           : Elems->Count();
          Elems->Insert(At, NewElem(T, D).release());
        }
        if (T->Days.Empty()) break;  // one element, on Monday
      }
    }
  }
}

}  // namespace quin
