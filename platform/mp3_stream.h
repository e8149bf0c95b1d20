#pragma once
// An MPEG audio stream decoder (libmpg123) over a caller's byte window: the
// stand-in for the system's compression manager. Frame by frame, 16-bit
// signed output at the stream's own rate and channel count; the whole
// stream's sample count from a scan; a sample-exact rewind.
//
// Nothing here shows a message or writes a file; errors are codes with a text.
// One object is used by one thread at a time.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

class Mp3Stream {
 public:
  // Reads up to `size` bytes at the window position; answers the bytes read
  // (0 at the end) or -1. Seeks within the window (SEEK_SET/CUR/END) and
  // answers the new position or -1.
  using ReadFn = std::function<int64_t(void* buffer, size_t size)>;
  using SeekFn = std::function<int64_t(int64_t offset, int whence)>;

  enum class Result { kFrame, kDone, kError };
  // What an error was, in the terms the players report.
  enum class ErrorKind { kNone, kNoMemory, kBadParameter, kBadHandle, kOther };

  ~Mp3Stream();
  Mp3Stream(const Mp3Stream&) = delete;
  Mp3Stream& operator=(const Mp3Stream&) = delete;

  // Opens the stream for 16-bit output at `rate` and `channels` (what its
  // first header says). Null with `error` set when it cannot.
  static std::unique_ptr<Mp3Stream> Open(ReadFn read, SeekFn seek, uint32_t rate,
                                         uint16_t channels, ErrorKind* error);

  // The total samples (per channel) of the whole stream, read by scanning it;
  // -1 when unknown. The position returns to the start.
  int64_t ScanLength();
  // Decodes the next frame: its samples in `pcm` (valid until the next call)
  // and `bytes`. kDone at the end of the stream.
  Result DecodeFrame(const uint8_t** pcm, size_t* bytes);
  bool Rewind();
  ErrorKind last_error() const { return m_error; }

 private:
  Mp3Stream() = default;
  static long read_cb(void* handle, void* buffer, size_t size);
  static long seek_cb(void* handle, long offset, int whence);
  void note_error(int code);

  struct Handle;
  Handle* m_mh = nullptr;
  ReadFn m_read;
  SeekFn m_seek;
  uint32_t m_rate = 0;
  uint16_t m_channels = 0;
  ErrorKind m_error = ErrorKind::kNone;
};

}  // namespace platform
