/*
 * Converts quarter-hour slots to sort keys, clock texts and codes, and parses some of those texts
 * back into slots; it also names the widths of the width table. Every slot passes through
 * QuarterSlot first. N = slot - 1 then gives the hour N/4 and the quarter N%4.
 */
#include "surveykit/quarterhours.h"

#include "base/format.h"
#include "base/langmanager.h"
#include "base/systemlocale.h"

namespace quin {

namespace {

// Indexed like QuarterWidths. TranslateText picks the current language's part of each tagged text.
const char* const WidthNames[QuarterWidths.size()] = {
    "<PLK>1/4 godziny<ENU>1/4 hour", "<PLK>1/2 godziny<ENU>1/2 hour", "<PLK>1 godzina<ENU>1 hour",
    "<PLK>2 godziny<ENU>2 hours",    "<PLK>3 godziny<ENU>3 hours",    "<PLK>4 godziny<ENU>4 hours",
    "<PLK>6 godzin<ENU>6 hours",     "<PLK>8 godzin<ENU>8 hours",     "<PLK>12 godzin<ENU>12 hours",
};

// Indexed by the quarter N%4, like EndMinutes.
const char* const StartMinutes[4] = {"00", "15", "30", "45"};
const char* const EndMinutes[4] = {"14", "29", "44", "59"};

// At least two digits, zero-padded (the hours are 0..28).
std::string TwoDigits(int N) { return FormatPointDecimal("%.2d", {N}); }

}  // namespace

int QuarterSlot(int Slot) {
  int N = Slot % QuarterSlotCount;  // -95..95
  // The remainders -95..0 are shifted up by 96, so 0 maps to 96 and -1 to 95.
  if (N <= 0) N += QuarterSlotCount;
  return N;
}

std::string QuarterSortKey(int Slot) {
  const int S = QuarterSlot(Slot);
  int N = S - 1;
  // Slots before 05:00 sort after 23:59. For example, slot 20 gives N = 19 + 96 = 115, which is
  // "28" and "3".
  if (S < QuarterDayStart) N += QuarterSlotCount;
  return TwoDigits(N / 4) + IntToStr(N % 4);
}

std::string QuarterText(int Slot, bool WithStart, bool WithEnd) {
  const int N = QuarterSlot(Slot) - 1;
  // Because N is 0..95, slot 96 gives hour 23 and the texts "23:45" and "23:59".
  const std::string Hour = TwoDigits((N / 4) % 24);
  std::string Text;
  if (WithStart) Text = Hour + ":" + StartMinutes[N % 4];
  if (WithStart && WithEnd) Text += " - ";
  if (WithEnd) Text += Hour + ":" + EndMinutes[N % 4];
  return Text;
}

std::string QuarterRangeText(int First, int Last) {
  // When First is not less than Last, only First's own range is written.
  if (First < Last)
    return QuarterText(First, /*WithStart=*/true, /*WithEnd=*/false) + " - " +
           QuarterText(Last, /*WithStart=*/false, /*WithEnd=*/true);
  return QuarterText(First, /*WithStart=*/true, /*WithEnd=*/true);
}

int QuarterFromText(std::string_view Text) { return -1; }

std::string QuarterCode(int Slot) { return "Q" + std::to_string(Slot); }

int QuarterFromCode(std::string_view Code) {
  // Two or three characters allow one or two digits, so "Q100" is rejected.
  if (Code.size() < 2 || Code.size() > 3 || (Code[0] != 'Q' && Code[0] != 'q')) return -1;
  int Slot = 0;
  for (const char C : Code.substr(1)) {
    if (C < '0' || C > '9') return -1;
    Slot = Slot * 10 + (C - '0');
  }
  // "Q0" parses to 0 and is rejected.
  return Slot >= 1 && Slot <= QuarterSlotCount ? Slot : -1;
}

int QuarterFromStartText(std::string_view Text) {
  auto Digit = [&](size_t I) { return Text[I] >= '0' && Text[I] <= '9' ? Text[I] - '0' : -1; };
  if (Text.size() != 5 || Text[2] != ':') return -1;
  const int H1 = Digit(0), H2 = Digit(1), M1 = Digit(3), M2 = Digit(4);
  if (H1 < 0 || H2 < 0 || M1 < 0 || M2 < 0) return -1;
  const int Hour = H1 * 10 + H2;
  const int Minute = M1 * 10 + M2;
  // Only quarter starts are accepted: "05:00" gives 5*4 + 0 + 1 = 21, while "05:10" gives -1.
  if (Hour > 23 || Minute % 15 != 0 || Minute > 45) return -1;
  return Hour * 4 + Minute / 15 + 1;
}

std::string TimeUnitName(int Index) {
  if (Index < 0 || Index >= static_cast<int>(QuarterWidths.size())) return "";
  return CurrentLangManager().TranslateText(WidthNames[Index]);
}

std::string QuarterWidthName(int Quarters) {
  for (std::size_t I = 0; I < QuarterWidths.size(); ++I)
    if (QuarterWidths[I] == Quarters) return TimeUnitName(static_cast<int>(I));
  return "";
}

std::string QuarterSetText(const TQuarterSet& Slots) {
  // A single separator character is used, followed by a blank.
  const char Sep = SystemLocale().FormatSettings.ListSeparator;
  std::string Text;
  // Bit 0 of the set is never read.
  for (int S = 1; S <= QuarterSlotCount; ++S) {
    if (!Slots.test(static_cast<std::size_t>(S))) continue;
    if (!Text.empty()) {
      Text += Sep;
      Text += ' ';
    }
    Text += QuarterText(S, /*WithStart=*/true, /*WithEnd=*/false);
  }
  return Text;
}

}  // namespace quin
