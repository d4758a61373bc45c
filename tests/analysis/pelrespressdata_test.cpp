// The result manager's press reading data: reading probabilities per title and weekday, and
// the contact distributions per insertion count, checked against a plain binomial written here.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "analysis/media/pelrespressmedium.h"
#include "analysis/pelparpress.h"
#include "analysis/pelres.h"
#include "analysis/pelresmanager.h"
#include "par_fixture.h"
#include "survey_files.h"
#include "surveykit/gimpress.h"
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
  EXPECT_EQ(Mgr.PressReading[0], (std::vector<float>{0.5f, 0, 1, M, 1.5f}));
  EXPECT_EQ(Mgr.PressReading[5], (std::vector<float>{0.2f, 0.2f, 0.3f, 0.2f, 0.9f}));
  EXPECT_EQ(Mgr.PressReading[8], (std::vector<float>(5, M)));
  EXPECT_EQ(Mgr.PressReading[14], (std::vector<float>{0.25f, M, 1, 0, 0.25f}));
  for (int Slot : {1, 2, 3, 4, 6, 7, 9, 13, 15, 20})
    EXPECT_TRUE(Mgr.PressReading[static_cast<size_t>(Slot)].empty()) << Slot;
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
  const std::vector<float> Sat = Mgr.PressReading[5];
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

}  // namespace
}  // namespace quin
