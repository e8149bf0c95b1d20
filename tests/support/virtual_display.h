#pragma once
// A private X server (Xvfb) for one test program. Xvfb picks a free display
// number itself and reports it, so test programs running side by side never
// share one. start() answers false when no server can be started (no Xvfb).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace test_support {

class VirtualDisplay {
 public:
  bool start() {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    m_pid = ::fork();
    if (m_pid < 0) {
      ::close(fds[0]);
      ::close(fds[1]);
      return false;
    }
    if (m_pid == 0) {
      ::close(fds[0]);
      const int null = ::open("/dev/null", O_RDWR);
      if (null >= 0) {
        ::dup2(null, 1);
        ::dup2(null, 2);
      }
      const std::string fd = std::to_string(fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
               "-nolisten", "tcp", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // The number arrives as one line once the server listens (or never, if it fails).
    while (::poll(&p, 1, 5000) > 0) {
      char c = 0;
      if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    ::close(fds[0]);
    if (number.empty()) {
      stop();
      return false;
    }
    m_display = ":" + number;
    return true;
  }
  void stop() {
    if (m_pid > 0) {
      ::kill(m_pid, SIGTERM);
      ::waitpid(m_pid, nullptr, 0);
    }
    m_pid = -1;
  }
  const std::string& display() const { return m_display; }
  ~VirtualDisplay() { stop(); }

 private:
  pid_t m_pid = -1;
  std::string m_display;
};

}  // namespace test_support
