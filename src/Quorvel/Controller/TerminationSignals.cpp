/*
 * Turns SIGTERM and SIGINT into a readable descriptor, served by a thread that records the first
 * signal and asks the run loop to quit. The signals are blocked before the descriptors are opened
 * and the thread started: a signal left unblocked would take its normal action instead of waiting
 * to be read, and the thread inherits the mask. Destruction first ends and joins the thread, then
 * closes the descriptors it polls and unblocks the signals.
 */
#include "Quorvel/Controller/TerminationSignals.hpp"

#include <signal.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "Base/Errno.hpp"

namespace app {

namespace {

sigset_t terminationSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}

}  // namespace

base::Result<std::unique_ptr<TerminationSignals>> TerminationSignals::install(base::RunLoop& loop) {
  sigset_t set = terminationSet();
  if (int error = pthread_sigmask(SIG_BLOCK, &set, nullptr); error != 0) {
    return base::Error{"cannot block the termination signals: " + base::errnoText(error)};
  }
  int fd = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  int stop = fd >= 0 ? ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC) : -1;
  if (fd < 0 || stop < 0) {
    // Saved first, because closing and unblocking may overwrite errno before the message is built.
    int error = errno;
    if (fd >= 0) ::close(fd);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    return base::Error{"cannot watch the termination signals: " + base::errnoText(error)};
  }
  std::unique_ptr<TerminationSignals> signals(new TerminationSignals());
  signals->fd_ = fd;
  signals->stop_ = stop;
  TerminationSignals* self = signals.get();
  // A waiter of its own rather than base::OffLoopJobs: it listens for the
  // whole run, answers many times, and is stopped and joined through its
  // eventfd, so it never blocks shutdown.
  signals->waiter_ = std::thread([self, &loop] { self->wait(loop); });
  return signals;
}

void TerminationSignals::wait(base::RunLoop& loop) {
  while (true) {
    pollfd entries[2] = {{fd_, POLLIN, 0}, {stop_, POLLIN, 0}};
    if (::poll(entries, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Checked before the signal descriptor, so when both are ready the thread ends without calling
    // into the loop.
    if (entries[1].revents != 0) return;
    signalfd_siginfo info{};
    bool any = false;
    while (::read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
      // The exchange succeeds only while received_ is 0: SIGINT (2) followed by SIGTERM (15)
      // leaves 2.
      int expected = 0;
      received_.compare_exchange_strong(expected, static_cast<int>(info.ssi_signo));
      any = true;
    }
    // quit() may be called from any thread; the loop stops at its next task.
    if (any) loop.quit();
  }
}

std::optional<int> TerminationSignals::received() const {
  int signal = received_.load();
  if (signal == 0) return std::nullopt;
  return signal;
}

TerminationSignals::~TerminationSignals() {
  if (waiter_.joinable()) {
    // A non-zero count makes the eventfd readable, which wakes the poll that otherwise waits
    // without a timeout.
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(stop_, &one, sizeof one);
    waiter_.join();
  }
  if (stop_ >= 0) ::close(stop_);
  if (fd_ >= 0) ::close(fd_);
  sigset_t set = terminationSet();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace app
