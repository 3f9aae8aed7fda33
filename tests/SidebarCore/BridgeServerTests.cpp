/*
 * Runs a real BridgeServer on a socket in a temporary folder and talks to it through Peer clients
 * that send JSON bodies behind a length. The server reads on threads of its own and queues what it
 * read on a ManualRunLoop, so events and drops reach a test only when it turns that loop. Leaving
 * the loop still is how the tests build up a backlog. They cover delivery, routing by profile,
 * limits on size, time and number, and shutdown; a watchdog ends the run where a call might hang.
 */
#include "SidebarCore/BridgeServer.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <limits>
#include <fstream>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "Base/Log.hpp"
#include "Support/BridgePeer.hpp"
#include "Support/BrowserInput.hpp"
#include "SidebarCore/FrameReader.hpp"

namespace sidebar {
namespace {

namespace test = ::testsupport;

using test::frame;
using test::lengthOnly;
using test::Peer;

// Identities in the lowercase form that a hello needs to bind its connection. profileC is not sent
// in any hello and stands for a profile the server does not know.
const std::string profileA = "0f8fad5b-d9cb-469f-a165-70867728950e";
const std::string profileB = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
const std::string profileC = "16fd2706-8baf-433b-82eb-8c7fada847da";

std::string hello(const std::string& profile) {
  return R"({"type":"hello","browser":"Chrome","profile":")" + profile + "\"}";
}

std::string live(const std::string& key) { return R"({"type":"live","key":")" + key + "\"}"; }

// The key of the flood's event number `index`.
std::string floodKey(std::size_t index) { return "flood-" + std::to_string(index); }

// `count` framed "live" events, each padded with spaces to `bodyBytes`.
std::string floodOf(std::size_t count, std::size_t bodyBytes) {
  std::string stream;
  // The extra 64 bytes leave room for the length and, when bodyBytes is 0, for the short body
  // itself.
  stream.reserve(count * (bodyBytes + 64));
  for (std::size_t i = 0; i < count; ++i) {
    std::string body = live(floodKey(i));
    // Blanks after the object are still valid JSON, so the size of an event can be chosen without
    // changing its content. A bodyBytes below the body's own length adds none.
    std::size_t padding = bodyBytes > body.size() ? bodyBytes - body.size() : 0;
    // The announced length includes the padding; otherwise the blanks would be read as the next
    // frame's length.
    stream += lengthOnly(static_cast<std::uint32_t>(body.size() + padding));
    stream += body;
    stream.append(padding, ' ');
  }
  return stream;
}

// Writes the rest of `bytes` from `sent` on without blocking, as long as the
// socket takes them. True when it stops taking any for `heldMs` with bytes
// left: the host is held back; false when it took them all.
bool writeUntilHeld(int fd, std::string_view bytes, std::size_t& sent, int heldMs = 300) {
  // Bounds the whole loop, as a server that keeps taking a few bytes could hold it for long. false
  // is also the result when this deadline passes or the socket fails.
  auto deadline = std::chrono::steady_clock::now() + test::patience;
  while (sent < bytes.size() && std::chrono::steady_clock::now() < deadline) {
    // MSG_DONTWAIT turns a full buffer into EAGAIN instead of blocking the test, and MSG_NOSIGNAL
    // turns a closed connection into an error instead of SIGPIPE.
    ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      // The count belongs to the caller, so the next call goes on at the exact byte where this one
      // stopped, even in the middle of a frame.
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return false;
    pollfd entry{fd, POLLOUT, 0};
    // A result of 0 means the socket stayed full for all of heldMs. With heldMs 0 this is a single
    // look, so a caller can push what fits and go back to turning its loop.
    if (::poll(&entry, 1, heldMs) == 0) return true;
  }
  return false;
}

// Runs `action`; ends the whole run, rather than hanging it, if it has not
// returned within the tests' patience.
void boundedByWatchdog(const std::function<void()>& action) {
  // The action runs on the calling thread and only the waiting is done elsewhere. Setting the
  // promise releases the watchdog at once, and joining it leaves no thread behind that could abort
  // a later test.
  std::promise<void> done;
  std::thread watchdog([finished = done.get_future()] {
    if (finished.wait_for(test::patience) == std::future_status::timeout) {
      std::fputs("watchdog: the action under test hung\n", stderr);
      // A thread stuck inside the action cannot be interrupted from here, so ending the process is
      // the only way out.
      std::abort();
    }
  });
  action();
  done.set_value();
  watchdog.join();
}

// The "type" of a delivered event.
std::string kindOf(const BridgeEvent& event) {
  // Must list the names in the order of the alternatives that index() counts; a new or moved
  // alternative in BridgeEvent needs the same change here.
  static const char* const names[] = {"hello",   "live",    "updated", "closed",
                                      "focused", "minimized", "active", "startup",
                                      "adopted", "moved",   "error",   "blurred"};
  return names[event.event.index()];
}

// Each test starts with a running server. The callbacks that fill events and drops run while the
// test turns the loop, so these vectors need no lock, unlike the log lines that some tests collect
// under a mutex.
class BridgeServerTest : public ::testing::Test {
 protected:
  struct Delivered {
    std::string kind;
    // std::nullopt if no valid hello has bound the connection yet.
    std::optional<std::string> profile;
    BridgeEvent event;
  };

  test::ShortTempFolder folder;
  base::ManualRunLoop loop;
  std::vector<Delivered> events;
  std::vector<std::optional<std::string>> drops;
  // Declared last and so destroyed first, while the loop and the vectors that its callbacks use
  // still exist.
  std::unique_ptr<BridgeServer> server;

  void SetUp() override {
    server = makeServer(folder.file("bridge.sock"));
    ASSERT_TRUE(server->start().ok());
  }

  // The server is returned unstarted, so that a test can set partFrameTimeout or now before it
  // calls start().
  std::unique_ptr<BridgeServer> makeServer(const std::string& path) {
    auto made = std::make_unique<BridgeServer>(
        loop, path, [this](BridgeServer::Event event, std::optional<ProfileIdentity> profile) {
          events.push_back({kindOf(event), textOf(profile), event});
        });
    made->onDrop = [this](std::optional<std::string> profile) { drops.push_back(profile); };
    return made;
  }

  // Turns the loop between two looks at the condition. Waiting without that would never see a new
  // event or drop.
  bool pumpUntil(const std::function<bool()>& condition) {
    return test::waitUntil(condition, [this] { loop.runPending(); });
  }

