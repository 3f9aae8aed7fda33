// From the controller's send() of an `open` to the whole frame arriving on a
// host's socket: the routing (Safari or which Chrome profile, over a sidebar
// of 30 Spaces and 600 tabs), the encoding, the framing and the write, then
// the host's read. The controller runs in process on virtual time over the
// in-memory window system; the host is a plain client of its real socket.
// Goal: under 1 ms.

#include <benchmark/benchmark.h>
#include <stdlib.h>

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
#include "UI/FixedTextEngine.hpp"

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

void BM_SendOpenToHost(benchmark::State& st) {
  char pattern[] = "/tmp/qbXXXXXX";
  const fs::path root = ::mkdtemp(pattern);
  const fs::path data = root / "data";
  fs::create_directories(data);
  ::setenv("SIDEBAR_CHROME_DIR", (root / "chrome").c_str(), 1);
  {
    sidebar::Store store(data, std::make_shared<sidebar::FileKeys>(data / "dev.key"));
    if (!store.save(sidebarOf(30, 20), base::Date{}).ok()) st.SkipWithError("cannot save the sidebar");
  }

  base::ManualRunLoop loop;
  platform::FakeWindowSystem system;
  ui::FixedTextEngine text;
  base::Defaults defaults("dev.drennick.quorvel", root / "config");
  auto scripts = app::ScriptRunner::system();
  auto safariApp = app::SafariApp::system();
  std::map<std::string, std::string> variables{{"SIDEBAR_DATA_DIR", data.string()}, {"SIDEBAR_HEADLESS", "1"}};
  auto lookup = [&](std::string_view name) -> std::optional<std::string> {
    auto found = variables.find(std::string(name));
    return found == variables.end() ? std::nullopt : std::optional(found->second);
  };
  auto app = std::make_unique<app::AppDelegate>(
      app::AppEnvironment::from(lookup, root, std::nullopt),
      app::AppDelegate::Services{.loop = loop, .windowSystem = system, .text = text, .defaults = defaults,
                                 .secrets = nullptr, .scripts = *scripts, .safariApp = *safariApp});
  app->willFinishLaunching();
  app->didFinishLaunching();
  loop.runPending();

  testsupport::Peer host((data / "bridge.sock").string());
  if (!app->bridge() || !host.connected()) st.SkipWithError("no bridge");
  // Until the server has taken the connection.
  const sidebar::BridgeCommand ping{sidebar::BridgeCommand::Ping{}};
  bool taken = false;
  for (int i = 0; i < 1'000'000 && host.connected() && app->bridge() && !taken; ++i) taken = app->bridge()->broadcast(ping);
  if (!taken || !host.receive()) st.SkipWithError("the server never took the connection");

  const sidebar::BridgeCommand open{sidebar::BridgeCommand::Open{
      .key = "TAB-29-19", .url = "https://example.com/TAB-29-19", .bounds = base::Rect(261, 25, 1179, 875)}};
  std::size_t bytes = 0;
  for (auto _ : st) {
    if (!app->send(open)) {
      st.SkipWithError("the host did not take the command");
      break;
    }
    std::optional<std::string> body = host.receive();
    if (!body) {
      st.SkipWithError("no frame arrived");
      break;
    }
    bytes += body->size();
  }
  st.SetBytesProcessed(static_cast<std::int64_t>(bytes));

  host.close();
  app.reset();
  ::unsetenv("SIDEBAR_CHROME_DIR");
  fs::remove_all(root);
}
BENCHMARK(BM_SendOpenToHost)->Unit(benchmark::kMicrosecond);

}  // namespace
