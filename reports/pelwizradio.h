// The radio templates (kinds 7-19) and the TV templates (kinds 31-41): audience analyses of
// stations by indicators, target groups, waves and questions, by weekdays, quarter-hours,
// listening places and signal sources, and the radio media plan over radio insertions. They are
// desktop templates, offered only for a survey with the definition of their medium.
#pragma once

#include <string>

#include "reports/pelwiz.h"

namespace quin {

class TPelParStats;

// ---- Radio

// The radio family. Every radio kind is built alike: the waves parameter, the target groups,
// then the kind's own parameters.
class TPelWizRadio : public TPelWiz {
  QUIN_CLASS(TPelWizRadio, TPelWiz)
 public:
  using TPelWiz::TPelWiz;
  std::string GetFamilyCaption() const override;
  void AfterConstruction() override;

 protected:
  // The kind's own parameters after the waves and target groups.
  virtual void AddOwnParameters() {}
  // A new radio stations (radio indicators) parameter appended.
  void AddStationsParameter();
  void AddIndicatorsParameter();
};

// Audience and ranking: the stations in the rows, the indicators in the columns.
class TPelWizRadio1D : public TPelWizRadio {
  QUIN_CLASS(TPelWizRadio1D, TPelWizRadio)
 public:
  using TPelWizRadio::TPelWizRadio;
  static int StaticIconNumber() { return 22; }
  void BuildTables(TPelRepElemAnalysis& Analysis) override;

 protected:
  void AddOwnParameters() override;
};

// Stations sorted by their labels.
class TPelWizRadioAudience : public TPelWizRadio1D {
  QUIN_CLASS(TPelWizRadioAudience, TPelWizRadio1D)
  QUIN_WIZ_CLASS(TPelWizRadioAudience)
 public:
  using TPelWizRadio1D::TPelWizRadio1D;
  TPelWizRadioAudience(const TPelWizRadioAudience&) = default;
  static constexpr int StaticKind = 7;
  std::string GetDescription() const override;
  void FinishAnalysis(TPelRepElemAnalysis& Analysis) override;
};

// Stations sorted by the first indicator's values, the largest first.
class TPelWizRadioRanking : public TPelWizRadio1D {
  QUIN_CLASS(TPelWizRadioRanking, TPelWizRadio1D)
  QUIN_WIZ_CLASS(TPelWizRadioRanking)
 public:
  using TPelWizRadio1D::TPelWizRadio1D;
  TPelWizRadioRanking(const TPelWizRadioRanking&) = default;
  static constexpr int StaticKind = 8;
  std::string GetDescription() const override;
  void FinishAnalysis(TPelRepElemAnalysis& Analysis) override;
};

// Compare waves: the waves in the columns, the stations in the rows.
class TPelWizRadioCmpWaves : public TPelWizRadio {
  QUIN_CLASS(TPelWizRadioCmpWaves, TPelWizRadio)
  QUIN_WIZ_CLASS(TPelWizRadioCmpWaves)
 public:
  using TPelWizRadio::TPelWizRadio;
  TPelWizRadioCmpWaves(const TPelWizRadioCmpWaves&) = default;
  static constexpr int StaticKind = 9;
  static int StaticIconNumber() { return 24; }
  static bool StaticNeedsSeveralWaves() { return true; }
  std::string GetDescription() const override;
  void BuildTables(TPelRepElemAnalysis& Analysis) override;

 protected:
  void AddOwnParameters() override;
};

// Compare target groups: the groups in the columns, the stations in the rows (sorted by their
// labels).
class TPelWizRadioCmpGroupsAbs : public TPelWizRadio {
  QUIN_CLASS(TPelWizRadioCmpGroupsAbs, TPelWizRadio)
 public:
  using TPelWizRadio::TPelWizRadio;
  static int StaticIconNumber() { return 25; }
  void BuildTables(TPelRepElemAnalysis& Analysis) override;
  void FinishAnalysis(TPelRepElemAnalysis& Analysis) override;

