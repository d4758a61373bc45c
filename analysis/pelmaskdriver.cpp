#include "analysis/pelmaskdriver.h"

namespace quin {

template <class TWord>
void TPelMaskDriver<TWord>::Make(std::span<const uint8_t* const> Masks, size_t N) {
  // The distinct masks in the order they first come, and each cell's index among them.
  FN = N;
  FDistinct.clear();
  FMaskOf.assign(Masks.size(), 0);
  for (size_t I = 0; I < Masks.size(); ++I) {
    auto It = std::find(FDistinct.begin(), FDistinct.end(), Masks[I]);
    FMaskOf[I] = static_cast<size_t>(It - FDistinct.begin());
    if (It == FDistinct.end()) FDistinct.push_back(Masks[I]);
  }
  FBuilt = false;
}

// Each record's row of the pass's masks J0..J1-1 that the kernel reads: a stretch of records
// at a time, so that the rows of the stretch stay in the cache while every mask adds its bit,
// and the rows are written out once.
template <class TWord>
void TPelMaskDriver<TWord>::Build(size_t J0, size_t J1, size_t Words) {
  if (FBuilt && FJ0 == J0 && FJ1 == J1 && FBuiltUsed == FUsed) return;
  const size_t N = FN;
  // The masks read, each with its place in a row.
  FRead.clear();
  for (size_t J = J0; J < J1; ++J) {
    const size_t L = J - J0;
    if (FUsed[L / kBits] & (TWord(1) << (L % kBits))) FRead.emplace_back(FDistinct[J], L);
  }
  FIn.resize(N * Words);
  constexpr size_t kStretch = 4096;
  for (size_t R0 = 0; R0 < N; R0 += kStretch) {
    const size_t Count = std::min(kStretch, N - R0);
    TWord* Rows = FIn.data() + R0 * Words;
    // A row of one word is written by the first mask read (none: no bits), of more words
    // cleared first.
    if (Words != 1 || FRead.empty()) std::fill(Rows, Rows + Count * Words, TWord(0));
    for (size_t K = 0; K < FRead.size(); ++K) {
      const auto& [Mask, L] = FRead[K];
      const uint8_t* Mk = Mask + R0;
      const unsigned Shift = static_cast<unsigned>(L % kBits);
      if (Words == 1) {
        if (K == 0)
          for (size_t R = 0; R < Count; ++R) Rows[R] = TWord(Mk[R] != 0) << Shift;
        else
          for (size_t R = 0; R < Count; ++R) Rows[R] |= TWord(Mk[R] != 0) << Shift;
      } else {
        TWord* Word = Rows + L / kBits;
        for (size_t R = 0; R < Count; ++R) Word[R * Words] |= TWord(Mk[R] != 0) << Shift;
      }
    }
  }
  FJ0 = J0;
  FJ1 = J1;
  FBuiltUsed = FUsed;
  FBuilt = true;
}

template class TPelMaskDriver<uint32_t>;
template class TPelMaskDriver<uint64_t>;

}  // namespace quin
