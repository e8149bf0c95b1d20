/*
 * Streams a sound from a file through a circular buffer of four one-second segments. SetSource
 * parses the header and OpenSource makes the buffer and attaches the file; Play fills three
 * segments and starts the buffer, and the worker thread then refills segments, steps the fade and
 * stops at the end of the sound. Start has to come before a sound is opened, since it provides the
 * staging memory and the thread, and Shutdown ends both. The controls and the worker share the
 * buffer, file and fade state under m_lock.
 */
#include "audio/wave_sound_thread.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "core/app/vuma_win_app.h"

namespace audio {
namespace {

// Atomic because it may be replaced while other threads read the time; null selects GetTickTime.
std::atomic<const platform::Clock*> g_sound_clock{nullptr};

constexpr uint32_t kPollMs = 50;

}  // namespace

void SetSoundClock(const platform::Clock* clock) { g_sound_clock.store(clock); }

uint32_t SoundClockNow() {
  const platform::Clock* clock = g_sound_clock.load();
  return clock ? clock->now_ms() : GetTickTime();
}

// ---- CDirectSound ----

uint32_t CDirectSound::GetStatus() {
  // The 0 returned here has no playing bit, so callers can test the status without checking for a
  // buffer first.
  if (!m_buffer) {
    m_status = sound_error::kNoBuffer;
    return 0;
  }
  m_status = sound_error::kOk;
  return m_buffer->GetStatus();
}

void CDirectSound::SoundThreadProc(CDirectSound* player, platform::SoundSync* sync) {
  player->ThreadMain();
  sync->end_thread();
}

// ---- CWaveSoundThread ----

CWaveSoundThread::CWaveSoundThread() = default;

CWaveSoundThread::~CWaveSoundThread() {
  // A player is shut down by its owner; this only makes sure no thread is left.
  if (m_thread.joinable()) {
    // Destroying a joinable std::thread would end the process. Members of a derived class are
    // already gone at this point, so the owner's Shutdown has to be the normal way to end the
    // thread.
    if (m_stop_event) m_stop_event->set();
    m_thread.join();
  }
}

platform::SoundSync* CWaveSoundThread::Sync() const {
  platform::SoundDevice* device = GetDirectSound();
  return device ? &device->sync() : nullptr;
}

// The thread is registered with the sync object before it exists, so it is counted from its first
// instruction. Each begin_thread is matched by one end_thread, made by the thread itself or by the
// catch when creation fails.
bool CWaveSoundThread::StartThread(std::thread& thread, void (*body)(CWaveSoundThread*)) {
  platform::SoundSync* sync = m_sync;
  if (!sync) return false;
  sync->begin_thread();
  try {
    // The sync pointer is captured by value, so the closing end_thread does not read the player's
    // m_sync.
    thread = std::thread([this, sync, body] {
      body(this);
      sync->end_thread();
    });
  } catch (const std::system_error&) {
    sync->end_thread();
    return false;
  }
  return true;
}

void CWaveSoundThread::ThreadMain() {
  platform::SoundEvent* events[] = {m_stop_event.get()};
  uint32_t deadline = m_sync->now_ms() + kPollMs;
  // Index 0 is the stop event, so any other result means the deadline passed and a poll is due.
  while (m_sync->wait_any(events, deadline) != 0) {
    // Advancing from the old deadline, not from the current time, keeps the passes at 50, 100, 150
    // ms and so on, whatever time each Update takes.
    deadline += kPollMs;
    // Taken after the wait and dropped before the next one, so the controls can get in between
    // passes.
    std::scoped_lock lock(m_lock);
    Update();
  }
}

bool CWaveSoundThread::Start(const WaveFormat&, uint32_t staging_size) {
  m_sync = Sync();
  if (!m_sync) {
    m_status = sound_error::kThread;
    return false;
  }
  m_staging_allocation.assign(staging_size, 0);
  if (!InitNotify()) return false;
  // The event has to exist before the thread, because ThreadMain takes its pointer once at the
  // start.
  m_stop_event = std::make_unique<platform::SoundEvent>(*m_sync, true);
  if (!StartThread(m_thread, [](CWaveSoundThread* p) { p->ThreadMain(); })) {
    // Shutdown goes through Stop, which sets kNoBuffer when no sound is open; the thread error is
    // therefore stored after it.
    Shutdown();
    m_status = sound_error::kThread;
    return false;
  }
  m_status = sound_error::kOk;
  return true;
}

// May be called again, or after a failed Start: a thread that is not joinable is skipped. The join
// happens without m_lock, because the worker may be waiting for that lock to finish its pass and
// would otherwise never end.
void CWaveSoundThread::Shutdown() {
  Stop();
  if (m_thread.joinable()) {
    m_stop_event->set();
    m_thread.join();
  }
  m_stop_event.reset();
  ReleaseAll();
  m_staging_allocation.clear();
  m_staging_allocation.shrink_to_fit();
  m_staging = nullptr;
  m_staging_size = 0;
}

// Turns loop points in samples into byte offsets from the start of the data, the end being
// exclusive. With a block align of 4, samples 1000 to 45100 become bytes 4000 to 180400, accepted
// if the data has at least 180400 bytes. Accepted points make the sound loop even when loop_flag
// is false.
void CWaveSoundThread::SetLoopRange(bool loop_flag, uint32_t data_size, uint32_t loop_start_sample,
                                    uint32_t loop_end_sample) {
  const uint64_t align = m_format.block_align;
  const uint64_t start = uint64_t{loop_start_sample} * align;
  const uint64_t end = uint64_t{loop_end_sample} * align;
  // Loop points outside the data, or an empty range, would stall the refill or
  // read past the sound: such points are ignored.
  if (loop_start_sample != 0xFFFFFFFFu && start < end && end <= data_size) {
    m_looping = true;
    m_loop_start = static_cast<int64_t>(start);
    m_loop_end = static_cast<int64_t>(end);
    return;
  }
  m_loop.start = 0xFFFFFFFFu;
  m_looping = loop_flag;
  // A start of -1 marks a sound that plays once; ReadPcm tests its sign to choose between wrapping
  // and ending.
  m_loop_start = loop_flag ? 0 : -1;
  m_loop_end = data_size;
}

bool CWaveSoundThread::OpenSource(bool loop_flag, FileHandle handle, uint32_t data_offset,
                                  uint32_t data_size, uint32_t loop_start_sample,
                                  uint32_t loop_end_sample) {
  if (handle == kNullFileHandle) {
    m_status = sound_error::kNoSource;
    return false;
  }
  Stop();
  std::scoped_lock lock(m_lock);
  // The zero checks need the recomputed fields. The byte rate in particular is a divisor in the
  // length below and in Update.
  m_format.Recompute();
  if (m_format.channels == 0 || m_format.bits_per_sample == 0 || m_format.samples_per_sec == 0 ||
      m_format.avg_bytes_per_sec == 0) {
    m_status = sound_error::kCreateBuffer;
    return false;
  }
  // A sound whose buffer cannot be made fails alone: the player keeps its
  // threads for the next sound.
  if (!CreateBuffer(m_format, kPlayerBufferFlags)) return false;
  SetLoopRange(loop_flag, data_size, loop_start_sample, loop_end_sample);
  m_data_start = data_offset;
  m_read_position = 0;
  m_staging = m_staging_allocation.data();
  m_staging_size = static_cast<uint32_t>(m_staging_allocation.size());
  m_staged = 0;
  m_staged_offset = 0;
  m_countdown = 0;
  // At 176400 bytes a second, 441000 bytes of data give 2500 ms.
  m_length = static_cast<int32_t>(static_cast<float>(data_size) /
                                  static_cast<float>(m_format.avg_bytes_per_sec) * 1000.0f);
  FillSilence(m_staging, m_staging_size);
  if (!m_file.Attach(handle)) {
    m_status = sound_error::kDuplicate;
    // Without this, Play would find a buffer that has no file behind it.
    ReleaseBuffer();
    return false;
  }
  m_status = sound_error::kOk;
  return true;
}

bool CWaveSoundThread::SetSource(bool loop_flag, FileHandle handle, uint64_t entry_size) {
  if (handle == kNullFileHandle) {
    m_status = sound_error::kNoSource;
    return false;
  }
  // A separate file object reads the header, so m_file is untouched until the header has been
  // accepted.
  SoundSourceFile probe;
  if (!probe.Attach(handle)) {
    m_status = sound_error::kDuplicate;
    return false;
  }
  WaveFormat format;
  uint64_t data_offset = 0, data_size = 0;
  SampleLoop loop;
  int32_t status = 0;
  // OpenSource takes a 32-bit offset, so a larger one is refused; a larger data size is only cut
  // to the limit.
  if (!ParseWaveFile(probe, entry_size, format, data_offset, data_size, loop, status) ||
      data_offset > 0xFFFFFFFFu) {
    m_status = status ? status : sound_error::kNoChunk;
    return false;
  }
  {
    std::scoped_lock lock(m_lock);
    // OpenSource creates the buffer from m_format, so the format has to be stored before that
    // call.
    m_format = format;
    m_loop = loop;
  }
  return OpenSource(loop_flag, handle, static_cast<uint32_t>(data_offset),
                    static_cast<uint32_t>(std::min<uint64_t>(data_size, 0xFFFFFFFFu)), loop.start,
                    loop.end);
}

// Returns where the sound ends, counted from the start of the first region, or -1. A locked range
// that wraps comes as two regions, and they are read in stream order because each ReadPcm consumes
// the source. An end at 200 in the second region after a first of 1000 bytes is reported as 1200.
int32_t CWaveSoundThread::ReadInto(const platform::SoundBuffer::Regions& regions) {
  int32_t end = ReadPcm(regions.first, regions.first_size);
  if (regions.second) {
    const int32_t second = ReadPcm(regions.second, regions.second_size);
    if (end < 0 && second >= 0) end = second + static_cast<int32_t>(regions.first_size);
  }
  return end;
}

bool CWaveSoundThread::Prefill() {
  std::scoped_lock lock(m_lock);
  if (!m_buffer) {
    m_status = sound_error::kNoBuffer;
    return false;
  }
  if (!m_file.is_open()) {
    m_status = sound_error::kNoSource;
    return false;
  }
  m_file.Seek(m_data_start + m_read_position);
  m_end_state = 0;
  m_end_known = false;
  m_previous_play = 0;
  m_end_position = 0;
  platform::SoundBuffer::Regions regions;
  // Three of the four seconds are filled, so segment 3 is the first that Update has to write.
  if (!m_buffer->Lock(0, 3 * m_format.avg_bytes_per_sec, regions)) {
    m_status = sound_error::kLock;
    return false;
  }
  const int32_t end = ReadInto(regions);
  if (end >= 0 && !m_end_known) {
    m_end_known = true;
    m_end_position = static_cast<uint32_t>(end);
  }
  if (!m_buffer->Unlock()) {
    m_status = sound_error::kLock;
    return false;
  }
  m_next_segment = 3;
  return true;
}

bool CWaveSoundThread::PlayBuffer() {
  std::scoped_lock lock(m_lock);
  if (!m_buffer) {
    m_status = sound_error::kNoBuffer;
    return false;
  }
  m_fade_state = 0;
  m_status = sound_error::kOk;
  // Silent while the position and pan change, then back to the stored volume.
  m_buffer->SetVolume(-10000);
  m_buffer->SetCurrentPosition(0);
  m_buffer->SetPan(0);
  m_buffer->SetVolume(m_volume);
  m_start_tick = SoundClockNow();
  m_started = true;
  // The buffer has to run round past its fourth second whether or not the sound loops; Update
  // stops it when the end is reached.
  if (!m_buffer->Play(true)) {
    m_status = sound_error::kPlay;
    return false;
  }
  return true;
}

bool CWaveSoundThread::Play() { return Prefill() && PlayBuffer(); }

bool CWaveSoundThread::Stop() {
  std::scoped_lock lock(m_lock);
  return StopBuffer();
}

// Sets up state 1 (rising) or 2 (falling) for StepFade; duration counts its calls, one per worker
// pass, so 20 steps take about a second at the 50 ms poll. Only a stop_after of 1 stops the sound;
// on a rising fade any other nonzero value leaves the volume as it is. Returns false, changing no
// fade, when nothing is playing.
bool CWaveSoundThread::Fade(uint32_t duration, int32_t target, uint8_t stop_after) {
  std::scoped_lock lock(m_lock);
  if (!m_buffer) {
    m_status = sound_error::kNoBuffer;
    return false;
  }
  if (!(GetStatus() & platform::sound_status::kPlaying)) return false;
  target = std::clamp(target, -10000, 0);
  m_fade_duration = duration;
  m_fade_target = target;
  m_stop_after = stop_after;
  m_status = sound_error::kOk;
  m_fade_state = 0;
  m_fade_fine_step = 0;
  m_fade_volume = m_buffer->GetVolume();
  const int32_t current = m_fade_volume;
  if (target > current) {
    // A rising fade that is to stop afterwards stops at once.
    if (stop_after == 1) return StopBuffer();
    if (stop_after != 0) return true;
    if (duration == 0) {
      m_fade_volume = m_volume = target;
      m_buffer->SetVolume(target);
      return true;
    }
    m_fade_step = static_cast<int32_t>(static_cast<uint32_t>(target - current) / duration);
    // With more steps than volume units the whole step is 0, so the fade runs in fixed point with
    // 16 fraction bits. From -100 to 0 in 400 steps the fine step is 16384, a quarter unit per
    // pass.
    if (m_fade_step == 0) {
      m_fade_fine_volume = int64_t{current} << 16;
      m_fade_fine_step = (int64_t{target - current} << 16) / duration;
    }
    m_fade_state = 1;
    return true;
  }
  if (target < current) {
    if (duration == 0) {
      // No steps: the target at once, and the stop that ends a falling fade.
      m_fade_volume = m_volume = target;
      m_buffer->SetVolume(target);
      return stop_after == 1 ? StopBuffer() : true;
    }
    m_fade_step = static_cast<int32_t>(static_cast<uint32_t>(current - target) / duration);
    if (m_fade_step == 0) {
      // A falling fade of less than one unit per step that is to stop afterwards stops at once
      // instead.
      if (stop_after == 1) return StopBuffer();
      m_fade_fine_volume = int64_t{current} << 16;
      m_fade_fine_step = (int64_t{current - target} << 16) / duration;
    }
    m_fade_state = 2;
    return true;
  }
  return stop_after == 1 ? StopBuffer() : true;
}

bool CWaveSoundThread::StepFade() {
  if (m_fade_state == 0 || !m_buffer) return true;
  bool done = false;
  if (m_fade_state == 1) {
    if (m_fade_fine_step) {
      m_fade_fine_volume += m_fade_fine_step;
      m_fade_volume = static_cast<int32_t>(m_fade_fine_volume >> 16);
    } else {
      m_fade_volume += m_fade_step;
    }
    done = m_fade_volume >= m_fade_target;
  } else {
    if (m_fade_fine_step) {
      m_fade_fine_volume -= m_fade_fine_step;
      m_fade_volume = static_cast<int32_t>(m_fade_fine_volume >> 16);
    } else {
      m_fade_volume -= m_fade_step;
    }
    done = m_fade_volume <= m_fade_target;
  }
  // The stored volume becomes the target from the first step on, so GetVolume reports it during
  // the fade and the next sound starts there even if this one is cut short.
  m_volume = m_fade_target;
  if (done) {
    // The last step may overshoot: from 0 to -1000 in 300 steps of 3, step 334 reaches -1002 and
    // is set back to -1000.
    m_fade_volume = m_fade_target;
    const bool stop = m_fade_state == 2 && m_stop_after == 1;
    m_fade_state = 0;
    m_buffer->SetVolume(m_fade_volume);
    if (stop) StopBuffer();
    return true;
  }
  m_buffer->SetVolume(m_fade_volume);
  return true;
}

// Jumps to the target of a running fade and carries out its stop; with no fade running it succeeds
// without touching the sound.
bool CWaveSoundThread::FinishFade() {
  std::scoped_lock lock(m_lock);
  if (!m_buffer) {
    m_status = sound_error::kNoBuffer;
    return false;
  }
  m_status = sound_error::kOk;
  if (m_fade_state == 0) return true;
  m_fade_state = 0;
  m_fade_step = 0;
  m_fade_fine_step = 0;
  m_buffer->SetVolume(m_fade_target);
  return m_stop_after == 1 ? StopBuffer() : true;
}

bool CWaveSoundThread::SetVolume(int32_t volume) {
  std::scoped_lock lock(m_lock);
  // Stored before the buffer check, so a volume set between sounds returns false but still applies
  // when the next one starts.
  m_volume = std::clamp(volume, -10000, 0);
  if (!m_buffer) {
    m_status = sound_error::kNoBuffer;
    return false;
  }
  m_status = sound_error::kOk;
  m_buffer->SetVolume(m_volume);
  m_fade_state = 0;
  return true;
}

bool CWaveSoundThread::SetPan(int32_t pan) {
  std::scoped_lock lock(m_lock);
  if (!m_buffer) {
    m_status = sound_error::kNoBuffer;
    return false;
  }
  // Not stored, unlike the volume: PlayBuffer centres each new sound.
  m_buffer->SetPan(std::clamp(pan, -10000, 10000));
  m_status = sound_error::kOk;
  return true;
}

// The buffers have no frequency control.
bool CWaveSoundThread::SetFrequency(uint32_t) {
  std::scoped_lock lock(m_lock);
  m_status = m_buffer ? sound_error::kSetFrequency : sound_error::kNoBuffer;
  return false;
}

bool CWaveSoundThread::GetFrequency(uint32_t*) {
  std::scoped_lock lock(m_lock);
  m_status = m_buffer ? sound_error::kGetFrequency : sound_error::kNoBuffer;
  return false;
}

bool CWaveSoundThread::IsLooping() {
  std::scoped_lock lock(m_lock);
  // True for a sound with accepted loop points even if no loop was asked for, and still set after
  // a stop.
  return m_looping;
}

int32_t CWaveSoundThread::GetVolume() {
  std::scoped_lock lock(m_lock);
  return m_volume;
}

int32_t CWaveSoundThread::GetFadeState() {
  std::scoped_lock lock(m_lock);
  return m_fade_state;
}

uint32_t CWaveSoundThread::GetPlayTime() {
  std::scoped_lock lock(m_lock);
  // A flag beside the tick: a sound started at clock 0 has a play time too.
  return m_started ? SoundClockNow() - m_start_tick : 0;
}

int32_t CWaveSoundThread::GetLength() {
  std::scoped_lock lock(m_lock);
  return m_length;
}

void CWaveSoundThread::SetName(const std::string&) {}

bool CWaveSoundThread::CreateBuffer(const WaveFormat& format, uint32_t flags) {
  ReleaseBuffer();
  platform::SoundDevice* device = GetDirectSound();
  // Four seconds of sound, matching the segment arithmetic in Prefill and Update: 705600 bytes at
  // 176400 a second.
  if (device) m_buffer = device->CreateBuffer(format.ToSound(), 4 * format.avg_bytes_per_sec, flags);
  if (!m_buffer) {
    m_status = sound_error::kCreateBuffer;
    return false;
  }
  m_status = sound_error::kOk;
  return true;
}

bool CWaveSoundThread::InitNotify() {
  m_status = sound_error::kOk;
  return true;
}

void CWaveSoundThread::ReleaseBuffer() { m_buffer.reset(); }

void CWaveSoundThread::ReleaseAll() {
  std::scoped_lock lock(m_lock);
  ReleaseBuffer();
}

// Fills all of destination, with silence after the sound, and returns the offset where the sound
// ends, or -1 if it does not end here. m_countdown holds the source bytes staged but not yet
// delivered; m_end_state is 0 while data remains, 1 once the last of it is staged and 2 once the
// end is reported. With 1000 bytes of staging, a 2500-byte sound read once into 4000 bytes stages
// 1000, 1000 and 500, and returns 2500.
int32_t CWaveSoundThread::ReadPcm(uint8_t* destination, uint32_t length) {
  int32_t result = -1;
  uint32_t delivered = 0;
  while (delivered < length) {
    if (m_staged_offset >= m_staged) {
      // Refill the staging buffer from the source.
      m_staged = 0;
      m_staged_offset = 0;
      const int64_t remaining = std::max<int64_t>(m_loop_end - static_cast<int64_t>(m_read_position), 0);
      // Strictly greater, so a last piece that exactly fills the staging buffer still reaches the
      // branch that wraps or records the end.
      if (remaining > m_staging_size) {
        const uint32_t got = m_file.Read(m_staging, m_staging_size);
        FillSilence(m_staging + got, m_staging_size - got);
        m_read_position += m_staging_size;
        m_countdown += m_staging_size;
      } else if (m_loop_start >= 0) {
        uint32_t filled = 0;
        // A loop shorter than the staging buffer goes round several times: 300 bytes into 1000 are
        // read as 300, 300, 300 and 100.
        while (filled < m_staging_size) {
          const uint32_t want = static_cast<uint32_t>(std::min<int64_t>(
              m_staging_size - filled, m_loop_end - static_cast<int64_t>(m_read_position)));
          const uint32_t got = m_file.Read(m_staging + filled, want);
          filled += got;
          m_read_position += got;
          if (static_cast<int64_t>(m_read_position) >= m_loop_end) {
            m_read_position = static_cast<uint64_t>(m_loop_start);
            // Reads continue from the file's own position, so resetting m_read_position alone
            // would not wrap.
            m_file.Seek(m_data_start + m_read_position);
          } else if (got < want) {
            // The file ended early: silence instead of spinning on it.
            FillSilence(m_staging + filled, m_staging_size - filled);
            break;
          }
        }
      } else if (m_end_state == 0) {
        const uint32_t got = m_file.Read(m_staging, static_cast<uint32_t>(remaining));
        FillSilence(m_staging + got, m_staging_size - got);
        m_countdown += got;
        m_end_state = 1;
        m_read_position = static_cast<uint64_t>(m_loop_end);
      } else {
        FillSilence(m_staging, m_staging_size);
      }
      m_staged = m_staging_size;
      // With no staging memory nothing could ever be delivered, and the loop would not end.
      if (m_staged == 0) {
        FillSilence(destination + delivered, length - delivered);
        return result;
      }
    }
    const uint32_t n = std::min(length - delivered, m_staged - m_staged_offset);
    std::memcpy(destination + delivered, m_staging + m_staged_offset, n);
    if (m_end_state == 1 && m_countdown <= n) {
      result = static_cast<int32_t>(delivered + m_countdown);
      m_countdown = 0;
      m_end_state = 2;
    } else if (m_countdown) {
      m_countdown -= std::min<uint64_t>(m_countdown, n);
    }
    m_staged_offset += n;
    delivered += n;
  }
  return result;
}

// Takes m_lock again although Stop, Fade and the worker already hold it, so the lock has to stay
// recursive. Closing the file means the sound has to be opened again before it can play.
bool CWaveSoundThread::StopBuffer() {
  std::scoped_lock lock(m_lock);
  if (!m_buffer) {
    m_status = sound_error::kNoBuffer;
    return false;
  }
  m_buffer->Stop();
  m_fade_state = 0;
  m_start_tick = 0;
  m_started = false;
  m_file.Close();
  ReleaseBuffer();
  return true;
}

bool CWaveSoundThread::RestoreBuffer() {
  if (!m_buffer || !m_buffer->Restore()) {
    m_status = sound_error::kRestore;
    return false;
  }
  m_status = sound_error::kOk;
  return true;
}

// One worker pass, run with m_lock held. The end check comes before the refill, because StopBuffer
// releases the buffer used below.
void CWaveSoundThread::Update() {
  if (!m_buffer) return;
  const uint32_t status = GetStatus();
  if (!(status & platform::sound_status::kPlaying)) return;
  if ((status & platform::sound_status::kLost) && !RestoreBuffer()) return;
  uint32_t play = 0, write = 0;
  if (!m_buffer->GetCurrentPosition(play, write)) return;
  if (m_end_known) {
    // Tests whether the play position crossed the end since the last pass. If it wrapped, say from
    // 350 to 50 in a buffer of 400, ends from 350 up or up to 50 count as passed. This relies on
    // passes coming much closer together than the four seconds of one round.
    const bool passed = m_previous_play <= play
                            ? (m_previous_play <= m_end_position && m_end_position <= play)
                            : (m_end_position >= m_previous_play || m_end_position <= play);
    if (passed) {
      StopBuffer();
      return;
    }
  }
  m_previous_play = play;
  const uint32_t avg = m_format.avg_bytes_per_sec;
  // The segment just behind the write position is left alone until writing moves on. At the start
  // m_next_segment is 3: with writing in segment 0 the right side is also 3 and nothing happens;
  // in segment 1 it is 0, so segment 3 is filled and 0 is next.
  if (m_next_segment != static_cast<int32_t>((write / avg + 3) % 4)) {
    platform::SoundBuffer::Regions regions;
    if (m_buffer->Lock(m_next_segment * avg, avg, regions)) {
      const int32_t end = ReadInto(regions);
      if (end >= 0 && !m_end_known) {
        m_end_known = true;
        // An end exactly at the close of segment 3 wraps to position 0.
        m_end_position = (m_next_segment * avg + static_cast<uint32_t>(end)) % (4 * avg);
      }
      m_buffer->Unlock();
      // Advances only after a successful lock, so a failed one is tried again on the next pass.
      m_next_segment = (m_next_segment + 1) % 4;
    }
  }
  StepFade();
}

void CWaveSoundThread::FillSilence(uint8_t* destination, uint32_t length) {
  // Unsigned 8-bit silence is 128 (127 would leave a step at both ends of a sound).
  std::memset(destination, m_format.bits_per_sample == 8 ? 128 : 0, length);
}

}  // namespace audio
