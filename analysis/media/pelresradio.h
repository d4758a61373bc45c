// Radio result elements and the radio computation of table cells.
//
// A radio cell is addressed by up to six radio elements: the stations, the indicator, the
// diary weekdays, the quarter-hours, the listening places and the signal sources. The
// by-respondent indicators ("spo", "awa", "week", "day", "qs") narrow the cell's respondents
// to those who listened to one of the stations (each distinct selection made once for the
// table's cells, and kept by its result manager); the time-based ones ("share", "meanTime",
// "avgQ") compute the cell's value over the per-quarter-hour listening columns.
//
// The listening columns are never read whole: each column of each data file is decoded into
// runs of equal values in a buffer reused from column to column, and records are visited run
// by run. Records met in several slots are collected in a growable array and counted once.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/pelreselem.h"
#include "analysis/pelresmanager.h"
#include "analysis/pelresmedia.h"
#include "surveykit/pelcolblocks.h"
#include "surveykit/quarterhours.h"

namespace quin {

class TGimQuestion;
class TPelResMediaCells;
class TGimRadioInd;
class TGimRadioStation;
class TPelRes;

// The base of the radio elements.
class TPelResElemRadio : public TPelResElem {
  QUIN_CLASS(TPelResElemRadio, TPelResElem)
 public:
  using TPelResElem::TPelResElem;

 protected:
  TPelResElemRadio(const TPelResElemRadio&) = default;
  // The element of class T that T::CreateFromElem makes from Elem: Elem's identity, and Elem's
  // Field when Elem is of the class.
  template <class T, class TField>
  static std::unique_ptr<TPelResElem> CopiedElem(TPelSurvey* Survey, const TPelResElem* Elem,
                                                 TField T::*Field);
};

// The stations of a cell's coordinate.
class TPelResRadioStations : public TPelResElemRadio {
  QUIN_CLASS(TPelResRadioStations, TPelResElemRadio)
  QUIN_RES_ELEM_CLASS(TPelResRadioStations)
 public:
  TPelResRadioStations(TPelSurvey* ASurvey, int AItemIndex, TPelPar* APar)
      : TPelResElemRadio(ASurvey, AItemIndex, APar) {}
  TPelResRadioStations(const TPelResRadioStations&) = default;
  static std::string StaticOutfix() { return "RadioStations"; }

  std::vector<TGimRadioStation*> Stations;  // stations of the survey's tree; not owned

  bool TableDataInfo_ComparePrivate(const TPelResElem* Other) const override;
  // "stationList": the identifiers, looked up in the survey's station tree; unknown ones are
  // left out.
  bool TableDataInfo_ReadDef(TRixScanner& Scanner) override;
  void TableDataInfo_WriteDef(TStream& Stream, int& Indent) const override;
};

// The radio indicator of a cell's coordinate.
class TPelResRadioInd : public TPelResElemRadio {
  QUIN_CLASS(TPelResRadioInd, TPelResElemRadio)
  QUIN_RES_ELEM_CLASS(TPelResRadioInd)
 public:
  TPelResRadioInd(TPelSurvey* ASurvey, int AItemIndex, TPelPar* APar)
      : TPelResElemRadio(ASurvey, AItemIndex, APar) {}
  TPelResRadioInd(const TPelResRadioInd&) = default;
  static std::string StaticOutfix() { return "RadioIndicators"; }

  TGimRadioInd* Indicator = nullptr;  // of the survey's catalogue; not owned

  bool TableDataInfo_ComparePrivate(const TPelResElem* Other) const override;
  // "indicator": the catalogue's indicator of that identifier (case ignored), else none.
  bool TableDataInfo_ReadDef(TRixScanner& Scanner) override;
  void TableDataInfo_WriteDef(TStream& Stream, int& Indent) const override;
};

// The diary weekdays of a cell's coordinate: bit d-1 of Days for weekday d (1 = Monday). For
// an indicator that follows the weekday (and for a cell without radio indicator) the element
// selects the respondents whose diary day is one of them, in the cell and in its base.
class TPelResRadioDays : public TPelResElemRadio {
  QUIN_CLASS(TPelResRadioDays, TPelResElemRadio)
  QUIN_RES_ELEM_CLASS(TPelResRadioDays)
 public:
  TPelResRadioDays(TPelSurvey* ASurvey, int AItemIndex, TPelPar* APar);
  // The day question and the group over it are copied deep.
  TPelResRadioDays(const TPelResRadioDays& Source);
  ~TPelResRadioDays() override;
  static std::string StaticOutfix() { return "RadioDays"; }

