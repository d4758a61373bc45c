/*
 * Sets up the press wizards of two families, readership analyses and press media plans. After
 * construction every wizard adds, in order, the waves parameter, the target groups and the kind's
 * own parameters. BuildTables then lays these parameters out over one or more tables: NewTable and
 * LayOut take three class lists, and the descriptions show that the second list forms the columns
 * and the third the rows. FinishAnalysis runs on the finished analysis, either to sort rows or to
 * write the optimiser's limit labels into the first table. RegisterPressWizClasses puts the
 * concrete kinds into the catalogue.
 */
#include "reports/pelwizpress.h"

#include "analysis/media/pelparprices.h"
#include "analysis/media/pelrespress.h"
#include "analysis/pelinserts.h"
#include "analysis/pelopt.h"
#include "analysis/pelpargroups.h"
#include "analysis/pelparpress.h"
#include "analysis/pelparquestions.h"
#include "analysis/pelparstats.h"
#include "analysis/pelparwaves.h"
#include "analysis/pelres.h"
#include "analysis/pelsurvey.h"
#include "base/format.h"
#include "base/langmanager.h"
#include "base/text.h"
#include "reports/pelrepanalysis.h"
#include "reports/peltable.h"
#include "surveykit/gimpress.h"
#include "surveykit/gimpressinds.h"
#include "surveykit/gimstat.h"

namespace quin {

// Class-info entries for the whole press hierarchy, each naming its parent class, so that
// StaticClass, As and FindByClass can resolve these types.
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizPress, TPelWiz)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizPress1D, TPelWizPress)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizPressReadership, TPelWizPress1D)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizPressRanking, TPelWizPress1D)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizPressCmpGroupsAbs, TPelWizPress)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizPressCmpGroupsTwo, TPelWizPressCmpGroupsAbs)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizPressCmpGroupsMany, TPelWizPressCmpGroupsAbs)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizPressStructureAbs, TPelWizPress)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizPressStructureCol, TPelWizPressStructureAbs)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizPressStructureRow, TPelWizPressStructureAbs)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizPressCoreadership, TPelWizPress)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizPressCmpWaves, TPelWizPress)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizPressMP, TPelWizPress)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizPressPrices, TPelWizPressMP)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizPressMediaPlan, TPelWizPressMP)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizPressMediaPlanOpt, TPelWizPressMP)

namespace {

// The statistic kinds of the compare kinds, in order.
std::vector<const ClassInfo*> CompareStats() {
  // Column index, weighted count, estimate, index, in that order. The compare-groups and
  // compare-waves kinds both take their statistics from here, so they show the same set in the
  // same order.
  return {&TGimStatMediaIndCol::StaticClass(), &TGimStatCntW::StaticClass(),
          &TGimStatEst::StaticClass(), &TGimStatIndex::StaticClass()};
}

}  // namespace

// ---- The family

std::string TPelWizPress::GetFamilyCaption() const {
  // The bilingual Cp1250 literal holds a <PLK> part and an <ENU> part; Translate picks the one for
  // the current language.
  return CurrentLangManager().Translate(
      Cp1250("<PLK>Analizy czytelnictwa prasy<ENU>Press readership analyses"));
}

// The base setup runs first, then waves, then groups, then the kind's own parameters.
// AddOwnParameters therefore always runs with waves and groups already added, and each kind's
// parameter list starts with the same two.
void TPelWizPress::AfterConstruction() {
  TPelWiz::AfterConstruction();
  AddWavesParameter();
  AddGroupsParameter();
  AddOwnParameters();
}

void TPelWizPress::AddTitlesParameter() { AddPar(New<TPelParPressTitles>(Survey)); }

void TPelWizPress::AddIndicatorsParameter() { AddPar(New<TPelParPressInds>(Survey)); }

// ---- 20, 21: readership and ranking

void TPelWizPress1D::AddOwnParameters() {
  // Both 1D kinds get titles, indicators and a three-statistic set led by the layer index. The
  // flag is false here, while every compare, coreadership and structure kind passes true.
  AddTitlesParameter();
  AddIndicatorsParameter();
  AddMediaStats({&TGimStatMediaIndLayer::StaticClass(), &TGimStatCntW::StaticClass(),
                 &TGimStatEst::StaticClass()},
                false);
}