  // Surplus events satisfy this as well, so a test that must rule them out compares the size
  // afterwards.
  bool eventsReach(std::size_t count) {
    return pumpUntil([&] { return events.size() >= count; });
  }

  // A connected peer whose first message has been delivered.
  std::unique_ptr<Peer> peerSaying(const std::string& body) {
    auto peer = std::make_unique<Peer>(server->path());
    EXPECT_TRUE(peer->connected());
    // The wait is for one event more than before, whoever sent it. It proves this peer's delivery
    // only while no other peer is sending.
    std::size_t before = events.size();
    EXPECT_TRUE(peer->send(body));
    EXPECT_TRUE(eventsReach(before + 1));
    return peer;
  }

  // Sends a ping to everyone and checks that each of `peers` gets it next,
  // that is, that nothing else was written to them before.
  void expectNothingElseFor(std::initializer_list<Peer*> peers) {
    server->broadcastText(R"({"type":"ping"})");
    for (Peer* peer : peers) EXPECT_EQ(peer->receive(), R"({"type":"ping"})");
  }
};

TEST_F(BridgeServerTest, MakesAnOwnerOnlySocketAndRemovesItOnStop) {
  struct stat info {};
  ASSERT_EQ(::stat(server->path().c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  // The mask keeps the permission bits alone; 0600 leaves reading and writing to the owner.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  server->stop();
  EXPECT_FALSE(std::filesystem::exists(server->path()));
  server->stop();  // a second stop does nothing
}

TEST_F(BridgeServerTest, ReplacesAStaleSocketFileLeftByAnEarlierRun) {
  // The fixture's own server goes first, so that it no longer uses the path when the plain file is
  // put there.
  server.reset();
  std::string path = folder.file("bridge.sock");
  { std::ofstream(path) << "stale"; }
  server = makeServer(path);
  // An ordinary file, not even a socket, is in the way now; start() has to replace it instead of
  // failing to bind.
  ASSERT_TRUE(server->start().ok());
  peerSaying(live("k"));
  EXPECT_EQ(events.back().kind, "live");
}

TEST_F(BridgeServerTest, RefusesPathsOver103BytesAndUnbindablePaths) {
  // A path of exactly 103 bytes works; one more byte does not.
  std::string base = folder.path() + "/";
  // "/bridge.sock" takes 12 bytes and the folder's name gets the rest: with a base of 20 bytes
  // that is 103 - 20 - 12 = 71 letters. The base must therefore be shorter than 91 bytes.
  std::string deep = base + std::string(103 - base.size() - 12, 'd');
  std::filesystem::create_directory(deep);
  std::string fits = deep + "/bridge.sock";
  ASSERT_EQ(fits.size(), 103u);
  auto atLimit = makeServer(fits);
  EXPECT_TRUE(atLimit->start().ok());
  atLimit->stop();

  auto tooLong = makeServer(deep + "/bridge.sockx");
  auto status = tooLong->start();
  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.message().find("ENAMETOOLONG"), std::string::npos) << status.message();

  auto noFolder = makeServer(folder.file("missing/bridge.sock"));
  status = noFolder->start();
  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.message().find("EADDRINUSE"), std::string::npos) << status.message();
}

// The identity belongs to the connection and not to a message: a live event names no profile and
// is delivered with the one that the last valid hello bound.
TEST_F(BridgeServerTest, DeliversEventsWithTheIdentityTheConnectionsHelloBound) {
  auto peer = peerSaying(hello(profileA));
  EXPECT_EQ(events.back().kind, "hello");
  EXPECT_EQ(events.back().profile, profileA) << "the binding hello carries its own identity";
  EXPECT_EQ(server->connectedProfiles(), std::set<std::string>{profileA});

  ASSERT_TRUE(peer->send(live("k1")));
  ASSERT_TRUE(peer->send(hello(profileB)));
  ASSERT_TRUE(eventsReach(3));
  // These two are the first hello and k1; the second hello already counts for profileB.
  EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const Delivered& d) { return d.profile == profileA; }), 2)
      << "the idle host's hello still binds its connection";
  EXPECT_EQ(events[2].profile, profileB) << "a later valid hello rebinds";
  EXPECT_EQ(server->connectedProfiles(), std::set<std::string>{profileB});

  auto other = peerSaying(live("k2"));
  EXPECT_EQ(events.back().profile, std::nullopt) << "a connection without hello is unidentified";
}

TEST_F(BridgeServerTest, AHelloWithAnUnusableProfileBindsNothingAndIsLogged) {
  std::mutex logged;
  std::vector<std::string> lines;
  // Declared after the mutex and the lines it writes to, so that capturing ends before they are
  // destroyed.
  base::ScopedLogCapture capture([&](std::string_view line) {
    std::lock_guard guard(logged);
    lines.emplace_back(line);
  });

  // A hello without any profile binds nothing, but it is no fault either: the one log line checked
  // at the end belongs to the first unusable value below.
  auto peer = peerSaying(R"({"type":"hello"})");
  EXPECT_EQ(events.back().profile, std::nullopt);
  ASSERT_TRUE(peer->send(hello(profileA)));
  ASSERT_TRUE(eventsReach(2));

  // Raw JSON for the profile member, quotes included: a line break, an empty string, 100 letters,
  // profileA in capitals, profileA with a blank behind it, and a number. Matching is exact, so
  // neither case nor blanks are forgiven.
  const std::string unusable[] = {
      "\"evil\\nline\"",
      R"("")",
      "\"" + std::string(100, 'a') + "\"",
      "\"" + std::string("0F8FAD5B-D9CB-469F-A165-70867728950E") + "\"",
      "\"" + profileA + " \"",
      "42",
  };
  for (const std::string& value : unusable) {
    SCOPED_TRACE(value);
    std::size_t before = events.size();
    ASSERT_TRUE(peer->send(R"({"type":"hello","profile":)" + value + "}"));
    ASSERT_TRUE(eventsReach(before + 1));
    EXPECT_EQ(events.back().kind, "hello") << "the hello itself is still delivered";
    EXPECT_EQ(events.back().profile, profileA) << "the earlier binding stays";
  }
  std::lock_guard guard(logged);
  // A peer can send such hellos by the thousand: the kind is logged once.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("evil\\nline"), std::string::npos) << "peer text is escaped";
  EXPECT_EQ(lines[0].find('\n'), std::string::npos);
}

