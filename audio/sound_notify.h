#pragma once
// What the three notification players (CWaveSoundNotify, COggSoundNotify,
// CMp3SoundNotify) add to their streaming base: instead of polling, the
// buffer signals events when the play cursor reaches each of the four ring
// segments, the end of a sound that does not loop, and the stop; the worker
// waits on those and refills the segment just played. A second thread steps
// fades every 15 ms of the sound clock.
//
// Threads: main (every operation), worker (refills, end handling), fade
// thread (fade steps); each takes the player lock for every change, and holds
// it only between a wake-up and the next wait. The fade time-out is an atomic
// the fade thread reads before it takes the lock.
#include <array>
#include <atomic>
#include <memory>
#include <thread>
#include <type_traits>
#include <vector>

#include "audio/wave_sound_thread.h"

namespace audio {

constexpr uint32_t kFadeStepMs = 15;
constexpr uint32_t kFadeIdle = 0xFFFFFFFFu;

template <class Base>
class SoundNotifyPlayer : public Base {
 public:
  // The owner shuts a player down first; this only ends threads still running.
  ~SoundNotifyPlayer() override {
    StopThreads();
    if (this->m_thread.joinable()) {
      this->m_stop_event->set();
      this->m_thread.join();
    }
  }

  bool Start(const WaveFormat& format, uint32_t staging_size) override {
    if (!Base::Start(format, staging_size)) return false;
    m_fade_step = std::make_unique<platform::SoundEvent>(*this->m_sync, false);
    m_fade_quit = std::make_unique<platform::SoundEvent>(*this->m_sync, true);
    if (!this->StartThread(m_fade_thread, [](CWaveSoundThread* p) {
          static_cast<SoundNotifyPlayer*>(p)->FadeThreadMain();
        })) {
      this->m_status = sound_error::kThread;
      return false;
    }
    return true;
  }

  void Shutdown() override {
    this->Stop();
    StopThreads();
    m_fade_step.reset();
    m_fade_quit.reset();
    Base::Shutdown();
  }

  bool Fade(uint32_t duration, int32_t target, uint8_t stop_after) override {
    const bool result = Base::Fade(duration, target, stop_after);
    std::scoped_lock lock(this->m_lock);
    if (this->m_fade_state != 0 && m_fade_step) {
      m_fade_timeout.store(kFadeStepMs);
      m_fade_step->set();
    }
    return result;
  }

  bool SetVolume(int32_t volume) override {
    std::scoped_lock lock(this->m_lock);
    m_fade_timeout.store(kFadeIdle);
    return Base::SetVolume(volume);
  }

  bool StopBuffer() override {
    std::scoped_lock lock(this->m_lock);
    const bool result = Base::StopBuffer();
    m_fade_timeout.store(kFadeIdle);
    return result;
  }

  bool CreateBuffer(const WaveFormat& format, uint32_t flags) override {
    if (!Base::CreateBuffer(format, flags | platform::sound_caps::kCtrlPositionNotify)) return false;
    return true;
  }

  bool InitNotify() override {
    for (auto& e : m_position) e = std::make_unique<platform::SoundEvent>(*this->m_sync, true);
    m_end = std::make_unique<platform::SoundEvent>(*this->m_sync, true);
    m_stopped = std::make_unique<platform::SoundEvent>(*this->m_sync, true);
    this->m_status = sound_error::kOk;
    return true;
  }

  void ReleaseAll() override {
    Base::ReleaseAll();
    for (auto& e : m_position) e.reset();
    m_end.reset();
    m_stopped.reset();
  }

  // Sets the buffer's notification positions for a sound of `total` bytes.
  bool SetNotify(uint64_t total) {
    std::scoped_lock lock(this->m_lock);
    if (!this->m_buffer) {
      this->m_status = sound_error::kNoBuffer;
      return false;
    }
    ResetEvents();
    const uint32_t avg = this->m_format.avg_bytes_per_sec;
    std::vector<platform::SoundNotification> positions;
    for (uint32_t i = 0; i < 4; ++i) positions.push_back({i * avg, m_position[i].get()});
    if (this->m_loop_start < 0) {
      const uint64_t ring = 4ull * avg;
      uint64_t end = total % ring;
      // An end on a segment start would share its notification.
      if (total % avg == 0) end += this->m_format.block_align;
      m_pass_counter = static_cast<int32_t>(std::min<uint64_t>(total / ring, 0x7FFFFFFF));
      positions.push_back({static_cast<uint32_t>(end % ring), m_end.get()});
    } else {
      m_pass_counter = -1;
    }
    positions.push_back({platform::kNotifyOnStop, m_stopped.get()});
    if (!this->m_buffer->SetNotificationPositions(positions)) {
      this->m_status = sound_error::kNotifyPositions;
      return false;
    }
    this->m_status = sound_error::kOk;
    return true;
  }