  uint8_t Days = 0;
  // The question over the radio definition's day column that the group refers to (owned;
  // its one response lives in it).
  std::unique_ptr<TGimQuestion> DayQuestion;
  // The day answer of the indicator the group was built for; -1 without indicator.
  int DaysAnswer = -1;

  bool RestrictsBase() const override { return true; }
  void BuildGroup() override;
  // Also False, with the group dropped, once the cell's indicator answers the day question
  // otherwise than when the group was built.
  bool IsCalculated() const override;
  bool TableDataInfo_ComparePrivate(const TPelResElem* Other) const override;
  // "days": the day keys "mon" ... "sun" (case ignored; another key counts as "mon").
  bool TableDataInfo_ReadDef(TRixScanner& Scanner) override;
  void TableDataInfo_WriteDef(TStream& Stream, int& Indent) const override;

 private:
  int CellDaysAnswer() const;
  // The group's one condition: the day question's response.
  void AddDayCondition();
};

// The quarter-hours of a cell's coordinate: slots 1..96.
class TPelResRadioQs : public TPelResElemRadio {
  QUIN_CLASS(TPelResRadioQs, TPelResElemRadio)
  QUIN_RES_ELEM_CLASS(TPelResRadioQs)
 public:
  TPelResRadioQs(TPelSurvey* ASurvey, int AItemIndex, TPelPar* APar)
      : TPelResElemRadio(ASurvey, AItemIndex, APar) {}
  TPelResRadioQs(const TPelResRadioQs&) = default;
  static std::string StaticOutfix() { return "RadioQs"; }

  TQuarterSet Quarters;

  bool TableDataInfo_ComparePrivate(const TPelResElem* Other) const override;
  // "quarters": "Q1" ... "Q96" (case ignored; other items are ignored).
  bool TableDataInfo_ReadDef(TRixScanner& Scanner) override;
  void TableDataInfo_WriteDef(TStream& Stream, int& Indent) const override;
};

// The listening places (bit c-1 for place code c, 1..4).
class TPelResRadioPlaces : public TPelResElemRadio {
  QUIN_CLASS(TPelResRadioPlaces, TPelResElemRadio)
  QUIN_RES_ELEM_CLASS(TPelResRadioPlaces)
 public:
  TPelResRadioPlaces(TPelSurvey* ASurvey, int AItemIndex, TPelPar* APar)
      : TPelResElemRadio(ASurvey, AItemIndex, APar) {}
  TPelResRadioPlaces(const TPelResRadioPlaces&) = default;
  static std::string StaticOutfix() { return "RadioPlaces"; }

  uint8_t Places = 0;

  bool TableDataInfo_ComparePrivate(const TPelResElem* Other) const override;
  // "places": the place identifiers; an unknown one counts as the first place.
  bool TableDataInfo_ReadDef(TRixScanner& Scanner) override;
  void TableDataInfo_WriteDef(TStream& Stream, int& Indent) const override;
};

// The signal sources (bit c-1 for source code c, 1..4).
class TPelResRadioSources : public TPelResElemRadio {
  QUIN_CLASS(TPelResRadioSources, TPelResElemRadio)
  QUIN_RES_ELEM_CLASS(TPelResRadioSources)
 public:
  TPelResRadioSources(TPelSurvey* ASurvey, int AItemIndex, TPelPar* APar)
      : TPelResElemRadio(ASurvey, AItemIndex, APar) {}
  TPelResRadioSources(const TPelResRadioSources&) = default;
  static std::string StaticOutfix() { return "RadioSources"; }

  uint8_t Sources = 0;

