#include "platform/endedsessions.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace quin {
namespace {

std::string IdOf(std::uint64_t Hi, std::uint64_t Lo) {
  static const char* Digits = "0123456789abcdef";
  std::string S(32, '0');
  for (int I = 15; I >= 0; --I, Hi >>= 4) S[static_cast<std::size_t>(I)] = Digits[Hi & 15];
  for (int I = 31; I >= 16; --I, Lo >>= 4) S[static_cast<std::size_t>(I)] = Digits[Lo & 15];
  return S;
}

TEST(EndedSessions, RemembersSessionIdentifiersWithTheirLanguagesOnly) {
  TEndedSessions E(4);
  const std::string A = IdOf(1, 2), B = IdOf(0xfedcba9876543210ull, 0);
  E.Remember(A, "plk");
  E.Remember(B, "enu");
  E.Remember(A, "enu");  // remembered already: keeps its language and its place
  struct TCase {
    std::string Id;
    std::optional<std::string> Lang;
  };
  const std::vector<TCase> Cases = {
      {A, "plk"},
      {B, "enu"},
      {IdOf(1, 3), std::nullopt},                          // never ended
      {std::string(31, 'a'), std::nullopt},                // too short
      {"ABCDEF0123456789ABCDEF0123456789", std::nullopt},  // upper case is no identifier
      {"0123456789abcdef0123456789abcdeg", std::nullopt},  // nor a letter past f
  };
  for (const TCase& C : Cases) EXPECT_EQ(E.LangOf(C.Id), C.Lang) << C.Id;
  EXPECT_EQ(E.Size(), 2u);
  // What is not an identifier is not remembered; a language too long is remembered as none.
  E.Remember("ABCDEF0123456789ABCDEF0123456789", "plk");
  E.Remember(IdOf(7, 7), "a-language");
  EXPECT_EQ(E.Size(), 3u);
  EXPECT_EQ(E.LangOf(IdOf(7, 7)), std::string());

  TEndedSessions None(0);
  None.Remember(A, "plk");
  EXPECT_EQ(None.LangOf(A), std::nullopt);
  EXPECT_EQ(None.Size(), 0u);
}

// The ring against a plain model (a map and the order of arrival), through many times its
// capacity, so that every entry goes at its turn and runs of the index are moved up at the
// table's end: each identifier ever remembered is found exactly while the model holds it.
TEST(EndedSessions, KeepsTheLastOnesAsAPlainListWouldThroughManyTurns) {
  for (std::size_t Capacity : {1u, 3u, 7u, 64u, 1000u}) {
    TEndedSessions E(Capacity);
    std::map<std::string, std::string> Model;
    std::deque<std::string> Order;
    std::vector<std::string> Ever;
    std::mt19937_64 Rng(Capacity);
    for (std::size_t N = 0; N < Capacity * 20 + 50; ++N) {
      // Now and then an identifier seen before comes again.
      const bool Again = !Ever.empty() && Rng() % 5 == 0;
      const std::string Id = Again ? Ever[Rng() % Ever.size()] : IdOf(Rng(), Rng());
      const std::string Lang = N % 2 ? "plk" : "enu";
      E.Remember(Id, Lang);
      if (!Again) Ever.push_back(Id);
      if (Model.emplace(Id, Lang).second) {
        Order.push_back(Id);
        if (Order.size() > Capacity) {
          Model.erase(Order.front());
          Order.pop_front();
        }
      }
      ASSERT_EQ(E.Size(), Model.size()) << Capacity << " " << N;
    }
    for (const std::string& Id : Ever) {
      auto It = Model.find(Id);
      EXPECT_EQ(E.LangOf(Id),
                It == Model.end() ? std::nullopt : std::optional<std::string>(It->second))
          << Capacity << " " << Id;
    }
  }
}

}  // namespace
}  // namespace quin