// Waves, groups and statistics go in the first list, indicators form the columns and titles the
// rows. Readership and ranking share this layout and differ only in how FinishAnalysis sorts the
// rows.
void TPelWizPress1D::BuildTables(TPelRepElemAnalysis& Analysis) {
  NewTable(
      Analysis,
      {&TPelParWaves::StaticClass(), &TPelParGroups::StaticClass(), &TPelParStats::StaticClass()},
      {&TPelParPressInds::StaticClass()}, {&TPelParPressTitles::StaticClass()});
}

// The label column: alphabetical.
void TPelWizPressReadership::FinishAnalysis(TPelRepElemAnalysis& Analysis) {
  // Same call as the ranking's, but with 1 in place of 2.
  SortRows(Analysis, 1, 1);
}

std::string TPelWizPressReadership::GetDescription() const {
  // The doubled backslash keeps a literal backslash-n in the text rather than a newline; Describe
  // receives it in that form.
  return Describe(
      "<PLK>Przedstawia czytelnictwo pism według wybranych wskaźników.\\n\\nPisma "
      "sortowane są alfabetycznie.<ENU>Displays the readership of titles according to the "
      "selected indicators.\\n\\nTitles are sorted alphabetically.");
}

// The first indicator's column, the largest first.
void TPelWizPressRanking::FinishAnalysis(TPelRepElemAnalysis& Analysis) {
  SortRows(Analysis, 2, 2);
}

std::string TPelWizPressRanking::GetDescription() const {
  return Describe(
      "<PLK>Przedstawia ranking tytułów według wybranych wskaźników.\\n\\nPisma sortowane "
      "są po wartości pierwszego wskaźnika.<ENU>Displays the ranking of titles by the "
      "selected indicators.\\n\\nTitles are sorted by the first indicator's value.");
}

// ---- 22, 23: compare target groups

void TPelWizPressCmpGroupsAbs::AddOwnParameters() {
  // The same parameters as the compare-waves kind, with the statistics flag set to true.
  AddTitlesParameter();
  AddIndicatorsParameter();
  AddMediaStats(CompareStats(), true);
}

void TPelWizPressCmpGroupsAbs::BuildTables(TPelRepElemAnalysis& Analysis) {
  // The hook runs before the table is created, so any change it makes to the parameters is already
  // in place when NewTable lays them out.
  BeforeTables(Analysis);
  // Target groups across the columns and titles down the rows; waves, indicators and statistics go
  // to the first list.
  NewTable(Analysis,
           {&TPelParWaves::StaticClass(), &TPelParPressInds::StaticClass(),
            &TPelParStats::StaticClass()},
           {&TPelParGroups::StaticClass()}, {&TPelParPressTitles::StaticClass()});
}

void TPelWizPressCmpGroupsAbs::FinishAnalysis(TPelRepElemAnalysis& Analysis) {
  // Rows sorted the same way as the readership kind, which the descriptions call alphabetical.
  SortRows(Analysis, 1, 1);
}

std::string TPelWizPressCmpGroupsTwo::GetDescription() const {
  return Describe(
      "<PLK>Porównuje czytelnictwo pism w dwóch grupach docelowych.\\n\\nWyniki przedstawione "
      "zostaną w tabeli dwuwymiarowej z grupami w kolumnach, a wybranymi tytułami w "
      "wierszach.\\nPisma sortowane są alfabetycznie.<ENU>Compares readership results of two "
      "target groups.\\n\\nResults will be presented as a cross-tab with target groups in columns, "
      "and selected titles in rows.\\nTitles are sorted alphabetically.");
}

