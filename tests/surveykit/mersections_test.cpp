// The sections after the header: their order, the mandatory ones, the media sections.
#include <gtest/gtest.h>

#include "survey_fixture.h"
#include "surveykit/gimpress.h"
#include "surveykit/gimradio.h"
#include "surveykit/mermessages.h"
#include "surveykit/mertv.h"

namespace quin {
namespace {

using test::Lines;
using test::MsgSummary;
using test::TTestSurvey;

// The sections follow one another in the order the reader expects: weights, waves, data, then
// press, radio and tv.
TEST(MerSections, WavesDataAndTheMediaSectionsRead) {
  test::TSectionsRead R(Lines({"def weights noWeight = 1; end;",  // 1
                               "def waves",                       // 2
                               "  def wave id = w1; name = \"W1\"; end;", "end;",
                               "def data end;",  // 5
                               "def press def title id = t; name = \"T\"; end; end;",
                               "def radio end;", "def tv end;"}),
                        100, "dir/s.zos");
  EXPECT_FALSE(R.Fatal);
  EXPECT_EQ(MsgSummary(R.Msgs), std::vector<std::string>{});
  EXPECT_EQ(R.Msgs.ErrorCount(), 0);
  ASSERT_TRUE(R.Survey->Waves);
  ASSERT_TRUE(R.Survey->Data);
  // The data tree is linked back to the survey that read it.
  EXPECT_EQ(R.Survey->Data->Survey, R.Survey.get());
  ASSERT_TRUE(R.Survey->PressDef());
  // The press section's root module holds the one title, t.
  EXPECT_EQ(R.Survey->PressDef()->RootModule->ChildCount(), 1);
  EXPECT_TRUE(R.Survey->RadioDef());
  EXPECT_TRUE(R.Survey->TVDef());
  // Read without errors and without a weighting: exactly one, "off".
  ASSERT_EQ(R.Survey->Weights->Count(), 1);
  EXPECT_EQ(R.Survey->Weights->GetItem(0)->GetID(), "off");
  EXPECT_FALSE(R.Survey->Weights->GetItem(0)->IsWeighted());
}

TEST(MerSections, WeightsAfterWavesStandsWhereDataIsExpected) {
  test::TSectionsRead R(Lines({"def waves end;", "def weights end;", "def data end;"}), 100,
                        "dir/s.zos");
  // The weights block that follows waves is not taken as weights. The reader then expects data,
  // finds none, and stops.
  EXPECT_TRUE(R.Fatal);
  const TOrvMsg& Last = *R.Msgs.GetItem(R.Msgs.Count() - 1);
  EXPECT_TRUE(Last.IsClass(TGimFatal_Data_NotDefined));
  EXPECT_EQ(Last.Pos.Line, 2);
  EXPECT_EQ(Last.MessageText(), "\"data\" definition missing.");
  // Reading ended fatally, so not even the "off" weighting was added.
  EXPECT_EQ(R.Survey->Weights->Count(), 0);
}

TEST(MerSections, MissingWavesIsFatalAtTheCurrentToken) {
  test::TEnglishSession English;
  test::TSectionsRead R(Lines({"def data end;"}), 100, "dir/s.zos");
  EXPECT_TRUE(R.Fatal);
  // With no waves block the reader stops at 1:1, the token it stands on, the "def" of "def data".
  EXPECT_EQ(MsgSummary(R.Msgs), (std::vector<std::string>{"TGimFatal_Waves_NotDefined@1:1"}));
  EXPECT_EQ(R.Msgs.GetItem(R.Msgs.Count() - 1)->MessageText(), "\"waves\" definition missing.");
}

TEST(MerSections, LeftoverReportedOnceAndErrorsKeepOffAway) {
  test::TSectionsRead R(
      Lines({"def waves end;", "def data end;", "def tv end;", "def press end;", "x = 1;"}), 100,
      "dir/s.zos");
  EXPECT_FALSE(R.Fatal);
  // press after tv is out of its place: not recognised, reported once.
  const std::vector<std::string> S = MsgSummary(R.Msgs);
  ASSERT_FALSE(S.empty());
  // The press block is the one error. Once it is reported, what follows it (the "x = 1" line) adds
  // no further error.
  EXPECT_EQ(S.back(), "TRixMsgError_UnknownKey@4:1");
  EXPECT_EQ(R.Msgs.ErrorCount(), 1);
  // With an error in the messages, the "off" weighting is not added.
  EXPECT_EQ(R.Survey->Weights->Count(), 0);
}

}  // namespace
}  // namespace quin
