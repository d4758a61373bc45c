// The radio and television parameters: the stations of a medium ("radioStations",
// "tvStations"), quarter-hour segments of the day ("radioQuarters", "tvQuarters"), weekdays
// ("radioDays", "tvDays"), listening places and signal sources ("radioPlaces",
// "radioSources") and the indicators of a medium's catalogue ("radioInds", "tvInds").
//
// The radio and TV classes of one kind share their selection logic in a common base; the
// concrete classes name their medium and the result elements they make. The radio lists also
// gather the chosen stations, quarter-hour starts and weekdays of a whole parameter list, which
// the radio insertion plan follows.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/pelparmedia.h"
#include "surveykit/quarterhours.h"

namespace quin {

class TGimMedia;
class TGimMediaInd;
class TGimMediaObject;
class TGimRadio;
class TGimRadioInd;
class TGimRadioStation;
class TMerTV;
class TMerTVInd;
class TMerTVStation;

// ---- Stations

// One chosen station (not owned); its code is the station's identifier.
class TPelSubElemStation : public TPelSubElem {
  QUIN_CLASS(TPelSubElemStation, TPelSubElem)
 public:
  explicit TPelSubElemStation(TGimMediaObject* AStation = nullptr) : Object(AStation) {}
  TGimMediaObject* Object;
  std::string GetCode() const override;

 protected:
  TPelSubElemStation(const TPelSubElemStation&) = default;
};

class TPelSubElemRadioStation : public TPelSubElemStation {
  QUIN_CLASS(TPelSubElemRadioStation, TPelSubElemStation)
  QUIN_COPY(TPelSubElemRadioStation)
 public:
  explicit TPelSubElemRadioStation(TGimRadioStation* AStation = nullptr);
  TPelSubElemRadioStation(const TPelSubElemRadioStation&) = default;
  TGimRadioStation* Station() const;
};

class TPelSubElemTVStation : public TPelSubElemStation {
  QUIN_CLASS(TPelSubElemTVStation, TPelSubElemStation)
  QUIN_COPY(TPelSubElemTVStation)
 public:
  explicit TPelSubElemTVStation(TMerTVStation* AStation = nullptr);
  TPelSubElemTVStation(const TPelSubElemTVStation&) = default;
  TMerTVStation* Station() const;
};

// A selection of stations of one medium's tree.
class TPelSubParStations : public TPelSubPar {
  QUIN_CLASS(TPelSubParStations, TPelSubPar)
 public:
  using TPelSubPar::TPelSubPar;

  // The station of element Index; null outside.
  TGimMediaObject* Station(int Index) const;
  // The medium whose tree the stations come from; null when the survey has none.
  virtual TGimMedia* StationMedia() const = 0;
  virtual const ClassInfo& StationClass() const = 0;

  // The station of the medium's tree with that identifier; null (the code is dropped) when
  // there is none.
  std::unique_ptr<TPelSubElem> CreateElemFromCode(const std::string& Code) override;
  // The station with one element, else "Selected stations [n]".
  std::string GetDefaultName() const override;
  std::string GetItemLabel(int Index, bool Detail) const override;
  // Every station of the tree, in tree order, with probability one half.
  void Randomize(TOrvRandGen& Gen) override;

 protected:
  TPelSubParStations(const TPelSubParStations&) = default;
  virtual std::unique_ptr<TPelSubElem> NewElem(TGimMediaObject* Station) const = 0;
};

class TPelSubParRadioStations : public TPelSubParStations {
  QUIN_CLASS(TPelSubParRadioStations, TPelSubParStations)
  QUIN_COPY(TPelSubParRadioStations)
 public:
  using TPelSubParStations::TPelSubParStations;
  TPelSubParRadioStations(const TPelSubParRadioStations&) = default;

