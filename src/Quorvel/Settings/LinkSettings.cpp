/*
 * Draws a heading, an explanation and one button. The page edits no rules and keeps no state of
 * its own: a press calls setShowATC(true) on the model, and what follows is up to whoever reads
 * that.
 */
#include "Quorvel/Settings/LinkSettings.hpp"

#include "Quorvel/Settings/Page.hpp"
#include "Quorvel/Settings/SettingsControls.hpp"

namespace app {

using ui::Font;

ui::View LinkSettings::body(ui::Ctx&) const {
  SettingsModel* m = model;
  return Page{{
      ui::Text("Air Traffic Control").font(Font::system(15, Font::Weight::semibold)),
      ui::Text("Choose where links open. A link you open from another app (Mail, Slack, Teams\u2026) or type in the "
               "sidebar goes to the Space its rule names.")
          .font(Font::system(12))
          .foreground(settings::secondaryText),
      settings::PushButton("Air Traffic Control\u2026", [m] { m->setShowATC(true); }).padding(ui::Edges::top, 8),
  }};
}

}  // namespace app
