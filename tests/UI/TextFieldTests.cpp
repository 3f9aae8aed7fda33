// Text fields: focus by click and by binding (also after a delay), editing
// keys, Return and Escape, and focus loss; driven by pointer and key events.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Observed.hpp"
#include "Base/RunLoop.hpp"
#include "Base/Text.hpp"
#include "UI/LineEditor.hpp"
#include "UI/TestHost.hpp"
#include "UI/Views.hpp"

using namespace ui;
using base::Point;

namespace {

// The part of a sidebar a rename needs: a title, and which row is renaming.
class Model {
 public:
  const std::string& title() const { return title_(); }
  const std::string& renaming() const { return renaming_(); }
  // An empty id means no row is renaming; both the commit and the cancel callbacks end a rename by
  // setting it.
  void setRenaming(std::string id) { renaming_.set(std::move(id)); }
  // Blank names are ignored, as the model's rule is.
  void rename(const std::string& text) {
    // Counted before the blank check, so a blank commit still raises the count while the title
    // stays.
    ++commits;
    const std::string t = base::trimmedWhitespaceAndNewlines(text);
    if (!t.empty()) title_.set(t);
  }
  int commits = 0;

 private:
  base::Observed<std::string> title_{std::string("Old")};
  base::Observed<std::string> renaming_;
};

// The rename field: focused and fully selected 0.05 s after it appears;
// Return commits, Escape cancels, losing focus after having it commits.
struct RenameField {
  std::string initial;
  std::function<void(const std::string&)> commit;
  std::function<void()> cancel;
  View body(Ctx& ctx) const {
    // Typing changes only this view state, which starts from the initial text; the model's title
    // stays as it was until commit runs.
    State<std::string> text = ctx.state<std::string>("text", initial);
    // Remembers that the field once had focus, so that a report of no focus before the delayed
    // focus arrives does not commit.
    State<bool> hadFocus = ctx.state("hadFocus", false);
    State<bool> focused = ctx.state("focused", false);
    // Local copies keep the [=] lambdas from capturing this: the RenameField is a temporary made
    // in Row's body, while the handlers run later, on events.
    auto commit = this->commit;
    auto cancel = this->cancel;
    return TextField("", text)
        .focused(focused)
        .onSubmit([=] { commit(*text); })
        .onExitCommand([=] { cancel(); })
        .onFocusChange([=](bool now) {
          if (now) {
            hadFocus.set(true);
          } else if (*hadFocus) {
            commit(*text);
          }
        })
        .task(0.05, [focused] { focused.set(true); });
  }
};

struct Row {
  Model* model;
  View body(Ctx&) const {
    Model* m = model;
    // The field is in the tree only while the model names this row, so setting the id back to
    // empty swaps the plain title in and takes the field away.
    View title = If(
        m->renaming() == "row",
        View(RenameField{m->title(),
                         [m](const std::string& t) {
                           // The title is set before renaming ends, so the text that replaces the
                           // field already has the new name.
                           m->rename(t);
                           m->setRenaming("");
                         },
                         [m] { m->setRenaming(""); }}),
        Text(m->title()).lineLimit(1));
    return VStack(0, {HStack(8, {Symbol("folder"), title, Spacer()}).frame({.height = 40}).id("row"),
                      Text("elsewhere").frame({.height = 40}), Spacer()})
        .font(Font::system(14));
  }
};

// Member order matters: the host is given pointers to the loop and the model, so both are declared
// before it, which constructs them first and destroys them last.
struct Fixture {
  base::ManualRunLoop loop;
  Model model;
  TestHost host{Row{&model}, {257, 200}, {.loop = &loop}};

  // Looks through the host on each call and gives nullptr when no field is there, which is how the
  // tests see that renaming has ended.
  const Node* field() {
    auto found = host.findAll([](const Node& n) { return n.kind() == "textfield"; });
    return found.empty() ? nullptr : found.front();
  }
  void startRenaming() {
    // Builds the tree with the plain title first, so the field appears as a change to a standing
    // tree, as it would when a user starts a rename.
    host.root();
    model.setRenaming("row");
    loop.runPending();
    // A fatal assertion in a helper returns from the helper only; the calling test goes on.
    ASSERT_NE(field(), nullptr);
  }
  void settle() {
    loop.runPending();
    host.root();
  }
};

}  // namespace