  TGimMedia* StationMedia() const override;
  const ClassInfo& StationClass() const override;
  // The stations in element order, as one element of the whole selection.
  TPelResElem* CreateResElem() override;
  TPelResElem* CreateItemElem(int Index, bool Detail) override;

 protected:
  std::unique_ptr<TPelSubElem> NewElem(TGimMediaObject* Station) const override;
};

class TPelSubParTVStations : public TPelSubParStations {
  QUIN_CLASS(TPelSubParTVStations, TPelSubParStations)
  QUIN_COPY(TPelSubParTVStations)
 public:
  using TPelSubParStations::TPelSubParStations;
  TPelSubParTVStations(const TPelSubParTVStations&) = default;

  TGimMedia* StationMedia() const override;
  const ClassInfo& StationClass() const override;
  TPelResElem* CreateResElem() override;
  TPelResElem* CreateItemElem(int Index, bool Detail) override;

 protected:
  std::unique_ptr<TPelSubElem> NewElem(TGimMediaObject* Station) const override;
};

class TPelParStations : public TPelParDefMedia {
  QUIN_CLASS(TPelParStations, TPelParDefMedia)
 public:
  using TPelParDefMedia::TPelParDefMedia;

  std::string GetDefaultName() const override;
  std::string GetSelectionCaption() const override;
  // Every distinct station of the sub-parameters, in order of first appearance.
  std::vector<TGimMediaObject*> AllStations() const;

 protected:
  TPelParStations(const TPelParStations&) = default;
  TPelParStations& operator=(const TPelParStations&) = default;
};

class TPelParRadioStations : public TPelParStations {
  QUIN_CLASS(TPelParRadioStations, TPelParStations)
  QUIN_RW_CLASS(TPelParRadioStations)
 public:
  using TPelParStations::TPelParStations;
  TPelParRadioStations(const TPelParRadioStations&) = default;

  static std::string StaticKeyword() { return "radioStations"; }
  TGimMedia* Media() const override;
  // Every distinct station chosen in any sub-parameter, in order of first appearance.
  TPelResElem* CreateAllItemsElem() override;
  std::unique_ptr<TPelSubPar> NewSubPar(TOrvRandGen* Random) override;

 protected:
  TPelParRadioStations& operator=(const TPelParRadioStations&) = default;
};

class TPelParTVStations : public TPelParStations {
  QUIN_CLASS(TPelParTVStations, TPelParStations)
  QUIN_RW_CLASS(TPelParTVStations)
 public:
  using TPelParStations::TPelParStations;
  TPelParTVStations(const TPelParTVStations&) = default;

  static std::string StaticKeyword() { return "tvStations"; }
  TGimMedia* Media() const override;
  TPelResElem* CreateAllItemsElem() override;
  std::unique_ptr<TPelSubPar> NewSubPar(TOrvRandGen* Random) override;

 protected:
  TPelParTVStations& operator=(const TPelParTVStations&) = default;
};

// The stations of Par not yet in Stations appended to it; with GroupsOnly, instead, Par's
// grouped sub-parameters of more than one station.
void CollectStations(const TPelParStations& Par, std::vector<TGimMediaObject*>& Stations,
                     std::vector<TPelSubParStations*>& Grouped, bool GroupsOnly);
// The same over every radio stations parameter of ParList, into new lists.
void CollectRadioStations(const TPelParList& ParList, std::vector<TGimRadioStation*>& Stations,
                          std::vector<TPelSubParStations*>& Grouped, bool GroupsOnly);

// ---- Quarter-hours

// A segment of the day from its start slot (1..96); its code is "Q" and the slot number.
class TPelSubElemQuarter : public TPelSubElem {
  QUIN_CLASS(TPelSubElemQuarter, TPelSubElem)
 public:
  explicit TPelSubElemQuarter(int AStart = 1) : Start(AStart) {}
  int Start;
  std::string GetCode() const override;
  // Prev is a quarter element starting one slot earlier.
  bool IsSuccessorOf(const TPelSubElem* Prev) const override;

