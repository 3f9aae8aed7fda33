// The built application out of process, with a stand-in for a browser's
// host on its socket: the host says hello and is answered in order, reports
// a page the browser opened by itself, starts up (which opens the selected
// tab beside the sidebar), reports that page's title, and after SIGTERM the
// saved state holds what the browser reported.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "AppRun.hpp"

namespace {

using e2e::AppRun;
using nlohmann::json;
using testsupport::Peer;

constexpr const char* tabId = "0F6A5C1E-7B2D-4E8A-9C3F-5A1B2C3D4E5F";
constexpr const char* tabUrl = "https://example.org/first";
constexpr const char* identity = "3f1c2b9a-6d4e-4a7b-8c5d-0e1f2a3b4c5d";

std::string hello(const std::string& profile) {
  return json{{"type", "hello"}, {"browser", "Chromium"}, {"version", "120.0"}, {"profile", profile}}.dump();
}

TEST(AppWithHostTest, AHostIsAnsweredOpensTheSelectedTabBesideThePanelAndItsReportsAreSaved) {
  if (!std::filesystem::exists(e2e::application)) GTEST_SKIP() << "the application is not built";
  AppRun app;
  app.save(e2e::homeWithTab(tabId, "Saved title", tabUrl));
  app.start();
  ASSERT_TRUE(app.listening()) << app.logText();

  Peer host(app.socket().string());
  ASSERT_TRUE(host.connected());
  ASSERT_TRUE(host.send(hello(identity)));

  // A ping first, then the pause state (not paused: resume, with no live
  // page yet), then nothing kept for this profile.
  std::optional<json> first = e2e::nextCommand(host);
  ASSERT_TRUE(first) << app.logText();
  EXPECT_EQ(first->value("type", ""), "ping") << *first;
  std::optional<json> second = e2e::nextCommand(host, true);
  ASSERT_TRUE(second) << app.logText();
  EXPECT_EQ(second->value("type", ""), "resume") << *second;
  EXPECT_TRUE(second->value("bounds", json::object()).empty()) << *second;

  // The browser starts up: the selected Today tab opens in it, beside the
  // sidebar panel.
  ASSERT_TRUE(host.send(R"({"type":"startup"})"));
  std::optional<json> open = e2e::commandOfType(host, "open");
  ASSERT_TRUE(open) << app.logText();
  EXPECT_EQ(open->value("key", ""), tabId);
  EXPECT_EQ(open->value("url", ""), tabUrl);
  EXPECT_EQ(open->value("bounds", json()), e2e::boundsJson(e2e::pageBounds)) << *open;

  // The browser reports the page, then a page it opened by itself: that one
  // is adopted and placed beside the same panel.
  ASSERT_TRUE(host.send(json{{"type", "live"}, {"key", tabId}}.dump()));
  ASSERT_TRUE(host.send(json{{"type", "updated"}, {"key", tabId}, {"url", tabUrl}, {"title", "Reported title"},
                             {"loading", false}}
                            .dump()));
  ASSERT_TRUE(host.send(json{{"type", "adopted"}, {"key", "popup-7"}, {"url", "https://example.org/popup"},
                             {"title", "A popup"}}
                            .dump()));
  std::optional<json> place = e2e::commandOfType(host, "place");
  ASSERT_TRUE(place) << app.logText();
  EXPECT_EQ(place->value("key", ""), "popup-7");
  EXPECT_EQ(place->value("bounds", json()), e2e::boundsJson(e2e::pageBounds)) << *place;

  std::optional<int> status = app.terminate();
  ASSERT_TRUE(status) << "still running after SIGTERM";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_TRUE(host.closedByServer());

  std::optional<sidebar::SavedState> saved = app.saved();
  ASSERT_TRUE(saved);
  const sidebar::Node* tab = e2e::findTab(*saved, tabId);
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->title, "Reported title") << "a Today tab follows its page";
  const sidebar::Node* adopted = e2e::findTab(*saved, "popup-7");
  ASSERT_NE(adopted, nullptr);
  EXPECT_EQ(adopted->title, "A popup");
  // The connection bound the sidebar's Chrome profile to its identity.
  ASSERT_TRUE(saved->layout.profiles);
  ASSERT_EQ(saved->layout.profiles->size(), 1u);
  EXPECT_EQ(saved->layout.profiles->front().extensionID, identity);
}

}  // namespace
