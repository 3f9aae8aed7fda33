#include "Quorvel/Sidebar/SidebarView.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "Base/Check.hpp"
#include "Base/Text.hpp"
#include "Quorvel/Common/SpaceIcon.hpp"
#include "Quorvel/Files/DesktopFiles.hpp"
#include "Quorvel/Files/RecentFilesScanner.hpp"
#include "Quorvel/Library/LibraryPill.hpp"
#include "Quorvel/Sidebar/AddressPill.hpp"
#include "Quorvel/Sidebar/FavoritesGrid.hpp"
#include "Quorvel/Sidebar/NewSpaceDraft.hpp"
#include "Quorvel/Sidebar/PlusMenu.hpp"
#include "Quorvel/Sidebar/RecentStack.hpp"
#include "Quorvel/Sidebar/RenameField.hpp"
#include "Quorvel/Sidebar/SpaceIconPopover.hpp"
#include "Quorvel/Sidebar/SidebarLook.hpp"
#include "Quorvel/Sidebar/SpaceList.hpp"
#include "Quorvel/Sidebar/SpaceMenu.hpp"
#include "Quorvel/Sidebar/SpaceStrip.hpp"
#include "Quorvel/Sidebar/SpaceThemeEditor.hpp"
#include "Quorvel/Sidebar/SwipePages.hpp"
#include "Quorvel/Sidebar/SwipeTint.hpp"
#include "Quorvel/Sidebar/ThemePicker.hpp"
#include "Quorvel/Sidebar/ToolbarIcon.hpp"
#include "Quorvel/Sidebar/Translucency.hpp"
#include "Quorvel/Windows/ViewActions.hpp"
#include "Quorvel/Windows/ViewEnvironment.hpp"
#include "SidebarCore/SidebarWindows.hpp"

namespace app {

using ui::Edges;
using ui::Font;
using ui::State;
using ui::View;
using File = RecentFiles::File;

namespace {

// The renaming value that stands for the current Space's title.
constexpr const char* kSpaceTitle = "space";

// The background while the new-Space form shows: a deep blue.
constexpr ui::Color kDraftTop = sidebarlook::draftTop;
constexpr ui::Color kDraftBottom = sidebarlook::draftBottom;

// A name for the scan of a view that brings its own listing, so that it
// shares no results with another's.
std::string nextScanName() {
  static std::uint64_t next = 0;
  return "listing-" + std::to_string(++next);
}

// A composed view in a place of its own: the place takes its size,
// pointer and drops even where the view inside draws nothing.
View place(View view, ui::Alignment alignment = ui::Alignment::center()) {
  return ui::ZStack(alignment, {View(ui::Color::clear()), std::move(view)});
}

// A toolbar button in its 32-point square, all of which is over the button.
View icon(ToolbarIcon button) {
  return place(std::move(button)).frame(32, 32).contentShape(ui::Shape::rectangle());
}

// The window's own state: what the frame remembers between redraws.
struct Local {
  sidebar::SidebarState* state;
  std::function<std::vector<File>()> listRecent;
  // Lists the recent files away from the main thread, under the scan's
  // name: the folders' own for the folders, one of this view's for a
  // listing of its own.
  RecentFilesScanner* scanner;
  std::string scanName;
  State<std::shared_ptr<ScrollModel>> scroll;
  State<std::optional<int>> confirmDelete;
  // The id of the Space the pending confirmation asks about, taken when it
  // was asked: the dialog deletes that Space even if others move meanwhile.
  State<std::optional<std::string>> confirmDeleteId;
  State<std::optional<int>> iconPickerFor;
  State<bool> plusOpen;
  State<bool> overButton;
  State<bool> overStack;
  State<bool> stackShown;
  // The hide delays still waiting, one per exit from the button and the
  // stack, each by its serial number.
  State<std::vector<int>> exits;
  State<int> exitSerial;
  // What this window's views ask of the application.
  SidebarActions actions;
  // What opens a recent file's card.
  DesktopFiles* desktop = nullptr;
  // Where a card's file that could not be shown is told of.
  DesktopFiles::Tell tell;