std::string TPelWizPressCmpGroupsMany::GetDescription() const {
  return Describe(
      "<PLK>Porównuje czytelnictwo pism w dwóch lub większej liczbie grup "
      "docelowych.\\n\\nWyniki przedstawione zostaną w tabeli dwuwymiarowej z grupami w "
      "kolumnach, a wybranymi tytułami w wierszach. Do zdefiniowania wielu grup będzie służyć "
      "okno dialogowe złożonej edycji parametru.\\nPisma sortowane są "
      "alfabetycznie.<ENU>Compares readership results in two or more target groups.\\n\\nResults "
      "will be presented as a cross-tab with groups in columns, and selected titles in rows. To "
      "define multiple groups, a dialog for complex definitions of target groups will be "
      "presented.\\nTitles are sorted alphabetically.");
}

// ---- 24: compare waves

void TPelWizPressCmpWaves::AddOwnParameters() {
  // Identical to the compare-groups parameters, so the two compare kinds differ only in which
  // parameter forms the columns.
  AddTitlesParameter();
  AddIndicatorsParameter();
  AddMediaStats(CompareStats(), true);
}

void TPelWizPressCmpWaves::BuildTables(TPelRepElemAnalysis& Analysis) {
  // Waves move from the first list to the columns and groups take their place. Each chosen wave
  // then becomes a column next to the others.
  NewTable(Analysis,
           {&TPelParGroups::StaticClass(), &TPelParPressInds::StaticClass(),
            &TPelParStats::StaticClass()},
           {&TPelParWaves::StaticClass()}, {&TPelParPressTitles::StaticClass()});
}

std::string TPelWizPressCmpWaves::GetDescription() const {
  return Describe(
      "<PLK>Przedstawia zmiany czytelnictwa wybranych tytułów w kolejnych falach "
      "badania.\\n\\nWyniki zostaną przedstawione w tabeli, w której w kolumnach umieszczone "
      "będą kolejne fale, natomiast w wierszach wybrane tytuły. Można w ten sposób "
      "obserwować trendy czytelnictwa prasy.<ENU>Calculates a cross-tab of selected titles by "
      "waves of the survey.\\n\\nResults will be presented in a table, in which waves will be "
      "placed in columns, and in rows - the selected titles. Thus you can, for instance, analyze "
      "trends in press readership.");
}

// ---- 25: coreadership

void TPelWizPressCoreadership::AddOwnParameters() {
  AddTitlesParameter();
  AddIndicatorsParameter();
  // Unlike the other kinds, this one puts the row index ahead of the column index. This matches
  // the description's percentages to the titles in the rows.
  AddMediaStats({&TGimStatMediaIndRow::StaticClass(), &TGimStatMediaIndCol::StaticClass(),
                 &TGimStatCntW::StaticClass(), &TGimStatEst::StaticClass()},
                true);
}

void TPelWizPressCoreadership::BuildTables(TPelRepElemAnalysis& Analysis) {
  // The readers of the titles in the rows reading the titles in the columns.
  NewTable(Analysis,
           {&TPelParWaves::StaticClass(), &TPelParGroups::StaticClass(),
            &TPelParPressInds::StaticClass(), &TPelParStats::StaticClass()},
           {&TPelParPressTitles::StaticClass()}, {&TPelParPressTitles::StaticClass()});
}

std::string TPelWizPressCoreadership::GetDescription() const {
  return Describe(
      "<PLK>Przedstawia współczytelnictwo wybranych tytułów.\\n\\nWyniki zostaną "
      "przedstawione w tabeli dwuwymiarowej z pismami umieszczonymi zarówno w wierszach, jak i w "
      "kolumnach. Procentowanie do pism w wierszach (więc wyniki pokazują czytelnictwo pism w "
      "kolumnach wśród czytelników poszczególnych pism w wierszach).<ENU>Displays the "
      "coreadership of selected titles.\\n\\nResults will be presented as a cross-tab with titles "
      "in both rows and columns. Percents will be calculated to the titles in rows (thus showing "
      "the readership of titles in columns among the readers of titles in rows).");
}

// ---- 26, 27: structure

