/*
 * Defines the radio and TV report templates, each of which lays its parameters out as one table.
 * AfterConstruction in either family appends the waves and target-groups parameters, then the
 * kind's AddOwnParameters appends the stations, any extra dimension (days, quarter-hours, places,
 * sources, insertions or questions), the indicators and one statistics parameter. BuildTables
 * later names parameters by class in three lists for NewTable: the first holds the parameters off
 * the axes, the second the columns and the third the rows. Where a kind has FinishAnalysis, it
 * sorts the rows. RegisterRadioTVWizClasses installs the concrete kinds in the catalogue.
 */
#include "reports/pelwizradio.h"

#include "analysis/pelinserts.h"
#include "analysis/pelpargroups.h"
#include "analysis/pelparquestions.h"
#include "analysis/pelparradio.h"
#include "analysis/pelparstats.h"
#include "analysis/pelparwaves.h"
#include "base/langmanager.h"
#include "base/text.h"
#include "reports/pelrepanalysis.h"
#include "reports/peltable.h"
#include "surveykit/gimstat.h"

namespace quin {

// Each class is named with its direct parent, so the list mirrors both hierarchies, including the
// intermediate classes (the two families, 1D, CmpGroupsAbs, StructureAbs) that
// RegisterRadioTVWizClasses at the end does not install.
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizRadio, TPelWiz)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizRadio1D, TPelWizRadio)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizRadioAudience, TPelWizRadio1D)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizRadioRanking, TPelWizRadio1D)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizRadioCmpWaves, TPelWizRadio)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizRadioCmpGroupsAbs, TPelWizRadio)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizRadioCmpGroupsTwo, TPelWizRadioCmpGroupsAbs)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizRadioCmpGroupsMany, TPelWizRadioCmpGroupsAbs)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizRadioColistening, TPelWizRadio)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizRadioStructureAbs, TPelWizRadio)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizRadioStructureCol, TPelWizRadioStructureAbs)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizRadioStructureRow, TPelWizRadioStructureAbs)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizRadioDays, TPelWizRadio)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizRadioQs, TPelWizRadio)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizRadioPlaces, TPelWizRadio)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizRadioSources, TPelWizRadio)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizRadioMediaPlan, TPelWizRadio)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizTV, TPelWiz)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizTV1D, TPelWizTV)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizTVAudience, TPelWizTV1D)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizTVRanking, TPelWizTV1D)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizTVCmpWaves, TPelWizTV)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizTVCmpGroupsAbs, TPelWizTV)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizTVCmpGroupsTwo, TPelWizTVCmpGroupsAbs)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizTVCmpGroupsMany, TPelWizTVCmpGroupsAbs)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizTVCoviewing, TPelWizTV)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizTVStructureAbs, TPelWizTV)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizTVStructureCol, TPelWizTVStructureAbs)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizTVStructureRow, TPelWizTVStructureAbs)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizTVDays, TPelWizTV)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizTVQs, TPelWizTV)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizTVDaysQs, TPelWizTV)

namespace {

// The one statistic kind of a media kind's statistics parameter.
std::vector<const ClassInfo*> Stat(const ClassInfo& Kind) { return {&Kind}; }

}  // namespace

// ---- The radio family

std::string TPelWizRadio::GetFamilyCaption() const {
  // The caption is one bilingual literal marked <PLK> and <ENU>, wrapped by Cp1250 and passed to
  // Translate with the current language; the TV caption further down is built the same way.
  return CurrentLangManager().Translate(
      Cp1250("<PLK>Analizy słuchalności radia<ENU>Radio audience analyses"));
}

// Fixes the parameter order every radio kind shares: the base set-up, then waves, target groups
// and the kind's own parameters, so the own parameters always follow the waves and groups.
void TPelWizRadio::AfterConstruction() {
  TPelWiz::AfterConstruction();
  AddWavesParameter();
  // The groups parameter sits second, right after the waves; the BuildTables lists below find
  // parameters by class, not by position, so this order sets how the parameters are listed rather
  // than which axis they go to.
  AddGroupsParameter();
  // The kind's parameters come last, in the order its AddOwnParameters appends them.
  AddOwnParameters();
}

// Each call appends a new stations parameter built for this wizard's Survey; each radio kind calls
// it once, which is why colistening can use that one parameter on both table axes.
void TPelWizRadio::AddStationsParameter() { AddPar(New<TPelParRadioStations>(Survey)); }

// Built for the same Survey; every radio kind appends it after the stations and any extra
// dimension and before the statistics parameter.
void TPelWizRadio::AddIndicatorsParameter() { AddPar(New<TPelParRadioInds>(Survey)); }

// ---- 7, 8: audience and ranking