  static Local in(ui::Ctx& ctx, sidebar::SidebarState* state, std::function<std::vector<File>()> listRecent) {
    const bool ownListing = static_cast<bool>(listRecent);
    return Local{
        .state = state,
        .listRecent = std::move(listRecent),
        .scanner = ctx.environment<RecentFilesScannerKey>(),
        .scanName = ownListing ? ctx.state<std::string>("scanName", nextScanName()).get() : std::string("sidebar"),
        .scroll = ctx.state<std::shared_ptr<ScrollModel>>("scroll", std::make_shared<ScrollModel>()),
        .confirmDelete = ctx.state<std::optional<int>>("confirmDelete"),
        .confirmDeleteId = ctx.state<std::optional<std::string>>("confirmDeleteId"),
        .iconPickerFor = ctx.state<std::optional<int>>("iconPickerFor"),
        .plusOpen = ctx.state<bool>("plusOpen", false),
        .overButton = ctx.state<bool>("overButton", false),
        .overStack = ctx.state<bool>("overStack", false),
        .stackShown = ctx.state<bool>("stackShown", false),
        .exits = ctx.state<std::vector<int>>("exits"),
        .exitSerial = ctx.state<int>("exitSerial", 0),
        .actions = ctx.environment<SidebarActionsKey>(),
        .desktop = ctx.environment<DesktopFilesKey>(),
        .tell = ctx.environment<PresentAlertKey>(),
    };
  }

  // What the Space menu and the strip write when they ask for a deletion:
  // the index, and the id of the Space standing there now.
  ui::Binding<std::optional<int>> confirmBinding() const {
    auto index = confirmDelete;
    auto id = confirmDeleteId;
    sidebar::SidebarState* s = state;
    return ui::Binding<std::optional<int>>([index] { return index.get(); },
                                           [index, id, s](std::optional<int> value) {
                                             const sidebar::Space* space = value ? s->spaceAt(*value) : nullptr;
                                             id.set(space ? std::optional<std::string>(space->id) : std::nullopt);
                                             index.set(value);
                                           });
  }

  // Decides whether the recent stack shows, after the pointer entered or
  // left the Library button or the stack.
  void updateStack() const {
    if (overButton.get() || overStack.get()) {
      // Open already: the list is not read again until it has closed.
      if (stackShown.get() || state->libraryOpen()) return;
      // Listed away from the main thread; until the files arrive the stack
      // shows what the last listing found.
      if (scanner) {
        std::function<std::vector<File>()> list = listRecent ? listRecent : SidebarView::recentFiles;
        scanner->scan(scanName, [list = std::move(list)] {
          std::vector<File> files = list();
          if (files.size() > SidebarView::maxRecent) files.resize(SidebarView::maxRecent);
          return files;
        });
      }
      const auto shown = stackShown;
      ui::withAnimation(ui::Animation::easeOut(SidebarView::stackShowDuration), [shown] { shown.set(true); });
      return;
    }
    // Each exit waits on its own; none cancels another, and each decides by
    // where the pointer is when it ends.
    const int serial = exitSerial.get() + 1;
    exitSerial.set(serial);
    std::vector<int> waiting = exits.get();
    waiting.push_back(serial);
    exits.set(std::move(waiting));
  }

  void hideAfterExit(int serial) const {
    std::vector<int> waiting = exits.get();
    std::erase(waiting, serial);
    exits.set(std::move(waiting));
    if (overButton.get() || overStack.get()) return;
    const auto shown = stackShown;
    ui::withAnimation(ui::Animation::easeIn(SidebarView::stackHideDuration), [shown] { shown.set(false); });
  }

  // The timers of the waiting exits, as views that draw nothing.
  View exitTimers() const {
    const Local self = *this;
    return ui::ZStack({ui::ForEach(
        exits.get(), [](int serial) { return std::to_string(serial); },
        [self](int serial) {
          return View(ui::Color::clear())
              .frame(0, 0)
              .allowsHitTesting(false)
              .task(SidebarView::stackHideDelay, [self, serial] { self.hideAfterExit(serial); });
        })});
  }

