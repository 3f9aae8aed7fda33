/*
 * Checks that ProfileIdentity::from accepts a UUID only in its lower-case, dashed form and keeps
 * the text unchanged.
 */
#include "SidebarCore/ProfileIdentity.hpp"

#include <gtest/gtest.h>

#include <string>

namespace sidebar {
namespace {

struct TextCase {
  const char* what;
  std::string text;
  bool usable;
};

TEST(ProfileIdentityTest, TakesOnlyALowerCaseUuid) {
  // Several refused texts are 36 characters long, just like a good one: the undashed case is 32
  // digits padded with 0000, and the line feed replaces one digit. Length alone therefore cannot
  // decide; each position has to hold the right kind of character.
  const TextCase cases[] = {
      {"a lower-case UUID", "0f8fad5b-d9cb-469f-a165-70867728950e", true},
      {"all digits", "00000000-0000-4000-8000-000000000000", true},
      {"empty", "", false},
      {"no UUID at all", "NOT-AN-IDENTITY", false},
      {"upper case", "0F8FAD5B-D9CB-469F-A165-70867728950E", false},
      {"a blank after it", "0f8fad5b-d9cb-469f-a165-70867728950e ", false},
      {"one digit short", "0f8fad5b-d9cb-469f-a165-70867728950", false},
      {"without dashes", "0f8fad5bd9cb469fa16570867728950e0000", false},
      {"a dash out of place", "0f8fad5b-d9cb4-69f-a165-70867728950e", false},
      {"a letter beyond f", "0f8fad5b-d9cb-469f-a165-70867728950g", false},
      {"a line feed", "0f8fad5b-d9cb-469f-a165-7086772895\n0", false},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<ProfileIdentity> identity = ProfileIdentity::from(c.text);
    EXPECT_EQ(identity.has_value(), c.usable);
    if (identity) {
      EXPECT_EQ(identity->text(), c.text);
    }
  }
}

}  // namespace
}  // namespace sidebar
