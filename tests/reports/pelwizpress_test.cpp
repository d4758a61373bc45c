// The press templates: which kinds a survey offers, the parameters each kind asks for, the
// tables it lays them out in, its finishing sorts and limit labels, and its texts.
#include "reports/pelwizpress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

#include "analysis/media/pelparprices.h"
#include "analysis/pelgroup.h"
#include "analysis/pelinserts.h"
#include "analysis/pelopt.h"
#include "analysis/pelpargroups.h"
#include "analysis/pelparpress.h"
#include "analysis/pelparquestions.h"
#include "analysis/pelparstats.h"
#include "analysis/pelparwaves.h"
#include "analysis/pelres.h"
#include "analysis/pelsortparams.h"
#include "base/langmanager.h"
#include "base/text.h"
#include "deflang/rixscanner.h"
#include "reports/pelrep.h"
#include "reports/pelrepanalysis.h"
#include "reports/peltable.h"
#include "surveykit/gimpressinds.h"
#include "surveykit/gimquestions.h"
#include "surveykit/gimstat.h"
#include "surveykit/merenviron.h"
#include "tests/analysis/press_fixture.h"
#include "tests/reports/table_layers.h"
#include "tests/reports/wiz_fixture.h"
#include "tools/surveywriter/mediawriter.h"