void TPelWizPressStructureAbs::AddOwnParameters() {
  AddTitlesParameter();
  // The defined questions come between titles and indicators. They later form the rows of the
  // structure table.
  AddPar(New<TPelParDefQuestions>(Survey));
  AddIndicatorsParameter();
  // A virtual call: each structure subclass decides the order of its statistics.
  AddStatsParameter();
}

void TPelWizPressStructureAbs::BuildTables(TPelRepElemAnalysis& Analysis) {
  // Titles across the columns and defined questions down the rows, as both structure descriptions
  // state.
  NewTable(Analysis,
           {&TPelParWaves::StaticClass(), &TPelParGroups::StaticClass(),
            &TPelParPressInds::StaticClass(), &TPelParStats::StaticClass()},
           {&TPelParPressTitles::StaticClass()}, {&TPelParDefQuestions::StaticClass()});
}

TPelParStats* TPelWizPressStructureCol::AddStatsParameter() {
  // Same five statistics as the row variant, but with the column index first. The description ties
  // this order to percentages of the titles' readers.
  return AddMediaStats(
      {&TGimStatMediaIndCol::StaticClass(), &TGimStatMediaIndRow::StaticClass(),
       &TGimStatCntW::StaticClass(), &TGimStatEst::StaticClass(), &TGimStatIndex::StaticClass()},
      true);
}

std::string TPelWizPressStructureCol::GetDescription() const {
  return Describe(
      "<PLK>Przedstawia strukturę czytelników pism za pomocą odpowiedzi z wybranych "
      "pytań.\\n\\nWyniki przedstawione zostaną w tabeli dwuwymiarowej z pismami w kolumnach, a "
      "wybranymi pytaniami w wierszach. Procentowanie będzie do czytelników pism.<ENU>Displays "
      "the structure of readers in groups defined by selected questions.\\n\\nResults will be "
      "presented as a cross-tab with titles in columns and selected questions in rows. Percents "
      "will be calculated to the readers of titles.");
}

TPelParStats* TPelWizPressStructureRow::AddStatsParameter() {
  // Row index first, which the description ties to percentages of the question responses. This is
  // the only difference from the column variant.
  return AddMediaStats(
      {&TGimStatMediaIndRow::StaticClass(), &TGimStatMediaIndCol::StaticClass(),
       &TGimStatCntW::StaticClass(), &TGimStatEst::StaticClass(), &TGimStatIndex::StaticClass()},
      true);
}

std::string TPelWizPressStructureRow::GetDescription() const {
  return Describe(
      "<PLK>Przedstawia czytelnictwo pism za pomocą odpowiedzi z wybranych pytań.\\n\\nWyniki "
      "przedstawione zostaną w tabeli dwuwymiarowej z pismami w kolumnach, a wybranymi pytaniami "
      "w wierszach. Procentowanie będzie do odpowiedzi pytań.<ENU>Displays the readership in "
      "groups defined by selected questions.\\n\\nResults will be presented as a cross-tab with "
      "titles in columns and selected questions in rows. Percents will be calculated to the "
      "question responses.");
}

// ---- The media-plan family

std::string TPelWizPressMP::GetFamilyCaption() const {
  // Caption of the second family, shared by the price, media-plan and optimiser kinds.
  return CurrentLangManager().Translate(Cp1250("<PLK>Media-plan prasowy<ENU>Press media-plan"));
}

void TPelWizPressMP::AddIndicator(TPelSubPar& Sub, const ClassInfo& IndClass) {
  // Each missing link ends the call without adding anything: no survey, no press definition, no
  // indicator list, a class the list lacks, or a sub-parameter without an element list.
  TGimPress* Press = Survey ? Survey->PressDef() : nullptr;
  if (!Press || !Press->Indicators) return;
  // FindByClass looks up by indicator class. A class the survey doesn't define yields null, so it
  // is skipped instead of causing an error.
  auto* Ind = As<TGimPressInd>(Press->Indicators->FindByClass(IndClass));
  if (Ind && Sub.Elems) Sub.Elems->Add(TPelSubElemPressInd::CreateFromInd(Ind));
}

