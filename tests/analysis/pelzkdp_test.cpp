// Outside circulation data: entries read and written, invalid entries dropped, entries without
// figures not written, damaged entries read as far as they go, and the sums the circulation
// indicators take.
#include "analysis/media/pelzkdp.h"

#include <gtest/gtest.h>

#include <limits>

#include "analysis/media/pelpresspart.h"
#include "deflang/rixscanner.h"
#include "mediaplan_fixture.h"
#include "surveykit/gimregions.h"

namespace quin {
namespace {

using namespace quin::test;

class ZKDP : public testing::Test {
 protected:
  TMediaPlanSurvey P;
  TPelSurvey& S = P.S;
  TOrvMsgList Msgs{0, 0};

  std::unique_ptr<TPelZKDP> Read(const std::string& Body,
                                 int MaxEntries = TPelZKDP::DefaultMaxEntries) {
    auto Z = New<TPelZKDP>(&S);
    Z->MaxEntries = MaxEntries;
    auto Sc = New<TRixScanner>(Body + " end;", &Msgs);
    Sc->NextToken();
    Z->ReadBody(*Sc, &S);
    return Z;
  }
  static std::string Text(const TPelZKDP& Z) {
    return Written([&](TStream& St) {
      int Indent = 0;
      Z.WriteBody(St, Indent);
    });
  }
};

TEST_F(ZKDP, EntriesRoundTripThroughParameterFiles) {
  const std::string Body =
      "def zkdp\r\n"
      "  def element\r\n"
      "    title = a;\r\n"
      "    wave = w1;\r\n"
      "    day = tue;\r\n"
      "    region = north;\r\n"
      "    circulation = 1200;\r\n"
      "    issues = 4;\r\n"
      "    sales = 900;\r\n"
      "  end;\r\n"
      "  def element\r\n"
      "    title = c;\r\n"
      "    wave = w2;\r\n"
      "    sales = 50;\r\n"
      "  end;\r\n"
      "end;\r\n";
  auto F = ReadParFile(S, ParFileHead() + Body);
  ASSERT_EQ(F->Elems.Count(), 1);
  auto* Z = As<TPelZKDP>(F->Elems[0]->Obj.get());
  ASSERT_TRUE(Z);
  ASSERT_EQ(Z->Entries->Count(), 2);
  const TPelZKDPElem& E = *Z->Entries->GetItem(0);
  EXPECT_EQ(E.Title, P.Title("a"));
  EXPECT_EQ(E.Wave, S.Waves->GetItem(0));
  ASSERT_TRUE(E.Day);
  EXPECT_EQ(E.Day->Day, dTue);
  EXPECT_EQ(E.Day->Title, P.Title("a"));
  EXPECT_EQ(E.Region, S.PressDef()->Regions->GetItem(0));
  EXPECT_EQ(E.Circulation, 1200);
  EXPECT_EQ(E.Issues, 4);
  EXPECT_EQ(E.Sales, 900);
  EXPECT_EQ(Z->Entries->GetItem(1)->Day, nullptr);
  EXPECT_EQ(Z->Entries->GetItem(1)->Region, nullptr);
  const std::string Out = FileText(*F);
  EXPECT_NE(Out.find(Body.substr(std::string("def zkdp\r\n").size())), std::string::npos) << Out;
  EXPECT_EQ(FileText(*ReadParFile(S, Out)), Out);
  EXPECT_EQ(Z->GetDefaultName(), "ZKDP data");
  // Copies are deep.
  auto Copy = OwnedAs<TPelZKDP>(Z->CreateCopy());
  ASSERT_EQ(Copy->Entries->Count(), 2);
  EXPECT_NE(Copy->Entries->GetItem(0), Z->Entries->GetItem(0));
  EXPECT_EQ(Copy->Entries->GetItem(0)->Day, E.Day);
  auto Other = New<TPelZKDP>(&S);
  Other->Assign(*Z);
  EXPECT_EQ(Text(*Other), Text(*Z));
}

TEST_F(ZKDP, InvalidEntriesAreDroppedAndEmptyOnesNotWritten) {
  auto Z = Read(
      "def element title = a; circulation = 5; end; "           // no wave
      "def element wave = w1; circulation = 5; end; "           // no title
      "def element title = zz; wave = w1; sales = 5; end; "     // unknown title
      "def element title = b; wave = w9; sales = 5; end; "      // unknown wave
      "def element day = sat; title = b; wave = w1; end; "      // day before the title
      "def element title = b; day = mon; wave = w2; end; "      // B does not appear on Monday
      "def element title = c; day = mon; wave = w2; end; "      // C has no weekdays
      "def element title = b; wave = w1; day = saturday; end;"  // no day key
  );
  ASSERT_EQ(Z->Entries->Count(), 4);
  for (int I = 0; I < 4; ++I) {
    EXPECT_EQ(Z->Entries->GetItem(I)->Day, nullptr) << I;
    EXPECT_FALSE(Z->Entries->GetItem(I)->HasData()) << I;
  }
  EXPECT_EQ(Msgs.ErrorCount(), 0);
  // Entries without figures are not written, so they are lost on the way back.
  EXPECT_EQ(Text(*Z), "");
  Z->Entries->GetItem(0)->Issues = 3;
  EXPECT_EQ(Text(*Z), "def element\r\n  title = b;\r\n  wave = w1;\r\n  issues = 3;\r\nend;\r\n");
}

TEST_F(ZKDP, AnUnknownKeyIsSkippedInsideTheEntry) {
  auto Z = Read(
      "def element title = a; colour = red; wave = w1; def note x = 1; end; "
      "circulation = 7; end; "
      "def element title = b; wave = w2; sales = 3; end;");
  ASSERT_EQ(Z->Entries->Count(), 2);
  EXPECT_EQ(Z->Entries->GetItem(0)->Wave, S.Waves->GetItem(0));
  EXPECT_EQ(Z->Entries->GetItem(0)->Circulation, 7);
  EXPECT_EQ(Z->Entries->GetItem(1)->Sales, 3);
  // The unknown key and the unknown nested block.
  ASSERT_EQ(Msgs.Count(), 2);
  EXPECT_EQ(Msgs.GetItem(0)->MsgClass, &TRixMsgError_UnknownKey);
  EXPECT_EQ(Msgs.ErrorCount(), 2);
}

TEST_F(ZKDP, EntriesBeyondTheCapAreSkippedWithOneWarning) {
  const std::string Body =
      "def element title = a; wave = w1; circulation = 1; end; "
      "def element title = a; circulation = 2; end; "  // no wave: dropped, not counted
      "def element title = b; wave = w1; circulation = 3; end; "
      "def element title = c; wave = w2; circulation = 4; end; "
      "def element title = c; wave = w1; circulation = 5; end;";
  auto Z = Read(Body, 2);
  ASSERT_EQ(Z->Entries->Count(), 2);
  EXPECT_EQ(Z->Entries->GetItem(0)->Circulation, 1);
  EXPECT_EQ(Z->Entries->GetItem(1)->Circulation, 3);
  // One warning, at the first entry skipped; no error, so the object is read.
  ASSERT_EQ(Msgs.Count(), 1);
  EXPECT_EQ(Msgs.GetItem(0)->MsgClass, &TPelWarning_ZKDPTooManyEntries);
  EXPECT_EQ(Msgs.GetItem(0)->MessageText(),
            "ZKDP data hold more than 2 entries; the rest is skipped.");
  EXPECT_EQ(Msgs.GetItem(0)->Pos.Offset,
            static_cast<int>(Body.find("def element title = c; wave = w2")) + 1);
  EXPECT_EQ(Msgs.ErrorCount(), 0);
  // The default cap.
  EXPECT_EQ(New<TPelZKDP>(&S)->MaxEntries, 100000);
}

TEST_F(ZKDP, RegionsAreFoundWhateverTheirCase) {
  // A region whose identifier keeps its capital, while the identifiers read here are
  // lower-cased.
  S.PressDef()->Regions->GetItem(1)->ID = "South";
  auto Z = Read("def element title = a; wave = w1; region = SOUTH; circulation = 1; end;");
  ASSERT_EQ(Z->Entries->Count(), 1);
  ASSERT_TRUE(Z->Entries->GetItem(0)->Region);
  EXPECT_EQ(Z->Entries->GetItem(0)->Region->GetID(), "South");
  const std::string Out = Text(*Z);
  EXPECT_NE(Out.find("region = South;"), std::string::npos) << Out;
  EXPECT_EQ(Text(*Read(Out)), Out);
}

TEST_F(ZKDP, DamagedTextEndsInAClearError) {
  for (const std::string Body :
       {"def element title = a; wave = w1; circulation = 99999999999; end;",
        "def element title = a; wave = w1; circulation = ", "def element title = a;"}) {
    // Either the object is left unread with its messages, or the file's reading ends with the
    // program's own exception.
    try {
      auto F = ReadParFile(S, ParFileHead() + "def zkdp " + Body);
      ASSERT_EQ(F->Elems.Count(), 1) << Body;
      EXPECT_EQ(F->Elems[0]->Obj, nullptr) << Body;
      EXPECT_GT(F->Elems[0]->Msgs.Count(), 0) << Body;
    } catch (const EOrvException& E) {
      EXPECT_FALSE(E.MessageText().empty()) << Body;
    }
  }
}

// An entry of Title, with Day (-1: none) and the figures.
std::unique_ptr<TPelZKDPElem> Entry(TGimPressTitle* Title, int Day, int32_t Circ, int32_t Sales,
                                    TGimWave* Wave) {
  auto E = std::make_unique<TPelZKDPElem>();
  E->Title = Title;
  E->Wave = Wave;
  if (Day >= 0) E->Day = Title->GetDayList().FindDay(static_cast<TOrvDay>(Day));
  E->Circulation = Circ;
  E->Sales = Sales;
  return E;
}

TEST_F(ZKDP, CirculationSums) {
  auto Z = New<TPelZKDP>(&S);
  TGimPressTitle* A = P.Title("a");
  TGimPressTitle* C = P.Title("c");
  TGimWave* W1 = S.Waves->GetItem(0);
  TGimWave* W2 = S.Waves->GetItem(1);
  Z->Entries->Add(Entry(A, dMon, 100, 10, W1));
  Z->Entries->Add(Entry(A, dTue, 200, -4, W1));
  Z->Entries->Add(Entry(A, -1, 5000, 5000, W1));  // A has weekdays: never matched
  Z->Entries->Add(Entry(C, -1, 30, 0, W1));
  Z->Entries->Add(Entry(C, -1, 40, 0, W2));  // every wave counts
  bool Any = false;
  // A on Monday and Tuesday: (100 + 200) / 2.
  EXPECT_DOUBLE_EQ(Z->SumFigures({{A, TOrvDaySet{dMon, dTue}}}, false, Any), 150);
  EXPECT_TRUE(Any);
  // A on all its five days: 300 / 5; C without days: 30 + 40.
  EXPECT_DOUBLE_EQ(Z->SumFigures({{A, {}}, {C, {}}}, false, Any), 300.0 / 5 + 70);
  // Sales above 0 only.
  EXPECT_DOUBLE_EQ(Z->SumFigures({{A, TOrvDaySet{dMon, dTue}}}, true, Any), 5);
  EXPECT_DOUBLE_EQ(Z->SumFigures({{A, TOrvDaySet{dWed}}}, false, Any), 0);
  EXPECT_FALSE(Any);
  EXPECT_DOUBLE_EQ(Z->SumFigures({{C, {}}}, true, Any), 0);
  EXPECT_FALSE(Any);
}

TEST_F(ZKDP, LargeSumsKeepEveryIssue) {
  auto Z = New<TPelZKDP>(&S);
  TGimPressTitle* C = P.Title("c");
  const int32_t Big = std::numeric_limits<int32_t>::max() - 7;
  // Twenty waves' worth of one title's figures, far beyond 32 bits together.
  for (int I = 0; I < 20; ++I) Z->Entries->Add(Entry(C, -1, Big, Big, S.Waves->GetItem(I % 2)));
  bool Any = false;
  EXPECT_DOUBLE_EQ(Z->SumFigures({{C, {}}}, false, Any), 20.0 * Big);
  EXPECT_DOUBLE_EQ(Z->SumFigures({{C, {}}}, true, Any), 20.0 * Big);
}

TEST(ZKDPSurvey, OwnedOnlyWithDistributionData) {
  TMediaPlanSurvey With(true);
  EXPECT_FALSE(PelPressPart(&With.S));  // made when the survey is opened
  ASSERT_TRUE(With.S.AfterOpen());
  const TPelPressPart* Part = PelPressPart(&With.S);
  ASSERT_TRUE(Part && Part->ZKDP);
  EXPECT_EQ(Part->ZKDP->Entries->Count(), 0);
  EXPECT_EQ(Part->ZKDP->Survey, &With.S);
  TMediaPlanSurvey Without(false);
  ASSERT_TRUE(Without.S.AfterOpen());
  ASSERT_TRUE(PelPressPart(&Without.S));
  EXPECT_FALSE(PelPressPart(&Without.S)->ZKDP);
}

}  // namespace
}  // namespace quin
