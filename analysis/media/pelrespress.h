// The press coordinates of a table cell: the press titles with their weekdays, the press
// indicator with its chosen parameters, the insertion plan and the price list. Each kind is
// found by its block name, compared with another element of its kind when table data infos
// (charts, sort keys, optimisation limits) are matched against cells, and written into and
// read back from data-info blocks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "analysis/pelreselem.h"
#include "base/orvdays.h"

namespace quin {

class TGimPressTitle;
class TPelSubElemPressInd;
class TPelSubPar;

// The base of the press elements.
class TPelResElemPress : public TPelResElem {
  QUIN_CLASS(TPelResElemPress, TPelResElem)
 public:
  using TPelResElem::TPelResElem;

 protected:
  TPelResElemPress(const TPelResElemPress&) = default;
};

// A press title with its weekday mask.
struct TPelTitleDayRec {
  TGimPressTitle* Title;  // not owned
  TOrvDaySet Mask;        // empty: all the title's days
};

// The press titles of a cell's coordinate ("PressTitles").
class TPelResPressTitles : public TPelResElemPress {
  QUIN_CLASS(TPelResPressTitles, TPelResElemPress)
  QUIN_RES_ELEM_CLASS(TPelResPressTitles)
 public:
  // No records: the title parameter fills them.
  TPelResPressTitles(TPelSurvey* ASurvey, int AItemIndex, TPelPar* APar)
      : TPelResElemPress(ASurvey, AItemIndex, APar) {}
  TPelResPressTitles(const TPelResPressTitles&) = default;
  static std::string StaticOutfix() { return "PressTitles"; }

  // Comparing and writing put the records in title order and narrow their masks to the
  // titles' days, also on an element taken as const.
  mutable std::vector<TPelTitleDayRec> Titles;

  // The highest index of a record of Title; -1 when none.
  int IndexOf(const TGimPressTitle* Title) const;

  // The same number of records; after both are sorted by title identifier, the same title at
  // each position with the same mask within the title's days.
  bool TableDataInfo_ComparePrivate(const TPelResElem* Other) const override;
  // "titleList" (identifiers, each title with all its days) or nested "title" blocks ("id",
  // "days").
  bool TableDataInfo_ReadDef(TRixScanner& Scanner) override;
  // One "def title id = ...; days = ...; end;" line per record.
  void TableDataInfo_WriteDef(TStream& Stream, int& Indent) const override;

 private:
  void SortByID() const;
  void ReadTitleBlock(TRixScanner& Scanner);
};

// The press indicator of a cell's coordinate ("PressIndicators"): a chosen indicator, owned or
// shared.
class TPelResPressInd : public TPelResElemPress {
  QUIN_CLASS(TPelResPressInd, TPelResElemPress)
  QUIN_RES_ELEM_CLASS(TPelResPressInd)
 public:
  // Refers to ASub without owning it.
  TPelResPressInd(TPelSurvey* ASurvey, TPelSubElemPressInd* ASub, int AItemIndex, TPelPar* APar)
      : TPelResElemPress(ASurvey, AItemIndex, APar), Sub(ASub) {}
  // Owns a copy when the source owned its selection, else shares it.
  TPelResPressInd(const TPelResPressInd& Source);
  ~TPelResPressInd() override;
  static std::string StaticOutfix() { return "PressIndicators"; }

  TPelSubElemPressInd* Sub;
  bool OwnsSub = false;

  // The same indicator, the same chosen codes and the same chosen responses.
  bool TableDataInfo_ComparePrivate(const TPelResElem* Other) const override;
  // A nested "ind" block into a selection the element owns.
  bool TableDataInfo_ReadDef(TRixScanner& Scanner) override;
  // The selection's "ind" block.
  void TableDataInfo_WriteDef(TStream& Stream, int& Indent) const override;

 private:
  void SetOwnedSub(std::unique_ptr<TPelSubElemPressInd> ASub);
};

// The insertion plan of a cell's coordinate ("PressInserts"): a press insertion sub-parameter
// as a whole, matched by its GUID.
class TPelResPressInserts : public TPelResElemPress {
  QUIN_CLASS(TPelResPressInserts, TPelResElemPress)
  QUIN_RES_ELEM_CLASS(TPelResPressInserts)
 public:
  // ASubPar: the press insertion sub-parameter.
  TPelResPressInserts(TPelSurvey* ASurvey, TPelSubPar* ASubPar, int AItemIndex, TPelPar* APar)
      : TPelResElemPress(ASurvey, AItemIndex, APar), SubPar(ASubPar) {}
  TPelResPressInserts(const TPelResPressInserts&) = default;
  static std::string StaticOutfix() { return "PressInserts"; }

  // The sub-parameter (not owned); null for an element read from a block.
  TPelSubPar* SubPar;

  // The GUID of the sub-parameter (the stored sub-parameter GUID without one) equals the other
  // element's stored GUID; a null GUID matches nothing.
  bool TableDataInfo_ComparePrivate(const TPelResElem* Other) const override;
  // Skips the "subParIndex" key of older files.
  bool TableDataInfo_ReadDef(TRixScanner& Scanner) override;
};

// The price list of a cell's coordinate ("PressPrices"): a price sub-parameter as a whole,
// matched by its GUID.
class TPelResPressPrices : public TPelResElemPress {
  QUIN_CLASS(TPelResPressPrices, TPelResElemPress)
  QUIN_RES_ELEM_CLASS(TPelResPressPrices)
 public:
  // ASubPar: the price sub-parameter.
  TPelResPressPrices(TPelSurvey* ASurvey, TPelSubPar* ASubPar, int AItemIndex, TPelPar* APar)
      : TPelResElemPress(ASurvey, AItemIndex, APar), SubPar(ASubPar) {}
  TPelResPressPrices(const TPelResPressPrices&) = default;
  static std::string StaticOutfix() { return "PressPrices"; }

  // The sub-parameter (not owned); null for an element read from a block.
  TPelSubPar* SubPar;

  // As the insertion plan's.
  bool TableDataInfo_ComparePrivate(const TPelResElem* Other) const override;
  bool TableDataInfo_ReadDef(TRixScanner& Scanner) override;
};

// Registers the press element classes, in their order.
void RegisterPressResClasses();

}  // namespace quin
