// The result manager's press reading data: reading probabilities per title and weekday, and
// the contact distributions per insertion count, checked against a plain binomial written here.
#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <limits>

#include "analysis/media/pelrespressmedium.h"
#include "analysis/pelcolstore.h"
#include "analysis/pelparpress.h"
#include "analysis/pelres.h"
#include "analysis/pelresmanager.h"
#include "par_fixture.h"
#include "survey_files.h"
#include "surveykit/gimpress.h"
#include "tests/support/tempfolder.h"
#include "tools/surveywriter/mediawriter.h"

namespace quin {
namespace {

using namespace quin::test;

// The probability of K successes in N trials, from the formula, in long double.
long double PlainBinomial(int N, int K, long double P) {
  if (K < 0 || K > N) return 0;
  long double C = 1;
  for (int I = 1; I <= K; ++I) C = C * (N - K + I) / I;
  return C * std::pow(P, K) * std::pow(1 - P, N - K);
}

TEST(Binomial, MatchesThePlainFormula) {
  const struct {
    int N;
    double P;
  } Cases[] = {{2, 0.5},    {1, 0.3},    {10, 0.3},    {37, 0.73},     {100, 0.5},
               {100, 0.01}, {100, 1e-9}, {100, 0.999}, {100, 0.99999}, {100, 1 - 1e-12}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.N << " " << C.P);
    std::vector<float> P(static_cast<size_t>(C.N) + 3, -1.0f);
    BinomialDistribution(P, C.N, C.P);
    double Sum = 0;
    for (int K = 0; K <= C.N; ++K) {
      const long double Plain = PlainBinomial(C.N, K, C.P);
      EXPECT_NEAR(P[static_cast<size_t>(K)], static_cast<double>(Plain),
                  1e-6 * static_cast<double>(Plain) + 1e-30)
          << K;
      Sum += P[static_cast<size_t>(K)];
    }
    EXPECT_NEAR(Sum, 1, 1e-5);
    // Entries beyond N are 0.
    EXPECT_EQ(P[static_cast<size_t>(C.N) + 1], 0.0f);
    EXPECT_EQ(P[static_cast<size_t>(C.N) + 2], 0.0f);
  }
}

TEST(Binomial, EdgesAndShortArrays) {
  auto Dist = [](size_t L, int N, double P) {
    std::vector<float> V(L, -1.0f);
    BinomialDistribution(V, N, P);
    return V;
  };
  EXPECT_EQ(Dist(3, 2, 0.5), (std::vector<float>{0.25f, 0.5f, 0.25f}));
  EXPECT_EQ(Dist(4, 3, 1), (std::vector<float>{0, 0, 0, 1}));
  EXPECT_EQ(Dist(4, 3, 1.5), (std::vector<float>{0, 0, 0, 1}));
  EXPECT_EQ(Dist(3, 2, 0), (std::vector<float>{1, 0, 0}));
  EXPECT_EQ(Dist(3, 2, -0.5), (std::vector<float>{1, 0, 0}));
  EXPECT_EQ(Dist(3, 2, std::numeric_limits<double>::quiet_NaN()), (std::vector<float>{1, 0, 0}));
  EXPECT_EQ(Dist(3, 0, 0.4), (std::vector<float>{1, 0, 0}));
  EXPECT_EQ(Dist(3, -2, 0.4), (std::vector<float>{1, 0, 0}));
  // Only the first entries are kept, from either end of the computation.
  for (double P : {0.4, 0.8}) {
    const std::vector<float> Short = Dist(3, 10, P);
    for (int K = 0; K < 3; ++K)
      EXPECT_NEAR(Short[static_cast<size_t>(K)], static_cast<double>(PlainBinomial(10, K, P)), 1e-7)
          << P << " " << K;
  }
  // p = 1 with fewer entries than trials: nothing to keep.
  EXPECT_EQ(Dist(2, 5, 1), (std::vector<float>{0, 0}));
  BinomialDistribution({}, 3, 0.5);  // no entries: nothing written
  // Very many trials: the distribution still sums to 1 around its most likely count.
  const std::vector<float> Many = Dist(5001, 5000, 0.9999);
  double Sum = 0;
  for (float X : Many) Sum += X;
  EXPECT_NEAR(Sum, 1, 1e-4);
  EXPECT_NEAR(Many[4999], static_cast<double>(PlainBinomial(5000, 4999, 0.9999L)), 1e-6);
}

// ---- Reading data of a press survey

// Titles a (Monday and Saturday), b (Tuesday, no weekday column) and c (no weekdays); the
// average readership "ar" in the columns ar_<title>.
std::string PressDataBytes() {
  TSwPressSection P;
  P.Root.Objects = {SwCodedObject("a", "Title a", 1, "mon, sat"),
                    SwCodedObject("b", "Title b", 2, "tue"), SwCodedObject("c", "Title c", 3)};
  P.HasIndicators = true;
  TSwIndicator Ar;
  Ar.ID = "ar";
  Ar.Name = "Average readership";
  Ar.ColumnMask = "ar_*";
  P.Indicators = {Ar};
  TParSurveyOptions O;
  O.Waves = 1;
  O.Sections = PressSectionText(P);
  const double M = kPelMissingDouble;
  TSwSurveyRecset Resp{"resp",
                       {Wave({{"sex", {1, 2, 1, 2, 1}},
                              {"age", {20, 30, 40, 50, 60}},
                              {"ar_a", {0.5, 0.5, 0.5, 0.5, 0.5}},
                              {"ar_b", {0.5, 0.5, 0.5, 0.5, 0.5}},
                              {"ar_c", {0.25, M, 1, 0, 0.25}},
                              {"airdw.mon.a", {0.5, 0, 1, M, 1.5}},
                              {"airdw.sat.a", {0.2, 0.2, 0.3, 0.2, 0.9}}})}};
  return SurveyFileBytes(ParDefinition(O), {Resp});
}

class PressData : public testing::Test {
 protected:
  TEnglishSession English;
  TOpened<> O{PressDataBytes()};
  TPelSurvey& S = *O.Survey;
  TGimPressTitle* Title(const char* ID) {
    return As<TGimPressTitle>(
        S.PressDef()->RootModule->FindObject(TGimPressTitle::StaticClass(), ID));
  }
  // A cell with the titles a, b and c and an indicator element.
  std::unique_ptr<TPelResPressTitles> Titles = [this] {
    auto E = std::make_unique<TPelResPressTitles>(&S, 0, nullptr);
    for (const char* ID : {"a", "b", "c"}) E->Titles.push_back({Title(ID), {}});
    return E;
  }();
  std::unique_ptr<TPelResPressInd> Ind = std::make_unique<TPelResPressInd>(&S, nullptr, 0, nullptr);
  TPelRes Cell{&S, nullptr, S.DataBasedOnList->GetItem(0)};
  TPelResManager Manager{&S, S.DataBasedOnList->GetItem(0)};
  TPelPressContext& Mgr = PelPressContext(Manager);
  PressData() {
    Cell.AddRowElem(std::make_unique<TPelResElemRef>(Titles.get()));
    Cell.AddColElem(std::make_unique<TPelResElemRef>(Ind.get()));
  }
  // The contacts of Record as a vector (empty when none).
  std::vector<float> Contacts(int Slot, int Record, int N) {
    const float* P = Mgr.PressContacts(Slot, Record, N);
    return P ? std::vector<float>(P, P + N + 1) : std::vector<float>{};
  }
};

TEST_F(PressData, ReadingPerTitleAndWeekday) {
  const float M = kPelPressMissingReading;
  Mgr.PreparePressReading(Cell);
  ASSERT_EQ(Mgr.PressTitles.size(), 3u);
  ASSERT_EQ(Mgr.PressReading.size(), 21u);
  // a: Monday (slot 0) and Saturday (slot 5); b: Tuesday (slot 8), its column absent; c: the
  // average readership column in slot 14.
  EXPECT_EQ(Mgr.PressReadingOf(0), (std::vector<float>{0.5f, 0, 1, M, 1.5f}));
  EXPECT_EQ(Mgr.PressReadingOf(5), (std::vector<float>{0.2f, 0.2f, 0.3f, 0.2f, 0.9f}));
  EXPECT_EQ(Mgr.PressReadingOf(8), (std::vector<float>(5, M)));
  EXPECT_EQ(Mgr.PressReadingOf(14), (std::vector<float>{0.25f, M, 1, 0, 0.25f}));
  for (int Slot : {1, 2, 3, 4, 6, 7, 9, 13, 15, 20})
    EXPECT_TRUE(Mgr.PressReadingOf(Slot).empty()) << Slot;
  EXPECT_EQ(TPelPressContext::PressSlot(1, 2), 8);
  EXPECT_EQ(TPelPressContext::PressSlot(2, 0), 14);
  // Without insertions, one insertion: (1 - x, x) for probabilities in (0, 1] only.
  EXPECT_EQ(Contacts(0, 0, 1), (std::vector<float>{0.5f, 0.5f}));
  EXPECT_EQ(Contacts(0, 1, 1), std::vector<float>{});  // 0
  EXPECT_EQ(Contacts(0, 2, 1), (std::vector<float>{0, 1}));
  EXPECT_EQ(Contacts(0, 3, 1), std::vector<float>{});  // missing
  EXPECT_EQ(Contacts(0, 4, 1), std::vector<float>{});  // above 1
  EXPECT_EQ(Contacts(8, 0, 1), std::vector<float>{});
  EXPECT_EQ(Contacts(14, 0, 1), (std::vector<float>{0.75f, 0.25f}));
  EXPECT_EQ(Contacts(14, 9, 1), std::vector<float>{});  // no such record
  EXPECT_FALSE(Mgr.PressContactsDone(0, 2));
}

TEST_F(PressData, ContactsForTheInsertionsOfEachTitleAndDay) {
  std::vector<std::pair<int, int>> Asked;
  auto Insertions = [&](int T, int Day, std::vector<int>& Counts) {
    Asked.push_back({T, Day});
    if (T == 0 && Day == 6) Counts = {3, 0, 101, -1};
    if (T == 2) Counts = {12};
  };
  Mgr.PreparePressReading(Cell, Insertions);
  EXPECT_EQ(Asked, (std::vector<std::pair<int, int>>{{0, 1}, {0, 6}, {1, 2}, {2, 0}}));
  const std::vector<float> Sat = Mgr.PressReadingOf(5);
  for (int R = 0; R < 5; ++R)
    for (int K = 0; K <= 3; ++K)
      EXPECT_NEAR(Contacts(5, R, 3)[static_cast<size_t>(K)],
                  static_cast<double>(PlainBinomial(3, K, Sat[static_cast<size_t>(R)])), 1e-7);
  EXPECT_EQ(Contacts(5, 0, 0), std::vector<float>{1});
  // Counts beyond what an insertion parameter allows are not computed.
  EXPECT_FALSE(Mgr.PressContactsDone(5, 101));
  EXPECT_FALSE(Mgr.PressContactsDone(5, -1));
  EXPECT_FALSE(Mgr.PressContactsDone(0, 1));
  for (int K = 0; K <= 12; ++K)
    EXPECT_NEAR(Contacts(14, 4, 12)[static_cast<size_t>(K)],
                static_cast<double>(PlainBinomial(12, K, 0.25L)), 1e-7);
  // Once per slot and count: a later call keeps what it has.
  const float* Before = Mgr.PressContacts(5, 2, 3);
  Mgr.PreparePressReading(Cell, Insertions);
  EXPECT_EQ(Mgr.PressContacts(5, 2, 3), Before);
}

TEST_F(PressData, NothingWithoutTitlesOrIndicator) {
  TPelRes Bare{&S, nullptr, S.DataBasedOnList->GetItem(0)};
  Bare.AddRowElem(std::make_unique<TPelResElemRef>(Titles.get()));
  Mgr.PreparePressReading(Bare);
  EXPECT_TRUE(Mgr.PressTitles.empty());
  EXPECT_TRUE(Mgr.PressReading.empty());
  EXPECT_EQ(Mgr.PressContacts(0, 0, 1), nullptr);
}

// ---- Reading data shared per survey file

// Titles a (Monday: 300 distinct reading probabilities, more than the column store keeps by
// codes) and c (no weekdays: tenths, kept by codes); the average readership in the columns
// Mask ("ar_*" or "rd_*") names.
std::string SharedReadingBytes(const char* Mask = "ar_*") {
  TSwPressSection P;
  P.Root.Objects = {SwCodedObject("a", "Title a", 1, "mon"), SwCodedObject("c", "Title c", 3)};
  P.HasIndicators = true;
  TSwIndicator Ar;
  Ar.ID = "ar";
  Ar.Name = "Average readership";
  Ar.ColumnMask = Mask;
  P.Indicators = {Ar};
  TParSurveyOptions O;
  O.Waves = 1;
  O.Sections = PressSectionText(P);
  constexpr int N = 300;
  std::vector<double> Sex(N), Mon(N), ArC(N), RdC(N);
  for (size_t R = 0; R < N; ++R) {
    Sex[R] = 1 + static_cast<double>(R % 2);
    Mon[R] = static_cast<double>(R + 1) / 400;
    ArC[R] = static_cast<double>(R % 11) / 10;
    RdC[R] = static_cast<double>(R % 5) / 4;
  }
  TSwSurveyRecset Resp{"resp",
                       {Wave({{"sex", Sex},
                              {"age", std::vector<double>(N, 30)},
                              {"ar_a", std::vector<double>(N, 0.5)},
                              {"rd_a", std::vector<double>(N, 0.5)},
                              {"airdw.mon.a", Mon},
                              {"ar_c", ArC},
                              {"rd_c", RdC}})}};
  return SurveyFileBytes(ParDefinition(O), {Resp});
}

class PressReadingShared : public testing::Test {
 protected:
  TEnglishSession English;
  TTempFolder Folder;
  static std::unique_ptr<TPelSurvey> Open(const std::string& File) {
    auto S = New<TPelSurvey>(File, 1);
    S->LoadFromFile(File);
    return S;
  }
  // A result manager of S that prepared the reading data of a and c and the distributions of
  // 3 insertions of a on Monday and 2 of c; the table computation's manager (OnDemand) spells
  // out the reading data kept by codes only when asked.
  struct TPrepared {
    std::unique_ptr<TPelResManager> Manager;
    std::unique_ptr<TPelResPressTitles> Titles;
    std::unique_ptr<TPelResPressInd> Ind;
    TPelPressContext& Press() const { return PelPressContext(*Manager); }
  };
  static TPrepared Prepare(TPelSurvey& S, bool OnDemand = false) {
    TPrepared P;
    P.Manager = std::make_unique<TPelResManager>(&S, S.DataBasedOnList->GetItem(0));
    P.Titles = std::make_unique<TPelResPressTitles>(&S, 0, nullptr);
    for (const char* ID : {"a", "c"})
      P.Titles->Titles.push_back({As<TGimPressTitle>(S.PressDef()->RootModule->FindObject(
                                      TGimPressTitle::StaticClass(), ID)),
                                  {}});
    P.Ind = std::make_unique<TPelResPressInd>(&S, nullptr, 0, nullptr);
    TPelRes Cell{&S, nullptr, S.DataBasedOnList->GetItem(0)};
    Cell.AddRowElem(std::make_unique<TPelResElemRef>(P.Titles.get()));
    Cell.AddColElem(std::make_unique<TPelResElemRef>(P.Ind.get()));
    P.Press().PressReadingOnDemand = OnDemand;
    P.Press().PreparePressReading(
        Cell, [](int T, int, std::vector<int>& Counts) { Counts = {T == 0 ? 3 : 2}; });
    return P;
  }
  static constexpr int kMon = 0, kC = 7;  // the slots of a on Monday and of c
  // The distributions of Slot and N as a copy (for comparing between files).
  static std::pair<std::vector<int32_t>, std::vector<float>> Copy(const TPrepared& P, int Slot,
                                                                  int N) {
    const TPelPressContext::TPressContactsView V = P.Press().PressContactsOf(Slot, N);
    std::pair<std::vector<int32_t>, std::vector<float>> C;
    if (!V.Index) return C;
    C.first.assign(V.Index, V.Index + V.Records);
    for (size_t R = 0; R < V.Records; ++R)
      if (const float* D = V.Of(R)) C.second.insert(C.second.end(), D, D + N + 1);
    return C;
  }
};

// The reading probabilities and contact distributions of one survey file are made once for
// every table, result manager and session, whichever threads the sessions compute on, and kept
// within the stores' budget; a copy of the file, and another column of the same file's records,
// make their own.
TEST_F(PressReadingShared, MadeOncePerSurveyFileForEveryManagerAndSession) {
  const std::string FileA = Folder.Write("a.zos", SharedReadingBytes());
  const std::string FileB = Folder.Write("b.zos", SharedReadingBytes());
  auto A1 = Open(FileA), A2 = Open(FileA), B = Open(FileB);
  // Two sessions of the same file prepare at once, one as a table does.
  auto OnThread = [](TPelSurvey* S, bool OnDemand) {
    return std::async(std::launch::async, [S, OnDemand] {
      TEnglishSession ThreadEnglish;
      return Prepare(*S, OnDemand);
    });
  };
  auto F1 = OnThread(A1.get(), false), F2 = OnThread(A2.get(), true);
  const TPrepared P1 = F1.get(), P2 = F2.get();
  ASSERT_TRUE(A1->ColumnStore);
  ASSERT_EQ(A2->ColumnStore, A1->ColumnStore);
  // a's reading data (read as numbers), c's (spelt out from codes), and the distributions of
  // each: four objects.
  const int64_t Made = A1->ColumnStore->ObjectsMade();
  EXPECT_EQ(Made, 4);
  ASSERT_EQ(P1.Press().PressReadingOf(kMon).size(), 300u);
  EXPECT_EQ(P1.Press().PressReadingOf(kMon)[299], 0.75f);
  ASSERT_TRUE(P1.Press().PressReading[kC]);
  for (const TPrepared* P : {&P2, &P1}) {
    EXPECT_EQ(P->Press().PressReading[kMon], P1.Press().PressReading[kMon]);
    EXPECT_EQ(&P->Press().PressReadingOf(kC), &P1.Press().PressReadingOf(kC));
    EXPECT_EQ(P->Press().PressContactsOf(kMon, 3).Index, P1.Press().PressContactsOf(kMon, 3).Index);
    EXPECT_EQ(P->Press().PressContactsOf(kC, 2).Index, P1.Press().PressContactsOf(kC, 2).Index);
  }
  ASSERT_NE(P1.Press().PressContactsOf(kC, 2).Index, nullptr);
  EXPECT_EQ(A1->ColumnStore->ObjectsMade(), Made);
  // The next table of the first session finds them all; another insertion count is made anew.
  const TPrepared P3 = Prepare(*A1);
  EXPECT_EQ(P3.Press().PressReading[kMon], P1.Press().PressReading[kMon]);
  EXPECT_EQ(P3.Press().PressContactsOf(kMon, 3).Index, P1.Press().PressContactsOf(kMon, 3).Index);
  EXPECT_EQ(A1->ColumnStore->ObjectsMade(), Made);
  P3.Press().PreparePressContacts(kMon, 4);
  EXPECT_EQ(A1->ColumnStore->ObjectsMade(), Made + 1);
  EXPECT_NE(P3.Press().PressContactsOf(kMon, 4).Index, P1.Press().PressContactsOf(kMon, 3).Index);
  // A copy of the file makes its own, the same values.
  TPrepared PB = Prepare(*B);
  ASSERT_NE(B->ColumnStore, A1->ColumnStore);
  EXPECT_EQ(B->ColumnStore->ObjectsMade(), Made);
  EXPECT_NE(PB.Press().PressReading[kMon], P1.Press().PressReading[kMon]);
  EXPECT_NE(PB.Press().PressContactsOf(kC, 2).Index, P1.Press().PressContactsOf(kC, 2).Index);
  EXPECT_EQ(*PB.Press().PressReading[kMon], *P1.Press().PressReading[kMon]);
  const auto ContactsA = Copy(P1, kMon, 3), ContactsC = Copy(P1, kC, 2);
  EXPECT_EQ(Copy(PB, kMon, 3), ContactsA);
  EXPECT_EQ(Copy(PB, kC, 2), ContactsC);
  // Held by no manager, they go when the stores outgrow their budget (as the store's next
  // entry is made), and the next table makes them again, the same.
  PB.Manager.reset();
  const size_t Budget = TPelColumnStore::Budget();
  TPelColumnStore::SetBudget(1);
  B->ColumnStore->Mask("next", [] { return TPelByteColumn{1}; });
  TPelColumnStore::SetBudget(Budget);
  PB = Prepare(*B);
  EXPECT_EQ(B->ColumnStore->ObjectsMade(), 2 * Made);
  EXPECT_EQ(Copy(PB, kMon, 3), ContactsA);
  EXPECT_EQ(Copy(PB, kC, 2), ContactsC);
  // An average readership read from another column of the same records is named apart in the
  // store; a's weekday column is the same and is shared.
  auto C = Open(Folder.Write("c.zos", SharedReadingBytes("rd_*")));
  C->ColumnStore = A1->ColumnStore;
  const TPrepared PC = Prepare(*C);
  EXPECT_EQ(PC.Press().PressReading[kMon], P1.Press().PressReading[kMon]);
  ASSERT_EQ(PC.Press().PressReadingOf(kC).size(), 300u);
  EXPECT_NE(&PC.Press().PressReadingOf(kC), &P1.Press().PressReadingOf(kC));
  EXPECT_EQ(PC.Press().PressReadingOf(kC)[1], 0.25f);
  EXPECT_NE(PC.Press().PressContactsOf(kC, 2).Index, P1.Press().PressContactsOf(kC, 2).Index);
  EXPECT_EQ(A1->ColumnStore->ObjectsMade(), Made + 1 + 2);
}

}  // namespace
}  // namespace quin
