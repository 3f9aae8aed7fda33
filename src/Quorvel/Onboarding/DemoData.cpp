/*
 * Turns a table of constant items into a layout in JSON, decodes that into an ArcLayout and builds
 * four sidebar states over it on demand. LayoutWriter notes the icon of each item while writing
 * it, so the icon list follows from the layout and no second list has to be kept in step. That
 * sets the order in DemoData::layout: write the tree, draw the noted icons into the cache, then
 * decode. Each state runs through all of this for itself, so a change to one leaves the others'
 * layouts alone.
 */
#include "Quorvel/Onboarding/DemoData.hpp"

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Base/Json.hpp"
#include "UI/Host.hpp"
#include "UI/Painter.hpp"
#include "UI/PangoTextEngine.hpp"
#include "UI/SymbolTable.hpp"
#include "UI/Views.hpp"

namespace app {

namespace {

using nlohmann::json;

// Holds the symbol by name; the picture is drawn only when a layout is built. The pointer refers
// to a string literal, so a copied Icon stays valid.
struct Icon {
  const char* symbol;
  ui::Color colour;
};

// One demo tab or favorite: its fixed id, title, address and drawn icon.
// Every address is https with the path "/", each on a host of its own under
// the domains kept for examples; only the pasta recipe's host holds "pas",
// so a search for it finds that tab by its address too.
struct Item {
  // Also the key of the item's icon in the favicon cache, and what DemoStates selects and pins by:
  // renaming demo-roadmap, demo-pasta or demo-release means changing the strings there too.
  const char* id;
  const char* title;
  const char* url;
  Icon icon;
};

const Item mail{"demo-mail", "Mail", "https://mail.example.com/", {"envelope.fill", DemoColors::blue}};
const Item calendar{"demo-calendar", "Calendar", "https://calendar.example.com/", {"calendar", DemoColors::red}};
const Item music{"demo-music", "Music", "https://music.example.net/", {"music.note", DemoColors::pink}};
const Item photos{"demo-photos", "Photos", "https://photos.example.net/", {"photo.fill", DemoColors::orange}};
const Item roadmap{"demo-roadmap", "Product Roadmap", "https://roadmap.example.com/", {"map.fill", DemoColors::indigo}};
const Item design{"demo-design", "Design Review", "https://design.example.com/",
                  {"paintbrush.fill", DemoColors::purple}};
const Item sprint{"demo-sprint", "Sprint Board", "https://sprint.example.com/",
                  {"square.grid.3x3.fill", DemoColors::teal}};
const Item chat{"demo-chat", "Team Chat", "https://chat.example.com/",
                {"bubble.left.and.bubble.right.fill", DemoColors::green}};
const Item docs{"demo-docs", "Shared Docs", "https://docs.example.com/", {"doc.text.fill", DemoColors::blue}};
const Item planning{"demo-planning", "Q1 Planning Notes", "https://planning.example.com/",
                    {"list.bullet.rectangle.fill", DemoColors::yellow}};
const Item release{"demo-release", "Release Checklist", "https://release.example.com/",
                   {"checkmark.seal.fill", DemoColors::mint}};
const Item pasta{"demo-pasta", "Weeknight Pasta", "https://pasta.example.org/", {"fork.knife", DemoColors::orange}};
const Item bread{"demo-bread", "Banana Bread", "https://baking.example.org/",
                 {"birthday.cake.fill", DemoColors::brown}};
const Item travel{"demo-travel", "Trip Ideas", "https://trips.example.org/", {"airplane", DemoColors::cyan}};
const Item budget{"demo-budget", "Monthly Budget", "https://budget.example.org/",
                  {"chart.pie.fill", DemoColors::green}};
const Item weather{"demo-weather", "Weekend Weather", "https://weather.example.net/",
                   {"cloud.sun.fill", DemoColors::blue}};
const Item run{"demo-run", "Running Playlist", "https://running.example.net/", {"figure.run", DemoColors::pink}};
const Item essay{"demo-essay", "Long Read: Cities", "https://cities.example.net/",
                 {"building.2.fill", DemoColors::gray}};
const Item science{"demo-science", "Space Telescope Notes", "https://telescope.example.net/",
                   {"sparkles", DemoColors::indigo}};
const Item news{"demo-news", "Morning News", "https://news.example.net/", {"newspaper.fill", DemoColors::red}};
const Item podcast{"demo-podcast", "Podcast Notes", "https://podcasts.example.net/", {"mic.fill", DemoColors::purple}};

// Writes the layout's JSON, noting the icon of every item written.
class LayoutWriter {
 public:
  // Appends to icons_ as well as returning the JSON, so an item missing from the layout gets no
  // icon. An item written twice would be noted twice, with the same picture stored again under its
  // id.
  json tab(const Item& item) {
    icons_.emplace_back(item.id, item.icon);
    return {{"id", item.id}, {"kind", "tab"}, {"title", item.title}, {"url", item.url}, {"children", json::array()}};
  }
  // Starts from json::array() so that an empty list is written as [] and not as null. The order of
  // the arguments is the order in the layout.
  json tabs(std::initializer_list<const Item*> items) {
    json list = json::array();
    for (const Item* item : items) list.push_back(tab(*item));
    return list;
  }
  // Static because a folder adds nothing to icons_; its children were noted when the caller wrote
  // them. The name gets the prefix here ("projects" becomes "demo-projects"), while space() takes
  // its id whole.
  static json folder(const std::string& name, const std::string& title, json children) {
    return {{"id", "demo-" + name}, {"kind", "folder"}, {"title", title}, {"children", std::move(children)}};
  }
  // The profile written here, "Default", has to match the key under favoritesByProfile and the one
  // in the profiles list of demoLayout.
  static json space(const char* id, const char* title, const char* icon, sidebar::RGB color, json pinned,
                    json today) {
    return {{"id", id},
            {"title", title},
            {"icon", icon},
            {"color", {{"r", color.r}, {"g", color.g}, {"b", color.b}}},
            {"dark", true},
            {"profile", "Default"},
            {"pinned", std::move(pinned)},
            {"today", std::move(today)}};
  }

