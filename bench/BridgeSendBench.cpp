// An activation, in process: a click on a row of the sidebar panel until the
// `open` it sends has arrived whole on a host's socket (the controller's
// routing over a sidebar of 30 Spaces and 600 tabs, the command's encoding,
// framing and write, the host's read). Beside it the send of a ready `open`
// alone. The controller runs headless on virtual time over the in-memory
// window system; the host is a plain client of its real socket. Goals in
// scripts/bench.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>

#include "Base/Defaults.hpp"
#include "Base/RunLoop.hpp"
#include "Platform/FakeWindowSystem.hpp"
#include "Quorvel/Controller/AppDelegate.hpp"
#include "SidebarCore/FileKeys.hpp"
#include "SidebarCore/Store.hpp"
#include "Support/BridgePeer.hpp"
#include "UI/Animator.hpp"
#include "UI/FixedTextEngine.hpp"
#include "UI/Node.hpp"
#include "Quorvel/Windows/SidebarWindow.hpp"
#include "Quorvel/Windows/WindowHost.hpp"
#include "Platform/InputEvent.hpp"

// Under callgrind (--collect-atstart=no), only the timed part of each click
// is counted: from the press until the host has the open.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

namespace {

namespace fs = std::filesystem;

sidebar::SavedState sidebarOf(int spaces, int tabsPerSpace) {
  sidebar::SavedState state;
  for (int s = 0; s < spaces; ++s) {
    sidebar::Space space{.id = "SPACE-" + std::to_string(s), .title = "Space " + std::to_string(s), .profile = "Default"};
    for (int t = 0; t < tabsPerSpace; ++t) {
      std::string id = "TAB-" + std::to_string(s) + "-" + std::to_string(t);
      space.today.push_back(sidebar::Node{.id = id, .kind = sidebar::Node::Kind::tab, .title = id,
                                          .url = "https://example.com/" + id});
    }
    state.layout.spaces.push_back(std::move(space));
  }
  return state;
}

// A launched delegate with a host linked to its socket, made once.
struct Fixture {
  fs::path root;
  base::ManualRunLoop loop;
  platform::FakeWindowSystem system;
  ui::FixedTextEngine text;
  std::unique_ptr<base::Defaults> defaults;
  std::unique_ptr<app::ScriptRunner> scripts = app::ScriptRunner::system();
  std::unique_ptr<app::SafariApp> safariApp = app::SafariApp::system();
  std::unique_ptr<app::AppDelegate> app;
  std::unique_ptr<testsupport::Peer> host;
  std::string failure;

  Fixture() {
    char pattern[] = "/tmp/qbXXXXXX";
    root = ::mkdtemp(pattern);
    const fs::path data = root / "data";
    fs::create_directories(data);
    ::setenv("SIDEBAR_CHROME_DIR", (root / "chrome").c_str(), 1);
    {
      sidebar::Store store(data, std::make_shared<sidebar::FileKeys>(data / "dev.key"));
      if (!store.save(sidebarOf(30, 20), base::Date{}).ok()) failure = "cannot save the sidebar";
    }
    defaults = std::make_unique<base::Defaults>("dev.drennick.quorvel", root / "config");
    std::map<std::string, std::string> variables{{"SIDEBAR_DATA_DIR", data.string()}, {"SIDEBAR_HEADLESS", "1"}};
    auto lookup = [&](std::string_view name) -> std::optional<std::string> {
      auto found = variables.find(std::string(name));
      return found == variables.end() ? std::nullopt : std::optional(found->second);
    };
    app = std::make_unique<app::AppDelegate>(
        app::AppEnvironment::from(lookup, root, std::nullopt),
        app::AppDelegate::Services{.loop = loop, .windowSystem = system, .text = text, .defaults = *defaults,
                                   .secrets = nullptr, .scripts = *scripts, .safariApp = *safariApp});
    app->willFinishLaunching();
    app->didFinishLaunching();
    loop.runPending();

    host = std::make_unique<testsupport::Peer>((data / "bridge.sock").string());
    if (!app->bridge() || !host->connected()) {
      failure = "no bridge";
      return;
    }
    // Until the server has taken the connection.
    const sidebar::BridgeCommand ping{sidebar::BridgeCommand::Ping{}};
    bool taken = false;
    for (int i = 0; i < 1'000'000 && host->connected() && app->bridge() && !taken; ++i) {
      taken = app->bridge()->broadcast(ping);
    }
    if (!taken || !host->receive()) failure = "the server never took the connection";
  }

