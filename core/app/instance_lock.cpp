/*
 * Lets one running copy per game id hold an exclusive flock on a file named after that id. Acquire
 * picks the folder, opens and locks the file, then confirms that the path still leads to it. The
 * lock lasts as long as the descriptor in m_fd stays open, so a file left by a copy that died does
 * not block the next start. Release removes the file and gives the lock up.
 */
#include "core/app/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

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

// Every byte outside the plain set becomes % and two hex digits, so "a b" gives "vuma-a%20b.lock".
// A slash cannot add a path component, and since % is itself escaped, two different short ids
// never share a name.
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
    // 143 characters stay, then a dash and 16 hex digits bring the length back to exactly 160.
    escaped.resize(kMaxEscapedLength - 17);
    escaped += '-';
    for (int shift = 60; shift >= 0; shift -= 4) escaped += kHex[(hash >> shift) & 0xF];
  }
  return "vuma-" + escaped + ".lock";
}

std::string InstanceLock::DefaultFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // A relative or empty value is ignored, since it would make the lock's place depend on the
  // working directory.
  if (runtime != nullptr && runtime[0] == '/') return runtime;
  return "/tmp/vuma-" + std::to_string(::getuid());
}

bool InstanceLock::PreparePrivateFolder(const std::string& folder, std::string& error) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    error = "cannot create '" + folder + "': " + std::strerror(errno);
    return false;
  }
  // An existing folder passes mkdir, so its type, owner and mode are checked here. lstat does not
  // follow a symbolic link, which therefore fails as not a folder. Mode 0755 leaves 055 under the
  // mask and is refused; 0700 passes.
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) {
    error = "cannot examine '" + folder + "': " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    error = "'" + folder + "' is not a folder";
    return false;
  }
  if (st.st_uid != ::getuid()) {
    error = "'" + folder + "' belongs to another user";
    return false;
  }
  if ((st.st_mode & 077) != 0) {
    error = "'" + folder + "' is open to other users";
    return false;
  }
  return true;
}

InstanceLock::Result InstanceLock::Acquire(std::string_view game_id, const std::string& folder) {
  // Any lock already held is given up first, even if the new attempt then fails.
  Release();
  m_error.clear();
  std::string dir = folder;
  if (dir.empty()) {
    dir = DefaultFolder();
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if ((runtime == nullptr || runtime[0] != '/') && !PreparePrivateFolder(dir, m_error)) {
      return Result::kFailed;
    }
  }
  if (!dir.empty() && dir.back() != '/') dir += '/';
  const std::string path = dir + FileNameFor(game_id);
  // A copy that exits removes its file while still holding the lock; a file we
  // locked after that removal is no longer the one the name stands for.
  for (int attempt = 0; attempt < 10; ++attempt) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      m_error = "cannot open '" + path + "': " + std::strerror(errno);
      return Result::kFailed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      // Saved at once because close may change errno.
      const int error = errno;
      ::close(fd);
      if (error == EWOULDBLOCK) return Result::kHeldElsewhere;
      m_error = "cannot lock '" + path + "': " + std::strerror(error);
      return Result::kFailed;
    }
    struct stat held {};
    struct stat named {};
    // Without this comparison, one copy could hold the removed file while another locks a new one
    // under the same name, and both would run.
    if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      m_fd = fd;
      m_path = path;
      return Result::kAcquired;
    }
    ::close(fd);
  }
  m_error = "cannot lock '" + path + "': it keeps being replaced";
  return Result::kFailed;
}

void InstanceLock::Release() {
  if (m_fd >= 0) {
    // Removed while still locked, so no other copy can hold this file.
    (void)::unlink(m_path.c_str());
    ::close(m_fd);
    m_fd = -1;
  }
  m_path.clear();
}
