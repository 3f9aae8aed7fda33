/*
 * Draws the model's current page and turns clicks, dots and keys into changes of that model.
 * `body` takes the actions from the environment, asks `title`, `text` and `secondaryLabel` for the
 * page's words, and gives each handler its own copy of the shared model pointer and the actions.
 * Back, the arrows and the dots go through `move`, which runs the model's `moveFlow` in the page
 * animation; the primary and secondary buttons and keys call the model directly inside the same
 * animation. For keys, `keyAction` only decides and `press` carries the decision out.
 */
#include "Quorvel/Onboarding/OnboardingView.hpp"

#include <utility>
#include <vector>

#include "Base/Text.hpp"
#include "Quorvel/Common/Shortcuts.hpp"
#include "Quorvel/Onboarding/BrowsersPanel.hpp"
#include "Quorvel/Onboarding/OnboardingLook.hpp"
#include "Quorvel/Onboarding/DemoPictures.hpp"
#include "Quorvel/Onboarding/OnboardingStage.hpp"
#include "Quorvel/Onboarding/PageDots.hpp"

namespace app {

using sidebar::OnboardingPage;
using ui::Font;
using ui::View;

namespace {

// The texts take their key names from the shortcut constants through this, so a changed chord
// changes the wording with it.
std::string keys(const base::KeyChord& chord) { return base::describe(chord); }

// "Chromium", "Google Chrome and Chromium": the browsers the profiles
// found belong to, as the browsers page names them.
std::string browserNames(const OnboardingModel& model) {
  std::vector<std::string> names;
  for (const BrowserCard& card : BrowsersPanel::cards(model)) {
    // Safari is left out, by symbol and not by displayed name, because the sentence this fills
    // goes on to say that each profile needs an extension.
    if (card.found && card.symbol != "safari") names.push_back(card.name);
  }
  // With no card left the general browser name stands in; this also keeps `front()` below from
  // running on an empty vector.
  if (names.empty()) return BrowsersPanel::browserName(model);
  std::string text = names.front();
  // The last name is joined with " and ", those before it with a comma. For A, B, C: i = 1 adds ",
  // B", i = 2 adds " and C", giving "A, B and C". A single name never enters the loop.
  for (std::size_t i = 1; i < names.size(); ++i) text += (i + 1 == names.size() ? " and " : ", ") + names[i];
  return text;
}

}  // namespace

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a page is added. `text` is built the same way; the empty string after the switch is for a value
// none of the cases name.
std::string OnboardingView::title(OnboardingPage page, const OnboardingModel& model) {
  switch (page) {
    case OnboardingPage::welcome: return "Welcome to Quorvel";
    case OnboardingPage::browsers: return "Your browsers";
    case OnboardingPage::chrome: return "Your " + BrowsersPanel::chromeName(model).value_or("browser") + " profiles";
    // Asks whether an import ran, not how many Spaces it added: an import that added 0 holds a
    // value too and gets the first title.
    case OnboardingPage::arc: return model.imported() ? "Your Arc Spaces are here" : "Bring your Arc Spaces";
    case OnboardingPage::safari: return "Safari, too";
    case OnboardingPage::tourSidebar: return "Show and hide with " + keys(shortcuts::toggleSidebar);
    case OnboardingPage::tourCommandBar: return keys(shortcuts::newTab) + " for everything";
    case OnboardingPage::tourPins: return "Pin it, keep it";
    case OnboardingPage::tourLibrary: return "Library and Air Traffic Control";
    case OnboardingPage::tourPause: return "Pause any time";
    case OnboardingPage::preferences: return "A few choices";
    case OnboardingPage::done: return "You're all set";
  }
  return "";
}

namespace {

// Keeps three states apart: no import yet, an import that added nothing, and one that added n
// Spaces. The empty optional must be tested first, since 0 is a real result and not the lack of
// one.
std::string arcText(std::optional<int> imported) {
  if (!imported) {
    return "Import everything, choose Spaces and where each goes, or start fresh. Importing only adds; Arc isn't "
           "changed.";
  }
  const int n = *imported;
  if (n == 0) return "Nothing new to add. You can import from Arc any time in Settings › Advanced.";
  return "Added " + base::counted(n, "Space") +
         " from Arc. Arc itself was only read, never changed.";
}

}  // namespace

// Four pages word themselves by the model's state: welcome and browsers by whether a Chrome-family
// browser is here, chrome by whether the store listing is live, arc by the import's result. The
// pause page only fills in a browser name, or the plain word "browser" when the model yields none.
std::string OnboardingView::text(OnboardingPage page, const OnboardingModel& model) {
  switch (page) {
    case OnboardingPage::welcome:
      return "The Arc sidebar you know, beside " +
             (model.hasChrome() ? BrowsersPanel::browserName(model) : std::string("Chromium or Google Chrome")) +
             ": Spaces, pinned tabs, folders and Favorites. "
             "Everything stays on this computer. Setup takes about a minute.";
    case OnboardingPage::browsers:
      return model.hasChrome()
                 ? "Quorvel isn't a browser. Your pages open in " + browserNames(model) +
                       ", each in a clean window without a tab bar. Each profile you use needs a small extension."
                 : "Quorvel isn't a browser: your pages open in Chromium or Google Chrome, and neither is on this "
                   "computer yet. Install Chromium (on Debian: apt install chromium), then add the Quorvel extension "
                   "to it: its profiles join the sidebar by themselves.";
    case OnboardingPage::chrome:
      return model.storeLive()
                 ? "Tick the profiles you want in the sidebar and add the extension to each. Each profile keeps its "
                   "own Spaces."
                 : "Tick the profiles you want in the sidebar. Each profile keeps its own Spaces. The Quorvel "
                   "extension is waiting for its store review: we'll remind you when it's out.";
    case OnboardingPage::arc:
      return arcText(model.imported());
    case OnboardingPage::safari:
      return "Safari needs no extension. To open, move and close its own windows, Quorvel asks the system for "
             "permission to control Safari. It never touches your other Safari windows.";
    case OnboardingPage::tourSidebar:
      return keys(shortcuts::toggleSidebar) + " hides the sidebar and gives the page the full width; " +
             keys(shortcuts::toggleSidebar) + " brings it back. Swipe with two fingers on the sidebar to switch Spaces.";
    case OnboardingPage::tourCommandBar:
      return "Search your tabs across every Space, type an address or search the web. " +
             keys(shortcuts::commandBarOnTab) + " edits the current tab's address.";
    case OnboardingPage::tourPins:
      return "Drag a tab above the line to pin it: pinned tabs stay, Today tabs tidy themselves away. " +
             keys(shortcuts::favorite(1)) + " to " + keys(shortcuts::favorite(9)) + " open your Favorites.";
    case OnboardingPage::tourLibrary:
      return "The Library shows every Space side by side: drag tabs between them. Air Traffic Control sends links "
             "from Mail, Slack and other apps to the right Space.";
    case OnboardingPage::tourPause:
      return keys(shortcuts::pause) +
             " puts your tabs back in a normal " + BrowsersPanel::chromeName(model).value_or("browser") +
             " window instantly, and back in the sidebar when you resume. "
             "You can import from Arc any time in Settings.";
    case OnboardingPage::preferences:
      return "You can change any of these later in Settings.";
    case OnboardingPage::done:
      return "Replay this welcome any time from Help › Welcome & Tour, the Library or Settings.";
  }
  return "";
}

// An empty label makes `body` leave the button out. `keyAction` does not read the label, so a page
// that loses its label here must also join the Escape cases there, or Escape would still run the
// secondary action without a button for it.
std::string OnboardingView::secondaryLabel(OnboardingPage page) {
  switch (page) {
    case OnboardingPage::welcome: return "Skip setup";
    case OnboardingPage::chrome:
    case OnboardingPage::arc: return "Skip this step";
    case OnboardingPage::done: return "Open Settings";
    default: return sidebar::isTour(page) ? "Skip tour" : "";
  }
}

OnboardingView::KeyAction OnboardingView::keyAction(ui::Key key, OnboardingPage page) {
  switch (key) {
    case ui::Key::right:
      // On the last page the key is still taken, so it reaches no other handler.
      return page == OnboardingPage::done ? KeyAction::nothing : KeyAction::next;
    case ui::Key::left:
      // This holds on the welcome page too, although no Back button is drawn there. The flow then
      // settles what `back()` does, and `moveFlow` reports the page even when it stayed the same.
      return KeyAction::back;
    case ui::Key::escape:
      // Escape never finishes the flow from its end, and the setup pages
      // without a secondary button have nothing for it to do.
      switch (page) {
        case OnboardingPage::browsers:
        case OnboardingPage::safari:
        case OnboardingPage::preferences:
        case OnboardingPage::done:
          return KeyAction::nothing;
        // Pages not listed above land here, so Escape on a newly added page runs the secondary
        // action until the page is listed.
        default:
          return KeyAction::secondary;
      }
    case ui::Key::returnKey:
      return KeyAction::primary;
    default:
      return KeyAction::notHandled;
  }
}

// Reduced motion gets a short ease and not no animation at all, so that the fades set in
// `withPageTransition` have one to run in.
ui::Animation OnboardingView::pageAnimation(ReduceMotion reduceMotion) {
  return reduceMotion == ReduceMotion::yes ? ui::Animation::easeInOut(0.2) : ui::Animation::spring(0.38, 1.0);
}

// The closures passed here hold references to their callers' locals, so `change` has to run before
// this returns and must not be kept for later.
void OnboardingView::inPageAnimation(ReduceMotion reduceMotion, const std::function<void()>& change) {
  ui::withAnimation(pageAnimation(reduceMotion), change);
}

void OnboardingView::move(OnboardingModel& model, const WelcomeActions& actions, ReduceMotion reduceMotion,
                          const std::function<void(sidebar::Onboarding&)>& move) {
  // `moveFlow` sets the direction along with the page, so both change within one animation and the
  // new page knows which side to come from.
  inPageAnimation(reduceMotion, [&] { model.moveFlow(actions, move); });
}

bool OnboardingView::press(OnboardingModel& model, const WelcomeActions& actions, ReduceMotion reduceMotion,
                           const ui::KeyEvent& event) {
  if (event.kind != ui::KeyEvent::Kind::down) return false;
  // Keys with Ctrl, Alt or Super are the menus' key equivalents.
  if (!event.modifiers.without(ui::Modifiers::shift()).empty()) return false;
  // The page is read when the key arrives, not when the view was built, so a quick second press
  // acts on the page the first one led to.
  switch (keyAction(event.key, model.flow().page)) {
    case KeyAction::notHandled:
      return false;
    case KeyAction::nothing:
      // True although nothing happens: the key counts as taken. Returning false would offer it to
      // other handlers.
      return true;
    case KeyAction::next:
      move(model, actions, reduceMotion, [](sidebar::Onboarding& flow) { flow.next(); });
      return true;
    case KeyAction::back:
      move(model, actions, reduceMotion, [](sidebar::Onboarding& flow) { flow.back(); });
      return true;
    case KeyAction::secondary:
      inPageAnimation(reduceMotion, [&] { model.secondary(actions); });
      return true;
    case KeyAction::primary:
      inPageAnimation(reduceMotion, [&] { model.primary(actions); });
      return true;
  }
  return false;
}

namespace {

// The first three are top paddings, each measured from the part above, as the stack in `pageGroup`
// has no spacing of its own. The last caps the width of the text, which wraps beyond it.
constexpr double stageTop = 38;
constexpr double dotsTop = 18;
constexpr double wordsTop = 14;
constexpr double textWidth = 600;

// The stage, the dots, and the title over the text: what changes with the page.
View pageGroup(const std::shared_ptr<OnboardingModel>& model, const WelcomeActions& actions,
               ReduceMotion reduceMotion) {
  const sidebar::Onboarding& flow = model->flow();
  const OnboardingPage page = flow.page;
  // Holds the model and not the `flow` reference above, and looks the pages up again on each
  // press, because the flow may have changed since the dots were drawn.
  auto go = [m = model, actions, reduceMotion](int position) {
    // Positions count from 0: with 12 pages, 0 to 11 pass, while -1 and 12 do nothing. The sign is
    // tested before the cast to an unsigned type.
    if (position < 0 || static_cast<std::size_t>(position) >= m->flow().pages.size()) return;
    // A copy, so the move holds no reference into the list of the flow it is changing.
    const OnboardingPage target = m->flow().pages[static_cast<std::size_t>(position)];
    OnboardingView::move(*m, actions, reduceMotion, [target](sidebar::Onboarding& f) { f.go(target); });
  };
  // Title and text are each made once and used twice, drawn on screen and joined into the
  // accessibility label, so the two cannot differ.
  const std::string title = OnboardingView::title(page, *model);
  const std::string text = OnboardingView::text(page, *model);
  return ui::VStack(ui::HorizontalAlignment::center, 0,
                    {
                        View(OnboardingStage{model}).padding(ui::Edges::top, stageTop),
                        View(PageDots{.count = static_cast<int>(flow.pages.size()),
                                      .index = static_cast<int>(flow.index()),
                                      .go = go})
                            .padding(ui::Edges::top, dotsTop),
                        ui::VStack(ui::HorizontalAlignment::center, 9,
                                   {
                                       ui::Text(title).font(Font::system(26, Font::Weight::bold)),
                                       ui::Text(text)
                                           .font(Font::system(14))
                                           .foreground(ui::Color::gray(1, 0.66))
                                           .lineSpacing(2)
                                           .frame({.maxWidth = textWidth}),
                                   })
                            .multilineTextAlignment(ui::TextAlignment::center)
                            .padding(ui::Edges::top, wordsTop)
                            .accessibilityLabel(title + ", " + text),
                    });
}

// A new page slides in from the side it lies on, fading in; the old one only
// fades out. With reduced motion both only fade.
View withPageTransition(View group, ReduceMotion reduceMotion, bool forward) {
  if (reduceMotion == ReduceMotion::yes) return group.transition(ui::Transition::fade());
  // Forward starts the page at offset 1, to the right, and back at -1, to the left. A move that
  // stays on the same page counts as forward.
  const ui::Transition slide = ui::Transition::moved(forward ? 1 : -1, 0).combined(ui::Transition::fade());
  // The first transition is for the page coming in, the second for the one going out.
  return group.transition(slide, ui::Transition::fade());
}

}  // namespace

View OnboardingView::body(ui::Ctx& ctx) const {
  // Local copies for the handlers below to capture by value: they run after this call has
  // returned, and the shared pointer keeps the model alive for them.
  const std::shared_ptr<OnboardingModel> m = model;
  const ReduceMotion motion = reduceMotion;
  const WelcomeActions actions = ctx.environment<WelcomeActionsKey>();
  const OnboardingPage page = m->flow().page;

  // The page is the group's identity: each visit builds its panel afresh.
  View group = withPageTransition(
      pageGroup(m, actions, motion).id("page " + std::to_string(sidebar::rawValue(page))), motion, m->forward());

  // The outer closure captures by value because it is kept for a later click; the inner one may
  // use references because it runs within that click.
  View primary =
      PrimaryButton(m->primaryTitle(), [m, actions, motion] { inPageAnimation(motion, [&] { m->primary(actions); }); });

  std::vector<View> row;
  if (page != OnboardingPage::welcome) {
    row.push_back(ui::Button("Back", [m, actions, motion] {
      move(*m, actions, motion, [](sidebar::Onboarding& flow) { flow.back(); });
    }));
  }
  if (std::string label = secondaryLabel(page); !label.empty()) {
    row.push_back(ui::Button(std::move(label),
                             [m, actions, motion] { inPageAnimation(motion, [&] { m->secondary(actions); }); }));
  }
  // The fixed height keeps the primary button above in place whether the row holds one button or
  // two.
  View secondaryRow = ui::HStack(ui::VerticalAlignment::center, 20, std::move(row))
                          .font(Font::system(12.5, Font::Weight::medium))
                          .foreground(ui::Color::gray(1, 0.55))
                          .frame({.height = 36})
                          .padding(ui::Edges::bottom, 12);

  // The pictures of still layers stay while the window does: a page shown
  // again draws none of its own anew, and the backdrop is drawn once.
  const auto pictures = *ctx.state<std::shared_ptr<DemoPictures>>("pictures", std::make_shared<DemoPictures>());
  // The backdrop comes first and so lies beneath. It stands outside the group that carries the
  // page's identity, so it stays still while pages slide. The spacer takes up the spare height,
  // which keeps the buttons at the bottom however long the page's text is.
  return ui::ZStack({
                        Still("welcome backdrop", size, 0, WelcomeBackground()),
                        ui::VStack(ui::HorizontalAlignment::center, 0,
                                   {std::move(group), ui::Spacer(12), std::move(primary), std::move(secondaryRow)}),
                    })
      .foreground(ui::Color::white())
      .frame(size.width, size.height)
      .colorScheme(ui::ColorScheme::dark)
      .environment<DemoPicturesKey>(pictures)
      .onKey([m, actions, motion](const ui::KeyEvent& event) { return press(*m, actions, motion, event); });
}

}  // namespace app
