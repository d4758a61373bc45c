// The radio and TV templates: which kinds a survey offers, the parameters each kind asks for,
// the tables it lays them out in, its finishing sorts, its texts, and the values of the tables
// of a few kinds checked against plain sums over the listening and viewing data.
#include "reports/pelwizradio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>

#include "analysis/media/pelresradio.h"
#include "analysis/media/pelrestv.h"
#include "analysis/pelgroup.h"
#include "analysis/pelinserts.h"
#include "analysis/pelpargroups.h"
#include "analysis/pelparquestions.h"
#include "analysis/pelparradio.h"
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
#include "surveykit/gimradio.h"
#include "surveykit/gimstat.h"
#include "surveykit/merenviron.h"
#include "surveykit/mertv.h"
#include "tests/analysis/radiopar_fixture.h"
#include "tests/reports/table_layers.h"
#include "tests/reports/wiz_fixture.h"

namespace quin::test {
namespace {

// A question over the radio diary day, and one over the TV respondents' identifiers: the
// target groups and the questions of the templates.
const std::string kRadioQuestion =
    "  def question id = dq; name = \"Diary day\";\r\n"
    "    def responseList column = day;\r\n"
    "      def response id = mon; name = \"Monday\"; code = 1; end;\r\n"
    "      def response id = tue; name = \"Tuesday\"; code = 2; end;\r\n"
    "      def response id = wed; name = \"Wednesday\"; code = 3; end;\r\n"
    "    end;\r\n"
    "  end;\r\n";
const std::string kTVQuestion =
    "  def question id = who; name = \"Who\";\r\n"
    "    def responseList column = id;\r\n"
    "      def response id = one; name = \"First\"; code = 1; end;\r\n"
    "      def response id = two; name = \"Second\"; code = 2; end;\r\n"
    "      def response id = three; name = \"Third\"; code = 3; end;\r\n"
    "    end;\r\n"
    "  end;\r\n";

// The radio survey of the fixture has two waves, the TV survey one.
struct TRtvSurvey {
  TEnglishSession English;
  TOpened<> Opened;
  TPelSurvey& S;
  bool Radio;
  TRtvSurvey(bool ARadio, const std::string& Wizards, int Mode = 0, const TTVViewing& TV = {})
      : Opened(ARadio ? RadioParSurveyBytes({}, Wizards, kRadioQuestion)
                      : TVParSurveyBytes(TV, Wizards, kTVQuestion)),
        S(*Opened.Survey),
        Radio(ARadio) {
    S.Mode = static_cast<uint8_t>(Mode);
  }
  TPelWizList List() { return TPelWizList(&S, S.Info->WizEnabled); }
};

std::vector<int> Range(int From, int To) {
  std::vector<int> V;
  for (int K = From; K <= To; ++K) V.push_back(K);
  return V;
}

TEST(WizRadioTV, OfferedOnlyForASurveyWithTheirMediumOnTheDesktop) {
  // The radio survey: every radio kind, comparing its two waves among them.
  {
    TRtvSurvey F(true, "radio, tv, table1d");
    TPelWizList L = F.List();
    std::vector<int> Expected = Range(7, 19);
    Expected.push_back(0);
    EXPECT_EQ(Kinds(L), Expected);
    for (int I = 0; I < L.Count(); ++I) {
      const TPelWiz* W = L.GetItem(I);
      SCOPED_TRACE(W->Kind());
      EXPECT_TRUE(W->AcceptsMode(0));
      EXPECT_EQ(W->AcceptsMode(1), W->Kind() == 0);
      EXPECT_EQ(W->NeedsSeveralWaves(), W->Kind() == 9);
      // Two waves to choose from.
      EXPECT_GE(W->ParList->IndexOfClass(TPelParWaves::StaticClass()), 0);
    }
    // The web mode drops every radio kind.
    L.DropRejected(1);
    EXPECT_EQ(Kinds(L), (std::vector<int>{0}));
  }
  // The TV survey of one wave: no comparing of waves, and no waves parameter.
  {
    TRtvSurvey F(false, "radio, tv, table1d");
    TPelWizList L = F.List();
    std::vector<int> Expected = Range(31, 41);
    Expected.erase(std::find(Expected.begin(), Expected.end(), 33));
    Expected.push_back(0);
    EXPECT_EQ(Kinds(L), Expected);
    for (int I = 0; I < L.Count(); ++I) {
      const TPelWiz* W = L.GetItem(I);
      SCOPED_TRACE(W->Kind());
      EXPECT_EQ(W->AcceptsMode(1), W->Kind() == 0);
      EXPECT_LT(W->ParList->IndexOfClass(TPelParWaves::StaticClass()), 0);
    }
    ASSERT_NE(FindWizClass(33), nullptr);
    EXPECT_TRUE(FindWizClass(33)->NeedsSeveralWaves());
    L.DropRejected(1);
    EXPECT_EQ(Kinds(L), (std::vector<int>{0}));
  }
  // Only the kinds enabled, only for the medium the survey has.
  {
    TRtvSurvey F(true, "tvAudience, radioMediaPlan, radioQs");
    EXPECT_EQ(Kinds(F.List()), (std::vector<int>{16, 19}));
  }
  {
    TRtvSurvey F(false, "tvCmpWaves, radioAudience");
    EXPECT_THROW(F.List(), EPelNoValidWizards);
  }
  // A survey opened in the web mode that enables radio kinds only offers none.
  {
    TRtvSurvey F(true, "radio", 1);
    EXPECT_THROW(F.S.AfterOpen(), EPelNoValidWizards);
  }
  // On the desktop it collects their parameters.
  {
    TRtvSurvey F(true, "radioMediaPlan, radioStructure");
    ASSERT_TRUE(F.S.AfterOpen());
    EXPECT_EQ(Kinds(*PelWizList(F.S)), (std::vector<int>{13, 19}));
    const std::vector<std::string> Collected = ParClasses(*F.S.ParList);
    for (const char* C : {"TPelParRadioStations", "TPelParDefQuestions", "TPelParRadioInds",
                          "TPelParRadioDays", "TPelParRadioQs", "TPelParInsertsRadio"})
      EXPECT_NE(std::find(Collected.begin(), Collected.end(), C), Collected.end()) << C;
  }
}

TEST(WizRadioTV, ParametersStatisticsAndIconOfEachKind) {
  const std::string RSt = "TPelParRadioStations", RInd = "TPelParRadioInds",
                    TSt = "TPelParTVStations", TInd = "TPelParTVInds", G = "TPelParGroups",
                    Q = "TPelParDefQuestions";
  struct TCase {
    int Kind, Icon;
    std::vector<std::string> Pars;  // after the waves parameter, statistics last
    std::string Stat;
  } Cases[] = {
      {7, 22, {G, RSt, RInd}, "indLayer"},
      {8, 22, {G, RSt, RInd}, "indLayer"},
      {9, 24, {G, RSt, RInd}, "indCol"},
      {10, 25, {G, G, RSt, RInd}, "indCol"},
      {11, 25, {G, RSt, RInd}, "indCol"},
      {12, 23, {G, RSt, RInd}, "indRow"},
      {13, 27, {G, RSt, Q, RInd}, "indCol"},
      {14, 27, {G, RSt, Q, RInd}, "indRow"},
      {15, 24, {G, RSt, "TPelParRadioDays", RInd}, "indRow"},
      {16, 26, {G, RSt, "TPelParRadioQs", RInd}, "indRow"},
      {17, 27, {G, RSt, "TPelParRadioPlaces", RInd}, "indRow"},
      {18, 27, {G, RSt, "TPelParRadioSources", RInd}, "indRow"},
      {19,
       6,
       {G, RSt, "TPelParRadioDays", "TPelParRadioQs", "TPelParInsertsRadio", RInd},
       "indRow"},
      {31, 21, {G, TSt, TInd}, "indLayer"},
      {32, 21, {G, TSt, TInd}, "indLayer"},
      {33, 17, {G, TSt, TInd}, "indCol"},
      {34, 18, {G, G, TSt, TInd}, "indCol"},
      {35, 18, {G, TSt, TInd}, "indCol"},
      {36, 16, {G, TSt, TInd}, "indRow"},
      {37, 20, {G, TSt, Q, TInd}, "indCol"},
      {38, 20, {G, TSt, Q, TInd}, "indRow"},
      {39, 17, {G, TSt, "TPelParTVDays", TInd}, "indLayer"},
      {40, 19, {G, TSt, "TPelParTVQs", TInd}, "indLayer"},
      {41, 19, {G, TSt, "TPelParTVDays", "TPelParTVQs", TInd}, "indLayer"},
  };
  TRtvSurvey Radio(true, "radio");
  TRtvSurvey TV(false, "tv");
  TPelWizList RL = Radio.List(), TL = TV.List();
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Kind);
    const bool IsRadio = C.Kind < 20;
    std::unique_ptr<TPelWiz> Made;
    TPelWiz* W = (IsRadio ? RL : TL).FindKind(C.Kind);
    if (!W) {
      // Comparing waves is not offered for the TV survey of one wave; its class builds alike.
      Made = FindWizClass(C.Kind)->Create(&TV.S);
      W = Made.get();
    }
    ASSERT_NE(W, nullptr);
    EXPECT_EQ(W->GetIconNumber(), C.Icon);
    std::vector<std::string> Pars = C.Pars;
    if (IsRadio) Pars.insert(Pars.begin(), "TPelParWaves");
    Pars.emplace_back("TPelParStats");
    EXPECT_EQ(ParClasses(*W->ParList), Pars);
    // One statistic, no margins, and the user never steps through it.
    EXPECT_EQ(StatIDs(*W->ParList), C.Stat + " margins ");
    const auto* Stats = FindPar<TPelParStats>(*W->ParList);
    for (int I = 0; I < W->ParList->Count(); ++I)
      EXPECT_EQ(W->ParList->GetItem(I)->NotAsked, W->ParList->GetItem(I) == Stats)
          << W->ParList->GetItem(I)->ClassName();
    EXPECT_EQ(W->GetFamilyCaption(), IsRadio ? "Radio audience analyses" : "TV audience analyses");
  }
  // Several target groups in the pane for several; two groups each in the simple one.
  for (auto [L, Many, Two] : {std::tuple{&RL, 11, 10}, std::tuple{&TL, 35, 34}}) {
    EXPECT_EQ(FindPar<TPelParGroups>(*L->FindKind(Many)->ParList)->GetPaneVariant(), 1);
    EXPECT_EQ(FindPar<TPelParGroups>(*L->FindKind(Two)->ParList, 0)->GetPaneVariant(), 0);
    EXPECT_EQ(FindPar<TPelParGroups>(*L->FindKind(Two)->ParList, 1)->GetPaneVariant(), 0);
  }
  // A copy is a template of its own.
  auto Copy = CopyOf(*RL.FindKind(19));
  EXPECT_EQ(Copy->Kind(), 19);
  EXPECT_EQ(ParClasses(*Copy->ParList), ParClasses(*RL.FindKind(19)->ParList));
  EXPECT_NE(Copy->ParList->GetItem(0), RL.FindKind(19)->ParList->GetItem(0));
}

