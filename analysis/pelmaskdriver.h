// The cells of a table summed over their masks in one reading of the records, whatever they
// sum. The driver finds the distinct masks of the cells once, and per record a bit for each
// mask that holds it: a word of 32 or 64 masks per group, as many groups as the masks need.
// It then walks the records of some mask in ascending order, a block at a time, and hands
// each block with its bits to a kernel, which adds each record's terms into the sums of the
// masks that hold it; at the end of a pass it asks the kernel to finish each cell of the
// pass's masks from the sums of its mask. Each cell so sums its records in record order, as
// a loop over its mask alone would.
//
// A kernel (a class the driver calls, its member functions inlined):
//   void Begin(size_t J0, size_t J1, std::span<TWord> Used): a pass over the distinct masks
//     J0..J1-1 begins; the kernel sets the bit of each mask it reads record by record in Used
//     (zeroed; bit J - J0 of the pass, as in a block's rows). A pass where it sets none walks
//     no record.
//   void Block(const TPelMaskBlock<TWord>& B): the next records of the pass, each with its
//     bits of the masks in Used.
//   void Finish(size_t Cell, size_t Local): the pass is walked; the cell's mask is the pass's
//     mask Local (J0 + Local).
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace quin {

// The records of a block in ascending order, each with its row of bits: the bit of the pass's
// mask L is bit L % kBits of word L / kBits of the row. Items are the records themselves, or
// for a walk over a list of records their positions in the list.
template <class TWord>
struct TPelMaskBlock {
  std::span<const size_t> Items;
  const TWord* In;  // Words words per item
  size_t Words;
  const TWord* Row(size_t X) const { return In + X * Words; }
};

// Fn(L) for each mask L of a row of Words words, ascending: the word at a time, a bit at a
// time.
template <class TWord, class TFn>
inline void PelForEachMask(const TWord* Row, size_t Words, TFn&& Fn) {
  constexpr size_t kBits = sizeof(TWord) * 8;
  for (size_t Wd = 0; Wd < Words; ++Wd)
    for (TWord B = Row[Wd]; B; B &= B - 1)
      Fn(Wd * kBits + static_cast<size_t>(std::countr_zero(B)));
}

// A kernel of three functions (lambdas, say): Begin, Block and Finish as above.
template <class TBegin, class TBlock, class TFinish>
struct TPelMaskKernel {
  TBegin Begin;
  TBlock Block;
  TFinish Finish;
};
template <class TBegin, class TBlock, class TFinish>
TPelMaskKernel(TBegin, TBlock, TFinish) -> TPelMaskKernel<TBegin, TBlock, TFinish>;

// The driver of one table's masks; TWord (uint32_t or uint64_t) holds the bits of a group. The
// bits built for a pass are kept for the next pass of the same masks, so several kernels (one
// per selection, say) walk the same bits built once.
template <class TWord>
class TPelMaskDriver {
  static_assert(std::is_same_v<TWord, uint32_t> || std::is_same_v<TWord, uint64_t>);

 public:
  static constexpr size_t kBits = sizeof(TWord) * 8;
  static constexpr size_t kBlock = 256;
  // How many items ahead of the one read a walk over a list asks for a row.
  static constexpr size_t kAhead = 16;

  // The masks of the cells: Masks[I] is cell I's, N bytes (one per record; non-zero for the
  // cell's records). Equal pointers are one mask.
  void Make(std::span<const uint8_t* const> Masks, size_t N);
  size_t Records() const { return FN; }
  size_t DistinctCount() const { return FDistinct.size(); }
  const uint8_t* Distinct(size_t J) const { return FDistinct[J]; }
  size_t MaskOf(size_t Cell) const { return FMaskOf[Cell]; }
  std::span<const size_t> MasksOfCells() const { return FMaskOf; }

  // Runs Kernel over the records 0..N-1, in passes of PassGroups groups of kBits masks (0: all
  // masks in one pass).
  template <class TKernel>
  void Run(TKernel& Kernel, size_t PassGroups) {
    Passes<false>(
        Kernel, PassGroups, FN, [](size_t X) { return X; }, FMaskOf.size(), nullptr);
  }
  // The same over the items 0..ItemCount-1 of a list, item X standing for record RecordOf(X)
  // (ascending); an item whose record is not below N is in no mask. Only the cells Finished
  // (their indices) are finished.
  template <class TKernel, class TRecordOf>
  void RunList(TKernel& Kernel, size_t PassGroups, size_t ItemCount, TRecordOf RecordOf,
               std::span<const size_t> Finished) {
    Passes<true>(Kernel, PassGroups, ItemCount, RecordOf, Finished.size(), Finished.data());
  }

 private:
  size_t FN = 0;
  std::vector<const uint8_t*> FDistinct;
  std::vector<size_t> FMaskOf;
  // The bits of the pass last built: its masks, the masks in them and each record's row.
  size_t FJ0 = 0, FJ1 = 0;
  bool FBuilt = false;
  std::vector<TWord> FUsed, FBuiltUsed, FIn;
  std::vector<size_t> FItems;
  std::vector<TWord> FBlockIn;
  std::vector<std::pair<const uint8_t*, size_t>> FRead;  // the masks of the last build

  void Build(size_t J0, size_t J1, size_t Words);

  // The passes; the cells finished are Cells[0..CellCount-1], or every cell when Cells is
  // null. List: the items are a list's records (scattered), not every record in turn.
  template <bool List, class TKernel, class TRecordOf>
  void Passes(TKernel& Kernel, size_t PassGroups, size_t ItemCount, TRecordOf RecordOf,
              size_t CellCount, const size_t* Cells) {
    const size_t D = FDistinct.size();
    const size_t Groups = (D + kBits - 1) / kBits;
    const size_t Step = PassGroups == 0 ? std::max<size_t>(Groups, 1) : PassGroups;
    for (size_t G0 = 0; G0 < Groups; G0 += Step) {
      const size_t J0 = G0 * kBits, J1 = std::min(D, (G0 + Step) * kBits);
      const size_t Words = (J1 - J0 + kBits - 1) / kBits;
      FUsed.assign(Words, 0);
      Kernel.Begin(J0, J1, std::span<TWord>(FUsed));
      if (std::any_of(FUsed.begin(), FUsed.end(), [](TWord B) { return B != 0; })) {
        Build(J0, J1, Words);
        Walk<List>(Kernel, Words, ItemCount, RecordOf);
      }
      for (size_t C = 0; C < CellCount; ++C) {
        const size_t I = Cells ? Cells[C] : C;
        if (I < FMaskOf.size() && FMaskOf[I] >= J0 && FMaskOf[I] < J1)
          Kernel.Finish(I, FMaskOf[I] - J0);
      }
    }
  }

  template <bool List, class TKernel, class TRecordOf>
  void Walk(TKernel& Kernel, size_t Words, size_t ItemCount, TRecordOf RecordOf) {
    FItems.resize(kBlock);
    FBlockIn.resize(kBlock * Words);
    size_t* Items = FItems.data();
    TWord* BlockIn = FBlockIn.data();
    const TWord* In = FIn.data();
    const size_t N = FN;
    size_t Count = 0;
    auto Flush = [&] {
      Kernel.Block(TPelMaskBlock<TWord>{{Items, Count}, BlockIn, Words});
      Count = 0;
    };
    // Item X's row into the block when it holds a bit; One: a row is one word, and the items
    // of no mask are stepped over without a branch.
    auto Steps = [&](auto One) {
      auto Take = [&](size_t X) {
        const size_t R = RecordOf(X);
        if constexpr (decltype(One)::value) {
          const TWord B = R < N ? In[R] : 0;
          Items[Count] = X;
          BlockIn[Count] = B;
          Count += B != 0;
        } else {
          if (R >= N) return;
          const TWord* Row = In + R * Words;
          TWord Any = 0;
          for (size_t Wd = 0; Wd < Words; ++Wd) Any |= Row[Wd];
          if (!Any) return;
          std::copy(Row, Row + Words, BlockIn + Count * Words);
          Items[Count++] = X;
        }
        if (Count == kBlock) Flush();
      };
      size_t X = 0;
      if constexpr (List) {
        // The rows of a list's records lie scattered: the row of the item kAhead on is asked
        // for while the current one is read. The request stays in the loop itself: the
        // compiler counts a function that only asks for memory as doing nothing, and drops
        // its calls.
        for (; X + kAhead < ItemCount; ++X) {
          const size_t A = RecordOf(X + kAhead);
          if (A < N) __builtin_prefetch(In + A * Words);
          Take(X);
        }
      }
      for (; X < ItemCount; ++X) Take(X);
    };
    if (Words == 1)
      Steps(std::true_type());
    else
      Steps(std::false_type());
    if (Count) Flush();
  }
};

extern template class TPelMaskDriver<uint32_t>;
extern template class TPelMaskDriver<uint64_t>;

}  // namespace quin
