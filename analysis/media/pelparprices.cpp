/*
 * Implements the report's price parameter. Each sub-parameter holds price elements keyed by press
 * title and weekday, and an element can come from a title code, from nested "parPrice" blocks,
 * from random title-day pairs, or from syncing with the list's chosen titles. An element made
 * without an explicit price looks up its default in the survey press part's price lists through
 * SurveyPrices, and starts at 0 when the part or its lists are absent. Labels and FindPriceElem
 * share one rule: a title without days ignores the element's weekday.
 */
#include "analysis/media/pelparprices.h"

#include "analysis/media/pelpresspart.h"
#include "analysis/media/pelrespress.h"
#include "analysis/pelparpress.h"
#include "base/format.h"
#include "base/langmanager.h"
#include "base/random.h"
#include "base/text.h"
#include "deflang/rixscanner.h"
#include "surveykit/gimpress.h"

namespace quin {

QUIN_IMPLEMENT_CLASS(TPelSubParPrices, TPelSubPar)
QUIN_IMPLEMENT_CLASS(TPelParPrices, TPelParMulti)

namespace {

// The price lists of Survey's press part, from which default prices come; null when there are
// none.
const TPelPrices* SurveyPrices(const TPelSurvey* Survey) {
  const TPelPressPart* Part = PelPressPart(Survey);
  // Prices stays null until PreparePrices has run, so callers must accept null here.
  return Part ? Part->Prices.get() : nullptr;
}

}  // namespace

// ---- TPelSubParPrices

TPelSubElemPrice* TPelSubParPrices::Elem(int Index) const {
  // An index outside 0..ElemCount()-1 gives null instead of reaching GetItem, so GetItemLabel and
  // FindPriceElem can pass any index.
  return Index >= 0 && Index < ElemCount() ? As<TPelSubElemPrice>(Elems->GetItem(Index)) : nullptr;
}

std::unique_ptr<TPelSubElem> TPelSubParPrices::CreateElemFromCode(const std::string& Code) {
  // An unknown code makes no element. A known title starts on Monday with its default price, even
  // when the title has days.
  TGimPressTitle* T = FindPressTitle(Survey, Code);
  if (!T) return nullptr;
  return std::make_unique<TPelSubElemPrice>(SurveyPrices(Survey), dMon, T);
}

bool TPelSubParPrices::ReadKey(TRixScanner& Scanner, TPelSurvey* ASurvey) {
  return ReadElemBlock<TPelSubElemPrice>(Scanner, "parPrice", ASurvey);
}

TPelResElem* TPelSubParPrices::CreateResElem() {
  return new TPelResPressPrices(Survey, this, -1, Owner);
}

std::string TPelSubParPrices::GetDefaultName() const {
  return TranslateLiteral("<PLK>Ceny<ENU>Prices");
}

std::string TPelSubParPrices::GetItemLabel(int Index, bool Detail) const {
  const TPelSubElemPrice* E = Elem(Index);
  if (!E || !E->Title) return {};
  const TFormatSettings& FS = CurrentLangManager().FormatSettings;
  const std::string Price = PelPriceDisplayText(E->GetPrice());
  // A title without days shows no weekday, because its element's Day is only the Monday
  // placeholder.
  if (E->Title->Days.Empty()) return Format("%s [%s]", {E->Title->GetFullName(), Price}, FS);
  return Format("%s - %s [%s]", {E->Title->GetFullName(), ShortWeekdayName(E->Day), Price}, FS);
}

void TPelSubParPrices::Randomize(TOrvRandGen& Gen) {
  // Clearing first makes randomizing replace the elements rather than add to them. With no Elems
  // list the sub-parameter simply stays empty.
  Clear();
  if (!Elems) return;
  RandomPressTitleDays(Gen, Survey, [&](TGimPressTitle* T, TOrvDay D) {
    // The random value is scaled by 100 and shifted by 1; for example, 0.25 gives a price of 26.
    const double Price = Gen.RandomReal() * 100 + 1;
    // A null price-list pointer is harmless here, because the explicit Price is taken and the
    // defaults are never looked up.
    Elems->Add(std::make_unique<TPelSubElemPrice>(nullptr, D, T, &Price));
  });
}

// ---- TPelParPrices

std::string TPelParPrices::GetDefaultName() const {
  return TranslateLiteral("<PLK>Ceny<ENU>Prices");
}

bool TPelParPrices::IsApplicable(const TPelParList* ParList) const {
  return ParList && ParList->FindByClass(TPelParPressTitles::StaticClass(), false) != nullptr;
}

std::unique_ptr<TPelSubPar> TPelParPrices::NewSubPar(TOrvRandGen* Random) {
  auto S = New<TPelSubParPrices>(Survey, this);
  // Without a generator the new sub-parameter starts empty.
  if (Random) S->Randomize(*Random);
  return S;
}

void TPelParPrices::SyncWithParList() {
  TPelParMulti::SyncWithParList();
  // The lists are looked up once and captured by value, so every element the sync creates shares
  // the same default source.
  const TPelPrices* Prices = SurveyPrices(Survey);
  SyncTitleDayElems(
      *this,
      [](const TPelSubElem& E, TGimPressTitle*& T, TOrvDay& D) {
        // Reports each element's title and day to SyncTitleDayElems. An element that is not a
        // price reports false.
        const auto* P = As<TPelSubElemPrice>(&E);
        if (!P) return false;
        T = P->Title;
        D = P->Day;
        return true;
      },
      [Prices](TGimPressTitle* T, TOrvDay D) -> std::unique_ptr<TPelSubElem> {
        return std::make_unique<TPelSubElemPrice>(Prices, D, T);
      });
}

TPelSubElemPrice* FindPriceElem(const TPelSubParPrices& Sub, const TGimPressTitle* Title,
                                TOrvDay Day) {
  // The first match wins. A null Title never matches, even against elements whose own title is
  // null. Example: a title with days {Mon, Wed} matches an element with Day Wed only when asked
  // for Wed; asking for Mon finds nothing.
  for (int I = 0; I < Sub.ElemCount(); ++I)
    if (TPelSubElemPrice* E = Sub.Elem(I);
        E && E->Title == Title && Title && (Title->Days.Empty() || E->Day == Day))
      return E;
  return nullptr;
}

}  // namespace quin
