#include "Quorvel/CommandBar/ResultRow.hpp"

#include <string>

#include "Quorvel/CommandBar/CommandBarLook.hpp"
#include "Quorvel/Common/FaviconCache.hpp"

namespace app {

namespace {

using ui::Color;
using ui::Font;

using commandbar::highlight;
using commandbar::ink;
using commandbar::muted;

// A row shows one line of a title however long it is: beyond this many
// bytes nothing more could be seen, and measuring it all for the cut would
// only cost time (a pasted text of a hundred thousand characters).
constexpr std::size_t shownBytes = 2048;

std::string shownTitle(const std::string& title) {
  if (title.size() <= shownBytes) return title;
  std::size_t end = shownBytes;
  while (end > 0 && (static_cast<unsigned char>(title[end]) & 0xC0) == 0x80) --end;  // a whole character
  return title.substr(0, end);
}

}  // namespace

ui::View ResultRow::icon(ui::Ctx& ctx) const {
  const auto symbol = [](const char* name) { return ui::Symbol(name).font(Font::system(15)); };
  if (result.kind.isSearch()) return symbol("magnifyingglass");
  if (const auto* tab = result.kind.asTab()) {
    FaviconCache* cache = ctx.environment<FaviconCacheKey>();
    if (FaviconCache::Image image = cache ? cache->image(tab->nodeID) : nullptr) {
      return ui::Image(image).resizable().clipShape(ui::RoundedRectangle(4));
    }
  }
  return symbol("globe");
}

ui::View ResultRow::body(ui::Ctx& ctx) const {
  const Color text = selected ? Color::white() : ink;
  std::vector<ui::View> items{
      icon(ctx).frame(20, 20),
      ui::Text(shownTitle(result.title)).font(Font::system(14, Font::Weight::medium)).lineLimit(1),
      ui::Spacer(8),
  };
  if (const auto* tab = result.kind.asTab()) {
    items.push_back(ui::Text(tab->space ? *tab->space : std::string(switchLabel))
                        .font(Font::system(13))
                        .lineLimit(1)
                        .foreground(selected ? commandbar::highlightDetail : muted));
    items.push_back(ui::Symbol("arrow.right")
                        .font(Font::system(11, Font::Weight::semibold))
                        .frame(22, 22)
                        .background(ui::RoundedRectangle(6).fill(selected ? commandbar::arrowBoxHighlighted
                                                                          : commandbar::arrowBox)));
  }
  return ui::HStack(12, std::move(items))
      .foreground(text)
      .padding(ui::Edges::horizontal, 12)
      .frame({.height = height})
      .background(ui::RoundedRectangle(8).fill(selected ? highlight : Color::clear()))
      .accessibilityLabel(result.title);
}

}  // namespace app
