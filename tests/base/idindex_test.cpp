// Numbers of items found by their hashes, the items kept by the caller.
#include "base/idindex.h"

#include <gtest/gtest.h>

#include <string>

namespace quin {
namespace {

// Items found again across the index's growth, with hashes told apart and with every item of
// one hash (each then told by the caller's comparison alone); an item made once only.
TEST(IdIndex, FindsEachItemByItsHashAndTheCallersComparison) {
  for (const bool OneHash : {false, true}) {
    TIdIndex Index;
    std::vector<std::string> Items;
    int Made = 0;
    auto Intern = [&](const std::string& S) {
      const size_t Hash = OneHash ? 42 : std::hash<std::string>()(S);
      return Index.FindOrAdd(
          Hash, [&](uint32_t Id) { return Items[Id] == S; },
          [&] {
            ++Made;
            Items.push_back(S);
            return static_cast<uint32_t>(Items.size() - 1);
          });
    };
    for (int I = 0; I < 300; ++I) EXPECT_EQ(Intern("item " + std::to_string(I)), I) << OneHash;
    for (int I = 299; I >= 0; --I) EXPECT_EQ(Intern("item " + std::to_string(I)), I) << OneHash;
    EXPECT_EQ(Made, 300);
    EXPECT_EQ(Intern("another"), 300u);
  }
}

}  // namespace
}  // namespace quin