TPelParPressInds* TPelWizPressMP::AddPresetIndicators(
    const std::vector<const ClassInfo*>& IndClasses) {
  // The indicators come preset in one sub-parameter, not left for the user to pick. Classes the
  // survey lacks drop out, so eight requested classes may give fewer elements.
  auto* P = static_cast<TPelParPressInds*>(AddPar(New<TPelParPressInds>(Survey)));
  TPelSubPar* Sub = P->AddSubPar(P->NewSubPar(nullptr));
  // Elements are added in the order of IndClasses, so the list order sets the indicator order in
  // the tables.
  for (const ClassInfo* C : IndClasses) AddIndicator(*Sub, *C);
  return P;
}

TPelParStats* TPelWizPressMP::AddStatsParameter() {
  // Only the layer index, with the flag false as in the 1D kinds.
  TPelParStats* P = AddMediaStats({&TGimStatMediaIndLayer::StaticClass()}, false);
  // Set to 0 after creation, replacing whatever value the new parameter held.
  P->HideRowsCols = 0;
  return P;
}

TPelRepElemTable& TPelWizPressMP::NewTitledTable(TPelRepElemAnalysis& Analysis,
                                                 std::string_view Title) {
  // The titles get a leading item over all chosen titles.
  if (TPelParPressTitles* Titles = Find<TPelParPressTitles>(Analysis)) Titles->SubTotal = true;
  TPelRepElemTable& T = NewTable(Analysis);
  // The title literal is bilingual Cp1250 and is translated once, when the table is created.
  T.SetTitle(CurrentLangManager().Translate(Cp1250(Title)));
  return T;
}

// ---- 28: price analysis

void TPelWizPressPrices::AddOwnParameters() {
  // Price lists come after titles, followed by eight preset cost and reach indicators and the
  // layer-index statistics.
  AddTitlesParameter();
  AddPar(New<TPelParPrices>(Survey));
  AddPresetIndicators({&TGimPressInd_CPI::StaticClass(), &TGimPressInd_COI::StaticClass(),
                       &TGimPressInd_CPPG::StaticClass(), &TGimPressInd_CPPR::StaticClass(),
                       &TGimPressInd_CPMG::StaticClass(), &TGimPressInd_CPMR::StaticClass(),
                       &TGimPressInd_GRP::StaticClass(), &TGimPressInd_Reach::StaticClass()});
  AddStatsParameter();
}

void TPelWizPressPrices::BuildTables(TPelRepElemAnalysis& Analysis) {
  // Three views over the same parameters, rotated between tables. First: price lists in the
  // columns, titles in the rows, indicators in the first list.
  LayOut(NewTitledTable(Analysis, "<PLK>Tabela cenników<ENU>Price-list table"), Analysis,
         {&TPelParWaves::StaticClass(), &TPelParGroups::StaticClass(), &TPelParStats::StaticClass(),
          &TPelParPressInds::StaticClass()},
         {&TPelParPrices::StaticClass()}, {&TPelParPressTitles::StaticClass()});

  // Second: titles move to the first list and indicators take the rows, so each title's indicators
  // can be compared across price lists.
  LayOut(NewTitledTable(Analysis, "<PLK>Porównanie cenników<ENU>Price-list comparison"), Analysis,
         {&TPelParWaves::StaticClass(), &TPelParGroups::StaticClass(), &TPelParStats::StaticClass(),
          &TPelParPressTitles::StaticClass()},
         {&TPelParPrices::StaticClass()}, {&TPelParPressInds::StaticClass()});

  // Third: price lists move to the first list, indicators form the columns and titles the rows.
  LayOut(NewTitledTable(Analysis, "<PLK>Wskaźniki cenników<ENU>Price-list indicators"), Analysis,
         {&TPelParWaves::StaticClass(), &TPelParGroups::StaticClass(),
          &TPelParPrices::StaticClass(), &TPelParStats::StaticClass()},
         {&TPelParPressInds::StaticClass()}, {&TPelParPressTitles::StaticClass()});
}