TEST(TextField, TakesFocusAfterTheDelaySelectsAllAndTypingReplacesTheTitle) {
  Fixture f;
  f.startRenaming();
  EXPECT_EQ(f.host.host().focusedField(), "");
  // One millisecond short of the 0.05 s delay; the next step of 0.001 reaches it.
  f.loop.advance(0.049);
  EXPECT_EQ(f.host.host().focusedField(), "");
  f.loop.advance(0.001);
  f.host.root();
  EXPECT_EQ(f.host.host().focusedField(), f.field()->path());

  // No key clears the old title first: the result is "New" and not "OldNew" because taking focus
  // selected all of it.
  f.host.type("New");
  f.host.key(Key::returnKey);
  f.settle();
  EXPECT_EQ(f.model.title(), "New");
  EXPECT_EQ(f.field(), nullptr);
  EXPECT_EQ(f.model.commits, 1);  // leaving the tree commits nothing more
  EXPECT_NE(f.host.findText("New"), nullptr);
}

TEST(TextField, EscapeAfterTypingCancelsAndNeverCommits) {
  Fixture f;
  f.startRenaming();
  f.loop.advance(0.05);
  f.host.type("Typed");
  f.host.key(Key::escape);
  f.settle();
  EXPECT_EQ(f.field(), nullptr);
  EXPECT_EQ(f.model.title(), "Old");
  // The field had focus by then, so a focus loss reported while it is taken away would reach
  // commit through hadFocus and make this 1.
  EXPECT_EQ(f.model.commits, 0);
  EXPECT_EQ(f.host.host().focusedField(), "");
}

TEST(TextField, ABlankCommitKeepsTheTitleAndEndsRenaming) {
  Fixture f;
  f.startRenaming();
  f.loop.advance(0.05);
  // The blanks replace the selected "Old", so commit receives only whitespace; rename trims it to
  // nothing and keeps the title, and the callback ends renaming all the same.
  f.host.type(" \t ");
  f.host.key(Key::returnKey);
  f.settle();
  EXPECT_EQ(f.model.commits, 1);
  EXPECT_EQ(f.model.title(), "Old");
  EXPECT_EQ(f.field(), nullptr);
}

TEST(TextField, AClickElsewhereAfterFocusCommitsAndBeforeFocusDoesNothing) {
  {
    Fixture f;
    f.startRenaming();
    f.loop.advance(0.05);
    f.host.type("Clicked away");
    // No Return here: the click takes the focus away, and the focus change handler commits because
    // hadFocus is set.
    f.host.click(f.host.frameOfText("elsewhere").center());
    f.settle();
    EXPECT_EQ(f.model.title(), "Clicked away");
    EXPECT_EQ(f.model.commits, 1);
    EXPECT_EQ(f.field(), nullptr);
  }
  {
    Fixture f;
    f.startRenaming();
    f.host.click(f.host.frameOfText("elsewhere").center());  // before the field ever had focus
    f.settle();
    EXPECT_EQ(f.model.commits, 0);
    ASSERT_NE(f.field(), nullptr);
    f.loop.advance(0.05);  // the delayed focus still comes
    f.host.root();
    EXPECT_EQ(f.host.host().focusedField(), f.field()->path());
  }
}

TEST(TextField, ClicksPlaceTheCaretAndKeysEditAroundIt) {
  base::ManualRunLoop loop;
  State<std::string> text;
  struct Field {
    // The body writes its state handle through this pointer, which lets the test read the text the
    // field is editing.
    State<std::string>* out;
    View body(Ctx& ctx) const {
      *out = ctx.state<std::string>("text", "hello world");
      return VStack(0, {TextField("Name", *out).font(Font::system(10)).frame({.width = 200}), Text("other"), Spacer()});
    }
  };
  TestHost host(Field{&text}, {200, 100}, {.loop = &loop});
  const base::Rect frame = host.findAll([](const Node& n) { return n.kind() == "textfield"; }).front()->frame();
  // 5 points a character: a click at 27 is nearest to the boundary after "hello".
  host.click({frame.x() + 27, frame.center().y});
  host.type(",");
  EXPECT_EQ(*text, "hello, world");
  // The caret stands at 6, after the comma; the next word ends at 12, so the selection covers the
  // space as well and "!" replaces both.
  host.key(Key::right, Modifiers::control() | Modifiers::shift());  // select " world"
  host.type("!");
  EXPECT_EQ(*text, "hello,!");
  host.type(" there");
  // Removes "there" but keeps the space before it.
  host.key(Key::backspace, Modifiers::control());
  EXPECT_EQ(*text, "hello,! ");
  // This selection has to outlast the three refused keys below: the single forward delete empties
  // the text only if all of it is still selected.
  host.key(Key::a, Modifiers::control());
  EXPECT_FALSE(host.key(Key::tab));            // left for the window
  EXPECT_FALSE(host.key(Key::escape));         // no exit action: the window's
  EXPECT_FALSE(host.key(Key::k, Modifiers::control(), "\x0b"));  // a shortcut, not text
  host.key(Key::forwardDelete);
  EXPECT_EQ(*text, "");
  host.click(host.frameOfText("other").center());
  EXPECT_EQ(host.host().focusedField(), "");
  host.type("x");  // no field has focus
  EXPECT_EQ(*text, "");
}

