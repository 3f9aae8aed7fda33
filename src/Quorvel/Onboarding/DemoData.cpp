#include "Quorvel/Onboarding/DemoData.hpp"

namespace app {

base::Result<sidebar::ArcLayout> DemoData::layout(FaviconCache&) { return sidebar::ArcLayout{}; }

std::shared_ptr<const ui::Bitmap> DemoData::icon(std::string_view, ui::Color) {
  return std::make_shared<const ui::Bitmap>(64, 64);
}

namespace {
sidebar::SidebarState& stub() {
  static std::unique_ptr<sidebar::SidebarState> state = sidebar::SidebarState::empty();
  return *state;
}
}  // namespace

sidebar::SidebarState& DemoStates::work() { return stub(); }
sidebar::SidebarState& DemoStates::personal() { return stub(); }
sidebar::SidebarState& DemoStates::pinned() { return stub(); }
sidebar::SidebarState& DemoStates::beforePin() { return stub(); }

}  // namespace app