std::string TPelWizPressPrices::GetDescription() const {
  return Describe(
      "<PLK>Porównuje wskaźniki cenowe między tytułami lub różnymi cennikami.\\n\\nAnaliza "
      "może służyć do porównania wskaźników cenowych (więc opłacalności reklam między "
      "poszczególnymi pismami), jak również do porównania różnych cenników między sobą "
      "(np. oficjalnego i promocyjnego).\\nJeżeli istnieje globalny cennik, zostanie on "
      "automatycznie użyty w tej analizie.<ENU>Compares price indicators between titles and "
      "different price-lists.\\n\\nThis analysis may be used to compare price indicators (thus the "
      "cost effectiveness of ads between titles), as well as to compare different price-lists "
      "(e.g. official with ones with discounts).\\nIf a global price-list exists, it will be "
      "automatically used in this analysis.");
}

// ---- 29: media plan

void TPelWizPressMediaPlan::AddOwnParameters() {
  // Like the price kind, but with an insertions parameter and seven indicators. These start with
  // NOI and also include AR and AF.
  AddTitlesParameter();
  AddPar(New<TPelParPrices>(Survey));
  AddPar(New<TPelParInsertsPress>(Survey));
  AddPresetIndicators({&TGimPressInd_NOI::StaticClass(), &TGimPressInd_CPI::StaticClass(),
                       &TGimPressInd_COI::StaticClass(), &TGimPressInd_AR::StaticClass(),
                       &TGimPressInd_GRP::StaticClass(), &TGimPressInd_AF::StaticClass(),
                       &TGimPressInd_Reach::StaticClass()});
  AddStatsParameter();
}

void TPelWizPressMediaPlan::BuildTables(TPelRepElemAnalysis& Analysis) {
  // Insertions form the columns in the first two tables. The first shows titles in the rows, the
  // second indicators.
  LayOut(
      NewTitledTable(Analysis, "<PLK>Tabela media-planów<ENU>Media-plan table"), Analysis,
      {&TPelParWaves::StaticClass(), &TPelParGroups::StaticClass(), &TPelParPrices::StaticClass(),
       &TPelParPressInds::StaticClass(), &TPelParStats::StaticClass()},
      {&TPelParInsertsPress::StaticClass()}, {&TPelParPressTitles::StaticClass()});

  LayOut(NewTitledTable(Analysis, "<PLK>Porównanie media-planów<ENU>Media-plan comparison"),
         Analysis,
         {&TPelParWaves::StaticClass(), &TPelParGroups::StaticClass(),
          &TPelParPressTitles::StaticClass(), &TPelParPrices::StaticClass(),
          &TPelParStats::StaticClass()},
         {&TPelParInsertsPress::StaticClass()}, {&TPelParPressInds::StaticClass()});

  // The third table moves insertions to the first list and puts indicators in the columns.
  LayOut(
      NewTitledTable(Analysis, "<PLK>Wskaźniki media-planów<ENU>Media-plan indicators"), Analysis,
      {&TPelParWaves::StaticClass(), &TPelParGroups::StaticClass(), &TPelParPrices::StaticClass(),
       &TPelParInsertsPress::StaticClass(), &TPelParStats::StaticClass()},
      {&TPelParPressInds::StaticClass()}, {&TPelParPressTitles::StaticClass()});
}

std::string TPelWizPressMediaPlan::GetDescription() const {
  return Describe(
      "<PLK>Media-plan prasowy.\\n\\nAnaliza pozwala na porównywanie wskaźników "
      "media-planerskich (zależnych od liczby wejść) między pismami lub grupami pism. Wyniki "
      "przedstawiane są dodatkowo dla grupy wszystkich wybranych pism "
      "(podsumowanie).\\nWskaźniki mogą być porównywane dla różnych układów wejść oraz "
      "dla różnych cenników.<ENU>Press media-plan.\\n\\nThis analysis may be used to compare "
      "media-plan indicators (indicators that depend on the number of insertions) between titles "
      "and groups of titles. Results will also be presented for the group of all selected titles "
      "(sub-total).\\nThe indicators may also be compared for different sets of insertions as well "
      "as different price-lists.");
}

// ---- 30: media-plan optimiser