namespace quin::test {
namespace {

// Options for PressWizBytes: the number of waves, the text that replaces the definition's "wizards
// = table1d;" key, and whether a press section is written. The defaults give two waves, the
// "press" kinds and a press definition.
struct TPressWizOptions {
  int Waves = 2;
  std::string Wizards = "press";
  bool Press = true;  // the survey has a press definition
};

// A press survey of two records per wave: titles A "Alpha" (Monday to Friday), B "Beta"
// (Saturday) and C "Gamma" (no days), the indicator "tom" and the media-plan indicators but
// "cpmr".
std::string PressWizBytes(const TPressWizOptions& O) {
  TParSurveyOptions P;
  P.Waves = O.Waves;
  // Without a press section the survey offers no press kind, so only the general kind 0 is left
  // (checked at 121).
  if (O.Press) {
    TSwPressSection S;
    S.Root.Objects = {SwCodedObject("a", "Alpha", 1, "mon:fri"),
                      SwCodedObject("b", "Beta", 2, "sat"), SwCodedObject("c", "Gamma", 3)};
    S.HasIndicators = true;
    // "cpmr" is left out of this list, so the media-plan kinds must drop it from the indicators
    // they choose themselves (checked at 243).
    for (const char* ID :
         {"tom", "reach", "ar", "af", "noi", "cpi", "coi", "grp", "cppg", "cppr", "cpmg"})
      S.Indicators.push_back(Ind(ID, ""));
    P.Sections = PressSectionText(S);
  }
  std::string D = ParDefinition(P);
  // The whole key, semicolon included, is replaced. O.Wizards may therefore carry further info
  // keys after a semicolon, as "press; stdStats = ..." does at 280.
  const std::string Key = "wizards = table1d;";
  D.replace(D.find(Key), Key.size(), "wizards = " + O.Wizards + ";");
  TSwSurveyRecset Resp{"resp", {}};
  // Every wave gets the same two records, one per value pair in each column. The number of waves
  // alone decides whether comparing waves is offered.
  for (int W = 0; W < O.Waves; ++W)
    Resp.Waves.push_back(
        Wave({{"sex", {1, 2}}, {"age", {20, 30}}, {"freq_tv", {1, 2}}, {"freq_radio", {2, 1}}}));
  return SurveyFileBytes(D, {Resp});
}

// Members are built in declaration order: English, then Opened, then S bound to the survey Opened
// owns.
struct TPressWizSurvey {
  TEnglishSession English;
  TOpened<> Opened;
  TPelSurvey& S;
  explicit TPressWizSurvey(const TPressWizOptions& O = {}, int Mode = 0)
      : Opened(PressWizBytes(O)), S(*Opened.Survey) {
    // The mode is set after opening. The tests treat 0 as the desktop and 1 as the web mode.
    S.Mode = static_cast<uint8_t>(Mode);
  }
  // Each call builds a new TPelWizList from the survey's enabled wizards. Two calls give separate
  // template lists.
  TPelWizList List() { return TPelWizList(&S, S.Info->WizEnabled); }
  // Looks a title up by its identifier ("a", "b" or "c" here).
  TGimPressTitle* Title(const std::string& ID) const { return FindPressTitle(&S, ID); }
};

// The identifiers of the indicators of the indicator parameter's sub-parameters.
std::vector<std::string> IndIDs(const TPelParList& L) {
  std::vector<std::string> IDs;
  // With no indicator parameter P is null and the loop never runs, so the result is empty.
  // Otherwise identifiers come sub-parameter by sub-parameter, in element order.
  const auto* P = FindPar<TPelParPressInds>(L);
  for (int S = 0; P && S < P->SubParCount(); ++S) {
    const auto* Sub = static_cast<const TPelSubParPressInds*>(P->SubPar(S));
    for (int I = 0; I < Sub->ElemCount(); ++I) IDs.push_back(Sub->Elem(I)->Ind->GetID());
  }
  return IDs;
}

TEST(WizPress, OfferedOnlyForASurveyWithAPressDefinitionOnTheDesktop) {
  // The order Kinds reports, not numeric order: 26 and 27 come before 25, and 25 before 24.
  const std::vector<int> All{20, 21, 22, 23, 26, 27, 25, 24, 28, 29, 30};
  {
    TPressWizSurvey F;
    TPelWizList L = F.List();
    EXPECT_EQ(Kinds(L), All);
    for (int I = 0; I < L.Count(); ++I) {
      SCOPED_TRACE(L.GetItem(I)->Kind());
      EXPECT_TRUE(L.GetItem(I)->AcceptsMode(0));
      EXPECT_FALSE(L.GetItem(I)->AcceptsMode(1));
      // Of the press kinds only 24 (comparing waves) needs more than one wave.
      EXPECT_EQ(L.GetItem(I)->NeedsSeveralWaves(), L.GetItem(I)->Kind() == 24);
    }
    // The web mode drops every press kind.
    L.DropRejected(1);
    EXPECT_TRUE(L.Empty());
  }
  // Comparing waves needs several waves.
  {
    // {1} sets Waves to 1. With a single wave, kind 24 is dropped and the rest keep their order.
    TPressWizSurvey F({1});
    std::vector<int> NoWaves = All;
    NoWaves.erase(std::find(NoWaves.begin(), NoWaves.end(), 24));
    EXPECT_EQ(Kinds(F.List()), NoWaves);
  }
  // Without a press definition only the general kinds remain.
  {
    // The "press" kinds are enabled but the survey has no press section, so only table1d's kind 0
    // survives.
    TPressWizSurvey F({2, "press, table1d", false});
    EXPECT_EQ(Kinds(F.List()), (std::vector<int>{0}));
  }
  // A survey opened in the web mode that enables press kinds only offers none.
  {
    // Mode 1 with only press kinds enabled leaves no template, so AfterOpen throws instead of
    // returning.
    TPressWizSurvey F({2, "pressReadership, pressMediaPlan"}, 1);
    EXPECT_THROW(F.S.AfterOpen(), EPelNoValidWizards);
  }
  // On the desktop it collects their parameters.
  {
    // Kinds 26 and 30 together bring in the questions, prices, insertions and optimiser parameters
    // checked below.
    TPressWizSurvey F({2, "pressMediaPlanOpt, pressStructure"});
    ASSERT_TRUE(F.S.AfterOpen());
    EXPECT_EQ(Kinds(*PelWizList(F.S)), (std::vector<int>{26, 30}));
    // AfterOpen collects the parameters of the offered templates into the survey's own ParList.
    const std::vector<std::string> Collected = ParClasses(*F.S.ParList);
    for (const char* C : {"TPelParPressTitles", "TPelParDefQuestions", "TPelParPressInds",
                          "TPelParPrices", "TPelParInsertsPress", "TPelParDefOpt"})
      EXPECT_NE(std::find(Collected.begin(), Collected.end(), C), Collected.end()) << C;
  }
}

TEST(WizPress, ParametersStatisticsAndIconOfEachKind) {
  // Pars lists the parameter classes after TPelParWaves, which 219 puts first. Stats is the
  // StatIDs text: identifiers, then " margins " and "CR" for the kinds that have it. MediaPlan
  // marks kinds 28 to 30.
  struct TCase {
    int Kind, Icon;
    std::vector<std::string> Pars;  // after the waves parameter
    std::string Stats;
    bool MediaPlan;
  } Cases[] = {
      {20,
       7,
       {"TPelParGroups", "TPelParPressTitles", "TPelParPressInds", "TPelParStats"},
       "indLayer,cntW,est margins ",
       false},
      {21,
       7,
       {"TPelParGroups", "TPelParPressTitles", "TPelParPressInds", "TPelParStats"},
       "indLayer,cntW,est margins ",
       false},
      {22,
       9,
       {"TPelParGroups", "TPelParGroups", "TPelParPressTitles", "TPelParPressInds", "TPelParStats"},
       "indCol,cntW,est,index margins CR",
       false},
      {23,
       9,
       {"TPelParGroups", "TPelParPressTitles", "TPelParPressInds", "TPelParStats"},
       "indCol,cntW,est,index margins CR",
       false},
      {24,
       8,
       {"TPelParGroups", "TPelParPressTitles", "TPelParPressInds", "TPelParStats"},
       "indCol,cntW,est,index margins CR",
       false},
      {25,
       10,
       {"TPelParGroups", "TPelParPressTitles", "TPelParPressInds", "TPelParStats"},
       "indRow,indCol,cntW,est margins CR",
       false},
      {26,
       11,
       {"TPelParGroups", "TPelParPressTitles", "TPelParDefQuestions", "TPelParPressInds",
        "TPelParStats"},
       "indCol,indRow,cntW,est,index margins CR",
       false},
      {27,
       11,
       {"TPelParGroups", "TPelParPressTitles", "TPelParDefQuestions", "TPelParPressInds",
        "TPelParStats"},
       "indRow,indCol,cntW,est,index margins CR",
       false},
      {28,
       12,
       {"TPelParGroups", "TPelParPressTitles", "TPelParPrices", "TPelParPressInds", "TPelParStats"},
       "indLayer margins ",
       true},
      {29,
       13,
       {"TPelParGroups", "TPelParPressTitles", "TPelParPrices", "TPelParInsertsPress",
        "TPelParPressInds", "TPelParStats"},
       "indLayer margins ",
       true},
      {30,
       14,
       {"TPelParGroups", "TPelParPressTitles", "TPelParPrices", "TPelParInsertsPress",
        "TPelParPressInds", "TPelParStats", "TPelParDefOpt"},
       "indLayer margins ",
       true},
  };
  // Version 6 and hrcBase make the readership kinds' statistics hide empty lines (HideRowsCols 1).
  // The media plans set it back to 0 (checked at 225).
  TPressWizSurvey F;
  // A survey file that asks to hide the empty lines by their bases.
  F.S.IsVersion6File = true;
  F.S.Info->HideRowsCols = hrcBase;
  TPelWizList L = F.List();
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Kind);
    // FindKind gives null for a kind the list does not offer, and the ASSERT ends that case.
    TPelWiz* W = L.FindKind(C.Kind);
    ASSERT_NE(W, nullptr);
    EXPECT_EQ(W->GetIconNumber(), C.Icon);
    std::vector<std::string> Pars = C.Pars;
    Pars.insert(Pars.begin(), "TPelParWaves");
    EXPECT_EQ(ParClasses(*W->ParList), Pars);
    EXPECT_EQ(StatIDs(*W->ParList), C.Stats);
    // The user never steps through the statistics; the media plans show empty lines.
    const auto* Stats = FindPar<TPelParStats>(*W->ParList);
    EXPECT_TRUE(Stats->NotAsked);
    EXPECT_EQ(Stats->HideRowsCols, C.MediaPlan ? 0 : 1);
    // Only the optimiser chooses the insertions itself.
    for (int I = 0; I < W->ParList->Count(); ++I) {
      const TPelPar* P = W->ParList->GetItem(I);
      if (P != Stats) {
        EXPECT_EQ(P->NotAsked, C.Kind == 30 && P->IsExactly<TPelParInsertsPress>())
            << P->ClassName();
      }
    }
    EXPECT_EQ(W->GetFamilyCaption(),
              C.MediaPlan ? "Press media-plan" : "Press readership analyses");
  }
  // Several target groups in the pane for several; two groups each in the simple one.
  EXPECT_EQ(FindPar<TPelParGroups>(*L.FindKind(23)->ParList)->GetPaneVariant(), 1);
  // Kind 22 has two groups parameters; index 1 picks the second, and it uses pane variant 0.
  EXPECT_EQ(FindPar<TPelParGroups>(*L.FindKind(22)->ParList, 1)->GetPaneVariant(), 0);
  // The readership kinds leave the indicators to the user; the media plans choose them, the
  // indicators the survey lacks (here "cpmr") left out.
  EXPECT_EQ(FindPar<TPelParPressInds>(*L.FindKind(20)->ParList)->SubParCount(), 0);
  // The order is the template's own: neither the survey's list order nor alphabetical.
  EXPECT_EQ(IndIDs(*L.FindKind(28)->ParList),
            (std::vector<std::string>{"cpi", "coi", "cppg", "cppr", "cpmg", "grp", "reach"}));
  for (int K : {29, 30})
    EXPECT_EQ(IndIDs(*L.FindKind(K)->ParList),
              (std::vector<std::string>{"noi", "cpi", "coi", "ar", "grp", "af", "reach"}))
        << K;
  // A copy is a template of its own.
  auto Copy = CopyOf(*L.FindKind(30));
  EXPECT_EQ(Copy->Kind(), 30);
  EXPECT_EQ(ParClasses(*Copy->ParList), ParClasses(*L.FindKind(30)->ParList));
  EXPECT_EQ(IndIDs(*Copy->ParList), IndIDs(*L.FindKind(30)->ParList));
}

