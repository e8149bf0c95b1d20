#pragma once
// CFile: one file handle with open, read, write, seek and size, over the
// system's file descriptors. Operations report failure by their answer only:
// nothing is thrown and nothing is shown; callers word their own messages.
//
// Paths are CStringUTF8 in the engine's form ('\' or '/' separators). On the
// way to the system '\' becomes '/', and a name that does not exist as written
// is looked up ignoring ASCII case, component by component (the game's data
// name files in any case).
//
// Sharing: a file open for reading may be opened for reading again, but not
// for writing; a file open for writing may not be opened again. These are
// advisory locks, so they hold between CFile objects (of this or another copy
// of the engine), not against other programs. OpenWrite waits for a file that
// is in use: up to 10 attempts, 10 ms apart.
//
// Player data is written with open_write_atomic and commit (or with
// base::write_file_atomic): the old file stays whole until the new one is
// complete on disk.
//
// Threading: no lock; one object is used by one thread at a time. A handle
// from DuplicateHandle has its own file position and may go to another thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/base/string_utf8.h"

namespace platform {
class AtomicFile;
}

// A system file descriptor; kNullFileHandle when there is none.
using FileHandle = int;
inline constexpr FileHandle kNullFileHandle = -1;

// What OpenWrite does when the file exists or does not (the classic numbering).
enum class FileDisposition : uint32_t {
  kCreateNew = 1,         // create; fail when it exists
  kCreateAlways = 2,      // create, or empty an existing file
  kOpenExisting = 3,      // open; fail when it does not exist
  kOpenAlways = 4,        // open, or create when it does not exist
  kTruncateExisting = 5,  // empty an existing file; fail when it does not exist
};

// Origins of CFile::Seek.
enum class SeekMethod : uint32_t { kBegin = 0, kCurrent = 1, kEnd = 2 };

// Answered by GetSize and GetPosition when the file cannot tell.
inline constexpr uint32_t kInvalidFileSize = 0xFFFFFFFFu;

namespace base {

enum class FileAccess { kRead, kWrite };

// One attempt to open a file: a handle, or the errno of the failure. EAGAIN
// (the file is in use by another writer) and ETXTBSY (a running program) make
// OpenWrite wait and try again.
struct FileOpenAttempt {
  FileHandle handle = kNullFileHandle;
  int error = 0;
};

// The single open attempt behind CFile::OpenRead and CFile::OpenWrite.
// `native_path` already has '/' separators. Replaceable so that tests can
// drive the waiting of OpenWrite.
using FileOpenHook =
    std::function<FileOpenAttempt(const std::string& native_path, FileAccess, FileDisposition)>;

// The system's attempt: open, take the advisory lock without waiting, then
// empty the file where the disposition says so (only once the lock is held).
FileOpenAttempt open_file_once(const std::string& native_path, FileAccess access,
                               FileDisposition disposition);

// Replaces the open attempt for every CFile (an empty hook restores the
// system's); answers the previous hook. For tests: not to be changed while
// files are being opened.
FileOpenHook set_file_open_hook(FileOpenHook hook);

// Writes `bytes` as the new contents of `path` atomically (a temporary file
// beside it, flushed, renamed over it, the folder flushed). On failure the old
// file is untouched and `error` (when given) gets what failed and why.
bool write_file_atomic(const CStringUTF8& path, std::span<const uint8_t> bytes,
                       CStringUTF8* error = nullptr);
bool write_file_atomic(const CStringUTF8& path, std::string_view bytes,
                       CStringUTF8* error = nullptr);

// The system path of an engine path: '\' as '/', then matched ignoring ASCII
// case where the path as written does not exist.
std::string native_file_path(const CStringUTF8& path);

}  // namespace base

class CFile {
 public:
  CFile();
  // Closes the handle when one is open (an atomic write not committed is
  // abandoned).
  virtual ~CFile();
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  // Takes an open handle, which the object then owns; a handle it held before
  // is closed. The counts are not touched.
  virtual void Attach(FileHandle handle);
  // Opens an existing file for reading. True on success (both counts 0); on
  // failure the object holds no handle. A handle held before is closed first.
  virtual bool OpenRead(CStringUTF8 path);
  // Opens for writing, without sharing, per `disposition`. A file in use is
  // tried again (10 attempts, 10 ms apart); any other failure answers false at
  // once. A handle held before is closed first.
  virtual bool OpenWrite(CStringUTF8 path, FileDisposition disposition);
  // Closes the handle in `handle` (this object's or another) and nulls the
  // cell; true also when it was already null. A failed close answers false;
  // the cell is nulled all the same, since the system has released the
  // descriptor and keeping it could later close an unrelated file.
  virtual bool ReleaseHandle(FileHandle& handle);
  // ReleaseHandle of the object's own handle.
  virtual bool Close();
  // Reads up to `count` bytes (fewer only at the end of the file); the bytes
  // read are in last_count(). True when reading did not fail.
  virtual bool Read(void* buffer, uint32_t count);
  // Writes all `count` bytes; true when every byte was written.
  virtual bool Write(const void* buffer, uint32_t count);
  // Moves the position by `distance` from the origin. The distance is
  // unsigned, so a backward move is made from kBegin.
  virtual bool Seek(uint32_t distance, SeekMethod method);
  // The low 32 bits of the file size; the high 32 bits go to size_high().
  // kInvalidFileSize (and high 0) when no file is open.
  virtual uint32_t GetSize();
  // A new read handle of the same file, positioned where this one is, with a
  // position of its own from then on; the caller owns and closes it.
  // kNullFileHandle on failure.
  virtual FileHandle DuplicateHandle();
  // The current position (low 32 bits), kInvalidFileSize when not open.
  virtual uint32_t GetPosition();

  // Opens a temporary file beside `path` for writing (reading and seeking
  // back work too); the file at `path` is untouched until commit().
  bool open_write_atomic(CStringUTF8 path);
  // Puts the temporary file in place of the target (see write_file_atomic).
  // Refused when any write since open_write_atomic failed. The object is
  // closed afterwards either way; `error` gets the reason of a failure.
  bool commit(CStringUTF8* error = nullptr);

  bool is_open() const { return m_handle != kNullFileHandle; }
  FileHandle handle() const { return m_handle; }
  // Bytes moved by the last Read or Write.
  uint32_t last_count() const { return m_count; }
  // The high 32 bits of the size read by the last GetSize.
  uint32_t size_high() const { return m_size_high; }
  // The full size from the last GetSize.
  uint64_t last_size() const { return (uint64_t{m_size_high} << 32) | m_size_low; }

 protected:
  FileHandle m_handle = kNullFileHandle;
  uint32_t m_count = 0;
  uint32_t m_size_high = 0;

 private:
  // Closes the object's own handle without going through the virtual Close
  // (a derived class may give Close another meaning).
  void release_own_handle();

  uint32_t m_size_low = 0;
  std::unique_ptr<platform::AtomicFile> m_atomic;
  int m_write_error = 0;  // errno of the first failed write of an atomic write
};