TEST(WizRadioTV, StatisticKindsTheSurveyDoesNotListAreLeftOut) {
  // The survey's info block lists "indLayer" and "cntW" (its key follows the wizards key).
  for (const bool Radio : {true, false}) {
    SCOPED_TRACE(Radio);
    TRtvSurvey F(Radio, std::string(Radio ? "radio" : "tv") + "; stdStats = indLayer, cntW");
    ASSERT_TRUE(F.S.AfterOpen());
    const TPelWizList& L = *PelWizList(F.S);
    ASSERT_EQ(L.Count(), Radio ? 13 : 10);
    for (int I = 0; I < L.Count(); ++I) {
      const TPelWiz& W = *L.GetItem(I);
      SCOPED_TRACE(W.Kind());
      // The audience, ranking and TV by-time kinds ask for "indLayer"; the others for
      // "indRow" or "indCol", which the survey lacks: their statistics stay empty.
      const bool Layer =
          W.Kind() == 7 || W.Kind() == 8 || W.Kind() == 31 || W.Kind() == 32 || W.Kind() >= 39;
      EXPECT_EQ(StatIDs(*W.ParList), Layer ? "indLayer margins " : " margins ");
    }
  }
}

// ---- Texts

TEST(WizRadioTV, NamesCaptionsAndDescriptionsInBothLanguages) {
  TRtvSurvey Radio(true, "radio");
  TRtvSurvey TV(false, "tv");
  TPelWizList RL = Radio.List(), TL = TV.List();
  struct TCase {
    int Kind;
    const char* Name[2];         // English, Polish (UTF-8)
    const char* Description[2];  // their beginnings
  } Cases[] = {
      {7,
       {"Audience", "Słuchalność"},
       {"Displays the audience of stations according to the selected indicators.\r\n\r\n"
        "Stations are sorted alphabetically.",
        "Przedstawia słuchalność stacji według wybranych wskaźników.\r\n\r\nStacje"}},
      {8, {"Ranking", "Ranking"}, {"Displays the ranking of stations", "Przedstawia ranking"}},
      {9,
       {"Compare waves", "Porównanie fal"},
       {"Calculates a cross-tab of selected stations by waves",
        "Oblicza przecięcia wybranych stacji"}},
      {10,
       {"Compare two target groups", "Porównanie dwóch grup docelowych"},
       {"Compares audience results in two target groups.",
        "Porównuje słuchalność stacji w "
        "dwóch"}},
      {11,
       {"Compare target groups", "Porównanie grup docelowych"},
       {"Compares audience results in two or more", "Porównuje słuchalność stacji w dwóch lub"}},
      {12,
       {"Colistening", "Współsłuchalność"},
       {"Displays the audience of selected pairs of stations.",
        "Przedstawia współsłuchalność wybranych stacji."}},
      {13,
       {"Structure", "Struktura"},
       {"Displays the structure of the audience", "Przedstawia strukturę słuchaczy"}},
      {14,
       {"Audience x questions", "Słuchalność przez pytania"},
       {"Displays audience results in groups", "Przedstawia słuchalność stacji za pomocą"}},
      {15,
       {"Audience by days of the week", "Słuchalność w dniach tygodnia"},
       {"Displays the stations' audiences by selected days",
        "Przedstawia słuchalność stacji w "
        "wybranych dniach"}},
      {16,
       {"Listening by quarters", "Słuchalność w kwadransach"},
       {"Displays the stations' audiences by selected periods",
        "Przedstawia słuchalność "
        "stacji w wybranych porach"}},
      {17,
       {"Listening by places", "Miejsca słuchania"},
       {"Displays the stations' audiences by places",
        "Przedstawia słuchalność stacji po "
        "miejscach"}},
      {18,
       {"Signal sources", "Źródła sygnału"},
       {"Displays the stations' audiences by sources",
        "Przedstawia słuchalność stacji po "
        "źródłach"}},
      {19, {"Media-plan", "Media-plan"}, {"Radio media-plan.", "Media-plan radiowy."}},
      {31,
       {"Audience", "Oglądalność"},
       {"Displays the audience of stations", "Przedstawia oglądalność stacji według"}},
      {32, {"Ranking", "Ranking"}, {"Displays the ranking of stations", "Przedstawia ranking"}},
      {34,
       {"Compare two target groups", "Porównanie dwóch grup docelowych"},
       {"Compares audience results in two target groups.",
        "Porównuje oglądalność stacji w "
        "dwóch"}},
      {35,
       {"Compare target groups", "Porównanie grup docelowych"},
       {"Compares audience results in two or more", "Porównuje oglądalność stacji w dwóch lub"}},
      {36,
       {"Coviewing", "Współoglądalność"},
       {"Displays the audience of selected pairs of stations.",
        "Przedstawia współoglądalność wybranych stacji."}},
      {37,
       {"Structure", "Struktura"},
       {"Displays the structure of the audience", "Przedstawia strukturę widzów"}},
      {38,
       {"Audience x questions", "Oglądalność przez pytania"},
       {"Displays audience results in groups", "Przedstawia oglądalność stacji za pomocą"}},
      {39,
       {"Audience by days of the week", "Oglądalność w dniach tygodnia"},
       {"Displays the stations' audiences by selected days of the week.",
        "Przedstawia oglądalność stacji w wybranych dniach tygodnia."}},
      {40,
       {"Audience by quarters", "Oglądalność w kwadransach"},
       {"Displays the stations' audiences by selected periods of the day.",
        "Przedstawia oglądalność stacji w wybranych porach dnia."}},
      {41,
       {"Audience by days and quarters", "Oglądalność po dniach i w kwadransach"},
       {"Displays the stations' audiences by selected days and periods",
        "Przedstawia oglądalność stacji w wybranych dniach i"}},
  };
  auto Check = [&](int Lang) {
    for (const TCase& C : Cases) {
      SCOPED_TRACE(C.Kind);
      const TPelWiz* W = (C.Kind < 20 ? RL : TL).FindKind(C.Kind);
      ASSERT_NE(W, nullptr);
      EXPECT_EQ(W->GetTranslatedName(), Cp1250(C.Name[Lang]));
      const std::string Start = Cp1250(C.Description[Lang]);
      EXPECT_EQ(W->GetDescription().substr(0, Start.size()), Start);
    }
  };
  Check(0);
  // Whole descriptions: their line breaks, the other language left out.
  EXPECT_EQ(RL.FindKind(9)->GetDescription(),
            "Calculates a cross-tab of selected stations by waves of the survey.\r\n\r\nThe "
            "results will be presented in a table, in which waves will be placed in columns, and "
            "in rows - the selected stations. Thus you can, for instance, analyze trends in radio "
            "audience.");
  EXPECT_EQ(TL.FindKind(36)->GetDescription(),
            "Displays the audience of selected pairs of stations.");
  {
    auto Polish = New<TOrvLangManager>("plk");
    TLangManagerBinding Binding(Polish.get());
    Check(1);
    EXPECT_EQ(RL.FindKind(7)->GetFamilyCaption(), Cp1250("Analizy słuchalności radia"));
    EXPECT_EQ(TL.FindKind(31)->GetFamilyCaption(), Cp1250("Analizy oglądalności TV"));
    EXPECT_EQ(TL.FindKind(35)->GetDescription(),
              Cp1250("Porównuje oglądalność stacji w dwóch lub większej liczbie grup "
                     "docelowych.\r\n\r\nWyniki przedstawione zostaną w tabeli dwuwymiarowej z "
                     "grupami w kolumnach, a wybranymi stacjami w wierszach. Do zdefiniowania "
                     "wielu grup będzie służyć okno dialogowe złożonej edycji parametru.\r\n"
                     "Stacje sortowane są alfabetycznie."));
  }
}

