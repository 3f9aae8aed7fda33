// Asking where to save through the desktop portal's file chooser, against a
// fake portal on a private session bus (a dbus-daemon of the test's own,
// started and ended by its process id): the answers the portal can give,
// what the chooser refuses, and what it does when there is no portal.

#include "Platform/PortalFileChooser.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Base/Check.hpp"
#include "Base/Log.hpp"
#include "Base/Spawn.hpp"

namespace platform {
namespace {

namespace fs = std::filesystem;
using Outcome = PortalFileChooser::Outcome;

// Makes an empty folder with a name nobody else has and hands it to the caller, who is the one to
// remove it. mkdtemp writes the real name over the X's in the string itself, so the returned
// pattern is already the finished path.
fs::path freshFolder() {
  std::string pattern = (fs::temp_directory_path() / "portal-test-XXXXXX").string();
  QV_CHECK(::mkdtemp(pattern.data()) != nullptr);
  return pattern;
}

// A session bus of the test's own, with no services to start on demand.
class PrivateBus {
 public:
  PrivateBus() : folder_(freshFolder()) {
    const fs::path config = folder_ / "bus.conf";
    // The same address goes into the daemon's configuration and to the clients, so both sides meet
    // at one socket inside the test's own folder.
    address_ = "unix:path=" + (folder_ / "bus").string();
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // daemon started below reads a complete file.
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig><type>session</type><listen>"
                          << address_
                          << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                             "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                             "<allow own=\"*\"/></policy></busconfig>\n";
    // With --nofork the daemon stays the spawned process, so pid_ is the one to signal and to wait
    // for at the end.
    auto pid = base::spawn({"dbus-daemon", "--config-file=" + config.string(), "--nofork", "--nopidfile"});
    QV_CHECK(pid.ok());
    pid_ = *pid;
    // The daemon is ready once it takes a connection; it gets five seconds.
    for (int attempt = 0; attempt < 250 && !ready(); ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  // Ends the daemon, waits until it is gone so that no zombie stays behind, and only then removes
  // the folder holding its socket and configuration.
  ~PrivateBus() {
    // pid_ starts at -1, and kill with -1 would signal every process this user may signal.
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    // With an error code remove_all reports a failed removal here; an exception leaving a
    // destructor would end the whole test program.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  const std::string& address() const { return address_; }

  // A connection to the bus; null when it does not answer.
  GDBusConnection* connect() const {
    // Each call opens a new connection, not the process's shared one, so two calls give two peers
    // with different unique names on the bus. The message bus flag makes GDBus greet the daemon,
    // which is what gets the connection its name. The caller owns the returned reference.
    return g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
  }

 private:
  // Tries a whole connection, authentication and greeting included, and drops it again; a socket
  // file that merely exists does not count as ready.
  bool ready() const {
    GDBusConnection* bus = connect();
    if (!bus) return false;
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return true;
  }

  fs::path folder_;
  std::string address_;
  pid_t pid_ = -1;
};

// GDBus checks incoming calls against this description and answers those of other argument types
// with an error itself, so onCall can unpack its parameters without looking at their types.
constexpr const char* kIntrospection =
    "<node><interface name='org.freedesktop.portal.FileChooser'>"
    "<method name='SaveFile'><arg type='s' name='parent_window' direction='in'/>"
    "<arg type='s' name='title' direction='in'/><arg type='a{sv}' name='options' direction='in'/>"
    "<arg type='o' name='handle' direction='out'/></method>"
    "<method name='OpenFile'><arg type='s' name='parent_window' direction='in'/>"
    "<arg type='s' name='title' direction='in'/><arg type='a{sv}' name='options' direction='in'/>"
    "<arg type='o' name='handle' direction='out'/></method></interface></node>";

// What the fake portal answers a SaveFile or an OpenFile with: a response code and, when
// given, the "uris" result; nothing at all while the user "looks".
struct Reply {
  // Without a code no Response is ever sent and the request stays open. The cases below use 0 for
  // success, 1 for cancelled and 2 for any other end.
  std::optional<guint32> code;
  // Left out, the result dictionary is empty; that is how a success without a file is made.
  std::optional<std::vector<std::string>> uris;
};

// The portal's FileChooser on the private bus, served from a thread of its
// own. It answers on the request path the caller's name and token give,
// the way the real portal does, and records what it was asked.
class FakePortal {
 public:
  // Returns only after serve has reported that the object and the name are in place, so a chooser
  // made afterwards finds the portal. A failed set-up or ten seconds of silence stops the test
  // here.
  FakePortal(const PrivateBus& bus, Reply reply) : reply_(std::move(reply)) {
    std::future<bool> ready = owned_.get_future();
    // Started in the body and not in the initialiser list: thread_ is declared before the mutex,
    // the reply and the record, which must exist before a call can come in.
    thread_ = std::thread([this, &bus] { serve(bus); });
    QV_CHECK(ready.wait_for(std::chrono::seconds(10)) == std::future_status::ready && ready.get());
  }
  ~FakePortal() {
    g_main_loop_quit(loop_);
    // The thread still uses the loop and its context while serve closes the connections, so both
    // are released only after the join.
    thread_.join();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
  }

  // Counts from the next request on: onCall copies the reply once for each call, so an answer
  // already under way keeps the one it took.
  void setReply(Reply reply) {
    std::lock_guard lock(mutex_);
    reply_ = std::move(reply);
  }
  // Before answering, another peer sends a Response of its own to the same
  // request, naming another file.
  void forgeFirst() { forge_ = true; }

  struct Asked {
    std::string method;
    std::string title;
    std::string currentName;
    std::string token;
  };
  // A copy taken under the lock, since the portal's thread may append to the list while the test
  // reads it.
  std::vector<Asked> asked() {
    std::lock_guard lock(mutex_);
    return asked_;
  }

 private:
  void serve(const PrivateBus& bus) {
    // GDBus delivers an object's calls to the context that is the thread's default at
    // registration. Without this push onCall would be left to the global context instead of loop_.
    g_main_context_push_thread_default(context_);
    bus_ = bus.connect();
    // A second connection has a unique name of its own, so what it sends carries another sender
    // than the portal's signals do.
    impostor_ = bus.connect();
    bool ok = bus_ && impostor_;
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    static const GDBusInterfaceVTable vtable{&FakePortal::onCall, nullptr, nullptr, {}};
    guint registration = 0;
    if (ok) {
      // The object is registered before the name is asked for, so whoever sees the name on the bus
      // also finds the object behind it.
      registration = g_dbus_connection_register_object(bus_, "/org/freedesktop/portal/desktop", info->interfaces[0],
                                                       &vtable, this, nullptr, nullptr);
      GVariant* name = g_dbus_connection_call_sync(
          bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
          g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
          5000, nullptr, nullptr);
      ok = registration != 0 && name != nullptr;
      if (name) g_variant_unref(name);
    }
    // Set on failure too, or the constructor would wait its full ten seconds. Calls that arrive
    // before the loop runs wait in the context.
    owned_.set_value(ok);
    g_main_loop_run(loop_);
    if (registration) g_dbus_connection_unregister_object(bus_, registration);
    g_dbus_node_info_unref(info);
    for (GDBusConnection* connection : {bus_, impostor_}) {
      if (!connection) continue;
      g_dbus_connection_close_sync(connection, nullptr, nullptr);
      g_object_unref(connection);
    }
    g_main_context_pop_thread_default(context_);
  }

  // Builds the dictionary of a Response. The returned variant is floating, and the g_variant_new
  // it is passed to takes it over, so nobody releases it separately.
  static GVariant* results(const std::optional<std::vector<std::string>>& uris) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
    if (uris) {
      std::vector<const char*> list;
      for (const std::string& uri : *uris) list.push_back(uri.c_str());
      // The length of -1 below means the list runs up to a null pointer. The strings are copied
      // into the variant, so the borrowed pointers need not outlive this block.
      list.push_back(nullptr);
      g_variant_builder_add(&builder, "{sv}", "uris", g_variant_new_strv(list.data(), -1));
    }
    return g_variant_builder_end(&builder);
  }

  // Runs on the portal's thread for each call: records it, returns the request's path, then sends
  // the Response to that caller alone.
  static void onCall(GDBusConnection* connection, const gchar* sender, const gchar*, const gchar*,
                     const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<FakePortal*>(data);
    const gchar* parent = nullptr;
    const gchar* title = nullptr;
    GVariant* options = nullptr;
    // The two strings are borrowed from the parameters, while options comes with a reference of
    // its own that has to be released.
    g_variant_get(parameters, "(&s&s@a{sv})", &parent, &title, &options);
    // A lookup that finds nothing leaves its variable alone, so a missing option is recorded as an
    // empty string.
    const gchar* token = "";
    const gchar* name = "";
    g_variant_lookup(options, "handle_token", "&s", &token);
    g_variant_lookup(options, "current_name", "&s", &name);
    // The caller's unique name loses its colon and has its dots replaced: ":1.42" with the token
    // "abc" gives ".../request/1_42/abc".
    std::string element = std::string(sender).substr(1);
    for (char& c : element) {
      if (c == '.') c = '_';
    }
    const std::string path = "/org/freedesktop/portal/desktop/request/" + element + "/" + token;
    Reply reply;
    {
      std::lock_guard lock(self->mutex_);
      self->asked_.push_back({method, title, name, token});
      reply = self->reply_;
    }
    // Not earlier: token and name point into options, and only now have both been copied into the
    // path and the record.
    g_variant_unref(options);
    // The handle is returned before any Response is emitted. Both leave on the same connection, so
    // the caller receives them in that order.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", path.c_str()));
    if (self->forge_) {
      // The forgery matches in path, interface and signal name and reports success; only its
      // sender differs. A chooser that did not check the sender would answer with
      // /tmp/forged.json.
      g_dbus_connection_emit_signal(
          self->impostor_, sender, path.c_str(), "org.freedesktop.portal.Request", "Response",
          g_variant_new("(u@a{sv})", 0u, results(std::vector<std::string>{"file:///tmp/forged.json"})), nullptr);
      // A round trip through the daemon: the forged signal is on its way to
      // the caller before the real one is sent.
      GVariant* id = g_dbus_connection_call_sync(self->impostor_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                 "org.freedesktop.DBus", "GetId", nullptr, nullptr,
                                                 G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
      if (id) g_variant_unref(id);
    }
    if (reply.code) {
      g_dbus_connection_emit_signal(connection, sender, path.c_str(), "org.freedesktop.portal.Request", "Response",
                                    g_variant_new("(u@a{sv})", *reply.code, results(reply.uris)), nullptr);
    }
  }

  GMainContext* context_ = g_main_context_new();
  // Built on context_, which therefore has to be declared first.
  GMainLoop* loop_ = g_main_loop_new(context_, FALSE);
  GDBusConnection* bus_ = nullptr;
  GDBusConnection* impostor_ = nullptr;
  std::promise<bool> owned_;
  std::thread thread_;
  std::mutex mutex_;
  Reply reply_;
  std::vector<Asked> asked_;
  bool forge_ = false;
};

// Asks and runs the real loop until the answer comes, for ten seconds at
// most.
std::optional<PortalFileChooser::Answer> ask(PortalFileChooser& chooser, base::SystemRunLoop& loop) {
  // Still empty if the watchdog ended the loop, so callers can tell silence from an answer.
  std::optional<PortalFileChooser::Answer> answer;
  chooser.saveFile("Save", "Quorvel Spaces.json", [&](PortalFileChooser::Answer given) {
    answer = std::move(given);
    loop.quit();
  });
  base::Timer watchdog = loop.schedule(10, [&] { loop.quit(); });
  loop.run();
  return answer;
}

class PortalFileChooserTest : public ::testing::Test {
 protected:
  // Portals and choosers are locals of the tests and are destroyed before these members, so the
  // bus outlives its clients.
  PrivateBus bus;
  base::SystemRunLoop loop;
};

TEST_F(PortalFileChooserTest, ThePortalsAnswersBecomeAPathACancelARefusalOrAFailure) {
  struct Case {
    std::string what;
    Reply reply;
    Outcome outcome;
    fs::path path;
  };
  const Case cases[] = {
      {"a local file, escapes decoded", {0u, std::vector<std::string>{"file:///tmp/exports/Quorvel%20Spaces.json"}},
       Outcome::chosen, "/tmp/exports/Quorvel Spaces.json"},
      {"the first of several files", {0u, std::vector<std::string>{"file:///tmp/a.json", "file:///tmp/b.json"}},
       Outcome::chosen, "/tmp/a.json"},
      {"cancelled", {1u, std::nullopt}, Outcome::cancelled, {}},
      {"a place that is no local file", {0u, std::vector<std::string>{"sftp://host/Quorvel%20Spaces.json"}},
       Outcome::refused, {}},
      {"a file on another computer", {0u, std::vector<std::string>{"file://elsewhere/tmp/x.json"}}, Outcome::refused,
       {}},
      {"success without a file", {0u, std::nullopt}, Outcome::refused, {}},
      {"ended some other way", {2u, std::nullopt}, Outcome::failed, {}},
  };
  FakePortal portal(bus, {});
  // One chooser serves all the cases in turn, which also shows that it can ask again after every
  // kind of answer.
  PortalFileChooser chooser(loop, bus.address());
  for (const Case& c : cases) {
    portal.setReply(c.reply);
    std::optional<PortalFileChooser::Answer> answer = ask(chooser, loop);
    ASSERT_TRUE(answer) << c.what;
    EXPECT_EQ(answer->outcome, c.outcome) << c.what;
    EXPECT_EQ(answer->path, c.path) << c.what;
    // A problem is told for refusals and failures only; a cancel is the user's own choice and
    // comes without one.
    EXPECT_EQ(answer->problem.empty(), c.outcome == Outcome::chosen || c.outcome == Outcome::cancelled) << c.what;
    EXPECT_FALSE(chooser.busy()) << c.what;
  }
  const std::vector<FakePortal::Asked> asked = portal.asked();
  // One call for each case: the chooser neither repeats a request nor answers one by itself.
  ASSERT_EQ(asked.size(), std::size(cases));
  for (const FakePortal::Asked& one : asked) {
    EXPECT_EQ(one.method, "SaveFile");
    EXPECT_EQ(one.title, "Save");
    EXPECT_EQ(one.currentName, "Quorvel Spaces.json");
    EXPECT_FALSE(one.token.empty());
  }
}

TEST_F(PortalFileChooserTest, OpeningAsksForAnExistingFileWithoutProposingAName) {
  FakePortal portal(bus, {0u, std::vector<std::string>{"file:///tmp/copied/StorableSidebar.json"}});
  PortalFileChooser chooser(loop, bus.address());
  std::optional<PortalFileChooser::Answer> answer;
  chooser.openFile("Import from Arc", [&](PortalFileChooser::Answer given) {
    answer = std::move(given);
    loop.quit();
  });
  base::Timer watchdog = loop.schedule(10, [&] { loop.quit(); });
  loop.run();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->outcome, Outcome::chosen);
  EXPECT_EQ(answer->path, "/tmp/copied/StorableSidebar.json");
  const std::vector<FakePortal::Asked> asked = portal.asked();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].method, "OpenFile");
  EXPECT_EQ(asked[0].title, "Import from Arc");
  // Empty is what onCall records when the options hold no current_name.
  EXPECT_EQ(asked[0].currentName, "");
}

TEST_F(PortalFileChooserTest, AResponseFromAnotherPeerIsIgnored) {
  FakePortal portal(bus, {0u, std::vector<std::string>{"file:///tmp/chosen.json"}});
  portal.forgeFirst();
  PortalFileChooser chooser(loop, bus.address());
  std::optional<PortalFileChooser::Answer> answer = ask(chooser, loop);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->outcome, Outcome::chosen);
  EXPECT_EQ(answer->path, "/tmp/chosen.json");
}

TEST_F(PortalFileChooserTest, WithoutAPortalOrABusTheChooserFails) {
  std::vector<std::string> logged;
  {
    // The capture ends with this block, so whatever the chooser without a bus logs further down is
    // not counted.
    base::ScopedLogCapture capture([&](std::string_view line) { logged.emplace_back(line); });
    PortalFileChooser noPortal(loop, bus.address());
    std::optional<PortalFileChooser::Answer> answer = ask(noPortal, loop);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->outcome, Outcome::failed);
    EXPECT_TRUE(answer->noPortal);
  }
  // No portal on the bus is what a plain window manager has: one plain line,
  // no D-Bus error.
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged.front().find("our own dialog"), std::string::npos) << logged.front();
  EXPECT_EQ(logged.front().find("org.freedesktop.DBus.Error"), std::string::npos) << logged.front();
  std::optional<PortalFileChooser::Answer> answer;

  // The folder exists but nothing listens at "none", so here the connection itself fails, not the
  // call to the portal.
  PortalFileChooser noBus(loop, "unix:path=" + (freshFolder() / "none").string());
  answer = ask(noBus, loop);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->outcome, Outcome::failed);
}

