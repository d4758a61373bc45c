/*
 * Tests the quarter-hour helpers. Slots 1..96 cover the day in 15-minute steps from 00:00, and the
 * broadcasting day begins at the 05:00 slot. Texts, sort keys and ranges reduce slots outside
 * 1..96 modulo 96, so the cases mix plain slots with wrapped ones up to INT_MIN and INT_MAX. The
 * parsers turn start times and "Q" codes back into slots and give -1 for any other text. Width
 * names depend on the bound language manager and set texts depend on the system locale's list
 * separator, so those tests bind a manager in a scope or set the locale and restore it.
 */
#include "surveykit/quarterhours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "base/langmanager.h"
#include "base/systemlocale.h"

namespace quin {
namespace {

// Start and End pick which half of "start - end" is written, and a slot ends 14 minutes after it
// starts. For example, slot 48 starts at (48 - 1) * 15 = 705 minutes, which is 11:45, and ends at
// 11:59. Asking for neither half gives an empty text.
TEST(QuarterHours, Texts) {
  struct TCase {
    int Slot;
    bool Start, End;
    const char* Text;
  };
  const TCase Cases[] = {
      {1, true, true, "00:00 - 00:14"},
      {2, true, true, "00:15 - 00:29"},
      {21, true, true, "05:00 - 05:14"},  // the broadcasting day starts
      {20, true, true, "04:45 - 04:59"},  // and ends
      {96, true, true, "23:45 - 23:59"},
      {48, true, false, "11:45"},
      {48, false, true, "11:59"},
      {3, false, false, ""},
      // outside 1..96: modulo 96
      {97, true, false, "00:00"},
      {0, true, false, "23:45"},
      {-1, true, true, "23:30 - 23:44"},
      {-96, true, false, "23:45"},
      {193, false, true, "00:14"},
      {INT_MAX, true, false, "07:30"},  // 2147483647 = 96 * 22369621 + 31
      {INT_MIN, true, false, "15:45"},  // -2147483648 = 96 * -22369622 + 64
  };
  for (const TCase& C : Cases) {
    // The slot is traced so that a failing case names its input; the reduction of 0 to slot 96 and
    // of -1 to slot 95 is where off-by-one changes would show first.
    SCOPED_TRACE(C.Slot);
    EXPECT_EQ(QuarterText(C.Slot, C.Start, C.End), C.Text);
  }
}

// Keys are three digits: the hour of the broadcasting day and then a quarter digit 0..3. Slots
// after midnight count on as hours 24..28, so slot 20 (04:45) gives "283" and slot 1 (00:00) gives
// "240". Wrapped slots share the key of their slot in 1..96, as 116 - 96 = 20 does.
TEST(QuarterHours, SortKeysFollowTheBroadcastingDay) {
  struct TCase {
    int Slot;
    const char* Key;
  };
  const TCase Cases[] = {{21, "050"}, {22, "051"}, {96, "233"},  {1, "240"},   {20, "283"},
                         {0, "233"},  {97, "240"}, {-76, "283"}, {116, "283"}, {117, "050"}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Slot);
    EXPECT_EQ(QuarterSortKey(C.Slot), C.Key);
  }
  // Even the extreme ints must reduce to a slot first, or the key would grow past three characters
  // or carry a minus sign.
  for (int S : {INT_MIN, INT_MAX, -1000, 100000}) {
    const std::string K = QuarterSortKey(S);
    ASSERT_EQ(K.size(), 3u) << S;
    EXPECT_TRUE(std::all_of(K.begin(), K.end(), [](char C) { return C >= '0' && C <= '9'; }));
  }

  // sorting the keys puts the slots into day order: 21..96, then 1..20
  std::vector<int> Slots;
  for (int S = 1; S <= QuarterSlotCount; ++S) Slots.push_back(S);
  std::sort(Slots.begin(), Slots.end(),
            [](int A, int B) { return QuarterSortKey(A) < QuarterSortKey(B); });
  for (int I = 0; I < QuarterSlotCount; ++I)
    EXPECT_EQ(Slots[I], (QuarterDayStart - 1 + I) % QuarterSlotCount + 1) << I;
}

// A range runs from First's start to Last's end. Last may go past 96 to cross midnight: 116 ends
// like slot 20, at 04:59. When Last comes before First, only First's text is given.
TEST(QuarterHours, Ranges) {
  struct TCase {
    int First, Last;
    const char* Text;
  };
  const TCase Cases[] = {
      {21, 24, "05:00 - 05:59"},
      {21, 116, "05:00 - 04:59"},  // the whole broadcasting day, past midnight
      {96, 97, "23:45 - 00:14"},   // over midnight
      {5, 5, "01:00 - 01:14"},
      {24, 21, "05:45 - 05:59"},  // not a range: the first slot alone
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::to_string(C.First) + ".." + std::to_string(C.Last));
    EXPECT_EQ(QuarterRangeText(C.First, C.Last), C.Text);
  }
}

