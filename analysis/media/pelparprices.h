// A report's price parameter ("parPriceList"): the prices its tables use, one per chosen press
// title and weekday (TPelSubElemPrice), following the titles and weekdays that the report's
// press title parameters choose; a price not set comes from the survey's price lists, which
// its press part keeps (pelpresspart.h).
#pragma once

#include <memory>
#include <string>

#include "analysis/media/pelprices.h"
#include "analysis/pelpar.h"
#include "base/orvdays.h"

namespace quin {

class TPelSubParPrices : public TPelSubPar {
  QUIN_CLASS(TPelSubParPrices, TPelSubPar)
  QUIN_COPY(TPelSubParPrices)
 public:
  using TPelSubPar::TPelSubPar;
  TPelSubParPrices(const TPelSubParPrices&) = default;

  TPelSubElemPrice* Elem(int Index) const;

  // An element of that title: Monday, its default price.
  std::unique_ptr<TPelSubElem> CreateElemFromCode(const std::string& Code) override;
  // Nested "parPrice" blocks.
  bool ReadKey(TRixScanner& Scanner, TPelSurvey* ASurvey) override;
  bool WritesElemsAsList() const override { return false; }
  bool ElemsAreItems() const override { return false; }
  TPelResElem* CreateResElem() override;
  std::string GetDefaultName() const override;
  // "title - day [price]", or "title [price]" for a title without days.
  std::string GetItemLabel(int Index, bool Detail) const override;
  void Randomize(TOrvRandGen& Gen) override;
};

// The prices a report uses ("parPriceList").
class TPelParPrices : public TPelParMulti {
  QUIN_CLASS(TPelParPrices, TPelParMulti)
  QUIN_RW_CLASS(TPelParPrices)
 public:
  using TPelParMulti::TPelParMulti;
  TPelParPrices(const TPelParPrices&) = default;

  static std::string StaticKeyword() { return "parPriceList"; }
  std::string GetDefaultName() const override;
  std::string GetItemInfoText(int Option, int Index) const override { return {}; }
  // Only beside a press titles parameter.
  bool IsApplicable(const TPelParList* ParList) const override;
  std::unique_ptr<TPelSubPar> NewSubPar(TOrvRandGen* Random) override;
  // Follows the titles and weekdays that the list's press title parameters choose: elements
  // of titles or days no longer chosen go, missing ones come at the default price.
  void SyncWithParList() override;

 protected:
  TPelParPrices& operator=(const TPelParPrices&) = default;
};

// The first element of Sub for Title whose title has no days or whose weekday is Day; null
// when none.
TPelSubElemPrice* FindPriceElem(const TPelSubParPrices& Sub, const TGimPressTitle* Title,
                                TOrvDay Day);

}  // namespace quin
