/*
 * Tests the stack of recent files in two settings. Fixture hosts the view alone, for layout,
 * hover, clicks and drawing, while DragOut puts it in a real sidebar window on a fake window
 * system, so that a card can be dragged to another program. Both pin the clock to one moment,
 * which keeps the relative dates stable, and both log opened paths. Files on disk are made in
 * temporary folders where the outcome depends on whether they exist or can be read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Base/Clock.hpp"
#include "Base/RunLoop.hpp"
#include "Platform/FakeWindowSystem.hpp"
#include "Quorvel/Sidebar/RecentStack.hpp"
#include "Quorvel/Windows/ViewEnvironment.hpp"
#include "Quorvel/Windows/WindowHost.hpp"
#include "UI/FixedTextEngine.hpp"
#include "UI/PangoTextEngine.hpp"
#include "Support/TempFolder.hpp"
#include "UI/TestHost.hpp"
#include "Quorvel/ActionsSupport.hpp"
#include "Quorvel/ViewSupport.hpp"

using app::RecentStack;
using app::RecentFiles::File;
using ui::Color;

namespace {

const base::Date kNow{800000000};

std::vector<File> files(int count) {
  std::vector<File> out;
  for (int i = 0; i < count; ++i) {
    // File i is i + 1 hours old, so the list runs newest first: file0 is one hour old and file3
    // four.
    out.push_back(File{"/home/ada/Downloads/file" + std::to_string(i) + ".pdf", kNow.plus(-3600.0 * (i + 1))});
  }
  return out;
}

struct Fixture {
  // The host is declared last because its initialiser reads `theme` and takes the address of
  // `clock`. Members are built in declaration order, whatever order an initialiser list has, so
  // moving it up would use them before they exist.
  explicit Fixture(std::vector<File> shown, ui::TextEngine* text = nullptr)
      : host(ui::View(RecentStack{std::move(shown), theme, [this](const std::string& path) { opened.push_back(path); }})
                 .environment<app::ClockKey>(&clock),
             {257, 240}, {.text = text}) {}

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
    // Each card may start no more than a point above the end of the one before, which proves the
    // order from top to bottom without fixing the gap.
    EXPECT_GT(card.minY(), y - 1) << name;
    y = card.maxY();
    EXPECT_EQ(f.host.findLabel(name)->help(), name);
  }
  EXPECT_EQ(f.host.findLabel("file4.pdf"), nullptr);
  // These are the ages of the first and the last card shown, file0 and file3.
  EXPECT_NE(f.host.findText("1 hour ago"), nullptr);
  EXPECT_NE(f.host.findText("4 hours ago"), nullptr);
}

TEST(RecentStack, PassingFromOneCardToTheNextLightsOnlyTheSecond) {
  Fixture f(files(2));
  const base::Point first = f.edgeOf("file0.pdf");
  const base::Point second = f.edgeOf("file1.pdf");
  EXPECT_COLOR_NEAR(f.colourAt(first), f.theme.top, "first, before");
  f.host.moveTo(first);
  // The expected colour is the theme's hover colour laid over the background at full opacity,
  // since the hover colour may itself be translucent.
  EXPECT_COLOR_NEAR(f.colourAt(first), viewsupport::composite(f.theme.hover, 1, f.theme.top), "first, hovered");
  f.host.moveTo(second);
  EXPECT_COLOR_NEAR(f.colourAt(first), f.theme.top, "first, after");
  EXPECT_COLOR_NEAR(f.colourAt(second), viewsupport::composite(f.theme.hover, 1, f.theme.top), "second");
  f.host.leaveWindow();
  // Unlike a move to the next card, leaving the window lights nothing else, so the last card must
  // go dark by itself.
  EXPECT_COLOR_NEAR(f.colourAt(second), f.theme.top, "second, after leaving");
}

TEST(RecentStack, AClickOpensTheCardsFile) {
  Fixture f(files(3));
  f.host.click(f.edgeOf("file1.pdf"));
  EXPECT_EQ(f.opened, (std::vector<std::string>{"/home/ada/Downloads/file1.pdf"}));
}

TEST(RecentStack, NamesAreShownAsPlainTextWithControlCharactersReplaced) {
  // The tags and the entity must come out literally, not as markup. The name has no slash, which
  // would end a path component and shorten it.
  const std::string odd = "<b>bold<i> &amp;\x01\n.txt";
  Fixture f({File{"/d/" + odd, kNow}});
  EXPECT_EQ(RecentStack::displayName(odd), "<b>bold<i> &amp;\uFFFD\uFFFD.txt");
  EXPECT_NE(f.host.findText("<b>bold<i> &amp;\uFFFD\uFFFD.txt"), nullptr);
  // U+0085 is a control character beyond ASCII. It takes two bytes in UTF-8 but becomes a single
  // replacement character, while the é before it stays.
  EXPECT_EQ(RecentStack::displayName("caf\u00e9 \u0085x"), "caf\u00e9 \uFFFDx");
  EXPECT_EQ(RecentStack::displayName("\xE2\x82"), "\xE2\x82");  // a cut sequence is left to the text engine
}

TEST(RecentStack, ALongNameIsCutInTheMiddleSoItsExtensionShows) {
  // Keeps what the cards ask the text engine to draw.
  struct Recording final : ui::TextEngine {
    // Layout is left to the fixed engine, so recording changes nothing about what is measured or
    // drawn.
    ui::FixedTextEngine fixed;
    std::vector<std::pair<std::string, std::u32string>> shown;
    ui::TextMetrics measure(const ui::TextRequest& request) override { return fixed.measure(request); }
    void draw(cairo_t* cr, const ui::TextRequest& request, base::Point origin) override {
      // Pairs the full text of the request with each line as laid out, so a shortened line can
      // still be traced to the name it came from.
      for (const std::u32string& line : fixed.lines(request)) shown.emplace_back(std::string(request.text), line);
      fixed.draw(cr, request, origin);
    }
  } text;
  const std::string name = "quarterly-planning-notes-and-everything-left-to-do-2026.pdf";
  Fixture f({File{"/d/" + name, kNow}, File{"/d/notes.pdf", kNow.plus(-60)}}, &text);
  // The lines are recorded in `draw`, so the stack has to be rendered before they are looked up.
  f.host.render(f.theme.top);
  std::u32string longLine;
  std::u32string shortLine;
  for (const auto& [source, line] : text.shown) {
    if (source == name) longLine = line;
    if (source == "notes.pdf") shortLine = line;
  }
  EXPECT_EQ(longLine.substr(0, 9), U"quarterly");
  // The ellipsis must stand between the kept start and the kept end; the short name below has
  // none.
  EXPECT_NE(longLine.find(U'\u2026'), std::u32string::npos);
  EXPECT_EQ(longLine.substr(longLine.size() - 8), U"2026.pdf");
  EXPECT_EQ(shortLine, U"notes.pdf");
}

TEST(RecentStack, AMissingOrUnlistableDownloadsFolderShowsAnEmptyStack) {
  testsupport::TempFolder root;
  std::filesystem::create_directories(root / "Locked");
  // The file makes an empty result mean that the folder could not be listed, not that it had
  // nothing in it. It has to be written before the mode is cleared, as an ordinary user cannot
  // create files in the folder afterwards.
  std::ofstream(root / "Locked" / "secret.pdf") << "x";
  ::chmod((root / "Locked").c_str(), 0);
  for (const std::filesystem::path& folder : {root / "Missing", root / "Locked"}) {
    const auto scanned = app::RecentFiles::load({folder, root / "Screenshots"}, false, {root / "Screenshots"});
    if (::geteuid() != 0) {  // the superuser lists any folder
      EXPECT_TRUE(scanned.empty()) << folder;
    }
    // The superuser's scan may have found the file, so the view is then given an empty list and
    // only its drawing of nothing is tested.
    Fixture f(::geteuid() != 0 ? scanned : std::vector<File>{});
    // Cards carry their file name as label, so no labelled node at all means no card.
    EXPECT_TRUE(f.host.findAll([](const ui::Node& n) { return !n.accessibilityLabel().empty(); }).empty());
  }
  ::chmod((root / "Locked").c_str(), 0700);
}

TEST(RecentStack, DrawsCardsWithThumbnailsNamesAndDates) {
  ui::PangoTextEngine text;
  Fixture f(files(4), &text);
  // The pointer is placed before drawing, so the picture and the pixels below both show file2 lit.
  f.host.moveTo(f.edgeOf("file2.pdf"));
  ASSERT_TRUE(f.host.writePng(viewsupport::pngPath("recent-stack.png"), f.theme.top).ok());
  const base::Rect card = f.host.frameOfLabel("file2.pdf");
  EXPECT_COLOR_NEAR(f.colourAt({card.maxX() - 2, card.midY()}), viewsupport::composite(f.theme.hover, 1, f.theme.top), "the lit card edge");
  EXPECT_COLOR_NEAR(f.colourAt({card.maxX() + 2, card.midY()}), f.theme.top, "outside the card");
  // Every card has a thumbnail with the same label, so the right one is picked by its centre lying
  // within this card.
  const base::Rect thumb = f.host.findAll([&](const ui::Node& n) {
                                   return n.accessibilityLabel() == "Thumbnail" && card.contains(n.frame().center());
                                 })
                               .front()
                               ->frame();
  EXPECT_EQ(thumb.size, (base::Size{40, 40}));
  // A 40-point thumbnail in a card 48 high leaves 8 points, and the leading inset is half of that.
  EXPECT_EQ(thumb.minX(), card.minX() + 4);
}

TEST(RecentStack, ACardCarriesItsFileOnlyWhenAnotherProgramCouldReadIt) {
  testsupport::TempFolder root;
  // Shown on a card this name would have its control characters replaced. The drag must carry the
  // real bytes, or the receiver would look for a file that does not exist.
  const std::string odd = (root / "q3 report\x01\t.pdf").string();
  std::ofstream(odd) << "x";
  std::ofstream(root / "plain.pdf") << "x";
  std::ofstream(root / "locked.pdf") << "x";
  ::chmod((root / "locked.pdf").c_str(), 0);
  std::filesystem::create_directories(root / "Folder");
  std::filesystem::create_directories(root / "Shut");
  ::chmod((root / "Shut").c_str(), 0);
  std::filesystem::create_symlink(root / "plain.pdf", root / "link.pdf");
  // The target is never created, so the link exists but leads nowhere.
  std::filesystem::create_symlink(root / "gone.pdf", root / "dangling.pdf");
  // Its mode lets the owner read it, so a refusal must come from its being a pipe and not from
  // permissions.
  ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0);
  const bool root_user = ::geteuid() == 0;  // the superuser reads anything

  struct Case {
    std::string path;
    bool offered;
  };
  const std::vector<Case> cases{
      {(root / "plain.pdf").string(), true},
      {odd, true},  // handed over as it is named
      {(root / "missing.pdf").string(), false},
      {(root / "locked.pdf").string(), root_user},
      {(root / "Folder").string(), true},
      {(root / "Shut").string(), root_user},
      {(root / "link.pdf").string(), true},
      {(root / "dangling.pdf").string(), false},
      {(root / "pipe").string(), false},
      {"plain.pdf", false},  // not an absolute path
      {"", false},
  };
  for (const Case& c : cases) {
    const ui::DragPayload payload = RecentStack::dragPayload(c.path);
    EXPECT_TRUE(payload.items.empty()) << c.path;
    // The path is compared as it was given, so a link is handed over as itself and not as its
    // target.
    EXPECT_EQ(payload.files, c.offered ? std::vector<std::string>{c.path} : std::vector<std::string>{}) << c.path;
  }
  ::chmod((root / "Shut").c_str(), 0700);
}

namespace {

// The stack in a sidebar panel on the in-memory window system, beside
// another program's window that takes dropped files.
struct DragOut {
  explicit DragOut(std::vector<File> shown) {
    // The context is filled before the window host is built from it.
    controller.fill(context);
    ui::View stack =
        ui::View(RecentStack{std::move(shown), theme, [this](const std::string& path) { opened.push_back(path); }})
            .environment<app::ClockKey>(&clock);
    sidebar = std::make_unique<app::WindowHost>(
        context, platform::WindowOptions{.kind = platform::WindowKind::panel, .frame = {0, 300, 257, 240}}, stack);
    sidebar->window().orderFront();
    loop.runPending();
    other = system.addForeignWindow({.pid = 4242, .frame = {500, 200, 600, 500}});
    system.acceptDrops(other, true);
    // Connected before any press, so no drag is missed. Each session's end is then watched in
    // turn, and `endings` gets one entry per finished drag, telling whether it was taken.
    started = sidebar->host().dragStarted().connect([this](std::shared_ptr<ui::DragSession> session) {
      ended = session->ended().connect([this](bool taken) { endings.push_back(taken); });
    });
  }

  // `held` is the state of the left button that the event reports: true for the press and the
  // moves of a drag, false for a plain move and for the release. The loop is run after each event,
  // so callers see its effects at once.
  void send(platform::PointerEvent::Kind kind, base::Point at, bool held) {
    system.send(sidebar->window(),
                platform::PointerEvent{.kind = kind,
                                       .location = at,
                                       .button = platform::MouseButton::left,
                                       .buttons = held ? platform::MouseButtons::of(platform::MouseButton::left)
                                                       : platform::MouseButtons{}});
    loop.runPending();
  }
  // Presses on the card of `name` and moves a little, which begins its drag.
  void pressAndPull(const std::string& name) {
    const base::Point at = cardOf(name).center();
    send(platform::PointerEvent::Kind::move, at, false);
    send(platform::PointerEvent::Kind::down, at, true);
    send(platform::PointerEvent::Kind::move, {at.x + 10, at.y}, true);
  }
  // The point is in the sidebar's coordinates even when it lies outside the sidebar, as
  // `overOther` does.
  void moveTo(base::Point inSidebar) { send(platform::PointerEvent::Kind::move, inSidebar, true); }
  void release(base::Point inSidebar) { send(platform::PointerEvent::Kind::up, inSidebar, false); }
  // The middle of the other program's window, in the sidebar's coordinates.
  base::Point overOther() const { return sidebar->fromScreen({800, 450}); }

  base::Rect cardOf(const std::string& name) {
    const ui::Node* card = viewsupport::labelled(sidebar->host().layout(), name);
    EXPECT_NE(card, nullptr) << name;
    // A missing card fails the test but yields an empty rectangle, so the caller carries on
    // without a null pointer.
    return card ? card->frame() : base::Rect{};
  }

  // The order matters: the context refers to the loop, window system and text engine, and the
  // sidebar is built on the context and clock. Destruction runs backwards, so the subscriptions go
  // first and the sidebar goes before what it uses.
  base::ManualRunLoop loop;
  platform::FakeWindowSystem system;
  ui::FixedTextEngine text;
  app::WindowContext context{system, loop, text};
  actionsupport::RecordingController controller;
  base::ManualClock clock{kNow};
  app::Theme theme = app::Theme::light();
  std::vector<std::string> opened;
  std::unique_ptr<app::WindowHost> sidebar;
  platform::WindowId other = 0;
  std::vector<bool> endings;
  base::Subscription started;
  base::Subscription ended;
};

}  // namespace

TEST(RecentStack, ACardDroppedOnAnotherProgramsWindowHandsItTheFileOrNothingWhenTheFileIsGone) {
  testsupport::TempFolder root;
  const std::string present = (root / "q3 report.pdf").string();
  std::ofstream(present) << "x";
  const std::string missing = (root / "gone.pdf").string();
  struct Case {
    std::string path;
    bool taken;
  };
  for (const Case& c : {Case{present, true}, Case{missing, false}}) {
    SCOPED_TRACE(c.path);
    // A new window system for each case, so the drags and endings counted below belong to this
    // case alone.
    DragOut d({File{c.path, kNow}});
    const std::string name(File{c.path, kNow}.name());
    d.pressAndPull(name);
    // The preview appears for the missing file as well; only the offer to other programs depends
    // on the file.
    ASSERT_NE(d.sidebar->dragPreview(), nullptr);
    d.moveTo(d.overOther());
    // The card's preview follows the pointer outside our windows all the same.
    EXPECT_TRUE(d.sidebar->dragPreview()->frame().contains(d.sidebar->toScreen(d.overOther())));
    d.release(d.overOther());
    // Comparing the whole list also proves that the drag ended exactly once.
    EXPECT_EQ(d.endings, std::vector<bool>{c.taken});
    EXPECT_EQ(d.sidebar->dragPreview(), nullptr);
    EXPECT_TRUE(d.opened.empty());  // a drag is no click
    if (c.taken) {
      // Must hold before the first drag is read, as the list could be empty.
      ASSERT_EQ(d.system.outwardDrags().size(), 1u);
      const auto& drag = d.system.outwardDrags().front();
      EXPECT_EQ(drag.source, d.sidebar->window().id());
      EXPECT_EQ(drag.offer.files, std::vector<std::string>{present});
      EXPECT_EQ(drag.takenBy, d.other);
      EXPECT_EQ(drag.droppedAt, (base::Point{800, 450}));
    } else {
      // Nothing is offered, so the other window gets nothing.
      EXPECT_TRUE(d.system.outwardDrags().empty());
    }
  }
}

TEST(RecentStack, ACardDraggedOutAndBackOverTheSidebarLeavesTheOtherProgramAndIsTakenByNoOne) {
  testsupport::TempFolder root;
  const std::string path = (root / "notes.txt").string();
  std::ofstream(path) << "x";
  DragOut d({File{path, kNow}});
  d.pressAndPull("notes.txt");
  // The outward drag is recorded as soon as the pull begins, before the pointer has left the
  // sidebar.
  ASSERT_EQ(d.system.outwardDrags().size(), 1u);
  EXPECT_TRUE(d.system.outwardDrags().front().moves.empty());  // still over the sidebar
  d.moveTo(d.overOther());
  EXPECT_EQ(d.system.outwardDrags().front().over, d.other);
  const base::Point back = d.cardOf("notes.txt").center();
  d.moveTo(back);
  EXPECT_EQ(d.system.outwardDrags().front().leaves, 1);
  // Zero stands for no window, so the other program no longer counts as hovered.
  EXPECT_EQ(d.system.outwardDrags().front().over, 0u);
  d.release(back);
  EXPECT_EQ(d.endings, std::vector<bool>{false});
  const auto& drag = d.system.outwardDrags().front();
  // Only the move over the other window is recorded; the way back counts as a leave.
  EXPECT_EQ(drag.moves, (std::vector<base::Point>{{800, 450}}));
  EXPECT_FALSE(drag.droppedAt);
  EXPECT_EQ(drag.takenBy, 0u);
  EXPECT_TRUE(drag.cancelled);  // the offer is withdrawn when the drag ends
  EXPECT_TRUE(d.opened.empty());
}