void TPelWizRadio1D::AddOwnParameters() {
  AddStationsParameter();
  AddIndicatorsParameter();
  // The one statistic here is the layer one, while the compare-waves, compare-groups and
  // structure-by-column kinds use the column one, and colistening, structure-by-row and the radio
  // days, quarter-hours, places, sources and media-plan kinds use the row one.
  AddMediaStats(Stat(TGimStatMediaIndLayer::StaticClass()), false);
}

void TPelWizRadio1D::BuildTables(TPelRepElemAnalysis& Analysis) {
  // Stations in the rows and indicators in the columns, with waves, groups and statistics in the
  // first list; audience and ranking share this layout and differ only in their FinishAnalysis
  // sort.
  NewTable(
      Analysis,
      {&TPelParWaves::StaticClass(), &TPelParGroups::StaticClass(), &TPelParStats::StaticClass()},
      {&TPelParRadioInds::StaticClass()}, {&TPelParRadioStations::StaticClass()});
}

// The label column: alphabetical.
void TPelWizRadioAudience::FinishAnalysis(TPelRepElemAnalysis& Analysis) {
  // Both compare-groups kinds use these same arguments, and their descriptions also promise
  // stations sorted alphabetically.
  SortRows(Analysis, 1, 1);
}

// The text states the alphabetical order that FinishAnalysis above applies; if the sort changes,
// this text must change with it.
std::string TPelWizRadioAudience::GetDescription() const {
  return Describe(
      "<PLK>Przedstawia słuchalność stacji według wybranych wskaźników.\\n\\nStacje "
      "sortowane są alfabetycznie.<ENU>Displays the audience of stations according "
      "to the selected indicators.\\n\\nStations are sorted alphabetically.");
}

// The first indicator's column, the largest first.
void TPelWizRadioRanking::FinishAnalysis(TPelRepElemAnalysis& Analysis) {
  // Differs from the audience kind only in these arguments; the description below promises the
  // order by the first indicator, so the two must be changed together.
  SortRows(Analysis, 2, 2);
}

std::string TPelWizRadioRanking::GetDescription() const {
  return Describe(
      "<PLK>Przedstawia ranking stacji według wybranych wskaźników.\\n\\nStacje "
      "sortowane są po wartości pierwszego wskaźnika.<ENU>Displays the ranking of "
      "stations by the selected indicators.\\n\\nStations are sorted by the first "
      "indicator's value.");
}

// ---- 9: compare waves

void TPelWizRadioCmpWaves::AddOwnParameters() {
  AddStationsParameter();
  AddIndicatorsParameter();
  // The column statistic; the waves take the columns here, so the indicators move into the first
  // list next to the groups and statistics.
  AddMediaStats(Stat(TGimStatMediaIndCol::StaticClass()), false);
}

void TPelWizRadioCmpWaves::BuildTables(TPelRepElemAnalysis& Analysis) {
  // The waves parameter leaves the first list, where the other kinds in this file keep it, and
  // becomes the only column class; stations stay in the rows.
  NewTable(Analysis,
           {&TPelParGroups::StaticClass(), &TPelParStats::StaticClass(),
            &TPelParRadioInds::StaticClass()},
           {&TPelParWaves::StaticClass()}, {&TPelParRadioStations::StaticClass()});
}

// The text describes the layout built above: waves as columns, selected stations as rows.
std::string TPelWizRadioCmpWaves::GetDescription() const {
  return Describe(
      "<PLK>Oblicza przecięcia wybranych stacji przez fale badania.\\n\\nWyniki zostaną "
      "przedstawione w tabeli, w której w kolumnach zostaną umieszczone kolejne fale, natomiast "
      "w wierszach wybrane stacje. Można w ten sposób obserwować trendy słuchalności "
      "radia.<ENU>Calculates a cross-tab of selected stations by waves of the survey.\\n\\nThe "
      "results will be presented in a table, in which waves will be placed in columns, and in rows "
      "- the selected stations. Thus you can, for instance, analyze trends in radio audience.");
}

// ---- 10, 11: compare target groups

void TPelWizRadioCmpGroupsAbs::AddOwnParameters() {
  AddStationsParameter();
  AddIndicatorsParameter();
  // The same column statistic as compare-waves, with the groups now in the columns.
  AddMediaStats(Stat(TGimStatMediaIndCol::StaticClass()), false);
}

// Shared by the two-groups and many-groups kinds.
void TPelWizRadioCmpGroupsAbs::BuildTables(TPelRepElemAnalysis& Analysis) {
  // The hook runs before NewTable reads the parameters, so any change it makes to them, such as
  // the merging of the two groups parameters done by the press two-groups kind, is already in
  // place when the table lists them.
  BeforeTables(Analysis);
  // Groups in the columns and stations in the rows; the waves and indicators move into the first
  // list.
  NewTable(Analysis,
           {&TPelParWaves::StaticClass(), &TPelParStats::StaticClass(),
            &TPelParRadioInds::StaticClass()},
           {&TPelParGroups::StaticClass()}, {&TPelParRadioStations::StaticClass()});
}