  View toolbar(const Theme& theme) const {
    sidebar::SidebarState* s = state;
    struct Item {
      const char* symbol;
      const char* label;
      std::function<void()> action;
    };
    const auto navigate = [s](sidebar::NavAction action) { return [s, action] { s->navigate(action); }; };
    const Item items[] = {
        {"arrow.left", "Go back", navigate(sidebar::NavAction::back)},
        {"arrow.right", "Go forward", navigate(sidebar::NavAction::forward)},
        {"arrow.clockwise", "Reload this page", navigate(sidebar::NavAction::reload)},
    };
    std::vector<View> row{
        icon(ToolbarIcon{"sidebar.left", "Hide sidebar", theme, [s, hide = actions.hideSidebar] { hide(*s); }}),
        ui::Spacer(),
    };
    for (const Item& item : items) row.push_back(icon(ToolbarIcon{item.symbol, item.label, theme, item.action}));
    return ui::HStack(2, std::move(row))
        .padding(ui::EdgeInsets{.leading = 77, .trailing = 6})
        .frame({.height = 32})
        .padding(Edges::top, 7);
  }

  View pages() const {
    const Local self = *this;
    const bool shown = stackShown.get();
    SwipePages pager{state, [self](int index) -> View {
                       return SidebarView::Page{
                           .state = self.state,
                           .index = index,
                           .scroll = self.scroll.get().get(),
                           .chrome = !self.stackShown.get(),
                           .confirmDelete = self.confirmBinding(),
                           .iconPickerFor = self.iconPickerFor,
                       };
                     }};
    // While the stack shows, the list fades from full strength at the top
    // to a trace from just past the middle on. Otherwise the mask would be
    // opaque throughout, which is the same as none and costs two groups of
    // the pages' size on every paint.
    const ui::LinearGradient fade{
        .stops = {{ui::Color::black(), 0},
                  {ui::Color::black().opacity(SidebarView::fadedOpacity), SidebarView::fadeLocation}},
    };
    View stack;
    static const std::vector<File> none;
    const std::vector<File>& recent = shown && scanner ? scanner->latest(scanName) : none;
    if (!recent.empty()) {
      const Local hover = *this;
      stack = View(RecentStack{recent, Theme::of(state->space()),
                               [desktop = desktop, tell = tell](const std::string& path) {
                                 if (desktop) (void)desktop->activate(path, tell);
                               }})
                  .contentShape(ui::Shape::rectangle())
                  .onHover([hover](bool inside) {
                    hover.overStack.set(inside);
                    hover.updateStack();
                  })
                  // In from the bottom edge while fading in; out the same way.
                  .transition(ui::Transition::moved(0, 1).combined(ui::Transition::fade()));
    }
    View shownPages = place(pager, ui::Alignment::top());
    if (shown) shownPages = shownPages.mask(View(fade));
    return shownPages.overlay(stack, ui::Alignment::bottom());
  }

  View content(const Theme& theme) const {
    sidebar::SidebarState* s = state;
    if (s->drafting()) {
      return View(NewSpaceDraft{
                      .state = s,
                      .onDone = [s] { s->setDrafting(false); },
                      .showProfileSettings = [s, show = actions.spaceMenu.showProfileSettings] { show(*s); },
                  })
          .frame({.maxWidth = ui::infinity, .maxHeight = ui::infinity});
    }
    // The pill and the space above it are one target.
    View pill = ui::VStack(0, {View(ui::Color::clear()).frame({.height = 8}), AddressPill{s, theme}})
                    .contentShape(ui::Shape::rectangle())
                    .onTap([s, open = actions.openCommandBar] { open(*s, CommandBarTarget::currentTab); });
    return ui::VStack(0, {
                             pill,
                             View(FavoritesGrid{s, theme}).padding(Edges::top, 8),
                             pages(),
                         });
  }