 protected:
  void AddOwnParameters() override;
  // Run first by the table building.
  virtual void BeforeTables(TPelRepElemAnalysis& Analysis) {}
};

// Two target groups, defined one after the other, become the two columns of one parameter.
class TPelWizRadioCmpGroupsTwo : public TPelWizRadioCmpGroupsAbs {
  QUIN_CLASS(TPelWizRadioCmpGroupsTwo, TPelWizRadioCmpGroupsAbs)
  QUIN_WIZ_CLASS(TPelWizRadioCmpGroupsTwo)
 public:
  using TPelWizRadioCmpGroupsAbs::TPelWizRadioCmpGroupsAbs;
  TPelWizRadioCmpGroupsTwo(const TPelWizRadioCmpGroupsTwo&) = default;
  static constexpr int StaticKind = 10;
  std::string GetDescription() const override;
  TPelParGroups* AddGroupsParameter() override { return AddTwoGroupsParameters(); }

 protected:
  void BeforeTables(TPelRepElemAnalysis& Analysis) override { MergeGroupsParameters(Analysis); }
};

// Several target groups defined at once in the alternative pane.
class TPelWizRadioCmpGroupsMany : public TPelWizRadioCmpGroupsAbs {
  QUIN_CLASS(TPelWizRadioCmpGroupsMany, TPelWizRadioCmpGroupsAbs)
  QUIN_WIZ_CLASS(TPelWizRadioCmpGroupsMany)
 public:
  using TPelWizRadioCmpGroupsAbs::TPelWizRadioCmpGroupsAbs;
  TPelWizRadioCmpGroupsMany(const TPelWizRadioCmpGroupsMany&) = default;
  static constexpr int StaticKind = 11;
  std::string GetDescription() const override;
  TPelParGroups* AddGroupsParameter() override { return AddGroupsParameterVariant(); }
};

// Colistening: one and the same stations parameter in the rows and in the columns.
class TPelWizRadioColistening : public TPelWizRadio {
  QUIN_CLASS(TPelWizRadioColistening, TPelWizRadio)
  QUIN_WIZ_CLASS(TPelWizRadioColistening)
 public:
  using TPelWizRadio::TPelWizRadio;
  TPelWizRadioColistening(const TPelWizRadioColistening&) = default;
  static constexpr int StaticKind = 12;
  static int StaticIconNumber() { return 23; }
  std::string GetDescription() const override;
  void BuildTables(TPelRepElemAnalysis& Analysis) override;

 protected:
  void AddOwnParameters() override;
};

// Structure: the stations in the columns, the questions in the rows; the two kinds differ in
// the statistic they show.
class TPelWizRadioStructureAbs : public TPelWizRadio {
  QUIN_CLASS(TPelWizRadioStructureAbs, TPelWizRadio)
 public:
  using TPelWizRadio::TPelWizRadio;
  static int StaticIconNumber() { return 27; }
  void BuildTables(TPelRepElemAnalysis& Analysis) override;

 protected:
  void AddOwnParameters() override;
  // Appends the kind's statistics parameter (the last parameter).
  virtual TPelParStats* AddStatsParameter() = 0;
};

// Percentages of the stations' listeners.
class TPelWizRadioStructureCol : public TPelWizRadioStructureAbs {
  QUIN_CLASS(TPelWizRadioStructureCol, TPelWizRadioStructureAbs)
  QUIN_WIZ_CLASS(TPelWizRadioStructureCol)
 public:
  using TPelWizRadioStructureAbs::TPelWizRadioStructureAbs;
  TPelWizRadioStructureCol(const TPelWizRadioStructureCol&) = default;
  static constexpr int StaticKind = 13;
  std::string GetDescription() const override;

 protected:
  TPelParStats* AddStatsParameter() override;
};

// Percentages of the questions' responses.
class TPelWizRadioStructureRow : public TPelWizRadioStructureAbs {
  QUIN_CLASS(TPelWizRadioStructureRow, TPelWizRadioStructureAbs)
  QUIN_WIZ_CLASS(TPelWizRadioStructureRow)
 public:
  using TPelWizRadioStructureAbs::TPelWizRadioStructureAbs;
  TPelWizRadioStructureRow(const TPelWizRadioStructureRow&) = default;
  static constexpr int StaticKind = 14;
  std::string GetDescription() const override;