void TPelWizRadioCmpGroupsAbs::FinishAnalysis(TPelRepElemAnalysis& Analysis) {
  // Same arguments as the audience kind; both GetDescription texts below promise stations sorted
  // alphabetically, which this sort provides.
  SortRows(Analysis, 1, 1);
}

// Describes the two-groups kind, whose table comes from the shared CmpGroupsAbs::BuildTables
// above.
std::string TPelWizRadioCmpGroupsTwo::GetDescription() const {
  return Describe(
      "<PLK>Porównuje słuchalność stacji w dwóch grupach docelowych.\\n\\nWyniki "
      "przedstawione zostaną w tabeli dwuwymiarowej z grupami w kolumnach, a wybranymi stacjami w "
      "wierszach.\\nStacje sortowane są alfabetycznie.<ENU>Compares audience results in two "
      "target groups.\\n\\nResults will be presented as a cross-tab with groups in columns, and "
      "selected stations in rows.\\nStations are sorted alphabetically.");
}

// Differs from the two-groups text in allowing two or more groups and in naming the dialog used to
// define them.
std::string TPelWizRadioCmpGroupsMany::GetDescription() const {
  return Describe(
      "<PLK>Porównuje słuchalność stacji w dwóch lub większej liczbie grup "
      "docelowych.\\n\\nWyniki przedstawione zostaną w tabeli dwuwymiarowej z grupami w "
      "kolumnach, a wybranymi stacjami w wierszach. Do zdefiniowania wielu grup będzie służyć "
      "okno dialogowe złożonej edycji parametru.\\nStacje sortowane są "
      "alfabetycznie.<ENU>Compares audience results in two or more target groups.\\n\\nResults "
      "will be presented as a cross-tab with groups in columns, and selected stations in rows. To "
      "define multiple groups, a dialog for complex definitions of target groups will be "
      "presented.\\nStations are sorted alphabetically.");
}

// ---- 12: colistening

void TPelWizRadioColistening::AddOwnParameters() {
  AddStationsParameter();
  AddIndicatorsParameter();
  // The row statistic, the same as in the structure-by-row kind.
  AddMediaStats(Stat(TGimStatMediaIndRow::StaticClass()), false);
}

// AddOwnParameters appended only one stations parameter, so the same parameter fills both the
// columns and the rows and every station is set against every station, itself included.
void TPelWizRadioColistening::BuildTables(TPelRepElemAnalysis& Analysis) {
  // The listeners of the stations in the rows listening to the stations in the columns.
  NewTable(Analysis,
           {&TPelParWaves::StaticClass(), &TPelParGroups::StaticClass(),
            &TPelParStats::StaticClass(), &TPelParRadioInds::StaticClass()},
           {&TPelParRadioStations::StaticClass()}, {&TPelParRadioStations::StaticClass()});
}

// The English text speaks of pairs of stations, which the station-by-station layout above
// produces.
std::string TPelWizRadioColistening::GetDescription() const {
  return Describe(
      "<PLK>Przedstawia współsłuchalność wybranych stacji.<ENU>Displays the audience "
      "of selected pairs of stations.");
}

// ---- 13, 14: structure

void TPelWizRadioStructureAbs::AddOwnParameters() {
  AddStationsParameter();
  // The questions parameter comes after the stations and before the indicators; BuildTables takes
  // it by class as the rows.
  AddPar(New<TPelParDefQuestions>(Survey));
  AddIndicatorsParameter();
  // The kind's own choice: the column statistic for StructureCol and the row statistic for
  // StructureRow, both defined below.
  AddStatsParameter();
}

void TPelWizRadioStructureAbs::BuildTables(TPelRepElemAnalysis& Analysis) {
  // Stations move to the columns and the questions take the rows, the reverse of the
  // one-dimensional kinds, where stations are the rows.
  NewTable(Analysis,
           {&TPelParWaves::StaticClass(), &TPelParGroups::StaticClass(),
            &TPelParStats::StaticClass(), &TPelParRadioInds::StaticClass()},
           {&TPelParRadioStations::StaticClass()}, {&TPelParDefQuestions::StaticClass()});
}

// Percentages to the stations' listeners, which are the columns here, as the description below
// states.
TPelParStats* TPelWizRadioStructureCol::AddStatsParameter() {
  return AddMediaStats(Stat(TGimStatMediaIndCol::StaticClass()), false);
}

