// Eight browser hosts flood the built application over its socket for a
// while, on the X display this runs under (scripts/with-x11): each says
// hello under a profile of its own, adopts a few hundred pages and then
// reports new titles for them as fast as the socket takes the frames. From
// outside the application it reports the longest time without a save (the
// state file replaced in the data folder, seen through inotify) and without
// a repaint of the sidebar (the damage to its column of the screen, seen
// through the X DAMAGE extension) while the flood lasts, counting from its
// start to its end.
//
//   scripts/with-x11 build/bin/FloodSoakBench
//
// FLOOD_SOAK_SECONDS sets the length of the flood (60 by default),
// FLOOD_SOAK_APP another build of the application to flood, FLOOD_SOAK_LOG
// where to keep what the application logged, BENCH_SLOW_TURN_MS has it log
// each of its run loop's turns that lasts longer than that many
// milliseconds, with what ran in it. Every
// wait is bounded; the application is ended by its process id; the hosts
// write only to the application's socket in a temporary folder.

#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Last: it reads Xlib, and takes back Xlib's `Status` macro, which the
// DAMAGE header needs for a moment.
#include "FakeHost.hpp"

#define Status int
#include <X11/extensions/Xdamage.h>
#undef Status

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using namespace benchsupport;

constexpr int hosts = 8;
constexpr int pagesPerHost = 300;
// Title updates in one pass over a host's pages: four rounds and one more.
constexpr int framesPerPass = 4 * pagesPerHost + 1;

double seconds(Clock::duration span) { return std::chrono::duration<double>(span).count(); }

std::string pageKey(int host, int page) { return "flood-" + std::to_string(host) + "-" + std::to_string(page); }

// What a host says first: hello, then its pages.
std::string opening(int host) {
  std::string stream = hello(host);
  stream += testsupport::frame(R"({"type":"startup"})");
  for (int page = 0; page < pagesPerHost; ++page) {
    stream += testsupport::frame(R"({"type":"adopted","key":")" + pageKey(host, page) +
                                 R"(","url":"https://example.org/)" + std::to_string(page) +
                                 R"(","title":"Page )" + std::to_string(page) + R"("})");
  }
  return stream;
}

// Then new titles for its pages, round and round, each one never given
// before. A stream of titles sent again and again would not do: the hosts
// pass through it about once a frame, so a frame could find every title in
// sight just as the frame before it left them and rightly paint nothing,
// which would read as a frame not drawn.
std::string titles(int host, long pass) {
  std::string stream;
  for (int i = 0; i < framesPerPass; ++i) {
    const int page = i % pagesPerHost;
    stream += testsupport::frame(R"({"type":"updated","key":")" + pageKey(host, page) +
                                 R"(","url":"https://example.org/)" + std::to_string(page) +
                                 R"(","title":"Article number )" + std::to_string(pass * framesPerPass + i) +
                                 R"(","loading":false})");
  }
  return stream;
}