TEST(QuarterHours, NoTextIsReadAsASlot) {
  for (const char* T : {"05:00", "1", "", "00:00 - 00:14", "21"}) EXPECT_EQ(QuarterFromText(T), -1);
}

TEST(QuarterHours, EveryStartTimeIsReadBackAsItsSlot) {
  for (int Slot = 1; Slot <= QuarterSlotCount; ++Slot)
    EXPECT_EQ(QuarterFromStartText(QuarterText(Slot, /*WithStart=*/true, /*WithEnd=*/false)), Slot);
  EXPECT_EQ(QuarterFromStartText("05:00"), 21);
  EXPECT_EQ(QuarterFromStartText("23:45"), 96);
  // Only two-digit "HH:MM" with an hour below 24 and minutes on a quarter boundary is accepted. A
  // trailing space, a one-digit hour, another separator, a letter or a slot number each gives -1.
  for (const char* T : {"24:00", "05:10", "05:60", "5:00", "05:00 ", "05-00", "0a:00", "", "21"})
    EXPECT_EQ(QuarterFromStartText(T), -1) << T;
}

TEST(QuarterHours, EveryCodeIsReadBackAsItsSlot) {
  for (int Slot = 1; Slot <= QuarterSlotCount; ++Slot)
    EXPECT_EQ(QuarterFromCode(QuarterCode(Slot)), Slot);
  EXPECT_EQ(QuarterCode(21), "Q21");
  EXPECT_EQ(QuarterFromCode("q7"), 7);
  // A code is "Q" followed by the slot number. A lower-case "q" is accepted, but the number must
  // be plain digits in 1..96, with no sign, leading zero or trailing text.
  for (const char* T : {"Q0", "Q97", "Q100", "Q", "Q-1", "Q+5", "Q5x", "R5", "5", ""})
    EXPECT_EQ(QuarterFromCode(T), -1) << T;
}

// QuarterWidthName takes a width in quarters, so 12 is 3 hours, and it gives "" for any width
// missing from QuarterWidths. TimeUnitName takes an index into that table, 0..8. The Polish texts
// show that the noun changes with the number.
TEST(QuarterHours, WidthNames) {
  auto En = New<TOrvLangManager>("enu");
  auto Pl = New<TOrvLangManager>("plk");
  {
    TLangManagerBinding B(En.get());
    EXPECT_EQ(TimeUnitName(0), "1/4 hour");
    EXPECT_EQ(TimeUnitName(8), "12 hours");
    EXPECT_EQ(QuarterWidthName(12), "3 hours");
    EXPECT_EQ(QuarterWidthName(4), "1 hour");
    EXPECT_EQ(QuarterWidthName(48), "12 hours");
    for (int Bad : {3, 0, -1, 96, INT_MIN}) EXPECT_EQ(QuarterWidthName(Bad), "") << Bad;
    for (int Bad : {-1, 9, INT_MAX}) EXPECT_EQ(TimeUnitName(Bad), "") << Bad;
    // Each width's name equals the unit name at its index, which ties the order of QuarterWidths
    // to TimeUnitName.
    for (std::size_t I = 0; I < QuarterWidths.size(); ++I)
      EXPECT_EQ(QuarterWidthName(QuarterWidths[I]), TimeUnitName(int(I)));
  }
  {
    TLangManagerBinding B(Pl.get());
    EXPECT_EQ(TimeUnitName(1), "1/2 godziny");
    EXPECT_EQ(QuarterWidthName(12), "3 godziny");
    EXPECT_EQ(QuarterWidthName(24), "6 godzin");
    EXPECT_EQ(QuarterWidthName(4), "1 godzina");
  }
}

TEST(QuarterHours, SetTextUsesTheLocaleListSeparator) {
  // The saved locale is set back at the end so that later tests see the original separator.
  const TSystemLocale Saved = SystemLocale();
  TSystemLocale L = Saved;
  L.FormatSettings.ListSeparator = ';';
  SetSystemLocale(L);

  TQuarterSet Set;
  // An empty set gives an empty text. Slots print in ascending slot order rather than in
  // broadcasting order, with a space after each separator. Setting index 0 adds nothing.
  EXPECT_EQ(QuarterSetText(Set), "");
  Set.set(21);
  Set.set(22);
  EXPECT_EQ(QuarterSetText(Set), "05:00; 05:15");
  Set.set(1);
  Set.set(96);
  Set.set(0);                                                    // no slot
  EXPECT_EQ(QuarterSetText(Set), "00:00; 05:00; 05:15; 23:45");  // slot order

  L.FormatSettings.ListSeparator = ',';
  SetSystemLocale(L);
  Set.reset();
  Set.set(20);
  EXPECT_EQ(QuarterSetText(Set), "04:45");
  Set.set(21);
  EXPECT_EQ(QuarterSetText(Set), "04:45, 05:00");
  SetSystemLocale(Saved);
}

}  // namespace
}  // namespace quin