// Builds its own survey, with the single indicator "tom" and only the pressPrices kind (28), which
// chooses none of its media-plan indicators.
TEST(WizPress, AMediaPlanWithoutAnyOfItsIndicatorsKeepsAnEmptySelection) {
  TParSurveyOptions P;
  TSwPressSection S;
  S.Root.Objects = {SwCodedObject("a", "Alpha", 1)};
  S.HasIndicators = true;
  S.Indicators = {Ind("tom", "")};
  P.Sections = PressSectionText(S);
  std::string D = ParDefinition(P);
  // 18 is the length of "wizards = table1d;".
  D.replace(D.find("wizards = table1d;"), 18, "wizards = pressPrices;");
  TSwSurveyRecset Resp{"resp", {}};
  for (int W = 0; W < P.Waves; ++W)
    Resp.Waves.push_back(
        Wave({{"sex", {1, 2}}, {"age", {20, 30}}, {"freq_tv", {1, 2}}, {"freq_radio", {2, 1}}}));
  TEnglishSession English;
  TOpened<> Opened(SurveyFileBytes(D, {Resp}));
  TPelWizList L(Opened.Survey.get(), Opened.Survey->Info->WizEnabled);
  const auto* Inds = FindPar<TPelParPressInds>(*L.FindKind(28)->ParList);
  // One sub-parameter with no elements, rather than no sub-parameter as the readership kinds have.
  ASSERT_EQ(Inds->SubParCount(), 1);
  EXPECT_EQ(Inds->SubPar(0)->ElemCount(), 0);
}