TEST(TextField, TextFromAnInputMethodOrAPasteGoesToTheFocusedFieldOnly) {
  State<std::string> text;
  struct Field {
    State<std::string>* out;
    View body(Ctx& ctx) const {
      *out = ctx.state<std::string>("text", "Old");
      return VStack(0, {TextField("", *out).frame({.width = 200}), Text("other"), Spacer()});
    }
  };
  TestHost host(Field{&text}, {200, 100});
  // Nothing has been clicked yet, so no field has focus and the text is refused.
  EXPECT_FALSE(host.host().insertText("nowhere"));
  const base::Rect frame = host.findAll([](const Node& n) { return n.kind() == "textfield"; }).front()->frame();
  host.click({frame.maxX() - 1, frame.center().y});  // the caret after the text
  EXPECT_TRUE(host.host().insertText(" caf\xC3\xA9\nnew"));
  EXPECT_EQ(*text, "Old caf\xC3\xA9 new");  // one line: the break became a space
  host.click(host.frameOfText("other").center());
  EXPECT_FALSE(host.host().insertText("late"));
  EXPECT_EQ(*text, "Old caf\xC3\xA9 new");
}

TEST(LineEditor, MovesAndDeletesByCharactersAndWords) {
  using Unit = LineEditor::Unit;
  using Extend = LineEditor::Extend;
  struct Case {
    const char* name;
    std::string text;
    // Offsets count UTF-8 bytes, not characters, here and in the expected end.
    TextSelection start;
    std::function<void(LineEditor&)> edit;
    std::string text2;
    TextSelection end;
  };
  // One byte for the letter and two for the accent: after "a" the character spans 1 to 4, so
  // moving left from 4 lands on 1.
  const std::string accented = "e\xCC\x81";                          // e and a combining accent
  // 4 + 3 + 4 = 11 bytes; after "x" the caret is at 12, and one backspace must take all 11.
  const std::string family = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";  // woman, joiner, girl
  // Some cases in numbers: in "one two  " a word delete from 9 passes both trailing spaces and
  // "two" and stops at 4. Inserting "x\ny\x01" over 1 to 3 turns the break into a space and drops
  // the control character, so three bytes go in and the caret ends at 4.
  const std::vector<Case> cases = {
      {"left over a combining accent", "a" + accented, TextSelection::at(4),
       [&](LineEditor& e) { e.moveLeft(Unit::character, Extend::no); }, "a" + accented, TextSelection::at(1)},
      {"backspace removes a joined emoji whole", "x" + family, TextSelection::at(12),
       [&](LineEditor& e) { e.deleteBackward(Unit::character); }, "x", TextSelection::at(1)},
      {"left collapses a selection to its start", "abcd", {1, 3},
       [&](LineEditor& e) { e.moveLeft(Unit::character, Extend::no); }, "abcd", TextSelection::at(1)},
      {"shift extends from the anchor", "abcd", TextSelection::at(1),
       [&](LineEditor& e) { e.moveRight(Unit::character, Extend::yes); }, "abcd", {1, 2}},
      {"ctrl moves to the end of the next word", "one two", TextSelection::at(3),
       [&](LineEditor& e) { e.moveRight(Unit::word, Extend::no); }, "one two", TextSelection::at(7)},
      {"ctrl backspace removes the word before", "one two  ", TextSelection::at(9),
       [&](LineEditor& e) { e.deleteBackward(Unit::word); }, "one ", TextSelection::at(4)},
      {"delete forward at the end does nothing", "ab", TextSelection::at(2),
       [&](LineEditor& e) { e.deleteForward(Unit::character); }, "ab", TextSelection::at(2)},
      {"typing replaces the selection; line breaks become spaces", "abcd", {1, 3},
       [&](LineEditor& e) { e.insert("x\ny\x01"); }, "ax yd", TextSelection::at(4)},
      {"a caret inside a character snaps back", "a" + accented, TextSelection::at(3),
       [&](LineEditor& e) { e.moveTo(2, Extend::no); }, "a" + accented, TextSelection::at(1)},
      {"double click selects the word", "one two", TextSelection::at(0),
       [&](LineEditor& e) { e.selectWord(5); }, "one two", {4, 7}},
  };
  for (const Case& c : cases) {
    LineEditor editor(c.text, c.start);
    c.edit(editor);
    EXPECT_EQ(editor.text(), c.text2) << c.name;
    EXPECT_EQ(editor.selection(), c.end) << c.name;
  }
}

