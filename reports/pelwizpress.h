// The press templates (kinds 20-30): readership analyses of press titles by indicators, target
// groups, waves and questions (20-27), and the press media-plan analyses of prices, insertions
// and their optimisation (28-30). They are desktop templates, offered only for a survey with a
// press definition.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "reports/pelwiz.h"

namespace quin {

class TPelParStats;
class TPelParPressInds;
class TPelRepElemTable;

// The press family. Every press kind is built alike: the waves parameter, the target groups,
// then the kind's own parameters.
class TPelWizPress : public TPelWiz {
  QUIN_CLASS(TPelWizPress, TPelWiz)
 public:
  using TPelWiz::TPelWiz;
  std::string GetFamilyCaption() const override;
  void AfterConstruction() override;

 protected:
  // The kind's own parameters after the waves and target groups.
  virtual void AddOwnParameters() {}
  // A new press titles (press indicators) parameter appended.
  void AddTitlesParameter();
  void AddIndicatorsParameter();
};

// The press media-plan family (28-30): its kinds build three titled tables each, over titles
// led by their sub-total.
class TPelWizPressMP : public TPelWizPress {
  QUIN_CLASS(TPelWizPressMP, TPelWizPress)
 public:
  using TPelWizPress::TPelWizPress;
  std::string GetFamilyCaption() const override;

 protected:
  // Appends to Sub an element for the survey's first indicator of exactly IndClass; nothing
  // when the survey's press catalogue lacks it.
  void AddIndicator(TPelSubPar& Sub, const ClassInfo& IndClass);
  // A press indicators parameter whose one sub-parameter holds the indicators of IndClasses
  // the survey has, in order (it may stay empty).
  TPelParPressInds* AddPresetIndicators(const std::vector<const ClassInfo*>& IndClasses);
  // The layer statistic "indLayer", not asked, with the hiding of empty lines off.
  TPelParStats* AddStatsParameter();
  // The first titles parameter's sub-total switched on, the empty parameters removed, and a
  // new table titled with the translated Title (bilingual, UTF-8) appended to Analysis.
  static TPelRepElemTable& NewTitledTable(TPelRepElemAnalysis& Analysis, std::string_view Title);
};

// ---- Readership and ranking: the titles in the rows, the indicators in the columns.
class TPelWizPress1D : public TPelWizPress {
  QUIN_CLASS(TPelWizPress1D, TPelWizPress)
 public:
  using TPelWizPress::TPelWizPress;
  static int StaticIconNumber() { return 7; }
  void BuildTables(TPelRepElemAnalysis& Analysis) override;

 protected:
  void AddOwnParameters() override;
};

// Titles sorted by their labels.
class TPelWizPressReadership : public TPelWizPress1D {
  QUIN_CLASS(TPelWizPressReadership, TPelWizPress1D)
  QUIN_WIZ_CLASS(TPelWizPressReadership)
 public:
  using TPelWizPress1D::TPelWizPress1D;
  TPelWizPressReadership(const TPelWizPressReadership&) = default;
  static constexpr int StaticKind = 20;
  std::string GetDescription() const override;
  void FinishAnalysis(TPelRepElemAnalysis& Analysis) override;
};

// Titles sorted by the first indicator's values, the largest first.
class TPelWizPressRanking : public TPelWizPress1D {
  QUIN_CLASS(TPelWizPressRanking, TPelWizPress1D)
  QUIN_WIZ_CLASS(TPelWizPressRanking)
 public:
  using TPelWizPress1D::TPelWizPress1D;
  TPelWizPressRanking(const TPelWizPressRanking&) = default;
  static constexpr int StaticKind = 21;
  std::string GetDescription() const override;
  void FinishAnalysis(TPelRepElemAnalysis& Analysis) override;
};

// ---- Compare target groups: the groups in the columns, the titles in the rows (sorted by
// their labels).
class TPelWizPressCmpGroupsAbs : public TPelWizPress {
  QUIN_CLASS(TPelWizPressCmpGroupsAbs, TPelWizPress)
 public:
  using TPelWizPress::TPelWizPress;
  static int StaticIconNumber() { return 9; }
  void BuildTables(TPelRepElemAnalysis& Analysis) override;
  void FinishAnalysis(TPelRepElemAnalysis& Analysis) override;