 protected:
  TPelSubElemQuarter(const TPelSubElemQuarter&) = default;
};

class TPelSubElemRadioQ : public TPelSubElemQuarter {
  QUIN_CLASS(TPelSubElemRadioQ, TPelSubElemQuarter)
  QUIN_COPY(TPelSubElemRadioQ)
 public:
  using TPelSubElemQuarter::TPelSubElemQuarter;
  TPelSubElemRadioQ(const TPelSubElemRadioQ&) = default;
};

class TPelSubElemTVQ : public TPelSubElemQuarter {
  QUIN_CLASS(TPelSubElemTVQ, TPelSubElemQuarter)
  QUIN_COPY(TPelSubElemTVQ)
 public:
  using TPelSubElemQuarter::TPelSubElemQuarter;
  TPelSubElemTVQ(const TPelSubElemTVQ&) = default;
};

// Segments of SegSize slots each; an element starting at s covers s .. s + SegSize - 1, the
// slots beyond 96 wrapping to 1, 2, ...
class TPelSubParQuarters : public TPelSubPar {
  QUIN_CLASS(TPelSubParQuarters, TPelSubPar)
 public:
  using TPelSubPar::TPelSubPar;

  // Segment sizes and slot numbers read from files are kept within the day.
  static constexpr int MaxSegSize = QuarterSlotCount;

  int SegSize = 1;    // "segSize": slots per element, 1..96
  int StartHour = 2;  // "startHour": where random selections lay out their segments

  // The start slot of element Index; 0 outside.
  int Start(int Index) const;
  // The slots of element Index's segment.
  TQuarterSet Segment(int Index) const;
  // The union of all segments.
  TQuarterSet Selection() const;
  // A new element of the sub-parameter's own kind.
  virtual std::unique_ptr<TPelSubElemQuarter> NewElem(int AStart) const = 0;

  // "Q" and a slot 1..96; a number that does not convert reads as slot 1, a slot outside the
  // day drops the code.
  std::unique_ptr<TPelSubElem> CreateElemFromCode(const std::string& Code) override;
  // A code of a slot outside the day is dropped with a warning.
  std::unique_ptr<TPelSubElem> ReadListCode(TRixScanner& Scanner, const TOrvTextPos& At,
                                            const std::string& Code) override;
  // "segSize" (kept within 1..96) and "startHour".
  bool ReadKey(TRixScanner& Scanner, TPelSurvey* ASurvey) override;
  void WriteBody(TStream& Stream, int& Indent) const override;
  std::string GetDefaultName() const override;
  // The start time and the end time of the element's start slot.
  std::string GetRangeStartLabel(int Index) const override;
  std::string GetRangeEndLabel(int Index) const override;
  // Segments of a random width tiling the whole day from a random hour, each taken with
  // probability one half (all of them one time in twenty).
  void Randomize(TOrvRandGen& Gen) override;

 protected:
  TPelSubParQuarters(const TPelSubParQuarters&) = default;
  // The last slot of element Index's segment, not brought into the day (above 96 for a
  // segment that wraps).
  int SegmentLast(int Index) const;
  int ClampedSize() const;
};

class TPelSubParRadioQs : public TPelSubParQuarters {
  QUIN_CLASS(TPelSubParRadioQs, TPelSubParQuarters)
  QUIN_COPY(TPelSubParRadioQs)
 public:
  using TPelSubParQuarters::TPelSubParQuarters;
  TPelSubParRadioQs(const TPelSubParRadioQs&) = default;

  std::unique_ptr<TPelSubElemQuarter> NewElem(int AStart) const override;
  TPelResElem* CreateResElem() override;
  TPelResElem* CreateItemElem(int Index, bool Detail) override;
  // The segment's time range; for a segment that wraps, the part after midnight first.
  std::string GetItemLabel(int Index, bool Detail) const override;
};

class TPelSubParTVQs : public TPelSubParQuarters {
  QUIN_CLASS(TPelSubParTVQs, TPelSubParQuarters)
  QUIN_COPY(TPelSubParTVQs)
 public:
  using TPelSubParQuarters::TPelSubParQuarters;
  TPelSubParTVQs(const TPelSubParTVQs&) = default;

