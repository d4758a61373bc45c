/*
 * Checks the collator in two ways. For pairs of words in each language, the sign of Compare in
 * both directions, and of comparing their SortKey results, must equal the expected order. In a
 * fresh process, the ICU i18n library must be absent from the process's mappings until a collator
 * is made and used.
 */
#include "base/collation.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "base/text.h"

namespace quin {
namespace {

// Whether a shared library whose file name holds Part is loaded in this process.
bool Loaded(const std::string& Part) {
  // Each line of /proc/self/maps names a mapped file, so a substring match finds a loaded library.
  std::ifstream Maps("/proc/self/maps");
  for (std::string Line; std::getline(Maps, Line);)
    if (Line.find(Part) != std::string::npos) return true;
  return false;
}

// Compare and string::compare promise only a sign, so results are reduced to -1, 0 or 1 before
// they are checked.
int Sign(int X) { return (X > 0) - (X < 0); }

TEST(Collation, CompareAndSortKeysAgreeOnEachLanguagesOrder) {
  struct TCase {
    const char* Lang;
    const char* A;  // UTF-8
    const char* B;
    int Order;
  } Cases[] = {
      {"plk", "a", "ą", -1},          {"plk", "ą", "b", -1},       {"plk", "lody", "Łódź", -1},
      {"plk", "źle", "żaba", -1},     {"plk", "Zebra", "źle", -1}, {"plk", "ABC", "abc", 0},
      {"enu", "apple", "Banana", -1}, {"enu", "b", "B", 0},        {"plk", "", "a", -1},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::string(C.Lang) + " " + C.A + " " + C.B);
    const TOrvCollator Collator(C.Lang);
    const std::string A = Cp1250(C.A), B = Cp1250(C.B);
    EXPECT_EQ(Sign(Collator.Compare(A, B)), C.Order);
    EXPECT_EQ(Sign(Collator.Compare(B, A)), -C.Order);
    EXPECT_EQ(Sign(Collator.SortKey(A).compare(Collator.SortKey(B))), C.Order);
  }
}

// ICU is loaded by the first collator, not at the program's start.
TEST(CollationDeathTest, TheLibraryIsLoadedAtTheFirstCollator) {
  // The threadsafe style runs the test program anew for the child, so no collator made by earlier
  // tests has already loaded ICU there.
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process
  EXPECT_EXIT(
      {
        const bool Before = Loaded("libicui18n");
        const TOrvCollator Collator("plk");
        const bool Sorted = !Collator.SortKey("a").empty();
        _exit(!Before && Sorted && Loaded("libicui18n") ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace quin
