#pragma once
// CDirectSound, the base of every player, and CWaveSoundThread, the streaming
// player: one secondary buffer used as a ring of four one-second segments,
// refilled from a staging buffer that its source fills, with loop points,
// fades (counted in steps), volume, a numeric status code and a worker thread.
// CWaveSoundNotify (wave_sound_notify.h) and the Ogg Vorbis and MP3 players
// derive from it.
//
// Threads: the main thread calls every operation; the worker (and the fade
// thread of the notification players) runs the refills and StepFade. Each
// takes the player lock (recursive) around everything that touches the
// buffer, the stream or the fade state; inside it the device takes its own
// lock (player, then device). Shutdown must not be called with the lock held.
//
// Sound times come from the engine clock (GetPlayTime); the worker's waits
// count on the device's SoundSync, which headless is the scheduler's clock.
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "audio/direct_sound.h"
#include "core/base/critical_section.h"
#include "platform/clock.h"
#include "platform/sound_device.h"

namespace audio {

// Status codes a player leaves after an operation.
namespace sound_error {
constexpr int32_t kOk = 0;
constexpr int32_t kNoSource = 1;
constexpr int32_t kNoBuffer = 2;
constexpr int32_t kCreateBuffer = 3;
constexpr int32_t kRestore = 4;
constexpr int32_t kPan = 6;
constexpr int32_t kLock = 7;
constexpr int32_t kPlay = 9;
constexpr int32_t kStop = 10;
constexpr int32_t kFadeVolume = 11;
constexpr int32_t kVolume = 12;
constexpr int32_t kGetFrequency = 13;
constexpr int32_t kSetFrequency = 14;
constexpr int32_t kNotifyInterface = 15;
constexpr int32_t kNotifyPositions = 16;
constexpr int32_t kDuplicate = 17;
constexpr int32_t kThread = 18;
constexpr int32_t kNoChunk = 19;
constexpr int32_t kNotRiff = 20;
constexpr int32_t kNotWave = 21;
constexpr int32_t kWorkerThread = 36;
constexpr int32_t kDecoderInit = 39;
constexpr int32_t kStreamOpen = 40;
}  // namespace sound_error

// Buffer flags every player passes (global focus, volume, pan, software).
constexpr uint32_t kPlayerBufferFlags = 0x80C8;

// The loop record of a "smpl" chunk (and the Vorbis loop comments).
struct SampleLoop {
  uint32_t identifier = 0;
  uint32_t type = 0;
  uint32_t start = 0xFFFFFFFFu;  // -1: no loop points
  uint32_t end = 0;
  uint32_t fraction = 0;
  uint32_t play_count = 0;
};

// The clock GetPlayTime reads (the engine clock). Set by the engine; a null
// clock reads 0.
void SetSoundClock(const platform::Clock* clock);
uint32_t SoundClockNow();

class CDirectSound {
 public:
  virtual ~CDirectSound() = default;
  // The buffer's status bits (status 0); without a buffer status 2 and 0.
  virtual uint32_t GetStatus();
  virtual void ThreadMain() = 0;

  int32_t GetStatusCode() const { return m_status.load(); }
  // The buffer's own volume, as the mixer applies it (0 without a buffer).
  int32_t GetBufferVolume() const { return m_buffer ? m_buffer->GetVolume() : 0; }

 protected:
  // Every player's worker runs here: ThreadMain, then the thread leaves the sync.
  static void SoundThreadProc(CDirectSound* player, platform::SoundSync* sync);

  std::unique_ptr<platform::SoundBuffer> m_buffer;
  int32_t m_hresult = 0;
  // Set by the worker too (a stop at the end), read by the main thread.
  std::atomic<int32_t> m_status{0};
};

class CWaveSoundThread : public CDirectSound {
 public:
  CWaveSoundThread();
  ~CWaveSoundThread() override;

