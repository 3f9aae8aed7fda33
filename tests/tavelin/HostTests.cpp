// The host as Chrome and the application see it: the built program, with
// pipes for Chrome and a Unix socket for the application.

#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tavelin/HostSupport.hpp"

namespace tavelin::test {
namespace {

constexpr std::string_view app = R"({"type":"app"})";
constexpr std::string_view appGone = R"({"type":"app-gone"})";

// A closed descriptor when it goes out of scope.
struct Connection {
  // -1 means that nothing is open.
  int fd;
  explicit Connection(int descriptor) : fd(descriptor) {}
  ~Connection() {
    if (fd >= 0) ::close(fd);
  }
  void close() {
    ::close(fd);
    // Keeps the destructor from closing the number again, which by then may name another
    // descriptor.
    fd = -1;
  }
};

class HostTest : public ::testing::Test {
 protected:
  TempFolder folder;
  // Declared after folder because its path is built from it; destruction runs the other way, so
  // the socket goes before the folder.
  FakeApp fakeApp{folder.file("bridge.sock")};

  std::unique_ptr<HostProcess> startHost() {
    return std::make_unique<HostProcess>(
        std::vector<std::pair<std::string, std::string>>{{"SIDEBAR_DATA_DIR", folder.path()}});
  }

  // A host already linked to the fake application, Chrome told so.
  std::pair<std::unique_ptr<HostProcess>, std::unique_ptr<Connection>> linkedHost() {
    // Listening comes before the start so the host's first attempt can succeed. The app frame is
    // consumed here, which leaves the next receive to whatever the test itself provokes.
    EXPECT_TRUE(fakeApp.listen());
    auto host = startHost();
    auto fd = fakeApp.accept();
    EXPECT_TRUE(fd.has_value());
    EXPECT_EQ(host->receive(), app);
    // The checks above are EXPECT because ASSERT cannot be used in a function that returns a
    // value; -1 stands in when no connection came.
    return {std::move(host), std::make_unique<Connection>(fd.value_or(-1))};
  }
};

TEST_F(HostTest, SaysAppAndRelaysFramesUnchangedInBothDirections) {
  auto [host, link] = linkedHost();

  // More than a Linux pipe holds by default (64 KiB), so the host has to take this frame in
  // several reads.
  std::string large(100 * 1024, 'x');
  ASSERT_TRUE(host->send(R"({"type":"hello","profile":"p"})"));
  ASSERT_TRUE(host->send(""));
  ASSERT_TRUE(host->send(large));
  EXPECT_EQ(readExactFrom(link->fd, 4 + 30), frame(R"({"type":"hello","profile":"p"})"));
  EXPECT_EQ(readExactFrom(link->fd, 4), lengthOnly(0)) << "an empty frame is relayed as 4 bytes";
  EXPECT_EQ(readFrameFrom(link->fd), large);

  // A frame written in pieces reaches Chrome whole; two in one write, as two.
  std::string split = frame(R"({"type":"ping"})");
  // The 19 bytes are cut inside the length and again inside the body: 2, then 7, then 10.
  ASSERT_TRUE(writeAllTo(link->fd, split.substr(0, 2)));
  ASSERT_TRUE(writeAllTo(link->fd, split.substr(2, 7)));
  ASSERT_TRUE(writeAllTo(link->fd, split.substr(9)));
  ASSERT_TRUE(writeAllTo(link->fd, frame("{\"a\":1}") + frame("{\"b\":2}")));
  EXPECT_EQ(host->receive(), R"({"type":"ping"})");
  EXPECT_EQ(host->receive(), "{\"a\":1}");
  EXPECT_EQ(host->receive(), "{\"b\":2}");
}

TEST_F(HostTest, SaysAppGoneWhenTheAppQuitsAndAppAgainWhenItReturns) {
  auto [host, link] = linkedHost();
  // The listener goes first; otherwise the host could reconnect into its queue as soon as the link
  // closes.
  fakeApp.stopListening();
  link->close();
  EXPECT_EQ(host->receive(), appGone);

  ASSERT_TRUE(fakeApp.listen());
  auto again = fakeApp.accept();
  ASSERT_TRUE(again.has_value()) << "the host reconnects within its interval";
  Connection relink(*again);
  EXPECT_EQ(host->receive(), app);
  ASSERT_TRUE(host->send("{\"after\":true}"));
  EXPECT_EQ(readFrameFrom(relink.fd), "{\"after\":true}");
}

TEST_F(HostTest, DropsAFrameCutOffByALostLinkSoItsOwnMessageStartsOnABoundary) {
  auto [host, link] = linkedHost();
  // Of 104 bytes 40 are sent: a length of 100 and 36 bytes of body. Were they passed on, the
  // app-gone message would be swallowed as part of that body and the last receive would find no
  // whole frame.
  std::string cut = frame(std::string(100, 'y')).substr(0, 40);
  ASSERT_TRUE(writeAllTo(link->fd, frame("{\"whole\":1}") + cut));
  EXPECT_EQ(host->receive(), "{\"whole\":1}");
  fakeApp.stopListening();
  link->close();
  EXPECT_EQ(host->receive(), appGone) << "nothing of the cut frame reaches Chrome";
}

TEST_F(HostTest, DropsFramesFromTheAppLargerThanChromeAccepts) {
  auto [host, link] = linkedHost();
  constexpr std::size_t limit = 1u << 20;
  // Over 2 MiB does not fit in the socket and pipe buffers, so writing must run beside the reads
  // below or both sides would block.
  std::thread writer([fd = link->fd] {
    writeAllTo(fd, frame(std::string(limit + 1, 'a')) + frame(std::string(limit, 'b')) +
                       frame("{\"after\":1}"));
  });
  auto first = host->receive();
  auto second = host->receive();
  writer.join();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->size(), limit) << "a frame of exactly 1 MiB is delivered";
  // No byte of the dropped frame may spill into the one after it.
  EXPECT_EQ(first->find('a'), std::string::npos);
  EXPECT_EQ(second, "{\"after\":1}");
}

TEST_F(HostTest, DropsChromesFramesWhileTheAppIsAway) {
  auto [host, link] = linkedHost();
  ASSERT_TRUE(host->send("{\"n\":1}"));
  EXPECT_EQ(readFrameFrom(link->fd), "{\"n\":1}");
  fakeApp.stopListening();
  link->close();
  ASSERT_EQ(host->receive(), appGone);

  // The host tries again at once, fails, and then waits a second: this frame
  // arrives while it has no application and is not kept for later. The app
  // listens again only once the host has taken the frame from its input, so
  // a slow machine cannot let the host reconnect before it reads the frame.
  ASSERT_TRUE(host->send("{\"n\":2}"));
  ASSERT_TRUE(waitUntil([&host = host] {
    int unread = 0;
    // FIONREAD gives the bytes still unread in the pipe; zero means the host has taken the whole
    // frame.
    return ::ioctl(host->input(), FIONREAD, &unread) == 0 && unread == 0;
  }));
  ASSERT_TRUE(fakeApp.listen());
  auto again = fakeApp.accept();
  ASSERT_TRUE(again.has_value());
  Connection relink(*again);
  ASSERT_EQ(host->receive(), app);
  ASSERT_TRUE(host->send("{\"n\":3}"));
  // Frame 3 arriving first on the new link shows that frame 2 was dropped, not queued.
  EXPECT_EQ(readFrameFrom(relink.fd), "{\"n\":3}");
}

TEST_F(HostTest, ShutsTheLinkDownWhenTheAppStopsReadingAndSaysAppGone) {
  auto [host, link] = linkedHost();
  // With no listener left, the host cannot link again and the next message can only be app-gone.
  // The test's descriptor stays open, so the break shows when the host writes.
  fakeApp.stopListening();
  ::shutdown(link->fd, SHUT_RD);  // the host's next write to it fails
  ASSERT_TRUE(host->send("{\"lost\":1}"));
  EXPECT_EQ(host->receive(), appGone);
}

TEST_F(HostTest, RelaysA64MiBFrameAndEndsOnALongerOne) {
  auto [host, link] = linkedHost();
  constexpr std::uint32_t limit = 64u << 20;
  // Written from a second thread because the pipe fills long before 64 MiB, and the write then
  // waits for this test to read the other end.
  std::thread writer([&host = host] {
    writeAllTo(host->input(), frame(std::string(limit, 'z')));
  });
  // 64 MiB through two copies takes seconds on a busy machine: a wider bound.
  auto relayed = readFrameFrom(link->fd, 4 * patience);
  writer.join();
  ASSERT_TRUE(relayed.has_value());
  EXPECT_EQ(relayed->size(), limit);

  // Only the length is sent, 67108865, so the host has to end on those four bytes without waiting
  // for a body.
  ASSERT_TRUE(writeAllTo(host->input(), lengthOnly(limit + 1)));
  EXPECT_EQ(host->waitForExit(), 0);
}

TEST_F(HostTest, EndsWithStatusZeroWhenChromesInputEndsOrIsCutShort) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The explicit size 2 keeps the zero byte, which would otherwise end the literal. The cases stop
  // before a length, halfway through one, and 3 bytes into a body of 10. No application listens
  // here, so the host meets the end of input unlinked.
  for (const Case& c : {Case{"nothing", ""}, Case{"half a length", std::string("\x05\x00", 2)},
                        Case{"a cut body", lengthOnly(10) + "abc"}}) {
    SCOPED_TRACE(c.name);
    auto host = startHost();
    ASSERT_TRUE(writeAllTo(host->input(), c.bytes));
    host->closeInput();
    EXPECT_EQ(host->waitForExit(), 0);
  }
}

