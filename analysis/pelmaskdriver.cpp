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

// Each record's row of the pass's masks J0..J1-1 that the kernel reads, a mask at a time.
template <class TWord>
void TPelMaskDriver<TWord>::Build(size_t J0, size_t J1, size_t Words) {
  if (FBuilt && FJ0 == J0 && FJ1 == J1 && FBuiltUsed == FUsed) return;
  const size_t N = FN;
  FIn.assign(N * Words, 0);
  for (size_t J = J0; J < J1; ++J) {
    const size_t L = J - J0;
    const TWord Bit = TWord(1) << (L % kBits);
    if (!(FUsed[L / kBits] & Bit)) continue;
    const uint8_t* Mk = FDistinct[J];
    TWord* Word = FIn.data() + L / kBits;
    for (size_t R = 0; R < N; ++R) Word[R * Words] |= Mk[R] ? Bit : 0;
  }
  FJ0 = J0;
  FJ1 = J1;
  FBuiltUsed = FUsed;
  FBuilt = true;
}

template class TPelMaskDriver<uint32_t>;
template class TPelMaskDriver<uint64_t>;

}  // namespace quin
