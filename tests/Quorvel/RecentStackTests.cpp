/*
 * Puts a stack of file cards in a test window and checks what it shows and does: order, count,
 * hover colour, clicks, names and dates. The fixture fixes the clock, records the paths that are
 * opened and finds cards by their label, the file's name. Hover and edges are judged by pixels
 * from a fresh rendering, so a test moves the pointer first and reads colours after. One test
 * swaps in a recording text engine, and another scans real folders that are missing or locked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Base/Clock.hpp"
#include "Quorvel/RecentStack.hpp"
#include "Quorvel/ViewEnvironment.hpp"
#include "UI/FixedTextEngine.hpp"
#include "UI/PangoTextEngine.hpp"
#include "Support/TempFolder.hpp"
#include "UI/TestHost.hpp"
#include "ViewSupport.hpp"

using app::RecentStack;
using app::RecentFiles::File;
using ui::Color;

namespace {

const base::Date kNow{800000000};

std::vector<File> files(int count) {
  std::vector<File> out;
  for (int i = 0; i < count; ++i) {
    // File i is i + 1 hours old, so the list runs newest first: file0 reads "1 hour ago" and file3
    // "4 hours ago".
    out.push_back(File{"/home/ada/Downloads/file" + std::to_string(i) + ".pdf", kNow.plus(-3600.0 * (i + 1))});
  }
  return out;
}

struct Fixture {
  explicit Fixture(std::vector<File> shown, ui::TextEngine* text = nullptr)
      : host(ui::View(RecentStack{std::move(shown), theme})
                 .environment<app::ClockKey>(&clock)
                 .environment<app::OpenFileKey>([this](const std::string& path) { opened.push_back(path); }),
             {257, 240}, {.text = text}) {}

  // These come before host on purpose: members are built in this order, and host's view uses the
  // theme, the clock and the list of opened paths.
  app::Theme theme = app::Theme::light();
  base::ManualClock clock{kNow};
  std::vector<std::string> opened;
  ui::TestHost host;

  // Where only a card's background shows: inside its trailing edge.
  base::Point edgeOf(const std::string& name) {
    const base::Rect r = host.frameOfLabel(name);
    return {r.maxX() - 3, r.midY()};
  }
  Color colourAt(base::Point p) {
    // Rendered anew at each call, so the colour reflects the pointer's latest move.
    ui::Bitmap image = host.render(theme.top);
    return image.pixel(static_cast<int>(p.x), static_cast<int>(p.y));
  }
};

}  // namespace

TEST(RecentStack, ShowsTheFirstFourFilesAsCardsNewestAtTheTop) {
  Fixture f(files(6));
  double y = 0;
  for (int i = 0; i < 4; ++i) {
    const std::string name = "file" + std::to_string(i) + ".pdf";
    const base::Rect card = f.host.frameOfLabel(name);
    EXPECT_EQ(card.size, (base::Size{241, 48})) << name;
    // y is the bottom of the card above; the slack of one lets cards touch but not visibly
    // overlap.
    EXPECT_GT(card.minY(), y - 1) << name;
    y = card.maxY();
    EXPECT_EQ(f.host.findLabel(name)->help(), name);
  }
  EXPECT_EQ(f.host.findLabel("file4.pdf"), nullptr);
  EXPECT_NE(f.host.findText("1 hour ago"), nullptr);
  EXPECT_NE(f.host.findText("4 hours ago"), nullptr);
}

TEST(RecentStack, PassingFromOneCardToTheNextLightsOnlyTheSecond) {
  Fixture f(files(2));
  const base::Point first = f.edgeOf("file0.pdf");
  const base::Point second = f.edgeOf("file1.pdf");
  EXPECT_COLOR_NEAR(f.colourAt(first), f.theme.top, "first, before");
  f.host.moveTo(first);
  EXPECT_COLOR_NEAR(f.colourAt(first), viewsupport::composite(f.theme.hover, 1, f.theme.top), "first, hovered");
  f.host.moveTo(second);
  EXPECT_COLOR_NEAR(f.colourAt(first), f.theme.top, "first, after");
  EXPECT_COLOR_NEAR(f.colourAt(second), viewsupport::composite(f.theme.hover, 1, f.theme.top), "second");
  f.host.leaveWindow();
  EXPECT_COLOR_NEAR(f.colourAt(second), f.theme.top, "second, after leaving");
}

TEST(RecentStack, AClickOpensTheCardsFile) {
  Fixture f(files(3));
  // The click lands near the card's edge, away from its name, so the whole card has to answer.
  f.host.click(f.edgeOf("file1.pdf"));
  EXPECT_EQ(f.opened, (std::vector<std::string>{"/home/ada/Downloads/file1.pdf"}));
}

TEST(RecentStack, NamesAreShownAsPlainTextWithControlCharactersReplaced) {
  const std::string odd = "<b>bold<i> &amp;\x01\n.txt";
  Fixture f({File{"/d/" + odd, kNow}});
  // Tags and entities must stay as typed, since the name is text and not markup; the two control
  // characters each become one U+FFFD.
  EXPECT_EQ(RecentStack::displayName(odd), "<b>bold<i> &amp;\uFFFD\uFFFD.txt");
  EXPECT_NE(f.host.findText("<b>bold<i> &amp;\uFFFD\uFFFD.txt"), nullptr);
  // U+0085 is a control character of two bytes in UTF-8 and gives one mark, while the accented e,
  // also two bytes, is kept.
  EXPECT_EQ(RecentStack::displayName("caf\u00e9 \u0085x"), "caf\u00e9 \uFFFDx");
  EXPECT_EQ(RecentStack::displayName("\xE2\x82"), "\xE2\x82");  // a cut sequence is left to the text engine
}

TEST(RecentStack, ALongNameIsCutInTheMiddleSoItsExtensionShows) {
  // Keeps what the cards ask the text engine to draw.
  struct Recording final : ui::TextEngine {
    ui::FixedTextEngine fixed;
    std::vector<std::pair<std::string, std::u32string>> shown;
    ui::TextMetrics measure(const ui::TextRequest& request) override { return fixed.measure(request); }
    void draw(cairo_t* cr, const ui::TextRequest& request, base::Point origin) override {
      // The request carries the full name and the fixed engine gives the line after cutting, so
      // the pair tells which card a shortened line belongs to.
      for (const std::u32string& line : fixed.lines(request)) shown.emplace_back(std::string(request.text), line);
      fixed.draw(cr, request, origin);
    }
  } text;
  const std::string name = "quarterly-planning-notes-and-everything-left-to-do-2026.pdf";
  Fixture f({File{"/d/" + name, kNow}, File{"/d/notes.pdf", kNow.plus(-60)}}, &text);
  f.host.render(f.theme.top);
  std::u32string longLine;
  std::u32string shortLine;
  for (const auto& [source, line] : text.shown) {
    if (source == name) longLine = line;
    if (source == "notes.pdf") shortLine = line;
  }
  EXPECT_EQ(longLine.substr(0, 9), U"quarterly");
  EXPECT_NE(longLine.find(U'\u2026'), std::u32string::npos);
  EXPECT_EQ(longLine.substr(longLine.size() - 8), U"2026.pdf");
  EXPECT_EQ(shortLine, U"notes.pdf");
}

TEST(RecentStack, AMissingOrUnlistableDownloadsFolderShowsAnEmptyStack) {
  testsupport::TempFolder root;
  std::filesystem::create_directories(root / "Locked");
  // The file has to be written before the folder is locked; with it there, an empty result can't
  // come from an empty folder.
  std::ofstream(root / "Locked" / "secret.pdf") << "x";
  ::chmod((root / "Locked").c_str(), 0);
  for (const std::filesystem::path& folder : {root / "Missing", root / "Locked"}) {
    const auto scanned = app::RecentFiles::load({folder, root / "Screenshots"}, false, {root / "Screenshots"});
    if (::geteuid() != 0) {  // the superuser lists any folder
      EXPECT_TRUE(scanned.empty()) << folder;
    }
    // The superuser can list the locked folder, so the view is then given an empty list and its
    // empty look is still checked.
    Fixture f(::geteuid() != 0 ? scanned : std::vector<File>{});
    EXPECT_TRUE(f.host.findAll([](const ui::Node& n) { return !n.accessibilityLabel().empty(); }).empty());
  }
  ::chmod((root / "Locked").c_str(), 0700);
}

TEST(RecentStack, DrawsCardsWithThumbnailsNamesAndDates) {
  ui::PangoTextEngine text;
  Fixture f(files(4), &text);
  f.host.moveTo(f.edgeOf("file2.pdf"));
  ASSERT_TRUE(f.host.writePng(viewsupport::pngPath("recent-stack.png"), f.theme.top).ok());
  const base::Rect card = f.host.frameOfLabel("file2.pdf");
  EXPECT_COLOR_NEAR(f.colourAt({card.maxX() - 2, card.midY()}), viewsupport::composite(f.theme.hover, 1, f.theme.top), "the lit card edge");
  EXPECT_COLOR_NEAR(f.colourAt({card.maxX() + 2, card.midY()}), f.theme.top, "outside the card");
  // Thumbnails share one label across the cards; the one wanted has its centre inside this card.
  const base::Rect thumb = f.host.findAll([&](const ui::Node& n) {
                                   return n.accessibilityLabel() == "Thumbnail" && card.contains(n.frame().center());
                                 })
                               .front()
                               ->frame();
  EXPECT_EQ(thumb.size, (base::Size{40, 40}));
  EXPECT_EQ(thumb.minX(), card.minX() + 4);
}
