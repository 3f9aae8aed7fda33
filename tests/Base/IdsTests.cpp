/*
 * Checks the making and validating of UUID strings. newId draws from a random source unless a
 * ScopedIdGenerator is alive; such generators nest, and each gives way to the one before it when
 * it ends. The validators are strict about length, hyphens and letter case.
 */
#include "Base/Ids.hpp"

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(Ids, RandomIdsAreDistinctUpperCaseVersion4UUIDs) {
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    auto id = base::newId();
    ASSERT_TRUE(base::isUpperUUID(id)) << id;
    EXPECT_EQ(id[14], '4') << id;                                // version
    EXPECT_NE(std::string("89AB").find(id[19]), std::string::npos) << id;  // variant
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 1000u);
}

TEST(Ids, AScopedGeneratorReplacesTheRandomSourceUntilItEnds) {
  {
    base::ScopedIdGenerator counting(base::countingIds());
    EXPECT_EQ(base::newId(), "00000000-0000-4000-8000-000000000001");
    {
      base::ScopedIdGenerator fixed([] { return std::string("FIXED"); });
      EXPECT_EQ(base::newId(), "FIXED");
    }
    // The outer generator goes on with 2: the nested one hid it without using up a number.
    EXPECT_EQ(base::newId(), "00000000-0000-4000-8000-000000000002");
  }
  // The counter would have given 3 next, so a different id shows that the random source is back.
  EXPECT_NE(base::newId(), "00000000-0000-4000-8000-000000000003");
  auto large = base::countingIds(0xABCDEF123456);
  // The argument is itself the first id handed out, written in the 12 digits of the last group.
  EXPECT_EQ(large(), "00000000-0000-4000-8000-ABCDEF123456");
}

TEST(Ids, VersionAndVariantBitsAreSetWhateverTheBytes) {
  std::array<std::uint8_t, 16> ones;
  ones.fill(0xFF);
  // Only two digits differ from F. The version digit becomes 4, and the variant keeps its low two
  // bits while the top two become 10, so 1111 turns into 1011, which is B.
  EXPECT_EQ(base::uuidFromBytes(ones), "FFFFFFFF-FFFF-4FFF-BFFF-FFFFFFFFFFFF");
}

TEST(Ids, ValidatorsAcceptOnlyTheHyphenatedFormInTheirCase) {
  struct Case {
    const char* text;
    bool upper, lower;
  };
  const Case cases[] = {
      {"0F8E3C2A-5B1D-4E7F-9A3B-C4D5E6F70812", true, false},
      {"0f8e3c2a-5b1d-4e7f-9a3b-c4d5e6f70812", false, true},
      {"01234567-8901-2345-6789-012345678901", true, true},   // digits only: either case
      {"0F8E3C2A-5b1d-4E7F-9A3B-C4D5E6F70812", false, false},  // mixed case
      {"0F8E3C2A5B1D4E7F9A3BC4D5E6F70812", false, false},      // no hyphens
      {"0F8E3C2A-5B1D-4E7F-9A3B-C4D5E6F7081", false, false},   // short
      {"0F8E3C2A-5B1D-4E7F-9A3B-C4D5E6F708123", false, false}, // long
      {"0F8E3C2A-5B1D-4E7F-9A3B_C4D5E6F70812", false, false},  // wrong separator
      {"GF8E3C2A-5B1D-4E7F-9A3B-C4D5E6F70812", false, false},  // not hexadecimal
      {"{f8e3c2a-5b1d-4e7f-9a3b-c4d5e6f7081}", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base::isUpperUUID(c.text), c.upper) << c.text;
    EXPECT_EQ(base::isLowerUUID(c.text), c.lower) << c.text;
  }
}

}  // namespace
