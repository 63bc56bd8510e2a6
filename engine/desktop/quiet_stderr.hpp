#pragma once
// Sends this process's standard error to /dev/null for a scope.
//
// The libraries under SDL print their own complaints straight to standard error while SDL probes
// for a device: ALSA when there is no sound card, the Wayland client without a session. SDL's
// error text says the same in one line, and ours says what it means; their raw lines would only
// clutter the log. Main thread; nothing else should log meanwhile.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace eng {

class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace eng
