/*
 * Checks how text becomes log output: a table drives base::escapeControl directly, while a
 * ScopedLogCapture collects what base::logLine emits, so the prefix and the escaping are seen
 * together.
 */
#include "Base/Log.hpp"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;

TEST(Log, EscapeControlKeepsTextOnOneLineAndLeavesTheRestAlone) {
  struct Case {
    std::string text, escaped;
  };
  // The nul row passes its length, 9, because a plain literal would end at the embedded nul. In
  // the C1 row the literal is split so that the 2 is not read as part of the hex escape.
  const Case cases[] = {
      {"plain text", "plain text"},
      {"two\nlines\r\n", "two\\nlines\\r\\n"},
      {"tab\there", "tab\\there"},
      {std::string("nul\0bell\a", 9), "nul\\x00bell\\x07"},
      {"\x1b[31mred\x7f", "\\x1B[31mred\\x7F"},
      {"csi \xc2\x9b" "2J", "csi \\u009B2J"},           // a C1 control in UTF-8
      {"caf\xc3\xa9 \xf0\x9f\x98\x80 \xc2\xa0", "caf\xc3\xa9 \xf0\x9f\x98\x80 \xc2\xa0"},
      {"back\\slash", "back\\slash"},
      {"\xc2", "\xc2"},                                   // cut-off sequence kept
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base::escapeControl(c.text), c.escaped) << c.text;
    // Holds because a backslash is left alone: the output is itself plain text.
    EXPECT_EQ(base::escapeControl(c.escaped), c.escaped) << "escaping twice changes nothing";
  }
}

TEST(Log, EachEventIsOneLineWithTheCallersPrefix) {
  std::vector<std::string> lines;
  base::ScopedLogCapture capture([&](std::string_view line) { lines.emplace_back(line); });
  base::logLine("save failed: disk full");
  base::logLine(base::testLogPrefix, "page from peer: a\nSidebar: forged");
  EXPECT_THAT(lines, ElementsAre("Sidebar: save failed: disk full",
                                 "Sidebar test: page from peer: a\\nSidebar: forged"));
}

}  // namespace