 protected:
  void AddOwnParameters() override;
  // Run first by the table building.
  virtual void BeforeTables(TPelRepElemAnalysis& Analysis) {}
};

// Two target groups, defined one after the other, become the two columns of one parameter.
class TPelWizPressCmpGroupsTwo : public TPelWizPressCmpGroupsAbs {
  QUIN_CLASS(TPelWizPressCmpGroupsTwo, TPelWizPressCmpGroupsAbs)
  QUIN_WIZ_CLASS(TPelWizPressCmpGroupsTwo)
 public:
  using TPelWizPressCmpGroupsAbs::TPelWizPressCmpGroupsAbs;
  TPelWizPressCmpGroupsTwo(const TPelWizPressCmpGroupsTwo&) = default;
  static constexpr int StaticKind = 22;
  std::string GetDescription() const override;
  TPelParGroups* AddGroupsParameter() override { return AddTwoGroupsParameters(); }

 protected:
  void BeforeTables(TPelRepElemAnalysis& Analysis) override { MergeGroupsParameters(Analysis); }
};

// Several target groups defined at once in the alternative pane.
class TPelWizPressCmpGroupsMany : public TPelWizPressCmpGroupsAbs {
  QUIN_CLASS(TPelWizPressCmpGroupsMany, TPelWizPressCmpGroupsAbs)
  QUIN_WIZ_CLASS(TPelWizPressCmpGroupsMany)
 public:
  using TPelWizPressCmpGroupsAbs::TPelWizPressCmpGroupsAbs;
  TPelWizPressCmpGroupsMany(const TPelWizPressCmpGroupsMany&) = default;
  static constexpr int StaticKind = 23;
  std::string GetDescription() const override;
  TPelParGroups* AddGroupsParameter() override { return AddGroupsParameterVariant(); }
};

// ---- Structure: the titles in the columns, the questions in the rows; the two kinds differ in
// the statistic they show first.
class TPelWizPressStructureAbs : public TPelWizPress {
  QUIN_CLASS(TPelWizPressStructureAbs, TPelWizPress)
 public:
  using TPelWizPress::TPelWizPress;
  static int StaticIconNumber() { return 11; }
  void BuildTables(TPelRepElemAnalysis& Analysis) override;

 protected:
  void AddOwnParameters() override;
  // Appends the kind's statistics parameter (the last parameter).
  virtual TPelParStats* AddStatsParameter() = 0;
};

// Percentages of the titles' readers.
class TPelWizPressStructureCol : public TPelWizPressStructureAbs {
  QUIN_CLASS(TPelWizPressStructureCol, TPelWizPressStructureAbs)
  QUIN_WIZ_CLASS(TPelWizPressStructureCol)
 public:
  using TPelWizPressStructureAbs::TPelWizPressStructureAbs;
  TPelWizPressStructureCol(const TPelWizPressStructureCol&) = default;
  static constexpr int StaticKind = 26;
  std::string GetDescription() const override;

 protected:
  TPelParStats* AddStatsParameter() override;
};

// Percentages of the questions' responses.
class TPelWizPressStructureRow : public TPelWizPressStructureAbs {
  QUIN_CLASS(TPelWizPressStructureRow, TPelWizPressStructureAbs)
  QUIN_WIZ_CLASS(TPelWizPressStructureRow)
 public:
  using TPelWizPressStructureAbs::TPelWizPressStructureAbs;
  TPelWizPressStructureRow(const TPelWizPressStructureRow&) = default;
  static constexpr int StaticKind = 27;
  std::string GetDescription() const override;

