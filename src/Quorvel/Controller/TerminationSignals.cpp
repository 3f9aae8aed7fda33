#include "Quorvel/Controller/TerminationSignals.hpp"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>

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

base::Result<std::unique_ptr<TerminationSignals>> TerminationSignals::install(base::RunLoop& loop,
                                                                             std::function<void(int)> onSignal) {
  sigset_t set = terminationSet();
  if (int error = pthread_sigmask(SIG_BLOCK, &set, nullptr); error != 0) {
    return base::Error{"cannot block the termination signals: " + base::errnoText(error)};
  }
  int fd = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  if (fd < 0) {
    int error = errno;
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    return base::Error{"cannot watch the termination signals: " + base::errnoText(error)};
  }
  std::unique_ptr<TerminationSignals> signals(new TerminationSignals());
  signals->fd_ = fd;
  signals->onSignal_ = std::move(onSignal);
  TerminationSignals* self = signals.get();
  signals->watch_ = loop.watch(fd, base::IO::read, [self](base::IO) { self->drain(); });
  return signals;
}

void TerminationSignals::drain() {
  signalfd_siginfo info{};
  while (::read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    if (onSignal_) onSignal_(static_cast<int>(info.ssi_signo));
  }
}

TerminationSignals::~TerminationSignals() {
  watch_.cancel();
  if (fd_ >= 0) ::close(fd_);
  sigset_t set = terminationSet();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace app
