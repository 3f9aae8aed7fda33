// The Arc reader on any sidebar and routing text: it never crashes or hangs,
// whatever the nesting, the shared ids or the types it finds. The input is
// the sidebar file's text, then, after the first NUL byte if any, the routing
// file's text.

#include <cstdint>
#include <optional>
#include <string_view>

#include "SidebarCore/ArcImport.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::optional<std::string_view> routing;
  std::string_view sidebarText = input;
  if (auto split = input.find('\0'); split != std::string_view::npos) {
    sidebarText = input.substr(0, split);
    routing = input.substr(split + 1);
  }
  auto layout = sidebar::ArcImport::parse(sidebarText, routing);
  (void)layout;
  return 0;
}