TEST_F(BridgeServerTest, SkipsFramesThatAreNoEventAndKeepsReadingTheConnection) {
  // The lengths of all the frames below are right, so the reader keeps its place in the stream
  // whatever a body holds and can go on with the next one.
  auto peer = peerSaying(live("first"));
  for (std::string_view body :
       {std::string_view(""), std::string_view("[1,2]"), std::string_view("{\"type\":"),
        std::string_view("{\"key\":\"k\"}"), std::string_view("{\"type\":7}"),
        std::string_view("\"text\""), std::string_view("\xff\xfe"),
        std::string_view(R"({"type":"Live","key":"k"})"), std::string_view(R"({"type":"live"})"),
        std::string_view(R"({"type":"moved","key":"k","bounds":{"left":0,"top":0,"width":0,"height":1}})")}) {
    ASSERT_TRUE(peer->send(body));
  }
  // Frames of one connection are read in order, so the arrival of this event proves that the ten
  // before it have been dealt with.
  ASSERT_TRUE(peer->send(live("after")));
  ASSERT_TRUE(eventsReach(2));
  // Gives a late surplus event one more turn to show up before the count is checked.
  loop.runPending();
  EXPECT_EQ(events.size(), 2u);
  EXPECT_EQ(events.back().event, BridgeEvent{BridgeEvent::Live{test::pageKey("after")}});
  EXPECT_TRUE(drops.empty());
}

TEST_F(BridgeServerTest, IgnoresAndLogsEventsWhosePageKeyIsUnusable) {
  std::mutex logged;
  std::vector<std::string> lines;
  base::ScopedLogCapture capture([&](std::string_view line) {
    std::lock_guard guard(logged);
    lines.emplace_back(line);
  });
  auto peer = peerSaying(live(std::string(128, 'k')));
  EXPECT_EQ(events.back().event, BridgeEvent{BridgeEvent::Live{test::pageKey(std::string(128, 'k'))}});
  // All five are the same kind of fault, whether the unusable key stands in key, keys or
  // openerKey, so one log line is expected for them together.
  for (const std::string& body : {
           live(""),
           live(std::string(129, 'k')),
           live("tab\\u0007bell"),
           std::string(R"({"type":"minimized","keys":["a","\u0085"]})"),
           std::string(R"({"type":"adopted","key":"new","openerKey":""})"),
       }) {
    ASSERT_TRUE(peer->send(body));
  }
  // The "ü" takes two bytes, which makes 128 characters in 129 bytes. A limit counted in bytes
  // would refuse this key.
  ASSERT_TRUE(peer->send(live("ü" + std::string(127, 'k'))));
  ASSERT_TRUE(eventsReach(2));
  loop.runPending();
  EXPECT_EQ(events.size(), 2u) << "128 characters are fine, however many bytes they take";
  std::lock_guard guard(logged);
  EXPECT_EQ(lines.size(), 1u) << "each kind of fault is logged once";
}

TEST_F(BridgeServerTest, EncodesCommandsOnceForEveryTargetAndRefusesWhatCannotBeEncoded) {
  auto a = peerSaying(hello(profileA));
  auto b = peerSaying(hello(profileB));
  EXPECT_TRUE(server->send(BridgeCommand{BridgeCommand::Close{"k"}}, profileB));
  EXPECT_EQ(b->receive(), R"({"key":"k","type":"close"})");
  EXPECT_TRUE(server->broadcast(BridgeCommand{BridgeCommand::Ping{}}));
  EXPECT_EQ(a->receive(), R"({"type":"ping"})");
  EXPECT_EQ(b->receive(), R"({"type":"ping"})");
  double nan = std::numeric_limits<double>::quiet_NaN();
  // JSON has no NaN, so encoding fails before anything is written. The check that follows shows
  // that neither peer received part of a frame.
  EXPECT_FALSE(server->broadcast(BridgeCommand{BridgeCommand::Fit{base::Rect{nan, 0, 1, 1}}}));
  expectNothingElseFor({a.get(), b.get()});
  EXPECT_TRUE(drops.empty());
}

TEST_F(BridgeServerTest, ReadsAFrameOfExactly1MiBAndDropsTheConnectionOnOneByteMore) {
  auto peer = peerSaying(hello(profileA));
  std::string body = live("big");
  // Blanks fill the body up to 1 << 20 = 1048576 bytes, the largest size accepted, and it remains
  // the same event.
  body += std::string((1u << 20) - body.size(), ' ');
  ASSERT_TRUE(peer->send(body));
  ASSERT_TRUE(eventsReach(2));
  EXPECT_EQ(events.back().kind, "live");

  auto bystander = peerSaying(hello(profileB));
  // The length alone is sent. The server must hang up on the announcement, without waiting for a
  // body or making room for it.
  ASSERT_TRUE(peer->sendRaw(lengthOnly((1u << 20) + 1)));
  ASSERT_TRUE(pumpUntil([&] { return !drops.empty(); }));
  EXPECT_EQ(drops, (std::vector<std::optional<std::string>>{profileA}));
  EXPECT_TRUE(peer->closedByServer());
  EXPECT_EQ(server->connectedProfiles(), std::set<std::string>{profileB});
  expectNothingElseFor({bystander.get()});
}

// The choice has three steps: the connections bound to the given profile; if there are none, the
// unidentified ones; and all of them only if no profile was given and none is unidentified. A
// command for a known other profile thus does not end up in the wrong browser.
TEST_F(BridgeServerTest, RoutesCommandsToTheConnectionsOfAProfileElseTheUnidentified) {
  auto a = peerSaying(hello(profileA));
  auto b = peerSaying(hello(profileB));
  auto anonymous = peerSaying(live("k"));

  EXPECT_TRUE(server->sendText(R"({"n":1})", profileA));
  EXPECT_EQ(a->receive(), R"({"n":1})");
  EXPECT_TRUE(server->sendText(R"({"n":2})", profileC)) << "no such profile: the unidentified";
  EXPECT_EQ(anonymous->receive(), R"({"n":2})");
  EXPECT_TRUE(server->sendText(R"({"n":3})", std::nullopt)) << "no profile: the unidentified";
  EXPECT_EQ(anonymous->receive(), R"({"n":3})");
  // Each numbered message must have gone to one peer alone; a second copy would arrive here in
  // place of the ping.
  expectNothingElseFor({a.get(), b.get(), anonymous.get()});

  anonymous->close();
  ASSERT_TRUE(pumpUntil([&] { return drops.size() == 1; }));
  EXPECT_EQ(drops[0], std::nullopt);
  EXPECT_FALSE(server->sendText(R"({"n":4})", profileC))
      << "every connection is bound to another profile: nothing is written";
  EXPECT_TRUE(server->sendText(R"({"n":5})", std::nullopt)) << "no profile, none unidentified: all";
  EXPECT_EQ(a->receive(), R"({"n":5})");
  EXPECT_EQ(b->receive(), R"({"n":5})");
}

