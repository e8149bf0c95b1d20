/*
 * Plays one movie against a clock: a worker thread decodes pictures into a bounded queue, and the
 * main thread takes out those that have come due and converts the newest into the sink's target.
 * Prepare builds everything one pass needs and Teardown takes it down; Open, SeekToStart and Stop
 * are combinations of the two. The queue and its end flag are shared under one mutex, with one
 * condition variable signalling both ways: room for the decoder, frames for Pump. The sound, when
 * present, runs beside this and supplies the time that frames are compared with.
 */
#include "platform/ffmpeg/movie_player.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/ffmpeg/ffmpeg_demux.h"
#include "platform/ffmpeg/movie_sound.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace platform::ffmpeg {
namespace {

// Decoded frames kept ahead of the clock.
constexpr size_t kQueuedFrames = 6;
// Consecutive decoder errors after which the video is taken as ended.
constexpr int kMaxErrors = 64;

// A decoded picture that owns its buffers, with its time in milliseconds counted from the first
// timestamp of the pass.
struct QueuedFrame {
  FramePtr frame;
  int64_t ms = 0;
};

}  // namespace

std::string DemuxerForExtension(std::string_view extension) {
  if (extension == ".mpg") return "mpeg";
  if (extension == ".avi") return "avi";
  if (extension == ".wmv") return "asf";
  if (extension == ".mp4") return "mp4";
  return {};
}

struct MoviePlayer::Impl {
  MovieOptions options;
  // Never read directly: each pass clones it once for the video demuxer and once for the sound, so
  // their read positions stay independent.
  std::unique_ptr<MovieByteStream> origin;
  MovieState state = MovieState::kStopped;
  int32_t volume = 0;

  // The current pass through the movie (made again by SeekToStart).
  std::atomic<bool> stop{false};
  std::unique_ptr<Demux> demux;
  int video_stream = -1;
  CodecContextPtr decoder;
  AVRational time_base{1, 1};
  int64_t frame_ms = 40;
  std::unique_ptr<MovieSound> sound;
  std::thread decoder_thread;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<QueuedFrame> queue;  // under mutex
  bool decoder_done = false;      // under mutex

  // Main thread.
  SwsContext* scaler = nullptr;
  uint32_t run_start = 0;
  // The last clock reading taken while the sound played, paired with the engine time of that
  // reading in sound_at; ClockMs continues from this pair.
  uint32_t sound_ms = 0;
  uint32_t sound_at = 0;
  int64_t last_shown_ms = -1;
  bool completed = false;
  uint64_t shown = 0;

  // The worker must be joined before any member goes away, since destroying a joinable std::thread
  // terminates the program and the loop uses the queue, mutex and decoder.
  ~Impl() {
    Teardown();
    if (scaler) sws_freeContext(scaler);
  }

  bool Prepare(std::string* error);
  void Teardown();
  void DecodeLoop();
  void Show(const AVFrame* frame);
  uint32_t ClockMs();
};

