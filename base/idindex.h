// The numbers of items kept elsewhere (in a vector, say), found by the items' hashes: an
// open-addressing table of numbers, each with its hash, never more than half full. The caller
// keeps the items, hashes them and tells whether a placed number holds the item looked for;
// nothing is copied but a number and a hash.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quin {

class TIdIndex {
 public:
  // The number of the item of hash Hash that Same(number) accepts; when none, Make() makes
  // the item and returns its number, which is placed.
  template <class TSame, class TMake>
  uint32_t FindOrAdd(size_t Hash, TSame Same, TMake Make) {
    if (2 * (FCount + 1) > FSlots.size()) Grow();
    const auto H = static_cast<uint32_t>(Hash ^ (Hash >> 32));
    const size_t Mask = FSlots.size() - 1;
    for (size_t I = H & Mask;; I = (I + 1) & Mask) {
      TSlot& S = FSlots[I];
      if (S.Number == 0) {
        const uint32_t Id = Make();
        S = {Id + 1, H};
        ++FCount;
        return Id;
      }
      if (S.Hash == H && Same(S.Number - 1)) return S.Number - 1;
    }
  }

 private:
  struct TSlot {
    uint32_t Number = 0;  // the item's number plus one; 0 for an empty place
    uint32_t Hash = 0;
  };
  // Twice the places, every number placed again by its hash.
  void Grow() {
    std::vector<TSlot> Old(std::max<size_t>(64, 2 * FSlots.size()));
    Old.swap(FSlots);
    const size_t Mask = FSlots.size() - 1;
    for (const TSlot& S : Old) {
      if (S.Number == 0) continue;
      size_t I = S.Hash & Mask;
      while (FSlots[I].Number != 0) I = (I + 1) & Mask;
      FSlots[I] = S;
    }
  }
  std::vector<TSlot> FSlots;
  size_t FCount = 0;
};

}  // namespace quin
