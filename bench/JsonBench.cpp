// Reading and writing a layout-sized JSON document: 10,000 nested nodes with
// id, kind, title, url and children, spread over Spaces like a real sidebar.
// Compares our strict reader (parse and decode into records, and into the
// sidebar's own model) with the parse alone and nlohmann's parse, and
// measures our writer. Goal for the model: 500 MB/s (at least 50 MB/s).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Base/Json.hpp"
#include "SidebarCore/ArcLayout.hpp"

namespace {

// A tab or a folder: makeTab sets url and leaves children empty, makeFolder does the reverse. Both
// fill the fields by position, and id, kind and title are all strings, so swapping those fields
// would still compile but put values under the wrong keys.
struct Node {
  std::string id;
  std::string kind;
  std::string title;
  std::optional<std::string> url;
  std::vector<Node> children;
};

// The generator puts folders in pinned and loose tabs in today, so a Space mixes deep and flat
// arrays.
struct Space {
  std::string id;
  std::string title;
  bool dark = false;
  std::string profile = "Default";
  std::vector<Node> pinned;
  std::vector<Node> today;
};

// The members the model requires, so that the same text decodes into it.
struct Layout {
  // makeLayout leaves this and rules empty, so nearly all of the text comes from spaces.
  std::map<std::string, std::vector<Node>> favoritesByProfile;
  std::vector<Space> spaces;
  std::vector<std::string> rules;
};

// Recursive through children: decoding a folder comes back to this overload for each node inside
// it.
base::Status readJson(const base::JsonValue& json, Node& node) {
  return json.fields()
      .read("id", node.id)
      .read("kind", node.kind)
      .read("title", node.title)
      .read("url", node.url)
      .read("children", node.children)
      .status();
}
// The keys must stay those of readJson above, because the text strictReader decodes is written
// here.
nlohmann::json writeJson(const Node& node) {
  return base::JsonFieldWriter()
      .write("id", node.id)
      .write("kind", node.kind)
      .write("title", node.title)
      .write("url", node.url)
      .write("children", node.children)
      .json();
}

base::Status readJson(const base::JsonValue& json, Space& space) {
  return json.fields()
      .read("id", space.id)
      .read("title", space.title)
      .read("dark", space.dark)
      .read("profile", space.profile)
      .read("pinned", space.pinned)
      .read("today", space.today)
      .status();
}
nlohmann::json writeJson(const Space& space) {
  return base::JsonFieldWriter()
      .write("id", space.id)
      .write("title", space.title)
      .write("dark", space.dark)
      .write("profile", space.profile)
      .write("pinned", space.pinned)
      .write("today", space.today)
      .json();
}

base::Status readJson(const base::JsonValue& json, Layout& layout) {
  return json.fields()
      .read("favoritesByProfile", layout.favoritesByProfile)
      .read("spaces", layout.spaces)
      .read("rules", layout.rules)
      .status();
}
nlohmann::json writeJson(const Layout& layout) {
  return base::JsonFieldWriter()
      .write("favoritesByProfile", layout.favoritesByProfile)
      .write("spaces", layout.spaces)
      .write("rules", layout.rules)
      .json();
}

// The unsigned product wraps at 32 bits, and since the multiplier is odd, different n give
// different leading groups: 1 gives "9E3779B1-4A1B-4C2D-8E3F-000000000001". The 36 characters and
// the terminator fit in the buffer.
std::string makeId(int n) {
  char text[40];
  std::snprintf(text, sizeof text, "%08X-4A1B-4C2D-8E3F-%012X", n * 2654435761u, n);
  return text;
}

// Takes the next number from the shared count, which keeps ids unique across the layout. Number
// 100 gets section 3 (100 % 97) and item id 100.
Node makeTab(int& count) {
  const int n = count++;
  return Node{makeId(n), "tab", "Page " + std::to_string(n) + " \u2014 a title of some length",
              "https://example.org/section/" + std::to_string(n % 97) + "/item?id=" +
                  std::to_string(n),
              {}};
}

// A folder with a few tabs and, above the deepest level, a few subfolders.
Node makeFolder(int& count, int depth) {
  // Braced initializers run left to right, so the title sees count already raised: a folder whose
  // id is made from 1 is titled "Folder 2".
  Node folder{makeId(count++), "folder", "Folder " + std::to_string(count), std::nullopt, {}};
  for (int i = 0; i < 6; ++i) folder.children.push_back(makeTab(count));
  // A folder of depth 0 counts 7 nodes with itself, depth 1 counts 7 + 3 × 7 = 28, and depth 2
  // counts 7 + 3 × 28 = 91.
  if (depth > 0) {
    for (int i = 0; i < 3; ++i) folder.children.push_back(makeFolder(count, depth - 1));
  }
  return folder;
}

// A full Space takes 1 + 4 × 91 + 40 = 405 numbers. For 10,000 nodes, 24 full Spaces reach 9,720;
// the 25th adds itself and four folders, ending at 10,085 with no today tabs.
Layout makeLayout(int nodes) {
  Layout layout;
  int count = 0;
  while (count < nodes) {
    Space space{makeId(count++), "Space " + std::to_string(layout.spaces.size()),
                layout.spaces.size() % 2 == 1, "Default", {}, {}};
    // The limit is tested before each folder, not inside it, so the last folder may overshoot it
    // by up to 90 nodes.
    for (int i = 0; i < 4 && count < nodes; ++i) space.pinned.push_back(makeFolder(count, 2));
    for (int i = 0; i < 40 && count < nodes; ++i) space.today.push_back(makeTab(count));
    layout.spaces.push_back(std::move(space));
  }
  return layout;
}

// Built on the first call and then shared, so the readers get identical bytes. They call it before
// their loops, which keeps generation out of the timings.
const std::string& layoutText() {
  static const std::string text = base::encodeJson(makeLayout(10000)).value();
  return text;
}

void strictReader(benchmark::State& state) {
  const std::string& text = layoutText();
  for (auto _ : state) {
    base::Result<Layout> layout = base::decodeJson<Layout>(text);
    if (!layout.ok()) state.SkipWithError(layout.message().c_str());
    benchmark::DoNotOptimize(layout);
  }
  // Input size times iterations gives bytes per second; the four readers count alike, so their
  // rates compare directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(strictReader)->Unit(benchmark::kMicrosecond);

// The same text into the sidebar's model, as the saved state is read.
void modelReader(benchmark::State& state) {
  const std::string& text = layoutText();
  for (auto _ : state) {
    base::Result<sidebar::ArcLayout> layout = base::decodeJson<sidebar::ArcLayout>(text);
    if (!layout.ok()) state.SkipWithError(layout.message().c_str());
    benchmark::DoNotOptimize(layout);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(modelReader)->Unit(benchmark::kMicrosecond);

// Subtracting this time from strictReader's gives roughly the cost of filling the records.
void parseOnly(benchmark::State& state) {
  const std::string& text = layoutText();
  for (auto _ : state) {
    base::Result<base::JsonDocument> document = base::parseJson(text);
    benchmark::DoNotOptimize(document);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(parseOnly)->Unit(benchmark::kMicrosecond);

void nlohmannParse(benchmark::State& state) {
  const std::string& text = layoutText();
  for (auto _ : state) {
    // With exceptions off, malformed text would yield a discarded value rather than throw. The
    // tree is also destroyed inside the loop, so freeing it is timed.
    nlohmann::json json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    benchmark::DoNotOptimize(json);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(nlohmannParse)->Unit(benchmark::kMicrosecond);

void writeCompact(benchmark::State& state) {
  const Layout layout = makeLayout(10000);
  std::size_t bytes = 0;
  for (auto _ : state) {
    base::Result<std::string> text = base::encodeJson(layout);
    // Counts the output actually produced; a failed encoding adds nothing and lowers the rate.
    bytes += text.ok() ? text->size() : 0;
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(writeCompact)->Unit(benchmark::kMicrosecond);

// The rate includes the added whitespace, so compare times rather than bytes per second with
// writeCompact.
void writePretty(benchmark::State& state) {
  const Layout layout = makeLayout(10000);
  std::size_t bytes = 0;
  for (auto _ : state) {
    base::Result<std::string> text = base::encodeJson(layout, base::JsonStyle::pretty);
    bytes += text.ok() ? text->size() : 0;
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(writePretty)->Unit(benchmark::kMicrosecond);

}  // namespace
