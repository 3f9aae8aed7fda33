// A row of the sidebar clicked with the real pointer (xdotool through XTEST)
// on a real display (the Xvfb and openbox of scripts/with-x11), beside a
// browser window another client plays: the application in process on our
// X11WindowSystem, its socket read by a host of the test's own. The page
// opens without the application waiting for the X server even once: every
// reply Xlib waits for passes through _XReply, which this program counts
// for our connection, from the click until `open` has been written to the
// host. Every wait polls both connections, bounded by the driver's watchdog.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Base/Defaults.hpp"
#include "Platform/Coordinates.hpp"
#include "Platform/X11/X11Connection.hpp"
#include "Platform/X11/X11Driver.hpp"
#include "Quorvel/Controller/AppDelegate.hpp"
#include "Quorvel/Windows/SidebarWindow.hpp"
#include "Quorvel/Windows/WindowHost.hpp"
#include "SidebarCore/FileKeys.hpp"
#include "SidebarCore/Store.hpp"
#include "Support/BridgePeer.hpp"
#include "Support/TempFolder.hpp"
#include "UI/FixedTextEngine.hpp"
#include "UI/Node.hpp"

namespace {

// The connection whose round trips are counted, and their count.
Display* counted = nullptr;
long roundTrips = 0;

}  // namespace

// Xlib's own entry point for waiting on a reply; this program's definition
// comes first for the library's calls too.
extern "C" int _XReply(Display* display, void* reply, int extra, int discard) {
  using Real = int (*)(Display*, void*, int, int);
  static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "_XReply"));
  if (display == counted) ++roundTrips;
  return real(display, reply, extra, discard);
}

namespace {

using platform::x11::testing::X11Driver;

// The link as it is, noting the round trips made when each `open` has been
// written.
class CountingLink : public app::BrowserLink {
 public:
  using BrowserLink::BrowserLink;
  bool send(const sidebar::BridgeCommand& command, const sidebar::SidebarState* state) override {
    const bool sent = BrowserLink::send(command, state);
    if (std::holds_alternative<sidebar::BridgeCommand::Open>(command.command)) atOpen.push_back(roundTrips);
    return sent;
  }
  std::vector<long> atOpen;
};

const ui::Node* nodeWithText(const ui::Node& node, std::string_view text) {
  if (node.text() == text) return &node;
  for (const auto& child : node.children()) {
    if (const ui::Node* found = nodeWithText(*child, text)) return found;
  }
  return nullptr;
}

class ActivationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::filesystem::path data = root.path() / "data";
    std::filesystem::create_directories(data);
    std::filesystem::permissions(data, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    ::setenv("SIDEBAR_CHROME_DIR", (root.path() / "chrome").c_str(), 1);
    sidebar::SavedState state;
    sidebar::Space space{.id = "SPACE", .title = "Work", .profile = "Default"};
    for (const char* tab : tabs) {
      space.today.push_back(sidebar::Node{.id = std::string("TAB-") + tab, .kind = sidebar::Node::Kind::tab,
                                          .title = tab, .url = std::string("https://example.com/") + tab});
    }
    state.layout.spaces.push_back(std::move(space));
    sidebar::Store store(data, std::make_shared<sidebar::FileKeys>(data / "dev.key"));
    ASSERT_TRUE(store.save(state, base::Date{}).ok());

    defaults = std::make_unique<base::Defaults>("dev.drennick.quorvel", root.path() / "config");
    defaults->set("onboarding.done", true);
    defaults->set("toldTakenShortcuts", nlohmann::json::array({"Ctrl+Alt+←", "Ctrl+Alt+↑", "Ctrl+Alt+→", "Ctrl+Alt+↓"}));
    // A browser window to accompany.
    driver.addForeignWindow({300, 100, 1000, 700}, 4111, "chromium", "Chromium");

    // A browser it starts is a stand-in that does nothing, never the machine's.
    std::map<std::string, std::string> variables{{"SIDEBAR_DATA_DIR", data.string()},
                                                 {"SIDEBAR_BROWSER_APP", "/bin/true"}};
    auto lookup = [&](std::string_view name) -> std::optional<std::string> {
      auto found = variables.find(std::string(name));
      return found == variables.end() ? std::nullopt : std::optional(found->second);
    };
    app = std::make_unique<app::AppDelegate>(
        app::AppEnvironment::from(lookup, root.path(), std::nullopt),
        app::AppDelegate::Services{.loop = driver.loop(), .windowSystem = driver.x11(), .text = text,
                                   .defaults = *defaults, .secrets = nullptr, .scripts = *scripts,
                                   .safariApp = *safariApp,
                                   .makeLink = [this](app::BrowserLink::Services services) {
                                     auto made = std::make_unique<CountingLink>(std::move(services));
                                     link = made.get();
                                     return made;
                                   }});
    app->willFinishLaunching();
    app->didFinishLaunching();
    ASSERT_TRUE(driver.waitUntil([&] {
      return !app->windows().empty() && app->windows().front()->panel().isVisible() &&
             app->windows().front()->panel().host().repaints() > 0;
    }));

    host = std::make_unique<testsupport::Peer>((data / "bridge.sock").string());
    ASSERT_TRUE(app->bridge() && host->connected());
    const sidebar::BridgeCommand ping{sidebar::BridgeCommand::Ping{}};
    ASSERT_TRUE(driver.waitUntil([&] { return app->bridge()->broadcast(ping); }));
    ASSERT_TRUE(host->receive());
    counted = driver.x11().connection().display();
    // Counting works: a query waits for its reply.
    const long before = roundTrips;
    (void)driver.x11().pointerLocation();
    ASSERT_EQ(roundTrips, before + 1);
  }