TEST(WizPress, StatisticKindsTheSurveyDoesNotListAreLeftOut) {
  // The survey's info block lists "indLayer", "cntW" and "index" (its key follows the wizards
  // key): "est", "indRow" and "indCol" are not added.
  TPressWizSurvey F({2, "press; stdStats = indLayer, cntW, index"});
  ASSERT_TRUE(F.S.AfterOpen());
  const TPelWizList& L = *PelWizList(F.S);
  const std::map<int, std::string> Stats{
      {20, "indLayer,cntW margins "}, {21, "indLayer,cntW margins "}, {22, "cntW,index margins CR"},
      {23, "cntW,index margins CR"},  {24, "cntW,index margins CR"},  {25, "cntW margins CR"},
      {26, "cntW,index margins CR"},  {27, "cntW,index margins CR"},  {28, "indLayer margins "},
      {29, "indLayer margins "},      {30, "indLayer margins "},
  };
  // Pruning the statistics removes no kind: all eleven are still offered.
  ASSERT_EQ(L.Count(), static_cast<int>(Stats.size()));
  for (int I = 0; I < L.Count(); ++I) {
    const TPelWiz& W = *L.GetItem(I);
    EXPECT_EQ(StatIDs(*W.ParList), Stats.at(W.Kind())) << W.Kind();
  }
}

// ---- Texts