std::string TPelWizRadioStructureCol::GetDescription() const {
  return Describe(
      "<PLK>Przedstawia strukturę słuchaczy stacji za pomocą odpowiedzi z wybranych "
      "pytań.\\n\\nWyniki przedstawione zostaną w tabeli dwuwymiarowej ze stacjami w kolumnach, "
      "a wybranymi pytaniami w wierszach. Procentowanie będzie do słuchaczy stacji.<ENU>Displays "
      "the structure of the audience in groups defined by selected questions.\\n\\nResults will be "
      "presented as a cross-tab with stations in columns and selected questions in rows. Percents "
      "will be calculated to the listeners of stations.");
}

// Percentages to the questions' responses, which form the rows here.
TPelParStats* TPelWizRadioStructureRow::AddStatsParameter() {
  return AddMediaStats(Stat(TGimStatMediaIndRow::StaticClass()), false);
}

std::string TPelWizRadioStructureRow::GetDescription() const {
  return Describe(
      "<PLK>Przedstawia słuchalność stacji za pomocą odpowiedzi z wybranych "
      "pytań.\\n\\nWyniki przedstawione zostaną w tabeli dwuwymiarowej ze stacjami w kolumnach, "
      "a wybranymi pytaniami w wierszach. Procentowanie będzie do odpowiedzi pytań.<ENU>Displays "
      "audience results in groups defined by selected questions.\\n\\nResults will be presented as "
      "a cross-tab with stations in columns and selected questions in rows. Percents will be "
      "calculated to the question responses.");
}

// ---- 15-18: stations by weekdays, quarter-hours, places and signal sources

void TPelWizRadioDays::AddOwnParameters() {
  AddStationsParameter();
  // The weekdays parameter sits between the stations and the indicators; BuildTables places it in
  // the columns.
  AddPar(New<TPelParRadioDays>(Survey));
  AddIndicatorsParameter();
  // The row statistic here, while the TV days kind further down uses the layer statistic.
  AddMediaStats(Stat(TGimStatMediaIndRow::StaticClass()), false);
}

void TPelWizRadioDays::BuildTables(TPelRepElemAnalysis& Analysis) {
  // Weekdays across and stations down, everything else in the first list; the quarter-hours,
  // places and sources kinds repeat this shape with their own dimension.
  NewTable(Analysis,
           {&TPelParWaves::StaticClass(), &TPelParGroups::StaticClass(),
            &TPelParStats::StaticClass(), &TPelParRadioInds::StaticClass()},
           {&TPelParRadioDays::StaticClass()}, {&TPelParRadioStations::StaticClass()});
}

std::string TPelWizRadioDays::GetDescription() const {
  return Describe(
      "<PLK>Przedstawia słuchalność stacji w wybranych dniach tygodnia.<ENU>Displays "
      "the stations' audiences by selected days of the week.");
}

void TPelWizRadioQs::AddOwnParameters() {
  AddStationsParameter();
  // The quarter-hours parameter takes the slot that the weekdays hold in the days kind.
  AddPar(New<TPelParRadioQs>(Survey));
  AddIndicatorsParameter();
  AddMediaStats(Stat(TGimStatMediaIndRow::StaticClass()), false);
}

void TPelWizRadioQs::BuildTables(TPelRepElemAnalysis& Analysis) {
  // Quarter-hours in the columns, stations in the rows.
  NewTable(Analysis,
           {&TPelParWaves::StaticClass(), &TPelParGroups::StaticClass(),
            &TPelParStats::StaticClass(), &TPelParRadioInds::StaticClass()},
           {&TPelParRadioQs::StaticClass()}, {&TPelParRadioStations::StaticClass()});
}

std::string TPelWizRadioQs::GetDescription() const {
  return Describe(
      "<PLK>Przedstawia słuchalność stacji w wybranych porach dnia.<ENU>Displays the "
      "stations' audiences by selected periods of the day.");
}

void TPelWizRadioPlaces::AddOwnParameters() {
  AddStationsParameter();
  // The places parameter takes the same slot, after the stations.
  AddPar(New<TPelParRadioPlaces>(Survey));
  AddIndicatorsParameter();
  AddMediaStats(Stat(TGimStatMediaIndRow::StaticClass()), false);
}

void TPelWizRadioPlaces::BuildTables(TPelRepElemAnalysis& Analysis) {
  // Places in the columns, stations in the rows.
  NewTable(Analysis,
           {&TPelParWaves::StaticClass(), &TPelParGroups::StaticClass(),
            &TPelParStats::StaticClass(), &TPelParRadioInds::StaticClass()},
           {&TPelParRadioPlaces::StaticClass()}, {&TPelParRadioStations::StaticClass()});
}

