// Wrong passwords slow down. Each failure makes the next attempt for the same login from the
// same address, and (after a few free failures) any attempt from that address, wait longer
// (doubling up to a ceiling); an attempt made while waiting is refused without a check. So a
// login under attack from elsewhere stays open to its owner at an address that has not failed;
// the login's failures from every address hold its answers back a little (up to a low
// ceiling). Besides, a login takes failures at a rate, whatever the number of addresses they
// come from: a bucket of a few failures that refills two a second; an attempt finding it empty
// is refused without a check, unless it comes from an address the login logged on from before
// (which cannot be told from an attacker's fresh address otherwise). Checking an attempt and
// recording its failure are one step, so guesses sent together are not all checked. A success
// clears its login's counts (never its bucket) and remembers its address; counts fade after a
// quiet spell. Every table is bounded.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quin {

class TLogonThrottle {
 public:
  using TClock = std::chrono::steady_clock;
  using TMs = std::chrono::milliseconds;

  struct TRule {
    int FreeFailures = 0;  // failures that cost no wait
    TMs FirstDelay{250};   // the wait after the first costly failure; doubles after each
    TMs MaxDelay{16000};
  };
  // One login from one address.
  TRule PairRule{0, TMs(250), TMs(16000)};
  // Many users may share one address (an office behind one router).
  TRule AddressRule{4, TMs(250), TMs(16000)};
  // One login from every address: slows its answers.
  TRule LoginRule{4, TMs(100), TMs(2000)};
  // A count is forgotten after this long without failures.
  TMs Forget{15 * 60 * 1000};
  // Most counts remembered.
  std::size_t MaxEntries = 100000;

  // The failures one login takes from every address together: at most Burst at once, and one
  // more every Interval.
  struct TRate {
    int Burst = 6;
    TMs Interval{500};
  };
  TRate LoginRate{6, TMs(500)};
  // Most logins whose buckets are remembered (a full bucket is not).
  std::size_t MaxRates = 10000;
  // The addresses a login logged on from, spared its rate: the last few of each login, each for
  // a while after its last logon, for at most so many logins.
  std::size_t KnownPerLogin = 4;
  TMs KnownFor{std::chrono::hours(24 * 30)};
  std::size_t MaxKnownLogins = 10000;

  struct TOutcome {
    bool Checked = false;  // false: refused without a check (a wait runs)
    bool Succeeded = false;
    // Refused (unchecked) because the login took its rate of failures.
    bool OverRate = false;
    TMs Delay{0};  // how long the answer is held back
  };
  // An attempt of Login from Address: refused while a wait for the pair or the address runs, or
  // while the login's bucket is empty and the address is not one it logged on from; otherwise
  // Check runs (no other attempt is checked meanwhile) and a failure is recorded.
  TOutcome Attempt(std::string_view Login, std::string_view Address, TClock::time_point Now,
                   const std::function<bool()>& Check);

  // How many counts, buckets and logins with remembered addresses are kept.
  struct TSizes {
    std::size_t Counts = 0, Rates = 0, KnownLogins = 0;
  };
  TSizes Sizes() const;

 private:
  struct TEntry {
    int Failures = 0;
    TClock::time_point Until;
    TClock::time_point Last;
  };
  TMs Bump(const std::string& Key, const TRule& Rule, TClock::time_point Now);
  TMs Remaining(const std::string& Key, TClock::time_point Now) const;
  // The delay Rule gives after the failures recorded for Key (zero once forgotten).
  TMs Slowdown(const std::string& Key, const TRule& Rule, TClock::time_point Now) const;
  void Prune(TClock::time_point Now);
  // How long until Login's bucket holds a failure again (zero: it holds one now).
  TMs UntilRoom(const std::string& Login, TClock::time_point Now) const;
  void TakeFailure(const std::string& Login, TClock::time_point Now);
  void PruneRates(TClock::time_point Now);
  bool IsKnown(const std::string& Login, std::string_view Address, TClock::time_point Now) const;
  void Remember(const std::string& Login, std::string_view Address, TClock::time_point Now);

  mutable std::mutex FLock;
  std::unordered_map<std::string, TEntry> FEntries;
  // A login's bucket as the time it is full again: each failure moves it an Interval later
  // (from now at the earliest); the bucket is empty while it lies more than
  // (Burst - 1) Intervals ahead.
  std::unordered_map<std::string, TClock::time_point> FRates;
  struct TKnown {
    std::string Address;
    TClock::time_point Last;
  };
  // Most recent first.
  std::unordered_map<std::string, std::vector<TKnown>> FKnown;
};

}  // namespace quin
