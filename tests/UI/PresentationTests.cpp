// Popovers, alerts and confirmation dialogs: data a host publishes while a
// view presents them, with content that answers pointer and key events.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Observed.hpp"
#include "UI/TestHost.hpp"
#include "UI/Views.hpp"

using namespace ui;
using base::Rect;

namespace {

// The New button of the bottom bar, with its popover above it, and the
// delete confirmation of the sidebar.
class Bar {
 public:
  bool plusOpen() const { return plusOpen_(); }
  void setPlusOpen(bool v) { plusOpen_.set(v); }
  int confirmDelete() const { return confirmDelete_(); }
  void setConfirmDelete(int v) { confirmDelete_.set(v); }
  std::vector<std::string> log;

 private:
  base::Observed<bool> plusOpen_{false};
  base::Observed<int> confirmDelete_{-1};
};

struct BottomBar {
  Bar* bar;
  View body(Ctx&) const {
    Bar* b = bar;
    View plusMenu = VStack(0, {Button("New Space", [b] {
                                 b->setPlusOpen(false);
                                 b->log.push_back("new space");
                               }).frame({.width = 180, .height = 30})});
    Alert confirm{"Delete this Space?",
                  "Its tabs move to the Archive. Nothing is lost: Ctrl+Shift+T brings them back.",
                  {AlertButton::destructive("Delete Space", [b] { b->log.push_back("delete " + std::to_string(b->confirmDelete())); })}};
    return VStack(0, {Spacer(),
                      HStack(0, {Spacer(), Symbol(b->plusOpen() ? "xmark" : "plus")
                                               .frame(32, 32)
                                               .contentShape(Shape::rectangle())
                                               .onTap([b] { b->setPlusOpen(!b->plusOpen()); })
                                               .accessibilityLabel("New")
                                               .popover(b->plusOpen(), [b] { b->setPlusOpen(false); }, plusMenu,
                                                        {.arrowEdge = Edge::top, .background = Color::rgb255(0, 1, 8)})})
                          .confirmationDialog(b->confirmDelete() >= 0, [b] { b->setConfirmDelete(-1); }, confirm)});
  }
};

}  // namespace

TEST(Popover, IsShownWhileItsViewSaysSoAndClosesFromItsOwnContentOrFromOutside) {
  Bar bar;
  TestHost host(BottomBar{&bar}, {257, 300});
  EXPECT_TRUE(host.popups().empty());

  host.click(host.frameOfLabel("New").center());
  host.root();
  ASSERT_EQ(host.popups().size(), 1u);
  const Popup& popover = host.popups()[0];
  EXPECT_EQ(popover.kind, Popup::Kind::popover);
  EXPECT_EQ(popover.edge, Edge::top);
  EXPECT_EQ(popover.anchor, host.frameOfLabel("New"));
  EXPECT_FALSE(popover.modal);

  TestHost& panel = host.popup(0);
  EXPECT_EQ(panel.host().size(), (base::Size{180, 30}));
  panel.click(panel.frameOfText("New Space").center());
  host.root();
  EXPECT_TRUE(host.popups().empty());
  EXPECT_EQ(bar.log, std::vector<std::string>{"new space"});

  // Dismissed from outside: the window host turns a click elsewhere into
  // the popup's dismiss, and the view hears of it.
  host.click(host.frameOfLabel("New").center());
  host.root();
  host.popups()[0].dismiss();
  host.root();
  EXPECT_FALSE(bar.plusOpen());
  EXPECT_TRUE(host.popups().empty());

  // Escape inside the popover dismisses it too.
  bar.setPlusOpen(true);
  host.root();
  EXPECT_TRUE(host.popup(0).key(Key::escape));
  EXPECT_FALSE(bar.plusOpen());
}

TEST(ConfirmationDialog, IsModalAddsCancelAndAnswersWithItsButtonsAndKeys) {
  Bar bar;
  TestHost host(BottomBar{&bar}, {257, 300});
  bar.setConfirmDelete(2);
  host.root();
  ASSERT_EQ(host.popups().size(), 1u);
  EXPECT_EQ(host.popups()[0].kind, Popup::Kind::alert);
  EXPECT_TRUE(host.popups()[0].modal);
  EXPECT_EQ(host.popups()[0].anchor, Rect(0, 0, 257, 300));

  TestHost& dialog = host.popup(0);
  ASSERT_NE(dialog.findText("Delete this Space?"), nullptr);
  ASSERT_NE(dialog.findLabel("Cancel"), nullptr);  // added, since no button cancels

  // While it is up the window takes no clicks, and Return does nothing:
  // the only other button is destructive, so none is the default.
  host.click(host.frameOfLabel("New").center());
  EXPECT_FALSE(bar.plusOpen());
  EXPECT_TRUE(host.key(Key::returnKey));
  host.root();
  EXPECT_EQ(host.popups().size(), 1u);

  // Nor does it scroll behind the dialog.
  EXPECT_TRUE(host.scroll({100, 100}, 0, -30));

  host.key(Key::escape);  // through the window: the cancel button
  host.root();
  EXPECT_EQ(bar.confirmDelete(), -1);
  EXPECT_TRUE(bar.log.empty());

  bar.setConfirmDelete(1);
  host.root();
  TestHost& again = host.popup(0);
  again.click(again.frameOfLabel("Delete Space").center());
  host.root();
  EXPECT_EQ(bar.log, std::vector<std::string>{"delete 1"});
  EXPECT_EQ(bar.confirmDelete(), -1);
  EXPECT_TRUE(host.popups().empty());
}

TEST(Alert, PresentedByTheApplicationAnswersReturnWithItsFirstButton) {
  TestHost host(Text("window"), {300, 200});
  std::vector<std::string> log;
  host.host().present(Alert{"Clear the Archive?",
                            "Archived tabs are removed for good. Tabs in your Spaces aren't touched.",
                            {AlertButton::normal("Clear Archive", [&] { log.push_back("clear"); }),
                             AlertButton::cancel("Cancel", [&] { log.push_back("cancel"); })}});
  ASSERT_EQ(host.popups().size(), 1u);
  TestHost& alert = host.popup(0);
  EXPECT_TRUE(alert.key(Key::returnKey));
  EXPECT_EQ(log, std::vector<std::string>{"clear"});
  EXPECT_TRUE(host.popups().empty());
  alert.key(Key::returnKey);  // answered once only
  EXPECT_EQ(log, std::vector<std::string>{"clear"});
}
