// The press section: titles, modules, regions and groups, the "indicators" block, the columns
// of the indicators and the derived questions.
#include <gtest/gtest.h>

#include "media_fixture.h"
#include "surveykit/gimpressinds.h"
#include "surveykit/gimquestions.h"
#include "surveykit/mermessages.h"
#include "tests/support/tempfolder.h"

namespace quin {
namespace {

using test::TMediaSurvey;
using TMsgs = std::vector<std::string>;

// Two regions, one group list, a module "daily" with two titles, a module "weekly" holding a
// nested module with one title, and one title at the top.
TSwPressSection SampleSection() {
  // The regions and group lists are pairs of an identifier and a display name; titles refer to
  // them by identifier, as title A does with "north" and "quality".
  TSwPressSection P;
  P.Hook = "media";
  P.Regions = {{"north", "North"}, {"south", "South"}};
  P.GroupLists = {{"Types", {{"quality", "Quality"}, {"tabloid", "Tabloid"}}}};
  TSwMediaModule Daily{"daily", "Dailies", {}, {}};
  // SwCodedObject takes an identifier, a name, a code and a days text. "mon:fri" is a range, while
  // "sat, mon" is a list given out of order; the first test expects both stored from Monday
  // onwards.
  TSwMediaObject A = SwCodedObject("a", "Alpha", 1, "mon:fri");
  A.Regions = {"north"};
  A.Groups = {"quality"};
  TSwMediaObject B = SwCodedObject("b", "Beta", 2, "sat, mon");
  // "all" is a keyword, not a region identifier: the reading test expects title B to end up with
  // no region list at all.
  B.Regions = {"all"};
  Daily.Objects = {A, B};
  // Weekly holds no title of its own, only the nested module "mags" with title c (code 3). The
  // reading test relies on this to check that c's owner's owner is the root's second child.
  TSwMediaModule Weekly{"weekly",
                        "Weeklies",
                        {{"mags", "Magazines", {}, {SwCodedObject("c", "Gamma", 3, "thu")}}},
                        {}};
  // The root's children come out as the two modules first and then Delta, which is why the reading
  // test finds Delta at child index 2. Delta has no days text, so its day list is empty.
  P.Root.Modules = {Daily, Weekly};
  P.Root.Objects = {SwCodedObject("d", "Delta", 4)};
  return P;
}

TEST(Press, SectionReadsModulesTitlesRegionsGroupsAndDays) {
  TMediaSurvey S;
  // PressSectionText renders the structure as survey text, so this exercises the reader rather
  // than building objects directly.
  S.Read(PressSectionText(SampleSection()));
  EXPECT_EQ(S.Messages(), TMsgs{});
  TGimPress* P = S.Survey->PressDef();
  ASSERT_TRUE(P);
  // Three children: Dailies, Weeklies and the top-level title Delta.
  ASSERT_EQ(P->RootModule->ChildCount(), 3);
  auto* Daily = As<TGimPressModule>(P->RootModule->Child(0));
  ASSERT_TRUE(Daily);
  EXPECT_EQ(Daily->GetName(), "Dailies");
  ASSERT_EQ(Daily->ChildCount(), 2);
  auto* A = As<TGimPressTitle>(Daily->Child(0));
  auto* B = As<TGimPressTitle>(Daily->Child(1));
  ASSERT_TRUE(A && B);
  EXPECT_EQ(A->Code, 1);
  ASSERT_TRUE(A->Regions);
  ASSERT_EQ(A->Regions->Count(), 1);
  // Pointer equality: the title's region entry is the press's own "north" object, not a copy of
  // it.
  EXPECT_EQ(A->Regions->GetItem(0), P->Regions->GetItem(0));
  ASSERT_TRUE(A->Groups);
  EXPECT_EQ(A->Groups->GetItem(0)->GetName(), "Quality");
  EXPECT_FALSE(B->Regions);  // "all"
  // B names no groups, so, like its regions, the group list stays null rather than empty.
  EXPECT_FALSE(B->Groups);
  // Day lists run from Monday, whatever order the text gave.
  TGimPressDayList& AD = A->GetDayList();
  // "mon:fri" expands to the five days Monday to Friday, so the first item is Monday and the fifth
  // (index 4) is Friday.
  ASSERT_EQ(AD.Count(), 5);
  EXPECT_EQ(AD.GetItem(0)->Day, dMon);
  EXPECT_EQ(AD.GetItem(4)->Day, dFri);
  // Asking twice gives the same list object, so the day list is built once and kept by the title.
  EXPECT_EQ(&A->GetDayList(), &AD);
  TGimPressDayList& BD = B->GetDayList();
  ASSERT_EQ(BD.Count(), 2);
  EXPECT_EQ(BD.GetItem(0)->Day, dMon);
  // Although the text said "sat, mon", Monday comes first.
  EXPECT_EQ(BD.GetItem(1)->Day, dSat);
  // Each day entry points back at its title, and a day the title does not appear on gives nullptr.
  EXPECT_EQ(BD.FindDay(dSat)->Title, B);
  EXPECT_EQ(BD.FindDay(dSun), nullptr);
  // FindObject searches nested modules by class and identifier, so c is found under Weeklies >
  // Magazines.
  auto* C = As<TGimPressTitle>(P->RootModule->FindObject(TGimPressTitle::StaticClass(), "c"));
  ASSERT_TRUE(C);
  EXPECT_EQ(C->Owner->Owner, P->RootModule->Child(1));
  EXPECT_TRUE(As<TGimPressTitle>(P->RootModule->Child(2))->GetDayList().Empty());
  // The hook name is resolved to the survey module "media" that the fixture provides.
  EXPECT_EQ(P->HookModule, S.Find<TGimModule>("media"));
  // SampleSection never sets distribution data, so the flag stays false.
  EXPECT_FALSE(P->DistributionData);
}

// Each case reads one press body and compares the messages in order. An expected message is a
// message class followed by a position in the read text.
TEST(Press, ReadingProblemsAreReportedWhereTheyStand) {
  struct TCase {
    const char* Name;
    std::string Body;
    TMsgs Expected;
    bool Thorough = false;                  // the survey checks the files it names
    std::vector<std::string> Columns = {};  // of record set 0
  };
  // The survey's folder holds the file "alpha.txt".
  const test::TTempFolder Folder;
  // The file is written in lower case, while the first title names "ALPHA.txt". Under thorough
  // checks no message is expected for t, so that name is accepted despite the different letter
  // case.
  Folder.Write("alpha.txt", "x");
  // Title u names a file that does not exist, and v names one through a parent-folder path; these
  // give FileNotFound and FileOutsideSurvey respectively.
  const std::string Files =
      "def title id = t; name = \"T\"; file = \"ALPHA.txt\"; end;\r\n"
      "def title id = u; name = \"U\"; file = \"gone.txt\"; end;\r\n"
      "def title id = v; name = \"V\"; file = \"..\\\\alpha.txt\"; end;\r\n";
  // Reading by weekday, for a title that appears on Mondays only.
  const std::string ByWeekday =
      "def title id = t; name = \"T\"; days = mon; end;\r\n"
      "def indicators def indicator id = rdw;\r\n"
      "  def responseList code = 1;\r\n"
      "    def response id = mon; name = \"Monday\"; columnMask = \"rdm_*\"; end;\r\n"
      "    def response id = sat; name = \"Saturday\"; columnMask = \"rds_*\"; end;\r\n"
      "end; end; end;\r\n";
  // Several cases rely on specific rules. "abc" and "ABC" clash even in different modules. A
  // module needs a name but not an id. An unknown region is reported while the known one is still
  // read. A missing ";" after "end" is reported but is not fatal.
  const std::vector<TCase> Cases = {
      {"same id in another module, other case",
       "def module name = \"M\"; def title id = abc; name = \"A\"; end; end;\r\n"
       "def title id = ABC; name = \"B\"; end;\r\n",
       {"TMerError_IDNotUnique@7:11"}},
      {"module without name, title without id and name",
       "def module id = m; end;\r\ndef title code = 1; end;\r\n",
       {"TMerError_NameNotDefined@6:24", "TMerError_IDNotDefined@7:25",
        "TMerError_NameNotDefined@7:25"}},
      {"module without id is fine", "def module name = \"M\"; end;\r\n", {}},
      {"unknown region among known ones",
       "def regions def region id = north; name = \"N\"; end; end;\r\n"
       "def title id = t; name = \"T\"; regions = north, east; end;\r\n",
       {"TRixMsgError_UnknownKey@7:48"}},
      {"unknown group",
       "def title id = t; name = \"T\"; groups = g; end;\r\n",
       {"TRixMsgError_UnknownKey@6:40"}},
      {"nested block in a title",
       "def title id = t; name = \"T\"; def x end; end;\r\n",
       {"TMerMsgError_UnexpectedDef@6:31"}},
      {"unknown block and key",
       "def foo a = 1; end;\r\nbar = 2;\r\n",
       {"TRixMsgError_UnknownKey@6:5", "TRixMsgError_UnknownKey@7:1"}},
      {"unknown hook", "hook = nowhere;\r\n", {"TMerError_ModuleNotFound@6:1"}},
      {"end without ;",
       "def title id = t; name = \"T\"; end\r\n",
       {"TRixMsgError_InstrSepExpected@6:34"}},
      // A title's file is looked for, in the survey's folder only, under thorough checks.
      {"files under thorough checks",
       Files,
       {"TMerError_FileNotFound@7:31", "TMerError_FileOutsideSurvey@8:31"},
       true},
      {"files without thorough checks", Files, {}},
      // The column of a weekday is looked for only on the days the title appears.
      {"weekday columns of the title's days", ByWeekday, {}, false, {"rdm_t"}},
      {"a weekday column missing on the title's day",
       ByWeekday,
       {"TMerError_ColNotFoundInAll@12:5"}},
  };
  // Each case gets its own survey, so messages and definitions from one case never leak into the
  // next.
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // The first argument is the record count, matching the length of the response columns in later
    // tests; C.Columns are the column names the data offers.
    TMediaSurvey S(4, C.Columns);
    // The survey file is placed inside the temporary folder, so "the survey's folder" for file
    // lookups is the one holding alpha.txt.
    S.Survey->FileName = Folder.File("s.zos");
    S.Survey->ThoroughChecks = C.Thorough;
    // Only the press section is wrapped around the body; its closing "end;" is always added here,
    // so none of these cases ends the text early.
    S.Read("def press\r\n" + C.Body + "end;\r\n");
    // Every problem in the table is reported and reading goes on; none of them stops the survey.
    EXPECT_FALSE(S.Fatal);
    EXPECT_EQ(S.Messages(), C.Expected);
  }
}

// The file named by a title is the title's own: read with it and kept by its copy (a copy of a
// module copies its titles).
TEST(Press, TitleFileIsReadAndKeptByCopies) {
  // Title t has a file, a code and one day, while u has only a code, so the copy must carry both
  // the filled and the empty fields.
  TMediaSurvey S;
  S.Read(
      "def press\r\n"
      "def module id = m; name = \"M\";\r\n"
      "  def title id = t; name = \"T\"; code = 3; file = \"t.txt\"; days = mon; end;\r\n"
      "  def title id = u; name = \"U\"; code = 4; end;\r\n"
      "end;\r\nend;\r\n");
  EXPECT_EQ(S.Messages(), TMsgs{});
  TGimPress* P = S.Survey->PressDef();
  ASSERT_TRUE(P);
  auto* M = As<TGimPressModule>(P->RootModule->Child(0));
  ASSERT_TRUE(M);
  // CreateCopy returns an owned object; OwnedAs keeps ownership while casting it to the module
  // class.
  auto Copy = OwnedAs<TGimPressModule>(M->CreateCopy());
  ASSERT_TRUE(Copy);
  // The same checks run on the original module and on its copy.
  for (const TGimDataObject* Module :
       {static_cast<const TGimDataObject*>(M), static_cast<const TGimDataObject*>(Copy.get())}) {
    auto* T = As<TGimPressTitle>(Module->Child(0));
    auto* U = As<TGimPressTitle>(Module->Child(1));
    ASSERT_TRUE(T && U);
    EXPECT_EQ(T->FileName, "t.txt");
    EXPECT_EQ(T->Code, 3);
    EXPECT_EQ(T->GetDayList().Count(), 1);
    EXPECT_EQ(U->FileName, "");
    EXPECT_EQ(U->Code, 4);
  }
  // The copy holds its own title objects, not pointers into the original module.
  EXPECT_NE(Copy->Child(0), M->Child(0));
}

TEST(Press, EndOfTextInsideTheSectionIsFatal) {
  TMediaSurvey S;
  // The press section is opened but never closed, so the text ends inside it.
  S.Read("def press\r\n def title id = t; name = \"T\"; end;\r\n");
  EXPECT_TRUE(S.Fatal);
  ASSERT_FALSE(S.Messages().empty());
  // The fatal message is the last one reported, so it is checked with back() after the non-empty
  // assertion.
  EXPECT_EQ(S.Messages().back(), "TOrvMsg_FatalError_UnexpectedEOF@6:36");
}

// The later "regions = all" wins over the earlier "north", and an unknown hook leaves HookModule
// null.
TEST(Press, AllDropsTheRegionsReadBeforeAndUnknownHookBuildsNoQuestions) {
  TMediaSurvey S;
  S.Read(
      "def press hook = nowhere;\r\n"
      "def regions def region id = north; name = \"N\"; end; end;\r\n"
      "def title id = t; name = \"T\"; regions = north; regions = all; end;\r\nend;\r\n");
  TGimPress* P = S.Survey->PressDef();
  ASSERT_TRUE(P);
  // "all" coming second clears the region read just before it, leaving no region list.
  EXPECT_FALSE(As<TGimPressTitle>(P->RootModule->Child(0))->Regions);
  EXPECT_EQ(P->HookModule, nullptr);
  // With no hook module, no indicator module or question is added under the data root.
  EXPECT_EQ(S.Survey->Data->Root->ChildCount(), 1);  // only "media"
}

// A second "regions" block replaces the list; the titles read before it keep their regions.
TEST(Press, TitlesKeepTheirRegionsWhenALaterBlockReplacesTheList) {
  TMediaSurvey S;
  S.Read(
      "def press\r\n"
      "def regions def region id = north; name = \"North\"; end; end;\r\n"
      "def title id = t; name = \"T\"; regions = north; end;\r\n"
      "def regions def region id = west; name = \"West\"; end; end;\r\n"
      "def title id = u; name = \"U\"; regions = west, north; end;\r\nend;\r\n");
  TGimPress* P = S.Survey->PressDef();
  ASSERT_TRUE(P);
  auto* T = As<TGimPressTitle>(P->RootModule->Child(0));
  ASSERT_TRUE(T->Regions);
  ASSERT_EQ(T->Regions->Count(), 1);
  // T was read against the first list and keeps its "North" entry after that list is replaced.
  EXPECT_EQ(T->Regions->GetItem(0)->GetName(), "North");
  // Lookups use the newest list only.
  EXPECT_EQ(S.Messages(), TMsgs{"TRixMsgError_UnknownKey@9:47"});
  auto* U = As<TGimPressTitle>(P->RootModule->Child(1));
  ASSERT_EQ(U->Regions->Count(), 1);
  // Only "west" resolves against the new list, so U has one region; the unknown "north" is the
  // reported key.
  EXPECT_EQ(U->Regions->GetItem(0)->GetName(), "West");
}

// ---- The catalogue

// The built-in indicators: this program adds none to the process's catalogue (the analysis
// media add theirs when the analysis classes are registered).
TEST(PressCatalogue, HoldsSixtyFourIndicatorsInItsOrder) {
  // The session fixes the language, so group names and message texts come out in English.
  test::TEnglishSession English;
  // A list built with a null survey holds the built-in catalogue.
  TGimPressIndList L(nullptr);
  ASSERT_EQ(L.Count(), 64);
  const std::vector<std::pair<int, const char*>> At = {
      {1, "tom"},          {6, "csr"},          {7, "scr"},   {11, "ar"},  {12, "air"},
      {13, "cppg"},        {14, "cpp"},         {22, "noi"},  {28, "gi"},  {41, "meanrankhelpful"},
      {42, "statement_a"}, {57, "statement_p"}, {58, "por"},  {60, "rdw"}, {61, "ar2circ"},
      {62, "ar2sales"},    {63, "circ"},        {64, "sales"}};
  // The positions in At are 1-based, hence N - 1; the streamed N names the failing position.
  for (auto [N, ID] : At) EXPECT_EQ(L.GetItem(N - 1)->ID, ID) << N;
  // Built-in indicators have no display name; a survey's "indicators" block gives them one.
  for (int I = 0; I < L.Count(); ++I) EXPECT_TRUE(L.GetItem(I)->Name.empty());
  // Index 41 is position 42 ("statement_a") and index 56 is position 57 ("statement_p"); each has
  // its own exact class.
  EXPECT_TRUE(L.GetItem(41)->IsExactly<TGimPressInd_StatementA>());
  EXPECT_TRUE(L.GetItem(56)->IsExactly<TGimPressInd_StatementP>());
  // Shared classes, separate objects.
  EXPECT_NE(L.FindByID("csr"), L.FindByID("scr"));
  EXPECT_TRUE(L.FindByID("scr")->IsExactly<TGimPressInd_SCR>());
  // csr and scr share the SCR class, and FindByClass returns the first with exactly that class,
  // which is csr at position 6.
  EXPECT_EQ(L.FindByClass(TGimPressInd_SCR::StaticClass())->ID, "csr");
  EXPECT_EQ(L.FindByClass(TGimPressInd_AR::StaticClass())->ID, "ar");
  EXPECT_EQ(L.FindByClass(TGimPressInd_CPPG::StaticClass())->ID, "cppg");
  // Exact class only; letter case counts.
  EXPECT_EQ(L.FindByClass(TGimPressInd_Pct::StaticClass()), nullptr);
  EXPECT_EQ(L.FindByClass(TGimPressInd::StaticClass()), nullptr);
  EXPECT_EQ(L.FindByID("AR"), nullptr);
  // FindByID compares letter case exactly, while FindByText ignores it and finds "ar".
  EXPECT_EQ(L.FindByText("AR")->ID, "ar");
}

// The indicators a medium adds: each follows its built-in indicator, those added after one
// indicator in the order they were added, and the built-in indicators keep their order. An
// identifier is refused when taken (letter case ignored, as survey files are read), a place
// after anything but a built-in identifier, a class that is no creatable press indicator, and
// anything new once a catalogue was made from the list.
TEST(PressCatalogue, AddedIndicatorsFollowTheirBuiltInOnes) {
  test::TEnglishSession English;
  const ClassInfo& TOM = TGimPressInd_TOM::StaticClass();
  TGimPressIndExtras Extras;
  // Add takes a class, a new identifier and the built-in identifier to follow, and returns whether
  // it was accepted; "sales" is the last built-in.
  ASSERT_TRUE(Extras.Add(TGimPressInd_Reach::StaticClass(), "reach2", "sales"));
  // tom2 and then spo2 both follow "tom", so the catalogue gets tom, tom2, spo2 in that order.
  ASSERT_TRUE(Extras.Add(TOM, "tom2", "tom"));
  ASSERT_TRUE(Extras.Add(TGimPressInd_SPO::StaticClass(), "spo2", "tom"));
  // Repeating an accepted triple exactly is not a clash and answers true.
  EXPECT_TRUE(Extras.Add(TOM, "tom2", "tom"));  // the same again
  struct TRefused {
    const ClassInfo* Class;
    const char* ID;
    const char* After;
  };
  // The refusals, in order: a taken built-in id, the same in capitals, tom2 in other letter case,
  // tom2 after another indicator, tom2 with another class, an empty id, an unknown place, a place
  // that is an added id, a place in the wrong case, a non-creatable base class and a class that is
  // no press indicator.
  const TRefused Refused[] = {{&TOM, "sales", "tom"},
                              {&TOM, "SALES", "tom"},
                              {&TOM, "Tom2", "tom"},
                              {&TOM, "tom2", "spo"},
                              {&TGimPressInd_SPO::StaticClass(), "tom2", "tom"},
                              {&TOM, "", "tom"},
                              {&TOM, "x", "nosuch"},
                              {&TOM, "x", "tom2"},
                              {&TOM, "x", "SALES"},
                              {&TGimPressInd::StaticClass(), "x", "tom"},
                              {&TGimPressTitle::StaticClass(), "x", "tom"}};
  for (const TRefused& R : Refused) EXPECT_FALSE(Extras.Add(*R.Class, R.ID, R.After)) << R.ID;

  const TGimPressIndExtras None;
  const TGimPressIndList Plain(nullptr, None);
  // Building a catalogue from Extras closes the list to further additions.
  const TGimPressIndList L(nullptr, Extras);
  ASSERT_EQ(Plain.Count(), 64);
  // 64 built-in plus the 3 accepted additions; the repeated tom2 and every refused entry add
  // nothing.
  ASSERT_EQ(L.Count(), 67);
  std::vector<std::string> IDs, BuiltIn, PlainIDs;
  for (int I = 0; I < L.Count(); ++I) IDs.push_back(L.GetItem(I)->ID);
  for (int I = 0; I < Plain.Count(); ++I) PlainIDs.push_back(Plain.GetItem(I)->ID);
  const std::vector<std::string> Head(IDs.begin(), IDs.begin() + 4);
  // The two additions sit between tom and spo, which is the second built-in indicator.
  EXPECT_EQ(Head, (std::vector<std::string>{"tom", "tom2", "spo2", "spo"}));
  // "sales" moves from index 63 to 65 because of the two additions earlier in the list; reach2
  // follows it at the end.
  EXPECT_EQ(IDs[65], "sales");
  EXPECT_EQ(IDs[66], "reach2");
  for (const std::string& ID : IDs)
    if (ID != "tom2" && ID != "spo2" && ID != "reach2") BuiltIn.push_back(ID);
  // Dropping the three added ids leaves exactly the plain catalogue's order.
  EXPECT_EQ(BuiltIn, PlainIDs);
  // Made through their classes, in the catalogue's survey, like the built-in ones.
  EXPECT_TRUE(L.FindByID("tom2")->IsExactly<TGimPressInd_TOM>());
  EXPECT_TRUE(L.FindByID("spo2")->IsExactly<TGimPressInd_SPO>());
  const auto* Reach2 = As<TGimPressInd>(L.FindByID("reach2"));
  ASSERT_TRUE(Reach2 && Reach2->IsExactly<TGimPressInd_Reach>());
  // reach2 is made through the Reach class, so it gets the default parameters and independent
  // columns that the class table shows for "reach".
  EXPECT_TRUE(Reach2->DefaultPars && Reach2->IndependentColumns);
  // The built-in "tom" comes before "tom2", so FindByClass still returns the built-in one.
  EXPECT_EQ(L.FindByClass(TOM)->ID, "tom");

  // The list is closed: nothing new, the same entry again still answers True, and every
  // catalogue made from it is the same.
  EXPECT_FALSE(Extras.Add(TOM, "late", "tom"));
  EXPECT_TRUE(Extras.Add(TOM, "tom2", "tom"));
  // Even after the refused "late", a new catalogue from the same list still has 67 entries.
  EXPECT_EQ(TGimPressIndList(nullptr, Extras).Count(), 67);
}

TEST(PressCatalogue, ClassAnswersFollowTheirFamilies) {
  test::TEnglishSession English;
  TGimPressIndList L(nullptr);
  struct TRow {
    const char* ID;
    bool R, E, P, S, M, H, C, I;
    const char* Format;  // with 2 decimals
    const char* Groups;
    bool X, D, N, DefaultPars, NeedsDist;
  };
  // Column letters follow the field order: R ByResp, E Est, P PctCalcs, S ShowsPctSign, M Means, H
  // HasParams, C IsContinuous, I IndependentColumns, X CanMergeParams, D UsesDays and N UsesNOI.
  const TRow Rows[] = {
      {"tom", 1, 1, 1, 1, 0, 0, 1, 0, "%1.2f", "Main", 1, 0, 0, 0, 0},
      {"lir", 1, 1, 1, 1, 0, 0, 1, 0, "%1.2f", "Main", 1, 0, 0, 0, 0},
      {"distrib", 1, 1, 1, 1, 0, 0, 1, 0, "%1.2f", "Auxiliary", 1, 0, 0, 0, 0},
      {"pir", 1, 1, 1, 1, 0, 1, 1, 1, "%1.2f", "Auxiliary", 1, 0, 0, 0, 0},
      {"statement_c", 1, 1, 1, 1, 0, 1, 1, 1, "%1.2f", "Statements", 1, 0, 0, 0, 0},
      {"rdw", 1, 1, 1, 1, 0, 1, 1, 1, "%1.2f", "Main", 1, 1, 0, 0, 0},
      {"nir", 1, 1, 1, 1, 0, 1, 1, 1, "%1.2f", "Auxiliary", 1, 0, 0, 0, 0},
      {"mnir", 0, 0, 0, 0, 1, 0, 1, 1, "%1.2f", "Auxiliary", 1, 0, 0, 0, 0},
      {"ar", 0, 1, 1, 1, 1, 0, 1, 1, "%1.2f", "Main,Media-plan", 1, 1, 1, 0, 0},
      {"grp", 0, 1, 1, 0, 1, 0, 1, 1, "%1.2f", "Media-plan", 1, 1, 1, 0, 0},
      {"gi", 0, 1, 0, 0, 1, 0, 1, 1, "%1.0n", "Media-plan", 1, 1, 1, 0, 0},
      {"cpp", 0, 0, 0, 0, 1, 0, 1, 1, "%1.2n", "Media-plan", 1, 1, 1, 0, 0},
      {"ar2sales", 0, 1, 0, 0, 1, 0, 1, 1, "%1.2n", "ZKDP", 1, 1, 1, 0, 1},
      {"circ", 0, 0, 0, 0, 0, 0, 1, 0, "%1.0n", "ZKDP", 1, 0, 0, 0, 1},
      {"cpi", 0, 0, 0, 0, 0, 0, 1, 0, "%1.2n", "Media-plan", 1, 1, 0, 0, 0},
      {"noi", 0, 0, 0, 0, 0, 0, 0, 0, "%1.0f", "Media-plan", 1, 1, 0, 0, 0},
      {"af", 0, 0, 0, 0, 1, 0, 1, 1, "%1.2f", "Media-plan", 1, 1, 0, 0, 0},
      {"fd", 0, 1, 1, 1, 0, 1, 1, 1, "%1.2f", "Media-plan", 1, 1, 0, 0, 0},
      {"fdplus", 0, 1, 1, 1, 0, 1, 1, 1, "%1.2f", "Media-plan", 0, 1, 0, 0, 0},
      {"reach", 0, 1, 1, 1, 0, 0, 1, 1, "%1.2f", "Media-plan", 0, 1, 0, 1, 0},
      {"cpmr", 0, 0, 0, 0, 0, 0, 1, 1, "%1.2n", "Media-plan", 0, 1, 0, 1, 0},
      {"cpper", 0, 0, 0, 0, 0, 1, 1, 1, "%1.2n", "Media-plan", 0, 1, 0, 0, 0},
  };
  for (const TRow& W : Rows) {
    SCOPED_TRACE(W.ID);
    auto* I = As<TGimPressInd>(L.FindByID(W.ID));
    ASSERT_TRUE(I);
    EXPECT_EQ(I->ByResp(), W.R);
    EXPECT_EQ(I->Est(), W.E);
    EXPECT_EQ(I->PctCalcs(), W.P);
    EXPECT_EQ(I->ShowsPctSign(), W.S);
    EXPECT_EQ(I->Means(), W.M);
    EXPECT_EQ(I->HasParams(), W.H);
    EXPECT_EQ(I->IsContinuous(), W.C);
    EXPECT_EQ(I->IndependentColumns, W.I);
    EXPECT_EQ(I->DisplayFormat(2), W.Format);
    EXPECT_EQ(I->Groups(), W.Groups);
    EXPECT_EQ(I->CanMergeParams(), W.X);
    EXPECT_EQ(I->UsesDays(), W.D);
    EXPECT_EQ(I->UsesNOI(), W.N);
    EXPECT_EQ(I->DefaultPars != nullptr, W.DefaultPars);
    EXPECT_EQ(I->NeedsDistributionData(), W.NeedsDist);
    // gi is the only identifier for which IsPressGI is expected to be true.
    EXPECT_EQ(I->IsPressGI(), std::string(W.ID) == "gi");
  }
  // The decimals argument sets the digit after the point: 3 gives "%1.3n" for ar2circ.
  EXPECT_EQ(L.FindByID("ar2circ")->DisplayFormat(3), "%1.3n");
  ASSERT_EQ(As<TGimPressInd>(L.FindByID("reach"))->DefaultPars->Count(), 1);
  // reach has exactly one default parameter, and its range includes 1.
  EXPECT_TRUE(As<TGimPressInd>(L.FindByID("reach"))->DefaultPars->GetItem(0)->InRange(1));
}

TEST(PressCatalogue, GroupsFollowTheSessionLanguage) {
  // The group names come from the bound language manager, so binding the Polish one changes
  // Groups() without any English session.
  auto Polish = New<TOrvLangManager>("plk");
  TLangManagerBinding Binding(Polish.get());
  TGimPressIndList L(nullptr);
  // The translated name replaces "Main", while "Media-plan" stays as it is. Cp1250 turns the
  // literal into the encoding that Groups() returns.
  EXPECT_EQ(L.FindByID("ar")->Groups(), Cp1250("Główne") + ",Media-plan");
  EXPECT_EQ(L.FindByID("distrib")->Groups(), "Dodatkowe");
}

TEST(PressCatalogue, DependsOnTheInsertionIndicators) {
  test::TEnglishSession English;
  TGimPressIndList L(nullptr);
  const ClassInfo& NOI = TGimPressInd_NOI::StaticClass();
  const ClassInfo& CPI = TGimPressInd_CPI::StaticClass();
  const ClassInfo& AR = TGimPressInd_AR::StaticClass();
  struct TCase {
    const char* ID;
    const ClassInfo* Class;
    int Titles, Days;
    bool Expected;
  };
  // DependsOnInd takes a class, a title count and a day count. For example, ar on NOI is false for
  // 1 title and 1 day but true once there are 2 titles or 3 days; noi always depends on NOI but
  // never on AR.
  const TCase Cases[] = {
      {"ar", &NOI, 1, 1, false},   {"ar", &NOI, 2, 1, true},      {"ar", &NOI, 1, 3, true},
      {"ar", &CPI, 2, 2, false},   {"ar2circ", &NOI, 2, 1, true}, {"grp", &NOI, 1, 1, true},
      {"gi", &CPI, 2, 2, false},   {"fd", &NOI, 1, 1, true},      {"af", &NOI, 1, 1, true},
      {"noi", &NOI, 1, 1, true},   {"noi", &AR, 5, 5, false},     {"cpi", &CPI, 1, 1, false},
      {"cpi", &CPI, 2, 1, true},   {"cpi", &NOI, 1, 2, true},     {"coi", &CPI, 1, 1, true},
      {"cppg", &NOI, 1, 1, true},  {"cpper", &CPI, 1, 1, true},   {"tom", &NOI, 9, 9, false},
      {"reach", &CPI, 1, 1, false}};
  // The streamed values name the failing row, since several rows share an identifier.
  for (const TCase& C : Cases)
    EXPECT_EQ(L.FindByID(C.ID)->DependsOnInd(*C.Class, C.Titles, C.Days), C.Expected)
        << C.ID << " " << C.Class->Name << " " << C.Titles << " " << C.Days;
}

TEST(PressCatalogue, ColumnNamesFromMasks) {
  test::TEnglishSession English;
  TGimPressIndList L(nullptr);
  auto* Tom = As<TGimPressInd>(L.FindByID("tom"));
  TGimResponse Resp;
  Resp.ColumnMask = "r_*";
  struct TCase {
    const char* Mask;
    const TGimResponse* Response;
    const char* Expected;
  };
  // The title id replaces only the first "*", as "a*b*" gives "aTb*". A mask without "*" gets the
  // id appended. An empty mask falls back to the response's mask, and with neither the id alone is
  // used. The indicator's own mask wins over the response's.
  const TCase Cases[] = {{"pre*suf", nullptr, "preTsuf"}, {"pre*suf", &Resp, "preTsuf"},
                         {"plain", nullptr, "plainT"},    {"", &Resp, "r_T"},
                         {"a*b*", nullptr, "aTb*"},       {"", nullptr, "T"}};
  for (const TCase& C : Cases) {
    Tom->ColumnMask = C.Mask;
    EXPECT_EQ(Tom->GetColumnName("T", C.Response), C.Expected) << C.Mask;
  }
  As<TGimPressInd>(L.FindByID("ar"))->ColumnMask = "ar_*";
  // GetARColumnName applies the mask of the "ar" indicator to the title id.
  EXPECT_EQ(L.GetARColumnName("x"), "ar_x");
  // Day column names are built statically as "airdw.", the day, ".", then the title id.
  EXPECT_EQ(TGimPressIndList::GetDayColumnName(dMon, "x"), "airdw.mon.x");
  EXPECT_EQ(TGimPressIndList::GetDayColumnName(dSun, "x"), "airdw.sun.x");
  // Without "ar" the first of exactly its class is "air"; without both, none.
  As<TGimPressInd>(L.FindByID("air"))->ColumnMask = "air_*";
  // Index 10 holds "ar" (position 11). After it is deleted "air" moves into index 10, so the
  // second Delete removes "air" too.
  L.Delete(10);
  EXPECT_EQ(L.GetARColumnName("x"), "air_x");
  L.Delete(10);
  EXPECT_EQ(L.GetARColumnName("x"), "");
}

TEST(PressCatalogue, CopiesDeriveParameterCodesThroughTheirOwnClass) {
  test::TEnglishSession English;
  TGimPressIndList L(nullptr);
  // Each call gives a fresh code list holding the range 1 to 4, since each indicator takes
  // ownership of its own list.
  auto Numeric = [] {
    auto C = std::make_unique<TRixCodeList>();
    C->Add(std::make_unique<TRixCodeRange>(1, 4));
    return C;
  };
  auto* Pir = As<TGimPressInd>(L.FindByID("pir"));
  Pir->NumericCodes = Numeric();
  Pir->ColumnMask = "pir_*";
  // The copy is made through its own class and keeps the exact class, column mask and
  // independent-column flag.
  auto PirCopy = OwnedAs<TGimPressInd>(Pir->CreateCopy());
  ASSERT_TRUE(PirCopy && PirCopy->IsExactly<TGimPressInd_PIR>());
  ASSERT_TRUE(PirCopy->ParCodes);
  // For pir the parameter codes are taken from its numeric codes, here the range 1 to 4.
  EXPECT_EQ(CodeListAsUSAString(*PirCopy->ParCodes), "1 : 4");
  EXPECT_EQ(PirCopy->ColumnMask, "pir_*");
  EXPECT_TRUE(PirCopy->IndependentColumns);
  auto* Fd = As<TGimPressInd>(L.FindByID("fd"));
  Fd->NumericCodes = Numeric();
  auto FdCopy = OwnedAs<TGimPressInd>(Fd->CreateCopy());
  ASSERT_TRUE(FdCopy->ParCodes);
  // fd's class sets its own parameter range of 0 to 100, whatever numeric codes were given.
  EXPECT_EQ(CodeListAsUSAString(*FdCopy->ParCodes), "0 : 100");
  // Reach has no parameters: no range; its default parameters are not copied.
  auto* Reach = As<TGimPressInd>(L.FindByID("reach"));
  Reach->NumericCodes = Numeric();
  auto ReachCopy = OwnedAs<TGimPressInd>(Reach->CreateCopy());
  EXPECT_FALSE(ReachCopy->ParCodes);
  EXPECT_FALSE(ReachCopy->DefaultPars);
}

// The qualified calls bypass virtual dispatch and reach the media-indicator base, whose answers
// differ from tom's own: the group is "Available" instead of "Main".
TEST(MediaInd, BaseAnswers) {
  test::TEnglishSession English;
  TGimPressIndList L(nullptr);
  const TGimMediaInd& Tom = *L.FindByID("tom");
  EXPECT_EQ(Tom.TGimMediaInd::DisplayFormat(2), "%1.2f");
  EXPECT_EQ(Tom.TGimMediaInd::Groups(), "Available");
  EXPECT_FALSE(Tom.TGimMediaInd::DependsOnInd(TGimPressInd_NOI::StaticClass(), 5, 5));
  EXPECT_FALSE(Tom.TGimMediaInd::HasParams());
  EXPECT_TRUE(Tom.TGimMediaInd::IsContinuous());
}

// ---- The "indicators" block, columns and derived questions

TEST(PressIndicators, TheBlockKeepsTheIndicatorsItNamesInCatalogueOrder) {
  // The block names indicators by identifier, with letter case ignored as in survey files.
  TMediaSurvey S;
  TSwPressSection P;
  P.HasIndicators = true;
  // "zzz" is not in the catalogue and is reported as UnknownIndID; "AR" matches "ar".
  P.Indicators = {test::SwIndicator("noi", "Insertions"),
                  test::SwIndicator("AR", "Average readership"), test::SwIndicator("zzz", "")};
  S.Read(PressSectionText(P) + "");
  EXPECT_EQ(S.Messages(), TMsgs{"TMerMsgError_UnknownIndID@16:7"});
  TGimPressIndList& L = S.Survey->PressDef()->PressIndicators();
  // ar comes before noi although the block names noi first, because the kept indicators follow
  // catalogue order.
  ASSERT_EQ(L.Count(), 2);
  EXPECT_EQ(L.GetItem(0)->ID, "ar");
  // The name given in the block replaces the built-in empty name.
  EXPECT_EQ(L.GetItem(0)->GetName(), "Average readership");
  EXPECT_EQ(L.GetItem(1)->ID, "noi");
}

TEST(PressIndicators, BlockProblems) {
  TMediaSurvey S;
  S.Read(
      "def press def indicators\r\n"
      " def indicator name = \"First\"; id = tom; end;\r\n"
      " def indicator id = spo; def x end; foo = 1; end;\r\n"
      " bar = 1;\r\n"
      "end; end;\r\n");
  EXPECT_EQ(S.Messages(),
            (TMsgs{"TMerMsgError_IndIDExpected@6:16", "TMerMsgError_UnexpectedDef@7:26",
                   "TRixMsgError_UnknownKey@7:37", "TRixMsgError_UnknownKey@8:2"}));
  TGimPressIndList& L = S.Survey->PressDef()->PressIndicators();
  ASSERT_EQ(L.Count(), 1);
  // spo is kept despite its nested block and unknown key, which are reported where they stand.
  EXPECT_EQ(L.GetItem(0)->ID, "spo");
}

TEST(PressIndicators, DistributionDataIsAskedOnlyUnderThoroughChecks) {
  for (bool Thorough : {false, true}) {
    for (bool Flag : {false, true}) {
      TMediaSurvey S;
      S.Survey->ThoroughChecks = Thorough;
      TSwPressSection P;
      P.DistributionData = Flag;
      P.HasIndicators = true;
      P.Indicators = {test::SwIndicator("circ", "Circulation"), test::SwIndicator("tom", "TOM")};
      S.Read(PressSectionText(P));
      // circ needs distribution data, so it is refused only when thorough checks are on and the
      // section does not set distributionData; tom is never refused.
      const bool Refused = Thorough && !Flag;
      EXPECT_EQ(S.Survey->PressDef()->PressIndicators().Count(), Refused ? 1 : 2);
      EXPECT_EQ(S.Msgs.ErrorCount(), Refused ? 1 : 0);
      if (Refused) {
        // The error's text names the instruction the section needs.
        EXPECT_EQ(S.Msgs.GetItem(0)->MessageText(),
                  "This indicator needs access to distribution data (see: instruction "
                  "distributionData).");
      }
    }
  }
}

// A section with titles a (code 1) and b (code 2) and the indicators given.
TSwPressSection TwoTitles(std::vector<TSwIndicator> Inds) {
  // Alpha appears Monday to Friday and Beta on Sundays only; later tests rely on these day sets.
  TSwPressSection P;
  P.Hook = "media";
  P.Root.Objects = {SwCodedObject("a", "Alpha", 1, "mon:fri"),
                    SwCodedObject("b", "Beta", 2, "sun")};
  P.HasIndicators = true;
  P.Indicators = std::move(Inds);
  return P;
}

TEST(PressIndicators, SharedColumnsComeFromTheMaskInSortedOrder) {
  // Only "tom_1" and "tom_2" match "tom_*"; "other" matches neither mask.
  TMediaSurvey S(3, {"tom_2", "tom_1", "other"});
  TSwIndicator Tom = test::SwIndicator("tom", "Top of mind");
  Tom.ColumnMask = "tom_*";
  TSwIndicator Spo = test::SwIndicator("spo", "Spontaneous");
  Spo.ColumnMask = "spo_*";
  S.Read(PressSectionText(TwoTitles({Tom, Spo})));
  // A mask with no matching column is reported but the indicator is kept, with an empty column
  // list.
  EXPECT_EQ(S.Messages(), TMsgs{"TMerError_ColNotFoundInAll@31:5"});
  EXPECT_EQ(S.Msgs.GetItem(0)->MessageText(), "Column \"spo_*\" not found.");
  TGimPressIndList& L = S.Survey->PressDef()->PressIndicators();
  auto* T = As<TGimPressInd>(L.FindByID("tom"));
  ASSERT_TRUE(T->Columns);
  ASSERT_EQ(T->Columns->Count(), 2);
  // The matched columns are sorted by name, so "tom_1" comes first even though the data lists
  // "tom_2" first.
  EXPECT_EQ(T->Columns->GetItem(0)->Name, "tom_1");
  EXPECT_EQ(T->Columns->GetItem(1)->Name, "tom_2");
  EXPECT_EQ(As<TGimPressInd>(L.FindByID("spo"))->Columns->Count(), 0);
}

TEST(PressIndicators, ColumnKeysAndMissingColumns) {
  TMediaSurvey S(3, {"x1", "x2"});
  TSwIndicator Tom = test::SwIndicator("tom", "TOM");
  Tom.Column = "x1";
  TSwIndicator Spo = test::SwIndicator("spo", "SPO");
  // Column lists keep their written order, so after the missing "gone" is dropped the columns are
  // x2 and then x1.
  Spo.ColumnList = {"x2", "gone", "x1"};
  TSwIndicator Awa = test::SwIndicator("awa", "AWA");
  Awa.ColumnPrefix = "awa_";
  // With a prefix and independent columns, each title gets "awa_" plus its id, and neither awa_a
  // nor awa_b exists.
  Awa.IndependentColumns = 1;
  S.Read(PressSectionText(TwoTitles({Tom, Spo, Awa})));
  // The missing column of the list where it stands; the independent columns of both titles
  // after the section.
  EXPECT_EQ(S.Messages(),
            (TMsgs{"TMerError_ColNotFoundInAll@28:33", "TMerError_ColNotFoundInAll@37:5",
                   "TMerError_ColNotFoundInAll@37:5"}));
  // The third message is about Beta's column "awa_b".
  EXPECT_EQ(S.Msgs.GetItem(2)->MessageText(), "Column \"awa_b\" not found.");
  TGimPressIndList& L = S.Survey->PressDef()->PressIndicators();
  auto* Spoi = As<TGimPressInd>(L.FindByID("spo"));
  ASSERT_EQ(Spoi->Columns->Count(), 2);
  EXPECT_EQ(Spoi->Columns->GetItem(1)->Name, "x1");
  // A column prefix is stored as a mask by appending "*".
  EXPECT_EQ(As<TGimPressInd>(L.FindByID("awa"))->ColumnMask, "awa_*");
}

TEST(PressIndicators, NumericCodesGiveParameterCodes) {
  TMediaSurvey S;
  TSwIndicator Fd = test::SwIndicator("fd", "FD");
  // fd's given codes 0:20 are replaced by its class range of 0 to 100.
  Fd.Numeric = "0:20";
  TSwIndicator Nir = test::SwIndicator("nir", "NIR");
  Nir.Numeric = "1, 3:5";
  S.Read(PressSectionText(TwoTitles({Fd, Nir})));
  TGimPressIndList& L = S.Survey->PressDef()->PressIndicators();
  EXPECT_EQ(CodeListAsUSAString(*As<TGimPressInd>(L.FindByID("fd"))->ParCodes), "0 : 100");
  // nir keeps its given codes, printed as "1, 3 : 5".
  EXPECT_EQ(CodeListAsUSAString(*As<TGimPressInd>(L.FindByID("nir"))->ParCodes), "1, 3 : 5");
}

TEST(PressQuestions, OneQuestionPerIndicatorWithOneResponsePerTitle) {
  // Respondents' "tom" answers: the code of the title they named first.
  TMediaSurvey S(5, {});
  S.Resp->Columns["tom"] = {1, 2, 2, 0, 1};
  TSwIndicator Tom = test::SwIndicator("tom", "Top of mind");
  Tom.Column = "tom";
  S.Read(PressSectionText(TwoTitles({Tom})));
  EXPECT_EQ(S.Messages(), TMsgs{});
  // The question id is "press." plus the indicator id, and its owner is the hook module.
  auto* Q = S.Find<TGimQuestion>("press.tom");
  ASSERT_TRUE(Q);
  EXPECT_EQ(Q->Owner, S.Find<TGimModule>("media"));
  EXPECT_EQ(Q->GetName(), "Top of mind");
  ASSERT_EQ(Q->Responses->Count(), 2);
  TGimResponse* B = Q->Responses->GetItem(1);
  // Each title gives one response, named after the title, with id "press.tom." plus the title id.
  EXPECT_EQ(B->ID, "press.tom.b");
  EXPECT_EQ(B->GetName(), "Beta");
  // Who named Beta: the records whose "tom" value is Beta's code 2.
  std::vector<uint8_t> Selected, Missing;
  // EvaluateResponses marks the records whose "tom" value equals Beta's code 2. With values {1, 2,
  // 2, 0, 1}, only records 1 and 2 are selected.
  Q->EvaluateResponses({B}, Selected, Missing, S.Resp);
  EXPECT_EQ(Selected, (std::vector<uint8_t>{0, 1, 1, 0, 0}));
}

TEST(PressQuestions, IndependentColumnsGiveEachTitleItsColumn) {
  TMediaSurvey S(4, {});
  S.Resp->Columns["rr_a"] = {1, 0, 1, 1};
  TSwIndicator Rr = test::SwIndicator("rr", "Regular readers");
  Rr.ColumnPrefix = "rr_";
  Rr.IndependentColumns = 1;
  // Only rr_a exists in the data, so Alpha gets a column and Beta gets none.
  S.Read(PressSectionText(TwoTitles({Rr})));
  // b has no column: reported once after the section, and its response has none.
  EXPECT_EQ(S.Messages(), TMsgs{"TMerError_ColNotFoundInAll@27:5"});
  auto* Q = S.Find<TGimQuestion>("press.rr");
  ASSERT_TRUE(Q);
  TGimResponse* A = Q->Responses->GetItem(0);
  ASSERT_TRUE(A->HasColumns());
  EXPECT_EQ(A->Columns->GetItem(0)->Name, "rr_a");
  EXPECT_FALSE(Q->Responses->GetItem(1)->HasColumns());
  std::vector<uint8_t> Selected, Missing;
  Q->EvaluateResponses({A}, Selected, Missing, S.Resp);
  // With an independent column, a record is selected by its own value in rr_a, giving the pattern
  // {1, 0, 1, 1}.
  EXPECT_EQ(Selected, (std::vector<uint8_t>{1, 0, 1, 1}));
}

TEST(PressQuestions, ResponseListsMirrorThePressTreeAndDropEmptyModules) {
  // Reading by weekday: Alpha appears Monday to Friday, Beta (in its own module) on Sundays.
  TMediaSurvey S(2, {"rdw_mon_a", "rdw_sat_a", "rdw_mon_b", "rdw_sat_b"});
  TSwPressSection P;
  P.Hook = "media";
  P.Root.Modules = {{"weekend", "Weekend", {}, {SwCodedObject("b", "Beta", 2, "sun")}}};
  P.Root.Objects = {SwCodedObject("a", "Alpha", 1, "mon:fri")};
  TSwIndicator Rdw = test::SwIndicator("rdw", "Reading by weekday");
  Rdw.ResponseList =
      "code = 1;\r\n"
      "def response id = mon; name = \"Monday\"; columnMask = \"rdw_mon_*\"; end;\r\n"
      "def response id = sat; name = \"Saturday\"; columnMask = \"rdw_sat_*\"; end;";
  P.HasIndicators = true;
  P.Indicators = {Rdw};
  // An indicator with a response list gets its own module under the hook, with one question per
  // title, placed as in the press tree.
  S.Read(PressSectionText(P));
  EXPECT_EQ(S.Messages(), TMsgs{});
  auto* Media = S.Find<TGimModule>("media");
  ASSERT_EQ(Media->ChildCount(), 1);
  auto* IndModule = As<TGimModule>(Media->Child(0));
  ASSERT_TRUE(IndModule);
  EXPECT_EQ(IndModule->GetName(), "Reading by weekday");
  // Only Alpha's question: Beta appears on neither day, so its module is left out.
  ASSERT_EQ(IndModule->ChildCount(), 1);
  auto* Q = As<TGimQuestion>(IndModule->Child(0));
  ASSERT_TRUE(Q);
  EXPECT_EQ(Q->ID, "press.rdw.a");
  EXPECT_TRUE(Q->NameWithOwners);
  // NameWithOwners makes the full name join the indicator module's name and the title's name with
  // " > ".
  EXPECT_EQ(Q->GetFullName(), "Reading by weekday > Alpha");
  ASSERT_EQ(Q->Responses->Count(), 1);
  EXPECT_EQ(Q->Responses->GetItem(0)->ID, "mon");
  // The response's mask "rdw_mon_*" is filled with the title id "a".
  EXPECT_EQ(Q->Responses->GetItem(0)->Columns->GetItem(0)->Name, "rdw_mon_a");
}

// Shared columns need groups of responses: a plain response at that level cannot be given
// the title's column, and the survey does not load.
TEST(PressQuestions, PlainResponsesWithSharedColumnsFailTheSurvey) {
  TMediaSurvey S(2, {"tom_a", "tom_b"});
  TSwIndicator Tom = test::SwIndicator("tom", "TOM");
  Tom.ColumnPrefix = "tom_";
  Tom.IndependentColumns = 0;
  // A plain response with a code, not a group of responses, under an indicator whose titles share
  // columns.
  Tom.ResponseList = "def response id = y; name = \"Yes\"; code = 1; end;";
  S.Read(PressSectionText(TwoTitles({Tom})));
  ASSERT_EQ(S.Msgs.ErrorCount(), 1);
  EXPECT_TRUE(S.Msgs.GetItem(0)->IsClass(TGimError_IndResponseListExpected));
  // Because of the error, no question is built for the titles.
  EXPECT_EQ(S.Find<TGimQuestion>("press.tom.a"), nullptr);
}

}  // namespace
}  // namespace quin