  const std::vector<std::pair<std::string, Icon>>& icons() const { return icons_; }

 private:
  std::vector<std::pair<std::string, Icon>> icons_;
};

// The order in which icons are noted within one Space is not fixed, since C++ leaves the
// evaluation order of function arguments open. That does no harm: the cache is filled by id, not
// by position.
json demoLayout(LayoutWriter& w) {
  json favorites = w.tabs({&mail, &calendar, &music, &photos});
  json work = LayoutWriter::space(
      "demo-work", "Work", "briefcase.fill", {0.32, 0.42, 0.78},
      json::array({LayoutWriter::folder("projects", "Projects", w.tabs({&roadmap, &design, &sprint})), w.tab(chat),
                   w.tab(docs)}),
      w.tabs({&planning, &release}));
  json personal = LayoutWriter::space(
      "demo-home", "Personal", "house.fill", {0.30, 0.62, 0.48},
      json::array({LayoutWriter::folder("recipes", "Recipes", w.tabs({&pasta, &bread})), w.tab(travel),
                   w.tab(budget)}),
      w.tabs({&weather, &run}));
  json reading = LayoutWriter::space(
      "demo-reading", "Reading", "book.fill", {0.78, 0.48, 0.32},
      json::array({LayoutWriter::folder("later", "Read Later", w.tabs({&essay, &science})), w.tab(news)}),
      w.tabs({&podcast}));
  // The JSON library reads a braced list as an object when every element is a pair starting with a
  // string, so {{"Default", favorites}} is an object with one key. Real lists are spelled
  // json::array to keep them arrays. The order of the Spaces counts: DemoStates::personal picks
  // its Space by index.
  return {{"favoritesByProfile", {{"Default", std::move(favorites)}}},
          {"spaces", json::array({std::move(work), std::move(personal), std::move(reading)})},
          {"rules", json::array()},
          {"profiles", json::array({{{"key", "Default"}, {"name", "Chrome"}, {"browser", "chrome"}}})}};
}

// Icons are drawn with the real fonts whatever engine the window measures
// with: they are pictures, not text.
ui::TextEngine& iconText() {
  // Made at the first icon and reused for the rest, so a layout with its 21 icons sets up one
  // engine, not 21.
  static ui::PangoTextEngine engine;
  return engine;
}

}  // namespace

std::shared_ptr<const ui::Bitmap> DemoData::icon(std::string_view symbol, ui::Color colour) {
  constexpr double side = 64;
  ui::View square = ui::RoundedRectangle(14).fill(colour);
  ui::View drawing = ui::SymbolTable::find(symbol)
                         ? ui::ZStack({square, ui::Symbol(std::string(symbol))
                                                   .font(ui::Font::system(34, ui::Font::Weight::semibold))
                                                   .foreground(ui::Color::white())})
                         : square;
  // The host lives for this call only; the bitmap is what remains. Layout and painting use the
  // same engine, so the symbol is painted with the measurements it was centred by.
  ui::Host host(nullptr, iconText(), drawing.frame(side, side), base::Size{side, side});
  return std::make_shared<const ui::Bitmap>(ui::render(host.layout(), host.size(), iconText()));
}

base::Result<sidebar::ArcLayout> DemoData::layout(FaviconCache& cache) {
  LayoutWriter writer;
  // Has to run before the loop below: writer.icons() is empty until the tree is written.
  const json tree = demoLayout(writer);
  // The icons go in before decoding, so they are in place even when it fails.
  for (const auto& [id, icon] : writer.icons()) cache.images()[id] = DemoData::icon(icon.symbol, icon.colour);
  // Compact, with non-ASCII characters left as they are. The replace handler puts a substitute
  // character in place of invalid UTF-8, where the default would throw.
  const std::string text = tree.dump(-1, ' ', false, json::error_handler_t::replace);
  return base::decodeJson<sidebar::ArcLayout>(text);
}

namespace {

// A state over its own data made from the demo layout (the empty state's
// layout when that cannot be built), then set up by `prepare`.
std::unique_ptr<sidebar::SidebarState> demoState(void (*prepare)(sidebar::SidebarState&)) {
  base::Result<sidebar::ArcLayout> layout = DemoData::layout();
  // The temporary empty state lasts until the end of this statement; by then `chosen` holds a
  // layout of its own.
  sidebar::ArcLayout chosen = layout ? std::move(layout).value() : sidebar::SidebarState::empty()->layout();
  auto state = std::make_unique<sidebar::SidebarState>(std::make_shared<sidebar::SidebarData>(std::move(chosen)), 0);
  prepare(*state);
  return state;
}

}  // namespace

// The function's static keeps one state for all calls, so the returned address never changes.
// stateName relies on that when it names pictures by address.
sidebar::SidebarState& DemoStates::work() {
  static const auto state = demoState([](sidebar::SidebarState& s) { s.setSelectedTab("demo-roadmap"); });
  return *state;
}

// Index 1 counts from zero: Personal is the second Space in demoLayout, and the one that holds the
// pasta tab in its Recipes folder.
sidebar::SidebarState& DemoStates::personal() {
  static const auto state = demoState([](sidebar::SidebarState& s) {
    s.selectSpaceAt(1);
    s.setSelectedTab("demo-pasta");
  });
  return *state;
}

// The layout puts the release tab in Today, so a single toggle pins it. A second one would undo
// that.
sidebar::SidebarState& DemoStates::pinned() {
  static const auto state = demoState([](sidebar::SidebarState& s) {
    s.setSelectedTab("demo-release");
    s.togglePin("demo-release");
  });
  return *state;
}

// Selects the same tab as pinned() but leaves out the toggle, so the two differ by the pin alone
// and can serve as before and after.
sidebar::SidebarState& DemoStates::beforePin() {
  static const auto state = demoState([](sidebar::SidebarState& s) { s.setSelectedTab("demo-release"); });
  return *state;
}

}  // namespace app
