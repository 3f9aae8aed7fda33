#pragma once

// A non-blocking pipe for tests of descriptor watches; closes what is left
// open when it goes.

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace testing_support {

class TestPipe {
 public:
  TestPipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) std::abort();
    readEnd_ = fds[0];
    writeEnd_ = fds[1];
  }
  ~TestPipe() {
    closeReadEnd();
    closeWriteEnd();
  }
  TestPipe(const TestPipe&) = delete;
  TestPipe& operator=(const TestPipe&) = delete;

  int readEnd() const { return readEnd_; }
  int writeEnd() const { return writeEnd_; }

  void write(std::string_view text) const {
    if (::write(writeEnd_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
      std::abort();
    }
  }
  // What is there to read now; `atEnd` tells whether the writer is gone.
  std::string read(bool* atEnd = nullptr) const {
    std::string text;
    char buffer[256];
    ssize_t n = 0;
    while ((n = ::read(readEnd_, buffer, sizeof buffer)) > 0)
      text.append(buffer, static_cast<size_t>(n));
    if (atEnd) *atEnd = n == 0;
    return text;
  }
  void closeReadEnd() { closeFd(readEnd_); }
  void closeWriteEnd() { closeFd(writeEnd_); }

 private:
  static void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  int readEnd_ = -1;
  int writeEnd_ = -1;
};

}  // namespace testing_support
