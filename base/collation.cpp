#include "base/collation.h"

#include <unicode/ucol.h>
#include <unicode/ustring.h>
#include <unicode/uvernum.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/dynlib.h"
#include "base/text.h"

namespace quin {

namespace {

// ICU is loaded at the first collator, not when the program starts: its libraries cost every
// start about 0.4 ms of system and 0.6 ms of processor time in loading and relocating, and
// only sorting labels alphabetically needs them. ICU's functions carry its version in their
// names (ucol_open is ucol_open_72): the header's names, made strings, are the ones to find.
#define QUIN_ICU_NAME2(Name) #Name
#define QUIN_ICU_NAME(Name) QUIN_ICU_NAME2(Name)

struct TIcu {
  bool Loaded = false;
  decltype(&ucol_open) Open = nullptr;
  decltype(&ucol_close) Close = nullptr;
  decltype(&ucol_setStrength) SetStrength = nullptr;
  decltype(&ucol_strcollUTF8) CollUtf8 = nullptr;
  decltype(&ucol_getSortKey) GetSortKey = nullptr;
  decltype(&u_strFromUTF8) FromUtf8 = nullptr;
};

const TIcu& Icu() {
  static const TIcu Api = [] {
    TIcu A;
    // The collation library brings the common one it needs; the lookups search both.
    void* L = OpenLibrary("libicui18n.so." U_ICU_VERSION_SHORT);
    if (!L) return A;
    A.Loaded = LibrarySymbol(L, QUIN_ICU_NAME(ucol_open), A.Open) &&
               LibrarySymbol(L, QUIN_ICU_NAME(ucol_close), A.Close) &&
               LibrarySymbol(L, QUIN_ICU_NAME(ucol_setStrength), A.SetStrength) &&
               LibrarySymbol(L, QUIN_ICU_NAME(ucol_strcollUTF8), A.CollUtf8) &&
               LibrarySymbol(L, QUIN_ICU_NAME(ucol_getSortKey), A.GetSortKey) &&
               LibrarySymbol(L, QUIN_ICU_NAME(u_strFromUTF8), A.FromUtf8);
    return A;
  }();
  return Api;
}

// ICU counts in int32_t: a longer text compares by its first 2 GiB.
int32_t IcuLength(size_t N) { return static_cast<int32_t>(std::min<size_t>(N, INT32_MAX)); }

}  // namespace

struct TOrvCollator::TImpl {
  // Null when ICU offers no collator: texts then compare by their lower-cased bytes.
  UCollator* Collator = nullptr;
  ~TImpl() {
    if (Collator) Icu().Close(Collator);
  }
};

TOrvCollator::TOrvCollator(std::string_view Lang) : F(std::make_unique<TImpl>()) {
  const TIcu& I = Icu();
  if (!I.Loaded) return;
  UErrorCode Status = U_ZERO_ERROR;
  F->Collator = I.Open(SameText(Lang, "enu") ? "en_US" : "pl_PL", &Status);
  if (U_FAILURE(Status)) {
    if (F->Collator) I.Close(F->Collator);
    F->Collator = nullptr;
    return;
  }
  // Letters and accents count, case does not.
  I.SetStrength(F->Collator, UCOL_SECONDARY);
}

TOrvCollator::~TOrvCollator() = default;

int TOrvCollator::Compare(std::string_view A, std::string_view B) const {
  if (!F->Collator) return CompareText(A, B);
  const std::string UA = Cp1250ToUtf8(A), UB = Cp1250ToUtf8(B);
  UErrorCode Status = U_ZERO_ERROR;
  const UCollationResult R = Icu().CollUtf8(F->Collator, UA.data(), IcuLength(UA.size()), UB.data(),
                                            IcuLength(UB.size()), &Status);
  return U_FAILURE(Status) ? CompareText(A, B) : static_cast<int>(R);
}

std::string TOrvCollator::SortKey(std::string_view Text) const {
  if (!F->Collator) return LowerCase(Text);
  const TIcu& I = Icu();
  // The text in UTF-16, which the sort key is made from: at most one unit per UTF-8 byte.
  const std::string Utf8 = Cp1250ToUtf8(Text);
  std::vector<UChar> U(Utf8.size() + 1);
  int32_t Units = 0;
  UErrorCode Status = U_ZERO_ERROR;
  I.FromUtf8(U.data(), IcuLength(U.size()), &Units, Utf8.data(), IcuLength(Utf8.size()), &Status);
  if (U_FAILURE(Status)) return LowerCase(Text);
  std::string Key(static_cast<size_t>(Units) * 4 + 16, '\0');
  int32_t N = I.GetSortKey(F->Collator, U.data(), Units, reinterpret_cast<uint8_t*>(Key.data()),
                           IcuLength(Key.size()));
  if (N > static_cast<int32_t>(Key.size())) {
    Key.resize(N);
    N = I.GetSortKey(F->Collator, U.data(), Units, reinterpret_cast<uint8_t*>(Key.data()), N);
  }
  // The key ends with a zero byte, which would not change the order.
  Key.resize(N > 0 ? N - 1 : 0);
  return Key;
}

}  // namespace quin
