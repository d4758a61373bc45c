#include "web/throttle.h"

#include <algorithm>

namespace quin {

namespace {
std::string PairKey(std::string_view Login, std::string_view Address) {
  // A login never holds a line break (the logon page's edit is a single line).
  return "p:" + std::string(Login) + "\n" + std::string(Address);
}
std::string LoginKey(std::string_view Login) { return "l:" + std::string(Login); }
std::string AddressKey(std::string_view Address) { return "a:" + std::string(Address); }

TLogonThrottle::TMs DelayAfter(int Failures, const TLogonThrottle::TRule& Rule) {
  int Costly = Failures - Rule.FreeFailures;
  if (Costly <= 0) return TLogonThrottle::TMs(0);
  TLogonThrottle::TMs Delay = Rule.FirstDelay;
  for (int I = 1; I < Costly && Delay < Rule.MaxDelay; ++I) Delay *= 2;
  return std::min(Delay, Rule.MaxDelay);
}

// At least one failure at once, and a bucket that refills.
TLogonThrottle::TRate Sane(TLogonThrottle::TRate Rate) {
  return {std::max(Rate.Burst, 1), std::max(Rate.Interval, TLogonThrottle::TMs(1))};
}
}  // namespace

TLogonThrottle::TMs TLogonThrottle::Remaining(const std::string& Key,
                                              TClock::time_point Now) const {
  auto It = FEntries.find(Key);
  if (It == FEntries.end() || It->second.Until <= Now) return TMs(0);
  return std::chrono::ceil<TMs>(It->second.Until - Now);
}

TLogonThrottle::TMs TLogonThrottle::Slowdown(const std::string& Key, const TRule& Rule,
                                             TClock::time_point Now) const {
  auto It = FEntries.find(Key);
  if (It == FEntries.end() || Now - It->second.Last > Forget) return TMs(0);
  return DelayAfter(It->second.Failures, Rule);
}

TLogonThrottle::TMs TLogonThrottle::Bump(const std::string& Key, const TRule& Rule,
                                         TClock::time_point Now) {
  TEntry& E = FEntries[Key];
  if (E.Failures > 0 && Now - E.Last > Forget) E.Failures = 0;
  E.Failures = std::min(E.Failures + 1, 64);
  E.Last = Now;
  TMs Delay = DelayAfter(E.Failures, Rule);
  E.Until = Now + Delay;
  return Delay;
}

TLogonThrottle::TMs TLogonThrottle::UntilRoom(const std::string& Login,
                                              TClock::time_point Now) const {
  auto It = FRates.find(Login);
  if (It == FRates.end()) return TMs(0);
  const TRate Rate = Sane(LoginRate);
  const auto Ahead = It->second - Now - (Rate.Burst - 1) * Rate.Interval;
  return Ahead.count() > 0 ? std::chrono::ceil<TMs>(Ahead) : TMs(0);
}

void TLogonThrottle::TakeFailure(const std::string& Login, TClock::time_point Now) {
  const TRate Rate = Sane(LoginRate);
  auto It = FRates.find(Login);
  if (It == FRates.end()) {
    if (FRates.size() >= MaxRates) PruneRates(Now);
    It = FRates.emplace(Login, Now).first;
  }
  // An empty bucket stays empty: a failure let through from an address the login logged on
  // from owes nothing beyond it.
  It->second =
      std::min(std::max(It->second, Now) + Rate.Interval, Now + Rate.Burst * Rate.Interval);
}

void TLogonThrottle::PruneRates(TClock::time_point Now) {
  // Full buckets go first (they tell nothing); then the fullest, which owe the least, until a
  // tenth of the room is free again. The bucket of a login under attack owes the most.
  std::erase_if(FRates, [&](const auto& P) { return P.second <= Now; });
  const TRate Rate = Sane(LoginRate);
  for (int Owed = 1; FRates.size() + MaxRates / 10 >= MaxRates && Owed <= Rate.Burst + 1; ++Owed)
    std::erase_if(FRates, [&](const auto& P) { return P.second - Now < Owed * Rate.Interval; });
}

bool TLogonThrottle::IsKnown(const std::string& Login, std::string_view Address,
                             TClock::time_point Now) const {
  auto It = FKnown.find(Login);
  if (It == FKnown.end()) return false;
  return std::any_of(It->second.begin(), It->second.end(), [&](const TKnown& K) {
    return K.Address == Address && Now - K.Last <= KnownFor;
  });
}

void TLogonThrottle::Remember(const std::string& Login, std::string_view Address,
                              TClock::time_point Now) {
  if (KnownPerLogin == 0 || MaxKnownLogins == 0) return;
  auto It = FKnown.find(Login);
  if (It == FKnown.end()) {
    if (FKnown.size() >= MaxKnownLogins) {
      // Logins whose addresses are all forgotten go first, then the one logged on longest ago.
      std::erase_if(FKnown, [&](const auto& P) { return Now - P.second.front().Last > KnownFor; });
      if (FKnown.size() >= MaxKnownLogins)
        FKnown.erase(
            std::min_element(FKnown.begin(), FKnown.end(), [](const auto& A, const auto& B) {
              return A.second.front().Last < B.second.front().Last;
            }));
    }
    It = FKnown.emplace(Login, std::vector<TKnown>()).first;
  }
  std::vector<TKnown>& List = It->second;
  std::erase_if(List,
                [&](const TKnown& K) { return K.Address == Address || Now - K.Last > KnownFor; });
  List.insert(List.begin(), TKnown{std::string(Address), Now});
  if (List.size() > KnownPerLogin) List.resize(KnownPerLogin);
}

TLogonThrottle::TOutcome TLogonThrottle::Attempt(std::string_view Login, std::string_view Address,
                                                 TClock::time_point Now,
                                                 const std::function<bool()>& Check) {
  const std::string Name(Login), Pair = PairKey(Login, Address), Addr = AddressKey(Address),
                                 User = LoginKey(Login);
  TOutcome R;
  // The lock is held from the look at the waits to the recording of a failure.
  std::lock_guard<std::mutex> G(FLock);
  TMs Wait = std::max(Remaining(Pair, Now), Remaining(Addr, Now));
  if (Wait.count() > 0) {
    R.Delay = Wait;
    return R;
  }
  // Known before the check: a right password is held back as long as a wrong one would be.
  const TMs Slow = Slowdown(User, LoginRule, Now);
  // Past the login's rate only an address it logged on from is checked: a right password
  // among a flood of guesses gets no further than a wrong one.
  if (const TMs Room = UntilRoom(Name, Now); Room.count() > 0 && !IsKnown(Name, Address, Now)) {
    R.OverRate = true;
    R.Delay = std::max(Room, Slow);
    return R;
  }
  R.Checked = true;
  R.Succeeded = Check();
  if (R.Succeeded) {
    FEntries.erase(Pair);
    FEntries.erase(User);
    Remember(Name, Address, Now);
    R.Delay = Slow;
    return R;
  }
  if (FEntries.size() + 3 > MaxEntries) Prune(Now);
  R.Delay = std::max({Bump(Pair, PairRule, Now), Bump(Addr, AddressRule, Now), Slow});
  Bump(User, LoginRule, Now);
  TakeFailure(Name, Now);
  return R;
}

TLogonThrottle::TSizes TLogonThrottle::Sizes() const {
  std::lock_guard<std::mutex> G(FLock);
  return {FEntries.size(), FRates.size(), FKnown.size()};
}

void TLogonThrottle::Prune(TClock::time_point Now) {
  // Forgotten counts go first; then the smallest counts, which cost the least wait, until a
  // tenth of the room is free again.
  std::erase_if(FEntries, [&](const auto& P) { return Now - P.second.Last > Forget; });
  for (int Below = 2; FEntries.size() + MaxEntries / 10 > MaxEntries && Below <= 65; ++Below)
    std::erase_if(FEntries, [&](const auto& P) { return P.second.Failures < Below; });
}

}  // namespace quin