TEST_F(BridgeServerTest, SendsNothingAndReportsFalseWithoutConnections) {
  EXPECT_FALSE(server->sendText(R"({"type":"ping"})", profileA));
  EXPECT_FALSE(server->sendText(R"({"type":"ping"})", std::nullopt));
  EXPECT_FALSE(server->broadcastText(R"({"type":"ping"})"));
}

TEST_F(BridgeServerTest, DropsAPeerThatHungUpOnceWithItsIdentity) {
  auto peer = peerSaying(hello(profileA));
  auto other = peerSaying(hello(profileB));
  peer->close();
  ASSERT_TRUE(pumpUntil([&] { return !drops.empty(); }));
  // The connection that is gone must not be reported a second time when a later broadcast passes
  // over it, hence the exact comparison of drops after another turn.
  EXPECT_EQ(server->broadcastText(R"({"type":"ping"})"), true);
  loop.runPending();
  EXPECT_EQ(drops, (std::vector<std::optional<std::string>>{profileA}));
  EXPECT_EQ(other->receive(), R"({"type":"ping"})");
}

TEST_F(BridgeServerTest, DropsAPeerThatNeverReadsWithoutHoldingUpTheOthers) {
  auto stuck = peerSaying(hello(profileA));
  auto reader = peerSaying(hello(profileB));
  // Far more than a socket buffer holds: the write gives up after its timeout.
  std::string huge = R"({"type":"go","url":")" + std::string(8u << 20, 'u') + "\"}";
  // The call blocks until the write times out, as 8 MiB do not fit and nobody reads. The
  // connection has to go then: a frame cut off in the middle leaves the peer no way to find the
  // start of the next one.
  EXPECT_FALSE(server->sendText(huge, profileA));
  ASSERT_TRUE(pumpUntil([&] { return !drops.empty(); }));
  EXPECT_EQ(drops, (std::vector<std::optional<std::string>>{profileA}));
  EXPECT_EQ(server->connectedProfiles(), std::set<std::string>{profileB});
  EXPECT_TRUE(server->sendText(R"({"type":"ping"})", profileB));
  EXPECT_EQ(reader->receive(), R"({"type":"ping"})");
  // The other connection must still work in both directions, so an event follows the ping.
  ASSERT_TRUE(reader->send(live("still")));
  ASSERT_TRUE(eventsReach(3));
  loop.runPending();
  EXPECT_EQ(drops.size(), 1u) << "the reader's own end finds the connection already gone";
}

TEST_F(BridgeServerTest, StaysUpThroughAThousandConnectionsOpenedAndDropped) {
  for (int i = 0; i < 1000; ++i) {
    Peer peer(server->path());
    ASSERT_TRUE(peer.connected()) << i;
    // i % 3 picks how a peer leaves: without a word, after announcing 50 bytes and sending a few,
    // or in the middle of the length itself.
    if (i % 3 == 1) peer.sendRaw(lengthOnly(50) + "{\"type\"");
    // The size is given because the text holds a zero byte, at which a plain literal would end.
    if (i % 3 == 2) peer.sendRaw(std::string("\x01\x00", 2));
  }
  ASSERT_TRUE(pumpUntil([&] { return drops.size() == 1000; }));
  auto survivor = peerSaying(hello(profileA));
  // None of the thousand sent a whole frame, so the survivor's hello is the only event.
  EXPECT_EQ(events.size(), 1u);
  EXPECT_EQ(server->connectedProfiles(), std::set<std::string>{profileA});
}

TEST_F(BridgeServerTest, StopClosesEveryConnectionWithoutCallingOnDrop) {
  auto a = peerSaying(hello(profileA));
  auto b = peerSaying(live("k"));
  server->stop();
  EXPECT_TRUE(a->closedByServer());
  EXPECT_TRUE(b->closedByServer());
  // Turning the loop would bring out a drop that stop() had left in the queue.
  loop.runPending();
  EXPECT_TRUE(drops.empty());
  EXPECT_TRUE(server->connectedProfiles().empty());
  EXPECT_FALSE(server->broadcastText(R"({"type":"ping"})"));
}

TEST_F(BridgeServerTest, StopRemovesTheListenerBeforeClosingConnectionsSoAReconnectIsRefused) {
  // Many connections, so that closing them all takes a while.
  std::vector<std::unique_ptr<Peer>> others;
  while (others.size() + 1 < BridgeServer::maxConnections) others.push_back(peerSaying(live("k")));
  // Takes the last free slot: the loop above stops at maxConnections - 1.
  auto a = peerSaying(hello(profileA));
  // stop() runs on a second thread, so that this one can react as soon as its connection ends,
  // while others may still be closing.
  std::thread stopping([&] { server->stop(); });
  EXPECT_TRUE(a->closedByServer());
  // What a host does the moment its connection ends: connect again. It
  // must find no listener, or its hello would wait in a backlog nobody reads.
  Peer again(folder.file("bridge.sock"));
  EXPECT_FALSE(again.connected());
  stopping.join();
}

