/*
 * Keeps the decoded columns, coded columns, masks and built objects of one survey file as
 * string-keyed entries, with a byte budget shared by all stores. ForFile hands out one store per
 * file identity through a registry of weak pointers, so the store lives only as long as its
 * holders. Every typed accessor goes through Get, which makes a missing entry outside the lock
 * while later callers for the same key wait, then records its size and trims the least recently
 * used unheld entries. The coding helpers turn a column's doubles into one-byte codes (values
 * 0..254 kept as themselves, else a dictionary) or two-byte codes.
 */
#include "analysis/pelcolstore.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "analysis/pelsurvey.h"

namespace quin {

namespace {

// Shared by every store and atomic, so SetBudget and Budget need no lock; 512 << 20 bytes is 512
// MiB.
std::atomic<size_t> GBudget{size_t(512) << 20};
// The sum of every store's FBytes: Account adds to it and the destructor takes a store's share
// back out.
std::atomic<size_t> GTotal{0};

// The open stores by file identity; an entry whose store went is replaced.
std::mutex GRegistryLock;
// A function-local static, built on first use; it is read and changed only under GRegistryLock.
std::map<std::string, std::weak_ptr<TPelColumnStore>>& Registry() {
  static std::map<std::string, std::weak_ptr<TPelColumnStore>> R;
  return R;
}

// Kind keeps the accessors' keys apart: Kind 'c', record set 2, column "age" gives "c2:age". The
// other entries use the prefixes "s", "m", "n" and "o".
std::string ColumnKey(char Kind, int RecsetIndex, const TPelCol* Col) {
  return std::string(1, Kind) + std::to_string(RecsetIndex) + ":" + (Col ? Col->Name() : "");
}

// Values are compared by their bits, so 0.0 and -0.0 get different codes.
uint64_t BitsOf(double X) {
  uint64_t B;
  std::memcpy(&B, &X, sizeof B);
  return B;
}

// The codes of a column's values: the values themselves when they are all whole numbers from
// 0 to 254, else codes in the order the values first appear (distinguished bit for bit, so a
// code's value is exactly the record's value); false beyond 255 distinct values.
// The codes of a column whose values are whole numbers 0..254 are the values; Seen tells which
// of them some record has.
void CodesAreValues(const std::array<bool, 255>& Seen, TPelCodedColumn& C) {
  // Each code 0..254 stands for its own value and Distinct counts the codes seen; this relies on
  // Distinct starting at 0, and code 255 keeps whatever the caller set.
  for (int B = 0; B < 255; ++B) {
    C.Value[static_cast<size_t>(B)] = B;
    C.Distinct += Seen[static_cast<size_t>(B)];
    C.Present[static_cast<size_t>(B)] = Seen[static_cast<size_t>(B)];
  }
}

// The codes of a column read as bytes (C.Codes: values 0..254, 255 missing).
void CodeByteValues(TPelCodedColumn& C) {
  // Value is filled with the missing value first, so Value[255] stays missing while CodesAreValues
  // sets codes 0..254.
  std::array<bool, 256> Seen{};
  for (const uint8_t B : C.Codes) Seen[B] = true;
  C.Value.fill(kPelMissingDouble);
  C.Present[kPelMissingByte] = Seen[kPelMissingByte];
  std::array<bool, 255> Valid{};
  std::copy_n(Seen.begin(), 255, Valid.begin());
  CodesAreValues(Valid, C);
}

// The first pass assumes the codes are the values and stops at the first value that is not a whole
// number 0..254. Values {3, 7, missing} give codes {3, 7, 255} and Distinct 2; a 2.5 at record 5
// sends every record, from record 0 on, through the dictionary pass.
bool CodeValues(std::span<const double> D, TPelCodedColumn& C) {
  const size_t N = D.size();
  C.Codes.resize(N);
  C.Value.fill(kPelMissingDouble);
  uint8_t* P = C.Codes.data();
  std::array<bool, 255> Seen{};
  size_t I = 0;
  for (; I < N; ++I) {
    const double X = D[I];
    if (X == kPelMissingDouble) {
      P[I] = kPelMissingByte;
      C.Present[kPelMissingByte] = true;
    } else if (X >= 0 && X <= 254 && X == std::floor(X) && !std::signbit(X)) {
      P[I] = static_cast<uint8_t>(X);
      Seen[P[I]] = true;
    } else {
      break;
    }
  }
  if (I == N) {
    CodesAreValues(Seen, C);
    return true;
  }
  // The dictionary pass writes every code again, so the flags of the first pass are dropped and
  // the missing flag is set anew.
  C.Present.fill(false);
  // The values met so far, found again by their bits in an open-addressing table at most half
  // full (255 values in 512 places).
  constexpr size_t kPlaces = 512;
  std::array<uint64_t, kPlaces> Keys{};
  std::array<uint8_t, kPlaces> Code{};
  std::array<bool, kPlaces> Used{};
  int Count = 0;
  for (I = 0; I < N; ++I) {
    const double X = D[I];
    if (X == kPelMissingDouble) {
      P[I] = kPelMissingByte;
      C.Present[kPelMissingByte] = true;
      continue;
    }
    const uint64_t B = BitsOf(X);
    // The top 9 bits of the product give a place 0..511, and collisions move to the next place. At
    // most 255 places are used, so a free place always ends the probe.
    size_t H = static_cast<size_t>((B * 0x9E3779B97F4A7C15ULL) >> 55) & (kPlaces - 1);
    while (Used[H] && Keys[H] != B) H = (H + 1) & (kPlaces - 1);
    if (!Used[H]) {
      // Codes 0..254 are taken once Count reaches 255, so a 256th distinct value fails; Codes then
      // keeps the column as absent.
      if (Count == kPelMissingByte) return false;
      const auto New = static_cast<uint8_t>(Count++);
      Used[H] = true;
      Keys[H] = B;
      Code[H] = New;
      C.Value[New] = X;
      C.Present[New] = true;
    }
    P[I] = Code[H];
  }
  C.Distinct = Count;
  return true;
}

// The codes Present tells, listed once the column is coded.
void ListPresentCodes(TPelCodedColumn& C) {
  // K rises, so PresentCodes comes out ascending.
  C.PresentCodes.reserve(static_cast<size_t>(std::count(C.Present.begin(), C.Present.end(), true)));
  for (size_t K = 0; K < C.Present.size(); ++K)
    if (C.Present[K]) C.PresentCodes.push_back(static_cast<uint8_t>(K));
}

// The most common code and the records of the others, once the column is coded.
void MarkUncommonRecords(TPelCodedColumn& C) {
  std::array<size_t, 256> Count{};
  for (const uint8_t B : C.Codes) ++Count[B];
  // max_element returns the first maximum, so ties go to the lowest code. Codes {4, 4, 7} give
  // Common 4 and a first word of 0b100.
  C.Common = static_cast<uint8_t>(std::max_element(Count.begin(), Count.end()) - Count.begin());
  const size_t N = C.Codes.size();
  C.Uncommon.assign((N + 63) / 64, 0);
  for (size_t R = 0; R < N; ++R) C.Uncommon[R / 64] |= uint64_t(C.Codes[R] != C.Common) << (R % 64);
}

// The two-byte codes of a column's values (code 0 missing); false beyond 65,535 distinct
// values.
bool CodeWideValues(std::span<const double> D, TPelWideCodedColumn& C) {
  const size_t N = D.size();
  C.Codes.resize(N);
  // Code 0 is the missing value, so the values' codes start at 1.
  C.Value.assign(1, kPelMissingDouble);
  std::unordered_map<uint64_t, uint16_t> Index;
  uint64_t LastBits = 0;
  uint16_t LastCode = 0;
  for (size_t I = 0; I < N; ++I) {
    const double X = D[I];
    if (X == kPelMissingDouble) {
      C.Codes[I] = 0;
      continue;
    }
    const uint64_t B = BitsOf(X);
    // LastCode 0 means no value yet, because real codes start at 1. A run of equal values skips
    // the hash lookup, and a missing record between them does not reset the cache.
    if (LastCode == 0 || B != LastBits) {
      auto It = Index.find(B);
      if (It == Index.end()) {
        // Value holds the missing value plus one entry per distinct value. At size 65,536, codes
        // 1..65,535 are used, so one more value would not fit a uint16_t.
        if (C.Value.size() > 65535) return false;
        It = Index.emplace(B, static_cast<uint16_t>(C.Value.size())).first;
        C.Value.push_back(X);
      }
      LastBits = B;
      LastCode = It->second;
    }
    C.Codes[I] = LastCode;
  }
  // The index holds only valid values, so Distinct leaves out the missing code.
  C.Distinct = static_cast<int>(Index.size());
  C.Value.shrink_to_fit();
  return true;
}

}  // namespace

std::shared_ptr<TPelColumnStore> TPelColumnStore::ForFile(const std::string& FileName) {
  struct stat St {};
  // An empty name, a failed stat or anything but a regular file gets an unshared store.
  if (FileName.empty() || ::stat(FileName.c_str(), &St) != 0 || !S_ISREG(St.st_mode))
    return Private();
  // Size and modification time in nanoseconds are part of the identity, so a file rewritten in
  // place gets a new store instead of stale columns.
  const std::string Key = std::to_string(St.st_dev) + "/" + std::to_string(St.st_ino) + "/" +
                          std::to_string(St.st_size) + "/" + std::to_string(St.st_mtim.tv_sec) +
                          "." + std::to_string(St.st_mtim.tv_nsec);
  std::lock_guard<std::mutex> G(GRegistryLock);
  auto& R = Registry();
  // Each call drops the entries of stores already freed, so the registry holds only live stores.
  for (auto It = R.begin(); It != R.end();) It = It->second.expired() ? R.erase(It) : ++It;
  // The map's operator[] inserts an empty weak pointer for a new key, and lock() then returns
  // null.
  if (auto S = R[Key].lock()) return S;
  auto S = std::make_shared<TPelColumnStore>();
  R[Key] = S;
  return S;
}

std::shared_ptr<TPelColumnStore> TPelColumnStore::Private() {
  return std::make_shared<TPelColumnStore>();
}

void TPelColumnStore::SetBudget(size_t Bytes) { GBudget = Bytes; }
size_t TPelColumnStore::Budget() { return GBudget; }
size_t TPelColumnStore::TotalBytes() { return GTotal; }

TPelColumnStore::~TPelColumnStore() { GTotal -= FBytes; }

int64_t TPelColumnStore::Decodes() const {
  std::lock_guard<std::mutex> G(FLock);
  return FDecodes;
}

int64_t TPelColumnStore::MasksMade() const {
  std::lock_guard<std::mutex> G(FLock);
  return FMasks;
}

int64_t TPelColumnStore::ObjectsMade() const {
  std::lock_guard<std::mutex> G(FLock);
  return FObjects;
}

size_t TPelColumnStore::HeldBytes() const {
  std::lock_guard<std::mutex> G(FLock);
  return FBytes;
}

// Called with FLock held, which guards FBytes; a negative Delta cast to size_t wraps, and the
// unsigned atomic add then subtracts it.
void TPelColumnStore::Account(std::ptrdiff_t Delta) {
  FBytes = static_cast<size_t>(static_cast<std::ptrdiff_t>(FBytes) + Delta);
  GTotal += static_cast<size_t>(Delta);
}

// Runs with FLock held, from Get. Each pass scans every entry; pending entries and size-0 entries
// (absent ones) are never dropped. When nothing can go, it returns even if the total is still over
// budget.
void TPelColumnStore::Trim() {
  // Entries that only the store holds go, the least recently used first, until all stores
  // together fit the budget (the budget is common; a store trims its own entries).
  while (GTotal > GBudget) {
    auto Oldest = FEntries.end();
    for (auto It = FEntries.begin(); It != FEntries.end(); ++It) {
      const TEntry& E = It->second;
      // A use count above 1 means a caller still holds the value, so dropping it would free no
      // memory.
      const bool Held = E.Value && E.Value.use_count() > 1;
      if (!Held && !E.Pending && E.Size > 0 &&
          (Oldest == FEntries.end() || E.LastUse < Oldest->second.LastUse))
        Oldest = It;
    }
    if (Oldest == FEntries.end()) return;
    Account(-static_cast<std::ptrdiff_t>(Oldest->second.Size));
    FEntries.erase(Oldest);
  }
}

std::shared_ptr<const void> TPelColumnStore::Get(
    const std::string& Key, const std::function<std::shared_ptr<const void>()>& Make,
    const std::function<size_t(const void*)>& Size) {
  std::unique_lock<std::mutex> G(FLock);
  for (;;) {
    // A first request inserts an empty entry. Every request advances FClock, so LastUse orders
    // entries by their last request.
    TEntry& E = FEntries[Key];
    E.LastUse = ++FClock;
    // An absent entry answers null without being made again.
    if (E.Value || E.Absent) return E.Value;
    if (!E.Pending) break;
    // Someone is making it: wait for that, then look again (a failed making is tried anew).
    const std::shared_ptr<TPending> P = E.Pending;
    // The wait releases the lock. After a failed making the entry has neither value nor Pending,
    // so the loop breaks and this caller makes it.
    P->Ready.wait(G, [&P] { return P->Done; });
  }
  auto P = std::make_shared<TPending>();
  // Pending is set before unlocking, so callers arriving during Make wait instead of making it
  // too.
  FEntries[Key].Pending = P;
  G.unlock();
  std::shared_ptr<const void> V;
  try {
    V = Make();
  } catch (...) {
    G.lock();
    FEntries[Key].Pending.reset();
    P->Done = true;
    P->Ready.notify_all();
    throw;
  }
  G.lock();
  TEntry& E = FEntries[Key];
  E.Pending.reset();
  if (V) {
    E.Value = V;
    // V still holds the value, so its use count stays above 1 and the Trim below cannot drop the
    // entry just made.
    E.Size = Size(V.get());
    Account(static_cast<std::ptrdiff_t>(E.Size));
  } else {
    E.Absent = true;
  }
  P->Done = true;
  P->Ready.notify_all();
  Trim();
  return V;
}

// Runs inside a Make, outside the lock, so it takes FLock only to count the decode.
TPelColumnStore::TDecoded TPelColumnStore::Decode(TPelRecset& Recset, const TPelCol* Col,
                                                  TPelByteColumn* Bytes) {
  TDecoded D;
  if (Bytes) {
    D.AsBytes = Recset.ReadColumnBytesOrDoubles(Col, *Bytes, D.Buffer);
  } else {
    // Every value is written by the decoding: the buffer is not cleared first.
    D.Buffer = std::make_unique_for_overwrite<double[]>(
        static_cast<size_t>(std::max(Recset.RecCount(), 0)));
    Recset.ReadColumnDoublesInto(Col, D.Buffer.get());
  }
  // A negative record count is taken as 0.
  D.Count = static_cast<size_t>(std::max(Recset.RecCount(), 0));
  std::lock_guard<std::mutex> G(FLock);
  ++FDecodes;
  return D;
}

std::shared_ptr<const TPelCodedColumn> TPelColumnStore::Codes(TPelRecset& Recset, int RecsetIndex,
                                                              const TPelCol* Col) {
  if (!Col) return nullptr;
  auto V = Get(
      ColumnKey('c', RecsetIndex, Col),
      [&]() -> std::shared_ptr<const void> {
        auto C = std::make_shared<TPelCodedColumn>();
        // When the column keeps its values as bytes, they go straight into C->Codes; otherwise
        // CodeValues builds the codes from the doubles.
        const TDecoded D = Decode(Recset, Col, &C->Codes);
        if (D.AsBytes)
          CodeByteValues(*C);
        else if (!CodeValues(D.Values(), *C))
          return nullptr;
        // These run only after Codes and Present are final, because both read them.
        ListPresentCodes(*C);
        MarkUncommonRecords(*C);
        return C;
      },
      [](const void* P) { return static_cast<const TPelCodedColumn*>(P)->Bytes(); });
  return std::static_pointer_cast<const TPelCodedColumn>(V);
}

std::shared_ptr<const TPelWideCodedColumn> TPelColumnStore::WideCodes(TPelRecset& Recset,
                                                                      int RecsetIndex,
                                                                      const TPelCol* Col) {
  // Calling Codes first makes the coded entry (or its absent mark) once. A column Codes serves
  // gets null here, so no column is kept in both forms.
  if (!Col || Codes(Recset, RecsetIndex, Col)) return nullptr;
  auto V = Get(
      ColumnKey('w', RecsetIndex, Col),
      [&]() -> std::shared_ptr<const void> {
        const TDecoded D = Decode(Recset, Col);
        auto C = std::make_shared<TPelWideCodedColumn>();
        if (!CodeWideValues(D.Values(), *C)) return nullptr;
        return C;
      },
      [](const void* P) { return static_cast<const TPelWideCodedColumn*>(P)->Bytes(); });
  return std::static_pointer_cast<const TPelWideCodedColumn>(V);
}

std::shared_ptr<const TPelByteColumn> TPelColumnStore::Bytes(TPelRecset& Recset, int RecsetIndex,
                                                             const TPelCol* Col) {
  if (!Col) return nullptr;
  auto V = Get(
      ColumnKey('b', RecsetIndex, Col),
      [&]() -> std::shared_ptr<const void> {
        auto B = std::make_shared<TPelByteColumn>();
        Recset.ReadColumnBytes(Col, *B);
        std::lock_guard<std::mutex> G(FLock);
        ++FDecodes;
        return B;
      },
      [](const void* P) { return static_cast<const TPelByteColumn*>(P)->capacity(); });
  return std::static_pointer_cast<const TPelByteColumn>(V);
}

std::shared_ptr<const TPelDoubleColumn> TPelColumnStore::Doubles(TPelRecset& Recset,
                                                                 int RecsetIndex,
                                                                 const TPelCol* Col) {
  if (!Col) return nullptr;
  auto V = Get(
      ColumnKey('d', RecsetIndex, Col),
      [&]() -> std::shared_ptr<const void> {
        auto D =
            std::make_shared<TPelDoubleColumn>(static_cast<size_t>(std::max(Recset.RecCount(), 0)));
        Recset.ReadColumnDoublesInto(Col, D->data());
        std::lock_guard<std::mutex> G(FLock);
        ++FDecodes;
        return D;
      },
      [](const void* P) {
        return static_cast<const TPelDoubleColumn*>(P)->capacity() * sizeof(double);
      });
  return std::static_pointer_cast<const TPelDoubleColumn>(V);
}

std::shared_ptr<const TPelDoubleColumn> TPelColumnStore::Distinct(TPelRecset& Recset,
                                                                  int RecsetIndex,
                                                                  const TPelCol* Col) {
  if (!Col) return nullptr;
  auto V = Get(
      ColumnKey('u', RecsetIndex, Col),
      [&]() -> std::shared_ptr<const void> {
        auto U = std::make_shared<TPelDoubleColumn>();
        // Codes and Doubles are separate keys, so their Get calls here do not wait on this entry.
        // A coded column lists values by code, skipping 255; codes {3, 3, 255, 1} push Value[1]
        // and Value[3], which sort and unique then order.
        if (auto C = Codes(Recset, RecsetIndex, Col)) {
          // The dictionary holds the values: only the codes some record has count.
          std::array<bool, 256> Used{};
          for (uint8_t B : C->Codes) Used[B] = true;
          for (int B = 0; B < 255; ++B)
            if (Used[static_cast<size_t>(B)]) U->push_back(C->Value[static_cast<size_t>(B)]);
        } else {
          auto D = Doubles(Recset, RecsetIndex, Col);
          for (double X : *D)
            if (X != kPelMissingDouble) U->push_back(X);
        }
        std::sort(U->begin(), U->end());
        U->erase(std::unique(U->begin(), U->end()), U->end());
        U->shrink_to_fit();
        return U;
      },
      [](const void* P) {
        return static_cast<const TPelDoubleColumn*>(P)->capacity() * sizeof(double);
      });
  return std::static_pointer_cast<const TPelDoubleColumn>(V);
}

std::shared_ptr<const TPelDoubleColumn> TPelColumnStore::Shared(
    const std::string& Key, const std::function<TPelDoubleColumn()>& Make) {
  auto V = Get(
      "s" + Key,
      [&]() -> std::shared_ptr<const void> {
        return std::make_shared<const TPelDoubleColumn>(Make());
      },
      [](const void* P) {
        return static_cast<const TPelDoubleColumn*>(P)->capacity() * sizeof(double);
      });
  return std::static_pointer_cast<const TPelDoubleColumn>(V);
}

std::shared_ptr<const TPelByteColumn> TPelColumnStore::MissingBytes(size_t Records) {
  auto V = Get(
      "n" + std::to_string(Records),
      [&]() -> std::shared_ptr<const void> {
        return std::make_shared<const TPelByteColumn>(Records, kPelMissingByte);
      },
      [](const void* P) { return static_cast<const TPelByteColumn*>(P)->capacity(); });
  return std::static_pointer_cast<const TPelByteColumn>(V);
}

std::shared_ptr<const TPelByteColumn> TPelColumnStore::Mask(
    const std::string& Key, const std::function<TPelByteColumn()>& Make) {
  auto V = Get(
      "m" + Key,
      [&]() -> std::shared_ptr<const void> {
        auto M = std::make_shared<const TPelByteColumn>(Make());
        std::lock_guard<std::mutex> G(FLock);
        ++FMasks;
        return M;
      },
      [](const void* P) { return static_cast<const TPelByteColumn*>(P)->capacity(); });
  return std::static_pointer_cast<const TPelByteColumn>(V);
}

}  // namespace quin
