// The sessions that ended last, each with its language, so that a page of an ended session can
// tell its user so in that language. A bounded ring with its index, both allocated once when
// the server is made: remembering thousands of ended sessions leaves no small blocks scattered
// among the pages the sessions' own memory freed, which would keep those pages from going back
// to the system once a flood of sessions has ended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quin {

class TEndedSessions {
 public:
  // Capacity: how many are remembered at most (0: none).
  explicit TEndedSessions(std::size_t Capacity);

  // Remembers Id (a session identifier: 32 lower-case hexadecimal digits; anything else is not
  // remembered) with its language code (up to 7 characters; a longer one is remembered as
  // none). The oldest goes when the ring is full; an identifier remembered already keeps its
  // language.
  void Remember(std::string_view Id, std::string_view LangCode);
  // The language code of an ended session remembered, or nothing.
  std::optional<std::string> LangOf(std::string_view Id) const;
  std::size_t Size() const { return FCount; }
  std::size_t Capacity() const { return FRing.size(); }

 private:
  struct TKey {
    std::uint64_t Hi = 0, Lo = 0;
    bool operator==(const TKey&) const = default;
  };
  struct TEntry {
    TKey Key;
    char Lang[7] = {};
    std::uint8_t LangLen = 0;
  };
  static std::optional<TKey> KeyOf(std::string_view Id);
  std::size_t Home(const TKey& Key) const;
  // The index slot holding Key, or the table's size when it is not there.
  std::size_t Find(const TKey& Key) const;
  // Empties Slot and moves up the entries of its probe run (linear probing without markers).
  void Erase(std::size_t Slot);

  std::vector<TEntry> FRing;
  std::size_t FNext = 0;   // the ring's next place, its oldest entry once full
  std::size_t FCount = 0;  // entries in the ring
  // Ring positions by key, linear probing; kEmpty marks a free slot. At least twice the ring.
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
  std::vector<std::uint32_t> FSlots;
};

}  // namespace quin
