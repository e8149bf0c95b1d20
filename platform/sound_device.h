#pragma once
// The sound device: a software mixer over secondary buffers, the stand-in for
// the system's sound interface that the engine's players are written against.
//
//   SoundSync    events and timed waits of the sound threads, on one clock;
//                the headless scheduler can tell when every sound thread waits.
//   SoundBuffer  a secondary buffer: a ring of PCM bytes with lock/unlock,
//                play (looping or once), stop, play and write cursors, volume
//                in hundredths of a decibel, pan and position notifications.
//   SoundDevice  the mixer: sums every playing buffer into the master format.
//   SoundOutput  what pulls the mix: the SDL audio callback or the headless
//                scheduler on the manual clock.
//
// Mixing is integer fixed point. Every buffer's samples become 24-bit values
// (Q23); rates that differ from the device's are resampled by linear
// interpolation on a 32.32 phase carried from call to call; the gain is Q16 and
// applied with one rounding; the sum is clamped once into the output format.
// So one buffer at 0 dB at the device's rate and format comes out unchanged
// (formats up to 24 bits; 32-bit samples keep their top 24 bits).
//
// Locks: a player takes its own lock first, then (inside these calls) the
// device's. The device lock is held only for short copies and the mix itself;
// the output never waits on a player: Lock hands out scratch regions and Unlock
// copies them into the ring under the device lock. Events are set under the
// device lock; SoundSync's lock is the innermost.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace platform {

// A PCM format as the engine speaks it (the RIFF "fmt " fields).
struct SoundFormat {
  uint16_t tag = 1;  // 1: PCM
  uint16_t channels = 2;
  uint32_t rate = 44100;
  uint16_t bits = 16;
  uint32_t block_align() const { return uint32_t{channels} * bits / 8; }
  uint32_t bytes_per_second() const { return block_align() * rate; }
  // PCM, 8-bit unsigned or 16/24/32-bit signed, 1 or 2 channels, 1 Hz to 192 kHz.
  bool is_playable() const;
};

class SoundSync;

// A signal the sound threads wait for (manual or auto reset). Any thread.
class SoundEvent {
 public:
  SoundEvent(SoundSync& sync, bool manual_reset);
  ~SoundEvent();
  SoundEvent(const SoundEvent&) = delete;
  SoundEvent& operator=(const SoundEvent&) = delete;
  void set();
  void reset();
  bool is_set() const;

 private:
  friend class SoundSync;
  SoundSync& m_sync;
  bool m_manual;
  bool m_signalled = false;  // under the sync's lock
};

// The waits of the sound threads, counted on one clock: the engine clock for a
// real output, the scheduler's audio time headless (set_time). A thread that
// waits here is started with begin_thread (by its creator, before it runs) and
// calls end_thread as it leaves, so the scheduler knows when all of them wait.
class SoundSync {
 public:
  static constexpr uint32_t kNoDeadline = 0xFFFFFFFFu;

  // With a clock: time is the clock's. Without: time is what set_time gives.
  explicit SoundSync(const Clock* clock = nullptr);

  uint32_t now_ms() const;
  // Waits until one of `events` is set (answers its index; an auto-reset event
  // is cleared) or the clock reaches `deadline_ms` (answers -1). A deadline of
  // kNoDeadline never comes.
  int wait_any(std::span<SoundEvent* const> events, uint32_t deadline_ms = kNoDeadline);

  void begin_thread();
  void end_thread();

  // Headless: moves audio time on (never back) and wakes the waits it ends.
  void set_time(uint32_t ms);
  // Headless: blocks (up to `limit` of real time) until every begun thread
  // waits with nothing set for it and its deadline ahead. False on time-out.
  bool wait_idle(std::chrono::milliseconds limit);
  // The earliest deadline of a waiting thread, kNoDeadline when none.
  uint32_t next_deadline() const;

 private:
  friend class SoundEvent;
  struct Waiter {
    std::span<SoundEvent* const> events;
    uint32_t deadline;
  };
  bool runnable(const Waiter& w) const;
  bool deadline_passed(uint32_t deadline) const;

  const Clock* m_clock;
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<Waiter*> m_waiters;
  int m_threads = 0;
  uint32_t m_time = 0;  // headless audio time
};

// Status bits of a buffer.
namespace sound_status {
constexpr uint32_t kPlaying = 0x1;
constexpr uint32_t kLost = 0x2;
constexpr uint32_t kLooping = 0x4;
}  // namespace sound_status

// Creation flags of a buffer (the classic capability bits the players pass).
namespace sound_caps {
constexpr uint32_t kCtrlPan = 0x40;
constexpr uint32_t kCtrlVolume = 0x80;
constexpr uint32_t kCtrlPositionNotify = 0x100;
}  // namespace sound_caps

// The notification offset that fires when the buffer stops.
constexpr uint32_t kNotifyOnStop = 0xFFFFFFFFu;

