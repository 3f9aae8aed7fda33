// Eight browser hosts, each under an identity of its own (as eight browser
// profiles are), flood the built application on the X display this runs
// under (scripts/with-x11), beside a ninth "control" host whose panel stands
// in front of the others. The flood ends with the eight leaving at once.
//
//   scripts/with-x11 build/bin/ManyProfilesSoakBench
//
// - EightProfilesAt300EventsPerSecond: each of the eight offers 300 events a
//   second, one in sixteen a page it opened by itself (`adopted`), the rest
//   new titles for its pages. Every page must be placed: pages_sent against
//   pages_placed, those placed within 1 s of their `adopted` (placed_in_1s)
//   and the longest wait (place_max_ms).
// - EightProfilesAtFullSpeed: each of the eight writes new titles for its
//   pages as fast as its socket takes them.
// Both measure the control host meanwhile: the top row of its panel gets a
// new title every 5 ms, and the longest time without a repaint of the
// panel's column (repaint_gap_max_ms, through the X DAMAGE extension) tells
// whether the row in sight keeps up; its `adopted` is answered by `place`
// (control_rtt_*_ms: median, 99th percentile, longest); its rows are
// clicked through XTEST until its host reads `open` (click_p99_ms,
// click_max_ms). Then the eight disconnect at once: from then until their
// grace has passed and a few seconds more, the control's longest wait for
// an answer (freeze_answer_ms) and the longest repaint gap
// (freeze_repaint_gap_ms).
//
// MANY_SOAK_SECONDS sets the length of each flood (60 by default),
// MANY_SOAK_APP another build of the application, MANY_SOAK_LOG where to
// keep what it logged. Every wait is bounded; the application is ended by
// its process id; the hosts write only to its socket in a temporary folder.

#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "Support/SidebarPicture.hpp"

// Last: it reads Xlib, and takes back Xlib's `Status` macro, which the
// DAMAGE and XTEST headers need for a moment.
#include "FakeHost.hpp"

#define Status int
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#undef Status

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using namespace benchsupport;

constexpr int floodHosts = 8;
constexpr int control = floodHosts;  // the ninth host's number
constexpr int firstPages = 300;      // each flooding host's pages before the flood
constexpr int controlPages = 20;
constexpr int adoptEvery = 16;       // at 300 events/s, one event in this many opens a page
constexpr auto retitleEvery = 5ms;
constexpr auto probeEvery = 100ms;
constexpr auto clickEvery = 100ms;
// How long an answer may take before it counts as never come.
constexpr auto patience = 10s;
// After the eight leave: their grace (the application's) and then this long.
constexpr auto graceAndMore = 3s + 4s;

double milliseconds(Clock::duration span) { return std::chrono::duration<double, std::milli>(span).count(); }
double seconds(Clock::duration span) { return std::chrono::duration<double>(span).count(); }

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t at = std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())));
  return values[at];
}

std::string pageKey(int host, int page) { return "many-" + std::to_string(host) + "-" + std::to_string(page); }

std::string adopted(int host, int page) {
  return testsupport::frame(R"({"type":"adopted","key":")" + pageKey(host, page) + R"(","url":"https://example.org/)" +
                            std::to_string(host) + "/" + std::to_string(page) + R"(","title":"Page )" +
                            std::to_string(page) + R"("})");
}

std::string updated(int host, int page, long serial) {
  return testsupport::frame(R"({"type":"updated","key":")" + pageKey(host, page) + R"(","url":"https://example.org/)" +
                            std::to_string(host) + "/" + std::to_string(page) + R"(","title":"Article number )" +
                            std::to_string(serial) + R"(","loading":false})");
}

