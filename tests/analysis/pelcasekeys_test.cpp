// The byte tables of the table computation's conditions and the keys a record's bytes meet.
#include "analysis/pelcasekeys.h"

#include <gtest/gtest.h>

#include <set>

namespace quin {
namespace {

// A table passing the bytes listed, each with the value given (a table's bytes are flags: any
// value but 0 passes).
TPelLut LutOf(std::initializer_list<std::pair<int, uint8_t>> Passed) {
  TPelLut L{};
  for (auto [B, V] : Passed) L[static_cast<size_t>(B)] = V;
  return L;
}

// Many tables, added twice across the growth of the index: the same contents give the same
// number, other contents another, and each number reads its contents back.
TEST(PelLutTable, EqualTablesShareANumberAcrossGrowth) {
  TPelLutTable T;
  std::vector<TPelLut> Made;
  for (int I = 0; I < 600; ++I)
    Made.push_back(
        LutOf({{I % 256, 1}, {(I / 256 + 7 * I) % 256, static_cast<uint8_t>(1 + I / 256)}}));
  std::vector<uint32_t> First;
  for (const TPelLut& L : Made) First.push_back(T.Add(L));
  std::set<TPelLut> Distinct(Made.begin(), Made.end());
  EXPECT_EQ(std::set<uint32_t>(First.begin(), First.end()).size(), Distinct.size());
  for (size_t I = 0; I < Made.size(); ++I) {
    EXPECT_EQ(T.Add(Made[I]), First[I]) << I;
    EXPECT_EQ(T[First[I]], Made[I]) << I;
  }
  const uint32_t Set = T.MaskSet(), Clear = T.MaskClear();
  EXPECT_EQ(T.MaskSet(), Set);
  EXPECT_EQ(T.MaskClear(), Clear);
  EXPECT_NE(Set, Clear);
  EXPECT_EQ(T[Set][0], 0);
  EXPECT_EQ(T[Set][255], 1);
  EXPECT_EQ(T[Clear][0], 1);
  EXPECT_EQ(T[Clear][1], 0);
  // A join passes the bytes both pass.
  const uint32_t A = T.Add(LutOf({{3, 1}, {9, 1}, {200, 1}})), B = T.Add(LutOf({{9, 1}, {200, 4}}));
  EXPECT_EQ(T[T.And(A, B)], LutOf({{9, 1}, {200, 1}}));
}

// The keys each byte of an array lets through, with tables passing a few bytes, every byte,
// none, and bytes at the ends of the eight-byte words a table is read by.
TEST(PelKeyMatcher, EachByteGivesTheKeysItsTablesPass) {
  TPelLutTable Luts;
  TPelKeyTable Keys(Luts);
  const uint8_t Arr[1] = {0};
  TPelLut All;
  All.fill(1);
  const std::vector<TPelLut> Tables = {LutOf({{0, 1}, {7, 1}, {8, 1}, {255, 1}}),
                                       LutOf({{7, 3}, {200, 255}}), All, TPelLut{}};
  std::vector<int> Global;
  for (const TPelLut& L : Tables) {
    std::vector<TPelLit> Lits{{Arr, Luts.Add(L)}};
    Global.push_back(Keys.Intern(Lits));
  }
  std::vector<TPelLit> None;
  Global.push_back(Keys.Intern(None));  // met always, by no byte
  TPelKeyMatcher M(Keys, Luts, Global);
  std::vector<TPelKeyMatcher::TPart> Parts;
  M.ByByte(Parts);
  ASSERT_EQ(Parts.size(), 1u);
  const TPelKeyMatcher::TPart& P = Parts[0];
  EXPECT_EQ(P.Arr, Arr);
  for (int B = 0; B < 256; ++B) {
    std::vector<int> Expected;
    for (size_t K = 0; K < Tables.size(); ++K)
      if (Tables[K][static_cast<size_t>(B)] != 0) Expected.push_back(static_cast<int>(K));
    ASSERT_GE(P.SetOf[static_cast<size_t>(B)], 0);
    EXPECT_EQ(P.Sets[static_cast<size_t>(P.SetOf[static_cast<size_t>(B)])], Expected) << B;
  }
  // Sets numbered in the order of the bytes, each once.
  EXPECT_EQ(P.Sets.size(), 4u);  // {0,2} (bytes 0, 8, 255), {2}, {0,1,2} (7), {1,2} (200)
  EXPECT_EQ(P.SetOf[0], 0);
  EXPECT_EQ(P.SetOf[1], 1);
  EXPECT_EQ(P.SetOf[7], 2);
  EXPECT_EQ(P.SetOf[200], 3);
  EXPECT_EQ(M.Always(), std::vector<int>{4});
}

}  // namespace
}  // namespace quin
