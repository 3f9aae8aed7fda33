#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Base/Observed.hpp"
#include "Base/RunLoop.hpp"
#include "Quorvel/Sidebar/RenameField.hpp"
#include "UI/TestHost.hpp"
#include "UI/TextFieldNode.hpp"
#include "Quorvel/ViewSupport.hpp"

using base::Point;

namespace {

// A rename field over a title, with room below it to click outside. The
// owner keeps the title as the rows do: the model's rule (trimmed, a blank
// name ignored) applied on commit, and the field shown while `renaming`
// holds. `closeOnCommit` false keeps it shown after a commit, to see what a
// later loss of focus does.
struct Fixture;

struct Owner {
  Fixture* f;
  ui::View body(ui::Ctx&) const;
};

struct Fixture {
  explicit Fixture(bool closeOnCommit = true) : closeOnCommit(closeOnCommit) {
    host = std::make_unique<ui::TestHost>(Owner{this}, base::Size{240, 100}, ui::TestHost::Options{.loop = &loop});
    host->root();
  }

  void commit(const std::string& text) {
    commits.push_back(text);
    std::string trimmed = text;
    trimmed.erase(0, trimmed.find_first_not_of(" \t\r\n"));
    trimmed.erase(trimmed.find_last_not_of(" \t\r\n") + 1);
    if (!trimmed.empty()) title.set(trimmed);
    if (closeOnCommit) renaming.set(false);
  }

  const ui::TextFieldNode* field() {
    const auto found = host->findAll([](const ui::Node& n) { return n.asTextField() != nullptr; });
    return found.empty() ? nullptr : found.front()->asTextField();
  }
  bool focused() {
    const ui::TextFieldNode* f = field();
    return f && host->host().focusedField() == f->path();
  }
  void wait(double seconds) {
    loop.advance(seconds);
    loop.runPending();
  }
  void clickOutside() {
    host->click(host->frameOfLabel("outside").center());
    loop.runPending();
  }

  bool closeOnCommit;
  base::ManualRunLoop loop;
  base::Observed<std::string> title{"Old title"};
  base::Observed<bool> renaming{true};
  std::vector<std::string> commits;
  int cancels = 0;
  std::unique_ptr<ui::TestHost> host;
};

ui::View Owner::body(ui::Ctx&) const {
  ui::View field;
  if (f->renaming()) {
    field = ui::View(app::RenameField{f->title(), [f = f](const std::string& t) { f->commit(t); },
                             [f = f] {
                               ++f->cancels;
                               f->renaming.set(false);
                             }})
                .frame({.height = 40});
  }
  return ui::VStack(0, {field, ui::View(ui::Color::clear()).frame({.height = 60}).accessibilityLabel("outside")});
}

}  // namespace

TEST(RenameField, ShowsTheTitleAndTakesTheKeyboardWithEverythingSelectedAfterAMoment) {
  Fixture f;
  ASSERT_NE(f.field(), nullptr);
  EXPECT_EQ(f.field()->value(), "Old title");
  EXPECT_EQ(f.field()->config().placeholder, "");
  EXPECT_FALSE(f.focused());
  f.wait(0.04);
  EXPECT_FALSE(f.focused());
  f.wait(0.01);
  EXPECT_TRUE(f.focused());
  EXPECT_EQ(f.field()->selection(), (ui::TextSelection{0, std::string("Old title").size()}));
  // The first keystroke replaces the whole title.
  f.host->type("N");
  f.loop.runPending();
  EXPECT_EQ(f.field()->value(), "N");
}

TEST(RenameField, ReturnCommitsTrimmedAndABlankNameKeepsTheOldTitle) {
  struct Case {
    const char* typed;
    const char* title;
  } cases[] = {
      {"  New name  ", "New name"},
      {"Ends in a blank ", "Ends in a blank"},
      {"   ", "Old title"},
      {"", "Old title"},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.wait(0.05);
    if (*c.typed) {
      f.host->type(c.typed);
    } else {
      f.host->key(ui::Key::backspace);
    }
    f.host->key(ui::Key::returnKey);
    f.loop.runPending();
    EXPECT_EQ(f.commits, (std::vector<std::string>{c.typed})) << "committed untrimmed";
    EXPECT_EQ(f.title(), c.title) << c.typed;
    EXPECT_EQ(f.field(), nullptr) << "the field closes: " << c.typed;
  }
}

TEST(RenameField, EscapeAfterTypingCancelsAndLeavesTheTitle) {
  Fixture f;
  f.wait(0.05);
  f.host->type("Something else");
  f.host->key(ui::Key::escape);
  f.loop.runPending();
  EXPECT_EQ(f.cancels, 1);
  EXPECT_TRUE(f.commits.empty());
  EXPECT_EQ(f.title(), "Old title");
  EXPECT_EQ(f.field(), nullptr);
}

TEST(RenameField, ClickingOutsideCommitsOnlyOnceTheFieldHasHadTheKeyboard) {
  Fixture f;
  f.clickOutside();  // before the field took the keyboard: nothing to keep
  EXPECT_TRUE(f.commits.empty());
  ASSERT_NE(f.field(), nullptr);

  f.wait(0.05);
  f.host->type("Typed");
  f.clickOutside();
  EXPECT_EQ(f.commits, (std::vector<std::string>{"Typed"}));
  EXPECT_EQ(f.title(), "Typed");
  EXPECT_EQ(f.field(), nullptr);
}

TEST(RenameField, ALossOfFocusAfterReturnWhileStillShownCommitsTheSameTextAgain) {
  Fixture f(false);
  f.wait(0.05);
  f.host->type(" Twice ");
  f.host->key(ui::Key::returnKey);
  f.loop.runPending();
  ASSERT_NE(f.field(), nullptr);  // committing does not close the field by itself
  f.clickOutside();
  EXPECT_EQ(f.commits, (std::vector<std::string>{" Twice ", " Twice "}));
  EXPECT_EQ(f.title(), "Twice");  // the repeat gives the same result
}

TEST(RenameField, EveryShowingStartsAfreshFromTheCurrentTitle) {
  Fixture f;
  f.wait(0.05);
  f.host->type("First");
  f.host->key(ui::Key::returnKey);
  f.loop.runPending();
  ASSERT_EQ(f.field(), nullptr);

  f.renaming.set(true);
  f.loop.runPending();
  ASSERT_NE(f.field(), nullptr);
  EXPECT_EQ(f.field()->value(), "First");
  EXPECT_FALSE(f.focused());
  f.clickOutside();  // a new field that never had the keyboard commits nothing
  EXPECT_EQ(f.commits, (std::vector<std::string>{"First"}));
}