TEST_F(BridgeServerTest, ClosesConnectionsStalledMidFrameAndKeepsIdleOnes) {
  std::mutex logged;
  std::vector<std::string> lines;
  base::ScopedLogCapture capture([&](std::string_view line) {
    std::lock_guard guard(logged);
    lines.emplace_back(line);
  });
  server.reset();
  server = makeServer(folder.file("bridge.sock"));
  server->partFrameTimeout = 100;  // instead of 10 s
  ASSERT_TRUE(server->start().ok());

  auto idle = peerSaying(hello(profileA));
  // Connects and sends nothing. No frame has begun, so no time limit runs against it.
  Peer silent(server->path());
  ASSERT_TRUE(silent.connected());
  // Every slot taken by peers that announce a frame and send half of it.
  const std::string half = lengthOnly(40) + R"({"type":"live",)";
  std::vector<std::unique_ptr<Peer>> stalled;
  // idle and silent hold two slots, so this takes all the others: 62 of 64.
  while (stalled.size() + 2 < BridgeServer::maxConnections) {
    stalled.push_back(std::make_unique<Peer>(server->path()));
    // size() is already 1 for the first peer, so odd ones send the length with part of a body and
    // even ones the length alone. Both count as a frame begun.
    ASSERT_TRUE(stalled.back()->sendRaw(stalled.size() % 2 ? half : lengthOnly(40)));
  }
  for (const auto& peer : stalled) EXPECT_TRUE(peer->closedByServer());
  ASSERT_TRUE(pumpUntil([&] { return drops.size() == stalled.size(); }));

  // The quiet ones, idle between frames for longer than the limit, stay.
  ASSERT_TRUE(idle->send(live("still-here")));
  ASSERT_TRUE(silent.send(live("me-too")));
  ASSERT_TRUE(eventsReach(3));
  EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const Delivered& d) { return d.profile == profileA; }), 2)
      << "the idle host's hello still binds its connection";
  auto host = peerSaying(hello(profileB));
  EXPECT_EQ(events.back().profile, profileB) << "a real host gets a slot again";
  EXPECT_EQ(drops.size(), stalled.size());
  std::lock_guard guard(logged);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.find("did not arrive whole") != std::string::npos; }),
            1);
}

TEST_F(BridgeServerTest, AFrameMustArriveWholeWithinTheLimitOfItsFirstByte) {
  // The reading threads' clock, moved on by the test between writes; each
  // write waits until the reader has taken the bytes before the clock moves.
  std::atomic<std::int64_t> clockMs{0};
  // Time is origin plus clockMs and stands still unless the test moves it, so the seconds in the
  // cases are exact and cost no waiting.
  const auto origin = std::chrono::steady_clock::now();
  const std::string slow = frame(live("slow"));
  const std::string next = frame(live("next"));
  struct Step {
    // Counted from the start of the case, not from the step before.
    int atSeconds;
    std::string bytes;
  };
  struct Case {
    std::string name;
    std::vector<Step> steps;
    std::size_t delivered;
    bool closed;
  };
  // The limit of 10 s runs from a frame's first byte, and later bytes do not renew it. The
  // trickling frame fails at 12 s although no gap is longer than 4 s, while three pieces within 9
  // s pass. Time between frames does not count: the last case waits a minute twice, but its split
  // frame takes only 128 - 120 = 8 s.
  const Case cases[] = {
      {"the rest of a frame 11 s after its first byte", {{0, slow.substr(0, 10)}, {11, slow.substr(10)}}, 0, true},
      {"a frame trickling in a byte every 4 s",
       {{0, slow.substr(0, 4)}, {4, slow.substr(4, 1)}, {8, slow.substr(5, 1)}, {12, slow.substr(6, 1)}},
       0,
       true},
      {"a frame in three pieces over 9 s", {{0, slow.substr(0, 3)}, {4, slow.substr(3, 5)}, {9, slow.substr(8)}}, 1, false},
      {"frames a minute apart, the last in two pieces 8 s apart",
       {{0, slow}, {60, next}, {120, slow.substr(0, 6)}, {128, slow.substr(6)}},
       3,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous server goes before the clock is set back to 0, so that no reader sees time run
    // backwards.
    server.reset();
    events.clear();
    drops.clear();
    clockMs = 0;
    server = makeServer(folder.file("bridge.sock"));
    server->now = [&] { return origin + std::chrono::milliseconds(clockMs.load()); };
    ASSERT_TRUE(server->start().ok());
    Peer peer(server->path());
    ASSERT_TRUE(peer.connected());
    // SIOCOUTQ tells how many sent bytes the other end has not taken yet. Moving the clock earlier
    // would give these bytes the time of the next step.
    auto taken = [&] {
      int bytes = 0;
      return ::ioctl(peer.fd(), SIOCOUTQ, &bytes) == 0 && bytes == 0;
    };
    for (const Step& step : c.steps) {
      clockMs = step.atSeconds * 1000;
      // Writing fails once the server has hung up, which ends the steps early; whether that was
      // right is checked below.
      if (!peer.sendRaw(step.bytes)) break;
      ASSERT_TRUE(test::waitUntil(taken));
    }
    // A connection that must end gets the full patience, while one that must stay open is looked
    // at once without waiting.
    EXPECT_EQ(peer.closedByServer(c.closed ? test::patience : std::chrono::milliseconds(0)), c.closed);
    // The result is not asserted, since the two counts below show more exactly what went wrong.
    pumpUntil([&] { return events.size() >= c.delivered && drops.size() == (c.closed ? 1u : 0u); });
    loop.runPending();
    EXPECT_EQ(events.size(), c.delivered);
    EXPECT_EQ(drops.size(), c.closed ? 1u : 0u);
  }
}

TEST_F(BridgeServerTest, UpdatesOfAPageWaitingForTheLoopAreFoldedWithoutPassingItsOtherEvents) {
  // A title or url that is not given is left out of the message, and folding must then keep the
  // earlier value.
  auto updated = [](const std::string& key, std::optional<std::string> title, std::optional<std::string> url) {
    nlohmann::json body{{"type", "updated"}, {"key", key}, {"loading", false}};
    if (title) body["title"] = *title;
    if (url) body["url"] = *url;
    return frame(body.dump());
  };
  std::string batch;
  for (int i = 0; i < 100; ++i) batch += updated("a", "Title " + std::to_string(i), "https://a.example/1");
  batch += updated("b", "B", std::nullopt);
  batch += updated("a", std::nullopt, "https://a.example/2");  // its title stays
  batch += frame(live("a"));
  batch += updated("a", "After", std::nullopt);
  batch += frame(hello(profileA));  // binds on the reading thread: all before it is read
  Peer peer(server->path());
  ASSERT_TRUE(peer.sendRaw(batch));
  // The loop is not turned here, so every event of the batch is still queued when eventsReach runs
  // it for the first time.
  ASSERT_TRUE(test::waitUntil([&] { return server->connectedProfiles().contains(profileA); }));

  ASSERT_TRUE(eventsReach(5));
  loop.runPending();
  using E = BridgeEvent;
  // The 101 updates of a before its live event become one, with the last title, "Title 99", and
  // the last url. The update of b in between does not end the folding, but the live event does, so
  // "After" stays an event of its own behind it.
  const std::vector<E> expected{
      E{E::Updated{.key = test::pageKey("a"), .url = "https://a.example/2", .title = "Title 99"}},
      E{E::Updated{.key = test::pageKey("b"), .title = "B"}},
      E{E::Live{test::pageKey("a")}},
      E{E::Updated{.key = test::pageKey("a"), .title = "After"}},
  };
  ASSERT_EQ(events.size(), 5u);
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(events[i].event, expected[i]) << i;
  EXPECT_EQ(events[4].kind, "hello");
}

TEST_F(BridgeServerTest, AHostHeldBackByABusyLoopIsNotTakenForOneStalledMidFrame) {
  // The reading threads' clock, moved on by hand while the reader waits for
  // the loop.
  std::atomic<int> aheadMs{0};
  server.reset();
  server = makeServer(folder.file("bridge.sock"));
  server->partFrameTimeout = 100;
  server->now = [&aheadMs] { return std::chrono::steady_clock::now() + std::chrono::milliseconds(aheadMs.load()); };
  ASSERT_TRUE(server->start().ok());
  Peer peer(server->path());
  ASSERT_TRUE(peer.connected());

  // More events than a connection may leave waiting, and the start of one
  // more, in one write: the reader takes it all in, hands events on until
  // the loop's share is full and waits there, holding part of a frame.
  const std::size_t count = BridgeServer::maxUnhandledEvents + 1;
  const std::string last = frame(live("last"));
  ASSERT_TRUE(peer.sendRaw(floodOf(count, 0) + last.substr(0, last.size() / 2)));
  auto unread = [&] {
    int bytes = 0;
    // An ioctl error gives -1, so that it is not mistaken for an empty socket.
    return ::ioctl(peer.fd(), SIOCOUTQ, &bytes) == 0 ? bytes : -1;
  };
  // Gives the reader time to empty the socket; the empty second function makes it plain that the
  // loop stands still meanwhile.
  test::waitUntil([&] { return unread() == 0; }, [] {});
  // The loop stays behind for longer than a peer may be silent mid-frame;
  // the frame's rest is there when the reader comes back.
  aheadMs = 1000;
  // The clock has jumped by 1000 ms, ten times the limit, while the frame was incomplete. That
  // time was spent waiting for the loop, so it must not count against the host.
  ASSERT_TRUE(peer.sendRaw(last.substr(last.size() / 2)));

  ASSERT_TRUE(eventsReach(count + 1));
  EXPECT_EQ(events.back().event, BridgeEvent{BridgeEvent::Live{test::pageKey("last")}});
  EXPECT_TRUE(drops.empty());
  EXPECT_FALSE(peer.closedByServer(std::chrono::milliseconds(0)));
}

TEST_F(BridgeServerTest, ALoneSurrogateCostsOneCharacterAndAnUnreadableFrameIsLoggedOnce) {
  std::mutex logged;
  std::vector<std::string> lines;
  base::ScopedLogCapture capture([&](std::string_view line) {
    std::lock_guard guard(logged);
    lines.emplace_back(line);
  });
  auto peer = peerSaying(live("k"));
  struct Case {
    std::string sent;      // inside the title's quotes
    std::string received;  // the title delivered
  };
  const Case cases[] = {
      {R"(a\ud800b)", "a\xEF\xBF\xBD" "b"},
      {R"(\udc00)", "\xEF\xBF\xBD"},
      {R"(x\ud83d)", "x\xEF\xBF\xBD"},
      {R"(\ud83d\ude00 \ud83d\ud83d\ude00)", "\xF0\x9F\x98\x80 \xEF\xBF\xBD\xF0\x9F\x98\x80"},
      {R"(\\ud800 \ud800\\)", "\\ud800 \xEF\xBF\xBD\\"},
  };
  for (const Case& c : cases) {
    std::size_t before = events.size();
    ASSERT_TRUE(peer->send(R"({"type":"updated","key":"k","title":")" + c.sent + "\"}"));
    ASSERT_TRUE(eventsReach(before + 1)) << c.sent;
    const auto* updated = events.back().event.as<BridgeEvent::Updated>();
    ASSERT_NE(updated, nullptr) << c.sent;
    EXPECT_EQ(updated->title, c.received) << c.sent;
  }
  // Raw bytes that are not UTF-8 cost the whole frame, unlike a lone surrogate, which is spelled
  // in ASCII. The second key ends in c3, the first byte of a two-byte character that is never
  // completed.
  for (const char* unreadable : {"{\"type\":\"live\",\"key\":\"k\xff\"}", "{\"type\":\"live\",\"key\":\"\xc3\"}"}) {
    ASSERT_TRUE(peer->send(unreadable));
  }
  auto after = events.size();
  // Read behind the two bad frames on the same connection, so exactly one more event shows that
  // neither of them was delivered.
  ASSERT_TRUE(peer->send(live("after")));
  ASSERT_TRUE(eventsReach(after + 1));
  EXPECT_EQ(events.size(), after + 1);
  std::lock_guard guard(logged);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("ignored browser frames that cannot be read"), std::string::npos) << lines[0];
}