// Expects that no worker is running, as on a new Impl or after Teardown. A false return can leave
// parts built, which the caller clears through Teardown or the destructor. Volume, scaler and the
// count of shown frames carry over between passes.
bool MoviePlayer::Impl::Prepare(std::string* error) {
  stop.store(false);
  decoder_done = false;
  queue.clear();
  last_shown_ms = -1;
  completed = false;
  sound_ms = 0;
  demux = Demux::Open(origin->Clone(), options.demuxer, options.open_timeout_ms, &stop, error);
  if (!demux) return false;
  video_stream = demux->FindStream(AVMEDIA_TYPE_VIDEO);
  const bool has_audio = demux->FindStream(AVMEDIA_TYPE_AUDIO) >= 0;
  if (video_stream >= 0) {
    const AVStream* st = demux->format()->streams[video_stream];
    decoder = OpenDecoder(st, options.decoder_threads, error);
    if (!decoder) return false;
    demux->KeepOnly(video_stream);
    time_base = st->time_base;
    const AVRational rate =
        av_guess_frame_rate(demux->format(), const_cast<AVStream*>(st), nullptr);
    // Length of one frame, used where a timestamp is missing and to hold the last picture: 25/1
    // gives 40 ms, 30000/1001 gives 33 ms. An unknown rate falls back to 40.
    frame_ms = rate.num > 0 && rate.den > 0
                   ? std::clamp<int64_t>(av_rescale(1000, rate.den, rate.num), 1, 1000)
                   : 40;
  }
  if (has_audio && options.sound && options.sound->is_open()) {
    std::string why;
    // A sound that fails to open does not fail a movie with video; the reason is dropped and the
    // engine clock drives the pictures.
    sound = MovieSound::Open(origin->Clone(), options.demuxer, *options.sound,
                             options.open_timeout_ms, &why);
    if (sound) sound->SetVolume(volume);
  }
  if (video_stream < 0 && !sound) {
    if (error) *error = has_audio ? "the movie's sound cannot be played" : "the movie has no video";
    return false;
  }
  // Started last, because the loop reads the stream index, decoder, time base and frame length
  // without a lock.
  if (video_stream >= 0) decoder_thread = std::thread([this] { DecodeLoop(); });
  return true;
}

// The flag is set first, then the mutex is taken before notifying, so the worker cannot test the
// flag, miss the wake-up and sleep on. Decoder and demuxer are released only after the join, as
// the worker uses both. Repeated calls do no harm.
void MoviePlayer::Impl::Teardown() {
  stop.store(true);
  {
    std::scoped_lock lock(mutex);
    changed.notify_all();
  }
  if (decoder_thread.joinable()) decoder_thread.join();
  if (sound) sound->Stop();
  sound.reset();
  queue.clear();
  decoder.reset();
  demux.reset();
}

// Asks the decoder for a frame first and reads a packet only when it answers EAGAIN. The lock is
// not held while decoding; as this thread alone adds frames, the room found by the wait is still
// there at the push.
void MoviePlayer::Impl::DecodeLoop() {
  PacketPtr packet(av_packet_alloc());
  FramePtr frame(av_frame_alloc());
  AVCodecContext* dec = decoder.get();
  bool input_done = false;
  int errors = 0;
  int64_t first_ts = AV_NOPTS_VALUE;
  int64_t previous_ms = -1;
  while (!stop.load()) {
    {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return stop.load() || queue.size() < kQueuedFrames; });
      if (stop.load()) break;
    }
    int r = avcodec_receive_frame(dec, frame.get());
    if (r == 0) {
      errors = 0;
      if (!FrameSizeAllowed(frame->width, frame->height)) {
        av_frame_unref(frame.get());
        continue;
      }
      const int64_t ts = frame->best_effort_timestamp;
      int64_t ms;
      if (ts == AV_NOPTS_VALUE) {
        ms = previous_ms + frame_ms;
      } else {
        if (first_ts == AV_NOPTS_VALUE) first_ts = ts;
        // Times are rebased so that the movie starts at 0: with a time base of 1/90000, a first
        // timestamp of 90000 and a current one of 93600 give 40 ms.
        ms = av_rescale_q(ts - first_ts, time_base, AVRational{1, 1000});
      }
      // Keeps times from running backwards or below 0, since Pump looks only at the front of the
      // queue.
      ms = std::max<int64_t>(ms, std::max<int64_t>(previous_ms, 0));
      previous_ms = ms;
      QueuedFrame q{FramePtr(av_frame_alloc()), ms};
      if (!q.frame) break;
      av_frame_move_ref(q.frame.get(), frame.get());
      std::scoped_lock lock(mutex);
      queue.push_back(std::move(q));
      changed.notify_all();
      continue;
    }
    if (r == AVERROR_EOF) break;
    if (r != AVERROR(EAGAIN)) {
      // The count covers receive and send errors alike and returns to 0 with each decoded frame,
      // so the 65th error without a frame between ends the video.
      if (++errors > kMaxErrors) break;
      continue;
    }
    if (input_done) break;
    r = av_read_frame(demux->format(), packet.get());
    if (r < 0) {
      // The end, or damage the demuxer cannot read past: what was decoded plays.
      input_done = true;
      // A null packet switches the decoder to draining: it hands out the frames it still holds and
      // then answers AVERROR_EOF, which ends the loop.
      avcodec_send_packet(dec, nullptr);
      continue;
    }
    if (packet->stream_index == video_stream) {
      r = avcodec_send_packet(dec, packet.get());
      if (r < 0 && r != AVERROR(EAGAIN) && ++errors > kMaxErrors) {
        av_packet_unref(packet.get());
        break;
      }
    }
    av_packet_unref(packet.get());
  }
  std::scoped_lock lock(mutex);
  decoder_done = true;
  changed.notify_all();
}