  bool TableDataInfo_ComparePrivate(const TPelResElem* Other) const override;
  // "sources": the source identifiers; an unknown one counts as the first source.
  bool TableDataInfo_ReadDef(TRixScanner& Scanner) override;
  void TableDataInfo_WriteDef(TStream& Stream, int& Indent) const override;
};

// The element of a radio insertion item; no computation asks for it, and it has no data-info
// block of its own.
class TPelResRadioInserts : public TPelResElemRadio {
  QUIN_CLASS(TPelResRadioInserts, TPelResElemRadio)
  QUIN_RES_ELEM_CLASS(TPelResRadioInserts)
 public:
  TPelResRadioInserts(TPelSurvey* ASurvey, int AItemIndex, TPelPar* APar)
      : TPelResElemRadio(ASurvey, AItemIndex, APar) {}
  TPelResRadioInserts(const TPelResRadioInserts&) = default;
  static std::string StaticOutfix() { return "RadioInserts"; }
};

// Registers the six radio element classes.
void RegisterRadioResClasses();

// ---- The computation

// The missing value of a listening column.
inline constexpr uint8_t kRadioMissing = 255;

// The runs of one column in one data file, and the buffers they are decoded with (sized for
// the largest data file once, then reused from column to column).
struct TPelRadioRuns {
  std::vector<TPelColRun> Runs;
  TPelColBlock Block;
  int Count = 0;  // the runs of the last column read
};

// The radio state of a result manager (PelRadioContext): the quarter-hour data of the based-on
// record set, one byte per record for each slot 1..96 (entry 0 unused), loaded on first use and
// kept for the manager's lifetime. RNN: stations listened to in the slot; RPL: listening
// place; RSO: signal source. Missing values and absent columns read 255. The columns come from
// the survey's column store, decoded once for every table and session.
class TPelRadioContext : public TPelMediaContext {
 public:
  explicit TPelRadioContext(TPelResManager& AManager) : Manager(AManager) {}
  TPelResManager& Manager;
  using TQuarterBytes = std::array<std::span<const uint8_t>, QuarterSlotCount + 1>;
  TQuarterBytes RNN, RPL, RSO;
  bool RNNLoaded = false, RPLLoaded = false, RSOLoaded = false;
  // Per record, the slots of the prepared set in which RNN is not 0 (a missing count counts).
  std::vector<uint8_t> Counts;
  TQuarterSet QuarterSet;  // the set last prepared (slots 1..96)
  int SlotCount = 0;       // the slots in it
  bool QuarterSetDirty = true, CountsDirty = true;
  // Loads RNN on the first call; then SlotCount for Set, and Counts for Set when Indicator
  // needs them, each only when it was not made for Set already.
  void PrepareRadioQuarters(const TQuarterSet& Set, const TGimRadioInd* Indicator);
  // Out[R - From] for the records From..To-1: the slots of Set in which RNN is not 0, as Counts
  // holds them for Set (a slot's column shorter than the records counts nothing beyond its
  // end). Loads nothing: RNN is loaded.
  void CountSlots(const TQuarterSet& Set, size_t From, size_t To, uint8_t* Out) const;
  // Load RPL and RSO once.
  void LoadRadioPlaces();
  void LoadRadioSources();
  // The radio computation's runs buffers, reused from cell to cell.
  TPelRadioRuns RadioRuns;