  std::unique_ptr<TPelSubElemQuarter> NewElem(int AStart) const override;
  TPelResElem* CreateResElem() override;
  TPelResElem* CreateItemElem(int Index, bool Detail) override;
  // The segment's time range, from its start to its end past midnight.
  std::string GetItemLabel(int Index, bool Detail) const override;
};

class TPelParQuarters : public TPelParMulti {
  QUIN_CLASS(TPelParQuarters, TPelParMulti)
 public:
  using TPelParMulti::TPelParMulti;

  bool AllowsEmpty() const override { return true; }
  bool ShowsRanges() const override { return true; }
  std::string GetDefaultName() const override;
  std::string GetSelectionCaption() const override;

 protected:
  TPelParQuarters(const TPelParQuarters&) = default;
  TPelParQuarters& operator=(const TPelParQuarters&) = default;
};

class TPelParRadioQs : public TPelParQuarters {
  QUIN_CLASS(TPelParRadioQs, TPelParQuarters)
  QUIN_RW_CLASS(TPelParRadioQs)
 public:
  using TPelParQuarters::TPelParQuarters;
  TPelParRadioQs(const TPelParRadioQs&) = default;

  static std::string StaticKeyword() { return "radioQuarters"; }
  // Only beside a radio stations parameter.
  bool IsApplicable(const TPelParList* ParList) const override;
  std::unique_ptr<TPelSubPar> NewSubPar(TOrvRandGen* Random) override;

 protected:
  TPelParRadioQs& operator=(const TPelParRadioQs&) = default;
};

class TPelParTVQs : public TPelParQuarters {
  QUIN_CLASS(TPelParTVQs, TPelParQuarters)
  QUIN_RW_CLASS(TPelParTVQs)
 public:
  using TPelParQuarters::TPelParQuarters;
  TPelParTVQs(const TPelParTVQs&) = default;

  static std::string StaticKeyword() { return "tvQuarters"; }
  // Only beside a TV stations parameter.
  bool IsApplicable(const TPelParList* ParList) const override;
  std::unique_ptr<TPelSubPar> NewSubPar(TOrvRandGen* Random) override;

 protected:
  TPelParTVQs& operator=(const TPelParTVQs&) = default;
};

// ---- Weekdays

// A weekday, 1 = Monday .. 7 = Sunday; its code is the day key.
class TPelSubElemDay : public TPelSubElem {
  QUIN_CLASS(TPelSubElemDay, TPelSubElem)
 public:
  explicit TPelSubElemDay(int ADay = 1) : Day(ADay) {}
  int Day;
  std::string GetCode() const override;
  // Prev is a day element of the day before.
  bool IsSuccessorOf(const TPelSubElem* Prev) const override;

 protected:
  TPelSubElemDay(const TPelSubElemDay&) = default;
};

class TPelSubElemRadioDay : public TPelSubElemDay {
  QUIN_CLASS(TPelSubElemRadioDay, TPelSubElemDay)
  QUIN_COPY(TPelSubElemRadioDay)
 public:
  using TPelSubElemDay::TPelSubElemDay;
  TPelSubElemRadioDay(const TPelSubElemRadioDay&) = default;
};

class TPelSubElemTVDay : public TPelSubElemDay {
  QUIN_CLASS(TPelSubElemTVDay, TPelSubElemDay)
  QUIN_COPY(TPelSubElemTVDay)
 public:
  using TPelSubElemDay::TPelSubElemDay;
  TPelSubElemTVDay(const TPelSubElemTVDay&) = default;
};

class TPelSubParDays : public TPelSubPar {
  QUIN_CLASS(TPelSubParDays, TPelSubPar)
 public:
  using TPelSubPar::TPelSubPar;