// While the sound plays, time is what has been heard: 22050 frames at 44100 Hz are 500 ms. If the
// last such reading was 5000 ms at engine time 9000, then at 9040, with the sound finished, the
// answer is 5040. The unsigned differences stay right when the engine clock wraps.
uint32_t MoviePlayer::Impl::ClockMs() {
  const uint32_t now = options.clock->now_ms();
  if (!sound) return now - run_start;
  if (!sound->Finished()) {
    sound_ms = static_cast<uint32_t>(sound->PlayedFrames() * 1000 / sound->rate());
    sound_at = now;
    return sound_ms;
  }
  // The sound is over: the engine clock carries the movie on.
  return sound_ms + (now - sound_at);
}

void MoviePlayer::Impl::Show(const AVFrame* frame) {
  VideoTarget target;
  if (options.sink == nullptr || !options.sink->BeginFrame(target)) return;
  const ptrdiff_t row_bytes = ptrdiff_t{target.width} * 4;
  // A row step may be negative but must span a whole row, 2560 bytes for a width of 640, or rows
  // would overwrite each other. An unfit target is left unwritten, yet EndFrame still closes it.
  if (target.top_row != nullptr && FrameSizeAllowed(target.width, target.height) &&
      (target.row_step >= row_bytes || target.row_step <= -row_bytes)) {
    // The same size is a colour conversion; another size is an area average,
    // as a halftone stretch would give.
    const bool same = frame->width == target.width && frame->height == target.height;
    // Returns the same context while sizes and formats are unchanged, otherwise frees it and makes
    // another, so the old pointer must be replaced by the result even when that is null.
    scaler = sws_getCachedContext(scaler, frame->width, frame->height,
                                  static_cast<AVPixelFormat>(frame->format), target.width,
                                  target.height, AV_PIX_FMT_BGRA, same ? SWS_BILINEAR : SWS_AREA,
                                  nullptr, nullptr, nullptr);
    if (scaler) {
      uint8_t* planes[4] = {target.top_row, nullptr, nullptr, nullptr};
      int strides[4] = {static_cast<int>(target.row_step), 0, 0, 0};
      sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
      // Opaque whatever the source carried.
      for (int y = 0; y < target.height; ++y) {
        uint8_t* row = target.top_row + y * target.row_step;
        for (int x = 0; x < target.width; ++x) row[x * 4 + 3] = 0xFF;
      }
    }
  }
  options.sink->EndFrame();
  ++shown;
}

