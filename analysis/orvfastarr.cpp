/*
 * A growable array of 32-bit integers. Add doubles the capacity through Reserve, which moves the
 * used items into a new buffer. The copy keeps the source's capacity but copies only its used
 * items.
 */
#include "analysis/orvfastarr.h"

#include <algorithm>
#include <limits>

#include "base/exception.h"
#include "base/random.h"

namespace quin {

QUIN_IMPLEMENT_CLASS(TOrvFastArrLongint, TOrvObject)

TOrvFastArrLongint::TOrvFastArrLongint(const TOrvFastArrLongint& Source)
    : TOrvObject(Source), FCount(Source.FCount), FCapacity(Source.FCapacity) {
  if (FCapacity > 0) {
    FItems = std::make_unique<int32_t[]>(static_cast<size_t>(FCapacity));
    std::copy_n(Source.FItems.get(), FCount, FItems.get());
  }
}

void TOrvFastArrLongint::Add(int32_t Value) {
  if (FCount == FCapacity) {
    // Doubling past half the int range would overflow the int capacity.
    if (FCapacity > std::numeric_limits<int>::max() / 2) throw EListError("Array too large");
    Reserve(FCapacity == 0 ? 16 : FCapacity * 2);
  }
  FItems[FCount++] = Value;
}

void TOrvFastArrLongint::Reserve(int Capacity) {
  if (Capacity <= FCapacity) return;
  // The new slots are left uninitialised; only the first FCount are copied, and only filled ones
  // are read.
  auto NewItems = std::make_unique_for_overwrite<int32_t[]>(static_cast<size_t>(Capacity));
  std::copy_n(FItems.get(), FCount, NewItems.get());
  FItems = std::move(NewItems);
  FCapacity = Capacity;
}

void TOrvFastArrLongint::Sort() { SortIntegers(FItems.get(), FCount); }

}  // namespace quin
