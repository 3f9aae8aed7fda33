// Rows of the sidebar clicked with the real pointer until the browser's host
// has read `open`, end to end: the built application over a saved state of
// 5,000 tabs (five Spaces of 1,000 Today tabs) on the X display this runs
// under (scripts/with-x11), a host of our own connected to its socket, and
// clicks made in this process through XTEST on the rows the panel shows,
// cycling through them. Each activation is timed from the moment its click
// is sent to the server until the host has read the `open` frame for that
// row's tab.
//
//   scripts/with-x11 build/bin/ClickToOpenBench
//
// - OneClickAtATime: a click, its `open`, a short rest, again; its time is
//   the median activation, with the 99th percentile (p99_ms) beside it.
// - BurstOf1000ClicksAt2msPace: 1,000 clicks sent 2 ms apart whatever the
//   application does meanwhile; its time is the whole burst, from the first
//   click to the last `open` read, with the median and 99th percentile of
//   the activations within it (median_ms, p99_ms).
// Both report the processor time the application spent per click
// (app_cpu_ms, all its threads), which a busy machine disturbs less.
//
// The application is started once for the whole run and ended by its
// process id (SIGTERM) at the end; CLICK_TO_OPEN_APP names another build of
// it, CLICK_TO_OPEN_LOG where to keep what it logged. Every wait is bounded.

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
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "Support/SidebarPicture.hpp"

// Last: it reads Xlib, and takes back Xlib's `Status` macro, which the
// XTEST header needs for a moment.
#include "FakeHost.hpp"

#define Status int
#include <X11/extensions/XTest.h>
#undef Status

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using namespace benchsupport;

constexpr int spaceCount = 5;
constexpr int tabsPerSpace = 1000;
// The rows clicked, from the top of the first Space's Today list: as many
// as fit on the panel, at most this.
constexpr int mostRows = 16;
constexpr int burstClicks = 1000;
constexpr auto pace = 2ms;
constexpr int clicksOneAtATime = 200;
// Between two clicks of OneClickAtATime: the application goes idle again.
constexpr auto rest = 20ms;
// How long one `open` may take before the run counts as failed.
constexpr auto patience = 10s;

// The processor time the process `pid` has used so far, all its threads,
// user and system, in milliseconds (to the kernel's tick); 0 when unknown.
double processorMilliseconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The fields after the command name, which may hold spaces: state is the
  // third field, utime and stime the 14th and 15th.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  double ticks = 0;
  for (int number = 3; number <= 15 && fields >> field; ++number) {
    if (number >= 14) ticks += std::stod(field);
  }
  return ticks * 1000 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double milliseconds(Clock::duration span) { return std::chrono::duration<double, std::milli>(span).count(); }
double seconds(Clock::duration span) { return std::chrono::duration<double>(span).count(); }

std::string tabId(int n) {
  char text[40];
  std::snprintf(text, sizeof text, "%08X-5B2C-4D3E-8F40-%012X", n * 2654435761u, n);
  return text;
}

// Five Spaces of the one Chrome profile "Default", 1,000 Today tabs each;
// the first is shown.
sidebar::SavedState fiveThousandTabs() {
  sidebar::SavedState saved;
  int n = 0;
  for (int s = 0; s < spaceCount; ++s) {
    sidebar::Space space{.id = tabId(1'000'000 + s), .title = "Space " + std::to_string(s), .profile = "Default"};
    for (int i = 0; i < tabsPerSpace; ++i, ++n) {
      space.today.push_back(sidebar::Node{.id = tabId(n), .kind = sidebar::Node::Kind::tab,
                                          .title = "Page " + std::to_string(n) + " \u2014 a title of some length",
                                          .url = "https://example.org/item?id=" + std::to_string(n)});
    }
    saved.layout.spaces.push_back(std::move(space));
  }
  saved.layout.profiles =
      std::vector<sidebar::Profile>{sidebar::Profile{.key = "Default", .name = "Default", .browser = "chrome"}};
  return saved;
}

// The browser's host: reads every frame the application writes, noting each
// `open` (the tab's key) with the moment it was read.
class Host {
 public:
  struct Opened {
    std::string key;
    Clock::time_point at;
  };

  explicit Host(const fs::path& socket) : peer_(socket.string()) {
    if (!peer_.connected()) return;
    reader_ = std::thread([this] { read(); });
  }
  ~Host() {
    stopping_ = true;
    if (reader_.joinable()) reader_.join();
  }
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  bool connected() const { return peer_.connected(); }
  bool say(const std::string& bytes) { return peer_.sendRaw(bytes); }

