/*
 * Wraps a libmpg123 handle whose input comes from the caller's read and seek functions. Open fixes
 * the single output format and attaches the callbacks; DecodeFrame then pulls one frame at a time,
 * while ScanLength and Rewind move that same shared position. Failures after Open are kept as an
 * ErrorKind in the object.
 */
#include "platform/mp3_stream.h"

#include <mpg123.h>

#include <cstdio>
#include <mutex>

namespace platform {

struct Mp3Stream::Handle {
  mpg123_handle* mh;
};

namespace {

bool Library() {
  // The library is initialised once per process, and a failure is remembered, so every later Open
  // fails too.
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] { ok = mpg123_init() == MPG123_OK; });
  return ok;
}

Mp3Stream::ErrorKind KindOf(int code) {
  switch (code) {
    case MPG123_OUT_OF_MEM: return Mp3Stream::ErrorKind::kNoMemory;
    case MPG123_BAD_PARAM:
    case MPG123_BAD_RATE:
    case MPG123_BAD_CHANNEL:
    case MPG123_BAD_OUTFORMAT: return Mp3Stream::ErrorKind::kBadParameter;
    case MPG123_BAD_HANDLE: return Mp3Stream::ErrorKind::kBadHandle;
    default: return Mp3Stream::ErrorKind::kOther;
  }
}

}  // namespace

// The handle is closed before it is deleted. The read and seek functions are members, so they
// outlive this body and are still there for the close.
Mp3Stream::~Mp3Stream() {
  if (m_mh) {
    mpg123_close(m_mh->mh);
    mpg123_delete(m_mh->mh);
    delete m_mh;
  }
}

long Mp3Stream::read_cb(void* handle, void* buffer, size_t size) {
  return static_cast<long>(static_cast<Mp3Stream*>(handle)->m_read(buffer, size));
}

long Mp3Stream::seek_cb(void* handle, long offset, int whence) {
  return static_cast<long>(static_cast<Mp3Stream*>(handle)->m_seek(offset, whence));
}

void Mp3Stream::note_error(int code) { m_error = KindOf(code); }

std::unique_ptr<Mp3Stream> Mp3Stream::Open(ReadFn read, SeekFn seek, uint32_t rate,
                                           uint16_t channels, ErrorKind* error) {
  auto fail = [&](ErrorKind kind) {
    if (error) *error = kind;
    return nullptr;
  };
  if (!Library()) return fail(ErrorKind::kOther);
  int code = MPG123_OK;
  mpg123_handle* mh = mpg123_new(nullptr, &code);
  if (!mh) return fail(KindOf(code));
  // From here the stream owns the handle, so each failing return below frees it through the
  // destructor.
  std::unique_ptr<Mp3Stream> stream(new Mp3Stream());
  stream->m_mh = new Handle{mh};
  stream->m_read = std::move(read);
  stream->m_seek = std::move(seek);
  stream->m_rate = rate;
  stream->m_channels = channels;
  // Quiet: decoder complaints are not the engine's output (standard output
  // belongs to the headless runner).
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  // Clearing the format table first leaves the one entry added next, so the decoder cannot choose
  // another rate, layout or encoding.
  mpg123_format_none(mh);
  code = mpg123_format(mh, static_cast<long>(rate), channels == 1 ? MPG123_MONO : MPG123_STEREO,
                       MPG123_ENC_SIGNED_16);
  if (code != MPG123_OK) return fail(KindOf(code));
  // The callbacks must be set before the handle is opened, because opening already reads through
  // them. The stream's own address is what they receive, so the object must stay where it is on
  // the heap.
  code = mpg123_replace_reader_handle(mh, &Mp3Stream::read_cb, &Mp3Stream::seek_cb, nullptr);
  if (code != MPG123_OK) return fail(KindOf(code));
  code = mpg123_open_handle(mh, stream.get());
  if (code != MPG123_OK) return fail(KindOf(mpg123_errcode(mh)));
  if (error) *error = ErrorKind::kNone;
  return stream;
}

int64_t Mp3Stream::ScanLength() {
  if (mpg123_scan(m_mh->mh) != MPG123_OK) {
    note_error(mpg123_errcode(m_mh->mh));
    return -1;
  }
  // After a full scan the length is counted rather than estimated from the first header.
  const off_t length = mpg123_length(m_mh->mh);
  Rewind();
  return length < 0 ? -1 : static_cast<int64_t>(length);
}

Mp3Stream::Result Mp3Stream::DecodeFrame(const uint8_t** pcm, size_t* bytes) {
  for (;;) {
    off_t frame = 0;
    unsigned char* audio = nullptr;
    size_t size = 0;
    const int code = mpg123_decode_frame(m_mh->mh, &frame, &audio, &size);
    if (code == MPG123_NEW_FORMAT) {
      long rate = 0;
      int channels = 0, encoding = 0;
      mpg123_getformat(m_mh->mh, &rate, &channels, &encoding);
      // A stream that changes its format mid-way is not one sound.
      if (static_cast<uint32_t>(rate) != m_rate || channels != m_channels) {
        m_error = ErrorKind::kOther;
        return Result::kError;
      }
      // A format notice may come without audio, typically on the first call; looping then fetches
      // the actual samples.
      if (size == 0) continue;
    } else if (code == MPG123_DONE) {
      return Result::kDone;
    } else if (code != MPG123_OK) {
      // MPG123_ERR is only a general failure, with the detail held in the handle; other codes
      // speak for themselves.
      note_error(code == MPG123_ERR ? mpg123_errcode(m_mh->mh) : code);
      return Result::kError;
    }
    *pcm = audio;
    *bytes = size;
    return Result::kFrame;
  }
}

bool Mp3Stream::Rewind() { return mpg123_seek(m_mh->mh, 0, SEEK_SET) >= 0; }

}  // namespace platform
