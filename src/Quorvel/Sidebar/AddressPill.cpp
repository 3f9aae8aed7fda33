#include "Quorvel/Sidebar/AddressPill.hpp"

#include <limits>
#include <optional>
#include <string>

namespace app {

ui::View AddressPill::body(ui::Ctx&) const {
  const std::optional<std::string> host = state->selectedHost();
  // The host comes from a page: plain text on one line, cut at the tail,
  // whatever it holds.
  return ui::Text(host ? *host : std::string(placeholder))
      .font(ui::Font::system(fontSize))
      .foreground(host ? theme.text : theme.muted)
      .lineLimit(1)
      .padding(ui::Edges::horizontal, inset)
      .frame({.maxWidth = std::numeric_limits<double>::infinity(),
              .minHeight = minHeight,
              .alignment = ui::Alignment::leading()})
      .background(ui::RoundedRectangle(cornerRadius).fill(theme.fill))
      .padding(ui::Edges::horizontal, margin);
}

}  // namespace app