  void TearDown() override {
    counted = nullptr;
    if (host) host->close();
    app.reset();
    ::unsetenv("SIDEBAR_CHROME_DIR");
  }

  // The centre of the row showing `title`, on the root window.
  std::optional<std::pair<int, int>> rowCentre(std::string_view title) {
    app::WindowHost& panel = app->windows().front()->panel().host();
    const ui::Node* row = nodeWithText(panel.host().layout(), title);
    if (!row) return std::nullopt;
    base::Point at = platform::flipped(panel.toScreen(row->frame().center()), driver.x11().desktopFrame().height());
    return std::pair{static_cast<int>(at.x), static_cast<int>(at.y)};
  }

  static constexpr const char* tabs[] = {"alpha", "bravo", "charlie", "delta"};
  X11Driver driver;
  testsupport::TempFolder root;
  ui::FixedTextEngine text;
  std::unique_ptr<base::Defaults> defaults;
  std::unique_ptr<app::ScriptRunner> scripts = app::ScriptRunner::system();
  std::unique_ptr<app::SafariApp> safariApp = app::SafariApp::system();
  std::unique_ptr<app::AppDelegate> app;
  CountingLink* link = nullptr;
  std::unique_ptr<testsupport::Peer> host;
};

TEST_F(ActivationTest, AClickedRowOpensItsPageWithoutARoundTripToTheXServer) {
  for (const char* tab : tabs) {
    SCOPED_TRACE(tab);
    std::optional<std::pair<int, int>> at = rowCentre(tab);
    ASSERT_TRUE(at);
    driver.xdotool({"mousemove", std::to_string(at->first), std::to_string(at->second)});
    driver.settle();
    const std::size_t opened = link->atOpen.size();
    const long before = roundTrips;
    driver.xdotool({"click", "1"});
    ASSERT_TRUE(driver.waitUntil([&] { return link->atOpen.size() > opened; }));
    EXPECT_EQ(link->atOpen[opened] - before, 0) << "round trips before the page was asked for";
    std::optional<std::string> body;
    do body = host->receive();
    while (body && body->find("\"open\"") == std::string::npos);
    ASSERT_TRUE(body);
    EXPECT_NE(body->find(std::string("https://example.com/") + tab), std::string::npos) << *body;
  }
}

}  // namespace