TEST_F(BridgeServerTest, DeliversNothingOnceTheServerIsGone) {
  Peer peer(server->path());
  ASSERT_TRUE(peer.send(hello(profileA)));
  // Waits without turning the loop: the hello has been read and bound, but its event still lies in
  // the queue when the server is destroyed.
  ASSERT_TRUE(test::waitUntil([&] { return !server->connectedProfiles().empty(); }));
  peer.close();
  server.reset();
  // The queued work runs after its server is gone and must notice that, neither calling back nor
  // touching the destroyed object.
  loop.runPending();
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(drops.empty());
}

TEST_F(BridgeServerTest, HoldsBackAHostThatOutpacesTheLoopThenDeliversAllItsEventsInOrder) {
  struct Case {
    const char* what;
    std::size_t bodyBytes;
    std::size_t count;
    std::size_t mostWaiting;  // events in the loop's queue at most
  };
  // Either limit can be the one that holds a host back. Bodies of 64 KiB are 2^16 bytes, so
  // maxUnhandledBytes >> 16 is how many of them fit; twice as many are sent, so that the flood
  // cannot fit.
  const Case cases[] = {
      {"small events, bounded by number", 128, 16 * BridgeServer::maxUnhandledEvents,
       BridgeServer::maxUnhandledEvents},
      {"large events, bounded by bytes", 64u << 10, 2 * (BridgeServer::maxUnhandledBytes >> 16),
       BridgeServer::maxUnhandledBytes >> 16},
  };
  for (const Case& flood : cases) {
    SCOPED_TRACE(flood.what);
    events.clear();
    auto peer = peerSaying(hello(profileA));
    const std::string stream = floodOf(flood.count, flood.bodyBytes);
    std::size_t sent = 0;
    // The loop is not turned during this call, so the queue fills up, the server stops reading and
    // the socket's buffer follows.
    ASSERT_TRUE(writeUntilHeld(peer->fd(), stream, sent)) << "the socket took every event";
    loop.runPending();
    // The hello came before the flood and is not part of it, hence the minus 1 here and the i + 1
    // below.
    EXPECT_LE(events.size() - 1, flood.mostWaiting) << "more waited in the loop than the limit";

    // As the loop runs, the host is read again and every event arrives.
    ASSERT_TRUE(pumpUntil([&] {
      writeUntilHeld(peer->fd(), stream, sent, 0);
      return events.size() == flood.count + 1;
    }));
    for (std::size_t i = 0; i < flood.count; ++i) {
      ASSERT_EQ(events[i + 1].event, BridgeEvent{BridgeEvent::Live{test::pageKey(floodKey(i))}}) << i;
      ASSERT_EQ(events[i + 1].profile, profileA) << i;
    }
    // The drop is awaited within the same case, so that it cannot turn up in the next one.
    peer->close();
    ASSERT_TRUE(pumpUntil([&] { return drops.size() == 1; }));
    drops.clear();

  }
}

