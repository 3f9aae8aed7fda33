// The application's entry: picks the window system (the in-memory one when
// running headless in test mode, else the X display), makes the delegate,
// runs the launch sequence and then the main loop until the application
// quits, by request or by SIGTERM or SIGINT. No command-line options.

#include <memory>
#include <utility>

#include "Base/Defaults.hpp"
#include "Base/Log.hpp"
#include "Base/RunLoop.hpp"
#include "Platform/DesktopServices.hpp"
#include "Platform/FakeWindowSystem.hpp"
#include "Platform/LibsecretStore.hpp"
#include "Platform/X11/X11WindowSystem.hpp"
#include "Quorvel/Controller/AppDelegate.hpp"
#include "Quorvel/Controller/AppEnvironment.hpp"
#include "Quorvel/Controller/InstanceLock.hpp"
#include "Quorvel/Browsers/SafariApp.hpp"
#include "Quorvel/Browsers/ScriptRunner.hpp"
#include "Quorvel/Controller/TerminationSignals.hpp"
#include "UI/FixedTextEngine.hpp"
#include "UI/PangoTextEngine.hpp"

namespace {

// The application's own preference domain.
constexpr const char* preferenceDomain = "dev.drennick.quorvel";

}  // namespace

int main() {
  base::SystemRunLoop loop;
  // Before anything starts a thread, so that every thread leaves the two
  // signals to the loop.
  auto signals = app::TerminationSignals::install(loop);
  if (!signals.ok()) base::logLine(signals.message());

  app::AppEnvironment environment = app::AppEnvironment::fromProcess();
  // Before anything reads the state or binds the socket: a second start on
  // the same data folder would take the socket from the first and remove it
  // when it quits. Held until the process ends.
  app::InstanceLock instance;
  app::InstanceStart start = app::InstanceStart::claim(instance, environment.folder);
  switch (start.outcome) {
    case app::InstanceStart::Outcome::first:
      break;
    case app::InstanceStart::Outcome::handedOver:
      // Starting it again is how a user brings back a sidebar they closed,
      // hid or paused: the running one was asked to, and this start ends.
      base::logLine("already running for " + environment.folder.string() + "; it was asked to show its sidebar");
      return 0;
    case app::InstanceStart::Outcome::unreachable:
      base::logLine("already running for " + environment.folder.string() + ", but couldn't reach it (" + start.why +
                    "); this start ends here");
      return 1;
    case app::InstanceStart::Outcome::unlocked:
      // The bridge and the store report their own failures on this folder.
      base::logLine("couldn't make sure no other instance runs: " + start.why);
      break;
  }
  // Where the lock is ours, a second start finds this one through the
  // channel from now on, also while the launch goes on: its request waits
  // in the socket's queue until the loop runs, by when the sidebar exists.
  app::AppDelegate* launched = nullptr;
  bool reopenAsked = false;
  std::unique_ptr<app::InstanceChannel> channel;
  if (instance.held()) {
    auto listening = app::InstanceChannel::listen(loop, environment.folder, [&launched, &reopenAsked] {
      base::logLine("a second start asked to show the sidebar");
      if (launched) {
        launched->shouldHandleReopen();
      } else {
        reopenAsked = true;
      }
    });
    if (listening.ok()) {
      channel = std::move(listening).value();
    } else {
      base::logLine(listening.message());
    }
  }
  std::unique_ptr<platform::WindowSystem> windowSystem;
  if (environment.headless) {
    windowSystem = std::make_unique<platform::FakeWindowSystem>();
  } else {
    auto opened = platform::x11::X11WindowSystem::open(loop);
    if (!opened.ok()) {
      base::logLine("couldn't open the display: " + opened.message());
      return 1;
    }
    windowSystem = std::move(opened).value();
  }

  // Headless panels are never seen: text is measured by the fixed-advance
  // engine, which spares the start the loading of the system's fonts. Seen
  // ones share the process's fonts, which start loading here on a thread of
  // their own while the launch reads the state; the first frame waits only
  // for what is left of it.
  std::unique_ptr<ui::TextEngine> text;
  if (environment.headless) {
    text = std::make_unique<ui::FixedTextEngine>();
  } else {
    text = std::make_unique<ui::PangoTextEngine>();
  }
  base::Defaults defaults(preferenceDomain);
  // The preferences are written off the main thread from here on; the
  // object outlives the loop's run and waits for the last write.
  defaults.attach(loop, [testing = environment.testing](const std::string& title, const std::string& body) {
    // Test runs never reach the desktop; the log has the same news.
    if (!testing) platform::DesktopServices::notify(title, body);
  });
  // Headless panels are never seen, so the desktop's setting is not asked.
  const bool reduceMotion = !environment.headless && platform::DesktopServices::reduceMotion();
  std::unique_ptr<app::ScriptRunner> scripts = app::ScriptRunner::system();
  std::unique_ptr<app::SafariApp> safariApp = app::SafariApp::system();
  app::AppDelegate delegate(std::move(environment),
                            app::AppDelegate::Services{
                                .loop = loop,
                                .windowSystem = *windowSystem,
                                .text = *text,
                                .defaults = defaults,
                                .secrets = std::make_shared<platform::LibsecretStore>(),
                                .scripts = *scripts,
                                .safariApp = *safariApp,
                                .reduceMotion = reduceMotion ? app::ReduceMotion::yes : app::ReduceMotion::no,
                            });
  delegate.willFinishLaunching();
  delegate.didFinishLaunching();
  launched = &delegate;
  if (std::exchange(reopenAsked, false)) delegate.shouldHandleReopen();
  // Returns at once when a signal came during the launch.
  loop.run();
  // Nobody answers on it from here on: a start from now is told at once and
  // tries again until the lock is free.
  channel.reset();
  // A signal stopped the loop, leaving the browser events queued unhandled:
  // quit as the user would, saving what the state holds now.
  if (signals.ok() && signals.value()->received()) delegate.terminate();
  return 0;
}
