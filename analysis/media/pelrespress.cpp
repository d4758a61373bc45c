/*
 * Implements the press result elements that identify table coordinates. These are the chosen
 * titles with weekday masks, a press indicator with its codes and responses, and the insertions
 * and prices that stand for a whole sub-parameter. Each class can be rebuilt from another element
 * by CreateFromElem, which copies identity and content from the element ResolveRef yields. Each
 * can also be compared with another element for table-data matching, and read from or written to
 * the table definition. The title comparison sorts both title vectors in place before comparing,
 * so a const call still reorders them.
 */
#include "analysis/media/pelrespress.h"

#include "analysis/pelparpress.h"
#include "analysis/pelrwobject.h"
#include "analysis/pelsurvey.h"
#include "base/text.h"
#include "deflang/rixcodes.h"
#include "deflang/rixscanner.h"
#include "deflang/rixwriter.h"
#include "surveykit/gimpress.h"
#include "surveykit/gimreading.h"
#include "surveykit/gimresponses.h"

namespace quin {

QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelResElemPress, TPelResElem)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelResPressTitles, TPelResElemPress)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelResPressInd, TPelResElemPress)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelResPressInserts, TPelResElemPress)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelResPressPrices, TPelResElemPress)

void RegisterPressResClasses() {
  RegisterResClass(ResElemClassOf<TPelResPressPrices>());
  RegisterResClass(ResElemClassOf<TPelResPressInserts>());
  RegisterResClass(ResElemClassOf<TPelResPressInd>());
  RegisterResClass(ResElemClassOf<TPelResPressTitles>());
}

namespace {

// A null title gives an empty ID, which sorts such records first.
std::string TitleID(const TGimPressTitle* T) { return T ? T->GetID() : std::string(); }

TGimPressTitle* FindTitle(const TPelSurvey* Survey, std::string_view ID) {
  TGimPress* Press = Survey ? Survey->PressDef() : nullptr;
  // A survey without a press definition or root module finds no titles.
  if (!Press || !Press->RootModule) return nullptr;
  return As<TGimPressTitle>(Press->RootModule->FindObject(TGimPressTitle::StaticClass(), ID));
}

// Code lists compared code by code; a missing list is an empty one.
bool SameCodes(const TRixCodeList* A, const TRixCodeList* B) {
  // Example: a null list and an empty list are equal; lists of 2 and 3 codes differ at once.
  const int N = A ? A->Count() : 0;
  if (N != (B ? B->Count() : 0)) return false;
  for (int I = 0; I < N; ++I)
    if (!A->GetItem(I)->Equals(B->GetItem(I))) return false;
  return true;
}

// The chosen responses are copies of the indicator's responses: the same identifiers in the
// same order; a missing list is an empty one.
bool SameResponses(const TMerResponseList* A, const TMerResponseList* B) {
  const int N = A ? A->Count() : 0;
  if (N != (B ? B->Count() : 0)) return false;
  for (int I = 0; I < N; ++I) {
    const TGimResponse* RA = A->GetItem(I);
    const TGimResponse* RB = B->GetItem(I);
    // A null response on either side makes the lists differ.
    if (!RA || !RB || !SameText(RA->GetID(), RB->GetID())) return false;
  }
  return true;
}

// Elements of a sub-parameter that forms one coordinate as a whole: Other is of E's class and
// stores the GUID of SubPar (E's own stored GUID without a sub-parameter); a null GUID matches
// nothing.
bool SameSubPar(const TPelResElem& E, const TPelSubPar* SubPar, const TPelResElem* Other) {
  if (!Other || !Other->IsExactly(E.ClassType())) return false;
  // The sub-parameter's GUID takes precedence when there is one, so an element tied to a
  // sub-parameter matches elements that stored that sub-parameter's GUID.
  const TGUID& Own = SubPar ? SubPar->GUID : E.SubParGUID;
  return !IsNullGUID(Own) && Own == Other->SubParGUID;
}

// The "subParIndex" key of older files, skipped.
bool SkipSubParIndex(TRixScanner& Scanner) {
  int32_t Skipped = 0;
  // The value is read into a discarded local only so that the key is consumed.
  return RixKeyTaken(Scanner, Scanner.ReadInteger("subParIndex", Skipped));
}

}  // namespace

// ---- TPelResPressTitles

int TPelResPressTitles::IndexOf(const TGimPressTitle* Title) const {
  // Searching from the end returns the last record when a title occurs more than once.
  for (int I = static_cast<int>(Titles.size()) - 1; I >= 0; --I)
    if (Titles[static_cast<size_t>(I)].Title == Title) return I;
  return -1;
}