  void FillSegment(int32_t segment) {
    const uint32_t avg = this->m_format.avg_bytes_per_sec;
    platform::SoundBuffer::Regions regions;
    if (!this->m_buffer->Lock(static_cast<uint32_t>(segment) * avg, avg, regions)) return;
    this->ReadInto(regions);
    this->m_buffer->Unlock();
  }

  int32_t pass_counter() {
    std::scoped_lock lock(this->m_lock);
    return m_pass_counter;
  }
  uint32_t fade_timeout() const { return m_fade_timeout.load(); }
  // The fade steps run so far (tests).
  uint64_t fade_steps() const { return m_fade_steps.load(); }

 protected:
  // The worker: refills and the end, by the event that fired.
  void ThreadMain() override {
    platform::SoundEvent* events[7] = {m_position[0].get(), m_position[1].get(),
                                       m_position[2].get(), m_position[3].get(),
                                       m_end.get(),         m_stopped.get(),
                                       this->m_stop_event.get()};
    for (;;) {
      const int fired = this->m_sync->wait_any(events);
      std::scoped_lock lock(this->m_lock);
      if (fired >= 0 && fired < 4) {
        if (this->m_buffer && (!kRefillOnlyWhilePlaying ||
                               (this->m_buffer->GetStatus() & platform::sound_status::kPlaying)))
          FillSegment((fired + 3) % 4);
        events[fired]->reset();
      } else if (fired == 4) {
        if (m_pass_counter > 0) {
          m_end->reset();
          --m_pass_counter;
        } else {
          this->StopBuffer();
          ResetEvents();
        }
      } else if (fired == 5) {
        ResetEvents();
      } else {
        this->StopBuffer();
        return;
      }
    }
  }

  // Whether a segment is refilled only while the buffer plays (the decoding
  // players) or whenever the player has a buffer (PCM).
  static constexpr bool kRefillOnlyWhilePlaying = !std::is_same_v<Base, CWaveSoundThread>;

 private:
  void ResetEvents() {
    for (auto& e : m_position)
      if (e) e->reset();
    if (m_end) m_end->reset();
    if (m_stopped) m_stopped->reset();
  }

  void FadeThreadMain() {
    platform::SoundEvent* events[1] = {m_fade_step.get()};
    platform::SoundSync& sync = *this->m_sync;
    uint32_t deadline = platform::SoundSync::kNoDeadline;
    while (!m_fade_quit->is_set()) {
      const uint32_t timeout = m_fade_timeout.load();
      if (timeout == kFadeIdle)
        deadline = platform::SoundSync::kNoDeadline;
      else if (deadline == platform::SoundSync::kNoDeadline)
        deadline = sync.now_ms() + timeout;
      const int fired = sync.wait_any(events, deadline);
      if (m_fade_quit->is_set()) break;
      // Steps keep their cadence: each deadline counts from the last one.
      if (fired < 0)
        deadline += timeout;
      else
        deadline = platform::SoundSync::kNoDeadline;
      std::scoped_lock lock(this->m_lock);
      if (this->m_fade_state == 0) {
        // Nothing left to step: the thread sleeps until the next fade.
        m_fade_timeout.store(kFadeIdle);
        continue;
      }
      this->StepFade();
      m_fade_steps.fetch_add(1);
    }
  }

  void StopThreads() {
    if (m_fade_thread.joinable()) {
      m_fade_quit->set();
      m_fade_step->set();
      m_fade_thread.join();
    }
  }

  std::array<std::unique_ptr<platform::SoundEvent>, 4> m_position;
  std::unique_ptr<platform::SoundEvent> m_end;
  std::unique_ptr<platform::SoundEvent> m_stopped;
  std::unique_ptr<platform::SoundEvent> m_fade_step;
  std::unique_ptr<platform::SoundEvent> m_fade_quit;
  std::thread m_fade_thread;
  int32_t m_pass_counter = -1;
  std::atomic<uint32_t> m_fade_timeout{kFadeIdle};
  std::atomic<uint64_t> m_fade_steps{0};
};

// The PCM wave player the channels create.
class CWaveSoundNotify final : public SoundNotifyPlayer<CWaveSoundThread> {
 public:
  bool OpenSource(bool loop_flag, FileHandle handle, uint32_t data_offset, uint32_t data_size,
                  uint32_t loop_start_sample, uint32_t loop_end_sample) override {
    if (!CWaveSoundThread::OpenSource(loop_flag, handle, data_offset, data_size,
                                      loop_start_sample, loop_end_sample))
      return false;
    return SetNotify(static_cast<uint64_t>(m_loop_end));
  }
};

}  // namespace audio
