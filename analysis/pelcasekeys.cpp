/*
 * Interns 256-byte lookup tables and keys made of (array, table) literals, then matches keys
 * against byte arrays. TPelLutTable gives each distinct table one id and caches the AND of two
 * ids. TPelKeyTable joins a key's literals on the same array by ANDing their tables and interns
 * the result; id 0 is the empty key. TPelKeyMatcher groups the literals of a key list by array.
 * From that grouping it builds per-lead candidate lists or per-array byte partitions, and Rebind
 * moves every stored array pointer.
 */
#include "analysis/pelcasekeys.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace quin {

size_t TPelLutTable::THash::operator()(const TPelLut& Lut) const {
  uint64_t H = 0;
  // The 256-byte table is hashed as 32 eight-byte words.
  for (size_t I = 0; I < Lut.size(); I += sizeof(uint64_t)) {
    uint64_t Word;
    std::memcpy(&Word, Lut.data() + I, sizeof Word);
    H = (H ^ Word) * 0x9E3779B97F4A7C15ull;
  }
  // The final shift mixes the high bits into the low ones.
  return static_cast<size_t>(H ^ (H >> 29));
}

uint32_t TPelLutTable::Add(const TPelLut& Lut) {
  // On a hash match the whole table is compared, so colliding hashes never merge tables. A new
  // table's id is its position in FLuts.
  return FIndex.FindOrAdd(
      THash()(Lut), [&](uint32_t Id) { return FLuts[Id] == Lut; },
      [&] {
        FLuts.push_back(Lut);
        return static_cast<uint32_t>(FLuts.size() - 1);
      });
}

uint32_t TPelLutTable::And(uint32_t A, uint32_t B) {
  // The pair is ordered, so And(A,B) and And(B,A) share one cache entry.
  const std::pair<uint32_t, uint32_t> Both(std::min(A, B), std::max(A, B));
  if (auto It = FAnds.find(Both); It != FAnds.end()) return It->second;
  TPelLut L;
  // For example, if A passes 1 to 255 and B passes 0 and 5, the result passes only 5.
  for (int I = 0; I < 256; ++I) L[I] = FLuts[A][I] && FLuts[B][I];
  const uint32_t Id = Add(L);
  FAnds.emplace(Both, Id);
  return Id;
}

uint32_t TPelLutTable::MaskSet() {
  TPelLut L{};
  // This table passes every nonzero byte; MaskClear's passes only byte 0.
  for (int I = 1; I < 256; ++I) L[I] = 1;
  return Add(L);
}

uint32_t TPelLutTable::MaskClear() {
  TPelLut L{};
  L[0] = 1;
  return Add(L);
}

size_t TPelKeyTable::THash::operator()(const std::vector<TPelLit>& Lits) const {
  size_t H = Lits.size();
  for (const TPelLit& L : Lits) {
    // Array pointers and table ids feed the hash, so keys are equal only over the same arrays.
    H = H * 0x9E3779B97F4A7C15ull + reinterpret_cast<uintptr_t>(L.Arr);
    H = H * 0x9E3779B97F4A7C15ull + L.Lut;
  }
  return H ^ (H >> 29);
}

TPelKeyTable::TPelKeyTable(TPelLutTable& Luts) : FLuts(Luts) {
  std::vector<TPelLit> None;
  Intern(None);
}

int TPelKeyTable::Intern(std::vector<TPelLit>& Lits) {
  // The join below merges only neighbouring literals of one array.
  std::sort(Lits.begin(), Lits.end());
  // One literal per array: the tables of one array are joined.
  size_t Out = 0;
  for (size_t I = 0; I < Lits.size(); ++I) {
    // For example, literals on array X with tables 3 and 7 become one literal with table And(3,
    // 7).
    if (Out > 0 && Lits[Out - 1].Arr == Lits[I].Arr)
      Lits[Out - 1].Lut = FLuts.And(Lits[Out - 1].Lut, Lits[I].Lut);
    else
      Lits[Out++] = Lits[I];
  }
  // Lits is normalised in place, and the caller sees the joined list.
  Lits.resize(Out);
  return static_cast<int>(FIndex.FindOrAdd(
      THash()(Lits), [&](uint32_t Id) { return FKeys[Id] == Lits; },
      [&] {
        FKeys.push_back(Lits);
        return static_cast<uint32_t>(FKeys.size() - 1);
      }));
}

TPelKeyMatcher::TPelKeyMatcher(const TPelKeyTable& Keys, const TPelLutTable& Luts,
                               const std::vector<int>& GlobalKeys)
    : FCount(static_cast<int>(GlobalKeys.size())) {
  FLits.resize(GlobalKeys.size());
  // The arrays in the order the keys first read them (few: a short list serves).
  for (size_t K = 0; K < GlobalKeys.size(); ++K) {
    const std::vector<TPelLit>& Lits = Keys.Lits(GlobalKeys[K]);
    FLitCount.push_back(static_cast<int>(Lits.size()));
    // Keys without literals are always met and are listed in FAlways.
    if (Lits.empty()) FAlways.push_back(static_cast<int>(K));
    for (const TPelLit& L : Lits) {
      auto It = std::find_if(FByArr.begin(), FByArr.end(),
                             [&L](const auto& A) { return A.first == L.Arr; });
      if (It == FByArr.end()) It = FByArr.insert(FByArr.end(), {L.Arr, {}});
      // A pointer to the table is stored, not its id.
      It->second.emplace_back(static_cast<int>(K), &Luts[L.Lut]);
      FLits[K].emplace_back(L.Arr, &Luts[L.Lut]);
    }
  }
}

