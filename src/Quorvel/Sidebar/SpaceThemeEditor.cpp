/*
 * Wraps a ThemePicker in two bindings that hold swatch and mode as view state and pass each
 * changed value on to the sidebar state through apply.
 */
#include "Quorvel/Sidebar/SpaceThemeEditor.hpp"

#include "Quorvel/Sidebar/ThemePicker.hpp"

namespace app {

void SpaceThemeEditor::apply(sidebar::SidebarState& state, int index, std::optional<Swatch::Value> swatch,
                             int mode) {
  if (!swatch) return;
  state.setSpaceTheme(index, Swatch::color(*swatch), Swatch::isDark(*swatch, mode));
}

ui::View SpaceThemeEditor::body(ui::Ctx& ctx) const {
  auto swatch = ctx.state<std::optional<Swatch::Value>>("swatch");
  auto mode = ctx.state<int>("mode", Swatch::automatic);
  sidebar::SidebarState* target = state;
  const int at = index;
  // Each binding writes its value, then the theme when the value changed.
  ui::Binding<std::optional<Swatch::Value>> swatchBinding([swatch] { return swatch.get(); },
                                                          [swatch, mode, target, at](std::optional<Swatch::Value> v) {
                                                            // The comparison has to come before the set, which
                                                            // would make both sides equal; choosing the same
                                                            // swatch again therefore writes no theme.
                                                            if (v == swatch.get()) return;
                                                            swatch.set(v);
                                                            if (target) apply(*target, at, v, mode.get());
                                                          });
  ui::Binding<int> modeBinding([mode] { return mode.get(); }, [swatch, mode, target, at](int m) {
    if (m == mode.get()) return;
    mode.set(m);
    // The swatch is read from view state, so a mode picked before the first swatch is kept and
    // takes effect once one is chosen.
    if (target) apply(*target, at, swatch.get(), m);
  });
  return ThemePicker{swatchBinding, modeBinding};
}

}  // namespace app
