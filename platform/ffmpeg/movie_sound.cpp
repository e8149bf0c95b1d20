/*
 * Decodes one audio stream, resamples it to the device's master format and keeps a looping buffer
 * filled ahead of the play cursor. Open fills the whole ring on the caller's thread; after Start,
 * only the feeder thread decodes, from FeedLoop through FillSegment and Produce to DecodeMore and
 * Convert, with m_pending holding converted bytes not yet placed. The caller's side follows the
 * cursor to learn how much has been heard. The two sides meet in the atomic m_data_frames and
 * m_data_end, which tell where real sound stops and padding begins.
 */
#include "platform/ffmpeg/movie_sound.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace platform::ffmpeg {
namespace {

// Consecutive decoder errors after which the sound is taken as ended.
constexpr int kMaxErrors = 64;

// Packed sample formats only, so the converter writes interleaved channels into one plane. Other
// depths, such as 24 bits, give -1 and make Open fail.
int OutputFormat(uint16_t bits) {
  switch (bits) {
    case 8:
      return AV_SAMPLE_FMT_U8;
    case 16:
      return AV_SAMPLE_FMT_S16;
    case 32:
      return AV_SAMPLE_FMT_S32;
    default:
      return -1;
  }
}

// A key for noticing that the input layout changed: native stereo, mask 3, gives 0x200000003. The
// mask shares a union with other data, so it is read only for the native order.
uint64_t LayoutHash(const AVChannelLayout& layout) {
  return (uint64_t{static_cast<uint32_t>(layout.nb_channels)} << 32) ^
         (layout.order == AV_CHANNEL_ORDER_NATIVE ? layout.u.mask : 0x9E3779B97F4A7C15ull);
}

}  // namespace

std::unique_ptr<MovieSound> MovieSound::Open(std::unique_ptr<MovieByteStream> stream,
                                             const std::string& demuxer, SoundDevice& device,
                                             uint32_t timeout_ms, std::string* error) {
  if (!device.is_open()) {
    if (error) *error = "no sound device";
    return nullptr;
  }
  std::unique_ptr<MovieSound> s(new MovieSound(device));
  s->m_format = device.master();
  s->m_format.tag = 1;
  s->m_out_format = OutputFormat(s->m_format.bits);
  if (s->m_out_format < 0 || s->m_format.channels < 1 || s->m_format.channels > 2) {
    if (error) *error = "the master format is not one movies play in";
    return nullptr;
  }
  s->m_demux = Demux::Open(std::move(stream), demuxer, timeout_ms, &s->m_stop, error);
  if (!s->m_demux) return nullptr;
  s->m_stream = s->m_demux->FindStream(AVMEDIA_TYPE_AUDIO);
  if (s->m_stream < 0) {
    if (error) *error = "no audio stream";
    return nullptr;
  }
  s->m_demux->KeepOnly(s->m_stream);
  s->m_decoder = OpenDecoder(s->m_demux->format()->streams[s->m_stream], 1, error);
  if (!s->m_decoder) return nullptr;
  s->m_packet.reset(av_packet_alloc());
  s->m_frame.reset(av_frame_alloc());

  // A quarter of a second per segment, in whole frames.
  const uint32_t align = s->m_format.block_align();
  // At 44100 Hz with 4-byte frames this is 11025 * 4 = 44100 bytes, and the ring is four times
  // that. Whole frames keep a sample from being split between segments.
  s->m_segment_bytes = std::max<uint32_t>(s->m_format.rate / 4, 1) * align;
  s->m_buffer = device.CreateBuffer(s->m_format, s->m_segment_bytes * kSegments,
                                    sound_caps::kCtrlVolume | sound_caps::kCtrlPositionNotify);
  if (!s->m_buffer) {
    if (error) *error = "no sound buffer";
    return nullptr;
  }
  SoundSync& sync = device.sync();
  std::array<SoundNotification, kSegments> marks;
  for (int i = 0; i < kSegments; ++i) {
    s->m_events[i] = std::make_unique<SoundEvent>(sync, false);
    // One mark on the first byte of each segment: 0, 44100, 88200 and 132300 in that format.
    marks[i] = {static_cast<uint32_t>(i) * s->m_segment_bytes, s->m_events[i].get()};
  }
  s->m_stop_event = std::make_unique<SoundEvent>(sync, false);
  if (!s->m_buffer->SetNotificationPositions(marks)) {
    if (error) *error = "no sound notifications";
    return nullptr;
  }
  // The whole ring is filled before the sound starts.
  for (int i = 0; i < kSegments; ++i) s->FillSegment(i);
  // With the ring full, segment 0 is the first that may be overwritten, once play has moved into
  // segment 1.
  s->m_next_fill = 0;
  return s;
}