std::string TPelWizRadioPlaces::GetDescription() const {
  return Describe(
      "<PLK>Przedstawia słuchalność stacji po miejscach, w których stacje są "
      "słuchane.<ENU>Displays the stations' audiences by places where stations are "
      "listened to.");
}

void TPelWizRadioSources::AddOwnParameters() {
  AddStationsParameter();
  // The signal-sources parameter takes the same slot, after the stations.
  AddPar(New<TPelParRadioSources>(Survey));
  AddIndicatorsParameter();
  AddMediaStats(Stat(TGimStatMediaIndRow::StaticClass()), false);
}

void TPelWizRadioSources::BuildTables(TPelRepElemAnalysis& Analysis) {
  // Sources in the columns, stations in the rows.
  NewTable(Analysis,
           {&TPelParWaves::StaticClass(), &TPelParGroups::StaticClass(),
            &TPelParStats::StaticClass(), &TPelParRadioInds::StaticClass()},
           {&TPelParRadioSources::StaticClass()}, {&TPelParRadioStations::StaticClass()});
}

std::string TPelWizRadioSources::GetDescription() const {
  return Describe(
      "<PLK>Przedstawia słuchalność stacji po źródłach sygnału wybranych "
      "stacji.<ENU>Displays the stations' audiences by sources of received signal.");
}

// ---- 19: media plan

void TPelWizRadioMediaPlan::AddOwnParameters() {
  AddStationsParameter();
  // Weekdays and quarter-hours are both added here, yet BuildTables makes neither of them an axis;
  // they join the first list, while the insertions become the columns.
  AddPar(New<TPelParRadioDays>(Survey));
  AddPar(New<TPelParRadioQs>(Survey));
  AddPar(New<TPelParInsertsRadio>(Survey));
  AddIndicatorsParameter();
  // The row statistic, as in the other radio dimension kinds.
  AddMediaStats(Stat(TGimStatMediaIndRow::StaticClass()), false);
}

void TPelWizRadioMediaPlan::BuildTables(TPelRepElemAnalysis& Analysis) {
  // Six parameters in the first list, the most of any kind in this file; insertions across and
  // stations down.
  NewTable(Analysis,
           {&TPelParWaves::StaticClass(), &TPelParGroups::StaticClass(),
            &TPelParStats::StaticClass(), &TPelParRadioInds::StaticClass(),
            &TPelParRadioDays::StaticClass(), &TPelParRadioQs::StaticClass()},
           {&TPelParInsertsRadio::StaticClass()}, {&TPelParRadioStations::StaticClass()});
}

std::string TPelWizRadioMediaPlan::GetDescription() const {
  return Describe("<PLK>Media-plan radiowy.<ENU>Radio media-plan.");
}

// ---- The TV family

std::string TPelWizTV::GetFamilyCaption() const {
  // Built like the radio caption, with the TV text.
  return CurrentLangManager().Translate(
      Cp1250("<PLK>Analizy oglądalności TV<ENU>TV audience analyses"));
}

// The same order as the radio family: base set-up, waves, groups, then the kind's own parameters.
void TPelWizTV::AfterConstruction() {
  TPelWiz::AfterConstruction();
  AddWavesParameter();
  AddGroupsParameter();
  AddOwnParameters();
}

// The TV counterpart of the radio helper: each call appends a new TV stations parameter for the
// Survey.
void TPelWizTV::AddStationsParameter() { AddPar(New<TPelParTVStations>(Survey)); }

// Each call appends a new TV indicators parameter for the Survey, after the stations and any extra
// dimension.
void TPelWizTV::AddIndicatorsParameter() { AddPar(New<TPelParTVInds>(Survey)); }

// ---- 31, 32: audience and ranking

void TPelWizTV1D::AddOwnParameters() {
  AddStationsParameter();
  AddIndicatorsParameter();
  // The layer statistic, as in the radio one-dimensional kinds.
  AddMediaStats(Stat(TGimStatMediaIndLayer::StaticClass()), false);
}

void TPelWizTV1D::BuildTables(TPelRepElemAnalysis& Analysis) {
  // The radio one-dimensional layout with the TV stations and indicators.
  NewTable(
      Analysis,
      {&TPelParWaves::StaticClass(), &TPelParGroups::StaticClass(), &TPelParStats::StaticClass()},
      {&TPelParTVInds::StaticClass()}, {&TPelParTVStations::StaticClass()});
}

// The label column: alphabetical.
void TPelWizTVAudience::FinishAnalysis(TPelRepElemAnalysis& Analysis) { SortRows(Analysis, 1, 1); }

