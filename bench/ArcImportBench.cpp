// Reading a large Arc sidebar file: about 10 MB of items shaped like Arc's
// own (flat lists of ids and records with the fields Arc writes), in 40
// Spaces of nested folders, split views and tabs, plus favorites and routing
// rules. Target: under 200 ms for the whole read.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "Base/Files.hpp"
#include "SidebarCore/ArcImport.hpp"

namespace {

using sidebar::ArcImport::load;
using sidebar::ArcImport::parse;

// Builds the JSON by string appending. Two arrays grow side by side, each opened with "[" and left
// unclosed: items takes a record for every tab, folder and container, and spaces takes one per
// Space. The calls to space() come first, then one call to sidebar(), which adds the favorites and
// closes both arrays.
class Writer {
 public:
  std::string items = "[";
  std::string spaces = "[";
  std::size_t tabs = 0;

  // Appends an id string followed by its record, so the array alternates the two. children, title
  // and data must already be valid JSON fragments, because nothing is escaped here; an empty
  // parent becomes null.
  void item(const std::string& id, const std::string& parent, const std::string& children,
            const std::string& title, const std::string& data) {
    // A size above 1 means something follows the opening bracket, so only the first item goes
    // without a comma.
    if (items.size() > 1) items += ",";
    items += "\"" + id + "\",{\"id\":\"" + id + "\",\"parentID\":" +
             (parent.empty() ? "null" : "\"" + parent + "\"") + ",\"childrenIds\":[" + children +
             "],\"title\":" + title +
             ",\"createdAt\":780000000.5,\"isUnread\":false,\"originatingDevice\":"
             "\"5D1F5A29-0D0B-4E44-8D8F-6D3C1A7A3E11\",\"data\":" +
             data + "}";
  }

  // Writes the tab's item and returns its id for the parent's child list. The id comes from the
  // running counter, so it stays unique although callers reuse n; n only varies the title and
  // address. Multiples of 3 get a title of their own, the rest null.
  std::string tab(const std::string& parent, int n) {
    const std::string id = "TAB-" + std::to_string(tabs++) + "-8F2C4D6E-1A3B-4C5D-9E8F";
    item(id, parent, "", n % 3 == 0 ? "\"Renamed tab " + std::to_string(n) + "\"" : "null",
         "{\"tab\":{\"savedURL\":\"https://www.example" + std::to_string(n % 97) +
             ".com/articles/2024/" + std::to_string(n) +
             "/a-fairly-long-path-like-real-pages-have?ref=sidebar&utm_source=arc\","
             "\"savedTitle\":\"An article about something interesting, number " +
             std::to_string(n) +
             "\",\"savedMuteStatus\":\"allowAudio\",\"timeLastActiveAt\":780000100.25,"
             "\"activeTabBeforeCreationID\":null,\"referrerID\":null}}");
    return id;
  }

  // A folder of `width` tabs, with a nested folder and a split view inside.
  std::string folder(const std::string& parent, const std::string& id, int width) {
    // Children are written before their folder, since its record needs their finished id list.
    // They can already name it as parent because its id is fixed beforehand. With width 16 a
    // folder holds 16 + 4 + 2 = 22 tabs in 25 items.
    std::string children;
    auto add = [&](const std::string& child) {
      if (!children.empty()) children += ",";
      children += "\"" + child + "\"";
    };
    for (int n = 0; n < width; ++n) add(tab(id, n));
    const std::string inner = id + "-inner";
    std::string innerChildren;
    for (int n = 0; n < 4; ++n) {
      innerChildren += (n ? ",\"" : "\"") + tab(inner, n) + "\"";
    }
    item(inner, id, innerChildren, "\"Inner\"", "{\"list\":{}}");
    add(inner);
    const std::string split = id + "-split";
    const std::string left = tab(split, 1), right = tab(split, 2);
    item(split, id, "\"" + left + "\",\"" + right + "\"", "null",
         "{\"splitView\":{\"layoutOrientation\":\"horizontal\"}}");
    add(split);
    item(id, parent, children, "\"Folder " + id + "\"", "{\"list\":{}}");
    return id;
  }