  View libraryButton(const Theme& theme) const {
    sidebar::SidebarState* s = state;
    const Local self = *this;
    return icon(ToolbarIcon{"archivebox", "Library", theme,
                            [self, s, show = actions.showLibrary] {
                              // At once: the Library takes over from the stack.
                              self.stackShown.set(false);
                              show(*s, LibraryRequest::toggle);
                            }})
        .onHover([self](bool inside) {
          self.overButton.set(inside);
          self.updateStack();
        })
        .padding(Edges::leading, 8);
  }

  View newButton(const Theme& theme) const {
    sidebar::SidebarState* s = state;
    const auto open = plusOpen;
    PlusMenu menu{
        .newSpace =
            [open, s] {
              open.set(false);
              s->setDrafting(true);
            },
        .newFolder =
            [open, s] {
              open.set(false);
              s->setRenaming(s->newFolder("New Folder"));
            },
        .newSplit =
            [open, s, split = actions.addSplit] {
              open.set(false);
              split(*s);
            },
        .newTab =
            [open, s, bar = actions.openCommandBar] {
              open.set(false);
              bar(*s, CommandBarTarget::newTab);
            },
    };
    return icon(ToolbarIcon{open.get() ? "xmark" : "plus", "New", theme, [open] { open.set(!open.get()); }})
        .popover(open.get(), [open] { open.set(false); }, menu,
                 {.arrowEdge = ui::Edge::top, .background = PlusMenu::popoverBackground})
        .padding(Edges::trailing, 8);
  }

  View bottomBar(const Theme& theme) const {
    sidebar::SidebarState* s = state;
    View pill;
    if (stackShown.get()) {
      // Beside the Library button's icon, over the rest of the bar.
      pill = View(LibraryPill{})
                 .allowsHitTesting(false)
                 .transition(ui::Transition::fade())
                 .padding(Edges::leading, 8 + 38);
    }
    const auto pending = confirmDelete;
    const auto pendingId = confirmDeleteId;
    const ui::Alert confirm{
        .title = SidebarView::deletionTitle(*s, pendingId.get()),
        .message = "Its tabs move to the Archive. Nothing is lost: Ctrl+Shift+T brings them back.",
        .buttons = {ui::AlertButton::destructive(
            "Delete Space", [s, pending, pendingId] { SidebarView::confirmDeletion(*s, pending.get(), pendingId.get()); })},
    };
    return ui::HStack(0, {
                             libraryButton(theme),
                             place(SpaceStrip{s, theme, confirmBinding(), iconPickerFor})
                                 .padding(Edges::horizontal, 4),
                             newButton(theme),
                         })
        .frame({.height = 50})
        .overlay(pill, ui::Alignment::leading())
        .confirmationDialog(pending.get().has_value(),
                            [pending, pendingId] {
                              pending.set(std::nullopt);
                              pendingId.set(std::nullopt);
                            },
                            confirm);
  }

