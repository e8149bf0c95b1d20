#pragma once
// CMediaStream: the one movie player of the game. It owns the media archive,
// plays one movie at a time into the media sprite's picture (CVideoRender) with
// its sound in the mixer, and hears the player's completion as message 0x8001
// to the main window (a window hook): a looping movie starts again, any other
// clears the state word, which the movie module's wait watches.
//
// ".mpg" movies come byte for byte from the media archive; ".avi", ".wmv" and
// ".mp4" are loose files resolved (letter case ignored) inside the game
// folder, never outside it or in the save folder. A movie that cannot be
// opened or decoded is a failed open: nothing plays and the state stays 0.
//
// Ownership: the document owns the stream; the stream owns the archive, the
// player and the renderer; the media sprite is the script's (held by
// liveness: once released, the movie stops). Main thread only; the player's
// threads never call back into the stream except through the posted message.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "audio/movie/media_file.h"
#include "audio/movie/video_render.h"
#include "core/app/app_task.h"
#include "core/app/media_stream_slot.h"
#include "core/app/win_hook.h"
#include "core/base/string_utf8.h"
#include "platform/clock.h"
#include "platform/ffmpeg/movie_player.h"
#include "platform/sound_device.h"

class CArchiveFile;

namespace audio {

// What the stream reaches of the engine. DefaultMediaServices connects the
// running application's; tests connect their own.
struct MediaServices {
  const platform::Clock* clock = nullptr;
  std::function<platform::SoundDevice*()> sound_device;  // the open device, or null
  std::function<bool()> is_minimised;
  std::recursive_mutex* render_lock = nullptr;
  std::function<void()> set_redraw;
  std::function<void(uint32_t message)> post_message;  // to the main window
  CWinHookList* hooks = nullptr;                       // the main window's hooks
  CAppTask* tasks = nullptr;                           // where the frame task goes
  // A message with the running script's trace, in the application's box.
  std::function<void(const CStringUTF8& text)> show_script_error;
  // A modal notice with a caption (the codec dialog).
  std::function<void(const CStringUTF8& text, const CStringUTF8& caption)> show_dialog;
  // The settings the stream reads.
  std::function<int32_t()> min_volume;  // "Audio" "minVolume"
  std::function<bool()> mpeg_check;     // root "Mpeg"
  // "GameFile" "media": "Archive", "Encode", "Enable".
  std::function<void(CStringUTF8& path, bool& encode, bool& enable)> media_archive;
};
MediaServices DefaultMediaServices();

// HRESULT-style results.
constexpr int32_t kResultOk = 0;
constexpr int32_t kResultFail = static_cast<int32_t>(0x80004005u);

class CMediaStream final : public IWinHook, public IMediaStream {
 public:
  static constexpr uint32_t kMovieEventMessage = 0x8001;
  static constexpr uint32_t kStatePlaying = 0x1;

  explicit CMediaStream(MediaServices services);
  ~CMediaStream() override;

  // Opens the media archive, sets the volume to 0 and answers the decoder
  // check. Throws CExecException "Failed to open media archive file" when the
  // archive cannot be opened.
  int32_t OpenArchive();
  // Builds the player for the stored movie name (paused).
  int32_t Open();
  void Stop();
  // Percent 0-100, or -1 for silence.
  void SetVolume(int32_t percent);
  // Hundredths of a decibel for a percentage.
  static int32_t VolumeForPercent(int32_t percent, int32_t min_volume);
  int OnMessage(CWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam) override;
  // Only while root "Mpeg" is true: the MPEG-1 demuxer and decoders must be
  // there; a missing one shows the codec notice and answers kResultFail.
  int32_t CheckDecoders();

  // ---- What the movie module uses ----
  uint32_t& GetStateWord() { return m_state; }
  int32_t GetVolume() const { return m_volume; }
  void SetLoop(bool loop) { m_loop = loop; }
  bool GetLoop() const { return m_loop; }
  void SetName(const CStringUTF8& name) { m_name = name; }
  const CStringUTF8& GetName() const { return m_name; }
  void SetMediaLayer(render::ISpriteLayer* sprite, script::Liveness life);
  bool HasMediaLayer() const;
  bool HasGraph() const { return m_player != nullptr; }
  bool RunGraph();
  platform::ffmpeg::MovieState GetGraphState(uint32_t timeout_ms) const;

  // Every frame: the due frame into the sprite, completion, a released sprite.
  void Pump();
  platform::ffmpeg::MoviePlayer* GetPlayer() { return m_player.get(); }

 private:
  class FrameTask final : public IAppTask {
   public:
    explicit FrameTask(CMediaStream& owner) : IAppTask(0, true), m_owner(owner) {}
    void Execute() override { m_owner.Pump(); }

   private:
    CMediaStream& m_owner;
  };

  int32_t OpenPlayer(std::unique_ptr<CMediaFile> file, const std::string& demuxer);
  void ReleaseGraph();

  MediaServices m_services;
  uint32_t m_state = 0;
  int32_t m_volume = 0;
  bool m_loop = false;
  CStringUTF8 m_name;
  uint32_t m_entry_size = 0;
  uint32_t m_entry_offset = 0;
  std::unique_ptr<CArchiveFile> m_archive;
  render::ISpriteLayer* m_media_layer = nullptr;  // not owned
  script::Liveness m_media_life;
  std::unique_ptr<CVideoRender> m_render;
  std::unique_ptr<platform::ffmpeg::MoviePlayer> m_player;
  FrameTask m_task{*this};
  bool m_hooked = false;
  bool m_tasked = false;
};

// The codec notice's caption and texts (the Linux advice only).
extern const char kCodecDialogCaption[];
CStringUTF8 CodecDialogText();

// Connects the document's factory: every document start makes a stream with
// DefaultMediaServices and opens its archive; a non-zero check result throws
// CExecException "Failed to create media object".
void ConnectMediaStream();

}  // namespace audio