TEST_F(HostTest, EndsWhenChromeStopsReading) {
  auto [host, link] = linkedHost();
  host->closeOutput();
  // The closed pipe shows only on a write, so a frame from the application makes the host attempt
  // one.
  ASSERT_TRUE(writeAllTo(link->fd, frame("{\"type\":\"ping\"}")));
  EXPECT_EQ(host->waitForExit(), 0);
}

// A file that does not exist yet reads as an empty string, so this can be polled before the host
// has created its log.
std::string readWhole(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(HostTest, WritesHostLogInTestModeReplacingTheLastOne) {
  std::string log = folder.file("host.log");
  for (int start = 0; start < 2; ++start) {
    auto host = startHost();
    std::string expected = "host pid " + std::to_string(host->pid()) + " -> " +
                           folder.file("bridge.sock") + "\n";
    // The whole content is compared: in the second round a log that was appended to would still
    // hold the first pid's line and never match.
    EXPECT_TRUE(waitUntil([&] { return readWhole(log) == expected; })) << readWhole(log);
  }
}

TEST_F(HostTest, FindsTheDataFolderByTheUsualRuleAndWritesNoLogOutsideTestMode) {
  std::string data = folder.file("Drennick");
  std::filesystem::create_directory(data);
  FakeApp usual(data + "/bridge.sock");
  ASSERT_TRUE(usual.listen());
  // HostProcess leaves out any inherited SIDEBAR_DATA_DIR, so the host must derive the folder from
  // XDG_DATA_HOME by adding Drennick.
  HostProcess host({{"XDG_DATA_HOME", folder.path()}});
  auto fd = usual.accept();
  ASSERT_TRUE(fd.has_value());
  Connection link(*fd);
  EXPECT_EQ(host.receive(), app);
  // Looked for only after the app message, when the host is known to have started and linked.
  EXPECT_FALSE(std::filesystem::exists(data + "/host.log"));
}

}  // namespace
}  // namespace tavelin::test