TEST(WizPress, NamesCaptionsAndDescriptionsInBothLanguages) {
  TPressWizSurvey F;
  TPelWizList L = F.List();
  struct TCase {
    int Kind;
    // Both texts are UTF-8 literals, passed through Cp1250 before comparing with what the template
    // returns.
    const char* Name[2];         // English, Polish (UTF-8)
    const char* Description[2];  // their beginnings
  } Cases[] = {
      {20,
       {"Readership", "Czytelnictwo"},
       {"Displays the readership of titles according to the selected indicators.\r\n\r\nTitles "
        "are sorted alphabetically.",
        "Przedstawia czytelnictwo pism według wybranych wskaźników.\r\n\r\nPisma"}},
      {21, {"Ranking", "Ranking"}, {"Displays the ranking of titles", "Przedstawia ranking"}},
      {22,
       {"Compare two target groups", "Porównanie dwóch grup docelowych"},
       {"Compares readership results of two target groups.", "Porównuje czytelnictwo pism"}},
      {23,
       {"Compare target groups", "Porównanie grup docelowych"},
       {"Compares readership results in two or more", "Porównuje czytelnictwo pism w dwóch lub"}},
      {24,
       {"Compare waves", "Porównanie fal"},
       {"Calculates a cross-tab of selected titles by waves", "Przedstawia zmiany czytelnictwa"}},
      {25,
       {"Coreadership", "Współczytelnictwo"},
       {"Displays the coreadership of selected titles.", "Przedstawia współczytelnictwo"}},
      {26,
       {"Structure", "Struktura"},
       {"Displays the structure of readers", "Przedstawia strukturę czytelników"}},
      {27,
       {"Readership x questions", "Czytelnictwo przez pytania"},
       {"Displays the readership in groups", "Przedstawia czytelnictwo pism za pomocą"}},
      {28,
       {"Price analysis", "Analiza cenowa"},
       {"Compares price indicators between titles", "Porównuje wskaźniki cenowe"}},
      {29, {"Media-plan", "Media-plan"}, {"Press media-plan.\r\n\r\n", "Media-plan prasowy."}},
      {30,
       {"Media-plan optimizer", "Optymalizator media-planów"},
       {"Press media-plan optimizer.", "Optymalizator media-planów prasowych."}},
  };
  auto Check = [&](int Lang) {
    for (const TCase& C : Cases) {
      SCOPED_TRACE(C.Kind);
      const TPelWiz* W = L.FindKind(C.Kind);
      EXPECT_EQ(W->GetTranslatedName(), Cp1250(C.Name[Lang]));
      const std::string Start = Cp1250(C.Description[Lang]);
      // Only the beginning of each description is compared, as long as the expected text.
      EXPECT_EQ(W->GetDescription().substr(0, Start.size()), Start);
    }
  };
  // English comes from the TEnglishSession of the fixture.
  Check(0);
  // Whole descriptions: their line breaks, the other language left out.
  EXPECT_EQ(L.FindKind(21)->GetDescription(),
            "Displays the ranking of titles by the selected indicators.\r\n\r\nTitles are sorted "
            "by the first indicator's value.");
  EXPECT_EQ(L.FindKind(30)->GetDescription(),
            "Press media-plan optimizer.\r\n\r\nThis analysis automatically searches for "
            "media-plans that meet entered constraints (e.g. budget or minimum total reach). "
            "Constraints may be defined for all titles and groups of titles, for indicators that "
            "depend on the number of insertions. Optimization (minimization as well as "
            "maximization) can be run for one or more indicators.");
  {
    // Polish is in force while Binding lives. The English checks above run before it is created.
    auto Polish = New<TOrvLangManager>("plk");
    TLangManagerBinding Binding(Polish.get());
    Check(1);
    EXPECT_EQ(L.FindKind(20)->GetFamilyCaption(), Cp1250("Analizy czytelnictwa prasy"));
    EXPECT_EQ(L.FindKind(29)->GetFamilyCaption(), Cp1250("Media-plan prasowy"));
    EXPECT_EQ(L.FindKind(21)->GetDescription(),
              Cp1250("Przedstawia ranking tytułów według wybranych wskaźników.\r\n\r\nPisma "
                     "sortowane są po wartości pierwszego wskaźnika."));
    EXPECT_EQ(L.FindKind(25)->GetDescription(),
              Cp1250("Przedstawia współczytelnictwo wybranych tytułów.\r\n\r\nWyniki zostaną "
                     "przedstawione w tabeli dwuwymiarowej z pismami umieszczonymi zarówno w "
                     "wierszach, jak i w kolumnach. Procentowanie do pism w wierszach (więc wyniki "
                     "pokazują czytelnictwo pism w kolumnach wśród czytelników poszczególnych pism "
                     "w wierszach)."));
  }
}

// ---- New analyses

struct TPressAnalysisSurvey {
  // L is initialised from F, so F must stay declared first.
  TPressWizSurvey F;
  TPelWizList L{F.List()};
};

// A new analysis built from a press template whose titles (in this order), indicators,
// target groups, waves and questions were chosen.
struct TPressAnalysis : TPressAnalysisSurvey, TTemplateAnalysis {
  // Base classes are built in the order they are listed, so TPressAnalysisSurvey's F and L exist
  // before TTemplateAnalysis receives them.
  TPressAnalysis() : TTemplateAnalysis(F.S, L) {}

  // The titles become one sub-parameter in the order given; the default c, a, b shows as Gamma,
  // Alpha, Beta. Indicators are added only when the template has none, which is true of the
  // readership kinds only. Kinds with a questions parameter get "sex".
  TPelWiz& Wiz(int Kind, const std::vector<std::string>& Titles = {"c", "a", "b"}) {
    TPelWiz* W = &TTemplateAnalysis::Wiz(Kind);
    auto* T = FindPar<TPelParPressTitles>(*W->ParList);
    // Clearing first makes the chosen titles the only sub-parameter, whatever the template held.
    T->SubPars->Clear();
    TPelSubPar* Sub = T->AddSubPar(T->NewSubPar(nullptr));
    for (const std::string& ID : Titles)
      Sub->Elems->Add(std::make_unique<TPelSubElemPressTitle>(F.Title(ID)));
    auto* I = FindPar<TPelParPressInds>(*W->ParList);
    if (I->SubParCount() == 0) {
      TPelSubPar* Inds = I->AddSubPar(I->NewSubPar(nullptr));
      // An indicator that does not count days: one line per title.
      Inds->Elems->Add(Inds->CreateElemFromCode("tom"));
    }
    if (auto* Q = FindPar<TPelParDefQuestions>(*W->ParList))
      Q->Questions = {F.S.Data->FindQuestion("sex", false)};
    return *W;
  }
  // Two sub-parameters, one wave each.
  void AddWaves(TPelWiz& W) {
    Choose<TPelParWaves>(W, "def subpar list = w1; end; def subpar list = w2; end; end;");
  }
};

// The classes of an axis's parameters, in order.
std::vector<std::string> Axis(const TPelParList& L) { return ParClasses(L); }