// ---- New analyses

struct TRtvAnalysisSurvey {
  TRtvSurvey F;
  TPelWizList L;
  TRtvAnalysisSurvey(bool Radio, const TTVViewing& TV)
      : F(Radio, Radio ? "radio" : "tv", 0, TV), L(F.List()) {}
};

// A new analysis built from a radio or TV template whose parameters were chosen.
struct TRtvAnalysis : TRtvAnalysisSurvey, TTemplateAnalysis {
  explicit TRtvAnalysis(bool Radio, const TTVViewing& TV = {})
      : TRtvAnalysisSurvey(Radio, TV), TTemplateAnalysis(F.S, L) {}
};

TEST(WizRadioTVAnalysis, EachKindLaysOutItsParameters) {
  using V = std::vector<std::string>;
  const std::string W = "TPelParWaves", G = "TPelParGroups", S = "TPelParStats",
                    Q = "TPelParDefQuestions", RSt = "TPelParRadioStations",
                    RInd = "TPelParRadioInds", RDays = "TPelParRadioDays", RQs = "TPelParRadioQs",
                    TSt = "TPelParTVStations", TInd = "TPelParTVInds", TDays = "TPelParTVDays",
                    TQs = "TPelParTVQs";
  struct TCase {
    int Kind;
    V Layers, Cols, Rows;
  } Cases[] = {
      {7, {W, G, S}, {RInd}, {RSt}},
      {8, {W, G, S}, {RInd}, {RSt}},
      {9, {G, S, RInd}, {W}, {RSt}},
      {10, {W, S, RInd}, {G}, {RSt}},
      {11, {W, S, RInd}, {G}, {RSt}},
      {12, {W, G, S, RInd}, {RSt}, {RSt}},
      {13, {W, G, S, RInd}, {RSt}, {Q}},
      {14, {W, G, S, RInd}, {RSt}, {Q}},
      {15, {W, G, S, RInd}, {RDays}, {RSt}},
      {16, {W, G, S, RInd}, {RQs}, {RSt}},
      {17, {W, G, S, RInd}, {"TPelParRadioPlaces"}, {RSt}},
      {18, {W, G, S, RInd}, {"TPelParRadioSources"}, {RSt}},
      {19, {W, G, S, RInd, RDays, RQs}, {"TPelParInsertsRadio"}, {RSt}},
      // The TV survey has one wave: no waves parameter.
      {31, {G, S}, {TInd}, {TSt}},
      {32, {G, S}, {TInd}, {TSt}},
      {34, {S, TInd}, {G}, {TSt}},
      {35, {S, TInd}, {G}, {TSt}},
      {36, {G, S, TInd}, {TSt}, {TSt}},
      {37, {G, S, TInd}, {TSt}, {Q}},
      {38, {G, S, TInd}, {TSt}, {Q}},
      {39, {G, S, TInd}, {TDays}, {TSt}},
      {40, {G, S, TInd}, {TQs}, {TSt}},
      // The quarter-hours and, within each, the stations in the rows.
      {41, {G, S, TInd}, {TDays}, {TQs, TSt}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Kind);
    const bool Radio = C.Kind < 20;
    TRtvAnalysis N(Radio);
    TPelWiz& Wz = N.Wiz(C.Kind);
    if (Radio) {
      N.Choose<TPelParWaves>(Wz, "def subpar list = w1; end; def subpar list = w2; end; end;");
      N.Choose<TPelParRadioStations>(Wz, "def subpar list = r01, r02; end; end;");
      N.Choose<TPelParRadioInds>(Wz, "def subpar list = share; end; end;");
      N.AddGroup(Wz, 0, "dq = mon");
      if (C.Kind == 10) N.AddGroup(Wz, 1, "dq = tue");
    } else {
      N.Choose<TPelParTVStations>(Wz, "def subpar list = tv1, tv2; end; end;");
      N.Choose<TPelParTVInds>(Wz, "def subpar list = amr; end; end;");
      N.AddGroup(Wz, 0, "who = one");
      if (C.Kind == 34) N.AddGroup(Wz, 1, "who = two");
    }
    // The kinds' own dimensions, where a kind has them.
    const std::vector<std::pair<const ClassInfo*, std::string>> Own{
        {&TPelParRadioDays::StaticClass(), "def subpar list = mon, tue; end; end;"},
        {&TPelParRadioQs::StaticClass(), "def subpar list = Q21, Q22; end; end;"},
        {&TPelParRadioPlaces::StaticClass(), "def subpar list = home, car; end; end;"},
        {&TPelParRadioSources::StaticClass(), "def subpar list = web; end; end;"},
        {&TPelParTVDays::StaticClass(), "def subpar list = mon, tue; end; end;"},
        {&TPelParTVQs::StaticClass(), "def subpar list = Q1, Q9; end; end;"}};
    for (const auto& [Class, Body] : Own)
      if (TPelPar* P = Wz.ParList->FindByClass(*Class, true)) {
        TOrvMsgList Msgs{0, 0};
        auto Sc = New<TRixScanner>(Body, &Msgs);
        Sc->NextToken();
        P->ReadBody(*Sc, &N.F.S);
        EXPECT_EQ(Msgs.Count(), 0) << Class->Name;
      }
    if (auto* Qs = FindPar<TPelParDefQuestions>(*Wz.ParList))
      Qs->Questions = {N.F.S.Data->FindQuestion(Radio ? "dq" : "who", false)};
    // The radio insertion plan is never empty: it gets its plan when it is synchronised.
    TPelRepElemAnalysis& A = N.Build(Wz);
    ASSERT_EQ(A.ChildCount(), 1);
    TPelRepElemTable& T = N.Table();
    EXPECT_EQ(ParClasses(*T.LayerParams), C.Layers);
    EXPECT_EQ(ParClasses(*T.ColParams), C.Cols);
    EXPECT_EQ(ParClasses(*T.RowParams), C.Rows);
    // The axes hold the analysis's own parameters.
    for (const TPelParList* L : {T.LayerParams.get(), T.ColParams.get(), T.RowParams.get()})
      for (int I = 0; I < L->Count(); ++I) EXPECT_GE(A.Parameters->IndexOf(L->GetItem(I)), 0);
    // Colistening and coviewing read the stations of the rows against those of the columns.
    if (C.Kind == 12 || C.Kind == 36) {
      EXPECT_EQ(T.RowParams->GetItem(0), T.ColParams->GetItem(0));
    }
    // Two target groups merged into the two columns of one parameter.
    if (C.Kind == 10 || C.Kind == 34) {
      EXPECT_EQ(A.Parameters->CountByClass(TPelParGroups::StaticClass(), true), 1);
      EXPECT_EQ(FindPar<TPelParGroups>(*A.Parameters)->SubParCount(), 2);
      EXPECT_EQ(Wz.ParList->CountByClass(TPelParGroups::StaticClass(), true), 2);
    }
    EXPECT_TRUE(T.Title.empty());
  }
}

