#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SidebarCore/CommandResult.hpp"

using sidebar::CommandResult;

namespace {

TEST(CommandResult, IdNamesTheKindAndWhatTheRowOpens) {
  struct Case {
    CommandResult result;
    std::string id;
  };
  for (const auto& c : std::vector<Case>{
           {{CommandResult::Kind::tab("N1", "Work"), "Docs", "https://docs.example/"}, "tab:N1"},
           {{CommandResult::Kind::tab("N2"), "Untitled", ""}, "tab:N2"},
           {{CommandResult::Kind::url(), "example.com/a", "https://example.com/a"}, "url:https://example.com/a"},
           {{CommandResult::Kind::search(), "Search", "https://search.example/?q=a"},
            "search:https://search.example/?q=a"},
       }) {
    EXPECT_EQ(c.result.id(), c.id);
  }
}

TEST(CommandResult, KindsCompareByCaseAndPayload) {
  using Kind = CommandResult::Kind;
  EXPECT_EQ(Kind::tab("a", "S"), Kind::tab("a", "S"));
  EXPECT_NE(Kind::tab("a", "S"), Kind::tab("a"));
  EXPECT_NE(Kind::tab("a"), Kind::tab("b"));
  EXPECT_NE(Kind::url(), Kind::search());
  EXPECT_EQ(Kind::tab("a", "S").asTab()->space, "S");
  EXPECT_EQ(Kind::url().asTab(), nullptr);
  EXPECT_TRUE(Kind::search().isSearch());
  EXPECT_FALSE(Kind::search().isUrl());
}

}  // namespace