TEST(WizPressAnalysis, EachReadershipKindLaysOutItsParameters) {
  using V = std::vector<std::string>;
  const std::string Waves = "TPelParWaves", Groups = "TPelParGroups", Titles = "TPelParPressTitles",
                    Inds = "TPelParPressInds", Stats = "TPelParStats",
                    Questions = "TPelParDefQuestions";
  struct TCase {
    int Kind;
    // The parameter classes expected on the layer, column and row axes of the one table.
    V Layers, Cols, Rows;
  } Cases[] = {
      {20, {Waves, Groups, Stats}, {Inds}, {Titles}},
      {21, {Waves, Groups, Stats}, {Inds}, {Titles}},
      {22, {Waves, Inds, Stats}, {Groups}, {Titles}},
      {23, {Waves, Inds, Stats}, {Groups}, {Titles}},
      {24, {Groups, Inds, Stats}, {Waves}, {Titles}},
      {25, {Waves, Groups, Inds, Stats}, {Titles}, {Titles}},
      {26, {Waves, Groups, Inds, Stats}, {Titles}, {Questions}},
      {27, {Waves, Groups, Inds, Stats}, {Titles}, {Questions}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Kind);
    TPressAnalysis N;
    TPelWiz& W = N.Wiz(C.Kind);
    N.AddWaves(W);
    N.AddGroup(W, 0, "sex = male");
    // Only kind 22 has a second groups parameter to fill.
    if (C.Kind == 22) N.AddGroup(W, 1, "sex = female");
    TPelRepElemAnalysis& A = N.Build(W);
    // Each readership kind builds a single table.
    ASSERT_EQ(A.ChildCount(), 1);
    TPelRepElemTable& T = N.Table();
    EXPECT_EQ(Axis(*T.LayerParams), C.Layers);
    EXPECT_EQ(Axis(*T.ColParams), C.Cols);
    EXPECT_EQ(Axis(*T.RowParams), C.Rows);
    // The axes hold the analysis's own parameters.
    for (const TPelParList* L : {T.LayerParams.get(), T.ColParams.get(), T.RowParams.get()})
      for (int I = 0; I < L->Count(); ++I) EXPECT_GE(A.Parameters->IndexOf(L->GetItem(I)), 0);
    // Coreadership reads the titles of the rows against those of the columns.
    if (C.Kind == 25) {
      // The same parameter object serves both axes, not two copies.
      EXPECT_EQ(T.RowParams->GetItem(0), T.ColParams->GetItem(0));
    }
    // Unlike the media plans (544), the readership analyses leave the titles without a sub-total.
    EXPECT_FALSE(FindPar<TPelParPressTitles>(*A.Parameters)->SubTotal);
    EXPECT_TRUE(T.Title.empty());
  }
}

TEST(WizPressAnalysis, TwoTargetGroupsBecomeTheColumnsOfOneParameter) {
  TPressAnalysis N;
  TPelWiz& W = N.Wiz(22);
  N.AddGroup(W, 0, "sex = male");
  N.AddGroup(W, 1, "sex = female");
  TPelRepElemAnalysis& A = N.Build(W);
  // The two groups parameters of the template become one parameter in the analysis, which is also
  // the table's column axis.
  ASSERT_EQ(A.Parameters->CountByClass(TPelParGroups::StaticClass(), true), 1);
  EXPECT_EQ(N.Table().ColParams->GetItem(0), FindPar<TPelParGroups>(*A.Parameters));
  EXPECT_EQ(FindPar<TPelParGroups>(*A.Parameters)->SubParCount(), 2);
  // The template keeps its two parameters for the next analysis.
  EXPECT_EQ(W.ParList->CountByClass(TPelParGroups::StaticClass(), true), 2);
}

// Kind 24 has its waves as the columns and its groups in the layer. Neither is chosen, so the
// columns stay empty and the layer keeps only the indicators and statistics.
TEST(WizPressAnalysis, UnchosenParametersLeaveTheirDimensionsOut) {
  // No waves, no target groups chosen: both are removed as empty and the table lacks them.
  TPressAnalysis N;
  TPelWiz& W = N.Wiz(24);
  TPelRepElemAnalysis& A = N.Build(W);
  EXPECT_EQ(ParClasses(*A.Parameters),
            (std::vector<std::string>{"TPelParPressTitles", "TPelParPressInds", "TPelParStats"}));
  TPelRepElemTable& T = N.Table();
  EXPECT_TRUE(T.ColParams->Empty());
  EXPECT_EQ(Axis(*T.LayerParams), (std::vector<std::string>{"TPelParPressInds", "TPelParStats"}));
}

