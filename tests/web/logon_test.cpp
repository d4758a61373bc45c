// Logging on as an attacker and as a returning user would: wrong passwords slow down per login
// and per address, a login takes failures at a rate whatever their addresses, over-long
// credentials are refused, a logon changes the session's address, and an ended session leads
// back to the logon page in its language with a notice.
#include "web/logon.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <latch>
#include <thread>

#include "base/text.h"
#include "tests/web/web_fixture.h"
#include "tools/userswriter.h"
#include "web/throttle.h"

namespace quin {
namespace {

using TMs = TLogonThrottle::TMs;

// An attempt whose check gives Right.
TLogonThrottle::TOutcome Try(TLogonThrottle& T, const char* Login, const char* Address, bool Right,
                             TLogonThrottle::TClock::time_point At) {
  return T.Attempt(Login, Address, At, [Right] { return Right; });
}

TEST(LogonThrottle, WaitsGrowPerLoginAndAddressAndTheOwnerElsewhereIsOnlySlowed) {
  TLogonThrottle T;
  const auto T0 = TLogonThrottle::TClock::now();
  // One login from one address: 250 ms, doubling, at most 16 s; meanwhile even the right
  // password is refused unchecked.
  const long long Expected[] = {250, 500, 1000, 2000, 4000, 8000, 16000, 16000};
  auto Now = T0;
  for (long long E : Expected) {
    TLogonThrottle::TOutcome R = Try(T, "jan", "a", false, Now);
    EXPECT_TRUE(R.Checked);
    EXPECT_EQ(R.Delay.count(), E);
    R = Try(T, "jan", "a", true, Now + TMs(1));
    EXPECT_FALSE(R.Checked);
    EXPECT_FALSE(R.Succeeded);
    EXPECT_EQ(R.Delay.count(), E - 1);
    Now += TMs(E);
  }
  // The owner at an address that has not failed is checked at once; the login's eight
  // failures hold the answer back 100 ms doubled after the fourth: 800 ms.
  TLogonThrottle::TOutcome Owner = Try(T, "jan", "b", true, Now);
  EXPECT_TRUE(Owner.Succeeded);
  EXPECT_EQ(Owner.Delay.count(), 800);
  // The success cleared the login's count: the next attempt elsewhere is not slowed.
  EXPECT_EQ(Try(T, "jan", "c", true, Now).Delay.count(), 0);

  // Spraying logins from one address: four failures are free for the address, the fifth
  // starts its waits, for every login.
  Now += TMs(1);
  for (const char* L : {"u0", "u1", "u2", "u3"})
    EXPECT_EQ(Try(T, L, "d", false, Now).Delay.count(), 250);
  EXPECT_EQ(Try(T, "u4", "d", false, Now).Delay.count(), 250);
  EXPECT_FALSE(Try(T, "u5", "d", true, Now + TMs(100)).Checked);
  EXPECT_EQ(Try(T, "u6", "d", false, Now + TMs(250)).Delay.count(), 500);
  // Counts fade after a quiet spell.
  const auto Later = Now + TMs(250) + T.Forget + TMs(1);
  EXPECT_EQ(Try(T, "u7", "d", false, Later).Delay.count(), 250);
}

TEST(LogonThrottle, ASuccessClearsTheLoginsFailuresFromThatAddress) {
  // Failures of jan at a, each after the wait of the one before; then the right password.
  for (int Failures : {1, 2, 3}) {
    SCOPED_TRACE(Failures);
    TLogonThrottle T;
    auto Now = TLogonThrottle::TClock::now();
    // Another login's failure from the same address stays counted.
    EXPECT_EQ(Try(T, "ewa", "a", false, Now).Delay.count(), 250);
    for (int I = 0; I < Failures; ++I) Now += Try(T, "jan", "a", false, Now).Delay;
    ASSERT_TRUE(Try(T, "jan", "a", true, Now).Succeeded);
    // The next typo waits as the first one did, and the attempt after that wait is checked.
    const TLogonThrottle::TOutcome Typo = Try(T, "jan", "a", false, Now);
    EXPECT_TRUE(Typo.Checked);
    EXPECT_EQ(Typo.Delay.count(), 250);
    EXPECT_FALSE(Try(T, "jan", "a", true, Now + TMs(249)).Checked);
    EXPECT_TRUE(Try(T, "jan", "a", true, Now + TMs(250)).Succeeded);
    EXPECT_EQ(Try(T, "ewa", "a", false, Now + TMs(250)).Delay.count(), 500);
  }
}

TEST(LogonThrottle, GuessesSentTogetherAreCheckedOneAtATime) {
  TLogonThrottle T;
  constexpr int Guesses = 20;
  std::mutex Lock;
  std::condition_variable Arrived;
  int Checking = 0;
  std::atomic<int> Checks{0}, Refused{0};
  // A check waits (a bounded moment) for the other guesses to reach their checks too: guesses
  // that are checked side by side all get there.
  auto SlowCheck = [&] {
    ++Checks;
    std::unique_lock<std::mutex> G(Lock);
    ++Checking;
    Arrived.notify_all();
    Arrived.wait_for(G, std::chrono::milliseconds(300), [&] { return Checking == Guesses; });
    return false;
  };
  const auto Now = TLogonThrottle::TClock::now();
  std::latch Go(Guesses);
  std::vector<std::thread> Threads;
  for (int I = 0; I < Guesses; ++I)
    Threads.emplace_back([&] {
      Go.arrive_and_wait();
      if (!T.Attempt("analyst", "x", Now, SlowCheck).Checked) ++Refused;
    });
  for (std::thread& Th : Threads) Th.join();
  EXPECT_EQ(Checks, 1);
  EXPECT_EQ(Refused, Guesses - 1);
}

TEST(LogonThrottle, TheTableStaysBoundedAndKeepsTheCostlyCounts) {
  TLogonThrottle T;
  T.MaxEntries = 100;
  auto Now = TLogonThrottle::TClock::now();
  TMs Last{0};
  for (int I = 0; I < 6; ++I) {
    Now += Last;
    Last = Try(T, "target", "x", false, Now).Delay;
  }
  EXPECT_EQ(Last.count(), 8000);
  for (int I = 0; I < 1000; ++I)
    T.Attempt("spray" + std::to_string(I), "y" + std::to_string(I), Now, [] { return false; });
  // The sprayed single failures made room; the login under attack still waits at its
  // address, and is slowed (not refused) elsewhere.
  EXPECT_FALSE(Try(T, "target", "x", true, Now + TMs(1)).Checked);
  EXPECT_EQ(Try(T, "target", "z", true, Now + TMs(1)).Delay.count(), 200);
}

TEST(LogonThrottle, ALoginTakesFailuresAtItsRateWhateverTheNumberOfAddresses) {
  // Wrong guesses from Addresses addresses in turn, PerSecond of them, for Seconds.
  struct Case {
    int Addresses, PerSecond, Seconds;
  } Cases[] = {{20, 50, 10}, {200, 100, 40}, {5000, 100, 40}, {5000, 1000, 10}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Addresses << " addresses, " << C.PerSecond << "/s");
    TLogonThrottle T;
    const auto T0 = TLogonThrottle::TClock::now();
    const TMs Step(1000 / C.PerSecond);
    int Checked = 0, OverRate = 0;
    for (int I = 0; I < C.PerSecond * C.Seconds; ++I) {
      TLogonThrottle::TOutcome R = Try(
          T, "analyst", ("10.0." + std::to_string(I % C.Addresses)).c_str(), false, T0 + I * Step);
      Checked += R.Checked;
      OverRate += R.OverRate;
      if (R.OverRate) {
        EXPECT_LE(R.Delay, T.LoginRule.MaxDelay);
      }
    }
    // The bucket's first failures and then two a second: a rate, not a stop.
    const int Allowed = T.LoginRate.Burst + C.Seconds * 1000 / int(T.LoginRate.Interval.count());
    EXPECT_LE(Checked, Allowed);
    EXPECT_GE(Checked, Allowed / 2);
    EXPECT_GT(OverRate, 0);
    // Another login is not held back.
    EXPECT_TRUE(Try(T, "jan", "10.0.0", true, T0 + C.Seconds * TMs(1000)).Succeeded);
  }
}

TEST(LogonThrottle, PastTheRateTheOwnerGetsThroughFromAnAddressItLoggedOnFrom) {
  TLogonThrottle T;
  auto Now = TLogonThrottle::TClock::now();
  int Flooded = 0;
  // Guesses from fresh addresses until the login's bucket is empty.
  auto Flood = [&](TLogonThrottle::TClock::time_point At) {
    for (int I = 0; I < 20; ++I)
      Try(T, "analyst", ("10.9." + std::to_string(Flooded++)).c_str(), false, At);
    // The right password among them is not even checked.
    bool Called = false;
    TLogonThrottle::TOutcome Right =
        T.Attempt("analyst", "10.9." + std::to_string(Flooded++), At, [&] {
          Called = true;
          return true;
        });
    EXPECT_TRUE(Right.OverRate);
    EXPECT_FALSE(Called);
  };
  EXPECT_TRUE(Try(T, "analyst", "home", true, Now).Succeeded);
  Now += TMs(60000);
  Flood(Now);
  TLogonThrottle::TOutcome Owner = Try(T, "analyst", "home", true, Now);
  EXPECT_TRUE(Owner.Succeeded);
  EXPECT_LE(Owner.Delay, T.LoginRule.MaxDelay);
  // The owner's logon gives the guessers nothing back.
  EXPECT_TRUE(Try(T, "analyst", "10.8.0.1", true, Now).OverRate);
  // A mistyped password at home is checked, and the pair's wait follows as always.
  const TLogonThrottle::TOutcome Typo = Try(T, "analyst", "home", false, Now);
  EXPECT_TRUE(Typo.Checked);
  EXPECT_FALSE(Try(T, "analyst", "home", true, Now + TMs(1)).Checked);
  Now += Typo.Delay;
  EXPECT_TRUE(Try(T, "analyst", "home", true, Now).Succeeded);
  // Only the last few addresses are remembered, each for a while.
  Now += TMs(60000);
  for (const char* Where : {"office", "phone", "hotel", "train"})
    EXPECT_TRUE(Try(T, "analyst", Where, true, Now).Succeeded);
  Flood(Now);
  EXPECT_TRUE(Try(T, "analyst", "home", true, Now).OverRate);
  EXPECT_TRUE(Try(T, "analyst", "train", true, Now).Succeeded);
  Now += T.KnownFor + TMs(1);
  Flood(Now);
  EXPECT_TRUE(Try(T, "analyst", "train", true, Now).OverRate);
  // Once the guesses stop the bucket refills: two a second.
  EXPECT_TRUE(Try(T, "analyst", "cafe", true, Now + TMs(499)).OverRate);
  EXPECT_TRUE(Try(T, "analyst", "cafe", true, Now + TMs(500)).Succeeded);
}

TEST(LogonThrottle, TheLoginTablesStayBoundedAndKeepTheLoginUnderAttack) {
  TLogonThrottle T;
  T.MaxRates = 100;
  T.MaxKnownLogins = 10;
  const auto Now = TLogonThrottle::TClock::now();
  for (int I = 0; I < T.LoginRate.Burst; ++I)
    Try(T, "target", ("10.7." + std::to_string(I)).c_str(), false, Now);
  // Random names, one failure each, from addresses of their own.
  for (int I = 0; I < 5000; ++I)
    Try(T, ("spray" + std::to_string(I)).c_str(), ("10.6." + std::to_string(I)).c_str(), false,
        Now);
  EXPECT_LE(T.Sizes().Rates, T.MaxRates);
  EXPECT_TRUE(Try(T, "target", "10.5.0.1", true, Now).OverRate);
  // Logons remember the addresses of a bounded number of logins; the latest stays.
  for (int I = 0; I < 50; ++I)
    Try(T, ("user" + std::to_string(I)).c_str(), "home", true, Now + TMs(I));
  EXPECT_LE(T.Sizes().KnownLogins, T.MaxKnownLogins);
  for (int I = 0; I < T.LoginRate.Burst; ++I)
    Try(T, "user49", ("10.4." + std::to_string(I)).c_str(), false, Now + TMs(50));
  EXPECT_TRUE(Try(T, "user49", "10.3.0.1", true, Now + TMs(50)).OverRate);
  EXPECT_TRUE(Try(T, "user49", "home", true, Now + TMs(50)).Succeeded);
}

class LogonTest : public test::TWebAppTest {
 protected:
  void SetUp() override {
    TWebAppTest::SetUp();
    Write(Files + "Surveys/Jan/a.zos", "x");
    Write(Files + "Surveys/Jan/b.zos", "x");
    Write(Files + "Surveys/Guest/g.zos", "x");
    Write(Files + "Quin.pwd", UsersFileXml({{"jan", "secret", "Jan", "Jan"},
                                            {GuestLogin, GuestPassword, "Guest", "Guest"}}));
    StartServer();
  }
  TWebResponse Logon(const std::string& Sid, const std::string& Login, const std::string& Pw) {
    auto* F = As<THobLogonForm>(Active(Sid));
    return FireResponse(Sid, *F->OKButton, "click", {},
                        {{{F->UserEdit->Id(), Login}, {F->PasswordEdit->Id(), Pw}}});
  }
  // A logon on a new session of a client at Address.
  TWebResponse LogonFrom(const std::string& Address, const std::string& Login,
                         const std::string& Pw) {
    TWebResponse Start = Server->Handle({"GET", "/", {{{"lang", "en"}}}, Address});
    EXPECT_EQ(Start.Status, 302);
    const std::string Sid = Start.Header("Location").substr(3, 32);
    EXPECT_EQ(Server->Handle({"GET", Url(Sid), {}, Address}).Status, 200);
    auto* F = As<THobLogonForm>(Active(Sid));
    TWebValues V{{{F->UserEdit->Id(), Login}, {F->PasswordEdit->Id(), Pw}}};
    V.Add("__page", F->PageId());
    V.Add("__evt", F->OKButton->Id() + ":click:");
    TWebResponse R = Server->Handle({"POST", Url(Sid), std::move(V), Address});
    if (R.Status == 303) {
      const TMs Delay = R.Delay;
      R = Server->Handle({"GET", R.Header("Location"), {}, Address});
      R.Delay = Delay;
    }
    return R;
  }
  static bool OverRatePage(const TWebResponse& R) {
    return R.Status == 200 &&
           R.Body.find(
               "alert('Too many failed logons to this login name; the password was not "
               "checked. Please try again in a moment.')") != std::string::npos;
  }
  static bool WrongPasswordPage(const TWebResponse& R) {
    return R.Status == 200 &&
           R.Body.find("alert('Invalid user name or password.')") != std::string::npos;
  }
};

TEST_F(LogonTest, WrongPasswordsSlowDownWithoutAnyOtherSign) {
  // A wait long enough that no test machine outruns it.
  Controller->LogonThrottle.PairRule = {0, TMs(60000), TMs(60000)};
  std::string Sid = Open({{{"lang", "en"}}});
  TWebResponse First = Logon(Sid, "jan", "wrong");
  EXPECT_TRUE(WrongPasswordPage(First));
  EXPECT_EQ(First.Delay, TMs(60000));
  // While the wait runs even the right password is not checked, and the page says the same.
  TWebResponse Early = Logon(Sid, "jan", "secret");
  EXPECT_TRUE(WrongPasswordPage(Early));
  EXPECT_GT(Early.Delay.count(), 0);
  EXPECT_LE(Early.Delay.count(), 60000);
  EXPECT_TRUE(Module(Sid).UserName.empty());
  // The demonstration account is never slowed down, not even from this address.
  std::string Other = Open({{{"lang", "en"}}});
  EXPECT_EQ(FireResponse(Other, *As<THobLogonForm>(Active(Other))->DemoButton, "click").Delay,
            TMs(0));
  EXPECT_EQ(Module(Other).UserName, "Guest");
}

TEST_F(LogonTest, AnAttackedLoginStillLetsItsOwnerOnFromItsAddress) {
  // The owner's usual address.
  EXPECT_EQ(LogonFrom("192.168.1.5", "jan", "secret").Body.find("alert('"), std::string::npos);
  // Attackers at many addresses, each failing until it must wait; past the login's rate they
  // are not checked at all.
  for (int I = 0; I < 40; ++I) {
    const std::string Address = "10.1.0." + std::to_string(I);
    TWebResponse Guess = LogonFrom(Address, "jan", "guess");
    if (OverRatePage(Guess)) continue;
    EXPECT_TRUE(WrongPasswordPage(Guess)) << Guess.Body;
    EXPECT_TRUE(WrongPasswordPage(LogonFrom(Address, "jan", "secret")))
        << "a waiting address is not checked";
  }
  // The owner comes in from its address, slowed at most by the login's ceiling.
  TWebResponse Owner = LogonFrom("192.168.1.5", "jan", "secret");
  EXPECT_EQ(Owner.Status, 200);
  EXPECT_EQ(Owner.Body.find("alert('"), std::string::npos) << Owner.Body;
  EXPECT_GT(Owner.Delay.count(), 0);
  EXPECT_LE(Owner.Delay.count(), Controller->LogonThrottle.LoginRule.MaxDelay.count());
}

TEST_F(LogonTest, PastItsRateALoginIsNotCheckedFromNewAddressesEvenWithTheRightPassword) {
  // A bucket of three that refills more slowly than any test machine runs.
  Controller->LogonThrottle.LoginRate = {3, TMs(3600000)};
  EXPECT_EQ(LogonFrom("192.168.1.5", "jan", "secret").Body.find("alert('"), std::string::npos);
  for (int I = 0; I < 3; ++I)
    EXPECT_TRUE(WrongPasswordPage(LogonFrom("10.2.0." + std::to_string(I), "jan", "guess")));
  // Every address here is new and has not failed; the right password is refused unchecked, and
  // the page says why.
  for (int I = 3; I < 6; ++I) {
    TWebResponse Right = LogonFrom("10.2.0." + std::to_string(I), "jan", "secret");
    EXPECT_TRUE(OverRatePage(Right)) << Right.Body;
    EXPECT_GT(Right.Delay.count(), 0);
  }
  // Names that no user has are limited alike: the answers tell nothing about which exist.
  for (int I = 0; I < 3; ++I)
    EXPECT_TRUE(WrongPasswordPage(LogonFrom("10.3.0." + std::to_string(I), "nobody", "guess")));
  EXPECT_TRUE(OverRatePage(LogonFrom("10.3.0.3", "nobody", "guess")));
  // The owner at its address logs on; a login not under attack is not held back.
  TWebResponse Owner = LogonFrom("192.168.1.5", "jan", "secret");
  EXPECT_EQ(Owner.Status, 200);
  EXPECT_EQ(Owner.Body.find("alert('"), std::string::npos) << Owner.Body;
  EXPECT_LE(Owner.Delay.count(), Controller->LogonThrottle.LoginRule.MaxDelay.count());
}

TEST_F(LogonTest, TheUsersFileIsReadOnceAndAgainWhenItChanges) {
  const std::size_t Before = UsersFileReadCount();
  for (int I = 0; I < 3; ++I) {
    std::string Sid = Open({{{"lang", "en"}}});
    Logon(Sid, "jan", "secret");
    EXPECT_EQ(Module(Sid).UserName, "Jan");
    std::string Demo = Open({{{"lang", "en"}}});
    FireResponse(Demo, *As<THobLogonForm>(Active(Demo))->DemoButton, "click");
    EXPECT_EQ(Module(Demo).UserName, "Guest");
  }
  EXPECT_EQ(UsersFileReadCount() - Before, 1u);
  // A new account is known at the next logon, and the old password no longer works.
  Write(Files + "Quin.pwd", UsersFileXml({{"jan", "changed", "Jan", "Jan"},
                                          {"ewa", "pw", "Ewa", "Jan"},
                                          {GuestLogin, GuestPassword, "Guest", "Guest"}}));
  std::string Ewa = Open({{{"lang", "en"}}});
  Logon(Ewa, "ewa", "pw");
  EXPECT_EQ(Module(Ewa).UserName, "Ewa");
  std::string Jan = Open({{{"lang", "en"}}});
  EXPECT_TRUE(WrongPasswordPage(Logon(Jan, "jan", "secret")));
  EXPECT_EQ(UsersFileReadCount() - Before, 2u);
}

TEST_F(LogonTest, OverlongCredentialsAreRefusedAndNotEchoed) {
  std::string Sid = Open({{{"lang", "en"}}});
  std::string Long(MaxCredentialLength + 1, 'n');
  TWebResponse R = Logon(Sid, Long, "pw");
  EXPECT_EQ(R.Status, 400);
  EXPECT_EQ(R.Body.find("nnnn"), std::string::npos);
  EXPECT_TRUE(As<THobLogonForm>(Active(Sid))->UserEdit->Text.empty());
  EXPECT_NE(Page(Sid).find("maxlength=\"256\""), std::string::npos);
}

TEST_F(LogonTest, LogonMovesTheSessionAndTheOldAddressShowsTheLogonPageWithANotice) {
  std::string Sid = Open({{{"lang", "en"}}});
  std::string Before = Url(Sid);
  TWebResponse R = Logon(Sid, "jan", "secret");
  EXPECT_EQ(Module(Sid).UserName, "Jan");
  EXPECT_NE(Url(Sid), Before);
  EXPECT_EQ(R.Status, 200);
  EXPECT_EQ(R.Body.find("Your session has ended"), std::string::npos);
  // A link kept from before the logon reaches a new session, in English, that says why.
  TWebResponse Old = Server->Handle({"GET", Before, {}});
  ASSERT_EQ(Old.Status, 303);
  std::string Notice = Server->Handle({"GET", Old.Header("Location"), {}}).Body;
  EXPECT_NE(Notice.find("Your session has ended. Please log on again."), std::string::npos);
  EXPECT_NE(Notice.find("please enter your login name"), std::string::npos);
  EXPECT_EQ(Module(Sid).UserName, "Jan");
}

TEST_F(LogonTest, AnEndedSessionLeadsToTheLogonPageInItsLanguage) {
  StartServer(std::chrono::milliseconds(1000));
  // Only the start requests: a page asked for afterwards could come after the time-out on a
  // busy machine.
  auto Start = [this](TWebValues Params) {
    TWebResponse R = Server->Handle({"GET", "/", std::move(Params)});
    EXPECT_EQ(R.Status, 302);
    return R.Header("Location").substr(3, 32);
  };
  std::string Polish = Start({});
  std::string English = Start({{{"lang", "en"}}});
  ASSERT_TRUE(WaitClosed(2));
  struct Case {
    std::string Sid;
    const char* Notice;
  } Cases[] = {{Polish, "Twoja sesja została zakończona. Zaloguj się ponownie."},
               {English, "Your session has ended. Please log on again."}};
  for (const Case& C : Cases) {
    TWebResponse R = Server->Handle({"POST", Url(C.Sid), {{{"__page", "p1"}}}});
    ASSERT_EQ(R.Status, 303);
    std::string P = Iso88592ToCp1250(Server->Handle({"GET", R.Header("Location"), {}}).Body);
    EXPECT_NE(P.find(Cp1250(C.Notice)), std::string::npos) << P;
  }
}

}  // namespace
}  // namespace quin
