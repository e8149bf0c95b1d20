/*
 * Opens, reads, writes and replaces files through POSIX descriptors. OpenRead and OpenWrite turn
 * an engine path into a system path and go through one replaceable open attempt, which also takes
 * the advisory lock. An atomic write instead borrows the descriptor of a platform::AtomicFile:
 * Write remembers the first failure, and commit() either puts the file in place or abandons it.
 * Whichever way a handle came in, it is released before the object opens another.
 */
#include "core/base/file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "platform/files.h"

namespace base {
namespace {

FileOpenHook& open_hook() {
  static FileOpenHook hook;
  return hook;
}

FileOpenAttempt open_attempt(const std::string& native_path, FileAccess access,
                             FileDisposition disposition) {
  const FileOpenHook& hook = open_hook();
  return hook ? hook(native_path, access, disposition)
              : open_file_once(native_path, access, disposition);
}

// The dispositions that can add a new name to a folder; OpenWrite reports the folder as changed
// for these.
bool creates_files(FileDisposition disposition) {
  return disposition == FileDisposition::kCreateNew ||
         disposition == FileDisposition::kCreateAlways ||
         disposition == FileDisposition::kOpenAlways;
}

}  // namespace

FileOpenAttempt open_file_once(const std::string& native_path, FileAccess access,
                               FileDisposition disposition) {
  int flags = O_CLOEXEC;
  bool truncate = false;
  // The disposition is ignored for reading, so a reader never creates or empties a file.
  if (access == FileAccess::kRead) {
    flags |= O_RDONLY;
  } else {
    flags |= O_WRONLY;
    switch (disposition) {
      case FileDisposition::kCreateNew:
        flags |= O_CREAT | O_EXCL;
        break;
      case FileDisposition::kCreateAlways:
        flags |= O_CREAT;
        truncate = true;
        break;
      case FileDisposition::kOpenExisting:
        break;
      case FileDisposition::kOpenAlways:
        flags |= O_CREAT;
        break;
      case FileDisposition::kTruncateExisting:
        truncate = true;
        break;
      default:
        return FileOpenAttempt{kNullFileHandle, EINVAL};
    }
  }
  // The mode 0666 is narrowed by the process's umask when a file is created.
  const int fd = ::open(native_path.c_str(), flags, 0666);
  if (fd < 0) return FileOpenAttempt{kNullFileHandle, errno};
  struct stat st {};
  // The system lets a folder be opened for reading, so folders are turned away here.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    // Picked before close(), which may overwrite errno. When fstat failed, the zeroed record is
    // not a folder and errno is used.
    const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    return FileOpenAttempt{kNullFileHandle, error};
  }
  // Readers share, a writer is alone; a file system without locks just
  // goes without.
  if (::flock(fd, (access == FileAccess::kRead ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0 &&
      errno == EWOULDBLOCK) {
    ::close(fd);
    return FileOpenAttempt{kNullFileHandle, EWOULDBLOCK};
  }
  // Emptied only now: a file in use by another writer is never cut short.
  if (truncate && ::ftruncate(fd, 0) != 0) {
    const int error = errno;
    ::close(fd);
    return FileOpenAttempt{kNullFileHandle, error};
  }
  return FileOpenAttempt{fd, 0};
}

FileOpenHook set_file_open_hook(FileOpenHook hook) {
  // The old hook is moved out before the new one is stored, so the caller can hand it back later
  // to restore it.
  FileOpenHook previous = std::move(open_hook());
  open_hook() = std::move(hook);
  return previous;
}

std::string native_file_path(const CStringUTF8& path) {
  std::string native = platform::to_native_separators(path.view());
  struct stat st {};
  // lstat does not follow links, so a link whose target is gone still counts as existing and keeps
  // its spelling.
  if (native.empty() || ::lstat(native.c_str(), &st) == 0) return native;
  return platform::match_existing_case(native).string();
}

bool write_file_atomic(const CStringUTF8& path, std::span<const uint8_t> bytes,
                       CStringUTF8* error) {
  const platform::FileResult result = platform::write_file_atomic(native_file_path(path), bytes);
  if (!result && error != nullptr) *error = CStringUTF8(result.error);
  return result.ok;
}

bool write_file_atomic(const CStringUTF8& path, std::string_view bytes, CStringUTF8* error) {
  return write_file_atomic(
      path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
      error);
}

}  // namespace base

namespace {

constexpr int kOpenWriteAttempts = 10;
constexpr std::chrono::milliseconds kOpenWriteWait{10};

bool is_in_use(int error) { return error == EWOULDBLOCK || error == ETXTBSY; }

}  // namespace

CFile::CFile() = default;

CFile::~CFile() { release_own_handle(); }

void CFile::release_own_handle() {
  // The descriptor belongs to the AtomicFile, so it is only forgotten here; closing it as well
  // could hit a number the system has reused.
  if (m_atomic) {
    m_atomic->abandon();
    m_atomic.reset();
    m_handle = kNullFileHandle;
    return;
  }
  if (m_handle != kNullFileHandle) {
    ::close(m_handle);
    m_handle = kNullFileHandle;
  }
}

void CFile::Attach(FileHandle handle) {
  // Attaching the handle already held must change nothing: releasing first would close it and then
  // store a dead descriptor.
  if (handle == m_handle) return;
  release_own_handle();
  m_handle = handle;
}

bool CFile::OpenRead(CStringUTF8 path) {
  release_own_handle();
  std::string native = platform::to_native_separators(path.view());
  base::FileOpenAttempt attempt =
      base::open_attempt(native, base::FileAccess::kRead, FileDisposition::kOpenExisting);
  // Only a missing name leads to the lookup ignoring case. Other failures, such as a file locked
  // by a writer, answer false at once, without the waiting that OpenWrite does.
  if (attempt.handle == kNullFileHandle && (attempt.error == ENOENT || attempt.error == ENOTDIR)) {
    const std::string matched = platform::match_existing_case(native).string();
    // An unchanged name would only fail the same way, so it is not tried twice.
    if (matched != native) {
      attempt =
          base::open_attempt(matched, base::FileAccess::kRead, FileDisposition::kOpenExisting);
    }
  }
  if (attempt.handle == kNullFileHandle) return false;
  m_handle = attempt.handle;
  m_count = 0;
  m_size_high = 0;
  return true;
}

bool CFile::OpenWrite(CStringUTF8 path, FileDisposition disposition) {
  release_own_handle();
  // Resolved once, so every retry aims at the same file.
  const std::string native = base::native_file_path(path);
  for (int attempt_number = 1;; ++attempt_number) {
    const base::FileOpenAttempt attempt =
        base::open_attempt(native, base::FileAccess::kWrite, disposition);
    if (attempt.handle != kNullFileHandle) {
      m_handle = attempt.handle;
      m_count = 0;
      m_size_high = 0;
      if (base::creates_files(disposition)) {
        // Done even if the file was there before, since the attempt does not tell whether it
        // created one.
        platform::invalidate_folder(std::filesystem::path(native).parent_path());
      }
      return true;
    }
    // The last attempt returns without sleeping, so ten attempts sleep nine times, about 90 ms in
    // all.
    if (!is_in_use(attempt.error) || attempt_number == kOpenWriteAttempts) return false;
    std::this_thread::sleep_for(kOpenWriteWait);
  }
}

bool CFile::ReleaseHandle(FileHandle& handle) {
  if (handle == kNullFileHandle) return true;
  bool closed = true;
  // Compares the address of the cell, not its value: only the object's own cell can stand for an
  // atomic write.
  if (&handle == &m_handle && m_atomic) {
    // Closing an atomic write without commit() abandons it.
    m_atomic->abandon();
    m_atomic.reset();
  } else {
    closed = ::close(handle) == 0;
  }
  handle = kNullFileHandle;
  m_count = 0;
  m_size_high = 0;
  return closed;
}

// Passes the member itself, not a copy, so that ReleaseHandle recognises an atomic write and nulls
// the member.
bool CFile::Close() { return ReleaseHandle(m_handle); }

bool CFile::Read(void* buffer, uint32_t count) {
  m_count = 0;
  if (m_handle == kNullFileHandle || (buffer == nullptr && count > 0)) return false;
  auto* bytes = static_cast<uint8_t*>(buffer);
  // The system may deliver less than was asked, so the loop goes on until the count is met or the
  // file ends. With 30 bytes left and a count of 100, m_count becomes 30 and the answer is true.
  while (m_count < count) {
    const ssize_t n = ::read(m_handle, bytes + m_count, count - m_count);
    if (n < 0) {
      // A signal interrupted the call before any byte was moved, so it is simply repeated.
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    m_count += static_cast<uint32_t>(n);
  }
  return true;
}

bool CFile::Write(const void* buffer, uint32_t count) {
  m_count = 0;
  if (m_handle == kNullFileHandle || (buffer == nullptr && count > 0)) {
    // A refused call also counts as a failed write; otherwise commit() could install a file that
    // lacks these bytes.
    if (m_atomic && m_write_error == 0) m_write_error = EBADF;
    return false;
  }
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  while (m_count < count) {
    const ssize_t n = ::write(m_handle, bytes + m_count, count - m_count);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Only the first error is kept, so commit() names the original cause and not a later
      // consequence.
      if (m_atomic && m_write_error == 0) m_write_error = errno;
      return false;
    }
    m_count += static_cast<uint32_t>(n);
  }
  return true;
}

bool CFile::Seek(uint32_t distance, SeekMethod method) {
  if (m_handle == kNullFileHandle) return false;
  int whence = SEEK_SET;
  switch (method) {
    case SeekMethod::kBegin:
      whence = SEEK_SET;
      break;
    case SeekMethod::kCurrent:
      whence = SEEK_CUR;
      break;
    case SeekMethod::kEnd:
      whence = SEEK_END;
      break;
    default:
      return false;
  }
  // The distance is widened as an unsigned number, so from kCurrent or kEnd the position can only
  // move forward.
  return ::lseek(m_handle, static_cast<off_t>(distance), whence) >= 0;
}

uint32_t CFile::GetSize() {
  struct stat st {};
  if (m_handle == kNullFileHandle || ::fstat(m_handle, &st) != 0) {
    m_size_high = 0;
    m_size_low = kInvalidFileSize;
    return kInvalidFileSize;
  }
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  // A file of 5 GiB (5368709120 bytes) gives high 1 and low 1073741824, which last_size() joins
  // again.
  m_size_high = static_cast<uint32_t>(size >> 32);
  m_size_low = static_cast<uint32_t>(size);
  return m_size_low;
}

FileHandle CFile::DuplicateHandle() {
  if (m_handle == kNullFileHandle) return kNullFileHandle;
  const off_t position = ::lseek(m_handle, 0, SEEK_CUR);
  if (position < 0) return kNullFileHandle;
  // Opened anew rather than dup()ed: a dup would share one position with this
  // object, and a worker thread streaming through it would move the reads of
  // the thread that owns the object.
  const std::string self = "/proc/self/fd/" + std::to_string(m_handle);
  // Opened for reading whatever the access of this object's handle, so a file being written can be
  // read back through the copy.
  const int fd = ::open(self.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return kNullFileHandle;
  if (::lseek(fd, position, SEEK_SET) < 0) {
    ::close(fd);
    return kNullFileHandle;
  }
  return fd;
}

uint32_t CFile::GetPosition() {
  if (m_handle == kNullFileHandle) return kInvalidFileSize;
  const off_t position = ::lseek(m_handle, 0, SEEK_CUR);
  if (position < 0) return kInvalidFileSize;
  // Beyond 4 GiB only the remainder is left: position 4294967301 is answered as 5.
  return static_cast<uint32_t>(static_cast<uint64_t>(position));
}

bool CFile::open_write_atomic(CStringUTF8 path) {
  release_own_handle();
  auto file = std::make_unique<platform::AtomicFile>();
  if (!file->open(base::native_file_path(path))) return false;
  // Read before the move below, which leaves `file` empty.
  m_handle = file->descriptor();
  m_atomic = std::move(file);
  m_write_error = 0;
  m_count = 0;
  m_size_high = 0;
  return true;
}

bool CFile::commit(CStringUTF8* error) {
  if (!m_atomic) {
    if (error != nullptr) *error = CStringUTF8("not open for an atomic write");
    return false;
  }
  // Ownership moves to a local first, so every return below leaves the object closed and the
  // destructor has nothing left to abandon.
  std::unique_ptr<platform::AtomicFile> file = std::move(m_atomic);
  m_handle = kNullFileHandle;
  m_count = 0;
  m_size_high = 0;
  // One failed write spoils the whole file, even if later writes succeeded: after a full disk on
  // the third write, the old file stays in place.
  if (m_write_error != 0) {
    if (error != nullptr) {
      *error = CStringUTF8("Cannot write '" + file->target().string() + "': " +
                           std::error_code(m_write_error, std::generic_category()).message());
    }
    m_write_error = 0;
    file->abandon();
    return false;
  }
  const platform::FileResult result = file->commit();
  if (!result && error != nullptr) *error = CStringUTF8(result.error);
  return result.ok;
}
