/*
 * Opens a movie from the engine's own byte stream with one named demuxer, and opens decoders for
 * its streams. Demux::Open ties FFmpeg's callbacks to the Demux object: ReadPacket and Seek serve
 * the data, Interrupted applies the stop flag and the opening deadline, and RefuseOpen turns down
 * further files. After a successful Open, FindStream picks a stream, KeepOnly discards the others
 * and OpenDecoder builds a decoder. Failures of the two open functions come back as null, with a
 * text in the optional error string.
 */
#include "platform/ffmpeg/ffmpeg_demux.h"

#include <cerrno>
#include <mutex>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

namespace platform::ffmpeg {
namespace {

constexpr int kIoBufferSize = 32768;
// Enough to find the streams of any movie the engine plays; a damaged file
// cannot make the probe read much more.
constexpr int64_t kProbeBytes = 8 * 1024 * 1024;
constexpr int64_t kAnalyzeMicroseconds = 10 * 1000 * 1000;

}  // namespace

bool FrameSizeAllowed(int width, int height) {
  // Both sides are bounded first, and the product is taken in 64 bits so that it cannot overflow.
  return width > 0 && height > 0 && width <= kMaxFrameSide && height <= kMaxFrameSide &&
         int64_t{width} * height <= kMaxFramePixels;
}

std::string ErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

Demux::~Demux() {
  // The format context goes first because it still refers to m_io; with custom I/O,
  // avformat_close_input leaves m_io to be freed here.
  if (m_format) avformat_close_input(&m_format);
  if (m_io) {
    // Freed through the context, not through the pointer given at creation, because FFmpeg may
    // have replaced the buffer since.
    av_freep(&m_io->buffer);
    avio_context_free(&m_io);
  }
}

int Demux::Interrupted(void* opaque) {
  const Demux* self = static_cast<const Demux*>(opaque);
  // Relaxed order is enough, as nothing else is read here on the strength of the flag.
  if (self->m_stop && self->m_stop->load(std::memory_order_relaxed)) return 1;
  return std::chrono::steady_clock::now() > self->m_deadline ? 1 : 0;
}

int Demux::ReadPacket(void* opaque, uint8_t* buffer, int size) {
  Demux* self = static_cast<Demux*>(opaque);
  const int64_t n = self->m_stream->Read(buffer, size);
  if (n < 0) return AVERROR(EIO);
  // FFmpeg expects a read callback to report the end as AVERROR_EOF, not as a plain 0.
  if (n == 0) return AVERROR_EOF;
  return static_cast<int>(n);
}

int64_t Demux::Seek(void* opaque, int64_t offset, int whence) {
  Demux* self = static_cast<Demux*>(opaque);
  MovieByteStream& s = *self->m_stream;
  // AVSEEK_FORCE is a hint bit added to whence; left in, it would keep the cases below from
  // matching.
  whence &= ~AVSEEK_FORCE;
  int64_t target;
  switch (whence) {
    case AVSEEK_SIZE:
      return s.Size();
    case SEEK_SET:
      target = offset;
      break;
    case SEEK_CUR:
      target = s.Position() + offset;
      break;
    case SEEK_END:
      target = s.Size() + offset;
      break;
    default:
      return AVERROR(EINVAL);
  }
  if (!s.SetPointer(target)) return AVERROR(EINVAL);
  return target;
}

// A movie never makes the demuxer open another file (a reference movie, a
// playlist entry) or a network address: the engine's reader is the only input.
int Demux::RefuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
  return AVERROR(EPERM);
}