TEST(WizRadioTVAnalysis, UnchosenParametersLeaveTheirDimensionsOut) {
  // No waves and no target groups chosen: both are removed as empty, and comparing waves has
  // no columns.
  TRtvAnalysis N(true);
  TPelWiz& W = N.Wiz(9);
  N.Choose<TPelParRadioStations>(W, "def subpar list = r01; end; end;");
  N.Choose<TPelParRadioInds>(W, "def subpar list = share; end; end;");
  TPelRepElemAnalysis& A = N.Build(W);
  EXPECT_EQ(ParClasses(*A.Parameters),
            (std::vector<std::string>{"TPelParRadioStations", "TPelParRadioInds", "TPelParStats"}));
  TPelRepElemTable& T = N.Table();
  EXPECT_TRUE(T.ColParams->Empty());
  EXPECT_EQ(ParClasses(*T.LayerParams),
            (std::vector<std::string>{"TPelParStats", "TPelParRadioInds"}));
}

// ---- Finishing

TEST(WizRadioTVAnalysis, FinishingSortsTheStationsOfTheFirstTable) {
  for (int Kind : {7, 10, 11, 31, 34, 35}) {
    SCOPED_TRACE(Kind);
    const bool Radio = Kind < 20;
    TRtvAnalysis N(Radio);
    TPelWiz& W = N.Wiz(Kind);
    if (Radio) {
      N.Choose<TPelParRadioStations>(W, "def subpar list = r02, r03, r01; end; end;");
      N.Choose<TPelParRadioInds>(W, "def subpar list = share; end; end;");
    } else {
      N.Choose<TPelParTVStations>(W, "def subpar list = tv2, tv3, tv1; end; end;");
      N.Choose<TPelParTVInds>(W, "def subpar list = amr; end; end;");
    }
    if (Kind != 7 && Kind != 31) {
      N.AddGroup(W, 0, Radio ? "dq = mon" : "who = one");
      if (Kind == 10 || Kind == 34) N.AddGroup(W, 1, Radio ? "dq = tue" : "who = two");
    }
    TPelRepElemAnalysis& A = N.Build(W);
    TPelRepElemTable& T = N.Table();
    T.Calculate();
    // Building leaves the chosen order.
    EXPECT_EQ(RowLabels(T), (std::vector<std::string>{"Two", "Three", "One"}));
    W.FinishAnalysis(A);
    ASSERT_EQ(T.SortParams->ColSorts.Count(), 1);
    EXPECT_EQ(T.SortParams->ColSorts.GetItem(0)->SortOrder, 1);
    EXPECT_EQ(T.SortParams->ColSorts.GetItem(0)->Line, 1);
    EXPECT_EQ(RowLabels(T), (std::vector<std::string>{"One", "Three", "Two"}));
  }
}