TEST(WizPressAnalysis, MediaPlansBuildThreeTitledTablesOverTitlesWithTheirSubTotal) {
  using V = std::vector<std::string>;
  const std::string Waves = "TPelParWaves", Groups = "TPelParGroups", Titles = "TPelParPressTitles",
                    Inds = "TPelParPressInds", Stats = "TPelParStats", Prices = "TPelParPrices",
                    Inserts = "TPelParInsertsPress", Opt = "TPelParDefOpt";
  struct TTable {
    const char* Title[2];  // English, Polish (UTF-8)
    V Layers, Cols, Rows;
  };
  struct TCase {
    int Kind;
    std::vector<TTable> Tables;
  } Cases[] = {
      {28,
       {{{"Price-list table", "Tabela cenników"}, {Waves, Groups, Stats, Inds}, {Prices}, {Titles}},
        {{"Price-list comparison", "Porównanie cenników"},
         {Waves, Groups, Stats, Titles},
         {Prices},
         {Inds}},
        {{"Price-list indicators", "Wskaźniki cenników"},
         {Waves, Groups, Prices, Stats},
         {Inds},
         {Titles}}}},
      {29,
       {{{"Media-plan table", "Tabela media-planów"},
         {Waves, Groups, Prices, Inds, Stats},
         {Inserts},
         {Titles}},
        {{"Media-plan comparison", "Porównanie media-planów"},
         {Waves, Groups, Titles, Prices, Stats},
         {Inserts},
         {Inds}},
        {{"Media-plan indicators", "Wskaźniki media-planów"},
         {Waves, Groups, Prices, Inserts, Stats},
         {Inds},
         {Titles}}}},
      {30,
       {{{"Optimization definition", "Definicja optymalizacji"},
         {Waves, Groups, Prices, Inserts, Stats},
         {Opt, Inds},
         {Titles}},
        {{"Media-plan comparison", "Porównanie media-planów"},
         {Waves, Groups, Titles, Prices, Stats},
         {Inserts},
         {Inds}},
        {{"Media-plan table", "Tabela media-planów"},
         {Waves, Groups, Prices, Inds, Stats},
         {Inserts},
         {Titles}}}},
  };
  // Languages form the outer loop, so every kind is built once in English and once in Polish.
  for (int Lang = 0; Lang < 2; ++Lang)
    for (const TCase& C : Cases) {
      SCOPED_TRACE(std::to_string(C.Kind) + (Lang ? " plk" : " enu"));
      TPressAnalysis N;
      // The Polish manager is made in every pass but bound only for Lang 1. The optional gives the
      // binding the scope of the loop body.
      auto Polish = New<TOrvLangManager>("plk");
      std::optional<TLangManagerBinding> Binding;
      if (Lang == 1) Binding.emplace(Polish.get());
      TPelWiz& W = N.Wiz(C.Kind);
      N.AddWaves(W);
      N.AddGroup(W, 0, "sex = male");
      TPelRepElemAnalysis& A = N.Build(W);
      // Each media plan builds three tables; their titles and axes differ by kind and by position.
      ASSERT_EQ(A.ChildCount(), 3);
      // The titles are led by their sub-total, in the analysis only.
      EXPECT_TRUE(FindPar<TPelParPressTitles>(*A.Parameters)->SubTotal);
      EXPECT_FALSE(FindPar<TPelParPressTitles>(*W.ParList)->SubTotal);
      for (int I = 0; I < 3; ++I) {
        SCOPED_TRACE(I);
        const TTable& E = C.Tables[static_cast<size_t>(I)];
        TPelRepElemTable& T = N.Table(I);
        // The titles are set in the language active while building.
        EXPECT_EQ(T.Title, Cp1250(E.Title[Lang]));
        EXPECT_EQ(Axis(*T.LayerParams), E.Layers);
        EXPECT_EQ(Axis(*T.ColParams), E.Cols);
        EXPECT_EQ(Axis(*T.RowParams), E.Rows);
      }
    }
}

// Kind 20 has no target group. Kinds 22 and 23 put their groups in the columns, and their margins
// add an "N =" base line.
TEST(WizPressAnalysis, FinishingSortsTheTitlesOfTheFirstTable) {
  for (int Kind : {20, 22, 23}) {
    SCOPED_TRACE(Kind);
    TPressAnalysis N;
    TPelWiz& W = N.Wiz(Kind);
    if (Kind != 20) {
      N.AddGroup(W, 0, "sex = male");
      if (Kind == 22) N.AddGroup(W, 1, "sex = female");
    }
    TPelRepElemAnalysis& A = N.Build(W);
    TPelRepElemTable& T = N.Table();
    // The table is calculated before its labels are read; finishing works on the calculated table.
    T.Calculate();
    // Building leaves the chosen order; the base line of the margins stays first.
    std::vector<std::string> Chosen{"Gamma", "Alpha", "Beta"}, Sorted{"Alpha", "Beta", "Gamma"};
    if (Kind != 20) {
      Chosen.insert(Chosen.begin(), "N =");
      Sorted.insert(Sorted.begin(), "N =");
    }
    EXPECT_EQ(RowLabels(T), Chosen);
    // Finishing adds one column sort with SortOrder 1. Here it orders the titles alphabetically
    // and keeps the base line first.
    W.FinishAnalysis(A);
    ASSERT_EQ(T.SortParams->ColSorts.Count(), 1);
    EXPECT_EQ(T.SortParams->ColSorts.GetItem(0)->SortOrder, 1);
    EXPECT_EQ(RowLabels(T), Sorted);
  }
}

