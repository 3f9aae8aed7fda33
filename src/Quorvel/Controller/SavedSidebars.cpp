/*
 * Turns the list of saved windows into JSON bytes and back, and picks which page keys are worth
 * saving for a window. The readers and writers are overloads per type: encode() and decode() hand
 * the whole value to the JSON helpers, and the list's overloads name just "windows", whose
 * elements go through the Window overloads. The frame is handled by hand on both sides, so the
 * shape written and the shape read must change together.
 */
#include "Quorvel/Controller/SavedSidebars.hpp"

namespace app {

namespace {

// [[x, y], [width, height]]: two arrays, each of at least two numbers.
base::Status readFrame(const base::JsonValue& json, base::Rect& frame) {
  std::vector<std::vector<double>> pairs;
  if (base::Status read = readJson(json, pairs); !read.ok()) return read;
  // Elements beyond the first two are ignored. [[261, 25], [1179, 875]] gives x 261, y 25, width
  // 1179, height 875; on failure `frame` is left as it was.
  if (pairs.size() < 2 || pairs[0].size() < 2 || pairs[1].size() < 2) {
    return json.fail("expected [[x, y], [width, height]]");
  }
  frame = base::Rect{pairs[0][0], pairs[0][1], pairs[1][0], pairs[1][1]};
  return base::success();
}

}  // namespace

// Both passes follow the order of `owned`, so ascending input stays ascending. With owned {a, b,
// c} and restored {a, b}, live {b} gives {b}, while an empty live gives {a, b}.
std::vector<std::string> SavedSidebars::keptPages(const std::vector<std::string>& owned,
                                                  const std::set<std::string>& live,
                                                  const std::set<std::string>& restored) {
  std::vector<std::string> shown;
  for (const std::string& key : owned) {
    if (live.contains(key)) shown.push_back(key);
  }
  // One live page is enough to drop the restored ones that aren't live.
  if (!shown.empty()) return shown;
  std::vector<std::string> kept;
  for (const std::string& key : owned) {
    if (restored.contains(key)) kept.push_back(key);
  }
  return kept;
}

base::Status readJson(const base::JsonValue& json, SavedSidebars::Window& window) {
  base::Status fields = json.fields()
                            .read("profile", window.profile)
                            .read("space", window.space)
                            .read("tab", window.tab)
                            .read("pages", window.pages)
                            .status();
  if (!fields.ok()) return fields;
  std::optional<base::JsonValue> frame = json.member("frame");
  if (!frame) return json.fail("frame: required member is missing");
  return readFrame(*frame, window.frame);
}

base::Status readJson(const base::JsonValue& json, SavedSidebars& saved) {
  return json.fields().read("windows", saved.windows).status();
}

nlohmann::json writeJson(const SavedSidebars::Window& window) {
  const base::Rect& f = window.frame;
  return base::JsonFieldWriter()
      .write("profile", window.profile)
      .write("space", window.space)
      .write("tab", window.tab)
      .write("frame", nlohmann::json::array({nlohmann::json::array({f.x(), f.y()}),
                                             nlohmann::json::array({f.width(), f.height()})}))
      .write("pages", window.pages)
      .json();
}

nlohmann::json writeJson(const SavedSidebars& saved) {
  return base::JsonFieldWriter().write("windows", saved.windows).json();
}

base::Result<std::string> SavedSidebars::encode() const { return base::encodeJson(*this); }

base::Result<SavedSidebars> SavedSidebars::decode(std::string_view bytes) {
  return base::decodeJson<SavedSidebars>(bytes);
}

}  // namespace app