  std::size_t opened() {
    std::lock_guard guard(lock_);
    return opens_.size();
  }
  // The `open`s read so far from the index-th on.
  std::vector<Opened> openedFrom(std::size_t index) {
    std::lock_guard guard(lock_);
    if (index >= opens_.size()) return {};
    return {opens_.begin() + static_cast<std::ptrdiff_t>(index), opens_.end()};
  }
  // Waits (bounded) until `count` `open`s have been read in all.
  bool waitForOpened(std::size_t count, Clock::duration bound) {
    std::unique_lock guard(lock_);
    return changed_.wait_for(guard, bound, [&] { return opens_.size() >= count; });
  }
  // Waits (bounded) for the answer to the hello (the pause state).
  bool waitForAnswer(Clock::duration bound) {
    std::unique_lock guard(lock_);
    return changed_.wait_for(guard, bound, [&] { return answered_; });
  }

 private:
  void read() {
    readFrames(peer_.fd(), stopping_, 100ms, [this](std::string_view body, Clock::time_point at) { note(body, at); });
  }

  void note(std::string_view body, Clock::time_point at) {
    nlohmann::json frame = nlohmann::json::parse(body, nullptr, false);
    if (!frame.is_object()) return;
    const std::string type = frame.value("type", "");
    std::lock_guard guard(lock_);
    if (type == "open") {
      opens_.push_back(Opened{frame.value("key", ""), at});
    } else if (type == "pause" || type == "resume") {
      answered_ = true;
    } else {
      return;
    }
    changed_.notify_all();
  }

  testsupport::Peer peer_;
  std::atomic<bool> stopping_{false};
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<Opened> opens_;
  bool answered_ = false;
  std::thread reader_;
};

// The application over 5,000 tabs with its panel on the display and a host
// that has said hello; `error` says what is missing when it could not be
// made so.
class Session {
 public:
  struct Row {
    int x = 0;  // the centre, in root coordinates
    int y = 0;
    std::string key;  // the tab it shows
  };

  explicit Session(const fs::path& application)
      : root_("click-open"), sealed_(seal(root_.path() / "data", fiveThousandTabs())),
        app_(startApplication(application, root_.path())) {
    if (!sealed_) {
      error = "cannot seal the state";
      return;
    }
    display_ = XOpenDisplay(nullptr);
    int event = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!display_ || !XTestQueryExtension(display_, &event, &errorBase, &major, &minor)) {
      error = "no XTEST extension on the display";
      return;
    }
    const Window panel = waitForPanel(display_, app_);
    if (!panel) {
      error = "no sidebar panel on the display";
      return;
    }
    const auto [left, top, height] = placeOf(display_, panel);
    // The first Space's Today rows in the upper half of the list, the tabs
    // in the state's order: the list brings a selected row to its middle,
    // which for these leaves it where it is, scrolled to the top, so every
    // click finds the row it aims at.
    testsupport::SidebarGeometry geometry{.height = static_cast<double>(height)};
    const double middle = (geometry.listTop() + geometry.bottomBar().minY()) / 2;
    for (int i = 0; i < mostRows; ++i) {
      const base::Rect row = geometry.todayRow(0, i);
      if (row.midY() > middle - row.height() / 2) break;
      rows.push_back(Row{left + static_cast<int>(row.midX()), top + static_cast<int>(row.midY()), tabId(i)});
    }
    if (rows.size() < 2) {
      error = "the panel shows fewer than two rows";
      return;
    }

    const fs::path socket = root_.path() / "data" / "bridge.sock";
    if (!waitForSocket(socket)) {
      error = "the application does not listen on its socket";
      return;
    }
    host_ = std::make_unique<Host>(socket);
    if (!host_->connected() || !host_->say(hello(0)) || !host_->waitForAnswer(patience)) {
      error = "the application did not answer the host's hello";
      return;
    }
    // A first round of clicks: the pages' text and the rows' looks are made
    // once, as they would be long before a user's clicks.
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const std::size_t before = host_->opened();
      click(i);
      if (!host_->waitForOpened(before + 1, patience)) {
        error = "a click on a row opened nothing";
        return;
      }
    }
  }

  ~Session() {
    host_.reset();
    app_.signal(SIGTERM);
    app_.waitForExit(30s);
    if (display_) XCloseDisplay(display_);
    keepLog(root_.path(), "CLICK_TO_OPEN_LOG");
  }

  // Clicks the row number `row` (press and release at its centre) and
  // sends the events to the server at once; the moment they went.
  Clock::time_point click(std::size_t row) {
    const Row& at = rows[row % rows.size()];
    XTestFakeMotionEvent(display_, -1, at.x, at.y, CurrentTime);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    const Clock::time_point sent = Clock::now();
    XFlush(display_);
    return sent;
  }

  const std::string& keyOf(std::size_t row) const { return rows[row % rows.size()].key; }
  Host& host() { return *host_; }
  bool running() { return app_.running(); }
  // The processor time the application has used so far, in milliseconds.
  double processorTime() const { return processorMilliseconds(app_.pid()); }

  std::string error;
  std::vector<Row> rows;

 private:
  Folder root_;
  bool sealed_;
  testsupport::ChildProcess app_;
  Display* display_ = nullptr;
  std::unique_ptr<Host> host_;
};