 protected:
  TPelParStats* AddStatsParameter() override;
};

// The weekdays in the columns, the stations in the rows.
class TPelWizRadioDays : public TPelWizRadio {
  QUIN_CLASS(TPelWizRadioDays, TPelWizRadio)
  QUIN_WIZ_CLASS(TPelWizRadioDays)
 public:
  using TPelWizRadio::TPelWizRadio;
  TPelWizRadioDays(const TPelWizRadioDays&) = default;
  static constexpr int StaticKind = 15;
  static int StaticIconNumber() { return 24; }
  std::string GetDescription() const override;
  void BuildTables(TPelRepElemAnalysis& Analysis) override;

 protected:
  void AddOwnParameters() override;
};

// The quarter-hours in the columns, the stations in the rows.
class TPelWizRadioQs : public TPelWizRadio {
  QUIN_CLASS(TPelWizRadioQs, TPelWizRadio)
  QUIN_WIZ_CLASS(TPelWizRadioQs)
 public:
  using TPelWizRadio::TPelWizRadio;
  TPelWizRadioQs(const TPelWizRadioQs&) = default;
  static constexpr int StaticKind = 16;
  static int StaticIconNumber() { return 26; }
  std::string GetDescription() const override;
  void BuildTables(TPelRepElemAnalysis& Analysis) override;

 protected:
  void AddOwnParameters() override;
};

// The listening places in the columns, the stations in the rows.
class TPelWizRadioPlaces : public TPelWizRadio {
  QUIN_CLASS(TPelWizRadioPlaces, TPelWizRadio)
  QUIN_WIZ_CLASS(TPelWizRadioPlaces)
 public:
  using TPelWizRadio::TPelWizRadio;
  TPelWizRadioPlaces(const TPelWizRadioPlaces&) = default;
  static constexpr int StaticKind = 17;
  static int StaticIconNumber() { return 27; }
  std::string GetDescription() const override;
  void BuildTables(TPelRepElemAnalysis& Analysis) override;

 protected:
  void AddOwnParameters() override;
};

// The signal sources in the columns, the stations in the rows.
class TPelWizRadioSources : public TPelWizRadio {
  QUIN_CLASS(TPelWizRadioSources, TPelWizRadio)
  QUIN_WIZ_CLASS(TPelWizRadioSources)
 public:
  using TPelWizRadio::TPelWizRadio;
  TPelWizRadioSources(const TPelWizRadioSources&) = default;
  static constexpr int StaticKind = 18;
  static int StaticIconNumber() { return 27; }
  std::string GetDescription() const override;
  void BuildTables(TPelRepElemAnalysis& Analysis) override;

 protected:
  void AddOwnParameters() override;
};

// The radio media plan: the insertion plans in the columns, the stations in the rows, the
// weekdays and quarter-hours in the layer.
class TPelWizRadioMediaPlan : public TPelWizRadio {
  QUIN_CLASS(TPelWizRadioMediaPlan, TPelWizRadio)
  QUIN_WIZ_CLASS(TPelWizRadioMediaPlan)
 public:
  using TPelWizRadio::TPelWizRadio;
  TPelWizRadioMediaPlan(const TPelWizRadioMediaPlan&) = default;
  static constexpr int StaticKind = 19;
  static int StaticIconNumber() { return 6; }
  std::string GetDescription() const override;
  void BuildTables(TPelRepElemAnalysis& Analysis) override;

 protected:
  void AddOwnParameters() override;
};

// ---- Television

// The TV family. Every TV kind is built alike: the waves parameter, the target groups, then
// the kind's own parameters.
class TPelWizTV : public TPelWiz {
  QUIN_CLASS(TPelWizTV, TPelWiz)
 public:
  using TPelWiz::TPelWiz;
  std::string GetFamilyCaption() const override;
  void AfterConstruction() override;

 protected:
  // The kind's own parameters after the waves and target groups.
  virtual void AddOwnParameters() {}
  // A new TV stations (TV indicators) parameter appended.
  void AddStationsParameter();
  void AddIndicatorsParameter();
};

// Audience and ranking: the stations in the rows, the indicators in the columns.
class TPelWizTV1D : public TPelWizTV {
  QUIN_CLASS(TPelWizTV1D, TPelWizTV)
 public:
  using TPelWizTV::TPelWizTV;
  static int StaticIconNumber() { return 21; }
  void BuildTables(TPelRepElemAnalysis& Analysis) override;