// One browser's host on the application's socket: writes what it is given
// and reads every frame the application writes, noting when each `place`
// and `open` came, by page.
class Host {
 public:
  explicit Host(const fs::path& socket) : peer_(socket.string()) {
    if (peer_.connected()) reader_ = std::thread([this] { read(); });
  }
  ~Host() { leave(); }
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  bool connected() const { return peer_.connected(); }
  bool say(std::string_view bytes) {
    std::lock_guard guard(writing_);
    return peer_.sendRaw(bytes);
  }
  // Ends the connection as a browser that quits does.
  void leave() {
    stopping_ = true;
    if (peer_.connected()) ::shutdown(peer_.fd(), SHUT_RDWR);
    if (reader_.joinable()) reader_.join();
  }

  // When the `place` (or `open`) of `key` was read the `count`-th time
  // (from 1), waiting until `deadline` for it.
  std::optional<Clock::time_point> waitFor(const std::string& type, const std::string& key, std::size_t count,
                                           Clock::time_point deadline) {
    std::unique_lock guard(lock_);
    auto& seen = type == "place" ? places_ : opens_;
    if (!changed_.wait_until(guard, deadline, [&] { return seen[key].size() >= count; })) return std::nullopt;
    return seen[key][count - 1];
  }
  std::size_t count(const std::string& type, const std::string& key) {
    std::lock_guard guard(lock_);
    auto& seen = type == "place" ? places_ : opens_;
    auto found = seen.find(key);
    return found == seen.end() ? 0 : found->second.size();
  }
  // The first `place` of every page, by key.
  std::map<std::string, Clock::time_point> firstPlaces() {
    std::lock_guard guard(lock_);
    std::map<std::string, Clock::time_point> first;
    for (const auto& [key, at] : places_) {
      if (!at.empty()) first[key] = at.front();
    }
    return first;
  }

 private:
  void read() {
    readFrames(peer_.fd(), stopping_, 50ms, [this](std::string_view body, Clock::time_point at) { note(body, at); });
  }

  void note(std::string_view body, Clock::time_point at) {
    // Only what is timed is parsed.
    const bool place = body.find(R"("place")") != std::string_view::npos;
    const bool open = !place && body.find(R"("open")") != std::string_view::npos;
    if (!place && !open) return;
    nlohmann::json frame = nlohmann::json::parse(body, nullptr, false);
    if (!frame.is_object()) return;
    const std::string type = frame.value("type", "");
    if (type != "place" && type != "open") return;
    std::lock_guard guard(lock_);
    (type == "place" ? places_ : opens_)[frame.value("key", "")].push_back(at);
    changed_.notify_all();
  }

  testsupport::Peer peer_;
  std::mutex writing_;
  std::atomic<bool> stopping_{false};
  std::mutex lock_;
  std::condition_variable changed_;
  std::map<std::string, std::vector<Clock::time_point>> places_;
  std::map<std::string, std::vector<Clock::time_point>> opens_;
  std::thread reader_;
};

// The topmost viewable panel of the process `pid` (the control's, once it
// opened last), 0 when none.
Window topPanel(Display* display, pid_t pid) {
  Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  Window top = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
  for (unsigned int i = 0; i < count; ++i) {  // bottom to top
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                           &data) != Success ||
        data == nullptr) {
      continue;
    }
    const bool ours = items == 1 && format == 32 && static_cast<pid_t>(*reinterpret_cast<long*>(data)) == pid;
    XFree(data);
    XWindowAttributes attributes{};
    if (ours && XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
        attributes.width == panelWidth) {
      top = children[i];
    }
  }
  if (children) XFree(children);
  return top;
}

enum class Pace { perSecond300, fullSpeed };

