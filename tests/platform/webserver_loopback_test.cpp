// The web server over real sockets on 127.0.0.1 with a port the system chooses.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/support/loopback.h"

namespace quin {
namespace {

using test::Exchange;
using test::GetRequest;
using test::PostRequest;
using test::THttpReply;

class TLoopForm : public TWebForm {
 public:
  void AfterConstruction() override {
    Edit = Add<TWebEdit>("Edit");
    Button = Add<TWebButton>("Button");
    Button->OnClick = [this](TWebControl&) {
      ++Clicks;
      if (OnPress) OnPress();
    };
  }
  TWebEdit* Edit;
  TWebButton* Button;
  int Clicks = 0;
  std::function<void()> OnPress;
};

using LoopbackTest = test::TLoopbackTest<TLoopForm>;

TEST_F(LoopbackTest, SessionPageAndEventsOverHttp) {
  std::string Base = Open("?lang=en&survey=Prasa");
  ASSERT_EQ(Base.size(), 3u + 32u + 1u);
  THttpReply Page = Exchange(Port, GetRequest(Base));
  EXPECT_EQ(Page.Status, 200);
  EXPECT_EQ(Page.Headers["content-type"], "text/html; charset=iso-8859-2");
  EXPECT_NE(Page.Body.find("enctype=\"multipart/form-data\""), std::string::npos);
  TLoopForm& F = Form(Base);

  // The browser's form: multipart, values in ISO-8859-2.
  std::string B = "----quinboundary";
  auto Part = [&B](const std::string& Name, const std::string& Value) {
    return "--" + B + "\r\nContent-Disposition: form-data; name=\"" + Name + "\"\r\n\r\n" + Value +
           "\r\n";
  };
  std::string Body = Part("__page", F.PageId()) + Part("__evt", F.Button->Id() + ":click:") +
                     Part(F.Edit->Id(), "\xB6wiat") + "--" + B + "--\r\n";
  THttpReply R = Exchange(Port, PostRequest(Base, "multipart/form-data; boundary=" + B, Body));
  EXPECT_EQ(R.Status, 200);
  EXPECT_EQ(F.Clicks, 1);
  EXPECT_EQ(F.Edit->Text, Cp1250("świat"));

  // A url-encoded post too.
  R = Exchange(Port, PostRequest(Base, "application/x-www-form-urlencoded",
                                 "__page=" + F.PageId() + "&__evt=" + F.Button->Id() +
                                     "%3Aclick%3A&" + F.Edit->Id() + "=%B1+b"));
  EXPECT_EQ(R.Status, 200);
  EXPECT_EQ(F.Clicks, 2);
  EXPECT_EQ(F.Edit->Text, Cp1250("ą b"));
}

TEST_F(LoopbackTest, FilesAndLimitsOverHttp) {
  EXPECT_EQ(Exchange(Port, GetRequest("/Files/Quin/Quin.css")).Body, "body{}");
  for (const char* P : {"/Files/Quin/Quin.pwd", "/Files/Quin/../Files/Quin/Quin.css",
                        "/Files/Quin/%2e%2e/Files/Quin/Quin.css", "/Files/Quin/..%5cQuin.css"})
    EXPECT_EQ(Exchange(Port, GetRequest(P)).Status, 404) << P;
  std::string Base = Open();
  EXPECT_EQ(Exchange(Port, PostRequest(Base, "application/x-www-form-urlencoded",
                                       "x=" + std::string(70 * 1024, 'a')))
                .Status,
            413);
}

TEST_F(LoopbackTest, SessionsAreServedInParallel) {
  std::string A = Open(), B = Open();
  TLoopForm& FA = Form(A);
  TLoopForm& FB = Form(B);
  // Each handler waits for the other one to start: only parallel threads let both go on.
  std::mutex M;
  std::condition_variable Cv;
  int Started = 0;
  bool Met[2] = {false, false};
  auto Meet = [&](int Who) {
    std::unique_lock<std::mutex> G(M);
    ++Started;
    Cv.notify_all();
    Met[Who] = Cv.wait_for(G, std::chrono::seconds(60), [&] { return Started >= 2; });
  };
  FA.OnPress = [&] { Meet(0); };
  FB.OnPress = [&] { Meet(1); };
  auto Press = [this](const std::string& Base, TLoopForm* F) {
    Exchange(Port,
             PostRequest(Base, "application/x-www-form-urlencoded",
                         "__page=" + F->PageId() + "&__evt=" + F->Button->Id() + "%3Aclick%3A"));
  };
  std::thread T1(Press, A, &FA), T2(Press, B, &FB);
  T1.join();
  T2.join();
  EXPECT_TRUE(Met[0]);
  EXPECT_TRUE(Met[1]);
}

// One session busy at a time: another session's request waits for it, holding no worker, while
// a request of no session is served meanwhile.
class BusySessionsTest : public LoopbackTest {
 protected:
  void Configure(TWebServerSettings& S) override {
    S.ThreadPoolSize = 2;
    S.MaxBusySessions = 1;
  }
  void SetUp() override {
    LoopbackTest::SetUp();
    // Users logged on with a password: their sessions are the busy ones.
    Server->OnNewSession = [this](TWebSession& Ses) {
      Ses.MarkLoggedOn();
      std::lock_guard<std::mutex> G(FormsLock);
      Forms[Ses.Id()] = Ses.CreateForm<TLoopForm>();
      Forms[Ses.Id()]->Show();
    };
  }
};

TEST_F(BusySessionsTest, AnotherSessionWaitsWhileOneComputes) {
  std::string A = Open(), B = Open();
  TLoopForm& FA = Form(A);
  TLoopForm& FB = Form(B);
  std::mutex M;
  std::condition_variable Cv;
  bool InA = false, ReleaseA = false, BStarted = false;
  FA.OnPress = [&] {
    std::unique_lock<std::mutex> G(M);
    InA = true;
    Cv.notify_all();
    Cv.wait_for(G, std::chrono::seconds(60), [&] { return ReleaseA; });
  };
  FB.OnPress = [&] {
    std::lock_guard<std::mutex> G(M);
    BStarted = true;
  };
  auto Press = [this](const std::string& Base, TLoopForm* F) {
    return Exchange(Port, PostRequest(Base, "application/x-www-form-urlencoded",
                                      "__page=" + F->PageId() + "&__evt=" + F->Button->Id() +
                                          "%3Aclick%3A"))
        .Status;
  };
  int StatusA = 0, StatusB = 0;
  std::thread TA([&] { StatusA = Press(A, &FA); });
  {
    std::unique_lock<std::mutex> G(M);
    ASSERT_TRUE(Cv.wait_for(G, std::chrono::seconds(60), [&] { return InA; }));
  }
  std::thread TB([&] { StatusB = Press(B, &FB); });
  // The pool's other worker is free: a new session opens while B waits for A.
  EXPECT_EQ(Open().size(), 3u + 32u + 1u);
  {
    std::lock_guard<std::mutex> G(M);
    EXPECT_FALSE(BStarted);
    ReleaseA = true;
  }
  Cv.notify_all();
  TA.join();
  TB.join();
  EXPECT_EQ(StatusA, 200);
  EXPECT_EQ(StatusB, 200);
  EXPECT_TRUE(BStarted);
}

// Opening sessions (which may open a survey at once) run one at a time here and at most one
// waits; a user logged on with a password is served meanwhile, though every worker but one
// would be opening otherwise.
class OpeningSessionsTest : public LoopbackTest {
 protected:
  void Configure(TWebServerSettings& S) override {
    S.ThreadPoolSize = 3;
    S.MaxOpeningJobs = 1;
    S.MaxWaitingStarts = 1;
  }
};

TEST_F(OpeningSessionsTest, OpensWaitTheirTurnWithinABoundAndNeverTakeAUsersOrAVisitorsTurn) {
  std::mutex M;
  std::condition_variable Cv;
  int Opening = 0, MostAtOnce = 0, Opened = 0;
  bool Go = false;
  Server->OnNewSession = [&, this](TWebSession& Ses) {
    if (Ses.StartParams().empty()) {
      Ses.MarkLoggedOn();
    } else {
      // A long open: it holds its worker until the test lets it go on.
      std::unique_lock<std::mutex> G(M);
      MostAtOnce = std::max(MostAtOnce, ++Opening);
      Cv.notify_all();
      Cv.wait_for(G, std::chrono::seconds(60), [&] { return Go; });
      --Opening;
      ++Opened;
    }
    std::lock_guard<std::mutex> G(FormsLock);
    Forms[Ses.Id()] = Ses.CreateForm<TLoopForm>();
    Forms[Ses.Id()]->Show();
  };
  const std::string User = Open();
  std::vector<int> Statuses(3, 0);
  int Answered = 0;
  std::vector<std::thread> Opens;
  for (int I = 0; I < 3; ++I)
    Opens.emplace_back([&, I] {
      const int Status = Exchange(Port, GetRequest("/?survey=x")).Status;
      std::lock_guard<std::mutex> G(M);
      Statuses[static_cast<size_t>(I)] = Status;
      ++Answered;
      Cv.notify_all();
    });
  int UserStatus = 0;
  {
    // One opens, one waits; the third is refused at once.
    std::unique_lock<std::mutex> G(M);
    EXPECT_TRUE(
        Cv.wait_for(G, std::chrono::seconds(60), [&] { return Answered == 1 && Opening == 1; }));
  }
  // Meanwhile a user who has logged on is served, and so is a visitor's start request without
  // parameters (the logon page's way), though the opens' queue is full.
  int VisitorStatus = 0;
  if (Answered == 1) {
    UserStatus = Exchange(Port, GetRequest(User)).Status;
    VisitorStatus = Exchange(Port, GetRequest("/")).Status;
  }
  {
    std::lock_guard<std::mutex> G(M);
    EXPECT_EQ(Opened, 0);
    Go = true;
  }
  Cv.notify_all();
  for (auto& T : Opens) T.join();
  EXPECT_EQ(UserStatus, 200);
  EXPECT_EQ(VisitorStatus, 302);
  std::sort(Statuses.begin(), Statuses.end());
  EXPECT_EQ(Statuses, (std::vector<int>{302, 302, 503}));
  EXPECT_EQ(MostAtOnce, 1);
  EXPECT_EQ(Opened, 2);
}

}  // namespace
}  // namespace quin