  View background(const Theme& theme) const {
    const bool drafting = state->drafting();
    const double opacity = drafting ? sidebarlook::draftOpacity : theme.backgroundOpacity();
    // The opacity goes into the colours: the same picture without painting
    // the whole window into a group first.
    const ui::Color top = drafting ? kDraftTop : theme.top;
    const ui::Color bottom = drafting ? kDraftBottom : theme.bottom;
    return ui::ZStack({
        Translucency{drafting || theme.dark},
        View(ui::LinearGradient::evenly({top.opacity(opacity), bottom.opacity(opacity)})),
        SwipeTint{state},
        exitTimers(),
    });
  }
};

}  // namespace

std::vector<File> SidebarView::recentFiles() {
  const std::filesystem::path screenshots = RecentFiles::screenshots();
  return RecentFiles::load({RecentFiles::downloads(), screenshots}, false, {screenshots});
}

std::string SidebarView::deletionTitle(const sidebar::SidebarState& state, const std::optional<std::string>& spaceId) {
  std::string title;
  for (const sidebar::Space& space : state.layout().spaces) {
    if (spaceId && space.id == *spaceId) title = base::trimmedWhitespaceAndNewlines(space.title);
  }
  if (title.empty()) return "Delete this Space?";
  return "Delete \u201c" + title + "\u201d?";
}

void SidebarView::confirmDeletion(sidebar::SidebarState& state, std::optional<int> pending,
                                  const std::optional<std::string>& spaceId) {
  if (!pending || !spaceId) return;
  state.deleteSpaceWithID(*spaceId);
}

View SidebarView::Page::body(ui::Ctx& ctx) const {
  QV_CHECK(state != nullptr);
  sidebar::SidebarState* s = state;
  const int i = index;
  const sidebar::Space* space = s->spaceAt(i);
  const Theme theme = Theme::of(space);
  const std::string title = space ? space->title : std::string();
  const std::optional<std::string> icon = space ? space->icon : std::nullopt;
  const bool current = i == s->spaceIndex();
  const Font titleFont = Font::system(14, Font::Weight::medium);

  View iconView = View(SpaceIcon{icon})
                      .font(Font::system(13, Font::Weight::semibold))
                      .frame(26, 26)
                      .popover(current && s->editingTheme(), [s] { s->setEditingTheme(false); },
                               SpaceThemeEditor{s, i},
                               {.arrowEdge = ui::Edge::trailing, .background = ThemePicker::popoverBackground});

  View titleView;
  if (current && s->renaming() == kSpaceTitle) {
    titleView = View(RenameField{
                         .initial = title,
                         .commit =
                             [s, i](const std::string& text) {
                               s->renameSpace(i, text);
                               s->setRenaming(std::nullopt);
                             },
                         .cancel = [s] { s->setRenaming(std::nullopt); },
                     })
                    .font(titleFont);
  } else {
    titleView = ui::Text(title).font(titleFont).lineLimit(1);
  }

  const auto picker = iconPickerFor;
  const auto confirm = confirmDelete;
  View header = withSpaceIconPicker(
      ui::HStack(2, {iconView, titleView, ui::Spacer()})
          .padding(Edges::leading, 13)
          .frame({.height = 36})
          .foreground(theme.muted)
          .contentShape(ui::Shape::rectangle())
          .onTap(2, [s] { s->setRenaming(std::string(kSpaceTitle)); })
          .contextMenu([s, i, confirm, picker, actions = ctx.environment<SidebarActionsKey>().spaceMenu] {
            return SpaceMenu{s, i, confirm, picker, actions}.menu();
          })
          .onDrop([s, i](const ui::DropInfo& info) {
            // One step for the whole drop, so one undo puts every tab back.
            s->undoable([&] {
              for (const std::string& id : info.items) s->move(id, sidebar::Drop::pinnedEnd(i));
            });
            return true;
          }),
      current && picker.get().has_value(), s, i, picker);

  return ui::VStack(0, {
                           header.padding(Edges::top, 8),
                           ui::Rectangle().fill(theme.text.opacity(0.08)).frame({.height = 1}),
                           place(SpaceList{s, i, current, theme, scroll, chrome}, ui::Alignment::top()),
                       })
      .foreground(theme.text);
}

View SidebarView::body(ui::Ctx& ctx) const {
  QV_CHECK(state != nullptr);
  const Local local = Local::in(ctx, state, listRecent);
  const Theme theme = Theme::of(state->space());
  View sidebar = ui::VStack(0, {
                                   local.toolbar(theme),
                                   local.content(theme),
                                   local.bottomBar(theme),
                               })
                     .frame({.width = sidebar::SidebarWindows::sidebarWidth})
                     .frame({.maxHeight = ui::infinity})
                     .foreground(theme.text)
                     .colorScheme(theme.dark ? ui::ColorScheme::dark : ui::ColorScheme::light)
                     .animation(ui::Animation::easeOut(0.18), state->spaceIndex())
                     .background(local.background(theme));
  // The desktop has no menu bar of its own: a right click where nothing
  // has a menu of its own (rows, tiles and headers keep theirs) offers the
  // application's menus.
  return sidebar.contentShape(ui::Shape::rectangle()).contextMenu(local.actions.menuBar);
}

}  // namespace app