// Stop joins the feeder, which uses the buffer and the resampler. The buffer then goes before the
// events, because its notification marks point at them.
MovieSound::~MovieSound() {
  Stop();
  m_buffer.reset();
  if (m_swr) swr_free(&m_swr);
}

// Takes effect once. The feeder is counted in the SoundSync before its thread exists, so there is
// no moment when it runs uncounted, and it signs off as its last act.
bool MovieSound::Start() {
  if (m_started) return true;
  m_started = true;
  m_device.sync().begin_thread();
  m_thread_begun = true;
  m_thread = std::thread([this] {
    FeedLoop();
    m_device.sync().end_thread();
  });
  m_buffer->SetVolume(m_volume);
  return m_buffer->Play(true);
}

// The flag comes before the event, so the woken feeder finds it set; it also makes demuxer reads
// give up. The null checks matter when Open fails halfway and the destructor calls this.
void MovieSound::Stop() {
  m_stop.store(true);
  if (m_stop_event) m_stop_event->set();
  if (m_thread.joinable()) m_thread.join();
  if (m_buffer) m_buffer->Stop();
}

void MovieSound::SetVolume(int32_t hundredths_db) {
  m_volume = std::clamp(hundredths_db, -10000, 0);
  if (m_buffer) m_buffer->SetVolume(m_volume);
}

// Adds the distance the cursor moved since the last call, across the ring's end too: from 170000
// to 4000 in a ring of 176400 is 10400 bytes, or 2600 frames of 4 bytes. Full turns cannot be
// seen, so calls must come less than one ring length apart, and from one thread, as the totals
// have no lock.
uint64_t MovieSound::PlayedFrames() {
  if (m_started && !m_finished) {
    uint32_t play = 0, write = 0;
    if (m_buffer->GetCurrentPosition(play, write)) {
      const uint32_t size = m_buffer->size();
      m_played_bytes += (play + size - m_last_cursor) % size;
      m_last_cursor = play;
    }
  }
  return m_played_bytes / m_format.block_align();
}

// The end flag is tested before the frame count because the feeder publishes them in the opposite
// order; once the flag is seen, the count is final. The result latches and the buffer is stopped,
// or it would go on looping.
bool MovieSound::Finished() {
  if (m_finished) return true;
  if (!m_started || !m_data_end.load()) return false;
  if (PlayedFrames() < m_data_frames.load()) return false;
  m_finished = true;
  m_buffer->Stop();
  return true;
}

void MovieSound::FeedLoop() {
  std::array<SoundEvent*, kSegments + 1> waits;
  for (int i = 0; i < kSegments; ++i) waits[i] = m_events[i].get();
  waits[kSegments] = m_stop_event.get();
  while (!m_stop.load()) {
    const int signalled = m_device.sync().wait_any(waits);
    if (signalled == kSegments || m_stop.load()) break;
    // Every segment behind the one now playing gets the next sound.
    uint32_t play = 0, write = 0;
    if (!m_buffer->GetCurrentPosition(play, write)) continue;
    const int playing = static_cast<int>(play / m_segment_bytes) % kSegments;
    // Refills up to, but not into, the segment being played. If play is in segment 3 and 1 is
    // next, both 1 and 2 are filled, so marks passed during a slow decode are caught up.
    while (m_next_fill != playing) {
      FillSegment(m_next_fill);
      m_next_fill = (m_next_fill + 1) % kSegments;
    }
  }
}

void MovieSound::FillSegment(int segment) {
  SoundBuffer::Regions regions;
  if (!m_buffer->Lock(static_cast<uint32_t>(segment) * m_segment_bytes, m_segment_bytes, regions)) {
    return;
  }
  Produce(regions.first, regions.first_size);
  if (regions.second) Produce(regions.second, regions.second_size);
  m_buffer->Unlock();
}

// Fills exactly `bytes`, from left-over converted sound first, then from newly decoded sound, then
// with silence. What does not fit stays in m_pending for the next region.
void MovieSound::Produce(uint8_t* out, uint32_t bytes) {
  const uint32_t align = m_format.block_align();
  uint64_t data = 0;
  while (bytes > 0) {
    if (m_pending_pos < m_pending.size()) {
      const uint32_t n =
          static_cast<uint32_t>(std::min<size_t>(bytes, m_pending.size() - m_pending_pos));
      std::memcpy(out, m_pending.data() + m_pending_pos, n);
      m_pending_pos += n;
      out += n;
      bytes -= n;
      data += n;
      continue;
    }
    m_pending.clear();
    m_pending_pos = 0;
    if (!m_data_end.load() && DecodeMore()) continue;
    if (!m_data_end.load()) {
      // The frames placed so far are added before the end flag is raised, so that Finished never
      // sees the flag with a short count. Silence is not counted.
      m_data_frames.fetch_add(data / align);
      data = 0;
      m_data_end.store(true);
    }
    // Unsigned 8-bit samples rest at 128, signed ones at 0.
    std::memset(out, m_format.bits == 8 ? 128 : 0, bytes);
    bytes = 0;
  }
  m_data_frames.fetch_add(data / align);
}

