// Television in table cells: the four TV result elements (stations, indicator, weekdays and
// quarter-hours) and the two computations the cell computation hands TV cells to: the reach
// filter of the by-respondent indicator "rch", and the viewing-time indicators "amr", "atv" and
// "shr".
//
// Viewing data are the records of the viewing record set (the record set of the TV definition's
// stations column): one record per viewing, with its station code, minutes, weekday (1 Monday
// to 7 Sunday) and quarter-hour slot (1 to 96). A respondent's viewing records are the range
// the panel join of that record set gives; when the viewing columns lie in the respondents'
// own record set, each respondent is its own single viewing record. The cell's masks count
// respondents, so TV cells are computed only for analyses based on the respondents.
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/pelreselem.h"
#include "analysis/pelresmanager.h"
#include "analysis/pelresmedia.h"
#include "base/orvdays.h"

namespace quin {

class TPelRes;
class TPelResManager;
class TPelResMediaCells;
class TMerTVStation;
class TMerTVInd;
class TGimWaveList;
class TGimStatIndicator;

// The base of the TV elements; it adds nothing.
class TPelResElemTV : public TPelResElem {
  QUIN_CLASS(TPelResElemTV, TPelResElem)
 protected:
  using TPelResElem::TPelResElem;
  TPelResElemTV(const TPelResElemTV&) = default;
};

// The TV stations of a cell's coordinate ("TVStations").
class TPelResTVStations : public TPelResElemTV {
  QUIN_CLASS(TPelResTVStations, TPelResElemTV)
  QUIN_RES_ELEM_CLASS(TPelResTVStations)
 public:
  TPelResTVStations(TPelSurvey* ASurvey, std::vector<TMerTVStation*> AStations, int AItemIndex,
                    TPelPar* APar);
  TPelResTVStations(const TPelResTVStations&) = default;
  static std::string StaticOutfix() { return "TVStations"; }

  std::vector<TMerTVStation*> Stations;  // stations of the survey's TV tree; not owned

  // A viewing record with station code Code (as the byte column holds it) matches.
  bool Matches(uint8_t Code) const;
  // The same stations in the same order.
  bool TableDataInfo_ComparePrivate(const TPelResElem* Other) const override;
  // "stationList": station identifiers; unknown ones are left out.
  bool TableDataInfo_ReadDef(TRixScanner& Scanner) override;
  void TableDataInfo_WriteDef(TStream& Stream, int& Indent) const override;
};

// The TV indicator of a cell's coordinate ("TVIndicators").
class TPelResTVInd : public TPelResElemTV {
  QUIN_CLASS(TPelResTVInd, TPelResElemTV)
  QUIN_RES_ELEM_CLASS(TPelResTVInd)
 public:
  TPelResTVInd(TPelSurvey* ASurvey, TMerTVInd* AIndicator, int AItemIndex, TPelPar* APar);
  TPelResTVInd(const TPelResTVInd&) = default;
  static std::string StaticOutfix() { return "TVIndicators"; }

  TMerTVInd* Indicator;  // of the survey's catalogue; not owned; null when none

  bool TableDataInfo_ComparePrivate(const TPelResElem* Other) const override;
  // "indicator": the catalogue identifier (case ignored); none when it is unknown.
  bool TableDataInfo_ReadDef(TRixScanner& Scanner) override;
  void TableDataInfo_WriteDef(TStream& Stream, int& Indent) const override;
};

// Weekdays of a cell's coordinate ("TVDays"): bit d-1 for weekday d (1 Monday ... 7 Sunday).
// They select viewing records, not respondents: the element builds no case group.
class TPelResTVDays : public TPelResElemTV {
  QUIN_CLASS(TPelResTVDays, TPelResElemTV)
  QUIN_RES_ELEM_CLASS(TPelResTVDays)
 public:
  TPelResTVDays(TPelSurvey* ASurvey, uint8_t ADays, int AItemIndex, TPelPar* APar);
  TPelResTVDays(const TPelResTVDays&) = default;
  static std::string StaticOutfix() { return "TVDays"; }

  uint8_t Days;

  // Weekday Day (1 to 7) is in the mask; False for any other value.
  bool HasDay(int Day) const {
    TOrvDay D = dMon;
    return DayFromNumber(Day, D) && TOrvDaySet::FromBits(Days).Contains(D);
  }
  bool RestrictsBase() const override { return true; }
  bool TableDataInfo_ComparePrivate(const TPelResElem* Other) const override;
  // "days": day keys "mon" to "sun" (case ignored); an unknown key counts as "mon".
  bool TableDataInfo_ReadDef(TRixScanner& Scanner) override;
  void TableDataInfo_WriteDef(TStream& Stream, int& Indent) const override;
};

// A set of quarter-hour slots (0 to 103; the slots 1 to 96 are used).
using TPelQuarterSet = std::bitset<104>;

// Quarter-hours of a cell's coordinate ("TVQs").
class TPelResTVQs : public TPelResElemTV {
  QUIN_CLASS(TPelResTVQs, TPelResElemTV)
  QUIN_RES_ELEM_CLASS(TPelResTVQs)
 public:
  TPelResTVQs(TPelSurvey* ASurvey, const TPelQuarterSet& AQs, int AItemIndex, TPelPar* APar);
  TPelResTVQs(const TPelResTVQs&) = default;
  static std::string StaticOutfix() { return "TVQs"; }

  TPelQuarterSet Qs;