// The text promises the alphabetical order that the one-line FinishAnalysis above gives.
std::string TPelWizTVAudience::GetDescription() const {
  return Describe(
      "<PLK>Przedstawia oglądalność stacji według wybranych wskaźników.\\n\\nStacje "
      "sortowane są alfabetycznie.<ENU>Displays the audience of stations according "
      "to the selected indicators.\\n\\nStations are sorted alphabetically.");
}

// The first indicator's column, the largest first.
void TPelWizTVRanking::FinishAnalysis(TPelRepElemAnalysis& Analysis) { SortRows(Analysis, 2, 2); }

// The text promises the order by the first indicator that the ranking FinishAnalysis above gives.
std::string TPelWizTVRanking::GetDescription() const {
  return Describe(
      "<PLK>Przedstawia ranking stacji według wybranych wskaźników.\\n\\nStacje "
      "sortowane są po wartości pierwszego wskaźnika.<ENU>Displays the ranking of "
      "stations by the selected indicators.\\n\\nStations are sorted by the first "
      "indicator's value.");
}

// ---- 33: compare waves

void TPelWizTVCmpWaves::AddOwnParameters() {
  AddStationsParameter();
  AddIndicatorsParameter();
  // The column statistic, matching the waves in the columns.
  AddMediaStats(Stat(TGimStatMediaIndCol::StaticClass()), false);
}

void TPelWizTVCmpWaves::BuildTables(TPelRepElemAnalysis& Analysis) {
  // Waves across and TV stations down, as in the radio compare-waves kind.
  NewTable(
      Analysis,
      {&TPelParGroups::StaticClass(), &TPelParStats::StaticClass(), &TPelParTVInds::StaticClass()},
      {&TPelParWaves::StaticClass()}, {&TPelParTVStations::StaticClass()});
}

std::string TPelWizTVCmpWaves::GetDescription() const {
  return Describe(
      "<PLK>Oblicza przecięcia wybranych stacji przez fale badania.\\n\\nWyniki zostaną "
      "przedstawione w tabeli, w której w kolumnach zostaną umieszczone kolejne fale, natomiast "
      "w wierszach wybrane stacje. Można w ten sposób obserwować trendy oglądalności "
      "TV.<ENU>Calculates a cross-tab of selected stations by waves of the survey.\\n\\nThe "
      "results will be presented in a table, in which waves will be placed in columns, and in rows "
      "- the selected stations. Thus you can, for instance, analyze trends in TV audience.");
}

// ---- 34, 35: compare target groups

void TPelWizTVCmpGroupsAbs::AddOwnParameters() {
  AddStationsParameter();
  AddIndicatorsParameter();
  AddMediaStats(Stat(TGimStatMediaIndCol::StaticClass()), false);
}

void TPelWizTVCmpGroupsAbs::BuildTables(TPelRepElemAnalysis& Analysis) {
  // Runs first here as well, so the parameters are in their final shape when NewTable lists them.
  BeforeTables(Analysis);
  NewTable(
      Analysis,
      {&TPelParWaves::StaticClass(), &TPelParStats::StaticClass(), &TPelParTVInds::StaticClass()},
      {&TPelParGroups::StaticClass()}, {&TPelParTVStations::StaticClass()});
}

void TPelWizTVCmpGroupsAbs::FinishAnalysis(TPelRepElemAnalysis& Analysis) {
  // The same sort as the TV audience kind, which both compare-groups descriptions promise as
  // alphabetical.
  SortRows(Analysis, 1, 1);
}

std::string TPelWizTVCmpGroupsTwo::GetDescription() const {
  return Describe(
      "<PLK>Porównuje oglądalność stacji w dwóch grupach docelowych.\\n\\nWyniki "
      "przedstawione zostaną w tabeli dwuwymiarowej z grupami w kolumnach, a wybranymi stacjami w "
      "wierszach.\\nStacje sortowane są alfabetycznie.<ENU>Compares audience results in two "
      "target groups.\\n\\nResults will be presented as a cross-tab with groups in columns, and "
      "selected stations in rows.\\nStations are sorted alphabetically.");
}

std::string TPelWizTVCmpGroupsMany::GetDescription() const {
  return Describe(
      "<PLK>Porównuje oglądalność stacji w dwóch lub większej liczbie grup "
      "docelowych.\\n\\nWyniki przedstawione zostaną w tabeli dwuwymiarowej z grupami w "
      "kolumnach, a wybranymi stacjami w wierszach. Do zdefiniowania wielu grup będzie służyć "
      "okno dialogowe złożonej edycji parametru.\\nStacje sortowane są "
      "alfabetycznie.<ENU>Compares audience results in two or more target groups.\\n\\nResults "
      "will be presented as a cross-tab with groups in columns, and selected stations in rows. To "
      "define multiple groups, a dialog for complex definitions of target groups will be "
      "presented.\\nStations are sorted alphabetically.");
}