  // The weekday of element Index (1..7); 0 outside.
  int Day(int Index) const;
  // Bit d-1 for every element of weekday d.
  uint8_t Mask() const;
  virtual std::unique_ptr<TPelSubElemDay> NewElem(int ADay) const = 0;

  // The day of that key (case ignored); an unknown key gives Monday.
  std::unique_ptr<TPelSubElem> CreateElemFromCode(const std::string& Code) override;
  std::string GetDefaultName() const override;
  std::string GetItemLabel(int Index, bool Detail) const override;
  // All days, the working days or the weekend one time in ten each, otherwise each day with
  // probability one half.
  void Randomize(TOrvRandGen& Gen) override;

 protected:
  TPelSubParDays(const TPelSubParDays&) = default;
};

class TPelSubParRadioDays : public TPelSubParDays {
  QUIN_CLASS(TPelSubParRadioDays, TPelSubParDays)
  QUIN_COPY(TPelSubParRadioDays)
 public:
  using TPelSubParDays::TPelSubParDays;
  TPelSubParRadioDays(const TPelSubParRadioDays&) = default;

  std::unique_ptr<TPelSubElemDay> NewElem(int ADay) const override;
  TPelResElem* CreateResElem() override;
  TPelResElem* CreateItemElem(int Index, bool Detail) override;
};

class TPelSubParTVDays : public TPelSubParDays {
  QUIN_CLASS(TPelSubParTVDays, TPelSubParDays)
  QUIN_COPY(TPelSubParTVDays)
 public:
  using TPelSubParDays::TPelSubParDays;
  TPelSubParTVDays(const TPelSubParTVDays&) = default;

  std::unique_ptr<TPelSubElemDay> NewElem(int ADay) const override;
  TPelResElem* CreateResElem() override;
  TPelResElem* CreateItemElem(int Index, bool Detail) override;
};

class TPelParDays : public TPelParMulti {
  QUIN_CLASS(TPelParDays, TPelParMulti)
 public:
  using TPelParMulti::TPelParMulti;

  bool AllowsEmpty() const override { return true; }
  std::string GetDefaultName() const override;
  std::string GetSelectionCaption() const override;

 protected:
  TPelParDays(const TPelParDays&) = default;
  TPelParDays& operator=(const TPelParDays&) = default;
};

class TPelParRadioDays : public TPelParDays {
  QUIN_CLASS(TPelParRadioDays, TPelParDays)
  QUIN_RW_CLASS(TPelParRadioDays)
 public:
  using TPelParDays::TPelParDays;
  TPelParRadioDays(const TPelParRadioDays&) = default;

  static std::string StaticKeyword() { return "radioDays"; }
  // Its elements select respondents by their diary day through case groups.
  bool UsesCaseGroups() const override { return true; }
  std::unique_ptr<TPelSubPar> NewSubPar(TOrvRandGen* Random) override;

 protected:
  TPelParRadioDays& operator=(const TPelParRadioDays&) = default;
};

class TPelParTVDays : public TPelParDays {
  QUIN_CLASS(TPelParTVDays, TPelParDays)
  QUIN_RW_CLASS(TPelParTVDays)
 public:
  using TPelParDays::TPelParDays;
  TPelParTVDays(const TPelParTVDays&) = default;

  static std::string StaticKeyword() { return "tvDays"; }
  std::unique_ptr<TPelSubPar> NewSubPar(TOrvRandGen* Random) override;

