// The press parameters: titles with weekday items and the sub-total item, the indicator
// selections with their parameters, and both read back from the files they write.
#include "analysis/pelparpress.h"

#include <gtest/gtest.h>

#include "base/random.h"
#include "deflang/rixcodes.h"
#include "deflang/rixscanner.h"
#include "press_fixture.h"
#include "surveykit/gimpress.h"
#include "surveykit/gimpressinds.h"
#include "surveykit/gimresponses.h"

namespace quin {
namespace {

using namespace quin::test;

// Fixture for press parameters: one press survey whose titles a, b and c carry the labels Alpha,
// Beta and Gamma, and a message list that collects what the scanner reports while reading. Tests
// count and inspect those messages.
class ParPress : public testing::Test {
 protected:
  TPressSurvey P;
  // The scanner reports warnings and errors here, so a test that counts messages sees only those
  // from its own reads unless it clears the list first.
  TOrvMsgList Msgs{100, 100};

  // Wraps the body as one sub-parameter. The first "end;" closes the subpar block and the second
  // closes the parameter's own block, so ReadBody finds both ends. NextToken primes the scanner to
  // the first token before the body is read.
  template <class T>
  std::unique_ptr<T> Read(const std::string& SubParBody) {
    auto Par = New<T>(&P.S);
    auto S = New<TRixScanner>("def subpar " + SubParBody + " end; end;", &Msgs);
    S->NextToken();
    Par->ReadBody(*S, &P.S);
    return Par;
  }
  // Finds a title by identifier in the root module of the press definition. The press tests use it
  // to compare collected title pointers by identity.
  TGimPressTitle* T(const std::string& ID) {
    return As<TGimPressTitle>(
        P.S.PressDef()->RootModule->FindObject(TGimPressTitle::StaticClass(), ID));
  }
  // Flattens a result element into (title ID, day-mask bits) pairs in element order, so a whole
  // result can be checked with one equality. The expected lists take their type from
  // decltype(Recs(nullptr)).
  static std::vector<std::pair<std::string, uint8_t>> Recs(const TPelResPressTitles* E) {
    std::vector<std::pair<std::string, uint8_t>> R;
    for (const TPelTitleDayRec& Rec : E->Titles)
      R.emplace_back(Rec.Title->GetID(), Rec.Mask.Bits());
    return R;
  }
};

// Day masks use one bit per weekday starting with Monday at bit 0: Mon..Fri is 0x1F and Saturday
// is bit 5, 0x20. Sunday then falls on 0x40, as 0x60 below shows.
constexpr uint8_t MonFri = 0x1F, Sat = 0x20;

// The unknown identifier zz is dropped, leaving three titles. With day items turned on, each
// weekday a title appears on gets its own item, labelled "Title (Day)".
TEST_F(ParPress, TitleItemsPerWeekday) {
  TMadeElems Made;
  auto Par = Read<TPelParPressTitles>("list = a, b, c, zz;");
  auto& Sub = static_cast<TPelSubParPressTitles&>(*Par->SubPar(0));
  ASSERT_EQ(Sub.ElemCount(), 3);  // an unknown title is passed over
  EXPECT_EQ(Sub.GetItemCount(false), 3);
  EXPECT_EQ(Sub.GetItemCount(true), 8);  // 1 + 5, then B on Saturday, then C
  const std::vector<std::string> Labels{"Alpha",       "Alpha (Mon)", "Alpha (Tue)", "Alpha (Wed)",
                                        "Alpha (Thu)", "Alpha (Fri)", "Beta (Sat)",  "Gamma"};
  for (int I = 0; I < 8; ++I) EXPECT_EQ(Sub.GetItemLabel(I, true), Labels[size_t(I)]) << I;
  // An index one past the last item yields an empty label rather than a failure.
  EXPECT_EQ(Sub.GetItemLabel(8, true), "");
  // With day items off, the items are the titles alone, so index 1 is Beta.
  EXPECT_EQ(Sub.GetItemLabel(1, false), "Beta");
  // Item 1 with day items is Alpha's Monday item, so its mask is Monday's bit 0x01. Item 0 is
  // Alpha's title item, and mask 0 means no day restriction.
  EXPECT_EQ(Recs(Made.As<TPelResPressTitles>(Sub.CreateItemElem(1, true))),
            (decltype(Recs(nullptr)){{"a", 0x01}}));
  EXPECT_EQ(Recs(Made.As<TPelResPressTitles>(Sub.CreateItemElem(0, true))),
            (decltype(Recs(nullptr)){{"a", 0}}));
  // The whole selection lists each title once, and with no day restriction every mask is 0.
  EXPECT_EQ(Recs(Made.As<TPelResPressTitles>(Sub.CreateResElem())),
            (decltype(Recs(nullptr)){{"a", 0}, {"b", 0}, {"c", 0}}));
  EXPECT_EQ(Sub.GetName(), "Selected titles [3]");
  EXPECT_EQ(Sub.GetListText(false), "Alpha, Beta, Gamma");
  // A selection without a day restriction counts as simple. The next test shows that a restriction
  // turns this off.
  EXPECT_TRUE(Sub.IsSimple());
}

// Only Saturday and Sunday are allowed. Alpha has no weekend day, and Beta has only Saturday.
TEST_F(ParPress, ARestrictionNarrowsTheEffectiveDays) {
  TMadeElems Made;
  auto Par = Read<TPelParPressTitles>("list = a, b; days = sat, sun;");
  auto& Sub = static_cast<TPelSubParPressTitles&>(*Par->SubPar(0));
  EXPECT_FALSE(Sub.IsSimple());
  // A keeps no day: only its title item; B keeps Saturday: only its day item.
  EXPECT_EQ(Sub.GetItemCount(true), 2);
  EXPECT_EQ(Sub.GetItemLabel(0, true), "Alpha");
  EXPECT_EQ(Sub.GetItemLabel(1, true), "Beta (Sat)");
  // Without day items, index 1 is title b. Its mask carries the restriction as read, Sat|Sun =
  // 0x20|0x40 = 0x60, while the whole-selection element below keeps only b's effective Saturday.
  EXPECT_EQ(Recs(Made.As<TPelResPressTitles>(Sub.CreateItemElem(1, false))),
            (decltype(Recs(nullptr)){{"b", 0x60}}));
  EXPECT_EQ(Recs(Made.As<TPelResPressTitles>(Sub.CreateResElem())),
            (decltype(Recs(nullptr)){{"a", 0}, {"b", Sat}}));
  // A one-title selection is named by the title and its days. The consecutive Mon, Tue, Wed are
  // shown as the range "Mon:Wed".
  auto One = Read<TPelParPressTitles>("list = b; days = mon:wed, sat;");
  EXPECT_EQ(One->SubPar(0)->GetName(), "Beta (Mon:Wed, Sat)");
}

// A second sub-parameter (title a on Mon and Sat) is added by hand and hidden, and the sub-total
// is switched on. The hidden sub-parameter adds no items to the count.
TEST_F(ParPress, SubTotalItemLeadsAndJoinsTheTitles) {
  TMadeElems Made;
  auto Par = Read<TPelParPressTitles>("list = a, b; grouped = 0;");
  auto S2 = New<TPelSubParPressTitles>(&P.S, Par.get());
  S2->Elems->Add(std::make_unique<TPelSubElemPressTitle>(T("a")));
  S2->Days = {dMon, dSat};
  Par->AddSubPar(std::move(S2));
  Par->SubPar(1)->Hidden = true;
  Par->SubTotal = true;
  // Sub-total, the two titles' total, A with its five days, B on Saturday.
  EXPECT_EQ(Par->GetItemCount(), 9);
  EXPECT_EQ(Par->GetLabel(0), "Sub-total");
  EXPECT_EQ(Par->GetLabel(2), "Alpha");
  // In the grid addressing, X = 1 already names Alpha, whereas flat index 1 is the titles' total.
  EXPECT_EQ(Par->GetDims(true, false, false).X, 3);
  EXPECT_EQ(Par->GetLabelAt({0, 0}, true, false, false, false, false), "Sub-total");
  EXPECT_EQ(Par->GetLabelAt({1, 0}, true, false, false, false, false), "Alpha");
  // Every title once, with the union of its effective days over the sub-parameters.
  EXPECT_EQ(Recs(Made.As<TPelResPressTitles>(Par->CreateResElem(0))),
            (decltype(Recs(nullptr)){{"a", MonFri}, {"b", Sat}}));
  // Grid cell {0,0} yields the same sub-total element as flat item 0.
  EXPECT_EQ(Recs(Made.As<TPelResPressTitles>(Par->CreateResElemAt({0, 0}, true, false, false))),
            (decltype(Recs(nullptr)){{"a", MonFri}, {"b", Sat}}));
  // Without the sub-total, everything shifts down by one: 8 items, Alpha at flat index 1, and cell
  // {0,0} becomes Alpha.
  Par->SubTotal = false;
  EXPECT_EQ(Par->GetItemCount(), 8);
  EXPECT_EQ(Par->GetLabel(1), "Alpha");
  EXPECT_EQ(Par->GetLabelAt({0, 0}, true, false, false, false, false), "Alpha");
}

// The key "total = 1" in a titles block is read as SubTotal and leaves Total false. The written
// text must read back and rewrite to identical text.
TEST_F(ParPress, TitlesFileRoundTripAndTheOldTotalKey) {
  auto F = ReadParFile(P.S, ParFileHead() +
                                "def pressTitles total = 1;\r\n"
                                "  def subpar list = A, b; days = mon:wed, sat; end;\r\n"
                                "end;\r\n");
  ASSERT_EQ(F->Elems.Count(), 1);
  auto* Par = As<TPelParPressTitles>(F->Elems[0]->Obj.get());
  ASSERT_TRUE(Par);
  EXPECT_TRUE(Par->SubTotal);
  EXPECT_FALSE(Par->Total);
  const std::string Text = FileText(*F);
  // The identifier written as "A" in the input is written back lower-cased.
  EXPECT_NE(Text.find("list = a, b;"), std::string::npos) << Text;
  EXPECT_NE(Text.find("days = mon:wed, sat;"), std::string::npos) << Text;
  // Reading the written text and writing it again must reproduce it exactly, which makes the
  // output a fixed point of read-then-write.
  auto Again = ReadParFile(P.S, Text);
  EXPECT_EQ(FileText(*Again), Text);
  auto* Back = As<TPelParPressTitles>(Again->Elems[0]->Obj.get());
  ASSERT_TRUE(Back);
  // The range mon:wed expands to the three days Mon, Tue and Wed, alongside Sat.
  EXPECT_EQ(static_cast<TPelSubParPressTitles*>(Back->SubPar(0))->Days,
            (TOrvDaySet{dMon, dTue, dWed, dSat}));
  EXPECT_EQ(Back->GetDefaultName(), "Titles");
  EXPECT_EQ(Back->GetSelectionCaption(), "Selected titles");
  EXPECT_EQ(Back->Media(), P.S.PressDef());
}

// The first parameter has a grouped, day-restricted selection of a and c. The second has an
// ungrouped selection of b and a.
TEST_F(ParPress, CollectionsOverAParameterList) {
  TPelParList L(&P.S);
  L.AddPar(Read<TPelParPressTitles>("list = a, c; days = mon, tue; grouped = 1;"));
  L.AddPar(Read<TPelParPressTitles>("list = b, a;"));
  std::vector<TGimPressTitle*> Titles;
  std::vector<TPelSubParPressTitles*> Grouped;
  // With false, titles are gathered across all parameters in order of first appearance, each once:
  // a, c, then b, with the second a skipped.
  CollectAllPressTitles(L, Titles, Grouped, false);
  EXPECT_EQ(Titles, (std::vector<TGimPressTitle*>{T("a"), T("c"), T("b")}));
  // The masks follow Titles' order. Alpha gets Mon..Fri from the unrestricted second parameter.
  // Gamma gets 0 because it has no weekday items. Beta gets Saturday.
  const std::vector<TOrvDaySet> Masks = CollectAllPressTitleDays(L, Titles);
  ASSERT_EQ(Masks.size(), 3u);
  EXPECT_EQ(Masks[0].Bits(), MonFri);
  EXPECT_EQ(Masks[1].Bits(), 0);
  EXPECT_EQ(Masks[2].Bits(), Sat);
  // With true, Titles comes back empty, and the one grouped sub-parameter is returned in Grouped.
  CollectAllPressTitles(L, Titles, Grouped, true);
  EXPECT_TRUE(Titles.empty());
  ASSERT_EQ(Grouped.size(), 1u);
  // The expected pointer is sub-parameter 0 of the first parameter, guarded so that a missing item
  // compares against null instead of being dereferenced.
  EXPECT_EQ(Grouped[0],
            L.GetItem(0) ? static_cast<TPelParMulti*>(L.GetItem(0))->SubPar(0) : nullptr);
}

TEST_F(ParPress, IndicatorElementsAndTheirLabels) {
  TMadeElems Made;
  // Two explicit indicator blocks come first, then "list = AR" adds a third element, matched
  // case-insensitively.
  auto Par = Read<TPelParPressInds>(
      "def ind id = reach; end; def ind id = nir; parameters = 2, 4:5; end; "
      "list = AR;");
  auto& Sub = static_cast<TPelSubParPressInds&>(*Par->SubPar(0));
  ASSERT_EQ(Sub.ElemCount(), 3);
  // "reach" takes its default parameter code 1.
  ASSERT_TRUE(Sub.Elem(0)->Codes);
  EXPECT_EQ(CodeListAsUSAString(*Sub.Elem(0)->Codes), "1");
  // The short label is the nick followed by the codes in brackets, with ranges shown as "4 : 5".
  // The default label inserts " - name" between them.
  EXPECT_EQ(Sub.GetItemLabel(1, true), "NIR [2, 4 : 5]");
  EXPECT_EQ(Sub.GetItemLabelDefault(1), "NIR - nir name [2, 4 : 5]");
  EXPECT_EQ(Sub.GetItemLabel(2, true), "ar name");
  EXPECT_EQ(Sub.GetName(), "Selected indicators");
  // An item element borrows the sub-parameter's element: Sub points into the selection, and
  // OwnsSub is false.
  auto* E = Made.As<TPelResPressInd>(Sub.CreateItemElem(1, true));
  EXPECT_EQ(E->Sub, Sub.Elem(1));
  EXPECT_FALSE(E->OwnsSub);
  // Building from an element gives a copy that owns a separate sub-element with the same
  // indicator. Copying that copy again gives yet another owned sub-element.
  auto Copy = OwnedAs<TPelResPressInd>(TPelResPressInd::CreateFromElem(&P.S, E));
  ASSERT_TRUE(Copy && Copy->OwnsSub);
  EXPECT_NE(Copy->Sub, E->Sub);
  EXPECT_EQ(Copy->Sub->Ind, E->Sub->Ind);
  auto Copy2 = OwnedAs<TPelResPressInd>(Copy->CreateCopy());
  EXPECT_TRUE(Copy2->OwnsSub);
  EXPECT_NE(Copy2->Sub, Copy->Sub);

  EXPECT_TRUE(Par->SingleSubPar());
  EXPECT_FALSE(Par->HasSubParTotals());
  EXPECT_FALSE(Par->FiltersCases());
  EXPECT_EQ(Par->GetItemCount(), 3);
  // Element 1 (nir) does not use days, element 2 does, and index -1 also answers true.
  EXPECT_FALSE(Par->UsesDays(1));
  EXPECT_TRUE(Par->UsesDays(2));
  EXPECT_TRUE(Par->UsesDays(-1));
  // An indicator parameter applies only in a list that also holds a titles parameter: an empty
  // list rejects it, and adding one makes it applicable.
  TPelParList L(&P.S);
  EXPECT_FALSE(Par->IsApplicable(&L));
  L.AddPar(New<TPelParPressTitles>(&P.S));
  EXPECT_TRUE(Par->IsApplicable(&L));
}

// The unknown identifier gone leaves an element with no indicator and no codes. The unknown key
// colour is also reported. Both messages are of the unknown-key class.
TEST_F(ParPress, IndicatorBlockProblemsAreReported) {
  auto Par = Read<TPelParPressInds>(
      "def ind id = gone; parameters = 1; end; "
      "def ind id = nir; colour = 3; end;");
  auto& Sub = static_cast<TPelSubParPressInds&>(*Par->SubPar(0));
  ASSERT_EQ(Sub.ElemCount(), 2);
  EXPECT_EQ(Sub.Elem(0)->Ind, nullptr);
  EXPECT_FALSE(Sub.Elem(0)->Codes);
  EXPECT_NE(Sub.Elem(1)->Ind, nullptr);
  ASSERT_EQ(Msgs.Count(), 2);
  for (int I = 0; I < Msgs.Count(); ++I)
    EXPECT_EQ(Msgs.GetItem(I)->MsgClass, &TRixMsgError_UnknownKey);
}

// A file's lists are bounded: a title named twice in a selection is kept once, and element
// blocks beyond the bound of a sub-parameter are left out; each is told once.
TEST_F(ParPress, ListsFromAFileKeepEachTitleOnceAndAtMostTheBound) {
  // Both a and b repeat. The list keeps a, b and c in first-seen order, and the single warning
  // names only a.
  auto Titles = Read<TPelParPressTitles>("list = a, b, a, c, b;");
  std::vector<std::string> Codes;
  for (int I = 0; I < Titles->SubPar(0)->ElemCount(); ++I)
    Codes.push_back(Titles->SubPar(0)->Elems->GetItem(I)->GetCode());
  EXPECT_EQ(Codes, (std::vector<std::string>{"a", "b", "c"}));
  ASSERT_EQ(Msgs.Count(), 1);
  EXPECT_EQ(Msgs.GetItem(0)->MsgClass, &TPelWarning_RepeatedItem);
  EXPECT_EQ(Msgs.GetItem(0)->MessageText(),
            "Item a repeated in the list; the repetitions are left out.");

  Msgs.Clear();
  std::string Blocks;
  // Three blocks past the bound are written. The selection is cut to exactly kMaxElems, with one
  // ListCut warning.
  for (int I = 0; I < TPelSubPar::kMaxElems + 3; ++I) Blocks += "def ind id = reach; end; ";
  auto Inds = Read<TPelParPressInds>(Blocks);
  EXPECT_EQ(Inds->SubPar(0)->ElemCount(), TPelSubPar::kMaxElems);
  ASSERT_EQ(Msgs.Count(), 1);
  EXPECT_EQ(Msgs.GetItem(0)->MsgClass, &TPelWarning_ListCut);
}

TEST_F(ParPress, ResponsesChosenForAnIndicatorWithAResponseList) {
  // tue is not in rdw's response list, so only sat and mon are kept. They keep the order read, and
  // "SAT" is written back lower-cased.
  auto Par = Read<TPelParPressInds>("def ind id = rdw; parameters = SAT, tue, mon; end;");
  auto& Sub = static_cast<TPelSubParPressInds&>(*Par->SubPar(0));
  ASSERT_EQ(Sub.ElemCount(), 1);
  ASSERT_TRUE(Sub.Elem(0)->Resp);
  EXPECT_EQ(Sub.Elem(0)->Resp->Count(), 2);  // an identifier the list lacks is passed over
  EXPECT_EQ(Sub.GetItemLabel(0, true), "RDW [Sa, Mo]");
  // The block is written from indent 0. Its inner keys are indented two spaces, and each line ends
  // in CRLF.
  const std::string Out = Written([&](TStream& S) {
    int Indent = 0;
    Sub.Elem(0)->WriteBlock(S, Indent);
  });
  EXPECT_EQ(Out, "def ind\r\n  id = rdw;\r\n  parameters = sat, mon;\r\nend;\r\n");
}

// Each chosen response shows its nick, or its name when it has none; the days chosen tell two
// reading-by-weekday items apart.
TEST_F(ParPress, ChosenResponsesWithoutNicksShowTheirNames) {
  // Monday's nick is cleared on the survey's own response, so every later read in this test sees
  // Monday without a nick.
  auto* Rdw = As<TGimPressInd>(P.S.PressDef()->PressIndicators().FindByID("rdw"));
  ASSERT_TRUE(Rdw && Rdw->Responses);
  TGimResponse* Mon = Rdw->Responses->FindByID("mon");
  ASSERT_TRUE(Mon);
  Mon->Nick.clear();  // Saturday keeps its nick "Sa"
  auto Par = Read<TPelParPressInds>(
      "def ind id = rdw; parameters = mon; end; def ind id = rdw; parameters = sat; end; "
      "def ind id = rdw; parameters = sat, mon; end;");
  auto& Sub = static_cast<TPelSubParPressInds&>(*Par->SubPar(0));
  ASSERT_EQ(Sub.ElemCount(), 3);
  // Labels mix per response: Saturday shows its nick "Sa" while Monday falls back to its full
  // name. Responses are listed in the order read.
  const char* Labels[] = {"RDW [Monday]", "RDW [Sa]", "RDW [Sa, Monday]"};
  for (int I = 0; I < 3; ++I) EXPECT_EQ(Sub.GetItemLabel(I, true), Labels[I]) << I;
  EXPECT_EQ(Sub.GetItemLabelDefault(0), "RDW - rdw name [Monday]");
}

// The range "3:4" written without spaces comes back as "3 : 4". That output must then survive a
// second read and write unchanged.
TEST_F(ParPress, IndicatorsFileRoundTrip) {
  const std::string Text = ParFileHead() +
                           "def pressInds\r\n"
                           "  def subpar\r\n"
                           "    def ind\r\n"
                           "      id = nir;\r\n"
                           "      parameters = 1, 3:4;\r\n"
                           "    end;\r\n"
                           "    def ind\r\n"
                           "      id = reach;\r\n"
                           "    end;\r\n"
                           "  end;\r\n"
                           "end;\r\n";
  auto F = ReadParFile(P.S, Text);
  ASSERT_EQ(F->Elems.Count(), 1);
  auto* Par = As<TPelParPressInds>(F->Elems[0]->Obj.get());
  ASSERT_TRUE(Par);
  const std::string Out = FileText(*F);
  EXPECT_NE(Out.find("parameters = 1, 3 : 4;"), std::string::npos) << Out;
  auto Again = ReadParFile(P.S, Out);
  EXPECT_EQ(FileText(*Again), Out);
  EXPECT_EQ(Par->GetDefaultName(), "Indicators");
  EXPECT_EQ(Par->GetSelectionCaption(), "Selected indicator");
}

// Twenty random rounds. Titles must get at least one sub-parameter, each with at least one title.
// Indicators must get exactly one sub-parameter of 1 to 10 elements.
TEST_F(ParPress, RandomSelectionsStayWithinTheSurvey) {
  TOrvRandGen& Gen = DefaultRandGen();
  for (int K = 0; K < 20; ++K) {
    auto Titles = New<TPelParPressTitles>(&P.S);
    Titles->Randomize(Gen);
    ASSERT_GE(Titles->SubParCount(), 1);
    for (int S = 0; S < Titles->SubParCount(); ++S) EXPECT_GE(Titles->SubPar(S)->ElemCount(), 1);
    auto Inds = New<TPelParPressInds>(&P.S);
    Inds->Randomize(Gen);
    ASSERT_EQ(Inds->SubParCount(), 1);
    const int N = Inds->SubPar(0)->ElemCount();
    EXPECT_GE(N, 1);
    EXPECT_LE(N, 10);
  }
}

}  // namespace
}  // namespace quin