TEST(TextField, AMoveActionTakesTheUpAndDownArrowsInsteadOfTheCaret) {
  State<std::string> text;
  std::vector<int> steps;
  struct Field {
    State<std::string>* out;
    std::vector<int>* steps;
    View body(Ctx& ctx) const {
      *out = ctx.state<std::string>("text", "abc");
      // A lambda cannot capture a member by name; the local copy of the pointer lets it do without
      // this.
      auto record = steps;
      return VStack(0, {TextField("", *out).onMoveCommand([record](int step) { record->push_back(step); })
                            .frame({.width = 200}),
                        Spacer()});
    }
  };
  TestHost host(Field{&text, &steps}, {200, 100});
  const base::Rect frame = host.findAll([](const Node& n) { return n.kind() == "textfield"; }).front()->frame();
  host.click({frame.x() + 7, frame.center().y});  // the caret after "a"
  EXPECT_TRUE(host.key(Key::down));
  EXPECT_TRUE(host.key(Key::up));
  EXPECT_TRUE(host.key(Key::down, Modifiers::shift()));
  // Down reports 1 and up -1; with Shift held, down still goes to the action and reports the same
  // step.
  EXPECT_EQ(steps, (std::vector<int>{1, -1, 1}));
  // Had an arrow moved the caret to the end the result would be "abcx", and had Shift extended a
  // selection "x" would have replaced it.
  host.type("x");  // the caret stayed where the click put it
  EXPECT_EQ(*text, "axbc");
}

namespace {

// The colours an empty field paints its placeholder in, over white.
std::vector<ui::Color> placeholderInk(std::optional<Color> own) {
  // Reads as empty and drops what is written, so the placeholder stays on show.
  Binding<std::string> empty{[] { return std::string(); }, [](std::string) {}};
  TextField field = TextField("MMMMMMMM", empty);
  if (own) field = field.placeholderColor(*own);
  TestHost host(View(field).foreground(Color::black()).padding(4), base::Size{200, 30});
  const Bitmap image = host.render(Color::white());
  std::vector<Color> inked;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const Color c = image.pixel(x, y);
      // One channel below 0.9 is enough, since a coloured placeholder may keep its red high; white
      // and the faintest glyph edges are left out.
      if (c.red < 0.9 || c.green < 0.9 || c.blue < 0.9) inked.push_back(c);
    }
  }
  return inked;
}

}  // namespace

TEST(TextField, ThePlaceholderIsTheForegroundAtHalfStrengthOrAColourOfItsOwn) {
  const std::vector<Color> plain = placeholderInk(std::nullopt);
  // Without this the loop below would pass on an image with no ink at all.
  ASSERT_FALSE(plain.empty());
  // Black at half strength over white is 0.5, and partly covered edge pixels are lighter; 0.45
  // leaves room for rounding.
  for (const Color& c : plain) EXPECT_GE(c.red, 0.45) << "no darker than half black over white";

  const std::vector<Color> own = placeholderInk(Color::rgb255(200, 0, 0));
  ASSERT_FALSE(own.empty());
  // Red is 200/255, about 0.78, and green 0. A pixel covered by a share a, blended linearly, has
  // red above green by about 0.78a; green under 0.9 means a above 0.1, so the gap is at least
  // about 0.078. A grey placeholder would have none.
  for (const Color& c : own) EXPECT_GT(c.red, c.green + 0.05) << "drawn in its own colour";
}
