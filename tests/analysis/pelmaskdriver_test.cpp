// The mask driver against a plain loop over each cell's mask: masks of one group and of more,
// at and across the edges of a group's word, equal masks of several cells, empty masks,
// records in no mask, record counts that are not a multiple of the block, passes of one group
// and of all, and walks over a list of records; the sums are compared bit for bit.
#include "analysis/pelmaskdriver.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <vector>

namespace quin {
namespace {

// Per record a term whose sums depend on the order they are added in.
double Term(size_t R) { return 1.0 / static_cast<double>(R + 3) + static_cast<double>(R) * 1e-3; }

// Sums Term over each mask of the pass into sums of its own, checking what the driver hands.
template <class TWord>
struct TSumKernel {
  std::vector<double> Sums;                   // per mask of the pass
  std::vector<uint8_t> Read;                  // per mask of the pass: read record by record
  std::vector<double>& Out;                   // per cell
  std::vector<int>& Finished;                 // per cell
  const std::vector<size_t>* List = nullptr;  // the records of the list walked
  size_t J0 = 0, Last = SIZE_MAX;             // the pass's first mask; the last item handed
  size_t Skip = SIZE_MAX;                     // a mask of the pass left unread (its cells keep 0)
  void Begin(size_t AJ0, size_t J1, std::span<TWord> Used) {
    J0 = AJ0;
    Sums.assign(J1 - J0, 0);
    Read.assign(J1 - J0, 0);
    Last = SIZE_MAX;
    for (size_t L = 0; L < J1 - J0; ++L)
      if (J0 + L != Skip) {
        Used[L / (sizeof(TWord) * 8)] |= TWord(1) << (L % (sizeof(TWord) * 8));
        Read[L] = 1;
      }
  }
  // What the driver handed wrongly: blocks too long or empty, items not ascending, masks the
  // kernel did not ask for, records of no mask.
  size_t Wrong = 0;
  void Block(const TPelMaskBlock<TWord>& B) {
    Wrong += B.Items.size() > TPelMaskDriver<TWord>::kBlock || B.Items.empty();
    for (size_t X = 0; X < B.Items.size(); ++X) {
      const size_t Item = B.Items[X];
      Wrong += Last != SIZE_MAX && Item <= Last;
      Last = Item;
      const size_t R = List ? (*List)[Item] : Item;
      bool Any = false;
      PelForEachMask(B.Row(X), B.Words, [&](size_t L) {
        if (L >= Sums.size() || !Read[L]) {
          ++Wrong;
          return;
        }
        Sums[L] += Term(R);
        Any = true;
      });
      Wrong += !Any;
    }
  }
  void Finish(size_t Cell, size_t Local) {
    Out[Cell] = Sums[Local];
    ++Finished[Cell];
  }
};

// The masks of a table: Distinct masks over N records, one of them empty, shared by Cells
// cells (cell I has mask I % Distinct, so each mask but the last few serves several cells).
struct TMasks {
  std::vector<std::vector<uint8_t>> Own;
  std::vector<const uint8_t*> OfCell;
  TMasks(size_t Distinct, size_t N, size_t Cells, uint32_t Seed) {
    std::mt19937 Rng(Seed);
    Own.resize(Distinct);
    for (size_t J = 0; J < Distinct; ++J) {
      Own[J].resize(N);
      // Masks of every density; mask 1 (or 0 of one) has no record, and mask 2 every record.
      const uint32_t Density = static_cast<uint32_t>(J * 37 % 100);
      for (size_t R = 0; R < N; ++R)
        Own[J][R] = J == 1 ? 0 : J == 2 ? 1 : (Rng() % 100 < Density ? 1 + Rng() % 255 : 0);
    }
    for (size_t I = 0; I < Cells; ++I) OfCell.push_back(Own[I % Distinct].data());
  }
};

// The plain loop: each cell's records over its mask in ascending order (of the list when one).
std::vector<double> PlainSums(const TMasks& M, size_t N, const std::vector<size_t>* List) {
  std::vector<double> Out;
  for (const uint8_t* Mk : M.OfCell) {
    double S = 0;
    if (List) {
      for (size_t R : *List)
        if (R < N && Mk[R]) S += Term(R);
    } else {
      for (size_t R = 0; R < N; ++R)
        if (Mk[R]) S += Term(R);
    }
    Out.push_back(S);
  }
  return Out;
}

template <class TWord>
void CheckDriver(size_t Distinct, size_t N, size_t PassGroups, bool WithList, size_t Skip) {
  SCOPED_TRACE(testing::Message() << "bits " << sizeof(TWord) * 8 << ", masks " << Distinct
                                  << ", records " << N << ", pass groups " << PassGroups
                                  << (WithList ? ", list" : "") << ", skipped mask " << Skip);
  const size_t Cells = Distinct * 2 + 3;
  const TMasks M(Distinct, N, Cells, static_cast<uint32_t>(Distinct * 1000 + N));
  // A list of records: every third record, with some past the records' end.
  std::vector<size_t> List;
  for (size_t R = 0; R < N + 5; R += 3) List.push_back(R);
  std::vector<double> Expected = PlainSums(M, N, WithList ? &List : nullptr);
  TPelMaskDriver<TWord> D;
  D.Make(M.OfCell, N);
  ASSERT_EQ(D.DistinctCount(), Distinct);
  std::vector<double> Out(Cells, -1);
  std::vector<int> Finished(Cells, 0);
  TSumKernel<TWord> K{{}, {}, Out, Finished};
  K.Skip = Skip;
  for (size_t I = 0; I < Cells; ++I) {
    EXPECT_EQ(D.Distinct(D.MaskOf(I)), M.OfCell[I]);
    if (D.MaskOf(I) == Skip) Expected[I] = 0;
  }
  // A walk over a list finishes the cells asked for only (all but cell 0 here).
  std::vector<size_t> Finish;
  for (size_t I = Cells; I-- > 1;) Finish.push_back(I);
  if (WithList) Expected[0] = -1;
  // Twice: the second run walks the bits the first built.
  for (int Run = 0; Run < 2; ++Run) {
    Finished.assign(Cells, 0);
    if (WithList) {
      K.List = &List;
      D.RunList(
          K, PassGroups, List.size(), [&](size_t X) { return List[X]; }, Finish);
    } else {
      D.Run(K, PassGroups);
    }
    EXPECT_EQ(K.Wrong, 0u);
    K.Wrong = 0;
    // The cells whose sums differ from the plain loop's (the first of them told).
    size_t Differ = 0;
    for (size_t I = 0; I < Cells; ++I) {
      EXPECT_EQ(Finished[I], WithList && I == 0 ? 0 : 1) << "cell " << I;
      if (std::bit_cast<uint64_t>(Out[I]) != std::bit_cast<uint64_t>(Expected[I]) && Differ++ == 0)
        ADD_FAILURE() << "cell " << I << " of mask " << D.MaskOf(I) << ": " << Out[I] << " against "
                      << Expected[I];
    }
    EXPECT_EQ(Differ, 0u);
  }
}

TEST(PelMaskDriver, SumsEqualAPlainLoopOverEachMaskToTheBit) {
  for (const size_t Distinct : {1, 31, 32, 33, 64, 65, 130})
    // 9000 records: the rows are built over several stretches of records.
    for (const size_t N : {1, 255, 256, 257, 1000, 9000}) {
      for (const size_t PassGroups : {0, 1, 2}) {
        CheckDriver<uint32_t>(Distinct, N, PassGroups, false, SIZE_MAX);
        CheckDriver<uint64_t>(Distinct, N, PassGroups, false, SIZE_MAX);
      }
      CheckDriver<uint32_t>(Distinct, N, 1, true, SIZE_MAX);
      CheckDriver<uint64_t>(Distinct, N, 0, true, SIZE_MAX);
    }
}

// A mask the kernel does not read is left out of the rows (its records, when in no other
// mask, are not handed over), and its cells are still finished.
TEST(PelMaskDriver, MasksTheKernelDoesNotReadAreLeftOutOfTheRows) {
  for (const size_t Distinct : {1, 33, 65}) {
    CheckDriver<uint32_t>(Distinct, 700, 1, false, Distinct - 1);
    CheckDriver<uint64_t>(Distinct, 700, 0, false, Distinct / 2);
    CheckDriver<uint64_t>(Distinct, 700, 0, true, 0);
  }
}

// No cells, and cells over no records: every cell is finished with nothing summed.
TEST(PelMaskDriver, NoCellsOrNoRecords) {
  TPelMaskDriver<uint64_t> D;
  std::vector<double> Out;
  std::vector<int> Finished;
  TSumKernel<uint64_t> K{{}, {}, Out, Finished};
  D.Make({}, 100);
  D.Run(K, 0);
  EXPECT_EQ(D.DistinctCount(), 0u);
  const uint8_t One = 1;
  const std::vector<const uint8_t*> Masks = {&One, &One};
  Out.assign(2, -1);
  Finished.assign(2, 0);
  D.Make(Masks, 0);
  D.Run(K, 0);
  EXPECT_EQ(Out, (std::vector<double>{0, 0}));
  EXPECT_EQ(Finished, (std::vector<int>{1, 1}));
}

}  // namespace
}  // namespace quin
