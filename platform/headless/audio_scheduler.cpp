/*
 * Turns manual engine time into mixed sound and can record it as a WAV file. start attaches a
 * device and fills the time before it with silence; AdvanceTo mixes in short steps and lets the
 * sound threads run between them; Finish pads to the end time and rewrites the header with the
 * real length. Positions count in frames of the first format opened, and mixed and silent frames
 * alike pass through write_frames.
 */
#include "platform/headless/audio_scheduler.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace platform::headless {
namespace {

constexpr uint32_t kMaxStep = 4096;  // frames mixed per render at most

// Widens before multiplying, so long times do not overflow 32 bits, and rounds down: 10 ms at
// 22050 Hz is 220 frames, not 220.5.
uint64_t frame_of(uint32_t ms, uint32_t rate) { return uint64_t{ms} * rate / 1000; }

void put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void put32(std::vector<uint8_t>& v, uint32_t x) {
  put16(v, x & 0xFFFF);
  put16(v, x >> 16);
}

}  // namespace

std::vector<uint8_t> wav_header(const SoundFormat& format, uint32_t data_bytes) {
  std::vector<uint8_t> h;
  h.insert(h.end(), {'R', 'I', 'F', 'F'});
  // 36 is what lies between this field and the samples: 4 bytes of WAVE, 24 of the fmt chunk and 8
  // that head the data chunk.
  put32(h, 36 + data_bytes);
  h.insert(h.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(h, 16);
  put16(h, format.tag);
  put16(h, format.channels);
  put32(h, format.rate);
  put32(h, format.bytes_per_second());
  put16(h, format.block_align());
  put16(h, format.bits);
  h.insert(h.end(), {'d', 'a', 't', 'a'});
  put32(h, data_bytes);
  return h;
}

AudioScheduler::AudioScheduler() : m_sync(nullptr) {}

AudioScheduler::~AudioScheduler() {
  if (m_file) std::fclose(m_file);
}

bool AudioScheduler::start(SoundDevice& device, const SoundFormat& format, std::string*) {
  if (m_have_format && (format.rate != m_format.rate || format.block_align() != m_format.block_align())) {
    // A second opening in another format keeps the recording's first format:
    // that time is mixed but not recorded.
    m_record_path.clear();
  }
  m_device = &device;
  device.set_chunk_frames(std::max<uint32_t>(format.rate / 100, 1));
  if (!m_have_format) {
    m_format = format;
    m_have_format = true;
  }
  // Output frames count from engine time 0.
  const uint64_t now = frame_of(m_time, m_format.rate);
  // A device first opened at 500 ms with 22050 Hz is preceded by 11025 silent frames, so frame
  // numbers keep matching engine time.
  if (now > m_out_frame) write_silence(now - m_out_frame);
  m_out_frame = std::max(m_out_frame, now);
  return true;
}

void AudioScheduler::stop() { m_device = nullptr; }

bool AudioScheduler::settle() { return m_sync.wait_idle(m_settle_limit); }

bool AudioScheduler::AdvanceTo(uint32_t ms) {
  if (static_cast<int32_t>(ms - m_time) < 0) return true;  // time never goes back
  m_time = ms;
  if (!m_device) return true;
  const uint32_t rate = m_format.rate;
  const uint32_t align = m_format.block_align();
  const uint64_t target = frame_of(ms, rate);
  if (!settle()) return false;
  while (true) {
    // Comes before the target test, so events due exactly at the target frame are handled in this
    // call.
    if (m_device->FireDue() && !settle()) return false;
    if (m_out_frame >= target) break;
    uint64_t n = std::min<uint64_t>(target - m_out_frame, kMaxStep);
    // Every thread waits now, so the earliest deadline is known and nothing
    // else wakes before it.
    const uint32_t deadline = m_sync.next_deadline();
    uint64_t at = UINT64_MAX;
    if (deadline != SoundSync::kNoDeadline) {
      // Rounds up, unlike frame_of, so that the clock has reached the deadline at that frame: 10
      // ms at 22050 Hz gives frame 221, which converts back to 10 ms, while frame 220 would give
      // 9.
      at = (uint64_t{deadline} * rate + 999) / 1000;
      // Mixing towards a deadline already reached would need a step of zero or an underflowed
      // length. Instead the clock moves to it, its thread runs and the loop asks for the next one.
      if (at <= m_out_frame) {
        m_sync.set_time(deadline);
        if (!settle()) return false;
        continue;
      }
      n = std::min(n, at - m_out_frame);
    }
    n = m_device->FramesToNextEvent(static_cast<uint32_t>(n));
    m_mix.resize(n * align);
    m_device->Render(m_mix.data(), static_cast<uint32_t>(n));
    write_frames(m_mix.data(), n);
    m_out_frame += n;
    m_sync.set_time(static_cast<uint32_t>(m_out_frame * 1000 / rate));
    // A deadline reached by this step: its thread runs before anything more is mixed.
    if (m_out_frame >= at && !settle()) return false;
  }
  // Whole frames may fall short of ms: 220 frames at 22050 Hz convert to 9 ms, so the clock is
  // brought to 10 here and threads due then run before the return.
  m_sync.set_time(ms);
  return settle();
}

void AudioScheduler::write_frames(const uint8_t* data, uint64_t frames) {
  if (m_capture && data) m_capture->insert(m_capture->end(), data, data + frames * m_format.block_align());
  if (m_record_path.empty() || m_write_failed) return;
  if (!m_file) {
    m_file = std::fopen(m_record_path.c_str(), "wb");
    const std::vector<uint8_t> header = wav_header(m_format, 0);
    if (!m_file || std::fwrite(header.data(), 1, header.size(), m_file) != header.size()) {
      m_write_failed = true;
      return;
    }
  }
  const size_t bytes = frames * m_format.block_align();
  // A call with no frames only opens the file (fwrite takes no null buffer).
  if (bytes > 0 && (data == nullptr || std::fwrite(data, 1, bytes, m_file) != bytes)) m_write_failed = true;
  m_recorded_frames += frames;
}

void AudioScheduler::write_silence(uint64_t frames) {
  // Unsigned 8-bit samples are silent at 128, not 0. One buffer is reused: 10000 frames go out as
  // 4096, 4096 and 1808.
  std::vector<uint8_t> silence(std::min<uint64_t>(frames, kMaxStep) * m_format.block_align(),
                               m_format.bits == 8 ? 128 : 0);
  while (frames > 0) {
    const uint64_t n = std::min<uint64_t>(frames, kMaxStep);
    write_frames(silence.data(), n);
    frames -= n;
  }
}

bool AudioScheduler::Finish(uint32_t ms, std::string* error) {
  const bool settled = AdvanceTo(ms);
  if (!m_have_format) {
    m_format = SoundFormat{};
    m_have_format = true;
  }
  // Uses m_time rather than ms, because AdvanceTo ignores an earlier ms. A gap remains when the
  // device is closed or the threads did not settle.
  const uint64_t end = frame_of(m_time, m_format.rate);
  if (end > m_out_frame) {
    write_silence(end - m_out_frame);
    m_out_frame = end;
  }
  if (!settled) {
    if (error) *error = "the sound threads did not settle";
    return false;
  }
  if (m_record_path.empty()) return true;
  if (!m_file && !m_write_failed) write_frames(nullptr, 0);
  const uint64_t bytes = m_recorded_frames * m_format.block_align();
  // The header stores 36 + bytes in 32 bits, so 4294967259 data bytes are the most it can
  // describe.
  if (m_write_failed || bytes > 0xFFFFFFFFull - 36) {
    if (error) *error = "cannot write " + m_record_path;
    return false;
  }
  const std::vector<uint8_t> header = wav_header(m_format, static_cast<uint32_t>(bytes));
  const bool ok = std::fseek(m_file, 0, SEEK_SET) == 0 &&
                  std::fwrite(header.data(), 1, header.size(), m_file) == header.size() &&
                  std::fclose(m_file) == 0;
  m_file = nullptr;
  if (!ok && error) *error = "cannot write " + m_record_path;
  return ok;
}

}  // namespace platform::headless