std::unique_ptr<Demux> Demux::Open(std::unique_ptr<MovieByteStream> stream,
                                   const std::string& demuxer, uint32_t timeout_ms,
                                   const std::atomic<bool>* stop, std::string* error) {
  auto fail = [error](std::string text) {
    if (error) *error = std::move(text);
    return nullptr;
  };
  if (!stream) return fail("no movie data");
  // Errors reach standard error; FFmpeg's notes and warnings stay quiet.
  static std::once_flag quiet;
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });
  const AVInputFormat* input = av_find_input_format(demuxer.c_str());
  if (input == nullptr) return fail("no demuxer \"" + demuxer + "\"");

  std::unique_ptr<Demux> d(new Demux);
  // From here d owns the stream, and later the I/O context, so a failing return cleans up through
  // ~Demux.
  d->m_stream = std::move(stream);
  d->m_stop = stop;
  d->m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);

  uint8_t* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
  if (!buffer) return fail("out of memory");
  d->m_io = avio_alloc_context(buffer, kIoBufferSize, 0, d.get(), &Demux::ReadPacket, nullptr,
                               &Demux::Seek);
  if (!d->m_io) {
    // No context took the buffer over, so the destructor would not find it.
    av_free(buffer);
    return fail("out of memory");
  }
  AVFormatContext* format = avformat_alloc_context();
  if (!format) return fail("out of memory");
  format->pb = d->m_io;
  format->flags |= AVFMT_FLAG_CUSTOM_IO;
  format->interrupt_callback = {&Demux::Interrupted, d.get()};
  format->io_open = &Demux::RefuseOpen;
  // Duplicated with av_strdup because the format context frees its whitelist strings itself.
  format->format_whitelist = av_strdup(input->name);
  format->protocol_whitelist = av_strdup("none");
  format->probesize = kProbeBytes;
  format->max_analyze_duration = kAnalyzeMicroseconds;
  int r = avformat_open_input(&format, "", input, nullptr);
  if (r < 0) return fail("cannot open the movie: " + ErrorText(r));  // format freed
  // Stored only after success: avformat_open_input frees the context when it fails, and the
  // destructor must not close it again.
  d->m_format = format;
  r = avformat_find_stream_info(format, nullptr);
  if (r < 0) return fail("cannot read the movie's streams: " + ErrorText(r));
  // The time limit covers opening alone; from now on only the stop flag, when one was given, makes
  // Interrupted answer 1.
  d->m_deadline = std::chrono::steady_clock::time_point::max();
  return d;
}

int Demux::FindStream(AVMediaType type) const {
  const int i = av_find_best_stream(m_format, type, -1, -1, nullptr, 0);
  return i < 0 ? -1 : i;
}

// An index that matches no stream, such as the -1 of FindStream, discards them all.
void Demux::KeepOnly(int stream_index) {
  for (unsigned i = 0; i < m_format->nb_streams; ++i) {
    m_format->streams[i]->discard =
        static_cast<int>(i) == stream_index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
  }
}

CodecContextPtr OpenDecoder(const AVStream* stream, int threads, std::string* error) {
  auto fail = [error](std::string text) {
    if (error) *error = std::move(text);
    return CodecContextPtr();
  };
  const AVCodecParameters* par = stream->codecpar;
  const AVCodec* codec = avcodec_find_decoder(par->codec_id);
  if (codec == nullptr)
    return fail(std::string("no decoder for ") + avcodec_get_name(par->codec_id));
  if (par->codec_type == AVMEDIA_TYPE_VIDEO && !FrameSizeAllowed(par->width, par->height)) {
    return fail("the video's frame size is not playable");
  }
  CodecContextPtr context(avcodec_alloc_context3(codec));
  if (!context) return fail("out of memory");
  if (avcodec_parameters_to_context(context.get(), par) < 0) return fail("bad stream parameters");
  // These settings have to be in place before avcodec_open2, which sets the decoder up from them.
  context->pkt_timebase = stream->time_base;
  context->thread_count = threads;
  // The size test above sees what the container declares; this limit also holds for sizes the
  // decoder meets in the data itself.
  context->max_pixels = kMaxFramePixels;
  const int r = avcodec_open2(context.get(), codec, nullptr);
  if (r < 0) return fail("cannot open the decoder: " + ErrorText(r));
  return context;
}

}  // namespace platform::ffmpeg