  ~Fixture() {
    host->close();
    app.reset();
    ::unsetenv("SIDEBAR_CHROME_DIR");
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
};

// The laid-out node showing `text` exactly, or none.
const ui::Node* nodeWithText(const ui::Node& node, std::string_view text) {
  if (node.text() == text) return &node;
  for (const auto& child : node.children()) {
    if (const ui::Node* found = nodeWithText(*child, text)) return found;
  }
  return nullptr;
}

// A left click on a row of the panel, from the press until the host has the
// whole `open` frame (the pointer's arrival over the row comes before,
// untimed). Rows in view are clicked in turn, so that every click
// opens another page; the panel is brought up to date between clicks,
// untimed.
void ActivationToOpenWritten(benchmark::State& st) {
  Fixture f;
  if (!f.failure.empty()) {
    st.SkipWithError(f.failure.c_str());
    return;
  }
  app::SidebarWindow& window = *f.app->windows().front();
  app::WindowHost& panel = window.panel().host();
  int n = 0;
  std::size_t bytes = 0;
  for (auto _ : st) {
    const std::string id = "TAB-0-" + std::to_string(n++ % 10);
    const ui::Node* row = nodeWithText(panel.host().layout(), id);
    if (!row) {
      st.SkipWithError(("no row shows " + id).c_str());
      break;
    }
    const base::Point at = row->frame().center();
    base::PointerEvent press{.kind = base::PointerEvent::Kind::down, .location = at, .screenLocation = at,
                             .button = base::MouseButton::left};
    press.buttons = base::MouseButtons::of(base::MouseButton::left);
    base::PointerEvent release = press;
    release.kind = base::PointerEvent::Kind::up;
    release.buttons = base::MouseButtons{};

    // The pointer comes to the row first, as a hand on a mouse brings it,
    // and the panel shows the row hovered; the click is timed from the press.
    base::PointerEvent move = release;
    move.kind = base::PointerEvent::Kind::move;
    move.button = base::MouseButton::none;
    panel.window().input.emit(base::InputEvent{move});
    // A hand takes longer than a frame from reaching the row to pressing:
    // the hover is shown, at the next frame, before the press.
    f.loop.advance(ui::Animator::kFrameInterval);

    CALLGRIND_TOGGLE_COLLECT;
    const auto started = std::chrono::steady_clock::now();
    panel.window().input.emit(base::InputEvent{press});
    panel.window().input.emit(base::InputEvent{release});
    std::optional<std::string> body;
    do body = f.host->receive();
    while (body && body->find("\"open\"") == std::string::npos);
    const auto arrived = std::chrono::steady_clock::now();
    CALLGRIND_TOGGLE_COLLECT;
    if (!body) {
      st.SkipWithError("no open arrived");
      break;
    }
    st.SetIterationTime(std::chrono::duration<double>(arrived - started).count());
    bytes += body->size();
    f.loop.advance(ui::Animator::kFrameInterval);
  }
  st.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(ActivationToOpenWritten)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The send of a ready `open` alone: routing, encoding, framing, writing and
// the host's read.
void BM_SendOpenToHost(benchmark::State& st) {
  Fixture f;
  if (!f.failure.empty()) {
    st.SkipWithError(f.failure.c_str());
    return;
  }
  const sidebar::BridgeCommand open{sidebar::BridgeCommand::Open{
      .key = "TAB-29-19", .url = "https://example.com/TAB-29-19", .bounds = base::Rect(261, 25, 1179, 875)}};
  std::size_t bytes = 0;
  for (auto _ : st) {
    if (!f.app->send(open)) {
      st.SkipWithError("the host did not take the command");
      break;
    }
    std::optional<std::string> body = f.host->receive();
    if (!body) {
      st.SkipWithError("no frame arrived");
      break;
    }
    bytes += body->size();
  }
  st.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_SendOpenToHost)->Unit(benchmark::kMicrosecond);

}  // namespace
