// Session hygiene through the in-process request seam: cheap not-logged-on sessions that go
// first, a new identifier at logon, ended sessions leading to a new one, answers held back.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "tests/platform/server_fixture.h"

namespace quin {
namespace {

using test::TTestForm;

class WebSessionsTest : public test::WebServerTest {
 protected:
  void Configure(TWebServerSettings& S) override {
    S.MaxAnonymousSessionsPerAddress = 3;
    S.MaxGuestSessionsPerAddress = 2;
    S.MaxGuestSessions = 3;
    S.MaxGuestMemory = 1000;
    S.MaxSessions = 6;
  }
  void SetUp() override {
    test::WebServerTest::SetUp();
    // (Stop closes the sessions left on several threads at once.)
    Server->OnCloseSession = [this](TWebSession& S) {
      std::lock_guard<std::mutex> G(ClosedLock);
      Closed.push_back(S.Id());
    };
  }
  std::string OpenFrom(const std::string& Address) {
    TWebResponse R = Server->Handle({"GET", "/", {}, Address});
    EXPECT_EQ(R.Status, 302);
    return R.Header("Location").substr(3, 32);
  }
  // Clicks the page's button, whose handler runs Action; returns the answer.
  TWebResponse ClickRunning(const std::string& Sid,
                            const std::function<void(TWebSession&)>& Action) {
    TTestForm& F = Form(Sid);
    TWebSession* S = &Session(Sid);
    F.Button->OnClick = [S, Action](TWebControl&) { Action(*S); };
    return Fire(Sid, *F.Button, "click");
  }
  std::mutex ClosedLock;
  std::vector<std::string> Closed;
};

TEST_F(WebSessionsTest, NotLoggedOnSessionsAreCappedPerAddressAndGoFirst) {
  std::string A1 = OpenFrom("a"), A2 = OpenFrom("a"), A3 = OpenFrom("a");
  // A fourth from the same address ends that address's oldest.
  std::string A4 = OpenFrom("a");
  EXPECT_EQ(Closed, std::vector<std::string>{A1});
  EXPECT_EQ(Server->SessionCount(), 3u);
  // Logged-on sessions do not count.
  ClickRunning(A2, [](TWebSession& S) { S.MarkLoggedOn(); });
  std::string A5 = OpenFrom("a");
  EXPECT_EQ(Closed.size(), 1u);
  std::string B1 = OpenFrom("b"), B2 = OpenFrom("b");
  EXPECT_EQ(Server->SessionCount(), 6u);
  // At the cap the oldest not-logged-on session of all ends, never a logged-on one.
  std::string C1 = OpenFrom("c");
  EXPECT_EQ(Closed, (std::vector<std::string>{A1, A3}));
  for (const std::string& Sid : {A4, A5, B1, B2, C1})
    ClickRunning(Sid, [](TWebSession& S) { S.MarkLoggedOn(); });
  EXPECT_TRUE(Session(A4).IsLoggedOn());
  // With every session logged on a newcomer is refused; one that logs off goes first again.
  EXPECT_EQ(Server->Handle({"GET", "/", {}, "d"}).Status, 503);
  std::string Gone = Session(B2).Id();
  ClickRunning(B2, [](TWebSession& S) { S.MarkLoggedOff(); });
  OpenFrom("d");
  EXPECT_EQ(Closed.back(), Gone);
  EXPECT_EQ(Server->SessionCount(), 6u);
}

TEST_F(WebSessionsTest, GuestSessionsAreCappedPerAddressAndInAllAndGoBeforeAnyLogon) {
  // The guest logon is cheap: it may come straight from the start request.
  Server->OnNewSession = [this](TWebSession& S) {
    if (!S.StartParams().empty()) S.MarkLoggedOn(true);
    Track(S);
    S.SetData(std::make_unique<test::TTestData>());
    S.CreateForm<TTestForm>()->Show();
  };
  auto Guest = [this](const std::string& Address) {
    TWebResponse R = Server->Handle({"GET", "/", {{{"guest", "1"}}}, Address});
    EXPECT_EQ(R.Status, 302);
    const std::string Sid = R.Header("Location").substr(3, 32);
    EXPECT_TRUE(Session(Sid).IsGuest());
    return Sid;
  };
  auto Ids = [this](std::initializer_list<std::string> Sids) {
    std::vector<std::string> R;
    for (const std::string& S : Sids) R.push_back(Session(S).Id());
    return R;
  };
  std::string A1 = Guest("a"), A2 = Guest("a");
  // A password logon from the same address is no guest and never goes.
  std::string P1 = OpenFrom("a");
  ClickRunning(P1, [](TWebSession& S) { S.MarkLoggedOn(); });
  EXPECT_FALSE(Session(P1).IsGuest());
  // The third guest of an address ends its oldest (the guest's cap per address is 2 here).
  std::vector<std::string> First = Ids({A1});
  std::string A3 = Guest("a");
  EXPECT_EQ(Closed, First);
  // The Demo button: a session logged on as the guest later counts the same.
  std::vector<std::string> Second = Ids({A2});
  std::string A4 = OpenFrom("a");
  ClickRunning(A4, [](TWebSession& S) { S.MarkLoggedOn(true); });
  EXPECT_EQ(Closed, (std::vector<std::string>{First[0], Second[0]}));
  // Three guests in all at most: the oldest of all goes, whatever its address.
  std::vector<std::string> Third = Ids({A3});
  Guest("b");
  Guest("c");
  EXPECT_EQ(Closed.back(), Third[0]);
  EXPECT_EQ(Server->SessionCount(), 4u);
  // The session cap (6) is full of guests and password logons; a newcomer ends the oldest
  // guest instead of being refused, and the password logons stay.
  for (const char* Address : {"d", "e"})
    ClickRunning(OpenFrom(Address), [](TWebSession& S) { S.MarkLoggedOn(); });
  EXPECT_EQ(Server->SessionCount(), 6u);
  std::vector<std::string> Fourth = Ids({A4});
  EXPECT_EQ(Server->Handle({"GET", "/", {}, "f"}).Status, 302);
  EXPECT_EQ(Closed.back(), Fourth[0]);
  EXPECT_TRUE(Session(P1).IsLoggedOn());
  EXPECT_EQ(std::count(Closed.begin(), Closed.end(), Session(P1).Id()), 0);
}

TEST_F(WebSessionsTest, GuestSessionsAreKeptWithinTheirMemoryBudget) {
  // What each session holds, as the application would tell it; a start request with
  // parameters logs on as the guest at once.
  std::map<const TWebSession*, std::size_t> Held;
  Server->SessionMemory = [&Held](TWebSession& S) { return Held[&S]; };
  std::size_t AtStart = 0;
  Server->OnNewSession = [this, &Held, &AtStart](TWebSession& S) {
    if (!S.StartParams().empty()) S.MarkLoggedOn(true);
    Held[&S] = AtStart;
    Track(S);
    S.SetData(std::make_unique<test::TTestData>());
    S.CreateForm<TTestForm>()->Show();
  };
  auto Guest = [this, &AtStart](const std::string& Address, std::size_t Bytes) {
    AtStart = Bytes;
    TWebResponse R = Server->Handle({"GET", "/", {{{"guest", "1"}}}, Address});
    EXPECT_EQ(R.Status, 302);
    return R.Header("Location").substr(3, 32);
  };
  // (a guest's session keeps the identifier it started with; the password logon's changes)
  auto Alive = [this](const std::string& Sid) {
    return std::count(Closed.begin(), Closed.end(), Sid) == 0;
  };
  // Three guests from three addresses are within both count caps; 1,200 bytes are not within
  // the budget of 1,000: the oldest ends.
  const std::string A = Guest("a", 400), B = Guest("b", 400);
  // A password logon holding much more counts nothing against the guests.
  const std::string P = OpenFrom("p");
  ClickRunning(P, [&Held](TWebSession& S) {
    S.MarkLoggedOn();
    Held[&S] = 5000;
  });
  EXPECT_TRUE(Closed.empty());
  const std::string C = Guest("c", 400);
  EXPECT_EQ(Closed.size(), 1u);
  EXPECT_FALSE(Alive(A));
  EXPECT_TRUE(Alive(B) && Alive(C) && Alive(Session(P).Id()));
  // A guest that grows during a request (it opened a survey) is counted at the request's end:
  // the oldest other than itself goes.
  ClickRunning(B, [&Held](TWebSession& S) { Held[&S] = 700; });
  EXPECT_EQ(Closed.size(), 2u);
  EXPECT_FALSE(Alive(C));
  EXPECT_TRUE(Alive(B));
  // One that shrinks (it closed its survey) makes room again; ended sessions count no more.
  ClickRunning(B, [&Held](TWebSession& S) { Held[&S] = 100; });
  const std::string D = Guest("d", 400), E = Guest("e", 400);
  EXPECT_EQ(Closed.size(), 2u);
  EXPECT_TRUE(Alive(B) && Alive(D) && Alive(E) && Alive(Session(P).Id()));
  // A guest no longer: its bytes leave the guests' sum.
  ClickRunning(D, [](TWebSession& S) { S.MarkLoggedOn(); });
  Guest("f", 400);
  EXPECT_EQ(Closed.size(), 2u);
  EXPECT_TRUE(Alive(B) && Alive(E));
}

TEST_F(WebSessionsTest, AtTheCapANewcomerEndsAnIdleSessionNobodyLoggedOnToBeforeAnyGuests) {
  Server->OnNewSession = [this](TWebSession& S) {
    if (!S.StartParams().empty()) S.MarkLoggedOn(true);
    Track(S);
    S.SetData(std::make_unique<test::TTestData>());
    S.CreateForm<TTestForm>()->Show();
  };
  auto LogOn = [this](const std::string& Sid, bool Guest) {
    ClickRunning(Sid, [Guest](TWebSession& S) { S.MarkLoggedOn(Guest); });
  };
  // A newcomer from its own address, arriving while Sid's page serves a request (its
  // session is in use).
  auto ArriveWhileBusy = [this](const std::string& Sid, const std::string& Address) {
    TWebResponse R;
    ClickRunning(Sid, [&](TWebSession&) {
      std::thread Newcomer([&] { R = Server->Handle({"GET", "/", {}, Address}); });
      Newcomer.join();
    });
    return R;
  };
  // The guest came first; a visitor who has not logged on came after it.
  TWebResponse G = Server->Handle({"GET", "/", {{{"guest", "1"}}}, "g"});
  const std::string Guest = G.Header("Location").substr(3, 32);
  ASSERT_TRUE(Session(Guest).IsGuest());
  const std::string Visitor = OpenFrom("v");
  for (const char* Address : {"p1", "p2", "p3", "p4"}) LogOn(OpenFrom(Address), false);
  ASSERT_EQ(Server->SessionCount(), 6u);
  // The cap (6): the visitor's session goes, though the guest's is older.
  const std::string VisitorId = Session(Visitor).Id();
  const std::string Newcomer = OpenFrom("n");
  ASSERT_EQ(Closed, std::vector<std::string>{VisitorId});
  EXPECT_TRUE(Session(Guest).IsGuest());
  // Two guests and password logons only: while the older guest's session serves a request,
  // the other guest's goes.
  LogOn(Newcomer, true);
  ASSERT_TRUE(Session(Newcomer).IsGuest());
  const std::string IdleGuestId = Session(Newcomer).Id();
  TWebResponse Second = ArriveWhileBusy(Guest, "m");
  ASSERT_EQ(Second.Status, 302);
  ASSERT_EQ(Closed, (std::vector<std::string>{VisitorId, IdleGuestId}));
  // With the guest's session the only one not logged on with a password, and in use, a
  // newcomer is refused and the guest stays.
  LogOn(Second.Header("Location").substr(3, 32), false);
  EXPECT_EQ(ArriveWhileBusy(Guest, "k").Status, 503);
  ASSERT_EQ(Closed.size(), 2u);
  EXPECT_TRUE(Session(Guest).IsGuest());
  EXPECT_EQ(Server->SessionCount(), 6u);
}

TEST_F(WebSessionsTest, SweepsTellHowManySessionsEndedOnceTheirObjectsAreFreed) {
  // (the timeout thread sweeps too, at the present time: it may be the one to tell of the
  // sessions ended to make room)
  std::mutex M;
  std::vector<std::size_t> Told;
  int AliveWhenTold = -1;
  Server->OnSessionsEnded = [&](std::size_t Ended) {
    std::lock_guard<std::mutex> G(M);
    Told.push_back(Ended);
    AliveWhenTold = test::TTestData::Alive;
  };
  auto TotalTold = [&] {
    std::lock_guard<std::mutex> G(M);
    std::size_t Sum = 0;
    for (std::size_t N : Told) {
      EXPECT_GT(N, 0u);
      Sum += N;
    }
    return Sum;
  };
  const auto Now = std::chrono::steady_clock::now();
  Server->SweepSessions(Now);
  EXPECT_EQ(TotalTold(), 0u);
  // A fourth session of one address ends its first to make room; the others are not idle.
  for (int I = 0; I < 4; ++I) OpenFrom("a");
  OpenFrom("b");
  Server->SweepSessions(Now);
  EXPECT_EQ(TotalTold(), 1u);
  EXPECT_EQ(Server->SessionCount(), 4u);
  // An hour later every session is idle: the sweep closes them, and tells once they are freed.
  Server->SweepSessions(Now + std::chrono::hours(1));
  EXPECT_EQ(Server->SessionCount(), 0u);
  EXPECT_EQ(TotalTold(), 5u);
  EXPECT_EQ(AliveWhenTold, 0);
  // Nothing more ended: nothing more told.
  Server->SweepSessions(Now + std::chrono::hours(2));
  EXPECT_EQ(TotalTold(), 5u);
}

TEST_F(WebSessionsTest, ASessionKeepsOnlyTheStartParametersItReadsEachWithinAFieldsSize) {
  Server->KeepStartParam = [](std::string_view Name) { return Name != "junk"; };
  TWebValues V;
  V.Add("lang", "en");
  V.Add("junk", "x");
  V.Add("big", std::string(2000, 'x'));
  for (int I = 0; I < 100; ++I) V.Add("p" + std::to_string(I), "v");
  std::string Sid = Open(std::move(V));
  const std::vector<std::string>& P = Session(Sid).StartParams();
  ASSERT_EQ(P.size(), 16u);
  EXPECT_EQ(P[0], "lang=en");
  EXPECT_EQ(P[1], "p0=v");
  for (const std::string& Item : P) EXPECT_LE(Item.size(), 1024u);
}

TEST_F(WebSessionsTest, LogonGivesANewIdentifierAndTheOldOneLeadsToANewSession) {
  std::string Sid = OpenFrom("a");
  std::vector<std::string> Renewed;
  Server->OnRenewSession = [&Renewed](TWebSession&, const std::string& Old) {
    Renewed.push_back(Old);
  };
  TWebResponse R = ClickRunning(Sid, [](TWebSession& S) {
    S.MarkLoggedOn();
    S.Alert("welcome");
  });
  // The browser is sent to the new address, where the page and its alert come.
  EXPECT_EQ(R.Status, 303);
  std::string New = Session(Sid).Id();
  EXPECT_NE(New, Sid);
  EXPECT_EQ(R.Header("Location"), "/s/" + New + "/");
  EXPECT_EQ(Renewed, std::vector<std::string>{Sid});
  TWebResponse Page = Get("/s/" + New + "/");
  EXPECT_EQ(Page.Status, 200);
  EXPECT_NE(Page.Body.find("alert('welcome')"), std::string::npos);
  // The old address has ended: a page there opens a new session that knows it, a timer there
  // is told the session is gone, and the logged-on session is untouched.
  TWebResponse Old = Server->Handle({"POST", "/s/" + Sid + "/", {}, "a"});
  EXPECT_EQ(Old.Status, 303);
  std::string After = Old.Header("Location").substr(3, 32);
  EXPECT_NE(After, New);
  EXPECT_TRUE(Session(After).FollowsEndedSession());
  EXPECT_FALSE(Session(Sid).FollowsEndedSession());
  EXPECT_EQ(Server->Handle({"POST", "/s/" + Sid + "/async", {}}).Status, 410);
  EXPECT_EQ(Form(Sid).Clicks, 0);
  EXPECT_TRUE(Closed.empty());
  // An identifier never seen leads to a new session too (in the default language).
  TWebResponse Unknown = Get("/s/0123456789abcdef0123456789abcdef/");
  EXPECT_EQ(Unknown.Status, 303);
  EXPECT_EQ(Session(Unknown.Header("Location").substr(3, 32)).EndedLangCode(), "");
}

TEST_F(WebSessionsTest, AnAnswerIsHeldBackWithoutChangingIt) {
  std::string Sid = OpenFrom("a");
  TWebResponse R = ClickRunning(Sid, [](TWebSession& S) {
    S.DelayReply(std::chrono::milliseconds(300));
    S.DelayReply(std::chrono::milliseconds(100));
    S.Alert("late");
  });
  EXPECT_EQ(R.Status, 200);
  EXPECT_EQ(R.Delay, std::chrono::milliseconds(300));
  EXPECT_NE(R.Body.find("alert('late')"), std::string::npos);
  // The next request is not held back.
  EXPECT_EQ(Get("/s/" + Sid + "/").Delay.count(), 0);
}

}  // namespace
}  // namespace quin
