// Price lists and the price parameter: the survey's lists with their default prices, the
// report's prices read from and written to parameter files, their labels in both languages,
// and the prices following the chosen titles and weekdays.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <tuple>

#include "analysis/media/pelparprices.h"
#include "analysis/media/pelpresspart.h"
#include "analysis/pelparpress.h"
#include "base/langmanager.h"
#include "base/random.h"
#include "base/text.h"
#include "deflang/rixscanner.h"
#include "press_fixture.h"
#include "surveykit/gimdataobj.h"
#include "surveykit/merenviron.h"
#include "surveykit/mermessages.h"

namespace quin {
namespace {

using namespace quin::test;

// Prices adds to TPressParTest one helper that flattens a price sub-parameter into (title, day,
// price) tuples, so a whole element list can be checked with one EXPECT_EQ and its order is part
// of the check.
class Prices : public TPressParTest {
 protected:
  // The elements of a price sub-parameter as (title, day, price).
  static std::vector<std::tuple<std::string, int, double>> Elems(const TPelSubPar& Sub) {
    std::vector<std::tuple<std::string, int, double>> R;
    // The cast assumes the sub-parameter is a TPelSubParPrices. Every caller passes a
    // sub-parameter taken from a TPelParPrices.
    const auto& S = static_cast<const TPelSubParPrices&>(Sub);
    // An element without a title becomes "-" instead of being skipped, so elements read for a
    // title the survey lacks (zz in kParPrices) still show in their place.
    for (int I = 0; I < S.ElemCount(); ++I)
      R.emplace_back(S.Elem(I)->Title ? S.Elem(I)->Title->GetID() : "-", S.Elem(I)->Day,
                     S.Elem(I)->GetPrice());
    return R;
  }
};

// Three lists. Under A, the list-level "default = 1" marks the second price, B, as the Saturday
// test shows. C has no days and a negative price. List zz names no survey title. List b's "default
// = 5" lies beyond its two prices. IDs are written in mixed case and looked up in lower case.
// Lines end in CRLF, as the writer produces them.
const std::string kLists =
    "def priceLists\r\n"
    "  def priceList objectID = A;\r\n"
    "    def price name = \"A\"; price = 12.5; days = mon:fri; default = 1; end;\r\n"
    "    def price name = \"B\"; price = 20; days = sat; end;\r\n"
    "    def price name = \"C\"; price = -3; end;\r\n"
    "    default = 1;\r\n"
    "  end;\r\n"
    "  def priceList objectID = zz; def price name = \"X\"; price = 1; end; end;\r\n"
    "  def priceList objectID = b; default = 5;\r\n"
    "    def price name = \"S\"; price = 1234.5; end;\r\n"
    "    def price name = \"T\"; price = 2; end;\r\n"
    "  end;\r\n"
    "end;\r\n";

TEST_F(Prices, ListsGiveTheFirstMatchingDefaultPrice) {
  // The unknown title zz gives the one message. Reading goes on, and zz's list is still counted,
  // with a null title.
  auto F = ReadParFile(P.S, ParFileHead() + kLists);
  TPelPrices* L = Only<TPelPrices>(*F);
  ASSERT_TRUE(L);
  EXPECT_EQ(Texts(F->Elems[0]->Msgs),
            (std::vector<std::string>{"Press title (ID: zz) not found."}));
  ASSERT_EQ(L->Lists->Count(), 3);
  EXPECT_EQ(L->Lists->GetItem(1)->Title, nullptr);
  // A: Monday to Friday; B (Saturday) marked by the list's default position; C has no days
  // and is no default.
  const TPelPrice* Sat = L->FindDefaultPrice(T("a"), dSat);
  ASSERT_TRUE(Sat);
  EXPECT_EQ(Sat->Name, "B");
  // On Wednesday only A matches, because its days are Mon:Fri and it is itself marked default. On
  // Sunday no price covers the day, and C, which has no days, is not a default.
  EXPECT_EQ(L->FindDefaultPrice(T("a"), dWed)->GetPrice(), 12.5);
  EXPECT_EQ(L->FindDefaultPrice(T("a"), dSun), nullptr);
  EXPECT_EQ(L->FindList(T("a"))->GetItem(2)->GetPrice(), 0);  // negative: 0
  // A default position outside the list marks nothing.
  EXPECT_EQ(L->FindDefaultPrice(T("b"), dSat), nullptr);
  // Title c has no list at all, so the lookup gives nullptr rather than failing.
  EXPECT_EQ(L->FindDefaultPrice(T("c"), dMon), nullptr);
  EXPECT_EQ(L->GetDefaultName(), "Price list");
}

// Reads a body straight from a scanner. NextToken must be called first so the scanner stands on
// "def". After ReadBody it stands on "after", so both closing "end;" were consumed.
TEST_F(Prices, ReadingProblemsAreMessagesAndReadingGoesOn) {
  TOrvMsgList Msgs{100, 100};
  auto S = New<TRixScanner>(
      "def priceList objectID = a; bogus = 1;\r\n"
      "  def price name = \"A\"; colour = 1; price = 2; default = 1; end;\r\n"
      "  def price price = x; days = mon; end;\r\n"
      "  def other end;\r\n"
      "end; end; after",
      &Msgs);
  S->NextToken();
  TPelPrices L(&P.S);
  L.ReadBody(*S, &P.S);
  EXPECT_EQ(S->Token->GetText(), "after");
  // The messages come in reading order: bogus, colour, the price "x", and the unknown "def other"
  // block. None of them stops the list.
  EXPECT_EQ(Texts(Msgs), (std::vector<std::string>{"Unknown key.", "Unknown key.",
                                                   "Number expected.", "Unknown key."}));
  ASSERT_EQ(L.Lists->Count(), 1);
  ASSERT_EQ(L.Lists->GetItem(0)->Count(), 2);
  // The first price has no days and is a default, so it answers for any day, Sunday included.
  // Compare C in kLists, which has no days but is no default and answers nothing.
  EXPECT_EQ(L.FindDefaultPrice(T("a"), dSun)->GetPrice(), 2);
  // The second price keeps its days although its price failed to read.
  EXPECT_EQ(L.Lists->GetItem(0)->GetItem(1)->Days, TOrvDaySet{dMon});
}

TEST_F(Prices, ListsAreWrittenAndReadBack) {
  auto F = ReadParFile(P.S, ParFileHead() + kLists);
  const std::string Text = FileText(*F);
  // The writer makes the list default into "default = 1" on B itself and drops list zz. It drops
  // b's out-of-range default. It writes C as 0.00, every price with two decimals and the IDs in
  // lower case.
  EXPECT_EQ(Text, ParFileHead() +
                      "def priceLists\r\n"
                      "  survey = s1@ns;\r\n"
                      "  def priceList\r\n"
                      "    objectID = a;\r\n"
                      "    def price\r\n"
                      "      name = \"A\";\r\n"
                      "      price = 12.50;\r\n"
                      "      days = mon:fri;\r\n"
                      "      default = 1;\r\n"
                      "    end;\r\n"
                      "    def price\r\n"
                      "      name = \"B\";\r\n"
                      "      price = 20.00;\r\n"
                      "      days = sat;\r\n"
                      "      default = 1;\r\n"
                      "    end;\r\n"
                      "    def price\r\n"
                      "      name = \"C\";\r\n"
                      "      price = 0.00;\r\n"
                      "    end;\r\n"
                      "  end;\r\n"
                      "  def priceList\r\n"
                      "    objectID = b;\r\n"
                      "    def price\r\n"
                      "      name = \"S\";\r\n"
                      "      price = 1234.50;\r\n"
                      "    end;\r\n"
                      "    def price\r\n"
                      "      name = \"T\";\r\n"
                      "      price = 2.00;\r\n"
                      "    end;\r\n"
                      "  end;\r\n"
                      "end;\r\n");
  auto Again = ReadParFile(P.S, Text);
  // Reading the written text and writing it again gives the same text, so the written form is
  // stable.
  EXPECT_EQ(FileText(*Again), Text);
  // A copy owns its own lists.
  auto Copy = OwnedAs<TPelPrices>(Only<TPelPrices>(*F)->CreateCopy());
  // The original's lists are emptied after copying. The copy still answering 20 shows it holds
  // lists of its own.
  Only<TPelPrices>(*F)->Lists->Clear();
  EXPECT_EQ(Copy->FindDefaultPrice(T("a"), dSat)->GetPrice(), 20);
}

TEST_F(Prices, TextsFollowTheLanguage) {
  TPelPrice Price;
  Price.SetPrice(1234.5);
  // DisplayText groups thousands and follows the session's separators. FileText never groups and
  // always uses a point, in Polish too.
  EXPECT_EQ(Price.DisplayText(), "1,234.50");
  EXPECT_EQ(Price.FileText(), "1234.50");
  auto Polish = New<TOrvLangManager>("plk");
  SetUpSessionLanguage(*Polish, nullptr);
  TLangManagerBinding Bind(Polish.get());
  Price.SetPrice(12.345);
  EXPECT_EQ(Price.DisplayText(), "12,35");  // 12.345 is stored a little above
  EXPECT_EQ(Price.FileText(), "12.35");
  // Negative, NaN and infinite prices are all stored as 0.
  for (double Bad : {-1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    Price.SetPrice(Bad);
    EXPECT_EQ(Price.GetPrice(), 0) << Bad;
  }
}

// The desktop tree views: a node per list with its title's full name, below it a node per
// price with its name, its days when it has any, and its price. The list of a title the survey
// lacks is left out, as the file writer leaves it out.
TEST_F(Prices, TheTreeShowsEachListWithItsPrices) {
  auto F = ReadParFile(P.S, ParFileHead() + kLists);
  TPelPrices* L = Only<TPelPrices>(*F);
  ASSERT_TRUE(L);
  // The name carries a text for each language. The English session shows "Alpha"; the Polish one
  // later shows "Alfa".
  T("a")->Name = "<PLK>Alfa<ENU>Alpha";
  // Each node below the object's own as "caption (image)", its children indented after it.
  auto Shown = [&] {
    // Each call builds a fresh tree under a single own node, so Roots[0] is that node and its
    // children are the lists.
    TGimViewModel Tree;
    TGimViewNode* Own = Tree.AddChild(nullptr, "Price list", nullptr, 0);
    L->AddToTreeView(Tree, Own);
    std::vector<std::string> R;
    for (const auto& List : Tree.Roots[0]->Children) {
      R.push_back(List->Caption + " (" + std::to_string(List->ImageIndex) + ")");
      for (const auto& Price : List->Children)
        R.push_back("  " + Price->Caption + " (" + std::to_string(Price->ImageIndex) + ")");
    }
    return R;
  };
  // List nodes have image 8 and price nodes image 9. Days appear as " - Mon:Fri" only when a price
  // has days. List zz is absent.
  EXPECT_EQ(Shown(), (std::vector<std::string>{
                         "Alpha (8)", "  A - Mon:Fri [12.50] (9)", "  B - Sat [20.00] (9)",
                         "  C [0.00] (9)", "Beta (8)", "  S [1,234.50] (9)", "  T [2.00] (9)"}));
  // A list's node carries its title.
  TGimViewModel Tree;
  // With a null parent the two shown lists become the roots themselves.
  L->AddToTreeView(Tree, nullptr);
  ASSERT_EQ(Tree.Roots.size(), 2u);
  EXPECT_EQ(Tree.Roots[0]->Obj, T("a"));
  EXPECT_EQ(Tree.Roots[1]->Obj, T("b"));
  // In Polish the survey's texts, the weekdays and the numbers follow the language.
  auto Polish = New<TOrvLangManager>("plk");
  // The survey's own language manager is passed here, which the title names need; the price test
  // passed nullptr.
  SetUpSessionLanguage(*Polish, P.S.Environ->LangManager.get());
  TLangManagerBinding Bind(Polish.get());
  // Polish groups thousands with a space and uses a decimal comma. Cp1250 converts the literal
  // holding a Polish letter.
  EXPECT_EQ(Shown(), (std::vector<std::string>{
                         "Alfa (8)", Cp1250("  A - Pon:Pią [12,50] (9)"), "  B - Sob [20,00] (9)",
                         "  C [0,00] (9)", "Beta (8)", "  S [1 234,50] (9)", "  T [2,00] (9)"}));
}

// The entry for C gives its price inside a nested price block. Entries without a day read as
// Monday. Entry b sets Saturday, then a price of -2 that becomes 0, then "day = funday", which
// leaves Saturday in place.
const std::string kParPrices =
    "def parPriceList\r\n"
    "  def subpar\r\n"
    "    def parPrice objectID = a; day = tue; price = 9.5; end;\r\n"
    "    def parPrice objectID = C; def price price = 3.25; name = \"x\"; end; end;\r\n"
    "    def parPrice objectID = zz; price = 1; end;\r\n"
    "    def parPrice objectID = b; day = sat; price = -2; day = funday; end;\r\n"
    "  end;\r\n"
    "end;\r\n";

TEST_F(Prices, TheParameterIsWrittenAndReadBack) {
  auto F = ReadParFile(P.S, ParFileHead() + kParPrices);
  auto* Par = Only<TPelParPrices>(*F);
  ASSERT_TRUE(Par);
  EXPECT_EQ(Texts(F->Elems[0]->Msgs),
            (std::vector<std::string>{"Press title (ID: zz) not found."}));
  ASSERT_EQ(Par->SubParCount(), 1);
  // zz is kept as a title-less element priced 1. C is looked up in lower case and given Monday.
  EXPECT_EQ(Elems(*Par->SubPar(0)),
            (decltype(Elems(*Par->SubPar(0))){
                {"a", dTue, 9.5}, {"c", dMon, 3.25}, {"-", dMon, 1}, {"b", dSat, 0}}));
  const std::string Text = FileText(*F);
  // The title-less element is not written. C's Monday is not written either, while a's Tuesday and
  // b's Saturday are, each after the price.
  EXPECT_NE(Text.find("    def parPrice\r\n"
                      "      objectID = a;\r\n"
                      "      price = 9.50;\r\n"
                      "      day = tue;\r\n"
                      "    end;\r\n"
                      "    def parPrice\r\n"
                      "      objectID = c;\r\n"
                      "      price = 3.25;\r\n"
                      "    end;\r\n"
                      "    def parPrice\r\n"
                      "      objectID = b;\r\n"
                      "      price = 0.00;\r\n"
                      "      day = sat;\r\n"
                      "    end;\r\n"),
            std::string::npos)
      << Text;
  auto Again = ReadParFile(P.S, Text);
  EXPECT_EQ(FileText(*Again), Text);
  EXPECT_EQ(Par->GetDefaultName(), "Prices");
  EXPECT_EQ(Par->SubPar(0)->GetDefaultName(), "Prices");
}

TEST_F(Prices, LabelsInBothLanguages) {
  auto F = ReadParFile(P.S, ParFileHead() + kParPrices);
  auto& Sub = static_cast<TPelSubParPrices&>(*Only<TPelParPrices>(*F)->SubPar(0));
  Sub.Elem(0)->SetPrice(1234.5);
  // A label is the title's name, the day if shown, and the price grouped in brackets. C's element
  // holds Monday yet its label shows no day.
  EXPECT_EQ(Sub.GetItemLabel(0, true), "Alpha - Tue [1,234.50]");
  EXPECT_EQ(Sub.GetItemLabel(1, true), "Gamma [3.25]");
  // Elements without a title and indexes past the end both give an empty label, not an error.
  EXPECT_EQ(Sub.GetItemLabel(2, true), "");  // no title
  EXPECT_EQ(Sub.GetItemLabel(9, true), "");
  auto Polish = New<TOrvLangManager>("plk");
  SetUpSessionLanguage(*Polish, nullptr);
  TLangManagerBinding Bind(Polish.get());
  Sub.Elem(0)->SetPrice(9.5);
  EXPECT_EQ(Sub.GetItemLabel(0, true), "Alpha - Wto [9,50]");
  EXPECT_EQ(Sub.GetItemLabel(1, true), "Gamma [3,25]");
  // The default name follows the bound language too.
  EXPECT_EQ(Sub.GetDefaultName(), "Ceny");
}

// A report's parameter list: press titles A, B and C without restriction, and the prices.
class PriceSync : public Prices {
 protected:
  // L owns the parameters. Titles and Par only point to what AddPar returns, so they live as long
  // as L.
  TPelParList L{&P.S};
  TPelParPressTitles* Titles = nullptr;
  TPelParPrices* Par = nullptr;

  // There are three press titles with no day restriction. The prices parameter starts without
  // sub-parameters, so the first sync creates one.
  void SetUp() override {
    auto Tit = New<TPelParPressTitles>(&P.S);
    auto Sub = New<TPelSubParPressTitles>(&P.S, Tit.get());
    for (const char* ID : {"a", "b", "c"})
      Sub->Elems->Add(std::make_unique<TPelSubElemPressTitle>(T(ID)));
    Tit->AddSubPar(std::move(Sub));
    Titles = static_cast<TPelParPressTitles*>(L.AddPar(std::move(Tit)));
    Par = static_cast<TPelParPrices*>(L.AddPar(New<TPelParPrices>(&P.S)));
    // The survey's lists: A costs 4.5 on weekdays.
    TPelPressPart& Part = *MakePelPressPart(P.S);
    // The survey's lists are replaced by a single one: A at 4.5 on the weekdays, marked default.
    // Titles b and c get no list, so their synced prices start at 0.
    Part.Prices = New<TPelPrices>(&P.S);
    auto List = std::make_unique<TPelPriceList>(T("a"));
    auto Price = std::make_unique<TPelPrice>();
    Price->Days = {dMon, dTue, dWed, dThu, dFri};
    Price->Default = true;
    Price->SetPrice(4.5);
    List->Add(std::move(Price));
    Part.Prices->Lists->Add(std::move(List));
  }
  TPelSubParPressTitles& TitleSub() {
    return static_cast<TPelSubParPressTitles&>(*Titles->SubPar(0));
  }
  // Both accessors assume the first sub-parameter already exists, after a sync or an AddSubPar.
  TPelSubParPrices& Sub() { return static_cast<TPelSubParPrices&>(*Par->SubPar(0)); }
  // A null ID gives an element without a title, which is how a title the survey lacks looks after
  // reading.
  void Add(const char* ID, TOrvDay Day, double Price) {
    Sub().Elems->Add(
        std::make_unique<TPelSubElemPrice>(nullptr, Day, ID ? T(ID) : nullptr, &Price));
  }
};

// The first sync adds elements title by title, and day by day in weekday order. A's five weekdays
// take the default 4.5. B appears only on Saturday, at 0. C has no days and gets a single Monday
// element.
TEST_F(PriceSync, AFirstSyncMakesANamedSubParameterWithEveryTitleAndDay) {
  Par->SyncWithParList();
  ASSERT_EQ(Par->SubParCount(), 1);
  EXPECT_EQ(Par->SubPar(0)->GetName(), "Prices (1)");
  EXPECT_FALSE(Par->SubPar(0)->AutoNamed);
  // The sub-parameter is named "Prices (1)" and AutoNamed is false.
  EXPECT_EQ(Elems(Sub()), (decltype(Elems(Sub())){{"a", dMon, 4.5},
                                                  {"a", dTue, 4.5},
                                                  {"a", dWed, 4.5},
                                                  {"a", dThu, 4.5},
                                                  {"a", dFri, 4.5},
                                                  {"b", dSat, 0},
                                                  {"c", dMon, 0}}));
  // Synchronising again changes nothing.
  Par->SyncWithParList();
  EXPECT_EQ(Par->SubParCount(), 1);
  EXPECT_EQ(Sub().ElemCount(), 7);
  EXPECT_EQ(FindPriceElem(Sub(), T("a"), dWed), Sub().Elem(2));
  // C's single element answers any day: Sunday finds its Monday element.
  EXPECT_EQ(FindPriceElem(Sub(), T("c"), dSun), Sub().Elem(6));  // a title without days
  EXPECT_EQ(FindPriceElem(Sub(), T("a"), dSat), nullptr);
}

TEST_F(PriceSync, ElementsOfUnchosenTitlesAndDaysGoAndMissingOnesComeInWeekdayOrder) {
  Par->AddSubPar(Par->NewSubPar(nullptr));
  Add("a", dTue, 5);
  Add(nullptr, dMon, 1);  // a title the survey lacks
  Add("b", dSat, 3);
  Add("a", dSun, 9);  // A does not appear on Sunday
  Add("c", dWed, 7);
  Par->SyncWithParList();
  // Elements with set prices stay (a Tue 5, b Sat 3). C's Wednesday stays too, since C has no
  // days. The title-less element and A's Sunday go. A's missing weekdays come in around Tuesday at
  // the default 4.5.
  EXPECT_EQ(Elems(Sub()), (decltype(Elems(Sub())){{"a", dMon, 4.5},
                                                  {"a", dTue, 5},
                                                  {"a", dWed, 4.5},
                                                  {"a", dThu, 4.5},
                                                  {"a", dFri, 4.5},
                                                  {"b", dSat, 3},
                                                  {"c", dWed, 7}}));
  // A restriction to Monday and Tuesday leaves A two days; B keeps none, so all its days.
  TitleSub().Days = {dMon, dTue};
  Par->SyncWithParList();
  EXPECT_EQ(Elems(Sub()), (decltype(Elems(Sub())){
                              {"a", dMon, 4.5}, {"a", dTue, 5}, {"b", dSat, 3}, {"c", dWed, 7}}));
  // A new Saturday edition of A comes after A's last earlier day; a new Sunday edition of B
  // after B's Saturday.
  TitleSub().Days = {};
  // A gains Saturday, which A's default price does not cover, so its new element is 0. Tuesday
  // comes back at 4.5, the default, not the deleted 5.
  T("a")->Days.Include(dSat);
  T("b")->Days.Include(dSun);
  Sub().Elems->Delete(1);  // A's Tuesday goes: it is added back between Monday and Wednesday
  Par->SyncWithParList();
  EXPECT_EQ(Elems(Sub()), (decltype(Elems(Sub())){{"a", dMon, 4.5},
                                                  {"a", dTue, 4.5},
                                                  {"a", dWed, 4.5},
                                                  {"a", dThu, 4.5},
                                                  {"a", dFri, 4.5},
                                                  {"a", dSat, 0},
                                                  {"b", dSat, 3},
                                                  {"b", dSun, 0},
                                                  {"c", dWed, 7}}));
  // Removing a title removes all its elements.
  TitleSub().Elems->Delete(0);
  // Title a is deleted from the titles sub-parameter; the next sync removes its elements.
  Par->SyncWithParList();
  EXPECT_EQ(Elems(Sub()), (decltype(Elems(Sub())){{"b", dSat, 3}, {"b", dSun, 0}, {"c", dWed, 7}}));
}

TEST_F(PriceSync, ARestrictionThatExcludesAllOfATitlesDaysKeepsItsPrices) {
  Par->SyncWithParList();
  // After the first sync, element 1 is A's Tuesday.
  Sub().Elem(1)->SetPrice(5);
  // Saturday and Sunday leave A no day: A is shown with all its days, and so are its prices.
  TitleSub().Days = {dSat, dSun};
  Par->SyncWithParList();
  ASSERT_EQ(Sub().ElemCount(), 7);
  EXPECT_EQ(Sub().Elem(1)->GetPrice(), 5);
  EXPECT_EQ(Sub().Elem(1)->Day, dTue);
}

TEST_F(PriceSync, TheParameterAnswersAndItsSubParameterIsOneItem) {
  TMadeElems Made;
  // The parameter applies only to a list holding press titles; the empty list has none.
  EXPECT_TRUE(Par->IsApplicable(&L));
  TPelParList Empty(&P.S);
  EXPECT_FALSE(Par->IsApplicable(&Empty));
  Par->SyncWithParList();
  EXPECT_EQ(Par->GetItemCount(), 1);
  EXPECT_EQ(Par->GetLabel(0), "Prices (1)");
  // The result element refers to the sub-parameter both directly and by GUID. Made keeps the
  // created element alive for the checks.
  auto* E = Made.As<TPelResPressPrices>(Par->CreateResElem(0));
  EXPECT_EQ(E->SubPar, Par->SubPar(0));
  EXPECT_EQ(E->SubParGUID, Par->SubPar(0)->GUID);
  EXPECT_EQ(Par->GetItemInfoText(0, 0), "");
  // An element made from a code takes the default price of its title on Monday.
  std::unique_ptr<TPelSubElem> Code = Sub().CreateElemFromCode("A");
  ASSERT_TRUE(Code);
  EXPECT_EQ(As<TPelSubElemPrice>(Code.get())->GetPrice(), 4.5);
  EXPECT_EQ(Code->GetCode(), "a");
  EXPECT_FALSE(Sub().CreateElemFromCode("zz"));
  // Without a parameter list there is nothing to follow.
  auto Alone = New<TPelParPrices>(&P.S);
  // Without a parameter list the sync creates no sub-parameter, even an empty one.
  Alone->SyncWithParList();
  EXPECT_EQ(Alone->SubParCount(), 0);
}

TEST_F(PriceSync, RandomPricesLieBetweenOneAndOneHundredAndOne) {
  TOrvRandGenDefault Gen;
  int Made = 0;
  // Twenty seeds give many generated sub-parameters. Made > 0 makes sure the bounds below were
  // checked at least once.
  for (uint32_t Seed = 1; Seed <= 20; ++Seed) {
    Gen.SetSeed(Seed);
    auto R = Par->NewSubPar(&Gen);
    const auto& S = static_cast<const TPelSubParPrices&>(*R);
    for (int I = 0; I < S.ElemCount(); ++I, ++Made) {
      EXPECT_GE(S.Elem(I)->GetPrice(), 1);
      EXPECT_LT(S.Elem(I)->GetPrice(), 101);
      // A title without days gets Monday, as in a sync.
      if (S.Elem(I)->Title->Days.Empty()) {
        EXPECT_EQ(S.Elem(I)->Day, dMon);
      }
    }
  }
  EXPECT_GT(Made, 0);
}

TEST_F(PriceSync, TheSurveyTakesItsListsFromItsPriceFile) {
  // The fixture object's address goes into the name, so each fixture object writes its own file.
  const std::filesystem::path File =
      std::filesystem::temp_directory_path() /
      ("quin_prices_" + std::to_string(reinterpret_cast<uintptr_t>(this)) + ".zop");
  // Binary mode writes the CRLF text unchanged, as the reader expects.
  std::ofstream(File, std::ios::binary) << ParFileHead() << kLists;
  TPelPressPart& Part = *MakePelPressPart(P.S);
  Part.GlobalPricesFile = File.string();
  Part.PreparePrices();
  // Twenty is B's Saturday price, marked by list A's default position.
  EXPECT_EQ(Part.Prices->FindDefaultPrice(T("a"), dSat)->GetPrice(), 20);
  // A damaged file leaves the lists empty.
  std::ofstream(File, std::ios::binary) << "damaged";
  // Content that does not read as a parameter file leaves no lists, rather than keeping the
  // earlier ones.
  Part.PreparePrices();
  EXPECT_EQ(Part.Prices->Lists->Count(), 0);
  std::filesystem::remove(File);
  // A missing file also leaves the lists empty.
  Part.PreparePrices();
  EXPECT_EQ(Part.Prices->Lists->Count(), 0);
}

}  // namespace
}  // namespace quin