void soak(benchmark::State& state, Pace pace) {
  const char* length = std::getenv("MANY_SOAK_SECONDS");
  const auto floodLength = std::chrono::duration<double>(length ? std::max(1.0, std::atof(length)) : 60.0);
  const std::optional<fs::path> application = applicationOnDisplay(state, "MANY_SOAK_APP");
  if (!application) return;
  XSetErrorHandler(ignoreErrors);

  for (auto _ : state) {
    Folder root("many-soak");
    const fs::path data = root.path() / "data";
    if (!sealOneSpace(data)) {
      state.SkipWithError("cannot seal the first state");
      return;
    }
    testsupport::ChildProcess app = startApplication(*application, root.path());
    Display* display = XOpenDisplay(nullptr);
    int damageEvents = 0;
    int damageErrors = 0;
    int xtest = 0;
    int major = 0;
    int minor = 0;
    const bool extensions = display && XDamageQueryExtension(display, &damageEvents, &damageErrors) &&
                            XTestQueryExtension(display, &xtest, &damageErrors, &major, &minor);
    const fs::path socket = data / "bridge.sock";
    std::string error;
    if (!extensions) error = "no DAMAGE or XTEST extension on the display";
    if (error.empty() && !waitForPanel(display, app)) error = "no sidebar panel on the display";
    if (error.empty() && !waitForSocket(socket)) error = "the application does not listen on its socket";

    // The eight open their pages first, each window for its own profile;
    // the control comes last, so that its panel stands in front.
    std::vector<std::unique_ptr<Host>> hosts;
    for (int host = 0; error.empty() && host <= floodHosts; ++host) {
      hosts.push_back(std::make_unique<Host>(socket));
      if (!hosts.back()->connected()) error = "a host could not connect";
    }
    const auto opened = [&](int host, int pages) {
      std::string stream = hello(host) + testsupport::frame(R"({"type":"startup"})");
      for (int page = 0; page < pages; ++page) stream += adopted(host, page);
      Host& h = *hosts[static_cast<std::size_t>(host)];
      return h.say(stream) && h.waitFor("place", pageKey(host, pages - 1), 1, Clock::now() + 60s).has_value();
    };
    for (int host = 0; error.empty() && host < floodHosts; ++host) {
      if (!opened(host, firstPages)) error = "a flooding host's pages were not placed";
    }
    if (error.empty() && !opened(control, controlPages)) error = "the control's pages were not placed";
    Window panel = 0;
    if (error.empty()) {
      std::this_thread::sleep_for(500ms);  // the control's panel has come to the front
      panel = topPanel(display, app.pid());
      if (!panel) error = "no panel in front";
    }
    if (!error.empty()) {
      hosts.clear();
      app.signal(SIGTERM);
      app.waitForExit(30s);
      if (display) XCloseDisplay(display);
      state.SkipWithError(error.c_str());
      return;
    }
    Host& controlHost = *hosts[control];

    // The control's rows on the screen: its newest page is the top one.
    const auto [left, top, height] = placeOf(display, panel);
    const testsupport::SidebarGeometry geometry{.height = static_cast<double>(height)};
    const auto rowPoint = [&](int row) {
      const base::Rect r = geometry.todayRow(0, row);
      return std::pair{left + static_cast<int>(r.midX()), top + static_cast<int>(r.midY())};
    };

    // Repaints of the panel's column, as the display sees them.
    Moments repaints;
    std::atomic<bool> watching{true};
    Display* watcher = XOpenDisplay(nullptr);
    Damage damage = XDamageCreate(watcher, DefaultRootWindow(watcher), XDamageReportRawRectangles);
    XFlush(watcher);
    std::thread repaintWatch([&] {
      while (watching.load()) {
        while (XPending(watcher) > 0) {
          XEvent event;
          XNextEvent(watcher, &event);
          if (event.type != damageEvents + XDamageNotify) continue;
          const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
          if (notify.area.x < left + panelWidth && notify.area.x + notify.area.width > left) repaints.note();
        }
        pollfd entry{ConnectionNumber(watcher), POLLIN, 0};
        ::poll(&entry, 1, 5);
      }
    });

    // The control: its top row retitled every 5 ms, its answers timed.
    std::atomic<bool> controlling{true};
    std::thread retitling([&] {
      long serial = 0;
      for (auto next = Clock::now(); controlling.load(); next += retitleEvery) {
        controlHost.say(updated(control, controlPages - 1, ++serial));
        std::this_thread::sleep_until(next);
      }
    });
    struct Probe {
      Clock::time_point sent;
      double ms;
    };
    std::mutex probing;
    std::vector<Probe> probes;
    std::atomic<int> probeGap{static_cast<int>(std::chrono::milliseconds(probeEvery).count())};
    // A page the control reports again: answered by its `place`, changing no row.
    const std::string probeKey = pageKey(control, 0);
    std::thread prober([&] {
      while (controlling.load()) {
        const std::size_t before = controlHost.count("place", probeKey);
        const Clock::time_point sent = Clock::now();
        if (!controlHost.say(adopted(control, 0))) break;
        std::optional<Clock::time_point> answered = controlHost.waitFor("place", probeKey, before + 1, sent + patience);
        {
          std::lock_guard guard(probing);
          probes.push_back(Probe{sent, answered ? milliseconds(*answered - sent) : milliseconds(patience)});
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(probeGap.load()));
      }
    });
    std::vector<double> clicks;
    std::thread clicker([&] {
      Display* hand = XOpenDisplay(nullptr);
      for (int n = 0; controlling.load() && hand; ++n) {
        const int row = 1 + n % 4;
        const std::string key = pageKey(control, controlPages - 1 - row);
        const std::size_t before = controlHost.count("open", key);
        const auto [x, y] = rowPoint(row);
        XTestFakeMotionEvent(hand, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(hand, 1, True, CurrentTime);
        XTestFakeButtonEvent(hand, 1, False, CurrentTime);
        const Clock::time_point sent = Clock::now();
        XFlush(hand);
        std::optional<Clock::time_point> opened = controlHost.waitFor("open", key, before + 1, sent + patience);
        clicks.push_back(opened ? milliseconds(*opened - sent) : milliseconds(patience));
        std::this_thread::sleep_for(clickEvery);
      }
      if (hand) XCloseDisplay(hand);
    });

    // The flood.
    std::atomic<bool> flooding{true};
    std::atomic<long> eventsSent{0};
    std::mutex adopting;
    std::map<std::string, Clock::time_point> adoptedAt;
    std::vector<std::thread> floods;
    const auto floodStart = Clock::now();
    for (int host = 0; host < floodHosts; ++host) {
      floods.emplace_back([&, host] {
        Host& h = *hosts[static_cast<std::size_t>(host)];
        int pages = firstPages;
        long serial = 0;
        if (pace == Pace::fullSpeed) {
          while (flooding.load()) {
            std::string stream;
            for (int i = 0; i < 4 * firstPages + 1; ++i) stream += updated(host, i % firstPages, ++serial);
            if (!h.say(stream)) return;
            eventsSent += 4 * firstPages + 1;
          }
          return;
        }
        // 300 a second, in blocks of 15 every 50 ms.
        for (auto next = Clock::now(); flooding.load(); next += 50ms) {
          std::string stream;
          std::vector<std::string> opening;
          for (int i = 0; i < 15; ++i) {
            if (++serial % adoptEvery == 0) {
              stream += adopted(host, pages);
              opening.push_back(pageKey(host, pages++));
            } else {
              stream += updated(host, static_cast<int>(serial % pages), serial);
            }
          }
          const Clock::time_point sent = Clock::now();
          if (!h.say(stream)) return;
          eventsSent += 15;
          {
            std::lock_guard guard(adopting);
            for (std::string& key : opening) adoptedAt.emplace(std::move(key), sent);
          }
          std::this_thread::sleep_until(next);
        }
      });
    }
    std::this_thread::sleep_for(floodLength);
    flooding = false;
    const auto floodEnd = Clock::now();
    for (auto& thread : floods) thread.join();

    // Every page the eight opened gets its `place` within the patience.
    std::this_thread::sleep_for(1s);
    long placedInTime = 0;
    long placed = 0;
    double placeMax = 0;
    {
      std::lock_guard guard(adopting);
      std::map<std::string, Clock::time_point> first;
      for (int host = 0; host < floodHosts; ++host) first.merge(hosts[static_cast<std::size_t>(host)]->firstPlaces());
      for (const auto& [key, sent] : adoptedAt) {
        auto at = first.find(key);
        const double wait = at == first.end() ? milliseconds(patience) : milliseconds(at->second - sent);
        placed += at == first.end() ? 0 : 1;
        placedInTime += wait <= 1000 ? 1 : 0;
        placeMax = std::max(placeMax, wait);
      }
    }

    // The eight leave at once; the control probes closely meanwhile.
    probeGap = 20;
    const auto leftAt = Clock::now();
    {
      std::vector<std::thread> leaving;
      for (int host = 0; host < floodHosts; ++host) {
        leaving.emplace_back([&, host] { hosts[static_cast<std::size_t>(host)]->leave(); });
      }
      for (auto& thread : leaving) thread.join();
    }
    std::this_thread::sleep_for(graceAndMore);
    const auto watchedUntil = Clock::now();
    controlling = false;
    retitling.join();
    prober.join();
    clicker.join();
    watching = false;
    repaintWatch.join();

    std::vector<double> floodTrips;
    double freezeAnswer = 0;
    {
      std::lock_guard guard(probing);
      for (const Probe& probe : probes) {
        if (probe.sent >= floodStart && probe.sent < floodEnd) floodTrips.push_back(probe.ms);
        if (probe.sent >= leftAt) freezeAnswer = std::max(freezeAnswer, probe.ms);
        // A probe sent before they left and answered after counts as well.
        if (probe.sent < leftAt && probe.sent + std::chrono::duration<double, std::milli>(probe.ms) > leftAt) {
          freezeAnswer = std::max(freezeAnswer, probe.ms);
        }
      }
    }

    hosts.clear();
    app.signal(SIGTERM);
    const bool ended = app.waitForExit(30s).has_value();
    XDamageDestroy(watcher, damage);
    XCloseDisplay(watcher);
    XCloseDisplay(display);
    keepLog(root.path(), "MANY_SOAK_LOG");

    if (pace == Pace::perSecond300) {
      state.counters["pages_sent"] = static_cast<double>(adoptedAt.size());
      state.counters["pages_placed"] = static_cast<double>(placed);
      state.counters["placed_in_1s_%"] =
          adoptedAt.empty() ? 100 : 100.0 * static_cast<double>(placedInTime) / static_cast<double>(adoptedAt.size());
      state.counters["place_max_ms"] = placeMax;
    }
    state.counters["events_per_s"] = static_cast<double>(eventsSent.load()) / seconds(floodEnd - floodStart);
    state.counters["control_rtt_median_ms"] = percentile(floodTrips, 0.5);
    state.counters["control_rtt_p99_ms"] = percentile(floodTrips, 0.99);
    state.counters["control_rtt_max_ms"] = percentile(floodTrips, 1.0);
    state.counters["click_p99_ms"] = percentile(clicks, 0.99);
    state.counters["click_max_ms"] = percentile(clicks, 1.0);
    state.counters["repaint_gap_max_ms"] = repaints.longestGap(floodStart, floodEnd).longest * 1000;
    state.counters["freeze_answer_ms"] = freezeAnswer;
    state.counters["freeze_repaint_gap_ms"] = repaints.longestGap(leftAt, watchedUntil).longest * 1000;
    state.SetIterationTime(seconds(floodEnd - floodStart));
    if (!ended) state.SkipWithError("the application did not end after SIGTERM");
  }
}

void BM_EightProfilesAt300EventsPerSecond(benchmark::State& state) { soak(state, Pace::perSecond300); }
void BM_EightProfilesAtFullSpeed(benchmark::State& state) { soak(state, Pace::fullSpeed); }

}  // namespace

BENCHMARK(BM_EightProfilesAt300EventsPerSecond)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_EightProfilesAtFullSpeed)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
