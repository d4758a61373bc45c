/*
 * Remembers a bounded number of session identifiers with their language codes, in a ring of
 * entries and an open-addressing index of ring positions. Remember overwrites the oldest ring
 * entry once the ring is full, removing its key from the index first, and LangOf looks a key up
 * through the index.
 */
#include "platform/endedsessions.h"

#include <algorithm>
#include <bit>
#include <cassert>

namespace quin {

TEndedSessions::TEndedSessions(std::size_t Capacity) {
  // (ring positions fit the index's 32-bit slots)
  Capacity = std::min<std::size_t>(Capacity, std::size_t(1) << 24);
  if (Capacity == 0) return;
  FRing.resize(Capacity);
  // Slots are at least twice the ring and a power of two, so Home can mask and the table stays at
  // most half full: a capacity of 1000 gives 2048 slots.
  FSlots.assign(std::bit_ceil(Capacity * 2), kEmpty);
}

std::optional<TEndedSessions::TKey> TEndedSessions::KeyOf(std::string_view Id) {
  if (Id.size() != 32) return std::nullopt;
  TKey K;
  for (std::size_t I = 0; I < 32; ++I) {
    const char C = Id[I];
    std::uint64_t D;
    if (C >= '0' && C <= '9')
      D = static_cast<std::uint64_t>(C - '0');
    else if (C >= 'a' && C <= 'f')
      D = static_cast<std::uint64_t>(C - 'a') + 10;
    else
      return std::nullopt;
    // The first 16 digits fill Hi and the last 16 fill Lo, 4 bits each; upper-case digits are
    // rejected.
    std::uint64_t& Half = I < 16 ? K.Hi : K.Lo;
    Half = (Half << 4) | D;
  }
  return K;
}

std::size_t TEndedSessions::Home(const TKey& Key) const {
  // Identifiers are random, yet a crafted one must not pile up a run: mix both halves.
  std::uint64_t H = (Key.Hi ^ (Key.Lo * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
  H ^= H >> 31;
  return static_cast<std::size_t>(H) & (FSlots.size() - 1);
}

std::size_t TEndedSessions::Find(const TKey& Key) const {
  const std::size_t Mask = FSlots.size() - 1;
  // The table is at most half full: a free slot ends every run.
  for (std::size_t S = Home(Key);; S = (S + 1) & Mask) {
    if (FSlots[S] == kEmpty) return FSlots.size();
    if (FRing[FSlots[S]].Key == Key) return S;
  }
}

void TEndedSessions::Erase(std::size_t Slot) {
  const std::size_t Mask = FSlots.size() - 1;
  std::size_t Hole = Slot;
  FSlots[Hole] = kEmpty;
  for (std::size_t J = (Hole + 1) & Mask; FSlots[J] != kEmpty; J = (J + 1) & Mask) {
    const std::size_t H = Home(FRing[FSlots[J]].Key);
    // The entry at J stays when its home lies cyclically in (Hole, J].
    const bool Stays = Hole <= J ? (Hole < H && H <= J) : (Hole < H || H <= J);
    if (Stays) continue;
    FSlots[Hole] = FSlots[J];
    FSlots[J] = kEmpty;
    Hole = J;
  }
}

void TEndedSessions::Remember(std::string_view Id, std::string_view LangCode) {
  if (FRing.empty()) return;
  const std::optional<TKey> Key = KeyOf(Id);
  // An identifier already remembered keeps its entry, its language and its place in the ring.
  if (!Key || Find(*Key) != FSlots.size()) return;
  if (FCount == FRing.size()) {
    // The oldest entry, at FNext, leaves the index before its ring entry is overwritten.
    const std::size_t Old = Find(FRing[FNext].Key);
    assert(Old != FSlots.size() && "every ring entry is indexed");
    Erase(Old);
  } else {
    ++FCount;
  }
  TEntry& E = FRing[FNext];
  E.Key = *Key;
  E.LangLen = 0;
  // A code longer than Lang is stored with length 0, so LangOf then returns an empty string.
  if (LangCode.size() <= sizeof E.Lang) {
    std::copy(LangCode.begin(), LangCode.end(), E.Lang);
    E.LangLen = static_cast<std::uint8_t>(LangCode.size());
  }
  std::size_t S = Home(*Key);
  while (FSlots[S] != kEmpty) S = (S + 1) & (FSlots.size() - 1);
  FSlots[S] = static_cast<std::uint32_t>(FNext);
  FNext = (FNext + 1) % FRing.size();
}

std::optional<std::string> TEndedSessions::LangOf(std::string_view Id) const {
  if (FRing.empty()) return std::nullopt;
  const std::optional<TKey> Key = KeyOf(Id);
  if (!Key) return std::nullopt;
  const std::size_t S = Find(*Key);
  if (S == FSlots.size()) return std::nullopt;
  const TEntry& E = FRing[FSlots[S]];
  return std::string(E.Lang, E.LangLen);
}

}  // namespace quin