 private:
  TQuarterSet FCountsSet;  // the set Counts were made for
  // What the quarter-hour bytes of one kind lie in: the store's columns held (one column of
  // missing values for every column the record set lacks), else own bytes (a manager without
  // a survey or based-on record set index).
  struct TQuarterColumns {
    std::array<std::shared_ptr<const std::vector<uint8_t>>, QuarterSlotCount + 1> Shared;
    std::array<std::vector<uint8_t>, QuarterSlotCount + 1> Own;
  };
  TQuarterColumns FRNN, FRPL, FRSO;
  // The columns Prefix + "__" + key of every slot into Bytes.
  void LoadQuarterColumns(std::string_view Prefix, TQuarterBytes& Bytes, TQuarterColumns& Held);
};

// The radio state of Manager, made on first use.
TPelRadioContext& PelRadioContext(TPelResManager& Manager);

// The cell has a radio element.
bool HasRadioElem(const TPelRes& Cell);
// A cell with a radio element is complete with a radio indicator and a radio stations
// element; a cell without radio elements is incomplete when its media statistic shows a radio
// indicator.
bool RadioCellComplete(const TPelRes& Cell);
// No radio value is set without computation: always False.
bool RadioDirectValue(TPelRes& Cell);
// The stations filter of every radio stations element of Elems in order, on Mask (one flag
// per record of the cell's based-on record set); the records it left out for missing data
// are counted into the excluded totals, which start at 0. The answer of the last filter;
// False without stations element.
bool FilterRadioCases(TPelRes& Cell, const TPelResElemList& Elems, TPelFlags& Mask,
                      double& ExcludedCount, double& ExcludedWeighted);
// Keeps in Mask the records that listened to one of Stations (by the by-respondent indicator
// of Elems); a record with missing data for any of them is left out and added to the
// excluded totals when it was in Mask. False (nothing done) without a by-respondent radio
// indicator among Elems or without Stations.
bool FilterRadioStationsCases(TPelRes& Cell, const TPelResElemList& Elems,
                              const TPelResRadioStations* Stations, TPelFlags& Mask,
                              double& ExcludedCount, double& ExcludedWeighted);
// The respondents who listened to one of Stations by the by-respondent indicator of Elems
// (and, for "qs", in its quarter-hours, places and sources), as the cell's result manager keeps
// them (TPelResManager::MediaSelection); null without a by-respondent radio indicator among
// Elems or without the cell's manager. Reads (when given) gets the elements the selection
// reads.
std::shared_ptr<const std::vector<uint8_t>> RadioStationsSelection(
    TPelRes& Cell, const TPelResElemList& Elems, const TPelResRadioStations& Stations,
    std::vector<const TPelResElem*>* Reads = nullptr);
// The time-based indicators ("share", "meanTime", "avgQ") over the records of Mask: the
// weighted numerator in the cell's Value, its bases in BaseA and BaseW, and the records left
// out for missing data added to the excluded totals. False when the cell is no radio cell of
// a time-based indicator (the other computations take it).
bool ComputeRadioEvents(TPelRes& Cell, TPelFlags& Mask, double& ExcludedCount,
                        double& ExcludedWeighted);
// The runs of the column Name in data file FileIndex of the cell's based-on record set,
// covering exactly the file's records. A column that the file (or the record set) lacks is
// one run of missing values. Returns the number of runs; a damaged block raises.
int ReadRadioColumnRuns(const TPelRes& Cell, int FileIndex, std::string_view Name,
                        TPelRadioRuns& Runs);
// The time-based cells of a table computed together: a cell of "share", "meanTime" or "avgQ"
// with one stations element and one indicator element is taken; the cells over the same
// stations, quarter-hours, places and sources share one walk over the station columns, and
// each cell's value, bases and exclusions equal ComputeRadioEvents over its mask. A cell of a
// by-respondent indicator is counted by the table computation over its stations' selections
// (RadioStationsSelection).
std::unique_ptr<TPelResMediaCells> NewRadioTableCells(TPelResManager& Manager);

// The radio hand-over: the cells with radio elements, their stations filter, their time-based
// values and the radio cells of a table; a layer is made for the day dependence of the cell's
// radio indicator class (its variant: 1 depends on days, 0 does not).
class TPelRadioMedium : public TPelMedium {
 public:
  bool InvolvesCell(const TPelRes& Cell) const override { return HasRadioElem(Cell); }
  const ClassInfo* ElemClass() const override { return &TPelResElemRadio::StaticClass(); }
  const TGimStatIndicator* CellIndicator(const TPelRes& Cell) const override;
  bool CellComplete(const TPelRes& Cell) const override { return RadioCellComplete(Cell); }
  bool DirectValue(TPelRes& Cell) override { return RadioDirectValue(Cell); }
  int LayerVariant(const TPelRes& Cell) const override;
  void SelectCases(TPelRes& Cell, const TPelResElemList& Elems, TPelFlags& Cases, double& Count,
                   double& Weight) override {
    PelSelectMediaCases(FilterRadioCases, Cell, Elems, Cases, Count, Weight);
  }
  TPelMediaValue Value(TPelMediaStage Stage, TPelRes& Cell, TPelFlags& Cases, double& Count,
                       double& Weight) override {
    return Stage == TPelMediaStage::Ordered && ComputeRadioEvents(Cell, Cases, Count, Weight)
               ? TPelMediaValue::ByIndicator
               : TPelMediaValue::None;
  }
  std::unique_ptr<TPelResMediaCells> TableCells(TPelResManager& Manager) override {
    return NewRadioTableCells(Manager);
  }
  // The radio elements by their own keys (their data-info blocks).
  TElemKind ElemKind(const TPelResElem& E, const void*& Of) const override;
};

// The process's radio medium (registered by InstallPelResMediaCalc).
TPelRadioMedium& PelRadioMedium();

}  // namespace quin