  void ThreadMain() override;
  virtual bool Start(const WaveFormat& format, uint32_t staging_size);
  virtual void Shutdown();
  virtual bool OpenSource(bool loop_flag, FileHandle handle, uint32_t data_offset,
                          uint32_t data_size, uint32_t loop_start_sample,
                          uint32_t loop_end_sample);
  // Parses a RIFF/WAVE file at the handle's position. `entry_size` bounds the
  // parse and the data (the entry the channel opened); 0: up to the file's end.
  virtual bool SetSource(bool loop_flag, FileHandle handle, uint64_t entry_size = 0);
  virtual bool Play();
  virtual bool PlayBuffer();
  virtual bool Prefill();
  virtual bool Stop();
  virtual bool Fade(uint32_t duration, int32_t target, uint8_t stop_after);
  virtual bool FinishFade();
  virtual bool SetVolume(int32_t volume);
  virtual bool SetPan(int32_t pan);
  virtual bool SetFrequency(uint32_t hz);
  virtual bool GetFrequency(uint32_t* hz);
  virtual bool IsLooping();
  virtual int32_t GetVolume();
  virtual int32_t GetFadeState();
  virtual uint32_t GetPlayTime();
  virtual int32_t GetLength();
  virtual void SetName(const std::string& name);
  virtual bool CreateBuffer(const WaveFormat& format, uint32_t flags);
  virtual bool InitNotify();
  virtual void ReleaseBuffer();
  virtual void ReleaseAll();
  virtual int32_t ReadPcm(uint8_t* destination, uint32_t length);
  virtual bool StopBuffer();
  virtual bool RestoreBuffer();
  virtual void Update();
  virtual bool StepFade();
  virtual void FillSilence(uint8_t* destination, uint32_t length);

  const WaveFormat& format() const { return m_format; }
  bool has_buffer() {
    std::scoped_lock lock(m_lock);
    return m_buffer != nullptr;
  }

 protected:
  // The open device's sync (what Start gives the threads and events); null
  // when no device is open.
  platform::SoundSync* Sync() const;
  // Starts a thread that runs `body` and is counted by the sync.
  bool StartThread(std::thread& thread, void (*body)(CWaveSoundThread*));
  // Writes ReadPcm's bytes into both regions of a lock; answers the end offset
  // within the whole locked range, or -1.
  int32_t ReadInto(const platform::SoundBuffer::Regions& regions);
  // Sets the loop range when the points lie inside the data, start < end.
  void SetLoopRange(bool loop_flag, uint32_t data_size, uint32_t loop_start_sample,
                    uint32_t loop_end_sample);

  std::thread m_thread;
  CCriticalSection m_lock;
  std::unique_ptr<platform::SoundEvent> m_stop_event;
  platform::SoundSync* m_sync = nullptr;  // the sync the events and threads belong to
  WaveFormat m_format;
  SampleLoop m_loop;
  int32_t m_volume = 0;
  int32_t m_next_segment = 0;
  int32_t m_end_state = 0;
  bool m_end_known = false;
  uint32_t m_end_position = 0;
  uint32_t m_previous_play = 0;
  int64_t m_loop_start = -1;
  int64_t m_loop_end = 0;
  uint64_t m_countdown = 0;
  bool m_looping = false;
  int32_t m_fade_state = 0;
  uint8_t m_stop_after = 1;
  uint32_t m_fade_duration = 0;
  int32_t m_fade_target = 0;
  int32_t m_fade_volume = 0;
  int32_t m_fade_step = 0;
  // A fade whose whole-step size is 0 moves by this fraction (Q16 hundredths
  // of a decibel) per step instead, so a long, shallow fade still arrives.
  int64_t m_fade_fine_step = 0;
  int64_t m_fade_fine_volume = 0;
  SoundSourceFile m_file;
  uint64_t m_data_start = 0;
  uint64_t m_read_position = 0;
  uint8_t* m_staging = nullptr;
  uint32_t m_staging_size = 0;
  uint32_t m_staged = 0;
  uint32_t m_staged_offset = 0;
  std::vector<uint8_t> m_staging_allocation;
  uint32_t m_start_tick = 0;
  bool m_started = false;
  int32_t m_length = 0;
};

// The "smpl"-aware RIFF/WAVE parse: the format, the data range (clamped to the
// entry) and the first loop. Reads through `file` from its position, at most
// `entry_size` bytes (0: to the file's end). Sets `status` (0, 19, 20 or 21).
bool ParseWaveFile(SoundSourceFile& file, uint64_t entry_size, WaveFormat& format,
                   uint64_t& data_offset, uint64_t& data_size, SampleLoop& loop,
                   int32_t& status);

}  // namespace audio