// ---- 36: coviewing

void TPelWizTVCoviewing::AddOwnParameters() {
  AddStationsParameter();
  AddIndicatorsParameter();
  AddMediaStats(Stat(TGimStatMediaIndRow::StaticClass()), false);
}

// One TV stations parameter on both axes, as in radio colistening.
void TPelWizTVCoviewing::BuildTables(TPelRepElemAnalysis& Analysis) {
  // The viewers of the stations in the rows watching the stations in the columns.
  NewTable(Analysis,
           {&TPelParWaves::StaticClass(), &TPelParGroups::StaticClass(),
            &TPelParStats::StaticClass(), &TPelParTVInds::StaticClass()},
           {&TPelParTVStations::StaticClass()}, {&TPelParTVStations::StaticClass()});
}

std::string TPelWizTVCoviewing::GetDescription() const {
  return Describe(
      "<PLK>Przedstawia współoglądalność wybranych stacji.<ENU>Displays the audience "
      "of selected pairs of stations.");
}

// ---- 37, 38: structure

void TPelWizTVStructureAbs::AddOwnParameters() {
  AddStationsParameter();
  AddPar(New<TPelParDefQuestions>(Survey));
  AddIndicatorsParameter();
  // The kind's own statistic: column for StructureCol, row for StructureRow.
  AddStatsParameter();
}

void TPelWizTVStructureAbs::BuildTables(TPelRepElemAnalysis& Analysis) {
  // TV stations in the columns, questions in the rows.
  NewTable(Analysis,
           {&TPelParWaves::StaticClass(), &TPelParGroups::StaticClass(),
            &TPelParStats::StaticClass(), &TPelParTVInds::StaticClass()},
           {&TPelParTVStations::StaticClass()}, {&TPelParDefQuestions::StaticClass()});
}

// Percentages to the stations' viewers, the columns.
TPelParStats* TPelWizTVStructureCol::AddStatsParameter() {
  return AddMediaStats(Stat(TGimStatMediaIndCol::StaticClass()), false);
}

std::string TPelWizTVStructureCol::GetDescription() const {
  return Describe(
      "<PLK>Przedstawia strukturę widzów stacji za pomocą odpowiedzi z wybranych "
      "pytań.\\n\\nWyniki przedstawione zostaną w tabeli dwuwymiarowej ze stacjami w kolumnach, "
      "a wybranymi pytaniami w wierszach. Procentowanie będzie do widzów stacji.<ENU>Displays "
      "the structure of the audience in groups defined by selected questions.\\n\\nResults will be "
      "presented as a cross-tab with stations in columns and selected questions in rows. Percents "
      "will be calculated to the viewers of stations.");
}

// Percentages to the questions' responses, the rows.
TPelParStats* TPelWizTVStructureRow::AddStatsParameter() {
  return AddMediaStats(Stat(TGimStatMediaIndRow::StaticClass()), false);
}

std::string TPelWizTVStructureRow::GetDescription() const {
  return Describe(
      "<PLK>Przedstawia oglądalność stacji za pomocą odpowiedzi z wybranych "
      "pytań.\\n\\nWyniki przedstawione zostaną w tabeli dwuwymiarowej ze stacjami w kolumnach, "
      "a wybranymi pytaniami w wierszach. Procentowanie będzie do odpowiedzi pytań.<ENU>Displays "
      "audience results in groups defined by selected questions.\\n\\nResults will be presented as "
      "a cross-tab with stations in columns and selected questions in rows. Percents will be "
      "calculated to the question responses.");
}

// ---- 39-41: stations by weekdays and quarter-hours

void TPelWizTVDays::AddOwnParameters() {
  AddStationsParameter();
  AddPar(New<TPelParTVDays>(Survey));
  AddIndicatorsParameter();
  // The layer statistic, which the TV quarter-hours and days-and-quarter-hours kinds use too.
  AddMediaStats(Stat(TGimStatMediaIndLayer::StaticClass()), false);
}

void TPelWizTVDays::BuildTables(TPelRepElemAnalysis& Analysis) {
  // Weekdays across and TV stations down.
  NewTable(Analysis,
           {&TPelParWaves::StaticClass(), &TPelParGroups::StaticClass(),
            &TPelParStats::StaticClass(), &TPelParTVInds::StaticClass()},
           {&TPelParTVDays::StaticClass()}, {&TPelParTVStations::StaticClass()});
}

std::string TPelWizTVDays::GetDescription() const {
  return Describe(
      "<PLK>Przedstawia oglądalność stacji w wybranych dniach tygodnia.<ENU>Displays "
      "the stations' audiences by selected days of the week.");
}

