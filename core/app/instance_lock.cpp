#include "core/app/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr size_t kMaxEscapedLength = 160;

bool IsPlainByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '-';
}

uint64_t Fnv1a64(std::string_view text) {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

}  // namespace

std::string InstanceLock::FileNameFor(std::string_view game_id) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  for (unsigned char c : game_id) {
    if (IsPlainByte(c)) {
      escaped += static_cast<char>(c);
    } else {
      escaped += '%';
      escaped += kHex[c >> 4];
      escaped += kHex[c & 0xF];
    }
  }
  if (escaped.size() > kMaxEscapedLength) {
    // Keep the name within the file system's limit; the hash keeps ids that
    // share a long prefix apart.
    const uint64_t hash = Fnv1a64(game_id);
    escaped.resize(kMaxEscapedLength - 17);
    escaped += '-';
    for (int shift = 60; shift >= 0; shift -= 4) escaped += kHex[(hash >> shift) & 0xF];
  }
  return "vuma-" + escaped + ".lock";
}

std::string InstanceLock::DefaultFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') return runtime;
  return "/tmp";
}

InstanceLock::Result InstanceLock::Acquire(std::string_view game_id, const std::string& folder) {
  Release();
  std::string dir = folder.empty() ? DefaultFolder() : folder;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  const std::string path = dir + FileNameFor(game_id);
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return Result::kFailed;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    return error == EWOULDBLOCK ? Result::kHeldElsewhere : Result::kFailed;
  }
  m_fd = fd;
  m_path = path;
  return Result::kAcquired;
}

void InstanceLock::Release() {
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
  m_path.clear();
}