 protected:
  TPelParTVDays& operator=(const TPelParTVDays&) = default;
};

// The start slot of every element of every radio quarter parameter of ParList (starts only).
TQuarterSet RadioQuarterStarts(const TPelParList& ParList);
// Bit d-1 of every element of every radio day parameter of ParList.
uint8_t RadioDayMask(const TPelParList& ParList);

// ---- Listening places and signal sources

// A row of the place or source table: its code 1..4; its code in files is the row identifier.
class TPelSubElemRadioPlace : public TPelSubElem {
  QUIN_CLASS(TPelSubElemRadioPlace, TPelSubElem)
  QUIN_COPY(TPelSubElemRadioPlace)
 public:
  explicit TPelSubElemRadioPlace(int ACode = 1) : Code(ACode) {}
  TPelSubElemRadioPlace(const TPelSubElemRadioPlace&) = default;
  int Code;
  std::string GetCode() const override;
};

class TPelSubElemRadioSource : public TPelSubElem {
  QUIN_CLASS(TPelSubElemRadioSource, TPelSubElem)
  QUIN_COPY(TPelSubElemRadioSource)
 public:
  explicit TPelSubElemRadioSource(int ACode = 1) : Code(ACode) {}
  TPelSubElemRadioSource(const TPelSubElemRadioSource&) = default;
  int Code;
  std::string GetCode() const override;
};

// A selection of rows of one of the two four-row tables.
class TPelSubParRadioRows : public TPelSubPar {
  QUIN_CLASS(TPelSubParRadioRows, TPelSubPar)
 public:
  using TPelSubPar::TPelSubPar;

  // The code (1..4) of element Index; 0 outside.
  virtual int Code(int Index) const = 0;
  // Bit c-1 for every element of code c.
  uint8_t Mask() const;
  // All four one time in ten, otherwise each code with probability one half.
  void Randomize(TOrvRandGen& Gen) override;

 protected:
  TPelSubParRadioRows(const TPelSubParRadioRows&) = default;
  virtual std::unique_ptr<TPelSubElem> NewElem(int ACode) const = 0;
  // The row name of Code (1..4) from the survey's radio definition, translated.
  std::string RowName(const std::array<std::string, 4>& Names, int ACode) const;
  TGimRadio* Radio() const;
};

class TPelSubParRadioPlaces : public TPelSubParRadioRows {
  QUIN_CLASS(TPelSubParRadioPlaces, TPelSubParRadioRows)
  QUIN_COPY(TPelSubParRadioPlaces)
 public:
  using TPelSubParRadioRows::TPelSubParRadioRows;
  TPelSubParRadioPlaces(const TPelSubParRadioPlaces&) = default;

  int Code(int Index) const override;
  // The place of that identifier (case ignored); an unknown one gives code 1.
  std::unique_ptr<TPelSubElem> CreateElemFromCode(const std::string& ACode) override;
  TPelResElem* CreateResElem() override;
  TPelResElem* CreateItemElem(int Index, bool Detail) override;
  std::string GetDefaultName() const override;
  // The place's name as the survey's "places" block sets it.
  std::string GetItemLabel(int Index, bool Detail) const override;

 protected:
  std::unique_ptr<TPelSubElem> NewElem(int ACode) const override;
};

class TPelSubParRadioSources : public TPelSubParRadioRows {
  QUIN_CLASS(TPelSubParRadioSources, TPelSubParRadioRows)
  QUIN_COPY(TPelSubParRadioSources)
 public:
  using TPelSubParRadioRows::TPelSubParRadioRows;
  TPelSubParRadioSources(const TPelSubParRadioSources&) = default;

  int Code(int Index) const override;
  // The source of that identifier (case ignored); an unknown one gives code 1.
  std::unique_ptr<TPelSubElem> CreateElemFromCode(const std::string& ACode) override;
  TPelResElem* CreateResElem() override;
  TPelResElem* CreateItemElem(int Index, bool Detail) override;
  std::string GetDefaultName() const override;
  // The source's name as the survey's "sources" block sets it.
  std::string GetItemLabel(int Index, bool Detail) const override;

