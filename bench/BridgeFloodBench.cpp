// A browser host flooding the bridge server with events faster than the main
// loop handles them. The loop's thread spends the given microseconds on each
// event, standing for the sidebar's own work; the host writes as fast as its
// socket takes the bytes.
//
// Reports the growth of the process's resident memory during the flood (its
// peak less what it was before) and the rate at which the loop got through
// the events. The server reads a host only as fast as the loop keeps up, so
// the growth stays flat however long the flood; without that, every event
// read but not yet handled waits in the loop's queue.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "Base/RunLoop.hpp"
#include "SidebarCore/BridgeServer.hpp"
#include "Support/BridgePeer.hpp"

namespace {

using Clock = std::chrono::steady_clock;

std::size_t residentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t size = 0;
  std::size_t resident = 0;
  statm >> size >> resident;
  return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

std::string updated(std::size_t index) {
  return R"({"type":"updated","key":"page-)" + std::to_string(index % 500) +
         R"(","url":"https://example.org/articles/)" + std::to_string(index) +
         R"(","title":"An article about something, number )" + std::to_string(index) +
         R"(","loading":false})";
}

void spin(std::chrono::microseconds work) {
  const auto until = Clock::now() + work;
  while (Clock::now() < until) {
  }
}

void BM_FloodIntoASlowLoop(benchmark::State& state) {
  const auto work = std::chrono::microseconds(state.range(0));
  const auto total = static_cast<std::size_t>(state.range(1));
  std::string stream;
  for (std::size_t i = 0; i < total; ++i) stream += testsupport::frame(updated(i));

  for (auto _ : state) {
    testsupport::ShortTempFolder folder;
    base::SystemRunLoop loop;
    std::size_t handled = 0;
    sidebar::BridgeServer server(loop, folder.file("bridge.sock"),
                                 [&](sidebar::BridgeServer::Event, std::optional<sidebar::ProfileIdentity>) {
                                   spin(work);
                                   if (++handled == total) loop.quit();
                                 });
    if (!server.start().ok()) {
      state.SkipWithError("the server did not start");
      return;
    }
    const std::size_t before = residentBytes();
    std::atomic<std::size_t> peak{before};
    std::atomic<bool> done{false};
    std::thread sampler([&] {
      while (!done.load()) {
        std::size_t now = residentBytes();
        if (now > peak.load()) peak.store(now);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
    testsupport::Peer host(server.path());
    std::thread writer([&] { host.sendRaw(stream); });
    const auto start = Clock::now();
    loop.run();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    writer.join();
    done.store(true);
    sampler.join();
    state.counters["rss_growth_MiB"] = static_cast<double>(peak.load() - before) / (1 << 20);
    state.counters["events_per_s"] = static_cast<double>(total) / seconds;
    if (handled != total) state.SkipWithError("events lost");
  }
}

}  // namespace

// Microseconds of work per event, and the flood's length in events.
BENCHMARK(BM_FloodIntoASlowLoop)
    ->Args({5, 200'000})
    ->Args({20, 100'000})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
