// The one rule for the frame around a browser window: every rectangle sent
// to a browser and every one it reports is converted by the frame of the
// window it is about, so a round trip leaves the page area as it was.

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "Quorvel/Controller/BrowserFrames.hpp"

namespace {

using app::BrowserFrames;
using base::Rect;
using platform::FrameExtents;
using sidebar::BridgeCommand;

// The window manager's frame of a new ordinary window (openbox's), and
// another one a window of a page may have been given.
const FrameExtents openbox{.left = 1, .right = 1, .top = 20, .bottom = 5};
const FrameExtents thick{.left = 4, .right = 4, .top = 30, .bottom = 4};
const Rect area{261, 0, 1179, 900};

// Frames as a window list shows them: own area (top-left) to frame.
struct Listed {
  std::map<std::pair<double, double>, FrameExtents> at;
  BrowserFrames frames() {
    return BrowserFrames({.frameAt = [this](const Rect& inside) -> std::optional<FrameExtents> {
                            auto found = at.find({inside.x(), inside.y()});
                            if (found == at.end()) return std::nullopt;
                            return found->second;
                          },
                          .newWindow = [] { return openbox; }});
  }
  void list(const Rect& inside, const FrameExtents& frame) { at[{inside.x(), inside.y()}] = frame; }
};

TEST(BrowserFramesTest, WithNothingReportedPagesGetANewWindowsFrameAndTheBrowsersOwnWindowNone) {
  Listed listed;
  BrowserFrames frames = listed.frames();
  const Rect inside = BrowserFrames::shrunk(area, openbox);
  ASSERT_EQ(inside, Rect(262, 20, 1177, 875));
  struct Case {
    const char* what;
    BridgeCommand given;
    BridgeCommand sent;
  };
  const Case cases[] = {
      {"open", BridgeCommand{BridgeCommand::Open{.key = "k", .url = "u", .bounds = area}},
       BridgeCommand{BridgeCommand::Open{.key = "k", .url = "u", .bounds = inside}}},
      {"open without bounds", BridgeCommand{BridgeCommand::Open{.key = "k", .url = "u"}},
       BridgeCommand{BridgeCommand::Open{.key = "k", .url = "u"}}},
      {"place", BridgeCommand{BridgeCommand::Place{.key = "k", .bounds = area}},
       BridgeCommand{BridgeCommand::Place{.key = "k", .bounds = inside}}},
      {"resume: every page to a new window",
       BridgeCommand{BridgeCommand::Resume{.bounds = {{"a", area}, {"b", area}}, .focus = "a"}},
       BridgeCommand{BridgeCommand::Resume{.bounds = {{"a", inside}, {"b", inside}}, .focus = "a"}}},
      {"fit: the browser's own window fills the area itself", BridgeCommand{BridgeCommand::Fit{.bounds = area}},
       BridgeCommand{BridgeCommand::Fit{.bounds = area}}},
      {"a tiny area keeps a window of one point",
       BridgeCommand{BridgeCommand::Place{.key = "k", .bounds = Rect{0, 0, 2, 10}}},
       BridgeCommand{BridgeCommand::Place{.key = "k", .bounds = Rect{1, 20, 1, 1}}}},
      {"close", BridgeCommand{BridgeCommand::Close{.key = "k"}}, BridgeCommand{BridgeCommand::Close{.key = "k"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(frames.inside(c.given), c.sent);
  }
}

// Each round trip (a command out, the window's report back) gives the area
// sent, to the pixel, whatever frame the window has and whether or not the
// window list has it yet.
TEST(BrowserFramesTest, EveryRoundTripReadsBackTheAreaSentByTheWindowsOwnFrame) {
  Listed listed;
  BrowserFrames frames = listed.frames();
  auto placed = [&](const std::string& key) {
    return std::get<BridgeCommand::Place>(frames.inside(BridgeCommand{BridgeCommand::Place{.key = key, .bounds = area}}).command)
        .bounds;
  };

  // A page whose window has a thicker frame than a new window, listed.
  const Rect first = BrowserFrames::shrunk(area, openbox);
  ASSERT_EQ(frames.around(first, "a"), area) << "not listed yet: a new window's frame";
  listed.list(first, thick);
  const Rect reported = frames.around(first, "a");
  EXPECT_EQ(reported, BrowserFrames::grown(first, thick)) << "listed: its own frame";
  const Rect thickInside = placed("a");
  EXPECT_EQ(thickInside, BrowserFrames::shrunk(area, thick)) << "placed by what was learned";
  listed.at.clear();
  EXPECT_EQ(frames.around(thickInside, "a"), area) << "its report, no longer listed, by the frame learned";

  // The browser's own window in front: listed without a frame, or not
  // listed at all; a fit then sends the area itself, and its report reads
  // back as the area.
  listed.list(area, FrameExtents{});
  EXPECT_EQ(frames.around(area, std::nullopt), area);
  EXPECT_EQ(frames.inside(BridgeCommand{BridgeCommand::Fit{.bounds = area}}),
            BridgeCommand{BridgeCommand::Fit{.bounds = area}});
  listed.at.clear();
  EXPECT_EQ(frames.around(area, std::nullopt), area);

  // A page's window in front, where it was last reported: its frame.
  EXPECT_EQ(frames.around(thickInside, std::nullopt), area);
  EXPECT_EQ(frames.inside(BridgeCommand{BridgeCommand::Fit{.bounds = area}}),
            BridgeCommand{BridgeCommand::Fit{.bounds = thickInside}});

  // Paused: the pages go into the browser's own window; resumed, each gets
  // a new window, framed as new windows are, whatever it had before.
  (void)frames.inside(BridgeCommand{BridgeCommand::Pause{.keys = {"a"}}});
  EXPECT_EQ(placed("a"), first);
  const auto resume = std::get<BridgeCommand::Resume>(
      frames.inside(BridgeCommand{BridgeCommand::Resume{.bounds = {{"a", area}}}}).command);
  EXPECT_EQ(resume.bounds.at("a"), first);
  EXPECT_EQ(frames.around(first, "a"), area);

  // A closed page's frame is forgotten.
  listed.list(first, thick);
  (void)frames.around(first, "a");
  frames.forget("a");
  EXPECT_EQ(placed("a"), first);
}

}  // namespace