  // Adds one Space with its pinned and today containers. Folders go under the pinned one, loose
  // tabs under the other. With 17 folders and width 16 that makes 17 * 22 + 16 = 390 tabs.
  void space(int s, int folders, int width) {
    const std::string sid = "SPACE-" + std::to_string(s);
    const std::string pinned = sid + "-P", today = sid + "-U";
    std::string pinnedChildren;
    for (int f = 0; f < folders; ++f) {
      const std::string id = folder(pinned, sid + "-F" + std::to_string(f), width);
      pinnedChildren += (f ? ",\"" : "\"") + id + "\"";
    }
    item(pinned, "", pinnedChildren, "null",
         "{\"itemContainer\":{\"containerType\":{\"spaceItems\":{\"_0\":\"" + sid + "\"}}}}");
    std::string todayChildren;
    for (int n = 0; n < width; ++n) todayChildren += (n ? ",\"" : "\"") + tab(today, n) + "\"";
    item(today, "", todayChildren, "null",
         "{\"itemContainer\":{\"containerType\":{\"spaceItems\":{\"_0\":\"" + sid + "\"}}}}");
    if (spaces.size() > 1) spaces += ",";
    // containerIDs alternates a label with the id that belongs to it, so these ids must match the
    // two container items written above.
    spaces += "\"" + sid + "\",{\"id\":\"" + sid + "\",\"title\":\"Space " + std::to_string(s) +
              "\",\"profile\":{\"default\":true},\"containerIDs\":[\"pinned\",\"" + pinned +
              "\",\"unpinned\",\"" + today +
              "\"],\"customInfo\":{\"iconType\":{\"emoji_v2\":\"🪐\"},\"windowTheme\":{"
              "\"primaryColorPalette\":{\"shaded\":{\"red\":0.2,\"green\":0.4,\"blue\":0.6}},"
              "\"background\":{\"single\":{\"_0\":{\"contentOverBackgroundAppearance\":"
              "\"dark\"}}}}}}";
  }

  // Call this once: it appends the favorites to items, so a second call would repeat the FAV
  // container.
  std::string sidebar() {
    std::string favorites;
    for (int n = 0; n < 12; ++n) favorites += (n ? ",\"" : "\"") + tab("FAV", n) + "\"";
    item("FAV", "", favorites, "null", "{\"itemContainer\":{}}");
    // The closing brackets go into the returned text only; both members stay open.
    return "{\"sidebar\":{\"containers\":[{\"global\":{}},{\"spaces\":" + spaces + "],\"items\":" +
           items + "],\"topAppsContainerIDs\":[{\"default\":true},\"FAV\"]}]},\"version\":1}";
  }
};

std::string routing() {
  std::string rules = "{\"rules\":[";
  for (int n = 0; n < 50; ++n) {
    // The remainder keeps every rule on a Space that bigSidebar() writes: rule 45 points to
    // SPACE-5.
    rules += std::string(n ? "," : "") +
             "{\"sourceComponents\":[{\"componentType\":{\"urlMatch\":{\"host\":\"site" +
             std::to_string(n) + ".example.com\",\"_0\":{\"contains\":{}}}}}],"
             "\"destination\":{\"space\":{\"_0\":{\"space\":{\"_0\":\"SPACE-" +
             std::to_string(n % 40) + "\"}}}}}";
  }
  return rules + "]}";
}

const std::string& bigSidebar() {
  // Built on the first call and then shared by both benchmarks, so generating the text stays
  // outside their timed loops.
  static const std::string text = [] {
    Writer writer;
    for (int s = 0; s < 40; ++s) writer.space(s, 17, 16);
    return writer.sidebar();
  }();
  return text;
}

void parseSidebar(benchmark::State& state) {
  const std::string& sidebar = bigSidebar();
  const std::string rules = routing();
  std::size_t spaces = 0;
  for (auto _ : state) {
    // The layout is destroyed at the end of each iteration, so freeing it is part of the measured
    // time.
    base::Result<sidebar::ArcLayout> layout = parse(sidebar, rules);
    if (!layout.ok()) state.SkipWithError(layout.message().c_str());
    // The layout is read only after a successful parse; a failed one counts as 0 Spaces.
    spaces = layout.ok() ? layout->spaces.size() : 0;
    benchmark::DoNotOptimize(layout);
  }
  state.counters["MB"] = static_cast<double>(sidebar.size()) / 1e6;
  state.counters["spaces"] = static_cast<double>(spaces);
  // Counts the sidebar text alone, without the routing rules.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sidebar.size()));
}
BENCHMARK(parseSidebar)->Unit(benchmark::kMillisecond);

// The same through the files, as the application reads them.
void loadFolder(benchmark::State& state) {
  // mkdtemp writes the chosen name over the X characters, so this has to be a writable array.
  char pattern[] = "/tmp/arc-bench-XXXXXX";
  const char* made = ::mkdtemp(pattern);
  if (made == nullptr) {
    state.SkipWithError("cannot make a temporary folder");
    return;
  }
  const std::filesystem::path folder = made;
  (void)base::atomicWrite(folder / "StorableSidebar.json", bigSidebar());
  (void)base::atomicWrite(folder / "StorableLinkRouting.json", routing());
  for (auto _ : state) {
    base::Result<sidebar::ArcLayout> layout = load(folder);
    if (!layout.ok()) state.SkipWithError(layout.message().c_str());
    benchmark::DoNotOptimize(layout);
  }
  // Runs after the loop, so the cleanup is not timed.
  std::filesystem::remove_all(folder);
}
BENCHMARK(loadFolder)->Unit(benchmark::kMillisecond);

}  // namespace
