// Waves: the "waves" reader with its date syntax and messages, wave identity and names, the
// period text, subsets and the closing hook.
#include <gtest/gtest.h>

#include "base/orvdates.h"
#include "base/text.h"
#include "survey_fixture.h"
#include "surveykit/mermessages.h"

namespace quin {
namespace {

using test::Lines;
using test::MsgSummary;
using test::TTestSurvey;
using TMsgs = std::vector<std::string>;

// The waves block Body, then an empty data block.
std::string WavesText(const std::vector<const char*>& Body) {
  // Each body line is followed by CRLF, so Body[0] becomes row 2 of the text; that is why the
  // expected messages and the row notes below start at 2.
  std::string S = "def waves\r\n";
  for (const char* L : Body) S += std::string(L) + "\r\n";
  return S + "end;\r\ndef data end;\r\n";
}

TFormatSettings Polish() {
  TFormatSettings F;
  F.ShortDateFormat = "yyyy-mm-dd";
  return F;
}
TFormatSettings English() {
  TFormatSettings F;
  F.DateSeparator = '/';
  F.ShortDateFormat = "dd/mm/yyyy";
  return F;
}

// IDs are stored in lower case ("Jan" reads as "jan"), waves are numbered from 1, and FindByID
// ignores case.
TEST(GimWaves, TwoWavesWithDatesIdentityAndPeriodText) {
  test::TSectionsRead R(
      WavesText({"  id = fale; name = \"<PLK>Fale<ENU>Waves\"; minSelCount = 2;",  // 2
                 "  def wave id = Jan; name = \"<PLK>Zima<ENU>Winter\";",          // 3
                 "    dateStart = 2005/1/3; dateEnd = 2005/1/30; end;",
                 "  def wave dateStart = 2005/3; end;"}));  // 5
  EXPECT_FALSE(R.Fatal);
  EXPECT_EQ(MsgSummary(R.Msgs), TMsgs{});
  const TGimWaveList& W = *R.Survey->Waves;
  EXPECT_EQ(W.GetID(), "fale");
  EXPECT_EQ(W.MinSelCount, 2);
  ASSERT_EQ(W.Count(), 2);
  const TGimWave& Jan = *W.GetItem(0);
  EXPECT_EQ(Jan.Number, 1);
  EXPECT_EQ(Jan.GetID(), "jan");
  EXPECT_EQ(Jan.StartDate, EncodeDate(2005, 1, 3));
  EXPECT_EQ(Jan.EndDate, EncodeDate(2005, 1, 30));
  EXPECT_EQ(Jan.Owner, &W);
  // Without an ID and a name: "Wave2", named in the session's language.
  const TGimWave& Mar = *W.GetItem(1);
  EXPECT_EQ(Mar.Number, 2);
  // Without dateEnd, the end takes the start's value. A date given only as year and month starts
  // on the month's first day.
  EXPECT_EQ(Mar.StartDate, 38412);  // 1 March 2005, start and end
  EXPECT_EQ(Mar.EndDate, 38412);
  // "wave1" finds nothing: only a wave read without an ID gets the "WaveN" ID, and the first wave
  // has "jan".
  EXPECT_EQ(W.FindByID("WAVE2"), &Mar);
  EXPECT_EQ(W.FindByID("JAN"), &Jan);
  EXPECT_EQ(W.FindByID("wave1"), nullptr);
  // With no language bound, the default name comes out in English.
  EXPECT_EQ(Mar.GetName(), "Wave 2");
  {
    // The Polish binding lasts only for this block, so the name is English again once the block
    // ends.
    auto Plk = New<TOrvLangManager>("plk");
    TLangManagerBinding B(Plk.get());
    EXPECT_EQ(Mar.GetName(), "Fala 2");
  }
  std::string Text;
  // The text runs from the first wave's start to the last wave's end, joined by " - ". Each date
  // follows the settings' pattern.
  W.GetPeriodText(Text, Polish());
  EXPECT_EQ(Text, "2005-01-03 - 2005-03-01");
  W.GetPeriodText(Text, English());
  EXPECT_EQ(Text, "03/01/2005 - 01/03/2005");
  // Each wave counts as one record when no base is given.
  EXPECT_EQ(W.RecCount(nullptr), 2);  // one record per wave in the base
}

TEST(GimWaves, PeriodTextOfOneDayAndOfNoWave) {
  TGimWaveList L(nullptr, true, nullptr);
  // Text starts as "x" to show that an empty list clears the text rather than leaving it as it
  // was.
  std::string Text = "x";
  L.GetPeriodText(Text, Polish());
  EXPECT_EQ(Text, "");  // no wave: nothing to read from
  auto W = L.CreateWave();
  // When the start and end fall on the same day, the text is one date with no " - ".
  W->StartDate = W->EndDate = EncodeDate(2006, 12, 24);
  L.AddChild(std::move(W));
  L.GetPeriodText(Text, English());
  EXPECT_EQ(Text, "24/12/2006");
  TFormatSettings Short;
  // The pattern "d.m.yy" drops leading zeros and keeps two digits of the year, so 24 December 2006
  // prints as "24.12.06".
  Short.ShortDateFormat = "d.m.yy";
  L.GetPeriodText(Text, Short);
  EXPECT_EQ(Text, "24.12.06");
}

// Each case reads one wave. Want lists the messages as "class@row:column"; Start and End are the
// dates left after reading, where 0 means the key never took effect.
TEST(GimWaves, ReaderMessages) {
  struct TCase {
    std::vector<const char*> Body;
    TMsgs Want;
    double Start;
    double End;
  };
  // A year alone means 1 January of that year, as the "dateEnd = 2005" and "dateStart = 2005 end"
  // cases show.
  const double D2005 = EncodeDate(2005, 1, 1);
  const TCase Cases[] = {
      {{"  def wave dateStart = 1899; end;"}, {"TMerMsgError_IntegerOutOfBounds@2:24"}, 0, 0},
      {{"  def wave dateStart = 2005/13; end;"}, {"TMerMsgError_IntegerOutOfBounds@2:29"}, 0, 0},
      {{"  def wave dateStart = x; end;"}, {"TRixMsgError_IntegerExpected@2:24"}, 0, 0},
      {{"  def wave dateStart = 2005/2/30; end;"}, {"TGimError_InvalidDate@2:31"}, 0, 0},
      {{"  def wave dateEnd = 2005; end;"}, {"TGimError_StartDefAfterEndDef@2:12"}, 0, D2005},
      {{"  def wave dateStart = 2005/2; dateEnd = 2005; end;"},
       {"TMerMsgError_StartLaterThanEnd@2:42"},
       EncodeDate(2005, 2, 1),
       D2005},
      {{"  def wave dateStart = 2005 end;"}, {"TRixMsgError_InstrSepExpected@2:29"}, D2005, D2005},
      {{"  def wave dateStart = 2005; def x end; y = 1; end;"},
       {"TMerMsgError_UnexpectedDef@2:30", "TRixMsgError_UnknownKey@2:41"},
       D2005,
       D2005},
  };
  for (const TCase& C : Cases) {
    test::TSectionsRead R(WavesText(C.Body));
    SCOPED_TRACE(C.Body[0]);
    EXPECT_EQ(MsgSummary(R.Msgs), C.Want);
    // Even faulty text leaves exactly one wave in the list, so the dates can always be checked.
    ASSERT_EQ(R.Survey->Waves->Count(), 1);
    EXPECT_EQ(R.Survey->Waves->GetItem(0)->StartDate, C.Start);
    EXPECT_EQ(R.Survey->Waves->GetItem(0)->EndDate, C.End);
  }
}

// The first minSelCount is refused and the second only draws a hint. Wave b starts before a, which
// gives a warning at its "def wave", and "A" repeats "a" once case is ignored.
TEST(GimWaves, ListMessagesAndOrderOfWaves) {
  test::TSectionsRead R(
      WavesText({"  minSelCount = 0;",                           // 2
                 "  minSelCount = 1;",                           // 3
                 "  def wave id = a; dateStart = 2005/5; end;",  // 4
                 "  def wave id = b; dateStart = 2005/4; end;",  // 5: earlier start
                 "  def wave id = A; dateStart = 2005/6; end;",  // 6: repeated ID
                 "  def other end;",                             // 7
                 "  other = 1;"}));                              // 8
  EXPECT_EQ(MsgSummary(R.Msgs),
            (TMsgs{"TGimError_MinSelCountInvalid@2:3", "TGimHint_MinSelCountDefault@3:3",
                   "TGimWarning_DateOrder@5:7", "TMerError_IDNotUnique@6:7",
                   "TRixMsgError_UnknownKey@7:7", "TRixMsgError_UnknownKey@8:3"}));
  EXPECT_EQ(R.Msgs.GetItem(0)->MessageText(), "minSelCount must be greater than or equal to 1.");
  EXPECT_EQ(R.Msgs.GetItem(1)->MessageText(), "minSelCount is 1 by default.");
  EXPECT_EQ(R.Msgs.GetItem(2)->MessageText(), "Waves are not ordered by \"dateStart\".");
  EXPECT_EQ(R.Survey->Waves->MinSelCount, 1);  // stored in any case
  EXPECT_EQ(R.Survey->Waves->Count(), 3);      // the repeated ID is kept
}

// The messages are checked with the Polish language bound. Templates that exist only in English
// come out in English, while the invalid-date message has a Polish text.
TEST(GimWaves, EnglishOnlyTemplatesReadTheSameInPolish) {
  auto Plk = New<TOrvLangManager>("plk");
  TLangManagerBinding B(Plk.get());
  TOrvMsgList L;
  auto Scanner = TRixScanner::CreateFromText(
      Lines({"dateEnd = 2005; dateStart = 2005/2; dateEnd = 2005; end;"}), &L);
  // The scanner must stand on the first key before Read, which then reads the wave's keys up to
  // its "end;".
  Scanner->NextToken();
  TGimWave W;
  W.Read(*Scanner, nullptr);
  ASSERT_EQ(L.Count(), 2);
  EXPECT_EQ(L.GetItem(0)->MessageText(),
            "\"dateStart\" definition should be before \"dateEnd\" definition.");
  EXPECT_EQ(L.GetItem(1)->MessageText(), "The starting date is later then the end date.");
  // The same wave W is read a second time, from new text and into an emptied list.
  L.Clear();
  Scanner = TRixScanner::CreateFromText(Lines({"dateStart = 2005/2/29; end;"}), &L);
  Scanner->NextToken();
  W.Read(*Scanner, nullptr);
  ASSERT_EQ(L.Count(), 1);
  EXPECT_EQ(L.GetItem(0)->MessageText(), Cp1250("Nieprawidłowa data."));
}

// Counts the closing hook.
class TCountingWaveList : public TGimWaveList {
 public:
  using TGimWaveList::TGimWaveList;
  // Counts every call of the closing hook.
  int AfterReads = 0;
  void AfterRead(TRixScanner&, TMerRecsetList*) override { ++AfterReads; }
};

// The wave's block is never closed and "bad" follows it, so Read throws, yet the hook has still
// run once. A second Read that ends normally runs the hook again.
TEST(GimWaves, AfterReadRunsAlsoWhenTheEndOfTextRaises) {
  test::TEnglishSession English;
  TOrvMsgList L(100, 1);
  auto Scanner =
      TRixScanner::CreateFromText(Lines({"def wave id = a; name = \"A\";", "  bad"}), &L);
  Scanner->NextToken();
  TCountingWaveList W(nullptr, true, nullptr);
  EXPECT_THROW(W.Read(*Scanner, nullptr), EMsgList_FatalError);  // exactly one
  EXPECT_EQ(W.AfterReads, 1);
  Scanner = TRixScanner::CreateFromText(Lines({"end;"}), &L);
  Scanner->NextToken();
  W.Read(*Scanner, nullptr);
  EXPECT_EQ(W.AfterReads, 2);
}

// A subset that does not own its waves holds the survey's own wave objects. Its copies do too, and
// freeing either one leaves the waves in place. Each wave's Owner stays the survey's list.
TEST(GimWaves, SubsetsShareTheSurveysWavesAndCopiesKeepThemShared) {
  test::TSectionsRead R(WavesText({"  def wave id = a; end;", "  def wave id = b; end;"}));
  const TGimWaveList& All = *R.Survey->Waves;
  auto Sub = TGimWaveList::CreateSubset(R.Survey.get(), /*OwnsWaves=*/false, /*AddAll=*/true);
  ASSERT_EQ(Sub->Count(), 2);
  EXPECT_EQ(Sub->GetItem(1), All.GetItem(1));
  EXPECT_EQ(Sub->Owner, nullptr);
  auto Copy = CopyOf(*Sub);
  EXPECT_EQ(Copy->GetItem(0), All.GetItem(0));
  EXPECT_EQ(All.GetItem(0)->Owner, &All);
  Copy.reset();
  Sub.reset();
  EXPECT_EQ(All.GetItem(0)->GetID(), "a");  // still alive
  // An owning copy copies the waves with their numbers and dates.
  auto Own = CopyOf(All);
  ASSERT_EQ(Own->Count(), 2);
  EXPECT_NE(Own->GetItem(1), All.GetItem(1));
  EXPECT_EQ(Own->GetItem(1)->Number, 2);
  EXPECT_EQ(Own->GetItem(1)->Owner, Own.get());
  // When AddAll is false, the subset starts empty.
  EXPECT_TRUE(TGimWaveList::CreateSubset(R.Survey.get(), true, false)->Count() == 0);
}

}  // namespace
}  // namespace quin
