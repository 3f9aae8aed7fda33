/*
 * Builds the General page from the model and the window's SettingsActions. The controls are
 * assembled first and then placed in rows, since two of them depend on whether a state exists or
 * on a preference. Changes leave by two routes: the login switch writes to the model, while the
 * welcome and the pause go out as calls to the actions.
 */
#include "Quorvel/Settings/GeneralSettings.hpp"

#include "Base/Key.hpp"
#include "Quorvel/Common/Shortcuts.hpp"
#include "Quorvel/Settings/Page.hpp"
#include "Quorvel/Settings/SettingRow.hpp"
#include "Quorvel/Settings/SettingsControls.hpp"
#include "Quorvel/Windows/ViewActions.hpp"

namespace app {

using ui::Font;
using ui::View;

View GeneralSettings::body(ui::Ctx& ctx) const {
  // The handlers below capture this pointer and not the view itself, so they do not rely on this
  // view value still existing when they run; the model has to.
  SettingsModel* m = model;
  sidebar::SidebarState* state = m->state();

  View login = settings::Switch{.label = "Open the sidebar when I log in",
                                .on = m->atLogin(),
                                .changed = [m](bool on) { m->setAtLogin(on); }};

  const SettingsActions& actions = ctx.environment<SettingsActionsKey>();
  // Without a state (before the window was first shown for one) there is
  // nothing to welcome into.
  View welcome = settings::PushButton("Show", [m, show = actions.showWelcome] {
                   // The state is asked for again at the press, because the one seen while drawing
                   // may be gone by then; without one the press does nothing.
                   if (sidebar::SidebarState* s = m->state()) show(*s);
                 }).disabled(!state);

  // A preference that was never stored reads as not paused. Moving the switch stores nothing here:
  // on sends PauseRequest::pause and off sends PauseRequest::resume.
  View pause = settings::Switch{.label = "Pause Quorvel",
                                .on = m->boolPreference("paused").value_or(false),
                                .changed = [pause = actions.setPaused](bool on) {
                                  pause(on ? PauseRequest::pause : PauseRequest::resume);
                                }};

  // "Chromium" where one browser is installed, else "browser".
  const std::string browserAdjunct = m->soleBrowser().value_or("browser");
  return Page{{
      SettingRow{.icon = "power", .label = "Open the sidebar when I log in", .control = login},
      ui::Divider(),
      SettingRow{.icon = "sparkles",
                 .label = "Welcome & Tour",
                 .note = "Set up your " + browserAdjunct + " profiles, import from Arc and see the shortcuts again.",
                 .control = welcome},
      ui::Divider(),
      SettingRow{.icon = "pause.circle",
                 .label = "Pause Quorvel",
                 // The chord as the keyboard here names it, the same text the
                 // Shortcuts page shows.
                 .note = "Puts your tabs back in a normal " + browserAdjunct + " window, with the tab bar. " +
                         base::describe(shortcuts::pause) + " pauses and resumes from anywhere.",
                 .control = pause},
      ui::Divider(),
      ui::Text("Manage your default search engine and Auto-Archive in Profile settings.")
          .font(Font::system(12))
          .foreground(settings::secondaryText)
          .padding(ui::Edges::top, 10),
  }};
}

}  // namespace app
