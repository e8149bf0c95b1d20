#pragma once
// CMediaFile: the bytes of one movie, a window of a file: an entry of the
// media archive (from its first byte, its size) or a whole loose movie file.
// The movie player reads it through its own reader; FFmpeg never opens a name.
//
// SetPointer refuses a position below 0 or past the size (the position stays);
// the size itself is accepted. Read is cut at the end; a read that fails or
// comes back short of what the file should hold is an error (-1), never
// success with stale bytes. Reads are positional (pread), so a Clone reads the
// same bytes with a position of its own.
//
// Threading: one thread uses a stream at a time (the player's decoder or
// sound feeder); the lock keeps Read and SetPointer whole all the same.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "core/base/string_utf8.h"
#include "platform/ffmpeg/movie_player.h"

class CMediaFile final : public platform::ffmpeg::MovieByteStream {
 public:
  CMediaFile() = default;
  ~CMediaFile() override;
  CMediaFile(const CMediaFile&) = delete;
  CMediaFile& operator=(const CMediaFile&) = delete;

  // Takes `fd` (owned from now on; a handle held before is closed), the
  // movie's first byte at `base` and its size. The position goes to 0.
  void Attach(int fd, uint64_t base, uint64_t size, CStringUTF8 name);
  // A whole loose file; false when it cannot be opened.
  bool OpenFile(const std::string& path, CStringUTF8 name);
  void Close();
  bool IsOpen() const { return m_fd >= 0; }
  const CStringUTF8& GetName() const { return m_name; }
  uint64_t GetBase() const { return m_base; }

  bool SetPointer(int64_t position) override;
  int64_t Read(uint8_t* buffer, int64_t bytes) override;
  int64_t Size() const override { return m_size; }
  int64_t Position() const override;
  std::unique_ptr<MovieByteStream> Clone() const override;
  int32_t Alignment() const { return 1; }
  void Lock() { m_lock.lock(); }
  void Unlock() { m_lock.unlock(); }

 private:
  mutable std::recursive_mutex m_lock;
  int m_fd = -1;
  int64_t m_size = 0;
  int64_t m_position = 0;
  uint64_t m_base = 0;
  CStringUTF8 m_name;
};