void BM_EightHostsFloodTheApplication(benchmark::State& state) {
  const char* length = std::getenv("FLOOD_SOAK_SECONDS");
  const double floodSeconds = length ? std::max(1.0, std::atof(length)) : 60.0;
  const std::optional<fs::path> application = applicationOnDisplay(state, "FLOOD_SOAK_APP");
  if (!application) return;
  XSetErrorHandler(ignoreErrors);

  for (auto _ : state) {
    Folder root("flood-soak");
    const fs::path data = root.path() / "data";
    if (!sealOneSpace(data)) {
      state.SkipWithError("cannot seal the first state");
      return;
    }

    // Saves, as the data folder sees them.
    Moments saves;
    std::atomic<bool> watching{true};
    const int notify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    inotify_add_watch(notify, data.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
    std::thread saveWatch([&] {
      alignas(inotify_event) char buffer[8192];
      while (watching.load()) {
        pollfd entry{notify, POLLIN, 0};
        if (::poll(&entry, 1, 50) <= 0) continue;
        ssize_t n = ::read(notify, buffer, sizeof buffer);
        for (ssize_t at = 0; at < n;) {
          const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
          if (event->len > 0 && std::strcmp(event->name, "state.bin") == 0) saves.note();
          at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
      }
    });

    testsupport::ChildProcess app = startApplication(*application, root.path());
    Display* display = XOpenDisplay(nullptr);
    int damageEvents = 0;
    int damageErrors = 0;
    Window panel = 0;
    if (display && XDamageQueryExtension(display, &damageEvents, &damageErrors)) panel = waitForPanel(display, app);
    if (!panel) {
      watching = false;
      saveWatch.join();
      ::close(notify);
      if (display) XCloseDisplay(display);
      state.SkipWithError("no sidebar panel on the display (or no DAMAGE extension)");
      return;
    }

    // Repaints, as the display sees them: one report per rectangle put into
    // the sidebar's column at the left edge of the screen, whichever of the
    // application's panels stands there (a browser of another profile may
    // bring its own to the front).
    Moments repaints;
    Damage damage = XDamageCreate(display, DefaultRootWindow(display), XDamageReportRawRectangles);
    XFlush(display);
    std::thread repaintWatch([&] {
      while (watching.load()) {
        while (XPending(display) > 0) {
          XEvent event;
          XNextEvent(display, &event);
          if (event.type != damageEvents + XDamageNotify) continue;
          const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
          if (notify.area.x < panelWidth) repaints.note();
        }
        pollfd entry{ConnectionNumber(display), POLLIN, 0};
        ::poll(&entry, 1, 20);
      }
    });

    // The hosts: each writes as fast as its socket takes the bytes, and
    // reads (and drops) what the application answers.
    const std::string socket = (data / "bridge.sock").string();
    waitForSocket(socket);
    std::vector<std::unique_ptr<testsupport::Peer>> peers;
    for (int host = 0; host < hosts; ++host) peers.push_back(std::make_unique<testsupport::Peer>(socket));
    std::atomic<bool> flooding{true};
    std::atomic<long> framesSent{0};
    std::vector<std::thread> threads;
    const auto floodStart = Clock::now();
    for (int host = 0; host < hosts; ++host) {
      testsupport::Peer* peer = peers[static_cast<std::size_t>(host)].get();
      threads.emplace_back([&flooding, &framesSent, peer, host] {
        if (!peer->sendRaw(opening(host))) return;
        framesSent += 2 + pagesPerHost;
        for (long pass = 0; flooding.load() && peer->sendRaw(titles(host, pass)); ++pass)
          framesSent += framesPerPass;
      });
      threads.emplace_back([peer] {
        char buffer[65536];
        while (::recv(peer->fd(), buffer, sizeof buffer, 0) > 0) {
        }
      });
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(floodSeconds));
    flooding = false;
    const auto floodEnd = Clock::now();
    for (auto& peer : peers) ::shutdown(peer->fd(), SHUT_RDWR);
    for (auto& thread : threads) thread.join();

    app.signal(SIGTERM);
    const bool ended = app.waitForExit(30s).has_value();
    watching = false;
    repaintWatch.join();
    saveWatch.join();
    XDamageDestroy(display, damage);
    XCloseDisplay(display);
    ::close(notify);

    keepLog(root.path(), "FLOOD_SOAK_LOG");
    const Moments::Gaps saveGaps = saves.longestGap(floodStart, floodEnd);
    const Moments::Gaps repaintGaps = repaints.longestGap(floodStart, floodEnd);
    if (std::getenv("BENCH_SLOW_TURN_MS")) {
      // On the monotonic clock the application's account of its turns uses.
      const double start = seconds(floodStart.time_since_epoch()) + repaintGaps.startedAt;
      std::fprintf(stderr, "longest repaint gap: from %.3f s to %.3f s\n", start, start + repaintGaps.longest);
    }
    state.counters["save_gap_max_s"] = saveGaps.longest;
    state.counters["save_gap_from_s"] = saveGaps.startedAt;
    state.counters["saves"] = saveGaps.count;
    state.counters["repaint_gap_max_ms"] = repaintGaps.longest * 1000;
    state.counters["repaint_gap_from_s"] = repaintGaps.startedAt;
    state.counters["repaints"] = repaintGaps.count;
    state.counters["frames_per_s"] = static_cast<double>(framesSent.load()) / seconds(floodEnd - floodStart);
    state.SetIterationTime(seconds(floodEnd - floodStart));
    if (!ended) state.SkipWithError("the application did not end after SIGTERM");
  }
}

}  // namespace

BENCHMARK(BM_EightHostsFloodTheApplication)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