TEST(WizRadioTVAnalysis, RankingSortsByTheFirstIndicatorsColumnTheLargestFirst) {
  for (int Kind : {8, 32}) {
    SCOPED_TRACE(Kind);
    const bool Radio = Kind < 20;
    TRtvAnalysis N(Radio);
    TPelWiz& W = N.Wiz(Kind);
    if (Radio) {
      N.Choose<TPelParRadioStations>(W, "def subpar list = r01, r02, r03; end; end;");
      N.Choose<TPelParRadioInds>(W, "def subpar list = share, avgQ; end; end;");
    } else {
      N.Choose<TPelParTVStations>(W, "def subpar list = tv1, tv2, tv3; end; end;");
      N.Choose<TPelParTVInds>(W, "def subpar list = amr, shr; end; end;");
    }
    TPelRepElemAnalysis& A = N.Build(W);
    TPelRepElemTable& T = N.Table();
    T.Calculate();
    ASSERT_GE(T.VisibleColCount(), 3);
    // Distinct values in the first indicator's column, whatever the cells computed.
    const double Values[] = {2, 7, 5};  // One, Two, Three
    for (int B = T.FirstDataRow, I = 0; B < T.VisibleRowCount() && I < 3; ++B)
      if (TPelRes* Cell = T.CellAt(2, T.GridRow(B))) Cell->Value = Values[I++];
    W.FinishAnalysis(A);
    ASSERT_EQ(T.SortParams->ColSorts.Count(), 1);
    EXPECT_EQ(T.SortParams->ColSorts.GetItem(0)->SortOrder, 2);
    EXPECT_EQ(T.SortParams->ColSorts.GetItem(0)->Line, 2);
    EXPECT_EQ(RowLabels(T), (std::vector<std::string>{"Two", "Three", "One"}));
  }
  // A table of too few columns is left unsorted.
  TRtvAnalysis N(true);
  TPelWiz& W = N.Wiz(8);
  TPelRepElemAnalysis& A = N.Build(W);
  W.FinishAnalysis(A);
  EXPECT_EQ(N.Table().SortParams->ColSorts.Count(), 0);
}

// ---- Values

std::vector<int> AllSlots() { return Range(1, QuarterSlotCount); }

TEST(WizRadioTVAnalysis, RadioAudienceAndQuartersCalculateOverTheListening) {
  TRadioListening Ls;
  // 7: the stations by "share" and "avgQ" over every day and quarter-hour.
  {
    TRtvAnalysis N(true);
    TPelWiz& W = N.Wiz(7);
    N.Choose<TPelParRadioStations>(W, "def subpar list = r01, r02; end; end;");
    N.Choose<TPelParRadioInds>(W, "def subpar list = share, avgQ; end; end;");
    N.Build(W);
    TPelRepElemTable& T = N.Table();
    T.Calculate();
    ASSERT_EQ(T.DataRowCount, 2);
    ASSERT_EQ(T.DataColCount, 2);
    EXPECT_EQ(T.TextAt(T.FirstDataCol + 1, T.FirstDataRow - 1), "Average quarter-hour");
    for (int St = 0; St < 2; ++St) {
      SCOPED_TRACE(St);
      const TPelRes* Share = T.CellAt(T.FirstDataCol, T.FirstDataRow + St);
      const TPelRes* AvgQ = T.CellAt(T.FirstDataCol + 1, T.FirstDataRow + St);
      ASSERT_TRUE(Share && AvgQ);
      ASSERT_TRUE(Share->IsComputable() && AvgQ->IsComputable());
      EXPECT_NEAR(Share->Value, Ls.Share({St}, AllSlots(), 0x7F), 1e-12);
      EXPECT_NEAR(AvgQ->Value, Ls.AvgQ({St}, AllSlots(), 0x7F), 1e-12);
    }
  }
  // 16: the stations by the quarter-hours 21, 22 and 40, "share" in the layer.
  {
    TRtvAnalysis N(true);
    TPelWiz& W = N.Wiz(16);
    N.Choose<TPelParRadioStations>(W, "def subpar list = r01, r02; end; end;");
    N.Choose<TPelParRadioQs>(W, "def subpar list = Q21, Q22, Q40; end; end;");
    N.Choose<TPelParRadioInds>(W, "def subpar list = share; end; end;");
    N.Build(W);
    TPelRepElemTable& T = N.Table();
    T.Calculate();
    ASSERT_EQ(T.DataRowCount, 2);
    ASSERT_EQ(T.DataColCount, 3);
    const int Slots[] = {21, 22, 40};
    for (int St = 0; St < 2; ++St)
      for (int Q = 0; Q < 3; ++Q) {
        SCOPED_TRACE(std::to_string(St) + " " + std::to_string(Slots[Q]));
        const TPelRes* Cell = T.CellAt(T.FirstDataCol + Q, T.FirstDataRow + St);
        ASSERT_TRUE(Cell && Cell->IsComputable());
        EXPECT_NEAR(Cell->Value, Ls.Share({St}, {Slots[Q]}, 0x7F), 1e-12);
      }
  }
}