void TPelWizTVQs::AddOwnParameters() {
  AddStationsParameter();
  // The quarter-hours parameter takes the slot of the weekdays in the days kind.
  AddPar(New<TPelParTVQs>(Survey));
  AddIndicatorsParameter();
  AddMediaStats(Stat(TGimStatMediaIndLayer::StaticClass()), false);
}

void TPelWizTVQs::BuildTables(TPelRepElemAnalysis& Analysis) {
  // Quarter-hours across and TV stations down.
  NewTable(Analysis,
           {&TPelParWaves::StaticClass(), &TPelParGroups::StaticClass(),
            &TPelParStats::StaticClass(), &TPelParTVInds::StaticClass()},
           {&TPelParTVQs::StaticClass()}, {&TPelParTVStations::StaticClass()});
}

std::string TPelWizTVQs::GetDescription() const {
  return Describe(
      "<PLK>Przedstawia oglądalność stacji w wybranych porach dnia.<ENU>Displays the "
      "stations' audiences by selected periods of the day.");
}

void TPelWizTVDaysQs::AddOwnParameters() {
  AddStationsParameter();
  // Weekdays and quarter-hours are both added, weekdays first; unlike in the radio media plan,
  // both become axes in BuildTables.
  AddPar(New<TPelParTVDays>(Survey));
  AddPar(New<TPelParTVQs>(Survey));
  AddIndicatorsParameter();
  AddMediaStats(Stat(TGimStatMediaIndLayer::StaticClass()), false);
}

// The only table here with two classes on one axis; the order of the rows list sets the nesting,
// so swapping the two classes would put the quarter-hours inside each station.
void TPelWizTVDaysQs::BuildTables(TPelRepElemAnalysis& Analysis) {
  // The quarter-hours first, the stations within each.
  NewTable(Analysis,
           {&TPelParWaves::StaticClass(), &TPelParGroups::StaticClass(),
            &TPelParStats::StaticClass(), &TPelParTVInds::StaticClass()},
           {&TPelParTVDays::StaticClass()},
           {&TPelParTVQs::StaticClass(), &TPelParTVStations::StaticClass()});
}

std::string TPelWizTVDaysQs::GetDescription() const {
  return Describe(
      "<PLK>Przedstawia oglądalność stacji w wybranych dniach i wybranych porach "
      "dnia.<ENU>Displays the stations' audiences by selected days and periods of "
      "the day.");
}

// Installs 24 concrete kinds, 13 radio then 11 TV; the intermediate classes named at the top of
// the file stay out of the catalogue.
void RegisterRadioTVWizClasses() {
  // The radio kinds in the order of their sections above, 7 to 19.
  RegisterWizClass(WizClassOf<TPelWizRadioAudience>());
  RegisterWizClass(WizClassOf<TPelWizRadioRanking>());
  RegisterWizClass(WizClassOf<TPelWizRadioCmpWaves>());
  RegisterWizClass(WizClassOf<TPelWizRadioCmpGroupsTwo>());
  RegisterWizClass(WizClassOf<TPelWizRadioCmpGroupsMany>());
  RegisterWizClass(WizClassOf<TPelWizRadioColistening>());
  RegisterWizClass(WizClassOf<TPelWizRadioStructureCol>());
  RegisterWizClass(WizClassOf<TPelWizRadioStructureRow>());
  RegisterWizClass(WizClassOf<TPelWizRadioDays>());
  RegisterWizClass(WizClassOf<TPelWizRadioQs>());
  RegisterWizClass(WizClassOf<TPelWizRadioPlaces>());
  RegisterWizClass(WizClassOf<TPelWizRadioSources>());
  RegisterWizClass(WizClassOf<TPelWizRadioMediaPlan>());
  // The TV kinds in the order of their sections, 31 to 41.
  RegisterWizClass(WizClassOf<TPelWizTVAudience>());
  RegisterWizClass(WizClassOf<TPelWizTVRanking>());
  RegisterWizClass(WizClassOf<TPelWizTVCmpWaves>());
  RegisterWizClass(WizClassOf<TPelWizTVCmpGroupsTwo>());
  RegisterWizClass(WizClassOf<TPelWizTVCmpGroupsMany>());
  RegisterWizClass(WizClassOf<TPelWizTVCoviewing>());
  RegisterWizClass(WizClassOf<TPelWizTVStructureCol>());
  RegisterWizClass(WizClassOf<TPelWizTVStructureRow>());
  RegisterWizClass(WizClassOf<TPelWizTVDays>());
  RegisterWizClass(WizClassOf<TPelWizTVQs>());
  RegisterWizClass(WizClassOf<TPelWizTVDaysQs>());
}

}  // namespace quin
