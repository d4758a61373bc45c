// The radio section: stations and modules, places and sources, the radio indicators and the
// derived questions over the respondents' radio columns.
#include <gtest/gtest.h>

#include <functional>

#include "deflang/rixcodes.h"
#include "media_fixture.h"
#include "surveykit/gimquestions.h"
#include "surveykit/gimradio.h"
#include "surveykit/mermessages.h"
#include "surveykit/quarterhours.h"

namespace quin {
namespace {

using test::TMediaSurvey;
using TMsgs = std::vector<std::string>;

// Stations R01 (north) and R02 in the module "pub", R03 at the top.
TSwRadioSection SampleRadio() {
  TSwRadioSection R;
  R.Hook = "media";
  R.DayColumn = "diaryday";
  R.Regions = {{"north", "North"}};
  TSwMediaObject R01 = SwObject("r01", "Radio One");
  // "east" is not among the section's regions; the reading test relies on it being dropped without
  // a message.
  R01.Regions = {"north", "east"};
  // "pub" holds R01 and R02, and R03 sits directly at the root, so the derived trees cover both a
  // nested and a top-level station.
  R.Root.Modules = {{"pub", "Public", {}, {R01, SwObject("r02", "Radio Two")}}};
  R.Root.Objects = {SwObject("r03", "Radio Three")};
  return R;
}

// A station's suffix is its ID without the first character, so a one-character ID has an empty
// suffix. Quarter columns join "R", the suffix, "__" and the quarter sort key, so slot 21 gives
// "050" and slot 1 gives "240". An unknown place gives index 0, and an index without a place gives
// an empty identifier.
TEST(RadioColumns, NamesFromSuffixesAndQuarterKeys) {
  TGimRadioStation St;
  St.ID = "xab";
  EXPECT_EQ(St.IDSuffix(), "ab");
  St.ID = "x";
  EXPECT_EQ(St.IDSuffix(), "");
  EXPECT_EQ(RadioStationQuarterColumn("AB", 21), "RAB__050");  // 05:00
  EXPECT_EQ(RadioStationQuarterColumn("AB", 1), "RAB__240");   // 00:00
  EXPECT_EQ(RadioQuarterColumn("RNN", 20), "RNN__283");
  EXPECT_EQ(RadioStationColumn("01", "SPO"), "R01__SPO");
  EXPECT_EQ(RadioPlaceIndex("CAR"), 2);
  EXPECT_EQ(RadioPlaceIndex("nowhere"), 0);
  EXPECT_EQ(RadioSourceIndex("cab"), 3);
  EXPECT_EQ(RadioSourceID(2), "sat");
  EXPECT_EQ(RadioPlaceID(4), "");
}

TEST(Radio, SectionReadsStationsRegionsDayColumnPlacesAndSources) {
  // Two respondents and a "diaryday" column, so the section's day column can resolve to a column
  // of the respondents' record set.
  TMediaSurvey S(2, {"diaryday"});
  TSwRadioSection R = SampleRadio();
  R.Places = {{"CAR", "In the car"}, {"home", "At home"}};
  R.Sources = {{"web", "Online"}};
  S.Read(RadioSectionText(R));
  // An unknown region of a station is left out silently.
  EXPECT_EQ(S.Messages(), TMsgs{});
  TGimRadio* Radio = S.Survey->RadioDef();
  ASSERT_TRUE(Radio);
  ASSERT_TRUE(Radio->DayColumn);
  EXPECT_EQ(Radio->DayColumn->Name, "diaryday");
  EXPECT_EQ(Radio->DayColumn->Recset, S.Resp);
  auto* Pub = As<TGimRadioModule>(Radio->RootModule->Child(0));
  ASSERT_TRUE(Pub);
  auto* R01 = As<TGimRadioStation>(Pub->Child(0));
  ASSERT_TRUE(R01 && R01->Regions);
  ASSERT_EQ(R01->Regions->Count(), 1);
  EXPECT_EQ(R01->Regions->GetItem(0)->GetName(), "North");
  EXPECT_EQ(R01->ImageIndex(), 1);
  EXPECT_EQ(Radio->PlaceNames[2], "In the car");  // code 3
  EXPECT_EQ(Radio->PlaceNames[0], "At home");
  EXPECT_EQ(Radio->SourceNames[1], "Online");
  EXPECT_EQ(Radio->SourceNames[0], "");
}

TEST(Radio, ReadingProblems) {
  struct TCase {
    const char* Name;
    std::string Body;
    TMsgs Expected;
  };
  const std::vector<TCase> Cases = {
      {"duplicate station in another module",
       "def module name = \"M\"; def station id = r01; name = \"A\"; end; end;\r\n"
       "def station id = R01; name = \"B\"; end;\r\n",
       {"TMerError_IDNotUnique@7:13"}},
      {"station without name, module without name",
       "def station id = r01; end;\r\ndef module id = m; end;\r\n",
       {"TMerError_NameNotDefined@6:27", "TMerError_NameNotDefined@7:24"}},
      {"nested block in a station",
       "def station id = r; name = \"R\"; def x end; end;\r\n",
       {"TMerMsgError_UnexpectedDef@6:33"}},
      {"places: missing and unknown identifiers, another key",
       "def places def place name = \"X\"; end; def place id = moon; end; foo = 1; end;\r\n",
       {"TMerMsgError_IndIDExpected@6:22", "TMerMsgError_UnknownIndID@6:49",
        "TRixMsgError_UnknownKey@6:65"}},
      // The rest of the block goes with the first key that is not a source.
      {"sources: another key skips the rest",
       "def sources foo = 1; def source id = web; name = \"W\"; end; end;\r\n",
       {"TRixMsgError_UnknownKey@6:13"}},
      {"unknown hook", "hook = nowhere;\r\n", {"TMerError_ModuleNotFound@6:1"}},
      {"unknown block and key",
       "def foo end;\r\nbar = 1;\r\n",
       {"TRixMsgError_UnknownKey@6:5", "TRixMsgError_UnknownKey@7:1"}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TMediaSurvey S;
    S.Read("def radio\r\n" + C.Body + "end;\r\n");
    EXPECT_FALSE(S.Fatal);
    EXPECT_EQ(S.Messages(), C.Expected);
  }
  TMediaSurvey S;
  // Because "foo" comes before the source, the rest of the sources block is skipped and "web"
  // never gets its name.
  S.Read("def radio\r\ndef sources foo = 1; def source id = web; name = \"W\"; end; end;\r\nend;");
  EXPECT_EQ(S.Survey->RadioDef()->SourceNames[1], "");
  TMediaSurvey E;
  // Without the final "end;" the radio block is left open, and this alone is fatal.
  E.Read("def radio\r\n def station id = r; name = \"R\"; end;\r\n");
  EXPECT_TRUE(E.Fatal);
}

TEST(RadioCatalogue, NineIndicatorsWithTheirAnswers) {
  test::TEnglishSession English;
  // The list is built with no owner and must hold exactly nine indicators in catalogue order. The
  // flag columns of Rows are compared in order with ByResp, Est, PctCalcs (also ShowsPctSign),
  // Means, Counts, Days, Places, Qs and Sources.
  TGimRadioIndList L(nullptr);
  struct TRow {
    const char* ID;
    bool R, E, P, M, C, D, Pl, Q, S;
    const char* Format;
    const char* Groups;
  };
  const TRow Rows[] = {
      {"spo", 1, 1, 1, 0, 0, 0, 0, 0, 0, "%1.1f", "Main"},
      {"awa", 1, 1, 1, 0, 0, 0, 0, 0, 0, "%1.1f", "Main"},
      {"week", 1, 1, 1, 0, 0, 0, 0, 0, 0, "%1.1f", "Main"},
      {"day", 1, 1, 1, 0, 0, 1, 0, 0, 0, "%1.1f", "Main"},
      {"qs", 1, 1, 1, 0, 0, 1, 1, 1, 1, "%1.1f", "Main"},
      {"share", 0, 0, 1, 0, 1, 1, 1, 1, 1, "%1.1f", "Main"},
      {"meanTime", 0, 0, 0, 1, 1, 1, 1, 1, 1, "%1.1f", "Main"},
      {"avgQ", 0, 1, 1, 0, 0, 1, 1, 1, 1, "%1.1f", "Main"},
      {"noi", 0, 0, 0, 0, 0, 0, 0, 0, 0, "%1.0f", "Media-plan"},
  };
  ASSERT_EQ(L.Count(), 9);
  for (int I = 0; I < 9; ++I) {
    const TRow& W = Rows[I];
    SCOPED_TRACE(W.ID);
    auto* Ind = As<TGimRadioInd>(L.GetItem(I));
    ASSERT_TRUE(Ind);
    EXPECT_EQ(Ind->ID, W.ID);
    EXPECT_EQ(Ind->ByResp(), W.R);
    EXPECT_EQ(Ind->Est(), W.E);
    EXPECT_EQ(Ind->PctCalcs(), W.P);
    EXPECT_EQ(Ind->ShowsPctSign(), W.P);
    EXPECT_EQ(Ind->Means(), W.M);
    EXPECT_EQ(Ind->Counts(), W.C);
    EXPECT_EQ(Ind->Days(), W.D);
    EXPECT_EQ(Ind->Places(), W.Pl);
    EXPECT_EQ(Ind->Qs(), W.Q);
    EXPECT_EQ(Ind->Sources(), W.S);
    EXPECT_EQ(Ind->DisplayFormat(1), W.Format);
    EXPECT_EQ(Ind->Groups(), W.Groups);
  }
  TGimRadioIndInserts Inserts;
  // Inserts keeps a format of its own, unlike the "%1.1f" of the catalogue entries.
  EXPECT_EQ(Inserts.DisplayFormat(1), "%1.2n");
  const TGimMediaInd& Noi = *L.FindByID("noi");
  EXPECT_TRUE(Noi.DependsOnInd(TGimRadioIndNOI::StaticClass(), 1, 1));
  EXPECT_FALSE(Noi.DependsOnInd(TGimRadioInd_SPO::StaticClass(), 2, 2));
  EXPECT_FALSE(Noi.DependsOnInd(TGimRadioIndInserts::StaticClass(), 2, 2));
  // FindByID is exact about case, so "meantime" finds nothing, while FindByText with "MEANTIME"
  // returns item 6, meanTime.
  EXPECT_EQ(L.FindByID("meantime"), nullptr);
  EXPECT_EQ(L.FindByText("MEANTIME"), L.GetItem(6));
}

// The direct children's IDs in order. An empty string marks a child without an ID, as the
// signal-source module is in the expectations below.
std::vector<std::string> ChildIDs(const TGimModule& M) {
  std::vector<std::string> R;
  for (int I = 0; I < M.ChildCount(); ++I) R.push_back(M.Child(I)->ID);
  return R;
}

TEST(RadioQuestions, DerivedModulesFollowTheIndicatorsKept) {
  TMediaSurvey Full;
  Full.Read(RadioSectionText(SampleRadio()));
  // With no indicator list given, every derived module appears: 11 children, one of them without
  // an ID.
  EXPECT_EQ(ChildIDs(*Full.Find<TGimModule>("media")),
            (TMsgs{"radio.range", "radio.places", "radio.source", "radio.counts", "radio.spo",
                   "radio.awa", "radio.wee", "radio.day", "radio.avg", "", "radio.qs"}));
  TMediaSurvey Some;
  TSwRadioSection R = SampleRadio();
  // Only the chosen indicators add modules, and the list is put into catalogue order, so spo comes
  // before share. Range, places, source, counts and the signal-source module stay either way.
  R.HasIndicators = true;
  R.Indicators = {test::SwIndicator("share", "Share"), test::SwIndicator("spo", "Spontaneous")};
  Some.Read(RadioSectionText(R));
  TGimMediaIndList& L = *Some.Survey->RadioDef()->Indicators;
  ASSERT_EQ(L.Count(), 2);
  EXPECT_EQ(L.GetItem(0)->ID, "spo");
  EXPECT_EQ(L.GetItem(1)->ID, "share");
  auto* Media = Some.Find<TGimModule>("media");
  EXPECT_EQ(ChildIDs(*Media), (TMsgs{"radio.range", "radio.places", "radio.source", "radio.counts",
                                     "radio.spo", ""}));
  EXPECT_EQ(Media->Child(4)->GetName(), "Spontaneous");
  // The signal-source mirrors are always there.
  EXPECT_EQ(ChildIDs(*As<TGimModule>(Media->Child(5))),
            (TMsgs{"radio.web", "radio.cab", "radio.sat"}));
  EXPECT_EQ(Media->Child(5)->GetName(), "Signal sources");
}

TEST(RadioQuestions, QuarterQuestionsReadTheQuarterColumns) {
  TMediaSurvey S(4, {});
  // Four respondents. The data columns are lower case: r00__050 holds reach at 05:00 and rnn__050
  // a count of stations.
  S.Resp->Columns["r00__050"] = {1, 0, 0, 1};
  S.Resp->Columns["rnn__050"] = {2, 0, 0, 16};
  S.Read(RadioSectionText(SampleRadio()));
  auto* Range = S.Find<TGimModule>("radio.range");
  // There is one range question per slot in slot order, so child QuarterDayStart - 1 is the 05:00
  // question, while its ID still carries the sort key.
  ASSERT_EQ(Range->ChildCount(), QuarterSlotCount);
  auto* First = As<TGimQuestion>(Range->Child(0));
  EXPECT_EQ(First->ID, "R00__240");  // slot 1, 00:00
  EXPECT_EQ(First->GetName(), "00:00 - 00:14");
  EXPECT_EQ(First->GetFullName(), "Reach by quarters - total > 00:00 - 00:14");
  auto* FiveAM = As<TGimQuestion>(Range->Child(QuarterDayStart - 1));
  EXPECT_EQ(FiveAM->ID, "R00__050");
  std::vector<uint8_t> Selected, Missing;
  // Response 1 selects the respondents with a 1 in r00__050.
  FiveAM->EvaluateResponses({FiveAM->Responses->GetItem(1)}, Selected, Missing, S.Resp);
  EXPECT_EQ(Selected, (std::vector<uint8_t>{1, 0, 0, 1}));
  // Counts run from 0 to 15: 16 stations is no answer of the question.
  auto* Counts = S.Find<TGimQuestion>("rnn__050");
  ASSERT_TRUE(Counts);
  ASSERT_EQ(Counts->Responses->Count(), 1);
  Counts->EvaluateResponses({Counts->Responses->GetItem(0)}, Selected, Missing, S.Resp);
  EXPECT_EQ(Selected, (std::vector<uint8_t>{1, 1, 1, 0}));
  auto* Places = S.Find<TGimQuestion>("rpl__050");
  ASSERT_EQ(Places->Responses->Count(), 6);
  EXPECT_EQ(Places->Responses->GetItem(3)->GetName(), "in a car");
  // The sixth place response, "bd", matches the value 8.
  EXPECT_EQ(Places->Responses->GetItem(5)->ID, "bd");
  EXPECT_TRUE(Places->Responses->GetItem(5)->MatchesValue(8));
}

TEST(RadioQuestions, StationMirrorsFollowTheStationTree) {
  TMediaSurvey S(3, {});
  S.Resp->Columns["r01__spo"] = {0, 1, 1};
  S.Resp->Columns["r02__min"] = {0, 30, 2000};
  TSwRadioSection R = SampleRadio();
  R.HasIndicators = true;
  R.Indicators = {test::SwIndicator("spo", "Spontaneous"), test::SwIndicator("avgQ", "Average"),
                  test::SwIndicator("qs", "Quarters")};
  S.Read(RadioSectionText(R));
  auto* Spo = S.Find<TGimModule>("radio.spo");
  // The station module "pub" becomes radio.spopub, which is hidden in paths, so a full name skips
  // it. R03's question sits directly under radio.spo.
  EXPECT_EQ(ChildIDs(*Spo), (TMsgs{"radio.spopub", "R03__SPO"}));
  auto* Pub = As<TGimModule>(Spo->Child(0));
  EXPECT_TRUE(Pub->HiddenInPath);
  auto* Q = As<TGimQuestion>(Pub->Child(0));
  EXPECT_EQ(Q->ID, "R01__SPO");
  EXPECT_EQ(Q->GetFullName(), "Spontaneous > Radio One");
  std::vector<uint8_t> Selected, Missing;
  Q->EvaluateResponses({Q->Responses->GetItem(1)}, Selected, Missing, S.Resp);
  EXPECT_EQ(Selected, (std::vector<uint8_t>{0, 1, 1}));
  // Minutes: one response over 0 to 1440 minutes of the day.
  auto* Avg = S.Find<TGimModule>("radio.avg.pub");
  ASSERT_TRUE(Avg);
  // Avg.02 is R02's minutes question. Its single response covers 0 to 1440, so 0 and 30 are
  // selected and 2000 is not.
  auto* Minutes = As<TGimQuestion>(Avg->Child(1));
  EXPECT_EQ(Minutes->ID, "Avg.02");
  Minutes->EvaluateResponses({Minutes->Responses->GetItem(0)}, Selected, Missing, S.Resp);
  EXPECT_EQ(Selected, (std::vector<uint8_t>{1, 1, 0}));
  auto* Qs = S.Find<TGimQuestion>("qs.03");
  ASSERT_TRUE(Qs);
  ASSERT_EQ(Qs->Responses->Count(), QuarterSlotCount);
  // The Qs question for R03 has one response per slot. Each response ID is "Qs" plus the sort key,
  // and each reads the column r03__ plus the same key.
  EXPECT_EQ(Qs->Responses->GetItem(0)->ID, "Qs240");
  EXPECT_EQ(Qs->Responses->GetItem(0)->Columns->GetItem(0)->Name, "r03__240");
  EXPECT_EQ(Qs->Responses->GetItem(95)->GetName(), "23:45 - 23:59");
}

TEST(RadioQuestions, NoHookNoQuestions) {
  TMediaSurvey S;
  TSwRadioSection R = SampleRadio();
  R.Hook = "nowhere";
  S.Read(RadioSectionText(R));
  // With an unknown hook nothing is derived: the data root keeps its one child, and media stays
  // empty.
  EXPECT_EQ(S.Survey->Data->Root->ChildCount(), 1);
  EXPECT_EQ(S.Find<TGimModule>("media")->ChildCount(), 0);
}

// A survey that makes the radio's derived questions while it reads the section, as every
// survey did before they were made when first asked for.
class TEagerRadioSurvey : public test::TTestSurvey {
 public:
  using TTestSurvey::TTestSurvey;
  // Def keeps the pointer because R is empty after the move. Passing Later as false makes every
  // derived child at once, so ChildrenToMake stays 0.
  void ReadRadio(TRixScanner& Scanner, const TOrvTextPos& Pos) override {
    auto R = std::make_unique<TGimRadio>(this);
    TGimRadio* Def = R.get();
    Radio = std::move(R);
    Def->ReadSection(Scanner, Pos);
    Def->BuildDerivedQuestions(/*Later=*/false);
  }
};

// The sample radio with every indicator and a nested station module, read lazily or eagerly.
struct TRadioRead {
  explicit TRadioRead(bool Eager)
      : S(3, {}, Eager ? New<TEagerRadioSurvey>("dir/s.zos") : nullptr) {
    TSwRadioSection R = SampleRadio();
    // The "deep" module under "pub" with R07 makes the mirrors nest two levels, for example
    // radio.webdeep.
    R.Root.Modules[0].Modules = {{"deep", "Deep", {}, {SwObject("r07", "Radio Seven")}}};
    S.Read(RadioSectionText(R));
  }
  TMediaSurvey S;
  TGimModule& Root() const { return *S.Survey->Data->Root; }
  TGimModule& Hook() const { return *S.Find<TGimModule>("media"); }
};

// Obj and everything below it, a line per object in tree order: class, identifier, names,
// flags and owner; a question's responses with their codes and columns.
void DumpTree(const TGimSimpleDataObject& Obj, int Depth, std::vector<std::string>& Out) {
  // An owner that is not a data object prints as "-". Two trees dump equal only if classes, IDs,
  // names, flags, owners, responses, codes and columns all match.
  const auto* Owner = dynamic_cast<const TGimSimpleDataObject*>(Obj.Owner);
  Out.push_back(std::string(size_t(Depth), ' ') + Obj.ClassName() + " [" + Obj.ID + "] " +
                Obj.Name + " | " + Obj.GetFullName() + " | " + Obj.GetNick() +
                (Obj.HiddenInPath ? " hidden" : "") + (Obj.NameWithOwners ? " owners" : "") +
                " < " + (Owner ? Owner->ID : "-"));
  if (const auto* Q = As<TGimQuestion>(&Obj)) {
    // Responses is checked before each count, so a question without a response list prints no
    // response lines.
    for (int I = 0; Q->Responses && I < Q->Responses->Count(); ++I) {
      const TGimResponse* R = Q->Responses->GetItem(I);
      std::string L = std::string(size_t(Depth) + 1, ' ') + "response [" + R->ID + "] " + R->Name +
                      " | " + R->GetFullName();
      if (R->HasSingleCode) L += " code " + std::to_string(R->SingleCode);
      if (R->Codes) L += " codes " + CodeListAsUSAString(*R->Codes);
      for (int C = 0; R->Columns && C < R->Columns->Count(); ++C)
        L += " col " + R->Columns->GetItem(C)->Name;
      const TGimResponse* Base = R->GetBaseResponse();
      if (Base) L += " base [" + Base->ID + "]";
      Out.push_back(L);
    }
  }
  // Only data objects are walked into. A full dump of a lazy tree must end with nothing left to
  // make, which the main test checks through ChildrenToMake.
  if (const auto* D = As<TGimDataObject>(&Obj))
    for (int I = 0; I < D->ChildCount(); ++I) DumpTree(*D->Child(I), Depth + 1, Out);
}

std::vector<std::string> Dump(const TGimSimpleDataObject& Obj) {
  std::vector<std::string> Out;
  DumpTree(Obj, 0, Out);
  return Out;
}

// The top modules below the hook whose children are still to be made.
int PendingTopModules(const TGimModule& Hook) {
  int N = 0;
  for (int I = 0; I < Hook.ChildCount(); ++I)
    if (As<TGimDataObject>(Hook.Child(I))->ChildrenLater()) ++N;
  return N;
}

// One line per view node: caption, image index, check state as a number and the object's ID or
// "-", indented by depth.
void DumpView(const std::vector<std::unique_ptr<TGimViewModel::TNode>>& Nodes, int Depth,
              std::vector<std::string>& Out) {
  for (const auto& N : Nodes) {
    Out.push_back(std::string(size_t(Depth), ' ') + N->Caption + " " +
                  std::to_string(N->ImageIndex) + " " + std::to_string(int(N->State)) + " " +
                  (N->Obj ? N->Obj->ID : "-"));
    DumpView(N->Children, Depth + 1, Out);
  }
}

// Reading the section leaves the derived modules empty and marked; whatever first reaches
// below them (a search by identifier, a tree view, a collection, a copy, a list view, a
// selection test) sees what the eager reading made: the same tree, in the same order, with
// the same identifiers, names, classes, responses and columns.
TEST(RadioQuestions, DerivedChildrenMadeWhenFirstAskedForAreThoseMadeWhenRead) {
  // The eager read is the reference. With every station times 96 quarters, its dump runs past 2000
  // lines.
  const TRadioRead Eager(true);
  const std::vector<std::string> Want = Dump(Eager.Root());
  ASSERT_GT(Want.size(), 2000u);
  EXPECT_EQ(Eager.S.Survey->ChildrenToMake(), 0);

  using TRoute = std::function<std::vector<std::string>(const TRadioRead&)>;
  // Each route is a different first reach below the derived modules. It runs on a fresh lazy read
  // and on the eager one, and both must give the same output.
  const std::vector<std::pair<const char*, TRoute>> Routes = {
      {"find a quarter question",
       [](const TRadioRead& R) {
         auto* Q = R.S.Find<TGimQuestion>("rso__283");
         return Q ? Dump(*Q) : std::vector<std::string>{};
       }},
      {"find a nested mirror module",
       [](const TRadioRead& R) {
         auto* M = R.S.Find<TGimModule>("radio.webdeep");
         return M ? Dump(*M) : std::vector<std::string>{};
       }},
      {"find nothing",
       [](const TRadioRead& R) {
         EXPECT_EQ(R.Root().FindObject(TGimQuestion::StaticClass(), "none"), nullptr);
         return std::vector<std::string>{};
       }},
      {"tree view",
       [](const TRadioRead& R) {
         TGimViewModel V;
         R.S.Survey->Data->AddToTreeView(V, TGimCheckState::Checked);
         std::vector<std::string> Out;
         DumpView(V.Roots, 0, Out);
         return Out;
       }},
      {"collect the questions",
       [](const TRadioRead& R) {
         std::unique_ptr<TGimDataObjectList> L;
         R.Root().CollectObjects(TGimQuestion::StaticClass(), true, L);
         std::vector<std::string> Out;
         for (int I = 0; I < L->Count(); ++I) Out.push_back(L->GetItem(I)->GetFullName());
         return Out;
       }},
      {"copy the hook module",
       [](const TRadioRead& R) {
         auto Copy = CopyOf(R.Hook());
         return Dump(*Copy);
       }},
      {"list view",
       [](const TRadioRead& R) {
         TGimViewModel V;
         R.Hook().AddToListView(V);
         std::vector<std::string> Out;
         for (const auto& It : V.Items) Out.push_back(It.Caption + " " + It.Obj->ID);
         return Out;
       }},
      {"selection",
       [](const TRadioRead& R) {
         TOrvObjectList Sel(false);
         Sel.Add(R.Root().Child(0));
         return std::vector<std::string>{R.Hook().IsInSelection(Sel) ? "in" : "out"};
       }},
  };
  for (const auto& [Name, Route] : Routes) {
    SCOPED_TRACE(Name);
    // A fresh lazy read for each route, so that this route is the first to reach below the
    // modules.
    const TRadioRead Lazy(false);
    // 4 quarter-hour modules, 4 flags, the minutes, the sources and the quarter-hours.
    EXPECT_EQ(Lazy.S.Survey->ChildrenToMake(), 11);
    EXPECT_EQ(PendingTopModules(Lazy.Hook()), 11);
    // Before anything reaches down, the lazy survey holds under a quarter of the eager survey's
    // definition objects. Once everything is made, the counts match.
    EXPECT_LT(Lazy.S.Survey->DefinitionObjects, Eager.S.Survey->DefinitionObjects / 4);
    EXPECT_EQ(Route(Lazy), Route(Eager));
    // The full dump also makes whatever the route left unmade, so afterwards nothing is pending.
    EXPECT_EQ(Dump(Lazy.Root()), Want);
    EXPECT_EQ(Lazy.S.Survey->ChildrenToMake(), 0);
    EXPECT_EQ(Lazy.S.Survey->DefinitionObjects, Eager.S.Survey->DefinitionObjects);
  }
}

// A search reaches below the derived modules it passes through and no further: what lies
// after the module found stays unmade.
TEST(RadioQuestions, ASearchMakesOnlyTheModulesItPasses) {
  const TRadioRead R(false);
  ASSERT_TRUE(R.S.Find<TGimQuestion>("rpl__050"));
  // radio.range and radio.places made; the nine after them not.
  EXPECT_EQ(R.S.Survey->ChildrenToMake(), 9);
  // rpl__050 lies under the second module, radio.places. That module is made, and radio.source
  // after it stays pending.
  EXPECT_FALSE(As<TGimModule>(R.Hook().Child(1))->ChildrenLater());
  EXPECT_TRUE(As<TGimModule>(R.Hook().Child(2))->ChildrenLater());
}

// Every station multiplies into derived questions; a section holds no more stations than
// their column suffixes can tell apart.
TEST(Radio, StationCountIsBounded) {
  TMediaSurvey S;
  TSwRadioSection R;
  R.Hook = "nowhere";  // no derived questions: the reading alone
  for (int I = 0; I <= RadioMaxStations; ++I)
    R.Root.Objects.push_back(SwObject("s" + std::to_string(I), "S"));
  S.Read(RadioSectionText(R));
  // Message 0 is not checked. Message 1 is the too-many error at the extra station, and reading
  // keeps exactly RadioMaxStations stations.
  ASSERT_EQ(S.Messages().size(), 2u);
  EXPECT_TRUE(S.Msgs.GetItem(1)->IsClass(TGimError_TooManyMediaObjects));
  // The preamble, "def radio" and "hook", then four lines per station.
  EXPECT_EQ(S.Msgs.GetItem(1)->Pos.Line, 7 + 4 * RadioMaxStations);
  EXPECT_EQ(S.Survey->RadioDef()->RootModule->ChildCount(), RadioMaxStations);
}

}  // namespace
}  // namespace quin