TEST(WizRadioTVAnalysis, TVAudienceAndDaysCalculateOverTheViewing) {
  TTVViewing D;
  auto Any = [](const TTVViewing::TView&) { return true; };
  // 31: the stations by "amr" and "shr" over the week's seven days and every quarter-hour.
  {
    TRtvAnalysis N(false);
    TPelWiz& W = N.Wiz(31);
    N.Choose<TPelParTVStations>(W, "def subpar list = tv1, tv2; end; end;");
    N.Choose<TPelParTVInds>(W, "def subpar list = amr, shr; end; end;");
    N.Build(W);
    TPelRepElemTable& T = N.Table();
    T.Calculate();
    ASSERT_EQ(T.DataRowCount, 2);
    ASSERT_EQ(T.DataColCount, 2);
    for (int St = 0; St < 2; ++St) {
      SCOPED_TRACE(St);
      const TPelRes* Amr = T.CellAt(T.FirstDataCol, T.FirstDataRow + St);
      const TPelRes* Shr = T.CellAt(T.FirstDataCol + 1, T.FirstDataRow + St);
      ASSERT_TRUE(Amr && Shr);
      ASSERT_TRUE(Amr->IsComputable() && Shr->IsComputable());
      EXPECT_NEAR(Amr->Value, D.Amr({St + 1}, Any, 7, QuarterSlotCount), 1e-12);
      EXPECT_NEAR(Shr->Value, D.Shr({St + 1}, Any), 1e-12);
    }
  }
  // 39: the stations by Monday, Tuesday and Friday, "amr" in the layer.
  {
    TRtvAnalysis N(false);
    TPelWiz& W = N.Wiz(39);
    N.Choose<TPelParTVStations>(W, "def subpar list = tv1, tv2; end; end;");
    N.Choose<TPelParTVDays>(W, "def subpar list = mon, tue, fri; end; end;");
    N.Choose<TPelParTVInds>(W, "def subpar list = amr; end; end;");
    N.Build(W);
    TPelRepElemTable& T = N.Table();
    T.Calculate();
    ASSERT_EQ(T.DataRowCount, 2);
    ASSERT_EQ(T.DataColCount, 3);
    const int Days[] = {1, 2, 5};
    for (int St = 0; St < 2; ++St)
      for (int Dy = 0; Dy < 3; ++Dy) {
        SCOPED_TRACE(std::to_string(St) + " " + std::to_string(Days[Dy]));
        const TPelRes* Cell = T.CellAt(T.FirstDataCol + Dy, T.FirstDataRow + St);
        ASSERT_TRUE(Cell && Cell->IsComputable());
        const int Day = Days[Dy];
        auto OnDay = [Day](const TTVViewing::TView& V) { return V.Day == Day; };
        EXPECT_NEAR(Cell->Value, D.Amr({St + 1}, OnDay, 1, QuarterSlotCount), 1e-12);
      }
  }
}

// ---- Every kind

// The identifier of the cell's radio or TV indicator; "" without one.
std::string IndicatorID(const TPelRes& Cell) {
  if (const auto* R = ElemOf<TPelResRadioInd>(Cell)) return R->Indicator->GetID();
  if (const auto* T = ElemOf<TPelResTVInd>(Cell)) return T->Indicator->GetID();
  return {};
}

int StationElems(const TPelRes& Cell) {
  return Cell.AllElems.CountByClass(TPelResRadioStations::StaticClass()) +
         Cell.AllElems.CountByClass(TPelResTVStations::StaticClass());
}

// Reads Body ("def subpar ... end; ... end;") into the template's parameter of Class, when it
// has one.
void ChooseIfAsked(TRtvAnalysis& N, TPelWiz& W, const ClassInfo& Class, const std::string& Body) {
  TPelPar* P = W.ParList->FindByClass(Class, true);
  if (!P) return;
  TOrvMsgList Msgs{0, 0};
  auto Sc = New<TRixScanner>(Body, &Msgs);
  Sc->NextToken();
  P->ReadBody(*Sc, &N.F.S);
  EXPECT_EQ(Msgs.Count(), 0) << Class.Name;
}

// Every radio and TV kind, its own dimensions chosen so that every selection has listening or
// viewing in it: every table calculates, in every item of its layer, and every cell holds a
// value but those the computations cannot give. Those are the cells of the number of
// insertions, which no radio computation takes up, and the time-based cells of two station
// selections at once (the stations of both edges of colistening and coviewing): they show
// "!DEF".
TEST(WizRadioTVAnalysis, EveryKindCalculatesEveryCellItsComputationsCan) {
  const std::vector<std::pair<const ClassInfo*, std::string>> Own{
      {&TPelParRadioStations::StaticClass(), "def subpar list = r01, r02; end; end;"},
      {&TPelParRadioInds::StaticClass(), "def subpar list = spo, share, noi; end; end;"},
      {&TPelParRadioDays::StaticClass(), "def subpar list = mon, tue; end; end;"},
      {&TPelParRadioQs::StaticClass(), "def subpar list = Q21, Q22, Q40; end; end;"},
      {&TPelParRadioPlaces::StaticClass(), "def subpar list = home, work, car, other; end; end;"},
      {&TPelParRadioSources::StaticClass(), "def subpar list = rso, web, sat, cab; end; end;"},
      {&TPelParTVStations::StaticClass(), "def subpar list = tv1, tv2, tv3; end; end;"},
      {&TPelParTVInds::StaticClass(), "def subpar list = rch, amr, shr; end; end;"},
      {&TPelParTVDays::StaticClass(), "def subpar list = mon, tue; end; end;"},
      // Segments of 3 hours from 00:00 and from 00:45: Monday and Tuesday have viewing in both.
      {&TPelParTVQs::StaticClass(), "def subpar list = Q1, Q4; segSize = 12; end; end;"},
  };
  std::vector<int> All = Range(7, 19);
  for (int K : Range(31, 41)) All.push_back(K);
  for (int Kind : All) {
    SCOPED_TRACE(Kind);
    const bool Radio = Kind < 20;
    // The TV survey of two waves offers comparing them.
    TRtvAnalysis N(Radio, TTVViewing::TwoWaveViewing());
    TPelWiz& W = N.Wiz(Kind);
    for (const auto& [Class, Body] : Own) ChooseIfAsked(N, W, *Class, Body);
    // Waves and target groups only where they are the columns.
    if (Kind == 9 || Kind == 33)
      N.Choose<TPelParWaves>(W, "def subpar list = w1; end; def subpar list = w2; end; end;");
    if (Kind == 10 || Kind == 11 || Kind == 34 || Kind == 35) {
      const bool Two = Kind == 10 || Kind == 34;
      N.AddGroup(W, 0, Radio ? "dq = mon or dq = wed" : "who = one");
      N.AddGroup(W, Two ? 1 : 0, Radio ? "dq = tue" : "who = two");
    }
    if (auto* Qs = FindPar<TPelParDefQuestions>(*W.ParList))
      Qs->Questions = {N.F.S.Data->FindQuestion(Radio ? "dq" : "who", false)};
    TPelRepElemAnalysis& A = N.Build(W);
    ASSERT_EQ(A.ChildCount(), 1);
    TPelRepElemTable& T = N.Table();
    int Values = 0, NotDefined = 0;
    ForEachLayerCalculated(T, [&](const std::string& Where) {
      SCOPED_TRACE(Where);
      ASSERT_GT(T.DataRowCount, 0);
      ASSERT_GT(T.DataColCount, 0);
      for (int R = T.FirstDataRow; R < T.RowCount; ++R) {
        if (RowWithoutCells(T, R)) {  // a question's title line
          EXPECT_NE(T.TextAt(T.FirstDataCol - 1, R), "") << R;
          continue;
        }
        for (int C = T.FirstDataCol; C < T.ColCount; ++C) {
          const TPelRes* Cell = T.CellAt(C, R);
          ASSERT_NE(Cell, nullptr) << C << " " << R;
          const std::string Ind = IndicatorID(*Cell);
          ASSERT_FALSE(Ind.empty()) << C << " " << R;
          const bool TimeBased = Ind == "share" || Ind == "amr" || Ind == "shr";
          const bool Defined = Ind != "noi" && !(TimeBased && StationElems(*Cell) > 1);
          SCOPED_TRACE(Ind + " at " + std::to_string(C) + " " + std::to_string(R));
          if (Defined) {
            EXPECT_TRUE(Cell->IsComputable());
            EXPECT_TRUE(std::isfinite(Cell->Value));
            EXPECT_GE(Cell->Value, 0);
            EXPECT_NE(T.TextAt(C, R), "");
            ++Values;
          } else {
            EXPECT_TRUE(Cell->NotDefined);
            EXPECT_EQ(T.TextAt(C, R), "!DEF");
            ++NotDefined;
          }
        }
      }
    });
    EXPECT_GT(Values, 0);
    // Every radio kind has the number of insertions among its indicators; of the TV kinds
    // only coviewing has cells without a value.
    EXPECT_EQ(NotDefined > 0, Radio || Kind == 36);
  }
}