// Made at the first benchmark that needs it, for the whole run.
Session* session(benchmark::State& state) {
  const std::optional<fs::path> application = applicationOnDisplay(state, "CLICK_TO_OPEN_APP");
  if (!application) return nullptr;
  static std::unique_ptr<Session> made = std::make_unique<Session>(*application);
  if (!made->error.empty()) {
    state.SkipWithError(made->error.c_str());
    return nullptr;
  }
  if (!made->running()) {
    state.SkipWithError("the application ended");
    return nullptr;
  }
  return made.get();
}

double percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

// The activations of the clicks made at `sent` (click i on row `first` +
// i), from the `open`s read from index `from` on, in milliseconds; an error
// naming the clicks that opened nothing or another tab than their row's.
std::optional<std::vector<double>> activations(Session& s, std::size_t first, std::size_t from,
                                               const std::vector<Clock::time_point>& sent, std::string& error) {
  const std::vector<Host::Opened> opened = s.host().openedFrom(from);
  std::vector<double> times;
  std::vector<std::size_t> lost;
  std::size_t next = 0;
  for (std::size_t i = 0; i < sent.size(); ++i) {
    if (next < opened.size() && opened[next].key == s.keyOf(first + i)) {
      times.push_back(milliseconds(opened[next].at - sent[i]));
      ++next;
    } else {
      lost.push_back(i);
    }
  }
  if (lost.empty() && next == opened.size()) return times;
  error = std::to_string(lost.size()) + " of " + std::to_string(sent.size()) + " clicks opened nothing";
  if (next < opened.size()) error += " (" + std::to_string(opened.size() - next) + " opened another tab)";
  error += "; the first:";
  for (std::size_t i = 0; i < lost.size() && i < 10; ++i) error += " " + std::to_string(lost[i]);
  return std::nullopt;
}

void BM_OneClickAtATime(benchmark::State& state) {
  Session* s = session(state);
  if (!s) return;
  std::size_t row = 0;
  for (auto _ : state) {
    const std::size_t first = row;
    const std::size_t from = s->host().opened();
    std::vector<Clock::time_point> sent;
    const double processorBefore = s->processorTime();
    for (int i = 0; i < clicksOneAtATime; ++i, ++row) {
      std::this_thread::sleep_for(rest);
      sent.push_back(s->click(row));
      if (!s->host().waitForOpened(from + sent.size(), patience)) break;
    }
    std::string error;
    std::optional<std::vector<double>> times = activations(*s, first, from, sent, error);
    if (!times) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.SetIterationTime(percentile(*times, 0.5) / 1000);
    state.counters["median_ms"] = percentile(*times, 0.5);
    state.counters["p99_ms"] = percentile(*times, 0.99);
    state.counters["max_ms"] = percentile(*times, 1.0);
    state.counters["app_cpu_ms"] = (s->processorTime() - processorBefore) / static_cast<double>(sent.size());
  }
}
BENCHMARK(BM_OneClickAtATime)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BurstOf1000ClicksAt2msPace(benchmark::State& state) {
  Session* s = session(state);
  if (!s) return;
  std::size_t row = 0;
  for (auto _ : state) {
    // Begins with the application idle.
    std::this_thread::sleep_for(200ms);
    const std::size_t first = row;
    const std::size_t from = s->host().opened();
    std::vector<Clock::time_point> sent;
    sent.reserve(burstClicks);
    const double processorBefore = s->processorTime();
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < burstClicks; ++i, ++row) {
      std::this_thread::sleep_until(start + i * pace);
      sent.push_back(s->click(row));
    }
    const auto bound = patience + burstClicks * pace * 10;
    if (!s->host().waitForOpened(from + burstClicks, bound)) {
      const std::string error = "only " + std::to_string(s->host().opened() - from) + " of the " +
                                std::to_string(burstClicks) + " clicks opened a tab within " +
                                std::to_string(std::chrono::duration_cast<std::chrono::seconds>(bound).count()) + " s";
      state.SkipWithError(error.c_str());
      return;
    }
    std::string error;
    std::optional<std::vector<double>> times = activations(*s, first, from, sent, error);
    if (!times) {
      state.SkipWithError(error.c_str());
      return;
    }
    const Host::Opened last = s->host().openedFrom(from + burstClicks - 1).front();
    state.SetIterationTime(seconds(last.at - sent.front()));
    state.counters["median_ms"] = percentile(*times, 0.5);
    state.counters["p99_ms"] = percentile(*times, 0.99);
    state.counters["max_ms"] = percentile(*times, 1.0);
    state.counters["clicking_s"] = seconds(sent.back() - sent.front());
    state.counters["app_cpu_ms"] = (s->processorTime() - processorBefore) / burstClicks;
  }
}
BENCHMARK(BM_BurstOf1000ClicksAt2msPace)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
