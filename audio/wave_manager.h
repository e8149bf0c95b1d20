#pragma once
// Sound channels: IWaveManager is one voice of music, effect or voice output.
// It owns one notification player, the sound archive of its kind, a volume in
// percent, an on/muted mode byte and a queue of sounds waiting to be played.
// CWavePcmManager, CWaveOggManager and CWaveMp3Manager differ only in the
// player they create and in how Play opens a sound on it.
//
// The queue never advances by itself: a queued sound plays only when PlayNext
// is called (or the audio modules' fade-in). Fade clears the queue.
//
// A sound that is not found throws CString "%sが見つかりません。"; a handle
// that cannot be had is shown with the script trace and nothing plays; what
// goes wrong inside a player stays in its status code.
//
// Ownership: the document keeps the channels (as IAudioChannel) and deletes
// them before the sound device is released. Main thread only; every call into
// the player takes the player's lock.
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/direct_sound.h"
#include "audio/wave_sound_thread.h"
#include "core/app/frame_services.h"
#include "core/base/archive_file.h"
#include "core/base/string_utf8.h"

namespace audio {

// The attenuation of silence, in hundredths of a decibel.
constexpr int32_t kSilentVolume = -10000;
// The staging size of PCM channels (the decoding players stage nothing).
constexpr uint32_t kPcmStagingSize = 0x100000;

class IWaveManager : public IAudioChannel {
 public:
  struct QueueEntry {
    CStringUTF8 name;
    uint8_t loop = 0;
    bool operator==(const QueueEntry&) const = default;
  };

  IWaveManager() = default;
  IWaveManager(const IWaveManager&) = delete;
  IWaveManager& operator=(const IWaveManager&) = delete;
  // Stops, shuts down and deletes the player; closes the archive.
  ~IWaveManager() override;

  virtual bool StartPlayer(const WaveFormat& format, uint32_t staging_size);
  virtual void ClosePlayer();
  // Throws CExecException "Failed to create sound archive class." when no
  // archive results; a missing or damaged archive file throws CFileException.
  virtual void OpenArchive(const CStringUTF8& archive, bool encoded, bool enabled);
  // Stops the current sound, then opens and plays `name`. Throws CString when
  // the sound is not found (after the stop).
  virtual void Play(const CStringUTF8& name, uint8_t loop_flag) = 0;
  virtual void PlayNext();
  virtual void Enqueue(const CStringUTF8& name, uint8_t flag);
  virtual void Stop(bool clear_queue);
  virtual uint32_t GetPlayTime();
  virtual int32_t GetLength();
  // Duration in fade steps of 15 ms; clears the queue.
  virtual void Fade(uint32_t duration, int32_t target, uint8_t stop_after);
  virtual void SetPlayerVolume(int32_t attenuation);
  virtual void ApplyVolume();
  virtual int32_t ComputeAttenuation();
  virtual void SetVolume(int32_t percent);
  virtual int32_t GetVolume();
  virtual bool IsPlaying();
  virtual bool IsPlayingCheck();
  virtual int32_t GetFadeState();
  virtual bool Exists(const CStringUTF8& name);
  virtual void CreatePlayer(const CStringUTF8& archive, bool encoded, bool enabled) = 0;
  // The mode bytes; the first is the on flag (1 sounds, 0 muted).
  virtual uint8_t* GetMode();
  virtual bool HasQueue();
  virtual QueueEntry GetQueueFront();
  virtual std::vector<QueueEntry> GetQueue();
  virtual CStringUTF8 GetQueueFrontName();
  virtual void ClearQueue();
  // The sound's read handle, positioned at its first byte, with its offset in
  // the file and its size. Throws CString when it is not found; null (after
  // ShowError) when the handle cannot be had.
  virtual std::unique_ptr<CFile> OpenSoundHandle(const CStringUTF8& name, uint64_t& start,
                                                 uint64_t& size);
  // The message with the running script's trace in the application's box.
  virtual void ShowError(const CStringUTF8& message);

  CWaveSoundThread* player() { return m_player.get(); }
  CArchiveFile* archive() { return m_archive.get(); }

  // "Audio" "minVolume": the attenuation at volume 0. Absent or not an
  // integer: -10000, the full range.
  static int32_t MinVolume();
  // (1 - percent / 100) x min_volume in single precision, truncated.
  static int32_t Attenuation(uint8_t on, int32_t percent, int32_t min_volume);

 protected:
  uint8_t m_mode[2] = {1, 0};
  int32_t m_volume = 0;
  std::vector<QueueEntry> m_queue;
  std::unique_ptr<CArchiveFile> m_archive;
  std::unique_ptr<CWaveSoundThread> m_player;
};

class CWavePcmManager final : public IWaveManager {
 public:
  void Play(const CStringUTF8& name, uint8_t loop_flag) override;
  void CreatePlayer(const CStringUTF8& archive, bool encoded, bool enabled) override;
};

class CWaveOggManager final : public IWaveManager {
 public:
  void Play(const CStringUTF8& name, uint8_t loop_flag) override;
  void CreatePlayer(const CStringUTF8& archive, bool encoded, bool enabled) override;
};

class CWaveMp3Manager final : public IWaveManager {
 public:
  void Play(const CStringUTF8& name, uint8_t loop_flag) override;
  void CreatePlayer(const CStringUTF8& archive, bool encoded, bool enabled) override;
};

}  // namespace audio