std::unique_ptr<TPelResElem> TPelResPressTitles::CreateFromElem(TPelSurvey* Survey,
                                                                const TPelResElem* Elem) {
  auto E = std::make_unique<TPelResPressTitles>(Survey, -1, nullptr);
  E->TakeIdentity(Elem);
  // Titles are copied only when the resolved element really is a titles element; otherwise the new
  // element has just the identity.
  if (const auto* T = As<TPelResPressTitles>(ResolveRef(Elem))) E->Titles = T->Titles;
  return E;
}

void TPelResPressTitles::SortByID() const {
  // Insertion sort: stable, and the records are few.
  for (size_t I = 1; I < Titles.size(); ++I) {
    // The record is copied out before shifting, because its slot gets overwritten.
    const TPelTitleDayRec R = Titles[I];
    const std::string Key = TitleID(R.Title);
    size_t J = I;
    // The strict > keeps records with equal IDs in their order. Example: IDs B, A, C become A, B,
    // C.
    for (; J > 0 && TitleID(Titles[J - 1].Title) > Key; --J) Titles[J] = Titles[J - 1];
    Titles[J] = R;
  }
}

bool TPelResPressTitles::TableDataInfo_ComparePrivate(const TPelResElem* Other) const {
  const auto* O = As<TPelResPressTitles>(ResolveRef(Other));
  // A different number of records means no match, before any sorting.
  if (!O || O->Titles.size() != Titles.size()) return false;
  SortByID();
  O->SortByID();
  for (size_t I = 0; I < Titles.size(); ++I) {
    const TPelTitleDayRec& A = Titles[I];
    const TPelTitleDayRec& B = O->Titles[I];
    if (A.Title != B.Title) return false;
    // Within the title's days; an empty mask stands for all of them, as a whole title's record
    // written without days reads back with its full day set.
    const TOrvDaySet Days = A.Title ? A.Title->Days : TOrvDaySet{};
    // Example: for a title with days {Mon, Wed}, an empty mask and a mask {Tue} both compare as
    // {Mon, Wed}, while a mask {Mon} stays {Mon}.
    auto Within = [&Days](const TOrvDaySet& Mask) {
      const TOrvDaySet M = Intersect(Mask, Days);
      return M.Empty() ? Days : M;
    };
    if (Within(A.Mask) != Within(B.Mask)) return false;
  }
  return true;
}

void TPelResPressTitles::ReadTitleBlock(TRixScanner& Scanner) {
  TGimPressTitle* Title = nullptr;
  TOrvDaySet Mask;
  TGimBlockReader R;
  R.Key = [&](TRixScanner& S) {
    std::string ID;
    if (S.ReadIdentifier("id", ID)) {
      // Each "id" key resets the mask to the title's full day set, so a "days" key placed before
      // "id" is lost.
      Title = FindTitle(Survey, ID);
      Mask = Title ? Title->Days : TOrvDaySet{};
      return true;
    }
    if (RixKeyTaken(S, false)) return true;
    TOrvDaySet Days;
    if (!S.ReadDaySet("days", Days)) return RixKeyTaken(S, false);
    // The mask is narrowed to the title's days. Example: title days {Mon, Wed, Fri} with "days =
    // Mon, Tue" gives {Mon}.
    if (Title) Mask = Intersect(Title->Days, Days);
    return true;
  };
  R.Read(Scanner);
  // A record needs its title: one that names none is left out.
  if (Title) Titles.push_back({Title, Mask});
}

bool TPelResPressTitles::TableDataInfo_ReadDef(TRixScanner& Scanner) {
  if (Scanner.ReadDefComplexStart("title")) {
    ReadTitleBlock(Scanner);
    return true;
  }
  std::unique_ptr<TRixTextList> IDs;
  // A "titleList" replaces every record read so far. Unknown IDs are dropped, and each found title
  // gets its full day set.
  if (!Scanner.ReadIdentifierList("titleList", IDs)) return RixKeyTaken(Scanner, false);
  Titles.clear();
  for (int I = 0; IDs && I < IDs->Count(); ++I)
    if (TGimPressTitle* T = FindTitle(Survey, IDs->GetItem(I)->Text()))
      Titles.push_back({T, T->Days});
  return true;
}

void TPelResPressTitles::TableDataInfo_WriteDef(TStream& Stream, int& Indent) const {
  for (TPelTitleDayRec& R : Titles) {
    if (!R.Title) continue;
    // The narrowed mask is stored back into the record. An empty mask writes no "days" key, which
    // reads back as the title's full day set.
    R.Mask = Intersect(R.Mask, R.Title->Days);
    std::string Line = "def title id = " + R.Title->GetID() + "; ";
    if (!R.Mask.Empty()) Line += "days = " + DaySetToKeys(R.Mask, ",", ":") + "; ";
    WriteIndentedLine(Stream, Indent, Line + "end;");
  }
}

