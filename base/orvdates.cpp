/*
 * Converts between calendar dates and serial day numbers counted from 1899-12-30 (the fraction is
 * the time of day), formats them by pattern, and supplies the current local time. Encoding and
 * decoding go through std::chrono civil dates within years 1 to 9999; DecodeDateTime rounds to the
 * millisecond before splitting. FormatDateTime walks the pattern in runs of field letters, and
 * ShortDateText and DateTimeText build their patterns from TFormatSettings. Now reads a clock that
 * SetDateClock can replace under a shared mutex, falling back to the system clock converted by
 * LocalDateTime.
 */
#include "base/orvdates.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>

#include "base/text.h"

namespace quin {

namespace {

using namespace std::chrono;

// 1899-12-30, day 0 of the serial numbers.
constexpr sys_days kEpoch = sys_days{year{1899} / December / 30};
constexpr sys_days kFirst = sys_days{year{1} / January / 1};
constexpr sys_days kLast = sys_days{year{9999} / December / 31};
constexpr double kMsPerDay = 86400000.0;

// The parts of a date-time rounded to the millisecond.
struct TDateTimeParts {
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
};

// Rounding comes first: 0.9999999999 rounds to 86400000 ms, so it decodes as day 1 at 00:00:00,
// not day 0 at 23:59:59.
bool DecodeDateTime(double Value, TDateTimeParts& P) {
  if (!std::isfinite(Value)) return false;
  const double Ms = std::round(Value * kMsPerDay);
  const double Whole = std::floor(Ms / kMsPerDay);
  if (!DecodeDate(Whole, P.Year, P.Month, P.Day)) return false;
  // Milliseconds within the day, 0..86399999: 0.75 gives 64800000, that is 18:00:00. The
  // milliseconds themselves are dropped.
  const auto Time = static_cast<int64_t>(Ms - Whole * kMsPerDay);
  P.Hour = static_cast<int>(Time / 3600000);
  P.Minute = static_cast<int>(Time / 60000 % 60);
  P.Second = static_cast<int>(Time / 1000 % 60);
  return true;
}

std::mutex& ClockLock() {
  static std::mutex M;
  return M;
}
std::function<double()>& Clock() {
  static std::function<double()> C;
  return C;
}

}  // namespace

bool TryEncodeDate(int Year, int Month, int Day, double& Date) {
  // Month 2 with Day 30 passes this range check but fails ok() below.
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > 31) return false;
  const year_month_day Ymd{year{Year}, month{static_cast<unsigned>(Month)},
                           day{static_cast<unsigned>(Day)}};
  if (!Ymd.ok()) return false;
  Date = static_cast<double>((sys_days{Ymd} - kEpoch).count());
  return true;
}

double EncodeDate(int Year, int Month, int Day) {
  double D = 0;
  if (!TryEncodeDate(Year, Month, Day, D)) throw EConvertError("Invalid argument to date encode");
  return D;
}

int DayOfTheWeek(double Date) {
  if (!std::isfinite(Date)) return 0;
  // Day 0 (1899-12-30) was a Saturday; fmod keeps the sign of the day, so it is made
  // non-negative for dates before it.
  double R = std::fmod(std::floor(Date) + 5, 7.0);
  // Non-finite input returns 0 before this point.
  if (R < 0) R += 7;
  return static_cast<int>(R) + 1;
}

bool DecodeDate(double Date, int& Year, int& Month, int& Day) {
  if (!std::isfinite(Date)) return false;
  // The time of day is dropped; -0.5 floors to -1, the day before the epoch. Outside the range the
  // outputs are left untouched.
  const double Whole = std::floor(Date);
  if (Whole < static_cast<double>((kFirst - kEpoch).count()) ||
      Whole > static_cast<double>((kLast - kEpoch).count()))
    return false;
  const year_month_day Ymd{kEpoch + days{static_cast<long>(Whole)}};
  Year = static_cast<int>(Ymd.year());
  Month = static_cast<int>(static_cast<unsigned>(Ymd.month()));
  Day = static_cast<int>(static_cast<unsigned>(Ymd.day()));
  return true;
}