// Colistening: of the listeners to the station of the row, those who also listened to the
// station of the column. A respondent who did not answer for the column's station leaves the
// base.
TEST(WizRadioTVAnalysis, ColisteningIsTheShareOfTheRowsListenersWhoHeardTheColumnsStation) {
  TRadioListening Ls;
  TRtvAnalysis N(true);
  TPelWiz& W = N.Wiz(12);
  N.Choose<TPelParRadioStations>(W, "def subpar list = r01, r02, r03; end; end;");
  N.Choose<TPelParRadioInds>(W, "def subpar list = spo; end; end;");
  N.Build(W);
  TPelRepElemTable& T = N.Table();
  T.Calculate();
  ASSERT_EQ(T.DataRowCount, 3);
  ASSERT_EQ(T.DataColCount, 3);
  for (int Row = 0; Row < 3; ++Row)
    for (int Col = 0; Col < 3; ++Col) {
      SCOPED_TRACE(std::to_string(Row) + " " + std::to_string(Col));
      const auto& A = Ls.Spo[static_cast<size_t>(Row)];
      const auto& B = Ls.Spo[static_cast<size_t>(Col)];
      double Both = 0, Base = 0;
      for (size_t R = 0; R < A.size(); ++R) {
        if (A[R] != 1 || (B[R] != 0 && B[R] != 1)) continue;
        Base += Ls.W[R];
        Both += B[R] == 1 ? Ls.W[R] : 0;
      }
      const TPelRes* Cell = T.CellAt(T.FirstDataCol + Col, T.FirstDataRow + Row);
      ASSERT_TRUE(Cell && Cell->IsComputable());
      EXPECT_NEAR(Cell->Value, Both / Base, 1e-12);
    }
  // By hand: of One's listeners (records 0, 2 and 3, weights 1, 0.5 and 1.5), records 0 and
  // 3 heard Two.
  EXPECT_NEAR(T.CellAt(T.FirstDataCol + 1, T.FirstDataRow)->Value, 2.5 / 3, 1e-12);
}

TEST(WizRadioTVAnalysis, PlacesAndSourcesNarrowTheListeningCounted) {
  TRadioListening Ls;
  const std::vector<int> Slots = AllSlots();
  for (int Kind : {17, 18}) {
    SCOPED_TRACE(Kind);
    TRtvAnalysis N(true);
    TPelWiz& W = N.Wiz(Kind);
    N.Choose<TPelParRadioStations>(W, "def subpar list = r01, r02; end; end;");
    N.Choose<TPelParRadioInds>(W, "def subpar list = share, avgQ; end; end;");
    if (Kind == 17)
      N.Choose<TPelParRadioPlaces>(W,
                                   "def subpar list = home, car; end; def subpar list = "
                                   "work, other; grouped = 1; end; end;");
    else
      N.Choose<TPelParRadioSources>(W, "def subpar list = web, cab; end; end;");
    N.Build(W);
    TPelRepElemTable& T = N.Table();
    // The columns and the masks of their codes.
    const std::vector<int> Masks =
        Kind == 17 ? std::vector<int>{0b0001, 0b0100, 0b1010} : std::vector<int>{0b0010, 0b1000};
    for (int Ind = 0; Ind < 2; ++Ind) {
      T.ParSelections->SetSelected(FindPar<TPelParRadioInds>(*N.A->Parameters), Ind);
      T.Calculate();
      ASSERT_EQ(T.DataRowCount, 2);
      ASSERT_EQ(T.DataColCount, static_cast<int>(Masks.size()));
      for (int St = 0; St < 2; ++St)
        for (size_t M = 0; M < Masks.size(); ++M) {
          SCOPED_TRACE(std::to_string(Ind) + " " + std::to_string(St) + " " + std::to_string(M));
          const int Places = Kind == 17 ? Masks[M] : -1, Sources = Kind == 18 ? Masks[M] : -1;
          const TPelRes* Cell = T.CellAt(T.FirstDataCol + static_cast<int>(M), T.FirstDataRow + St);
          ASSERT_TRUE(Cell && Cell->IsComputable());
          EXPECT_NEAR(Cell->Value,
                      Ind == 0 ? Ls.Share({St}, Slots, 0x7F, Places, Sources)
                               : Ls.AvgQ({St}, Slots, 0x7F, Places, Sources),
                      1e-12);
        }
    }
  }
  // By hand: One's share at work or elsewhere is records 0 and 3 in slot 40 (weights 1 and
  // 1.5, One alone in the slot), of the weighted slots listened in, 1 x 2 + 2 x 3 + 0.5 x 3 +
  // 1.5 x 3 + 1 x 2.
  EXPECT_NEAR(Ls.Share({0}, Slots, 0x7F, 0b1010, -1), 2.5 / 16, 1e-12);
}