// True means m_pending has bytes. False means no more sound will come, whether through the end, a
// stop, too many errors or a failed conversion, and Produce then pads with silence.
bool MovieSound::DecodeMore() {
  AVCodecContext* dec = m_decoder.get();
  while (!m_stop.load()) {
    const int r = avcodec_receive_frame(dec, m_frame.get());
    if (r == 0) {
      m_errors = 0;
      const bool ok = Convert(m_frame.get());
      av_frame_unref(m_frame.get());
      if (!ok) return false;
      // The resampler may keep a short frame's samples to itself, so decoding goes on until some
      // output appears.
      if (!m_pending.empty()) return true;
      continue;
    }
    if (r == AVERROR_EOF) break;
    if (r != AVERROR(EAGAIN)) {
      if (++m_errors > kMaxErrors) break;
      continue;
    }
    if (m_input_done) break;
    const int read = av_read_frame(m_demux->format(), m_packet.get());
    if (read < 0) {
      m_input_done = true;
      avcodec_send_packet(dec, nullptr);
      continue;
    }
    if (m_packet->stream_index == m_stream) {
      const int sent = avcodec_send_packet(dec, m_packet.get());
      if (sent < 0 && sent != AVERROR(EAGAIN) && ++m_errors > kMaxErrors) {
        av_packet_unref(m_packet.get());
        break;
      }
    }
    av_packet_unref(m_packet.get());
  }
  // The resampler's last samples.
  if (m_swr && !m_decoder_done) {
    // Makes the flush happen once; later calls fall through to false.
    m_decoder_done = true;
    Convert(nullptr);
    return !m_pending.empty();
  }
  return false;
}

// Appends the frame, converted, to m_pending; null drains what the resampler still holds. The
// resampler is built on the first frame and again whenever rate, sample format or layout changes
// mid-stream.
bool MovieSound::Convert(const AVFrame* frame) {
  if (frame) {
    const uint64_t hash = LayoutHash(frame->ch_layout);
    if (!m_swr || frame->sample_rate != m_swr_rate || frame->format != m_swr_format ||
        hash != m_swr_layout_hash) {
      if (frame->sample_rate <= 0 || frame->ch_layout.nb_channels <= 0) return true;  // skip it
      if (m_swr) swr_free(&m_swr);
      AVChannelLayout out_layout;
      av_channel_layout_default(&out_layout, m_format.channels);
      // Zeroed because av_channel_layout_copy first releases whatever the destination holds.
      AVChannelLayout in_layout{};
      if (av_channel_layout_copy(&in_layout, &frame->ch_layout) < 0) return false;
      const int r = swr_alloc_set_opts2(
          &m_swr, &out_layout, static_cast<AVSampleFormat>(m_out_format),
          static_cast<int>(m_format.rate), &in_layout, static_cast<AVSampleFormat>(frame->format),
          frame->sample_rate, 0, nullptr);
      av_channel_layout_uninit(&out_layout);
      av_channel_layout_uninit(&in_layout);
      if (r < 0 || swr_init(m_swr) < 0) {
        if (m_swr) swr_free(&m_swr);
        return false;
      }
      m_swr_rate = frame->sample_rate;
      m_swr_format = frame->format;
      m_swr_layout_hash = hash;
    }
  }
  if (!m_swr) return true;
  const int in_samples = frame ? frame->nb_samples : 0;
  // An upper bound that includes samples held back earlier. The vector grows by it and is then cut
  // to the real result: with 4-byte frames, a capacity of 1040 and 1024 samples produced, it grows
  // by 4160 bytes and keeps 4096. An error keeps none.
  const int capacity = swr_get_out_samples(m_swr, in_samples);
  if (capacity <= 0) return true;
  const uint32_t align = m_format.block_align();
  const size_t start = m_pending.size();
  m_pending.resize(start + size_t(capacity) * align);
  uint8_t* out[1] = {m_pending.data() + start};
  const int got =
      swr_convert(m_swr, out, capacity,
                  frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, in_samples);
  m_pending.resize(start + size_t(std::max(got, 0)) * align);
  return got >= 0;
}

}  // namespace platform::ffmpeg