void TPelWizPressMediaPlanOpt::AddOwnParameters() {
  // Same parameters as the media-plan kind, except that the insertions are not asked for and the
  // optimisation definition is added last.
  AddTitlesParameter();
  AddPar(New<TPelParPrices>(Survey));
  // The optimiser chooses the insertions.
  AddPar(New<TPelParInsertsPress>(Survey))->NotAsked = true;
  AddPresetIndicators({&TGimPressInd_NOI::StaticClass(), &TGimPressInd_CPI::StaticClass(),
                       &TGimPressInd_COI::StaticClass(), &TGimPressInd_AR::StaticClass(),
                       &TGimPressInd_GRP::StaticClass(), &TGimPressInd_AF::StaticClass(),
                       &TGimPressInd_Reach::StaticClass()});
  AddStatsParameter();
  // Added last, after the statistics. It forms part of the columns of the first table.
  AddPar(New<TPelParDefOpt>(Survey));
}

void TPelWizPressMediaPlanOpt::BuildTables(TPelRepElemAnalysis& Analysis) {
  // This table has to come first: FinishAnalysis only reads Child(0), and that is where it writes
  // the limit labels. The optimisation definition and the indicators share the column list.
  LayOut(
      NewTitledTable(Analysis, "<PLK>Definicja optymalizacji<ENU>Optimization definition"),
      Analysis,
      {&TPelParWaves::StaticClass(), &TPelParGroups::StaticClass(), &TPelParPrices::StaticClass(),
       &TPelParInsertsPress::StaticClass(), &TPelParStats::StaticClass()},
      {&TPelParDefOpt::StaticClass(), &TPelParPressInds::StaticClass()},
      {&TPelParPressTitles::StaticClass()});

  // The other two tables reuse the media-plan kind's comparison and table layouts, in the opposite
  // order.
  LayOut(NewTitledTable(Analysis, "<PLK>Porównanie media-planów<ENU>Media-plan comparison"),
         Analysis,
         {&TPelParWaves::StaticClass(), &TPelParGroups::StaticClass(),
          &TPelParPressTitles::StaticClass(), &TPelParPrices::StaticClass(),
          &TPelParStats::StaticClass()},
         {&TPelParInsertsPress::StaticClass()}, {&TPelParPressInds::StaticClass()});

  LayOut(
      NewTitledTable(Analysis, "<PLK>Tabela media-planów<ENU>Media-plan table"), Analysis,
      {&TPelParWaves::StaticClass(), &TPelParGroups::StaticClass(), &TPelParPrices::StaticClass(),
       &TPelParPressInds::StaticClass(), &TPelParStats::StaticClass()},
      {&TPelParInsertsPress::StaticClass()}, {&TPelParPressTitles::StaticClass()});
}

namespace {

// The press indicator of Cell's indicator element; null without one.
const TGimPressInd* CellIndicator(const TPelRes& Cell) {
  // Takes the cell's first element of the press-indicator result class. Returns null if there is
  // none or if the element has no sub-parameter.
  const auto* E = As<TPelResPressInd>(Cell.AllElems.FindByClass(TPelResPressInd::StaticClass()));
  return E && E->Sub ? E->Sub->Ind : nullptr;
}

}  // namespace