// ---- TPelResPressInd

TPelResPressInd::TPelResPressInd(const TPelResPressInd& Source)
    : TPelResElemPress(Source), Sub(Source.Sub), OwnsSub(Source.OwnsSub && Source.Sub) {
  // Sub first copies Source's pointer. Only an owned sub is then deep-copied; a non-owned one
  // stays shared.
  if (OwnsSub) Sub = new TPelSubElemPressInd(*Source.Sub);
}

TPelResPressInd::~TPelResPressInd() {
  if (OwnsSub) delete Sub;
}

void TPelResPressInd::SetOwnedSub(std::unique_ptr<TPelSubElemPressInd> ASub) {
  // The previously owned sub is freed before the new one is taken. A null ASub leaves the element
  // without a sub and owning nothing.
  if (OwnsSub) delete Sub;
  Sub = ASub.release();
  OwnsSub = Sub != nullptr;
}

std::unique_ptr<TPelResElem> TPelResPressInd::CreateFromElem(TPelSurvey* Survey,
                                                             const TPelResElem* Elem) {
  auto E = std::make_unique<TPelResPressInd>(Survey, nullptr, -1, nullptr);
  E->TakeIdentity(Elem);
  // The sub is deep-copied, so the new element owns it independently of the source.
  if (const auto* P = As<TPelResPressInd>(ResolveRef(Elem)); P && P->Sub)
    E->SetOwnedSub(std::make_unique<TPelSubElemPressInd>(*P->Sub));
  return E;
}

bool TPelResPressInd::TableDataInfo_ComparePrivate(const TPelResElem* Other) const {
  const auto* O = As<TPelResPressInd>(ResolveRef(Other));
  // A missing sub on either side means no match, even when both are missing.
  if (!O || !Sub || !O->Sub) return false;
  return Sub->Ind == O->Sub->Ind && SameCodes(Sub->Codes.get(), O->Sub->Codes.get()) &&
         SameResponses(Sub->Resp.get(), O->Sub->Resp.get());
}

bool TPelResPressInd::TableDataInfo_ReadDef(TRixScanner& Scanner) {
  if (Scanner.ReadDefComplexStart("ind")) {
    auto S = std::make_unique<TPelSubElemPressInd>();
    S->ReadBlock(Scanner, Survey);
    SetOwnedSub(std::move(S));
    return true;
  }
  // Anything else is an unknown key, a block skipped whole.
  if (Scanner.Token->Is<TRixTokenDefStart>()) {
    GimSkipBlock(Scanner);
    return true;
  }
  // False leaves the instruction unclaimed for the caller.
  return false;
}

void TPelResPressInd::TableDataInfo_WriteDef(TStream& Stream, int& Indent) const {
  if (Sub) Sub->WriteBlock(Stream, Indent);
}

// ---- Insertions and prices

std::unique_ptr<TPelResElem> TPelResPressInserts::CreateFromElem(TPelSurvey* Survey,
                                                                 const TPelResElem* Elem) {
  const auto* Src = As<TPelResPressInserts>(ResolveRef(Elem));
  // The new element points at the same sub-parameter as the source, or at none when the source
  // resolves to another class.
  auto E = std::make_unique<TPelResPressInserts>(Survey, Src ? Src->SubPar : nullptr, -1, nullptr);
  E->TakeIdentity(Elem);
  return E;
}

bool TPelResPressInserts::TableDataInfo_ComparePrivate(const TPelResElem* Other) const {
  return SameSubPar(*this, SubPar, ResolveRef(Other));
}

bool TPelResPressInserts::TableDataInfo_ReadDef(TRixScanner& Scanner) {
  // Only the "subParIndex" key of older files is consumed here; nothing else is read.
  return SkipSubParIndex(Scanner);
}

bool TPelResPressPrices::TableDataInfo_ComparePrivate(const TPelResElem* Other) const {
  return SameSubPar(*this, SubPar, ResolveRef(Other));
}

bool TPelResPressPrices::TableDataInfo_ReadDef(TRixScanner& Scanner) {
  return SkipSubParIndex(Scanner);
}

std::unique_ptr<TPelResElem> TPelResPressPrices::CreateFromElem(TPelSurvey* Survey,
                                                                const TPelResElem* Elem) {
  const auto* Src = As<TPelResPressPrices>(ResolveRef(Elem));
  auto E = std::make_unique<TPelResPressPrices>(Survey, Src ? Src->SubPar : nullptr, -1, nullptr);
  E->TakeIdentity(Elem);
  return E;
}

}  // namespace quin
