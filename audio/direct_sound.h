#pragma once
// The process-wide sound device the players create their buffers on, the
// sound format record, the players' own read handle, and the queue of
// messages that sound threads hand to the main thread.
//
// InitDirectSound is called once by the document's start (through
// CDirectSoundDevice, the application's IAudioDevice); ReleaseDirectSound at
// the end of the game's script flow, after every channel.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "core/app/app_task.h"
#include "core/app/frame_services.h"
#include "core/base/file.h"
#include "platform/message_box.h"
#include "platform/sound_device.h"

namespace audio {

// The "fmt " record of a sound (little-endian fields of the RIFF chunk).
struct WaveFormat {
  uint16_t format_tag = 1;
  uint16_t channels = 0;
  uint32_t samples_per_sec = 0;
  uint32_t avg_bytes_per_sec = 0;
  uint16_t block_align = 0;
  uint16_t bits_per_sample = 0;
  uint16_t extra_size = 0;

  // Block align and bytes per second from channels, bits and rate.
  void Recompute() {
    block_align = static_cast<uint16_t>(uint32_t{channels} * bits_per_sample / 8);
    avg_bytes_per_sec = uint32_t{block_align} * samples_per_sec;
  }
  platform::SoundFormat ToSound() const {
    return {format_tag, channels, samples_per_sec, bits_per_sample};
  }
};

// Opens `device` in `format` as the process-wide device. False when the format
// cannot be played (the caller reports "DirectSound initialization failed.").
bool InitDirectSound(platform::SoundDevice& device, const WaveFormat& format);
// Closes it; players made afterwards get no buffer.
void ReleaseDirectSound();
// The process-wide device, null when none is open.
platform::SoundDevice* GetDirectSound();

// A message a sound thread wants shown: queued here and shown by the main
// thread (a worker never shows a box itself, and never while it holds a
// player's lock).
struct SoundMessage {
  std::string text;
  std::string caption;  // empty: the game's title (the application's message box)
  uint32_t type = 0;
};
void PostSoundMessage(SoundMessage message);
// Shows every queued message in order through `box`. Main thread.
void ShowSoundMessages(platform::MessageBox& box);
// Takes the queued messages without showing them (tests).
std::deque<SoundMessage> TakeSoundMessages();

// A player's own read handle on a sound: a duplicate of the handle it was
// given, read by position, so the channel's handle and file position stay
// untouched. Worker and main thread use it under the player's lock.
class SoundSourceFile {
 public:
  SoundSourceFile() = default;
  ~SoundSourceFile() { Close(); }
  SoundSourceFile(const SoundSourceFile&) = delete;
  SoundSourceFile& operator=(const SoundSourceFile&) = delete;

  // Duplicates `handle`; the position starts at the handle's current one.
  bool Attach(FileHandle handle);
  void Close();
  bool is_open() const { return m_fd >= 0; }
  // Reads up to `count` bytes at the position; answers the bytes read (0 at
  // the end or on an error) and moves on by them.
  uint32_t Read(void* buffer, uint32_t count);
  void Seek(uint64_t position) { m_pos = position; }
  uint64_t Tell() const { return m_pos; }
  // The size of the whole file behind the handle.
  uint64_t FileSize() const;

 private:
  int m_fd = -1;
  uint64_t m_pos = 0;
};

// The application's sound device: the software mixer on an output (SDL audio
// or the headless scheduler). Init opens both in the master format, Release
// closes them. Main thread.
class CDirectSoundDevice final : public IAudioDevice {
 public:
  CDirectSoundDevice(platform::SoundOutput& output, platform::MessageBox* message_box);
  ~CDirectSoundDevice() override;
  // Throws CExecException "DirectSound initialization failed." when neither
  // the format nor the output can be opened.
  void Init(const Format& format) override;
  void Release() override;
  // Shows the messages the sound threads queued.
  void ShowMessages();

  platform::SoundDevice& device() { return m_device; }
  bool is_open() const { return m_open; }

 private:
  // Shows the queued messages at the start of the frames while the device is open.
  class MessageTask final : public IAppTask {
   public:
    explicit MessageTask(CDirectSoundDevice& owner) : IAppTask(15, true), m_owner(owner) {}
    void Execute() override { m_owner.ShowMessages(); }

   private:
    CDirectSoundDevice& m_owner;
  };

  platform::SoundOutput& m_output;
  platform::MessageBox* m_message_box;
  platform::SoundDevice m_device;
  MessageTask m_task{*this};
  CAppTask* m_task_list = nullptr;
  bool m_open = false;
};

}  // namespace audio
