#pragma once
// Makes every write past `bytes` fail with EFBIG for the life of the object, so a
// test can drive a write that fails part-way even as root (where permission
// tricks do not fail). SIGXFSZ is ignored meanwhile, so the failure is an error
// return rather than the end of the test process.
#include <signal.h>
#include <sys/resource.h>

#include <cstdint>

namespace test_support {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(uint64_t bytes) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &m_previous_action);
    ::getrlimit(RLIMIT_FSIZE, &m_previous_limit);
    rlimit small = m_previous_limit;
    small.rlim_cur = bytes;
    m_active = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &m_previous_limit);
    ::sigaction(SIGXFSZ, &m_previous_action, nullptr);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  // False when the limit could not be set (the test should then fail).
  bool active() const { return m_active; }

 private:
  struct sigaction m_previous_action {};
  rlimit m_previous_limit{};
  bool m_active = false;
};

}  // namespace test_support