 protected:
  std::unique_ptr<TPelSubElem> NewElem(int ACode) const override;
};

class TPelParRadioPlaces : public TPelParMulti {
  QUIN_CLASS(TPelParRadioPlaces, TPelParMulti)
  QUIN_RW_CLASS(TPelParRadioPlaces)
 public:
  using TPelParMulti::TPelParMulti;
  TPelParRadioPlaces(const TPelParRadioPlaces&) = default;

  static std::string StaticKeyword() { return "radioPlaces"; }
  bool AllowsEmpty() const override { return true; }
  std::string GetDefaultName() const override;
  std::string GetSelectionCaption() const override;
  // Only beside a radio stations parameter.
  bool IsApplicable(const TPelParList* ParList) const override;
  std::unique_ptr<TPelSubPar> NewSubPar(TOrvRandGen* Random) override;

 protected:
  TPelParRadioPlaces& operator=(const TPelParRadioPlaces&) = default;
};

class TPelParRadioSources : public TPelParMulti {
  QUIN_CLASS(TPelParRadioSources, TPelParMulti)
  QUIN_RW_CLASS(TPelParRadioSources)
 public:
  using TPelParMulti::TPelParMulti;
  TPelParRadioSources(const TPelParRadioSources&) = default;

  static std::string StaticKeyword() { return "radioSources"; }
  bool AllowsEmpty() const override { return true; }
  std::string GetDefaultName() const override;
  std::string GetSelectionCaption() const override;
  // Only beside a radio stations parameter.
  bool IsApplicable(const TPelParList* ParList) const override;
  std::unique_ptr<TPelSubPar> NewSubPar(TOrvRandGen* Random) override;

 protected:
  TPelParRadioSources& operator=(const TPelParRadioSources&) = default;
};

// ---- Indicators

// One indicator of the medium's catalogue (not owned); its code is the identifier.
class TPelSubElemMediaInd : public TPelSubElem {
  QUIN_CLASS(TPelSubElemMediaInd, TPelSubElem)
 public:
  explicit TPelSubElemMediaInd(TGimMediaInd* AInd = nullptr) : Ind(AInd) {}
  TGimMediaInd* Ind;
  std::string GetCode() const override;

 protected:
  TPelSubElemMediaInd(const TPelSubElemMediaInd&) = default;
};

class TPelSubElemRadioInd : public TPelSubElemMediaInd {
  QUIN_CLASS(TPelSubElemRadioInd, TPelSubElemMediaInd)
  QUIN_COPY(TPelSubElemRadioInd)
 public:
  explicit TPelSubElemRadioInd(TGimRadioInd* AInd = nullptr);
  TPelSubElemRadioInd(const TPelSubElemRadioInd&) = default;
  TGimRadioInd* RadioInd() const;
};

class TPelSubElemTVInd : public TPelSubElemMediaInd {
  QUIN_CLASS(TPelSubElemTVInd, TPelSubElemMediaInd)
  QUIN_COPY(TPelSubElemTVInd)
 public:
  explicit TPelSubElemTVInd(TMerTVInd* AInd = nullptr);
  TPelSubElemTVInd(const TPelSubElemTVInd&) = default;
  TMerTVInd* TVInd() const;
};

// A selection of indicators of one medium's catalogue. It has no combined item: each
// indicator is an item of its own.
class TPelSubParMediaInds : public TPelSubPar {
  QUIN_CLASS(TPelSubParMediaInds, TPelSubPar)
 public:
  using TPelSubPar::TPelSubPar;

  // The indicator of element Index; null outside.
  TGimMediaInd* Ind(int Index) const;
  // The medium whose catalogue the indicators come from; null when the survey has none.
  virtual TGimMedia* IndMedia() const = 0;

