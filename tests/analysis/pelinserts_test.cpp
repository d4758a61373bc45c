// Insertion plans: press and radio plans read from and written to parameter files, the number
// of insertions kept within 0..100, their labels, and the press plan following the chosen
// titles and weekdays.
#include "analysis/pelinserts.h"

#include <gtest/gtest.h>

#include "analysis/media/pelrespress.h"
#include "analysis/media/pelresradio.h"
#include "analysis/pelparpress.h"
#include "analysis/pelparradio.h"
#include "base/langmanager.h"
#include "base/random.h"
#include "base/text.h"
#include "press_fixture.h"
#include "surveykit/gimradio.h"

namespace quin {
namespace {

using namespace quin::test;

// Fixture over TPressParTest. Elems turns a press plan into (title ID, day, insertions) triples,
// with "-" where no title was found.
class Inserts : public TPressParTest {
 protected:
  // The elements of a press plan as (title, day, insertions).
  static std::vector<std::tuple<std::string, int, int>> Elems(const TPelSubPar& Sub) {
    std::vector<std::tuple<std::string, int, int>> R;
    const auto& S = static_cast<const TPelSubParInsertsPress&>(Sub);
    for (int I = 0; I < S.ElemCount(); ++I)
      R.emplace_back(S.Elem(I)->Title() ? S.Elem(I)->Title()->GetID() : "-", S.Elem(I)->Day,
                     S.Elem(I)->GetNOI());
    return R;
  }
};

// Title IDs are matched without regard to case and stored lowercased. Insertions of 250 and -3 are
// clamped to 100 and 0. The unknown title "zz" still makes an element, with no title and Monday as
// its day.
TEST_F(Inserts, PressPlansAreClampedWrittenAndReadBack) {
  auto F = ReadParFile(P.S, ParFileHead() +
                                "def parInserts\r\n"
                                "  def subpar\r\n"
                                "    def inserts objectID = A; day = wed; noi = 250; end;\r\n"
                                "    def inserts objectID = b; day = sat; noi = -3; end;\r\n"
                                "    def inserts objectID = zz; noi = 4; end;\r\n"
                                "    def inserts objectID = c; noi = 100; day = sun; end;\r\n"
                                "  end;\r\n"
                                "end;\r\n");
  auto* Par = Only<TPelParInsertsPress>(*F);
  ASSERT_TRUE(Par);
  // Only the unknown title posts a message.
  EXPECT_EQ(Texts(F->Elems[0]->Msgs),
            (std::vector<std::string>{"Press title (ID: zz) not found."}));
  auto& Sub = static_cast<TPelSubParInsertsPress&>(*Par->SubPar(0));
  EXPECT_EQ(Elems(Sub), (decltype(Elems(Sub)){
                            {"a", dWed, 100}, {"b", dSat, 0}, {"-", dMon, 4}, {"c", dSun, 100}}));
  // The element without a title is not written, "noi" comes before "day", and title c's Sunday is
  // not written at all.
  const std::string Text = FileText(*F);
  EXPECT_NE(Text.find("    def inserts\r\n"
                      "      objectID = a;\r\n"
                      "      noi = 100;\r\n"
                      "      day = wed;\r\n"
                      "    end;\r\n"
                      "    def inserts\r\n"
                      "      objectID = b;\r\n"
                      "      noi = 0;\r\n"
                      "      day = sat;\r\n"
                      "    end;\r\n"
                      "    def inserts\r\n"
                      "      objectID = c;\r\n"
                      "      noi = 100;\r\n"
                      "    end;\r\n"),
            std::string::npos)
      << Text;
  // The written text reads back and writes out unchanged.
  auto Again = ReadParFile(P.S, Text);
  EXPECT_EQ(FileText(*Again), Text);
  // Labels, and the element found for a title and day.
  EXPECT_EQ(Sub.GetItemLabel(0, true), "Alpha - Wed [100]");
  // Title c's label also leaves its day out, and a search for c finds its element whatever day is
  // asked for.
  EXPECT_EQ(Sub.GetItemLabel(3, true), "Gamma [100]");
  // An element with no title has an empty label.
  EXPECT_EQ(Sub.GetItemLabel(2, true), "");
  EXPECT_EQ(FindInsertsElem(Sub, T("a"), dWed), Sub.Elem(0));
  EXPECT_EQ(FindInsertsElem(Sub, T("a"), dMon), nullptr);
  EXPECT_EQ(FindInsertsElem(Sub, T("c"), dTue), Sub.Elem(3));
  {
    auto Polish = New<TOrvLangManager>("plk");
    TLangManagerBinding Bind(Polish.get());
    // Under the Polish language manager the weekday in the label and the default name are Polish,
    // given here in Cp1250. Once the binding goes out of scope, the English texts return.
    EXPECT_EQ(Sub.GetItemLabel(0, true), Cp1250("Alpha - Śro [100]"));
    EXPECT_EQ(Par->GetDefaultName(), Cp1250("Wejścia"));
  }
  EXPECT_EQ(Par->GetDefaultName(), "Insertions");
  EXPECT_EQ(Sub.GetDefaultName(), "Insertions");
  // The setter keeps every value within 0..100.
  for (auto [In, Out] : {std::pair{-1, 0}, {0, 0}, {57, 57}, {100, 100}, {101, 100}}) {
    Sub.Elem(0)->SetNOI(In);
    EXPECT_EQ(Sub.Elem(0)->GetNOI(), Out) << In;
  }
}

// The press plan is synchronised with a titles parameter choosing titles c and a, in that order.
TEST_F(Inserts, PressPlansFollowTheChosenTitlesWithNoInsertions) {
  TMadeElems Made;
  TPelParList L(&P.S);
  auto Titles = New<TPelParPressTitles>(&P.S);
  auto TSub = New<TPelSubParPressTitles>(&P.S, Titles.get());
  for (const char* ID : {"c", "a"})
    TSub->Elems->Add(std::make_unique<TPelSubElemPressTitle>(T(ID)));
  Titles->AddSubPar(std::move(TSub));
  L.AddPar(std::move(Titles));
  auto* Par = static_cast<TPelParInsertsPress*>(L.AddPar(New<TPelParInsertsPress>(&P.S)));
  // A titles parameter in the list is enough for the insertion plan to apply.
  EXPECT_TRUE(Par->IsApplicable(&L));
  // A daily title.
  T("a")->Days = TOrvDaySet::All();
  // Synchronising creates one numbered plan. It holds one element per day for the daily title a
  // and a single Monday element for c, all with no insertions.
  Par->SyncWithParList();
  ASSERT_EQ(Par->SubParCount(), 1);
  EXPECT_EQ(Par->SubPar(0)->GetName(), "Insertions (1)");
  auto& Sub = static_cast<TPelSubParInsertsPress&>(*Par->SubPar(0));
  EXPECT_EQ(Elems(Sub), (decltype(Elems(Sub)){{"c", dMon, 0},
                                              {"a", dMon, 0},
                                              {"a", dTue, 0},
                                              {"a", dWed, 0},
                                              {"a", dThu, 0},
                                              {"a", dFri, 0},
                                              {"a", dSat, 0},
                                              {"a", dSun, 0}}));
  // Gives Wednesday's element for a six insertions before the chosen weekdays narrow to Wednesday
  // and Sunday.
  Sub.Elem(3)->SetNOI(6);
  static_cast<TPelSubParPressTitles*>(As<TPelParMulti>(L.GetItem(0))->SubPar(0))->Days = {dWed,
                                                                                          dSun};
  Par->SyncWithParList();
  // a's other days go, the Wednesday element keeps its 6, and c's single element is untouched.
  EXPECT_EQ(Elems(Sub), (decltype(Elems(Sub)){{"c", dMon, 0}, {"a", dWed, 6}, {"a", dSun, 0}}));
  // The plan is one item: its result element refers to it.
  auto* E = Made.As<TPelResPressInserts>(Par->CreateResElem(0));
  EXPECT_EQ(E->SubPar, &Sub);
  EXPECT_EQ(E->SubParGUID, Sub.GUID);
  // A new sub-parameter is always empty.
  TOrvRandGenDefault Gen;
  // Even given a random generator, NewSubPar returns a plan without elements.
  EXPECT_EQ(Par->NewSubPar(&Gen)->ElemCount(), 0);
}

TEST_F(Inserts, RandomPressPlansHoldFewInsertions) {
  TOrvRandGenDefault Gen;
  int Made = 0;
  for (uint32_t Seed = 1; Seed <= 20; ++Seed) {
    Gen.SetSeed(Seed);
    // AfterConstruction is called before Randomize on each fresh plan.
    TPelSubParInsertsPress Sub(&P.S, nullptr);
    Sub.AfterConstruction();
    Sub.Randomize(Gen);
    for (int I = 0; I < Sub.ElemCount(); ++I, ++Made) {
      EXPECT_GE(Sub.Elem(I)->GetNOI(), 0);
      EXPECT_LE(Sub.Elem(I)->GetNOI(), 9);
    }
  }
  // Over the twenty seeds at least one element is made, so the 0..9 bounds above are really
  // checked.
  EXPECT_GT(Made, 0);
}

// "R1" reads as station r1. A "noi" of 120 is clamped to 100, and an element without "noi" gets 0.
// The unknown station r9 posts a message but still makes the fourth element.
TEST_F(Inserts, RadioPlansReadBackTheirQuarterHours) {
  auto F = ReadParFile(P.S, ParFileHead() +
                                "def parInsertsRadio\r\n"
                                "  def subpar\r\n"
                                "    def inserts objectID = R1; days = sat, sun; noi = 2; end;\r\n"
                                "    def inserts objectID = r2; noi = 120;\r\n"
                                "      Qs = Q21, q22, Q96, Q1, Q0, Q97, Q021, morning;\r\n"
                                "    end;\r\n"
                                "    def inserts objectID = r2; days = mon:fri; Qs = Q51; end;\r\n"
                                "    def inserts objectID = r9; noi = 1; end;\r\n"
                                "  end;\r\n"
                                "end;\r\n");
  auto* Par = Only<TPelParInsertsRadio>(*F);
  ASSERT_TRUE(Par);
  EXPECT_EQ(Texts(F->Elems[0]->Msgs),
            (std::vector<std::string>{"Radio station (ID: r9) not found."}));
  auto& Sub = static_cast<TPelSubParInsertsRadio&>(*Par->SubPar(0));
  ASSERT_EQ(Sub.ElemCount(), 4);
  EXPECT_EQ(Sub.Elem(0)->Station()->GetID(), "r1");
  EXPECT_EQ(Sub.Elem(0)->Days, (TOrvDaySet{dSat, dSun}));
  // An element with no "Qs" key has no quarter-hour set.
  EXPECT_TRUE(Sub.Elem(0)->Qs.none());
  // Slots 21 and 22 (05:00, 05:15), 96 (23:45) and 1 (00:00); Q0, Q97, Q021 and "morning"
  // name no slot.
  TQuarterSet Qs;
  for (int Q : {1, 21, 22, 96}) Qs.set(static_cast<size_t>(Q));
  EXPECT_EQ(Sub.Elem(1)->Qs, Qs);
  EXPECT_EQ(Sub.Elem(1)->GetNOI(), 100);
  // Quarter-hours are written as Q codes in ascending order, whatever order they were read in. A
  // "noi" of 0 is written too.
  const std::string Text = FileText(*F);
  EXPECT_NE(Text.find("    def inserts\r\n"
                      "      objectID = r2;\r\n"
                      "      noi = 100;\r\n"
                      "      Qs = Q1, Q21, Q22, Q96;\r\n"
                      "    end;\r\n"
                      "    def inserts\r\n"
                      "      objectID = r2;\r\n"
                      "      noi = 0;\r\n"
                      "      days = mon:fri;\r\n"
                      "      Qs = Q51;\r\n"
                      "    end;\r\n"),
            std::string::npos)
      << Text;
  auto Again = ReadParFile(P.S, Text);
  EXPECT_EQ(FileText(*Again), Text);
  auto& Back = static_cast<TPelSubParInsertsRadio&>(*Only<TPelParInsertsRadio>(*Again)->SubPar(0));
  EXPECT_EQ(Back.Elem(1)->Qs, Qs);
  // Labels: the station, the restricted days and quarter-hours, the number of insertions.
  EXPECT_EQ(Sub.GetItemLabel(0, true), "Radio One - Sat, Sun [2]");
  EXPECT_EQ(Sub.GetItemLabel(1, true), "Radio Two - 00:00, 05:00, 05:15, 23:45 [100]");
  // Restricted days and quarter-hours each add a part to the label, set off by " - ".
  EXPECT_EQ(Sub.GetItemLabel(2, true), "Radio Two - Mon:Fri - 12:30 [0]");
  // With days and quarter-hours cleared, the label is only the station and the insertions.
  Sub.Elem(2)->Days = {};
  Sub.Elem(2)->Qs.reset();
  EXPECT_EQ(Sub.GetItemLabel(2, true), "Radio Two [0]");
  // The element whose station was not found has an empty label.
  EXPECT_EQ(Sub.GetItemLabel(3, true), "");
}

TEST_F(Inserts, RadioPlansWrittenWithStartTimesStillRead) {
  // Files written before the codes hold the slots' start times, unquoted; quoted times are
  // taken as well. Times that start no slot, and hours beyond the day, add nothing.
  auto F = ReadParFile(
      P.S, ParFileHead() +
               "def parInsertsRadio\r\n"
               "  def subpar\r\n"
               "    def inserts objectID = r2; noi = 3;\r\n"
               "      Qs = 05:00, 05:15, 23:45, 00:00, 05:10, 24:00, \"12:30\", \"06:00\";\r\n"
               "    end;\r\n"
               "  end;\r\n"
               "end;\r\n");
  auto* Par = Only<TPelParInsertsRadio>(*F);
  ASSERT_TRUE(Par);
  // Times that name no slot, and 24:00, post no message; they are simply passed over.
  EXPECT_EQ(F->Elems[0]->Msgs.Count(), 0);
  auto& Sub = static_cast<TPelSubParInsertsRadio&>(*Par->SubPar(0));
  ASSERT_EQ(Sub.ElemCount(), 1);
  TQuarterSet Qs;
  // 00:00 is slot 1, 05:00 slot 4 * 5 + 1, 06:00 slot 25, 12:30 slot 4 * 12 + 2 + 1, 23:45 slot 96.
  for (int Q : {1, 21, 22, 25, 51, 96}) Qs.set(static_cast<size_t>(Q));
  EXPECT_EQ(Sub.Elem(0)->Qs, Qs);
  // The slots read from times are written back as Q codes.
  EXPECT_NE(FileText(*F).find("      Qs = Q1, Q21, Q22, Q25, Q51, Q96;\r\n"), std::string::npos)
      << FileText(*F);
}

// The radio plan cannot be edited and needs a radio stations parameter in the list to apply.
TEST_F(Inserts, RadioPlansGetASubParameterAndAreNotEdited) {
  TPelParList L(&P.S);
  auto* Par = static_cast<TPelParInsertsRadio*>(L.AddPar(New<TPelParInsertsRadio>(&P.S)));
  EXPECT_FALSE(Par->IsEditable());
  EXPECT_FALSE(Par->IsApplicable(&L));  // no radio stations parameter
  TPelParList WithStations(&P.S);
  WithStations.AddPar(New<TPelParRadioStations>(&P.S));
  EXPECT_TRUE(Par->IsApplicable(&WithStations));
  // The first synchronisation adds one numbered plan. The second keeps that plan and the element
  // added to it, rather than making another.
  Par->SyncWithParList();
  ASSERT_EQ(Par->SubParCount(), 1);
  EXPECT_EQ(Par->SubPar(0)->GetName(), "Insertions (1)");
  As<TPelSubParInsertsRadio>(Par->SubPar(0))
      ->Elems->Add(std::make_unique<TPelSubElemInsertsRadio>());
  Par->SyncWithParList();
  EXPECT_EQ(Par->SubParCount(), 1);
  EXPECT_EQ(Par->SubPar(0)->ElemCount(), 1);
  // The plan is one item, addressed by the radio plan element.
  TMadeElems Made;
  EXPECT_NE(Made.As<TPelResRadioInserts>(Par->CreateResElem(0)), nullptr);
}

}  // namespace
}  // namespace quin