std::string FormatDateTime(std::string_view Pattern, double Value,
                           const TFormatSettings& Settings) {
  TDateTimeParts P;
  if (!DecodeDateTime(Value, P)) return "";
  // An "ampm" anywhere in the pattern switches every hour field to 12-hour form.
  const bool Clock12 = LowerCase(Pattern).find("ampm") != std::string::npos;
  std::string Out;
  auto Number = [&Out](int V, size_t Run) {
    if (Run >= 2 && V < 10) Out += '0';
    Out += IntToStr(V);
  };
  size_t I = 0;
  while (I < Pattern.size()) {
    // ORing with 0x20 makes field letters case-insensitive; for non-fields the original character
    // is switched on, so its case is kept.
    const char C = static_cast<char>(Pattern[I] | 0x20);
    if (C == 'a' && SameText(Pattern.substr(I, 4), "ampm")) {
      Out += P.Hour < 12 ? "AM" : "PM";
      I += 4;
      continue;
    }
    const bool Field = C == 'y' || C == 'm' || C == 'd' || C == 'h' || C == 'n' || C == 's';
    size_t Run = 1;
    while (Field && I + Run < Pattern.size() && static_cast<char>(Pattern[I + Run] | 0x20) == C)
      ++Run;
    switch (Field ? C : Pattern[I]) {
      case 'y':
        Out += Run <= 2 ? Format("%.2d", {P.Year % 100}, Settings)
                        : Format("%.4d", {P.Year}, Settings);
        break;
      case 'm':
        Number(P.Month, Run);
        break;
      case 'd':
        Number(P.Day, Run);
        break;
      case 'h':
        // Maps hour 0 to 12 and hour 13 to 1.
        Number(Clock12 ? (P.Hour + 11) % 12 + 1 : P.Hour, Run);
        break;
      case 'n':
        Number(P.Minute, Run);
        break;
      case 's':
        Number(P.Second, Run);
        break;
      case '/':
        Out += Settings.DateSeparator;
        break;
      case ':':
        Out += Settings.TimeSeparator;
        break;
      default:
        Out += Pattern[I];
    }
    I += Run;
  }
  return Out;
}

std::string ShortDateText(double Date, const TFormatSettings& Settings) {
  // Flooring drops the time, so any time fields in the short format read zero.
  return std::isfinite(Date) ? FormatDateTime(Settings.ShortDateFormat, std::floor(Date), Settings)
                             : std::string();
}

std::string DateTimeText(double Value, const TFormatSettings& Settings) {
  TDateTimeParts P;
  if (!DecodeDateTime(Value, P)) return "";
  std::string Pattern = Settings.ShortDateFormat;
  // The time is added only when the value, rounded to the millisecond, is not exactly midnight.
  if (P.Hour != 0 || P.Minute != 0 || P.Second != 0) Pattern += " " + Settings.LongTimeFormat;
  return FormatDateTime(Pattern, Value, Settings);
}

double LocalDateTime(int64_t Seconds, int64_t Nanoseconds) {
  const auto T = static_cast<time_t>(Seconds);
  struct tm Tm {};
  // Adds the local UTC offset at that instant; a failing localtime_r leaves the value in UTC.
  const long Offset = localtime_r(&T, &Tm) ? Tm.tm_gmtoff : 0;
  const double Local =
      static_cast<double>(Seconds + Offset) + static_cast<double>(Nanoseconds) / 1e9;
  // 25569 is the serial day of the Unix epoch, so Seconds 0 at offset 0 gives 25569.0.
  return Local / 86400.0 + 25569.0;
}

double Now() {
  {
    std::lock_guard<std::mutex> G(ClockLock());
    // The injected clock runs while the lock is held, so it must not call Now or SetDateClock.
    if (Clock()) return Clock()();
  }
  const auto Ns = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
  return LocalDateTime(Ns / 1000000000, Ns % 1000000000);
}

// Follows an injected clock too, since it goes through Now.
double Today() { return std::floor(Now()); }

void SetDateClock(std::function<double()> AClock) {
  std::lock_guard<std::mutex> G(ClockLock());
  // An empty function restores the system clock.
  Clock() = std::move(AClock);
}

}  // namespace quin