MoviePlayer::MoviePlayer(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
MoviePlayer::~MoviePlayer() = default;

std::unique_ptr<MoviePlayer> MoviePlayer::Open(std::unique_ptr<MovieByteStream> stream,
                                               MovieOptions options, std::string* error) {
  if (!stream || options.clock == nullptr) {
    if (error) *error = "no movie";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->options = std::move(options);
  impl->origin = std::move(stream);
  if (!impl->Prepare(error)) return nullptr;
  impl->state = MovieState::kPaused;
  return std::unique_ptr<MoviePlayer>(new MoviePlayer(std::move(impl)));
}

bool MoviePlayer::Run() {
  Impl& m = *m_impl;
  if (m.state == MovieState::kRunning) return true;
  if (m.state != MovieState::kPaused) return false;
  m.run_start = m.options.clock->now_ms();
  if (m.sound) m.sound->Start();
  m.state = MovieState::kRunning;
  return true;
}

void MoviePlayer::Stop() {
  m_impl->Teardown();
  m_impl->state = MovieState::kStopped;
}

MovieState MoviePlayer::GetState(uint32_t) const { return m_impl->state; }

// Rebuilds the whole pass from new clones instead of seeking in the demuxer. A paused movie gets
// its start time later, from Run; a failed rebuild leaves the player stopped for good.
bool MoviePlayer::SeekToStart() {
  Impl& m = *m_impl;
  if (m.state == MovieState::kStopped) return false;
  m.Teardown();
  std::string error;
  if (!m.Prepare(&error)) {
    m.Teardown();
    m.state = MovieState::kStopped;
    return false;
  }
  if (m.state == MovieState::kRunning) {
    m.run_start = m.options.clock->now_ms();
    if (m.sound) m.sound->Start();
  }
  return true;
}

void MoviePlayer::SetVolume(int32_t hundredths_db) {
  m_impl->volume = std::clamp(hundredths_db, -10000, 0);
  if (m_impl->sound) m_impl->sound->SetVolume(m_impl->volume);
}

// Takes out every frame that is due and shows only the last: with frames at 0, 40, 80 and 120 and
// the clock at 100, it shows 80 and leaves 120 queued. An emptied queue is no proof of being up to
// date, so it waits until a later frame, the decoder's end or the time-out settles it.
void MoviePlayer::Pump() {
  Impl& m = *m_impl;
  if (m.state != MovieState::kRunning || m.completed) return;
  const int64_t now = m.ClockMs();
  bool video_over = true;
  if (m.video_stream >= 0) {
    FramePtr due;
    std::unique_lock lock(m.mutex);
    const auto wait = std::chrono::milliseconds(m.options.frame_wait_ms);
    while (true) {
      if (!m.queue.empty()) {
        if (m.queue.front().ms > now) break;
        due = std::move(m.queue.front().frame);
        m.last_shown_ms = m.queue.front().ms;
        m.queue.pop_front();
        m.changed.notify_all();
        continue;
      }
      if (m.decoder_done) break;
      // The next frame may be due: wait for the decoder (bounded).
      if (!m.changed.wait_for(lock, wait, [&] { return !m.queue.empty() || m.decoder_done; }))
        break;
    }
    // The last picture stays for its full length: shown at 960 with 40 ms per frame, the video is
    // over at 1000. With no frame ever shown, the decoder's end is enough.
    video_over = m.decoder_done && m.queue.empty() &&
                 (m.last_shown_ms < 0 || now >= m.last_shown_ms + m.frame_ms);
    // Conversion runs unlocked so that the decoder can refill the queue meanwhile.
    lock.unlock();
    if (due) m.Show(due.get());
  }
  const bool sound_over = !m.sound || m.sound->Finished();
  if (video_over && sound_over) {
    // Set before the callback, so that a SeekToStart made inside it, which clears the flag, is not
    // undone afterwards.
    m.completed = true;
    if (m.options.on_complete) m.options.on_complete();
  }
}

bool MoviePlayer::has_video() const { return m_impl->video_stream >= 0; }
bool MoviePlayer::has_sound() const { return m_impl->sound != nullptr; }
uint64_t MoviePlayer::frames_shown() const { return m_impl->shown; }
uint32_t MoviePlayer::clock_ms() {
  return m_impl->state == MovieState::kRunning ? m_impl->ClockMs() : 0;
}

}  // namespace platform::ffmpeg