void TPelWizPressMediaPlanOpt::FinishAnalysis(TPelRepElemAnalysis& Analysis) {
  // Only the first child is checked. With no children, a first child that isn't a table, or no
  // optimisation definition, nothing is written.
  auto* T = Analysis.ChildCount() > 0 ? As<TPelRepElemTable>(Analysis.Child(0)) : nullptr;
  const TPelParDefOpt* Opt = Find<TPelParDefOpt>(Analysis);
  if (!T || !Opt) return;
  const TFormatSettings& FS = CurrentLangManager().FormatSettings;
  std::string CostLabel, ReachLabel;
  // A positive reach target takes precedence over a budget. With target 50 the cost cell reads
  // "min" and the reach cell ">= 50". With target 0 and budget 10000 the reach cell reads "max"
  // and the cost cell "<= 10000". If neither is positive, the method returns without writing.
  if (Opt->ReachTarget > 0) {
    CostLabel = "min";
    // %g with the current language's format settings, so large or fractional limits follow the
    // user's number style.
    ReachLabel = ">= " + Format("%g", {Opt->ReachTarget}, FS);
  } else if (Opt->Budget > 0) {
    ReachLabel = "max";
    CostLabel = "<= " + Format("%g", {Opt->Budget}, FS);
  } else {
    return;
  }
  // Each label is written at most once. Columns are scanned in the outer loop, so the label lands
  // in the leftmost matching column, at its topmost matching row.
  bool CostDone = false, ReachDone = false;
  // The loops start at the first data column and row, so header cells are never overwritten.
  for (int C = T->FirstDataCol; C < T->ColCount; ++C)
    for (int R = T->FirstDataRow; R < T->RowCount; ++R) {
      const TPelRes* Cell = T->CellAt(C, R);
      // The limit row's cells of one title record and one indicator.
      if (!Cell || PelOptLimitItem(*Cell) != 1 ||
          !Cell->AllElems.FindByClass(TPelResPressTitles::StaticClass()))
        continue;
      // A limit-row title cell without an indicator element is skipped and cannot take either
      // label.
      const TGimPressInd* Ind = CellIndicator(*Cell);
      if (!Ind) continue;
      // The ClassType addresses are compared directly, so only a cell whose indicator is exactly
      // COI gets the cost label; subclasses don't match. Reach is tested the same way.
      if (!CostDone && &Ind->ClassType() == &TGimPressInd_COI::StaticClass()) {
        T->SetTextAt(C, R, CostLabel);
        CostDone = true;
      } else if (!ReachDone && &Ind->ClassType() == &TGimPressInd_Reach::StaticClass()) {
        T->SetTextAt(C, R, ReachLabel);
        ReachDone = true;
      }
    }
}

std::string TPelWizPressMediaPlanOpt::GetDescription() const {
  return Describe(
      "<PLK>Optymalizator media-planów prasowych.\\n\\nAnaliza służąca do automatycznego "
      "wyszukiwania media-planów spełniających zadane ograniczenia (np. budżetowe lub przy "
      "minimalnym poziomie dotarcia). Ograniczenia mogą być nakładane na wszystkie pisma lub "
      "grupy pism dla wskaźników zależnych od liczby wejść. Optymalizacja (zarówno "
      "minimalizacja jak i maksymalizacja) może przebiegać po jednym lub wielu "
      "wskaźnikach.<ENU>Press media-plan optimizer.\\n\\nThis analysis automatically searches for "
      "media-plans that meet entered constraints (e.g. budget or minimum total reach). Constraints "
      "may be defined for all titles and groups of titles, for indicators that depend on the "
      "number of insertions. Optimization (minimization as well as maximization) can be run for "
      "one or more indicators.");
}

// Eleven concrete kinds are registered. The bases TPelWizPress, TPelWizPress1D,
// TPelWizPressCmpGroupsAbs, TPelWizPressStructureAbs and TPelWizPressMP are not among them.
void RegisterPressWizClasses() {
  RegisterWizClass(WizClassOf<TPelWizPressReadership>());
  RegisterWizClass(WizClassOf<TPelWizPressRanking>());
  RegisterWizClass(WizClassOf<TPelWizPressCmpGroupsTwo>());
  RegisterWizClass(WizClassOf<TPelWizPressCmpGroupsMany>());
  RegisterWizClass(WizClassOf<TPelWizPressCmpWaves>());
  RegisterWizClass(WizClassOf<TPelWizPressCoreadership>());
  RegisterWizClass(WizClassOf<TPelWizPressStructureCol>());
  RegisterWizClass(WizClassOf<TPelWizPressStructureRow>());
  RegisterWizClass(WizClassOf<TPelWizPressPrices>());
  RegisterWizClass(WizClassOf<TPelWizPressMediaPlan>());
  RegisterWizClass(WizClassOf<TPelWizPressMediaPlanOpt>());
}

}  // namespace quin