TEST_F(BridgeServerTest, OtherConnectionsAndTheMainThreadCarryOnWhileAHostIsHeldBack) {
  auto flooder = peerSaying(hello(profileA));
  const std::size_t count = 16 * BridgeServer::maxUnhandledEvents;
  const std::string stream = floodOf(count, 128);
  std::size_t sent = 0;
  ASSERT_TRUE(writeUntilHeld(flooder->fd(), stream, sent));

  // Without the loop running: the other host is read, and commands go out.
  Peer other(server->path());
  ASSERT_TRUE(other.send(hello(profileB)));
  // Binding happens when the hello is read and not when its event is delivered, so this comes true
  // while the loop stands still.
  ASSERT_TRUE(test::waitUntil([&] { return server->connectedProfiles().contains(profileB); }));
  EXPECT_TRUE(server->sendText(R"({"type":"ping"})", profileB));
  EXPECT_EQ(other.receive(), R"({"type":"ping"})");
  // Only reading from the flooding host is held back; writing to it goes on as usual.
  EXPECT_TRUE(server->sendText(R"({"type":"ping"})", profileA));
  EXPECT_EQ(flooder->receive(), R"({"type":"ping"})");

  ASSERT_TRUE(pumpUntil([&] {
    return std::any_of(events.begin(), events.end(), [](const Delivered& seen) { return seen.profile == profileB; });
  }));
  // If the hello had been queued behind the whole flood, at least count events would have been
  // delivered before it.
  EXPECT_LT(events.size(), count) << "the other host's hello waited behind the flood";
  ASSERT_TRUE(pumpUntil([&] {
    writeUntilHeld(flooder->fd(), stream, sent, 0);
    // The flood and the hellos of the two hosts.
    return events.size() == count + 2;
  }));
}

TEST_F(BridgeServerTest, AHeldBackHostEndsAtOnceWhenTheServerStopsOrDropsItAndNothingOfItFollowsTheDrop) {
  for (bool stopping : {true, false}) {
    SCOPED_TRACE(stopping ? "stopping" : "dropping");
    // The assignment destroys the earlier server before start() binds the same path again.
    server = makeServer(folder.file("bridge.sock"));
    ASSERT_TRUE(server->start().ok());
    events.clear();
    // How many events had been delivered when onDrop ran; stays empty as long as nobody is
    // dropped.
    std::optional<std::size_t> eventsAtDrop;
    server->onDrop = [&](std::optional<std::string> profile) {
      drops.push_back(profile);
      eventsAtDrop = events.size();
    };
    auto peer = peerSaying(hello(profileA));
    const std::string stream = floodOf(16 * BridgeServer::maxUnhandledEvents, 128);
    std::size_t sent = 0;
    ASSERT_TRUE(writeUntilHeld(peer->fd(), stream, sent));

    if (stopping) {
      // The reader is waiting for room in the queue and the loop does not turn, so stop() itself
      // has to wake it. If it did not, joining the reader would hang.
      boundedByWatchdog([&] { server->stop(); });
      EXPECT_TRUE(peer->closedByServer());
      loop.runPending();
      EXPECT_FALSE(eventsAtDrop) << "stopping drops nobody";
    } else {
      // The host reads nothing either, so a command larger than its buffer fails.
      std::string huge = R"({"type":"go","url":")" + std::string(8u << 20, 'u') + "\"}";
      EXPECT_FALSE(server->sendText(huge, profileA));
      ASSERT_TRUE(pumpUntil([&] { return eventsAtDrop.has_value(); }));
      // Events of the dropped host may still be queued; these turns would bring them out.
      for (int turn = 0; turn < 3; ++turn) loop.runPending();
      EXPECT_EQ(events.size(), *eventsAtDrop) << "an event of the host came after its drop";
      boundedByWatchdog([&] { server->stop(); });
    }
    // The hello and at most one full backlog can have been delivered.
    EXPECT_LE(events.size(), BridgeServer::maxUnhandledEvents + 1);
    peer.reset();
  }
}

TEST_F(BridgeServerTest, RefusesConnectionsBeyondTheCapWithOneLogLine) {
  std::mutex logged;
  std::vector<std::string> lines;
  base::ScopedLogCapture capture([&](std::string_view line) {
    std::lock_guard guard(logged);
    lines.emplace_back(line);
  });
  std::vector<std::unique_ptr<Peer>> peers;
  // peerSaying waits for each delivery, so every slot is really taken before the next peers
  // connect.
  for (std::size_t i = 0; i < BridgeServer::maxConnections; ++i) peers.push_back(peerSaying(live("k")));

  // The kernel completes a connect from the listener's backlog, so the refusal shows only in the
  // server closing the connection afterwards.
  Peer refused(server->path());
  Peer refusedToo(server->path());
  EXPECT_TRUE(refused.closedByServer());
  EXPECT_TRUE(refusedToo.closedByServer());
  {
    std::lock_guard guard(logged);
    ASSERT_EQ(lines.size(), 1u);
    // The number is part of the text, so a change of maxConnections needs a change here too.
    EXPECT_NE(lines[0].find("refused a connection: 64 browser hosts are connected already"), std::string::npos);
  }

  peers.back()->close();
  // Without this wait the newcomer could arrive before the slot is free and be refused.
  ASSERT_TRUE(pumpUntil([&] { return drops.size() == 1; }));
  auto admitted = peerSaying(hello(profileA));
  EXPECT_EQ(server->connectedProfiles(), std::set<std::string>{profileA});
}