 protected:
  TPelParStats* AddStatsParameter() override;
};

// ---- Coreadership: one and the same titles parameter in the rows and in the columns.
class TPelWizPressCoreadership : public TPelWizPress {
  QUIN_CLASS(TPelWizPressCoreadership, TPelWizPress)
  QUIN_WIZ_CLASS(TPelWizPressCoreadership)
 public:
  using TPelWizPress::TPelWizPress;
  TPelWizPressCoreadership(const TPelWizPressCoreadership&) = default;
  static constexpr int StaticKind = 25;
  static int StaticIconNumber() { return 10; }
  std::string GetDescription() const override;
  void BuildTables(TPelRepElemAnalysis& Analysis) override;

 protected:
  void AddOwnParameters() override;
};

// ---- Compare waves: the waves in the columns, the titles in the rows.
class TPelWizPressCmpWaves : public TPelWizPress {
  QUIN_CLASS(TPelWizPressCmpWaves, TPelWizPress)
  QUIN_WIZ_CLASS(TPelWizPressCmpWaves)
 public:
  using TPelWizPress::TPelWizPress;
  TPelWizPressCmpWaves(const TPelWizPressCmpWaves&) = default;
  static constexpr int StaticKind = 24;
  static int StaticIconNumber() { return 8; }
  static bool StaticNeedsSeveralWaves() { return true; }
  std::string GetDescription() const override;
  void BuildTables(TPelRepElemAnalysis& Analysis) override;

 protected:
  void AddOwnParameters() override;
};

// ---- Media plans

// Price indicators of the titles compared between the titles and between price lists.
class TPelWizPressPrices : public TPelWizPressMP {
  QUIN_CLASS(TPelWizPressPrices, TPelWizPressMP)
  QUIN_WIZ_CLASS(TPelWizPressPrices)
 public:
  using TPelWizPressMP::TPelWizPressMP;
  TPelWizPressPrices(const TPelWizPressPrices&) = default;
  static constexpr int StaticKind = 28;
  static int StaticIconNumber() { return 12; }
  std::string GetDescription() const override;
  void BuildTables(TPelRepElemAnalysis& Analysis) override;

 protected:
  void AddOwnParameters() override;
};

// Media-plan indicators of the titles by insertions and price lists.
class TPelWizPressMediaPlan : public TPelWizPressMP {
  QUIN_CLASS(TPelWizPressMediaPlan, TPelWizPressMP)
  QUIN_WIZ_CLASS(TPelWizPressMediaPlan)
 public:
  using TPelWizPressMP::TPelWizPressMP;
  TPelWizPressMediaPlan(const TPelWizPressMediaPlan&) = default;
  static constexpr int StaticKind = 29;
  static int StaticIconNumber() { return 13; }
  std::string GetDescription() const override;
  void BuildTables(TPelRepElemAnalysis& Analysis) override;

 protected:
  void AddOwnParameters() override;
};

// The media plan with the limits of its optimisation.
class TPelWizPressMediaPlanOpt : public TPelWizPressMP {
  QUIN_CLASS(TPelWizPressMediaPlanOpt, TPelWizPressMP)
  QUIN_WIZ_CLASS(TPelWizPressMediaPlanOpt)
 public:
  using TPelWizPressMP::TPelWizPressMP;
  TPelWizPressMediaPlanOpt(const TPelWizPressMediaPlanOpt&) = default;
  static constexpr int StaticKind = 30;
  static int StaticIconNumber() { return 14; }
  std::string GetDescription() const override;
  void BuildTables(TPelRepElemAnalysis& Analysis) override;
  // The first table's limit row shows the optimiser's settings: with a reach target, "min" on
  // the cost of insertions and ">= target" on the reach; else with a budget, "max" on the reach
  // and "<= budget" on the cost.
  void FinishAnalysis(TPelRepElemAnalysis& Analysis) override;

 protected:
  void AddOwnParameters() override;
};

// Installs the press kinds in the catalogue (start-up).
void RegisterPressWizClasses();

}  // namespace quin