 protected:
  void AddOwnParameters() override;
};

// Stations sorted by their labels.
class TPelWizTVAudience : public TPelWizTV1D {
  QUIN_CLASS(TPelWizTVAudience, TPelWizTV1D)
  QUIN_WIZ_CLASS(TPelWizTVAudience)
 public:
  using TPelWizTV1D::TPelWizTV1D;
  TPelWizTVAudience(const TPelWizTVAudience&) = default;
  static constexpr int StaticKind = 31;
  std::string GetDescription() const override;
  void FinishAnalysis(TPelRepElemAnalysis& Analysis) override;
};

// Stations sorted by the first indicator's values, the largest first.
class TPelWizTVRanking : public TPelWizTV1D {
  QUIN_CLASS(TPelWizTVRanking, TPelWizTV1D)
  QUIN_WIZ_CLASS(TPelWizTVRanking)
 public:
  using TPelWizTV1D::TPelWizTV1D;
  TPelWizTVRanking(const TPelWizTVRanking&) = default;
  static constexpr int StaticKind = 32;
  std::string GetDescription() const override;
  void FinishAnalysis(TPelRepElemAnalysis& Analysis) override;
};

// Compare waves: the waves in the columns, the stations in the rows.
class TPelWizTVCmpWaves : public TPelWizTV {
  QUIN_CLASS(TPelWizTVCmpWaves, TPelWizTV)
  QUIN_WIZ_CLASS(TPelWizTVCmpWaves)
 public:
  using TPelWizTV::TPelWizTV;
  TPelWizTVCmpWaves(const TPelWizTVCmpWaves&) = default;
  static constexpr int StaticKind = 33;
  static int StaticIconNumber() { return 17; }
  static bool StaticNeedsSeveralWaves() { return true; }
  std::string GetDescription() const override;
  void BuildTables(TPelRepElemAnalysis& Analysis) override;

 protected:
  void AddOwnParameters() override;
};

// Compare target groups: the groups in the columns, the stations in the rows (sorted by their
// labels).
class TPelWizTVCmpGroupsAbs : public TPelWizTV {
  QUIN_CLASS(TPelWizTVCmpGroupsAbs, TPelWizTV)
 public:
  using TPelWizTV::TPelWizTV;
  static int StaticIconNumber() { return 18; }
  void BuildTables(TPelRepElemAnalysis& Analysis) override;
  void FinishAnalysis(TPelRepElemAnalysis& Analysis) override;

 protected:
  void AddOwnParameters() override;
  // Run first by the table building.
  virtual void BeforeTables(TPelRepElemAnalysis& Analysis) {}
};

// Two target groups, defined one after the other, become the two columns of one parameter.
class TPelWizTVCmpGroupsTwo : public TPelWizTVCmpGroupsAbs {
  QUIN_CLASS(TPelWizTVCmpGroupsTwo, TPelWizTVCmpGroupsAbs)
  QUIN_WIZ_CLASS(TPelWizTVCmpGroupsTwo)
 public:
  using TPelWizTVCmpGroupsAbs::TPelWizTVCmpGroupsAbs;
  TPelWizTVCmpGroupsTwo(const TPelWizTVCmpGroupsTwo&) = default;
  static constexpr int StaticKind = 34;
  std::string GetDescription() const override;
  TPelParGroups* AddGroupsParameter() override { return AddTwoGroupsParameters(); }

 protected:
  void BeforeTables(TPelRepElemAnalysis& Analysis) override { MergeGroupsParameters(Analysis); }
};

// Several target groups defined at once in the alternative pane.
class TPelWizTVCmpGroupsMany : public TPelWizTVCmpGroupsAbs {
  QUIN_CLASS(TPelWizTVCmpGroupsMany, TPelWizTVCmpGroupsAbs)
  QUIN_WIZ_CLASS(TPelWizTVCmpGroupsMany)
 public:
  using TPelWizTVCmpGroupsAbs::TPelWizTVCmpGroupsAbs;
  TPelWizTVCmpGroupsMany(const TPelWizTVCmpGroupsMany&) = default;
  static constexpr int StaticKind = 35;
  std::string GetDescription() const override;
  TPelParGroups* AddGroupsParameter() override { return AddGroupsParameterVariant(); }
};

// Coviewing: one and the same stations parameter in the rows and in the columns.
class TPelWizTVCoviewing : public TPelWizTV {
  QUIN_CLASS(TPelWizTVCoviewing, TPelWizTV)
  QUIN_WIZ_CLASS(TPelWizTVCoviewing)
 public:
  using TPelWizTV::TPelWizTV;
  TPelWizTVCoviewing(const TPelWizTVCoviewing&) = default;
  static constexpr int StaticKind = 36;
  static int StaticIconNumber() { return 16; }
  std::string GetDescription() const override;
  void BuildTables(TPelRepElemAnalysis& Analysis) override;