void TPelKeyMatcher::PrepareMatching() {
  FLeads.clear();
  FRest.clear();
  // The array most keys share leads each key.
  std::map<const uint8_t*, int> Uses;
  // Uses counts the literals each array has across all keys.
  for (const auto& [Arr, Lits] : FByArr) Uses[Arr] = static_cast<int>(Lits.size());
  std::map<const uint8_t*, size_t> LeadOf;
  // Per lead, in the order they first lead: its array and (local key, its literal's table).
  std::vector<std::pair<const uint8_t*, std::vector<std::pair<int, const TPelLut*>>>> ByLead;
  std::vector<std::vector<std::pair<const uint8_t*, const TPelLut*>>> Rests(FLits.size());
  for (size_t K = 0; K < FLits.size(); ++K) {
    const auto& Lits = FLits[K];
    if (Lits.empty()) continue;
    size_t Best = 0;
    for (size_t J = 1; J < Lits.size(); ++J)
      if (Uses[Lits[J].first] > Uses[Lits[Best].first]) Best = J;
    auto [It, New] = LeadOf.emplace(Lits[Best].first, ByLead.size());
    if (New) ByLead.push_back({Lits[Best].first, {}});
    ByLead[It->second].second.emplace_back(static_cast<int>(K), Lits[Best].second);
    for (size_t J = 0; J < Lits.size(); ++J)
      if (J != Best) Rests[K].push_back(Lits[J]);
  }
  for (const auto& [Arr, Group] : ByLead) {
    TLead L;
    L.Arr = Arr;
    // Candidates by byte in two passes (count, then place): no list per byte.
    std::array<uint32_t, 257> Fill{};
    for (const auto& [K, Lut] : Group)
      for (int B = 0; B < 256; ++B)
        if ((*Lut)[static_cast<size_t>(B)]) ++Fill[static_cast<size_t>(B) + 1];
    for (int B = 0; B < 256; ++B) Fill[B + 1] += Fill[B];
    std::copy(Fill.begin(), Fill.end(), L.Off.begin());
    L.Cands.resize(Fill[256]);
    for (const auto& [K, Lut] : Group) {
      const auto Key = static_cast<size_t>(K);
      // The candidate holds the key and the range of FRest where its other literals lie.
      const TCand C{K, static_cast<uint32_t>(FRest.size()),
                    static_cast<uint32_t>(FRest.size() + Rests[Key].size())};
      for (const auto& [Arr2, Lut2] : Rests[Key]) FRest.push_back({Arr2, Lut2});
      for (int B = 0; B < 256; ++B)
        if ((*Lut)[static_cast<size_t>(B)]) L.Cands[Fill[B]++] = C;
    }
    FLeads.push_back(std::move(L));
  }
}

void TPelKeyMatcher::ByByte(std::vector<TPart>& Parts) const {
  for (const auto& [Arr, Lits] : FByArr) {
    TPart P;
    P.Arr = Arr;
    // The keys each byte lets through, in the order of the keys: each literal adds its key to
    // the bytes its table passes.
    std::array<std::vector<int>, 256> Of;
    for (const auto& [Key, Lut] : Lits)
      for (size_t W = 0; W < 256; W += sizeof(uint64_t)) {
        // Eight bytes at a time: most tables pass a few bytes.
        uint64_t Word;
        std::memcpy(&Word, Lut->data() + W, sizeof Word);
        while (Word != 0) {
          // The lowest set bit names a byte of the word; clearing that whole byte moves on to the
          // next one.
          const int Byte = std::countr_zero(Word) / 8;
          Of[W + static_cast<size_t>(Byte)].push_back(Key);
          Word &= ~(uint64_t{0xFF} << (8 * Byte));
        }
      }
    // The distinct sets numbered in the order of the bytes.
    std::map<std::vector<int>, int> Index;
    for (size_t B = 0; B < 256; ++B) {
      // Equal key sets share one index, numbered by the first byte that has them.
      auto [It, New] = Index.try_emplace(std::move(Of[B]), static_cast<int>(P.Sets.size()));
      if (New) P.Sets.push_back(It->first);
      P.SetOf[B] = It->second;
    }
    Parts.push_back(std::move(P));
  }
}

const uint8_t* TPelKeyMatcher::Moved(const std::vector<TMove>& Moves, const uint8_t* Arr) {
  // The first move that matches wins; arrays not in Moves are kept.
  for (const auto& [From, To] : Moves)
    if (Arr == From) return To;
  return Arr;
}

void TPelKeyMatcher::Rebind(const std::vector<TMove>& Moves) {
  // Leads and rests are remapped too, so matching can continue without another PrepareMatching.
  for (auto& [Arr, Lits] : FByArr) Arr = Moved(Moves, Arr);
  for (auto& Lits : FLits)
    for (auto& [Arr, Lut] : Lits) Arr = Moved(Moves, Arr);
  for (TLead& L : FLeads) L.Arr = Moved(Moves, L.Arr);
  for (TRest& R : FRest) R.Arr = Moved(Moves, R.Arr);
}

}  // namespace quin
