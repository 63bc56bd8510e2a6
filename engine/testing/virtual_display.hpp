#pragma once
// A private X server for window tests: Xvfb as a child process, on a display number it picks
// itself (-displayfd: the server skips numbers whose lock file or socket exists and writes the one
// it took once it accepts clients), so parallel test processes never share or race for a display.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

namespace desktoptest {

// The Xvfb binary on PATH, or empty.
inline std::string FindXvfb() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    const std::size_t end = dirs.find(':', start);
    const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/Xvfb";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return {};
}

class VirtualDisplay {
 public:
  VirtualDisplay() = default;
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  ~VirtualDisplay() { Stop(); }

  // Starts the server with one screen of `screen` ("width x height x depth") and waits (up to
  // 10 s) until it accepts clients. False with `error` set.
  bool Start(const std::string& xvfb, std::string& error, const std::string& screen = "1280x1024x24") {
    int fds[2];
    if (pipe(fds) != 0) {
      error = std::string("pipe: ") + std::strerror(errno);
      return false;
    }
    const std::string fd = std::to_string(fds[1]);
    // -noreset: an X server resets when its last client leaves and refuses connections meanwhile;
    // tests open one window after another.
    const char* argv[] = {xvfb.c_str(), "-displayfd", fd.c_str(), "-screen", "0",  screen.c_str(),
                          "-nolisten",  "tcp",        "-noreset", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // The server's chatter would only clutter the test output.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawn(&pid_, xvfb.c_str(), &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
      close(fds[0]);
      pid_ = -1;
      error = "cannot start " + xvfb + ": " + std::strerror(rc);
      return false;
    }
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    for (;;) {
      const int ready = poll(&p, 1, 10000);
      if (ready <= 0) {
        error = "Xvfb did not report a display within 10 s";
        break;
      }
      char c = 0;
      const ssize_t n = read(fds[0], &c, 1);
      if (n <= 0) {
        error = "Xvfb exited before it was ready";
        break;
      }
      if (c == '\n') break;
      number.push_back(c);
    }
    close(fds[0]);
    if (!error.empty() || number.empty()) {
      if (error.empty()) error = "Xvfb reported no display";
      Stop();
      return false;
    }
    name_ = ":" + number;
    return true;
  }

  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

  // ":N"
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// Sets an environment variable for a scope and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (had_) setenv(name_.c_str(), old_.c_str(), 1);
    else unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::string old_;
  bool had_ = false;
};

}  // namespace desktoptest
