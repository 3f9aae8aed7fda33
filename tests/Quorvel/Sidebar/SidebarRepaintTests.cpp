// The whole sidebar painted again only where it changed, frame after frame,
// while what a change sets going animates: at every frame the window shows
// exactly what a whole paint of its tree shows, however the paints come
// (with the frame that rebuilt the tree, before it while a rebuild waits,
// or after the pointer laid the tree out between frames).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Base/RunLoop.hpp"
#include "Quorvel/ActionsSupport.hpp"
#include "Quorvel/Common/Theme.hpp"
#include "Quorvel/Files/RecentFilesScanner.hpp"
#include "Quorvel/Sidebar/NodeRows.hpp"
#include "Quorvel/Sidebar/ScrollChrome.hpp"
#include "Quorvel/Sidebar/SidebarView.hpp"
#include "Quorvel/Sidebar/SpaceList.hpp"
#include "Quorvel/ViewSupport.hpp"
#include "Quorvel/Windows/ViewEnvironment.hpp"
#include "SidebarCore/SidebarData.hpp"
#include "Support/Frames.hpp"
#include "UI/Bitmap.hpp"
#include "UI/PangoTextEngine.hpp"
#include "UI/TestHost.hpp"

using app::SidebarView;
using sidebar::Node;
using sidebar::NodeList;

namespace {

const base::Date kNow{800000000};
const base::Size kSize{257, 520};

Node tab(std::string id) {
  Node n;
  n.id = id;
  n.title = "Page " + id;
  n.url = "https://example.org/" + id;
  return n;
}

NodeList tabs(const std::string& prefix, int count) {
  NodeList out;
  for (int i = 0; i < count; ++i) out.push_back(tab(prefix + std::to_string(i)));
  return out;
}

// "Alpha" holds a closed folder among more rows than fit; "Beta" a few rows.
std::unique_ptr<sidebar::SidebarState> twoSpaces() {
  sidebar::Space alpha = viewsupport::space("A", "Alpha");
  alpha.pinned = {tab("p0")};
  alpha.today = tabs("a", 4);
  Node work;
  work.id = "work";
  work.kind = Node::Kind::folder;
  work.title = "Work";
  work.children = tabs("w", 3);
  alpha.today.push_back(work);
  for (Node& n : tabs("b", 20)) alpha.today.push_back(n);
  sidebar::Space beta = viewsupport::space("B", "Beta");
  beta.today = tabs("c", 5);
  auto state = viewsupport::stateWith({alpha, beta});
  state->toggleFolder("work");
  return state;
}

// A sidebar window on the virtual-time loop whose pixels are painted again
// where they changed, as the window does.
struct Window {
  // Lists remember their Spaces' offsets across windows: each window starts
  // at the top.
  struct Fresh {
    Fresh() { app::SpaceList::forgetSavedOffsets(); }
    ~Fresh() { app::SpaceList::forgetSavedOffsets(); }
  };

  Window()
      : state(twoSpaces()),
        host(controller.around(ui::View(SidebarView{state.get(), [] { return std::vector<app::RecentFiles::File>(); }})
                                   .environment<app::ClockKey>(&clock)
                                   .environment<app::RecentFilesScannerKey>(&scanner)),
             kSize, {.text = &text, .loop = &loop}),
        pixels(static_cast<int>(kSize.width), static_cast<int>(kSize.height)) {}

  // Paints what changed; answers how many pixels differ from the tree
  // painted whole.
  int paintAndCompare() { return viewsupport::paintChangesAndCountDiffering(host.host(), pixels, text); }

  Fresh fresh;
  std::unique_ptr<sidebar::SidebarState> state;
  base::ManualRunLoop loop;
  base::ManualClock clock{kNow};
  app::RecentFilesScanner scanner{loop, base::OffLoopJobs::Running::atOnce};
  ui::PangoTextEngine text;
  actionsupport::RecordingController controller;
  ui::TestHost host;
  ui::Bitmap pixels;
};

}  // namespace

TEST(SidebarRepaint, EveryFrameOfAnAnimatedChangePaintedWhereItChangedShowsWhatAWholePaintShows) {
  struct Change {
    const char* what;
    std::function<void(Window&)> make;
    double seconds;             // painted frame after frame this long: past what it sets going
    const char* shownAfter;     // a title the change brings into view
  };
  const double fading = app::ScrollChrome::hideDelay + app::ScrollChrome::fadeDuration + 0.1;
  const std::vector<Change> changes = {
      {"a folder opening", [](Window& w) { w.host.click(w.host.frameOfText("Work").center()); }, 0.3, "Page w2"},
      {"a row hovered", [](Window& w) { w.host.moveTo(w.host.frameOfText("Page a2").center()); }, 0.1, "Page a2"},
      {"the list scrolled, its bar shown then fading",
       [](Window& w) { w.host.scroll(w.host.frameOfText("Page a2").center(), 0, -120); }, fading, "Page b1"},
      {"a row above closed while scrolled", [](Window& w) { w.state->close("a0"); }, 0.4, "Page b2"},
      {"a tab selected, its row scrolled to the middle", [](Window& w) { w.state->setSelectedTab("b15"); }, 0.45,
       "Page b15"},
      {"a folder closing",
       [](Window& w) {
         ui::withAnimation(ui::Animation::easeOut(app::NodeRows::toggleDuration),
                           [&] { w.state->toggleFolder("work"); });
       },
       0.3, "Page b15"},
      {"another Space", [](Window& w) { w.state->setSpaceIndex(1); }, 0.4, "Page c0"},
      {"back to the first Space", [](Window& w) { w.state->setSpaceIndex(0); }, 0.4, "Page b15"},
  };
  enum class Paints { onFrames, alsoBeforeTheFrame, alsoAfterThePointerLaidOut };
  struct Painting {
    const char* how;
    Paints paints;
  };
  const Painting paintings[] = {
      {"with each frame", Paints::onFrames},
      {"also exposed while a rebuild waits for its frame", Paints::alsoBeforeTheFrame},
      {"also after the pointer laid the tree out between frames", Paints::alsoAfterThePointerLaidOut},
  };

  for (const Painting& painting : paintings) {
    SCOPED_TRACE(painting.how);
    Window w;
    w.loop.runPending();
    w.paintAndCompare();
    for (const Change& change : changes) {
      SCOPED_TRACE(change.what);
      change.make(w);
      for (int frame = 0; frame * ui::Animator::kFrameInterval < change.seconds; ++frame) {
        if (painting.paints == Paints::alsoBeforeTheFrame) {
          w.loop.runPending();
          ASSERT_EQ(w.paintAndCompare(), 0) << "exposed before frame " << frame;
        } else if (painting.paints == Paints::alsoAfterThePointerLaidOut) {
          w.loop.advance(ui::Animator::kFrameInterval / 2);
          w.host.host().layout();
          ASSERT_EQ(w.paintAndCompare(), 0) << "half a frame after frame " << frame;
        }
        testsupport::nextFrame(w.loop);
        ASSERT_EQ(w.paintAndCompare(), 0) << "frame " << frame;
      }
      EXPECT_NE(w.host.findText(change.shownAfter), nullptr) << change.shownAfter;
    }
  }
}