TEST_F(PortalFileChooserTest, ASecondRequestWhileTheChooserIsOpenIsCancelledAndEndingTheChooserAnswersNothing) {
  FakePortal portal(bus, {});  // the user never answers
  int answers = 0;
  {
    // The inner block destroys the chooser while its first request is still open.
    PortalFileChooser chooser(loop, bus.address());
    chooser.saveFile("Save", "Quorvel Spaces.json", [&](PortalFileChooser::Answer) { ++answers; });
    EXPECT_TRUE(chooser.busy());
    std::optional<PortalFileChooser::Answer> second = ask(chooser, loop);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->outcome, Outcome::cancelled);
    EXPECT_TRUE(chooser.busy());
    // The portal was asked once, whenever its call arrives.
    base::Timer poll = loop.every(0.01, [&] {
      if (!portal.asked().empty()) loop.quit();
    });
    base::Timer watchdog = loop.schedule(10, [&] { loop.quit(); });
    loop.run();
    EXPECT_EQ(portal.asked().size(), 1u);
  }
  // One more turn of the loop after the chooser is gone, in which a late answer would still be
  // counted.
  loop.post([&] { loop.quit(); });
  loop.run();
  EXPECT_EQ(answers, 0);
}

TEST(PortalFileChooserPaths, OnlyLocalFileAddressesArePaths) {
  struct Case {
    std::string uri;
    std::optional<fs::path> path;
  };
  // The host may be empty or localhost, and the scheme may be in capitals. An encoded zero byte or
  // slash is refused: decoded, the one would cut a C string short and the other would turn a name
  // into two path parts.
  const Case cases[] = {
      {"file:///home/me/Quorvel%20Spaces.json", "/home/me/Quorvel Spaces.json"},
      {"file://localhost/home/me/a.json", "/home/me/a.json"},
      {"FILE:///home/me/a.json", "/home/me/a.json"},
      {"file:///home/me/%C3%A9t%C3%A9.json", "/home/me/\u00e9t\u00e9.json"},
      {"file://server/home/me/a.json", std::nullopt},
      {"file:///home/me/a%00b.json", std::nullopt},
      {"file:///home/me/a%2Fb.json", std::nullopt},
      {"file:relative.json", std::nullopt},
      {"https://example.com/a.json", std::nullopt},
      {"smb://server/share/a.json", std::nullopt},
      {"/home/me/a.json", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    base::Result<fs::path> path = PortalFileChooser::pathFromURI(c.uri);
    if (c.path) {
      ASSERT_TRUE(path.ok()) << c.uri << ": " << path.message();
      EXPECT_EQ(*path, *c.path) << c.uri;
    } else {
      EXPECT_FALSE(path.ok()) << c.uri << " gave " << (path.ok() ? path->string() : "");
    }
  }
}

}  // namespace
}  // namespace platform