  // The catalogue's indicator of that identifier (case ignored); null drops the code.
  std::unique_ptr<TPelSubElem> CreateElemFromCode(const std::string& Code) override;
  std::string GetDefaultName() const override;
  // The nick, or the full name without nick.
  std::string GetItemLabel(int Index, bool Detail) const override;
  // The nick, " - " and the name, or the full name without nick.
  std::string GetItemLabelDefault(int Index) const override;
  // 1 to n distinct indicators of the catalogue of n.
  void Randomize(TOrvRandGen& Gen) override;

 protected:
  TPelSubParMediaInds(const TPelSubParMediaInds&) = default;
  // An element for Ind, or null when it is not an indicator of the medium.
  virtual std::unique_ptr<TPelSubElem> NewElem(TGimMediaInd* AInd) const = 0;
};

class TPelSubParRadioInds : public TPelSubParMediaInds {
  QUIN_CLASS(TPelSubParRadioInds, TPelSubParMediaInds)
  QUIN_COPY(TPelSubParRadioInds)
 public:
  using TPelSubParMediaInds::TPelSubParMediaInds;
  TPelSubParRadioInds(const TPelSubParRadioInds&) = default;

  TGimMedia* IndMedia() const override;
  TPelResElem* CreateItemElem(int Index, bool Detail) override;

 protected:
  std::unique_ptr<TPelSubElem> NewElem(TGimMediaInd* AInd) const override;
};

class TPelSubParTVInds : public TPelSubParMediaInds {
  QUIN_CLASS(TPelSubParTVInds, TPelSubParMediaInds)
  QUIN_COPY(TPelSubParTVInds)
 public:
  using TPelSubParMediaInds::TPelSubParMediaInds;
  TPelSubParTVInds(const TPelSubParTVInds&) = default;

  TGimMedia* IndMedia() const override;
  TPelResElem* CreateItemElem(int Index, bool Detail) override;

 protected:
  std::unique_ptr<TPelSubElem> NewElem(TGimMediaInd* AInd) const override;
};

class TPelParMediaInds : public TPelParDefMediaInds {
  QUIN_CLASS(TPelParMediaInds, TPelParDefMediaInds)
 public:
  using TPelParDefMediaInds::TPelParDefMediaInds;

  std::string GetDefaultName() const override;
  std::string GetSelectionCaption() const override;
  bool FiltersCases() const override { return false; }
  bool SingleSubPar() const override { return true; }
  bool HasSubParTotals() const override { return false; }

 protected:
  TPelParMediaInds(const TPelParMediaInds&) = default;
  TPelParMediaInds& operator=(const TPelParMediaInds&) = default;
};

class TPelParRadioInds : public TPelParMediaInds {
  QUIN_CLASS(TPelParRadioInds, TPelParMediaInds)
  QUIN_RW_CLASS(TPelParRadioInds)
 public:
  using TPelParMediaInds::TPelParMediaInds;
  TPelParRadioInds(const TPelParRadioInds&) = default;

  static std::string StaticKeyword() { return "radioInds"; }
  TGimMedia* Media() const override;
  // Only beside a radio stations parameter.
  bool IsApplicable(const TPelParList* ParList) const override;
  std::unique_ptr<TPelSubPar> NewSubPar(TOrvRandGen* Random) override;

 protected:
  TPelParRadioInds& operator=(const TPelParRadioInds&) = default;
};

class TPelParTVInds : public TPelParMediaInds {
  QUIN_CLASS(TPelParTVInds, TPelParMediaInds)
  QUIN_RW_CLASS(TPelParTVInds)
 public:
  using TPelParMediaInds::TPelParMediaInds;
  TPelParTVInds(const TPelParTVInds&) = default;

  static std::string StaticKeyword() { return "tvInds"; }
  TGimMedia* Media() const override;
  // Only beside a TV stations parameter.
  bool IsApplicable(const TPelParList* ParList) const override;
  std::unique_ptr<TPelSubPar> NewSubPar(TOrvRandGen* Random) override;

 protected:
  TPelParTVInds& operator=(const TPelParTVInds&) = default;
};

}  // namespace quin
