#include "Quorvel/Onboarding/DemoKit.hpp"

namespace app {

ui::View MiniSidebar::body(ui::Ctx&) const { return ui::View(ui::Color::gray(0.2)).frame(width, height); }

ui::View DemoPage::body(ui::Ctx&) const { return ui::Color::white(); }

ui::View Keys::body(ui::Ctx&) const {
  std::vector<ui::View> caps;
  for (const std::string& key : keys) caps.push_back(ui::Text(key));
  return ui::HStack(6, std::move(caps));
}

}  // namespace app