 protected:
  void AddOwnParameters() override;
};

// Structure: the stations in the columns, the questions in the rows; the two kinds differ in
// the statistic they show.
class TPelWizTVStructureAbs : public TPelWizTV {
  QUIN_CLASS(TPelWizTVStructureAbs, TPelWizTV)
 public:
  using TPelWizTV::TPelWizTV;
  static int StaticIconNumber() { return 20; }
  void BuildTables(TPelRepElemAnalysis& Analysis) override;

 protected:
  void AddOwnParameters() override;
  // Appends the kind's statistics parameter (the last parameter).
  virtual TPelParStats* AddStatsParameter() = 0;
};

// Percentages of the stations' viewers.
class TPelWizTVStructureCol : public TPelWizTVStructureAbs {
  QUIN_CLASS(TPelWizTVStructureCol, TPelWizTVStructureAbs)
  QUIN_WIZ_CLASS(TPelWizTVStructureCol)
 public:
  using TPelWizTVStructureAbs::TPelWizTVStructureAbs;
  TPelWizTVStructureCol(const TPelWizTVStructureCol&) = default;
  static constexpr int StaticKind = 37;
  std::string GetDescription() const override;

 protected:
  TPelParStats* AddStatsParameter() override;
};

// Percentages of the questions' responses.
class TPelWizTVStructureRow : public TPelWizTVStructureAbs {
  QUIN_CLASS(TPelWizTVStructureRow, TPelWizTVStructureAbs)
  QUIN_WIZ_CLASS(TPelWizTVStructureRow)
 public:
  using TPelWizTVStructureAbs::TPelWizTVStructureAbs;
  TPelWizTVStructureRow(const TPelWizTVStructureRow&) = default;
  static constexpr int StaticKind = 38;
  std::string GetDescription() const override;

 protected:
  TPelParStats* AddStatsParameter() override;
};

// The weekdays in the columns, the stations in the rows.
class TPelWizTVDays : public TPelWizTV {
  QUIN_CLASS(TPelWizTVDays, TPelWizTV)
  QUIN_WIZ_CLASS(TPelWizTVDays)
 public:
  using TPelWizTV::TPelWizTV;
  TPelWizTVDays(const TPelWizTVDays&) = default;
  static constexpr int StaticKind = 39;
  static int StaticIconNumber() { return 17; }
  std::string GetDescription() const override;
  void BuildTables(TPelRepElemAnalysis& Analysis) override;

 protected:
  void AddOwnParameters() override;
};

// The quarter-hours in the columns, the stations in the rows.
class TPelWizTVQs : public TPelWizTV {
  QUIN_CLASS(TPelWizTVQs, TPelWizTV)
  QUIN_WIZ_CLASS(TPelWizTVQs)
 public:
  using TPelWizTV::TPelWizTV;
  TPelWizTVQs(const TPelWizTVQs&) = default;
  static constexpr int StaticKind = 40;
  static int StaticIconNumber() { return 19; }
  std::string GetDescription() const override;
  void BuildTables(TPelRepElemAnalysis& Analysis) override;

 protected:
  void AddOwnParameters() override;
};

// The weekdays in the columns; the quarter-hours and, within each, the stations in the rows.
class TPelWizTVDaysQs : public TPelWizTV {
  QUIN_CLASS(TPelWizTVDaysQs, TPelWizTV)
  QUIN_WIZ_CLASS(TPelWizTVDaysQs)
 public:
  using TPelWizTV::TPelWizTV;
  TPelWizTVDaysQs(const TPelWizTVDaysQs&) = default;
  static constexpr int StaticKind = 41;
  static int StaticIconNumber() { return 19; }
  std::string GetDescription() const override;
  void BuildTables(TPelRepElemAnalysis& Analysis) override;

 protected:
  void AddOwnParameters() override;
};

// Installs the radio and TV kinds in the catalogue (start-up).
void RegisterRadioTVWizClasses();

}  // namespace quin
