// Frames through the host, a real process, between a pipe standing for
// Chrome and the bridge server; beside it the same through the baseline
// relay (BaselineRelay.cpp), which reads in large blocks and writes whole
// runs of frames at once: the least a relay can do.
//
//   Throughput: Chrome writes frames of 1 KiB and of 64 KiB; the server
//   decodes them and hands them to the run loop; counted once they arrive
//   there. Each iteration sends one batch through each relay in turn, so that
//   a busy machine slows both alike; the row's time is the host's, and
//   of_baseline_% its rate against the baseline's.
//   Latency: one frame to the server, a command back, one frame to Chrome
//   (argument 0 the baseline, 1 the host).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

#include "Base/RunLoop.hpp"
#include "SidebarCore/BridgeServer.hpp"

extern char** environ;

namespace {

std::string frame(std::string_view body) {
  auto length = static_cast<std::uint32_t>(body.size());
  std::string bytes(4, '\0');
  std::memcpy(bytes.data(), &length, 4);
  return bytes + std::string(body);
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool readExactly(int fd, char* into, std::size_t count) {
  while (count > 0) {
    ssize_t n = ::read(fd, into, count);
    if (n <= 0) return false;
    into += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

std::string readFrame(int fd) {
  std::uint32_t length = 0;
  if (!readExactly(fd, reinterpret_cast<char*>(&length), 4)) return {};
  std::string body(length, '\0');
  readExactly(fd, body.data(), length);
  return body;
}

// An event of exactly `size` bytes.
std::string eventOfSize(std::size_t size) {
  std::string body = R"({"type":"live","key":"k"})";
  body.insert(body.size() - 1, std::string(size - body.size(), ' '));
  return body;
}

// A data folder, the server on it, and a relay process linked to it.
class Setup {
 public:
  explicit Setup(const char* relayPath) {
    char pattern[] = "/tmp/rbXXXXXX";
    folder_ = ::mkdtemp(pattern);
    server_ = std::make_unique<sidebar::BridgeServer>(
        loop_, folder_ + "/bridge.sock",
        [this](sidebar::BridgeServer::Event, std::optional<sidebar::ProfileIdentity>) { ++received_; });
    if (!server_->start().ok()) std::abort();

    int toRelay[2];
    int fromRelay[2];
    if (::pipe2(toRelay, O_CLOEXEC) != 0 || ::pipe2(fromRelay, O_CLOEXEC) != 0) std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toRelay[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromRelay[1], STDOUT_FILENO);
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) variables.emplace_back(*entry);
    variables.push_back("SIDEBAR_DATA_DIR=" + folder_);
    std::vector<char*> envp;
    for (auto& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string program = relayPath;
    char* argv[] = {program.data(), nullptr};
    if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data()) != 0)
      std::abort();
    posix_spawn_file_actions_destroy(&actions);
    ::close(toRelay[0]);
    ::close(fromRelay[1]);
    chrome_ = toRelay[1];
    fromChrome_ = fromRelay[0];

    // Linked once a hello has come through.
    while (received_ == 0) {
      writeAll(chrome_, frame(R"({"type":"hello","profile":"0f8fad5b-d9cb-469f-a165-70867728950e"})"));
      waitFor(1, std::chrono::milliseconds(200));
    }
    received_ = 0;
  }

  ~Setup() {
    ::close(chrome_);
    ::kill(pid_, SIGKILL);
    int status;
    ::waitpid(pid_, &status, 0);
    ::close(fromChrome_);
    server_.reset();
    std::filesystem::remove_all(folder_);
  }

  // Runs the loop until `count` events have arrived or time is up.
  bool waitFor(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (received_ < count) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      loop_.runPending();
      if (received_ < count) std::this_thread::yield();
    }
    return true;
  }

  int chrome() const { return chrome_; }
  int fromChrome() const { return fromChrome_; }
  std::size_t& received() { return received_; }
  sidebar::BridgeServer& server() { return *server_; }

 private:
  std::string folder_;
  base::ManualRunLoop loop_;
  std::unique_ptr<sidebar::BridgeServer> server_;
  std::size_t received_ = 0;
  pid_t pid_ = -1;
  int chrome_ = -1;
  int fromChrome_ = -1;
};

const char* relayFor(const benchmark::State& state) {
  return state.range(0) == 0 ? BASELINE_RELAY_PATH : TAVELIN_PATH;
}

// Sends `stream` (`count` frames) from Chrome's side; the seconds until all
// reached the server's loop, or none when frames were lost.
std::optional<double> pushThrough(Setup& setup, const std::string& stream, std::size_t count) {
  setup.received() = 0;
  const auto started = std::chrono::steady_clock::now();
  std::thread writer([&] { writeAll(setup.chrome(), stream); });
  const bool arrived = setup.waitFor(count);
  const auto finished = std::chrono::steady_clock::now();
  writer.join();
  if (!arrived) return std::nullopt;
  return std::chrono::duration<double>(finished - started).count();
}

void BM_FramesToTheServer(benchmark::State& state) {
  Setup baseline(BASELINE_RELAY_PATH);
  Setup host(TAVELIN_PATH);
  const auto size = static_cast<std::size_t>(state.range(0));
  // About 4 MiB a batch.
  const std::size_t batch = std::clamp<std::size_t>((std::size_t{4} << 20) / size, 64, 4000);
  std::string stream;
  for (std::size_t i = 0; i < batch; ++i) stream += frame(eventOfSize(size));
  double baselineSeconds = 0;
  double hostSeconds = 0;
  for (auto _ : state) {
    const std::optional<double> yardstick = pushThrough(baseline, stream, batch);
    const std::optional<double> measured = pushThrough(host, stream, batch);
    if (!yardstick || !measured) {
      state.SkipWithError("frames lost");
      break;
    }
    baselineSeconds += *yardstick;
    hostSeconds += *measured;
    state.SetIterationTime(*measured);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * batch));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
  if (hostSeconds > 0) {
    const double bytes = static_cast<double>(state.iterations()) * static_cast<double>(stream.size());
    state.counters["baseline_MB/s"] = bytes / baselineSeconds / 1e6;
    state.counters["of_baseline_%"] = baselineSeconds / hostSeconds * 100;
  }
}

void BM_RoundTrip(benchmark::State& state) {
  Setup setup(relayFor(state));
  state.SetLabel(state.range(0) == 0 ? "baseline" : "tavelin");
  std::string request = frame(eventOfSize(static_cast<std::size_t>(state.range(1))));
  std::string reply = R"({"type":"ping"})";
  for (auto _ : state) {
    setup.received() = 0;
    writeAll(setup.chrome(), request);
    if (!setup.waitFor(1)) state.SkipWithError("no event");
    setup.server().sendText(reply, std::nullopt);
    std::string body;
    do body = readFrame(setup.fromChrome());
    while (body != reply && !body.empty());  // the host's own messages are skipped
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_FramesToTheServer)->ArgName("size")->Arg(1024)->Arg(65536)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundTrip)->ArgsProduct({{0, 1}, {1024}})->UseRealTime()->Unit(benchmark::kMicrosecond);