  // The slots 1 to 96 in the set.
  int SlotCount() const;
  bool TableDataInfo_ComparePrivate(const TPelResElem* Other) const override;
  // "Qs": items "Q" + slot number 1 to 96 (case ignored); other items are passed over.
  bool TableDataInfo_ReadDef(TRixScanner& Scanner) override;
  void TableDataInfo_WriteDef(TStream& Stream, int& Indent) const override;
};

// Registers the TV element classes, in their order.
void RegisterTVResClasses();

// ---- Helpers of the computation

// The slot of a quarter-hour value: the value rounded to the nearest whole number (ties to
// even) when it lies from 0 to 103; -1 for any other value (missing included).
int TVQuarterSlot(double Value);
// The days a cell counts its viewing over: per wave of Waves, the dates from its start to its
// end date; with Days, only the dates whose weekday is in the element's mask.
int64_t TVDayCount(const TGimWaveList& Waves, const TPelResTVDays* Days);

// ---- What the cell computation asks of television

// The cell has a TV element.
bool TVInvolvesCell(const TPelRes& Cell);
// The indicator of the cell's TV indicator element; null when none.
const TGimStatIndicator* TVCellIndicator(const TPelRes& Cell);
// With TV elements, the cell needs both a TV indicator (with an indicator) and a TV stations
// element; without, a media statistic bound to a TV indicator makes it incomplete.
bool TVCellComplete(const TPelRes& Cell);
// The reach filter of every TV stations element among Elems, in order (coviewing: each narrows
// the mask again); the last one's answer, False when there is none. The excluded totals are
// set to 0 and stay so.
bool FilterTVCases(TPelRes& Cell, const TPelResElemList& Elems, TPelFlags& Mask,
                   double& ExcludedCount, double& ExcludedWeighted);
// The reach filter of one stations element: False when the survey has no TV definition or
// Elems hold no TV indicator element whose indicator counts respondents. Otherwise True: the
// mask keeps the respondents with a viewing record of one of Stations' stations in the selected
// weekdays and quarter-hours, and the cell's bases count the incoming mask. The cell is marked
// not computable without Stations, or when the viewing data cannot be joined to the mask.
bool FilterTVStationsCases(TPelRes& Cell, const TPelResElemList& Elems,
                           const TPelResTVStations* Stations, TPelFlags& Mask,
                           double& ExcludedCount, double& ExcludedWeighted);
// The viewing-time indicators: False when the survey has no TV definition or the cell has no
// TV indicator element of a time indicator. Otherwise True, with the weighted numerator in the
// cell's Value, its bases in BaseA and BaseW and the left-out respondents ("shr") added to the
// excluded totals, or the cell marked not computable.
bool ComputeTVEvents(TPelRes& Cell, TPelFlags& Mask, double& ExcludedCount,
                     double& ExcludedWeighted);
// The viewing-time cells of a table computed together: a cell of "amr", "atv" or "shr" with
// one stations element and one indicator element is taken; the cells over the same stations,
// weekdays and quarter-hours share one reading of the viewing records, and each cell's value,
// bases and exclusions equal ComputeTVEvents over its mask. A cell of the reach is counted by
// the table computation over the viewers of its stations, which the reach filter finds once
// per table (the result manager keeps them).
std::unique_ptr<TPelResMediaCells> NewTVTableCells(TPelResManager& Manager);

// The TV state of a result manager (PelTVContext): the television viewing records of the
// survey file, found by the first TV cell in the survey's column store (loaded once for every
// table and session; null when the viewing columns cannot be joined to the respondents), and
// the TV definition they were found for.
struct TPelTVViewing;
class TMerTV;
class TPelTVContext : public TPelMediaContext {
 public:
  explicit TPelTVContext(TPelResManager& /*Manager*/) {}
  std::shared_ptr<const TPelTVViewing> Viewing;
  const TMerTV* ViewingFor = nullptr;
};

// The TV state of Manager, made on first use.
TPelTVContext& PelTVContext(TPelResManager& Manager);

// The television hand-over: the cells with TV elements, their reach filter, their
// viewing-time values and the TV cells of a table.
class TPelTVMedium : public TPelMedium {
 public:
  bool InvolvesCell(const TPelRes& Cell) const override { return TVInvolvesCell(Cell); }
  const ClassInfo* ElemClass() const override { return &TPelResElemTV::StaticClass(); }
  const TGimStatIndicator* CellIndicator(const TPelRes& Cell) const override {
    return TVCellIndicator(Cell);
  }
  bool CellComplete(const TPelRes& Cell) const override { return TVCellComplete(Cell); }
  void SelectCases(TPelRes& Cell, const TPelResElemList& Elems, TPelFlags& Cases, double& Count,
                   double& Weight) override {
    PelSelectMediaCases(FilterTVCases, Cell, Elems, Cases, Count, Weight);
  }
  TPelMediaValue Value(TPelMediaStage Stage, TPelRes& Cell, TPelFlags& Cases, double& Count,
                       double& Weight) override {
    return Stage == TPelMediaStage::Ordered && ComputeTVEvents(Cell, Cases, Count, Weight)
               ? TPelMediaValue::ByIndicator
               : TPelMediaValue::None;
  }
  std::unique_ptr<TPelResMediaCells> TableCells(TPelResManager& Manager) override {
    return NewTVTableCells(Manager);
  }
  // The TV elements by their own keys (their data-info blocks).
  TElemKind ElemKind(const TPelResElem& E, const void*& Of) const override;
};

// The process's TV medium (registered by InstallPelResMediaCalc).
TPelTVMedium& PelTVMedium();

}  // namespace quin