struct SoundNotification {
  uint32_t offset;  // byte offset in the ring, or kNotifyOnStop
  SoundEvent* event;
};

class SoundDevice;
struct MixerState;

class SoundBuffer {
 public:
  // What Lock hands out: up to two regions (the second when the range wraps).
  struct Regions {
    uint8_t* first = nullptr;
    uint32_t first_size = 0;
    uint8_t* second = nullptr;
    uint32_t second_size = 0;
  };

  ~SoundBuffer();
  SoundBuffer(const SoundBuffer&) = delete;
  SoundBuffer& operator=(const SoundBuffer&) = delete;

  const SoundFormat& format() const { return m_format; }
  uint32_t size() const { return m_size; }

  // Regions for `length` bytes from `offset` (wrapping once). They hold the
  // ring's bytes; what is written there lands in the ring at Unlock. One lock at
  // a time. False for a range longer than the ring or while locked.
  bool Lock(uint32_t offset, uint32_t length, Regions& regions);
  bool Unlock();
  bool Play(bool looping);
  bool Stop();
  bool SetCurrentPosition(uint32_t offset);
  // The play cursor and the write cursor (one mix chunk ahead), in bytes.
  bool GetCurrentPosition(uint32_t& play, uint32_t& write) const;
  uint32_t GetStatus() const;
  bool SetVolume(int32_t hundredths_db);  // clamped to -10000..0
  int32_t GetVolume() const;
  bool SetPan(int32_t pan);  // clamped to -10000..10000
  int32_t GetPan() const;
  // Replaces the notification positions. Refused while playing and without the
  // position-notify capability; offsets must lie inside the ring.
  bool SetNotificationPositions(std::span<const SoundNotification> positions);
  bool Restore() { return true; }

 private:
  friend class SoundDevice;
  friend struct MixerState;
  SoundBuffer(std::shared_ptr<MixerState> mixer, const SoundFormat& format, uint32_t bytes,
              uint32_t flags);

  std::shared_ptr<MixerState> m_mixer;
  SoundFormat m_format;
  uint32_t m_size;
  uint32_t m_flags;
  uint32_t m_frames;
  std::vector<uint8_t> m_ring;     // under the device lock
  std::vector<uint8_t> m_scratch;  // the locked range
  bool m_locked = false;
  uint32_t m_lock_offset = 0;
  uint32_t m_lock_length = 0;
  // Mixing state, under the device lock.
  bool m_playing = false;
  bool m_looping = false;
  uint64_t m_pos = 0;    // source frame, counted on from the start (not wrapped)
  uint32_t m_frac = 0;   // fraction of a source frame (32 bits)
  uint64_t m_step = 0;   // source frames per output frame (32.32)
  uint64_t m_notify_from = 0;  // the first source frame whose notifications are still to fire
  int32_t m_volume = 0;
  int32_t m_pan = 0;
  int32_t m_gain[2] = {65536, 65536};  // Q16 per output channel
  std::vector<SoundNotification> m_notify;
  SoundEvent* m_stop_event = nullptr;
};

// The output side: opens what pulls the mix and closes it.
class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  virtual SoundSync& sync() = 0;
  // Starts pulling `device`'s mix in `format`. False (with a reason) when no
  // output can be opened.
  virtual bool start(SoundDevice& device, const SoundFormat& format, std::string* error) = 0;
  virtual void stop() = 0;
};

class SoundDevice {
 public:
  explicit SoundDevice(SoundSync& sync);
  ~SoundDevice();
  SoundDevice(const SoundDevice&) = delete;
  SoundDevice& operator=(const SoundDevice&) = delete;

  // Sets the master format (refused when it is not playable).
  bool Open(const SoundFormat& master);
  void Close();
  bool is_open() const;
  const SoundFormat& master() const { return m_master; }
  SoundSync& sync() { return m_sync; }

  // A new secondary buffer; null when the format is not playable or the size
  // is not a whole number of frames (at least one).
  std::unique_ptr<SoundBuffer> CreateBuffer(const SoundFormat& format, uint32_t bytes,
                                            uint32_t flags);

  // The frames of one mix chunk of the output (the write cursor's lead).
  void set_chunk_frames(uint32_t frames);
  // Test switch: the scalar mixing path instead of the vector one.
  void set_vector_path(bool on);

  // Mixes `frames` output frames into `out` (frames x the master block align
  // bytes), firing the notifications in line. For an output thread.
  void Mix(uint8_t* out, uint32_t frames);

  // The scheduler's road, one step at a time, each under the device lock:
  // fire what is due now (true when anything fired), how many frames can be
  // mixed before the next notification, and mix that many (no more).
  bool FireDue();
  uint32_t FramesToNextEvent(uint32_t limit);
  void Render(uint8_t* out, uint32_t frames);

 private:
  SoundSync& m_sync;
  SoundFormat m_master;
  std::shared_ptr<MixerState> m_state;
};

}  // namespace platform
