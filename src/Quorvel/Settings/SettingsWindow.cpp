/*
 * Shows the settings pages in one window that is built at the first show() and reused afterwards.
 * The window owns the model, and the toolbar buttons, pages and rule editor sheet hold plain
 * pointers to it. A tap on a tab sets the model's tab, and the content then picks the matching
 * page. Closing hides the host without destroying it, so the model keeps its state between shows,
 * while show() replaces the sidebar state and tab only when given new ones.
 */
#include "Quorvel/Settings/SettingsWindow.hpp"

#include <cmath>

#include "Base/Check.hpp"

#include "Quorvel/Settings/AdvancedSettings.hpp"
#include "Quorvel/Settings/AirTrafficControl.hpp"
#include "Quorvel/Settings/GeneralSettings.hpp"
#include "Quorvel/Settings/LinkSettings.hpp"
#include "Quorvel/Settings/ProfileSettings.hpp"
#include "Quorvel/Settings/SettingsControls.hpp"
#include "Quorvel/Settings/ShortcutSettings.hpp"

namespace app {

using ui::Font;
using ui::View;

namespace {

// Holds its tab's facts by value and compares them with the model on each pass, so selection is
// never stored in the button.
struct TabButton {
  SettingsModel* model = nullptr;
  SettingsWindow::TabInfo info;

  View body(ui::Ctx&) const {
    const bool selected = model->tab() == info.tab;
    // The handler copies the pointer and the tab, not this short-lived view; the model outlives
    // both as a member of the window.
    SettingsModel* m = model;
    const SettingsWindow::Tab tab = info.tab;
    const ui::Color tint = selected ? settings::accent : settings::secondaryText;
    return ui::VStack(ui::HorizontalAlignment::center, 2,
                      {
                          ui::Symbol(std::string(info.symbol)).font(Font::system(18)).foreground(tint),
                          ui::Text(std::string(info.label)).font(Font::system(11)).foreground(tint),
                      })
        .frame({.width = 70, .height = 44})
        .background(ui::RoundedRectangle(6).fill(selected ? ui::Color::gray(0, 0.07) : ui::Color::clear()))
        .contentShape(ui::Shape::roundedRectangle(6))
        .onTap([m, tab] {
          // The tab changes first, then the browsers are read, so the facts are renewed on every
          // tap on the profiles tab, even when it is already selected.
          m->setTab(tab);
          // The browsers may have changed while another page was shown.
          if (tab == SettingsWindow::Tab::profiles) m->readBrowsers();
        })
        .accessibilityTraits(ui::AccessibilityTraits::button)
        .accessibilityLabel("tab: " + std::string(info.label));
  }
};

}  // namespace

// The switch has no default, so compilers can warn when a tab is added without a page. The empty
// view after it covers a value outside the enumeration.
View SettingsWindow::page(SettingsModel& model, Tab tab) {
  switch (tab) {
    case Tab::general:
      return GeneralSettings{&model};
    case Tab::profiles:
      return ProfileSettings{&model};
    case Tab::links:
      return LinkSettings{&model};
    case Tab::shortcuts:
      return ShortcutSettings{&model};
    case Tab::advanced:
      return AdvancedSettings{&model};
  }
  return View();
}

View SettingsWindow::Content::body(ui::Ctx&) const {
  SettingsModel* m = model;
  std::vector<View> buttons;
  for (const TabInfo& info : tabs) buttons.push_back(TabButton{m, info});
  const Tab tab = m->tab();
  // Each tab scrolls on its own: the scroll view's identity is its tab's.
  View scroller = View(ui::ScrollView(page(*m, tab)))
                      .frame({.maxWidth = ui::infinity, .maxHeight = ui::infinity, .alignment = ui::Alignment::top()})
                      .id(std::string(info(tab).label));
  View content = ui::VStack(0,
                            {
                                ui::HStack(ui::VerticalAlignment::center, 2, std::move(buttons))
                                    .frame({.height = toolbarHeight})
                                    .frame({.maxWidth = ui::infinity}),
                                ui::Divider(),
                                scroller,
                            })
                     .background(View(settings::windowBackground))
                     .foreground(settings::primaryText)
                     .colorScheme(ui::ColorScheme::light);
  // The flag alone is not enough: show() can move to another tab while the editor is open, and the
  // sheet then disappears until the links tab returns.
  if (tab == Tab::links && m->showATC()) {
    View sheet = View(AirTrafficControl{m, [m] { m->setShowATC(false); }})
                     .background(ui::RoundedRectangle(10).fill(settings::windowBackground))
                     .shadow(ui::Color::gray(0, 0.35), 12, 0, 4)
                     .padding(ui::Edges::top, toolbarHeight);
    // The shade's empty tap handler is deliberate: it takes the clicks beside the sheet, which
    // would otherwise reach the page and the toolbar beneath. The sheet comes after it in the
    // stack and so lies on top.
    content = content.overlay(ui::ZStack(ui::Alignment::top(),
                                         {
                                             View(ui::Color::gray(0, 0.2)).contentShape(ui::Shape::rectangle()).onTap([] {}),
                                             sheet,
                                         }));
  }
  // Outermost: the sheet and the fields inside see Escape first.
  if (!close) return content;
  return content.onKey([close = close](const ui::KeyEvent& event) {
    // Only the press counts; the release of the same key must not close the window a second time.
    if (event.kind != ui::KeyEvent::Kind::down || event.key != ui::Key::escape) return false;
    close();
    return true;
  });
}

SettingsWindow::SettingsWindow(WindowContext& context, SettingsServices services)
    : context_(context), model_(std::move(services)) {
  // A service left unset would be a button that silently does nothing.
  QV_CHECK(model_.services().complete());
}

// Runs once, from the first show(), since a second call would replace the host and add another
// subscription.
void SettingsWindow::build() {
  platform::WindowOptions options{
      .kind = platform::WindowKind::window,
      .frame = {0, 0, width, height},
      .title = std::string(title),
      .resizable = platform::Resizable::no,
  };
  // Closing only takes the window off the screen: it comes back as it was.
  host_ = std::make_unique<WindowHost>(context_, options, Content{&model_, [this] { host_->close(); }});
  // The content's callback above goes through the member because the host does not exist yet while
  // its arguments are made. From here on the finished host can be captured directly.
  WindowHost* host = host_.get();
  subscriptions_.push_back(host->window().closeRequested.connect([host] { host->close(); }));
}

// A null state or an absent tab keeps the present one. The browsers are read before the window
// comes forward, so the pages open with current facts.
void SettingsWindow::show(std::shared_ptr<sidebar::SidebarState> state, std::optional<Tab> tab) {
  if (!host_) build();
  if (state) model_.setState(std::move(state));
  if (tab) model_.setTab(*tab);
  model_.readBrowsers();

  const std::vector<platform::Screen> screens = context_.system.screens();
  // With no screen reported the frame stays as it was. Otherwise the window is centred anew at
  // each show, even if the user had moved it.
  if (!screens.empty()) {
    const base::Rect area = screens.front().visibleFrame;
    // Rounding down keeps the offset whole: an area starting at x = 100 and 201 wider than the
    // window gives 100 + floor(100.5) = 200.
    host_->setFrame({area.x() + std::floor((area.width() - width) / 2), area.y() + std::floor((area.height() - height) / 2),
                     width, height});
  }
  host_->window().orderFront();
  host_->window().makeKey();
}

}  // namespace app