TEST(WizPressAnalysis, RankingSortsByTheFirstIndicatorsColumnTheLargestFirst) {
  TPressAnalysis N;
  TPelWiz& W = N.Wiz(21);
  TPelRepElemAnalysis& A = N.Build(W);
  TPelRepElemTable& T = N.Table();
  T.Calculate();
  // At least three visible columns are needed, because column 2 is the first indicator's.
  ASSERT_GE(T.VisibleColCount(), 3);
  // Distinct values in the first indicator's column, whatever the cells computed.
  const std::vector<std::string> Shown = RowLabels(T);
  ASSERT_EQ(Shown.size(), 3U);
  // Distinct values are forced so the expected order does not depend on the computed results.
  const double Values[] = {7, 2, 5};  // Gamma, Alpha, Beta
  for (int B = T.FirstDataRow, I = 0; B < T.VisibleRowCount() && I < 3; ++B)
    if (TPelRes* Cell = T.CellAt(2, T.GridRow(B))) Cell->Value = Values[I++];
  W.FinishAnalysis(A);
  ASSERT_EQ(T.SortParams->ColSorts.Count(), 1);
  const TPelSortDataInfo* Key = T.SortParams->ColSorts.GetItem(0);
  EXPECT_EQ(Key->SortOrder, 2);
  EXPECT_EQ(Key->Line, 2);
  EXPECT_EQ(RowLabels(T), (std::vector<std::string>{"Gamma", "Beta", "Alpha"}));
}

// The limit row's texts of the first table, by title and indicator label, for the cells that
// carry a text.
std::map<std::string, std::string> LimitTexts(const TPelRepElemTable& T) {
  // Keys are "row label/column header", taken from column 1 and from the row just above the data.
  std::map<std::string, std::string> M;
  for (int C = T.FirstDataCol; C < T.ColCount; ++C)
    for (int R = T.FirstDataRow; R < T.RowCount; ++R) {
      const TPelRes* Cell = T.CellAt(C, R);
      // Only cells for which PelOptLimitItem gives 1 and that show a non-empty text are collected.
      if (Cell && PelOptLimitItem(*Cell) == 1 && !T.TextAt(C, R).empty())
        M[T.TextAt(1, R) + "/" + T.TextAt(C, T.FirstDataRow - 1)] = T.TextAt(C, R);
    }
  return M;
}

TEST(WizPressAnalysis, TheOptimiserLabelsItsLimitsOnce) {
  // Reach and Budget go into the optimiser parameter before finishing. Labels are the texts
  // finishing is expected to set, on top of those the calculated table already shows.
  struct TCase {
    double Reach, Budget;
    bool Polish;
    std::map<std::string, std::string> Labels;
  } Cases[] = {
      {0.5, -1, false, {{"Sub-total/coi name", "min"}, {"Sub-total/reach name", ">= 0.5"}}},
      // The reach target wins over the budget.
      {0.5, 2000, false, {{"Sub-total/coi name", "min"}, {"Sub-total/reach name", ">= 0.5"}}},
      {-1, 2000, false, {{"Sub-total/reach name", "max"}, {"Sub-total/coi name", "<= 2000"}}},
      {0, 1.25, true, {{"Podsumowanie/reach name", "max"}, {"Podsumowanie/coi name", "<= 1,25"}}},
      {0, 0, false, {}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::to_string(C.Reach) + " " + std::to_string(C.Budget));
    TPressAnalysis N;
    auto Polish = New<TOrvLangManager>("plk");
    // This makes the bound Polish manager print decimal commas, as the "1,25" case expects.
    Polish->SetSeparatorsByLanguage(true);
    std::optional<TLangManagerBinding> Binding;
    if (C.Polish) Binding.emplace(Polish.get());
    TPelWiz& W = N.Wiz(30);
    TPelRepElemAnalysis& A = N.Build(W);
    TPelRepElemTable& T = N.Table();
    T.Calculate();
    // The texts before finishing are the baseline: every other cell must keep its text after
    // finishing.
    std::map<std::string, std::string> Before = LimitTexts(T);
    auto* Opt = FindPar<TPelParDefOpt>(*A.Parameters);
    Opt->ReachTarget = C.Reach;
    Opt->Budget = C.Budget;
    W.FinishAnalysis(A);
    std::map<std::string, std::string> Expected = Before;
    for (const auto& [Where, Text] : C.Labels) Expected[Where] = Text;
    EXPECT_EQ(LimitTexts(T), Expected);
    // The other tables are left as they were.
    EXPECT_FALSE(N.Table(1).Calculated);
  }
}

}  // namespace
}  // namespace quin::test
