#pragma once

// A host for tests: builds a view (usually a component over the test's
// models) at a given size, finds nodes by text, id or accessibility label,
// reads their frames, dumps the tree and writes PNGs.
//
//   TestHost host(Row{...}, {257, 40});
//   EXPECT_EQ(host.findText("Title")->frame(), base::Rect(35, 11, 40, 18));
//   model.setTitle("Other");
//   host.findText("Other");              // rebuilt, since a field it read changed
//
// Input goes in as the window would send it, at coordinates, so that hit
// testing, the topmost target and the order of hover changes all take part:
//
//   host.moveTo(host.frameOfId("row").center());
//   host.click(host.frameOfLabel("Close tab").center());
//
// Without a loop it rebuilds whenever it is read after a change; with one
// (a base::ManualRunLoop) it schedules its redraws on the loop like the
// application's hosts, and `loop.runPending()` runs them. Text is measured
// by the fixed-advance engine unless another is given.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Base/RunLoop.hpp"
#include "UI/Bitmap.hpp"
#include "UI/FixedTextEngine.hpp"
#include "UI/Host.hpp"

namespace ui {

class TestHost {
 public:
  struct Options {
    TextEngine* text = nullptr;     // the fixed-advance engine when null
    base::RunLoop* loop = nullptr;  // no scheduling when null
  };

  TestHost(View root, base::Size size);
  TestHost(View root, base::Size size, Options options);
  ~TestHost();

  Host& host() { return *host_; }

  // The laid-out tree (built now when something changed).
  const Node& root();
  // The first node, in drawing order, that shows exactly `text`; null when none.
  const Node* findText(std::string_view text);
  const Node* findSymbol(std::string_view name);
  const Node* findId(std::string_view id);
  const Node* findLabel(std::string_view label);
  std::vector<const Node*> findAll(const std::function<bool(const Node&)>& match);
  // The frame of the node showing `text`; QV_CHECKs that there is one.
  base::Rect frameOfText(std::string_view text);
  base::Rect frameOfId(std::string_view id);
  base::Rect frameOfLabel(std::string_view label);
  // The topmost node taking the pointer at `point`.
  const Node* hit(base::Point point);

  // Pointer input. `click` moves there, presses and releases; the click
  // count says which click of a double click this is.
  bool moveTo(base::Point point);
  bool press(base::Point point, MouseButton button = MouseButton::left, int clickCount = 1,
             Modifiers modifiers = Modifiers::none());
  bool release(base::Point point, MouseButton button = MouseButton::left, int clickCount = 1,
               Modifiers modifiers = Modifiers::none());
  void click(base::Point point, int clickCount = 1, Modifiers modifiers = Modifiers::none());
  // Two clicks at one place: counts 1 and 2.
  void doubleClick(base::Point point);
  void rightClick(base::Point point);
  // A scroll at `point`: touchpad deltas in points, or wheel clicks.
  bool scroll(base::Point point, double dx, double dy, bool precise = true,
              ScrollEvent::Phase phase = ScrollEvent::Phase::changed);
  // The pointer leaves the window.
  void leaveWindow();
  // Keyboard input: a key press (down and up) and typed text, one key per
  // character.
  bool key(Key key, Modifiers modifiers = Modifiers::none(), std::string text = {});
  void type(std::string_view text);

  // The popups the host shows (menus, popovers, alerts, tooltips), and a
  // host showing popup `index` at its content's ideal size, with the same
  // loop and text engine, kept while that popup stays open; input to it is
  // input to the popup's window.
  const std::vector<Popup>& popups() { return host_->popups(); }
  TestHost& popup(std::size_t index);

  std::string dump();
  Bitmap render(Color background = Color::white());
  base::Status writePng(const std::string& path, Color background = Color::white());

 private:
  struct PopupHost {
    std::shared_ptr<const ViewNode> content;
    std::unique_ptr<TestHost> host;
  };

  std::unique_ptr<FixedTextEngine> fixed_;
  base::RunLoop* loop_ = nullptr;
  std::unique_ptr<Host> host_;
  std::unordered_map<std::uint64_t, PopupHost> popupHosts_;
};

}  // namespace ui