// Several hosts flooding a loop that does not turn: what waits in its queue
// stays within the shared budget, and everything still arrives in order.
TEST_F(BridgeServerTest, TheBytesWaitingAcrossConnectionsStayWithinTheSharedBudget) {
  constexpr std::size_t hosts = 6;
  constexpr std::size_t framesEach = 24;  // more than one connection may hold
  constexpr std::size_t bodyBytes = FrameReader::maxBody;
  const std::string flood = floodOf(framesEach, bodyBytes);
  std::vector<std::unique_ptr<Peer>> peers;
  std::vector<std::size_t> sent(hosts, 0);
  for (std::size_t i = 0; i < hosts; ++i) peers.push_back(std::make_unique<Peer>(server->path()));
  // ASSERT_TRUE ends only the lambda and not the test, so the checks below run even after a
  // failure in here.
  boundedByWatchdog([&] {
    for (std::size_t i = 0; i < hosts; ++i) {
      ASSERT_TRUE(peers[i]->connected());
      ASSERT_TRUE(writeUntilHeld(peers[i]->fd(), flood, sent[i]));
    }
  });

  loop.runPending();
  const std::size_t waiting = events.size();
  // One body beyond the budget is tolerated.
  EXPECT_LE(waiting * bodyBytes, BridgeServer::maxBufferedBytes + bodyBytes);

  boundedByWatchdog([&] {
    bool more = true;
    // Each host with bytes left gets up to 10 ms of no progress per round, then the loop turns and
    // makes room. The first round that finds every stream sent leaves more at false and ends this.
    while (more) {
      more = false;
      for (std::size_t i = 0; i < hosts; ++i) {
        if (sent[i] < flood.size()) {
          writeUntilHeld(peers[i]->fd(), flood, sent[i], 10);
          more = true;
        }
      }
      loop.runPending();
    }
  });
  ASSERT_TRUE(eventsReach(hosts * framesEach));
  // 6 * 24 = 144 events, so nothing is lost and nothing delivered twice.
  EXPECT_EQ(events.size(), hosts * framesEach);
}

// A descriptor table so full that no copy of a connection can be made for a
// write: that is our own trouble. The host stays connected and is written to
// again once descriptors are free. Run in a child process, whose limit can be
// lowered without touching the tests around it.
TEST(BridgeServerDescriptors, RunningOutOfDescriptorsKeepsTheHostConnected) {
  test::ShortTempFolder folder;
  const std::string path = folder.file("bridge.sock");
  // Forked before this test starts a server, because only the calling thread lives on in a child.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    base::ManualRunLoop loop;
    int dropsSeen = 0;
    bool identified = false;
    BridgeServer server(loop, path, [&](BridgeServer::Event, std::optional<ProfileIdentity> profile) {
      identified = identified || profile.has_value();
    });
    server.onDrop = [&](std::optional<std::string>) { ++dropsSeen; };
    // A failed check in the child would not reach the parent's test result, so each step has its
    // own exit code. _exit leaves without running the exit handlers copied from the parent.
    if (!server.start().ok()) ::_exit(10);
    Peer peer(path);
    if (!peer.connected() || !peer.send(hello(profileA))) ::_exit(11);
    if (!test::waitUntil([&] { return identified; }, [&] { loop.runPending(); })) ::_exit(12);

    // A low limit lets the loop below fill the table with few descriptors.
    rlimit limit{256, 256};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(13);
    std::vector<int> filler;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) filler.push_back(fd);
    // Only EMFILE proves that the table is full; after another error the rest would test nothing.
    if (errno != EMFILE) ::_exit(14);

    // The write cannot be made now, so false is the right answer, but neither the connection nor
    // its identity may be lost over it.
    const bool deliveredWhileFull = server.sendText(R"({"type":"ping"})", profileA);
    loop.runPending();
    const bool stillConnected = server.connectedProfiles().contains(profileA);
    for (int fd : filler) ::close(fd);

    if (deliveredWhileFull) ::_exit(15);
    if (!stillConnected || dropsSeen != 0) ::_exit(16);
    if (!server.sendText(R"({"type":"ping"})", profileA)) ::_exit(17);
    if (peer.receive() != R"({"type":"ping"})") ::_exit(18);
    server.stop();
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the step that failed, numbered in the child";
}

TEST_F(BridgeServerTest, RefusesAPeerRunningAsAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  std::mutex logged;
  std::vector<std::string> lines;
  base::ScopedLogCapture capture([&](std::string_view line) {
    std::lock_guard guard(logged);
    lines.emplace_back(line);
  });
  // Open the way through the file system, so that only the peer check stands.
  ::chmod(folder.path().c_str(), 0755);
  ::chmod(server->path().c_str(), 0666);
  // The server's threads are not copied into the child, and a lock one of them holds would stay
  // locked there. Path and message are therefore made before the fork.
  std::string path = server->path();
  std::string message = frame(hello(profileA));
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group has to change first: once setuid has given up root, setgid is no longer permitted.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    Peer intruder(path);
    // Exit code 1 would mean that the connection itself failed, so that the server's check of the
    // user was not reached.
    if (!intruder.connected()) ::_exit(1);
    intruder.sendRaw(message);  // may fail: the server may have hung up already
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  // The server refuses on a thread of its own, so the log line may come after the child has ended.
  ASSERT_TRUE(test::waitUntil([&] {
    std::lock_guard guard(logged);
    return !lines.empty();
  }));
  EXPECT_NE(lines[0].find("refused a connection from user 65534"), std::string::npos) << lines[0];
  peerSaying(live("own"));
  // The one event comes from this process's own peer. That peer sent no hello, so a bound profile
  // could only stem from the refused connection.
  EXPECT_EQ(events.size(), 1u);
  EXPECT_TRUE(server->connectedProfiles().empty());
}

}  // namespace
}  // namespace sidebar