TEST(WizRadioTVAnalysis, TVWavesAndDaysByQuartersCalculateOverTheViewing) {
  const TTVViewing D = TTVViewing::TwoWaveViewing();
  // 33: the stations by the two weeks, "amr" and "shr" in the layer.
  {
    TRtvAnalysis N(false, D);
    TPelWiz& W = N.Wiz(33);
    N.Choose<TPelParWaves>(W, "def subpar list = w1; end; def subpar list = w2; end; end;");
    N.Choose<TPelParTVStations>(W, "def subpar list = tv1, tv2, tv3; end; end;");
    N.Choose<TPelParTVInds>(W, "def subpar list = amr, shr; end; end;");
    N.Build(W);
    TPelRepElemTable& T = N.Table();
    EXPECT_EQ(ParClasses(*T.ColParams), (std::vector<std::string>{"TPelParWaves"}));
    auto Any = [](const TTVViewing::TView&) { return true; };
    for (int Ind = 0; Ind < 2; ++Ind) {
      T.ParSelections->SetSelected(FindPar<TPelParTVInds>(*N.A->Parameters), Ind);
      T.Calculate();
      ASSERT_EQ(T.DataRowCount, 3);
      ASSERT_EQ(T.DataColCount, 2);
      const int Codes[] = {1, 2, 7};
      for (int St = 0; St < 3; ++St)
        for (int Wave = 1; Wave <= 2; ++Wave) {
          SCOPED_TRACE(std::to_string(Ind) + " " + std::to_string(St) + " " + std::to_string(Wave));
          const TPelRes* Cell = T.CellAt(T.FirstDataCol + Wave - 1, T.FirstDataRow + St);
          ASSERT_TRUE(Cell && Cell->IsComputable());
          // Each week has seven days.
          EXPECT_NEAR(Cell->Value,
                      Ind == 0 ? D.Amr({Codes[St]}, Any, 7, QuarterSlotCount, Wave)
                               : D.Shr({Codes[St]}, Any, Wave),
                      1e-12);
        }
    }
  }
  // 41: the stations within the quarter-hour segments by Monday and Tuesday, "amr" in the
  // layer; a Monday or Tuesday of either week counts.
  {
    TRtvAnalysis N(false, D);
    TPelWiz& W = N.Wiz(41);
    N.Choose<TPelParTVStations>(W, "def subpar list = tv1, tv3; end; end;");
    N.Choose<TPelParTVDays>(W, "def subpar list = mon, tue; end; end;");
    N.Choose<TPelParTVQs>(W, "def subpar list = Q1, Q4; segSize = 12; end; end;");
    N.Choose<TPelParTVInds>(W, "def subpar list = amr; end; end;");
    N.Build(W);
    TPelRepElemTable& T = N.Table();
    T.Calculate();
    ASSERT_EQ(T.DataRowCount, 4);
    ASSERT_EQ(T.DataColCount, 2);
    const int Codes[] = {1, 7};
    for (int Q = 0; Q < 2; ++Q)
      for (int St = 0; St < 2; ++St)
        for (int Day = 1; Day <= 2; ++Day) {
          SCOPED_TRACE(std::to_string(Q) + " " + std::to_string(St) + " " + std::to_string(Day));
          const int First = Q == 0 ? 1 : 4;
          auto In = [&](const TTVViewing::TView& V) {
            return V.Day == Day && V.Q >= First && V.Q < First + 12;
          };
          const TPelRes* Cell = T.CellAt(T.FirstDataCol + Day - 1, T.FirstDataRow + Q * 2 + St);
          ASSERT_TRUE(Cell && Cell->IsComputable());
          EXPECT_NEAR(Cell->Value, D.Amr({Codes[St]}, In, 2, 12), 1e-12);
        }
  }
}

// Every media template shows the survey's one "indLayer" statistic: a table of one medium
// calculated after a table of another takes its cells for its own medium, the first among
// them.
TEST(WizRadioTVAnalysis, ATVTableAfterARadioTableComputesEveryCell) {
  TSwRadioSection Radio;
  Radio.DayColumn = "id";
  Radio.Root.Objects = {SwObject("r01", "One")};
  const TTVViewing D;
  TEnglishSession English;
  TOpened<> Opened(TVParSurveyBytes(D, "radio, tv", "", RadioSectionText(Radio)));
  TPelSurvey& S = *Opened.Survey;
  S.Mode = 0;
  TPelRep Rep(&S);
  auto Analysis = [&](int Kind, const std::string& Stations, const std::string& Inds) {
    std::unique_ptr<TPelWiz> W = FindWizClass(Kind)->Create(&S);
    W->BasedOn = S.DataBasedOnList->GetItem(0);
    W->Weight = S.Weights->GetItem(0);
    for (const auto& [Par, Body] :
         {std::pair{W->ParList->GetItem(1), Stations}, std::pair{W->ParList->GetItem(2), Inds}}) {
      TOrvMsgList Msgs{0, 0};
      auto Sc = New<TRixScanner>(Body, &Msgs);
      Sc->NextToken();
      Par->ReadBody(*Sc, &S);
    }
    W->ParList->SyncAll();
    auto* A = static_cast<TPelRepElemAnalysis*>(
        Rep.Root()->AddChild(New<TPelRepElemAnalysis>(Rep.Root(), &S)));
    A->FillFromWiz(*W);
    auto& T = *As<TPelRepElemTable>(A->Child(0));
    T.Calculate();
    return &T;
  };
  Analysis(7, "def subpar list = r01; end; end;", "def subpar list = share; end; end;");
  TPelRepElemTable& T =
      *Analysis(31, "def subpar list = tv1, tv2; end; end;", "def subpar list = amr; end; end;");
  ASSERT_EQ(T.DataRowCount, 2);
  auto Any = [](const TTVViewing::TView&) { return true; };
  for (int St = 0; St < 2; ++St) {
    SCOPED_TRACE(St);
    const TPelRes* Cell = T.CellAt(T.FirstDataCol, T.FirstDataRow + St);
    ASSERT_TRUE(Cell && Cell->IsComputable());
    EXPECT_NEAR(Cell->Value, D.Amr({St + 1}, Any, 7, QuarterSlotCount), 1e-12);
  }
}

}  // namespace
}  // namespace quin::test
