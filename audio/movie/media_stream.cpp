/*
 * Opens, plays and ends one movie at a time. Open reads the stored name and picks one of two
 * sources, an archive entry for ".mpg" or a loose file for the other extensions, and both end in
 * OpenPlayer, which joins a renderer and a player. After that the frame task calls Pump, the
 * player reports its end through a posted message, and OnMessage either rewinds or clears the
 * state word. The name and the sprite layer must be set before Open. The engine is reached through
 * MediaServices, whose members may be empty, so they are tested before use.
 */
#include "audio/movie/media_stream.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "audio/direct_sound.h"
#include "audio/wave_manager.h"
#include "core/app/main_window.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "core/base/archive_file.h"
#include "core/base/exceptions.h"
#include "core/base/path_macros.h"
#include "core/base/system_info.h"
#include "platform/ffmpeg/codec_registry.h"
#include "platform/files.h"

namespace audio {
namespace {

constexpr const char kNotFound[] = "%s が見つかりません。";

// The extension of a name, from its last '.' after the last separator.
std::string ExtensionOf(const std::string& name) {
  const size_t slash = name.find_last_of("/\\");
  const size_t dot = name.rfind('.');
  // A dot before the last separator belongs to a folder: "v1.2/intro" has no extension, while
  // "v1.2/intro.mpg" gives ".mpg", dot included.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return name.substr(dot);
}

// True when `path` lies in the save folder, which holds save data only.
bool InSaveFolder(const std::filesystem::path& path) {
  std::string save = base::macro_save_folder().str();
  if (save.empty()) return false;
  while (save.size() > 1 && save.back() == '/') save.pop_back();
  std::error_code ec;
  // Resolving links and ".." first makes a path that only leads into the save folder compare as
  // its real place; a tail that does not exist is accepted.
  const std::filesystem::path file = std::filesystem::weakly_canonical(path, ec);
  // A path that cannot be resolved counts as inside, so Open refuses it.
  if (ec) return true;
  const std::filesystem::path folder = std::filesystem::weakly_canonical(save, ec);
  if (ec) return false;
  // Whole path components are compared, not characters: with the folder "/g/save", "/g/save/a.avi"
  // uses up the folder and matches, but "/g/save2/a.avi" stops at the last component. The folder
  // itself matches too.
  auto [folder_end, unused] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
  return folder_end == folder.end();
}

// Returns a reference to the static pointer, so SetCodecDialogBox can assign through it. The box
// is not owned and must outlive its use here.
platform::MessageBox*& DialogBox() {
  static platform::MessageBox* box = nullptr;
  return box;
}

}  // namespace

const char kCodecDialogCaption[] = "MPEG1 Video コーデック がありません";

CStringUTF8 CodecDialogText() {
  return CStringUTF8(
      "MPEG1 Video コーデック がインストールされていません。\n"
      "このゲームでは、MPEG1ムービーを使用しています。\n"
      "ムービーを再生するためには、MPEG1 Video コーデック が必要です。\n"
      "お手数ですが、MPEG1 Video コーデックをインストールしてください。");
}

// The clock, render lock, task list and hook list are taken once, at the time of this call, so the
// application and its view must exist by then or the stream gets no frame task and no messages.
// The lambdas look up the view, document and sound device again on each call.
MediaServices DefaultMediaServices() {
  MediaServices s;
  CVUMAWinApp* app = GetApp();
  if (app) {
    s.clock = &app->GetClock();
    s.render_lock = &app->GetGlobalRenderLock();
    s.tasks = app->GetTaskList();
  }
  s.sound_device = [] { return GetDirectSound(); };
  s.is_minimised = [] {
    CVUMAWinView* view = GetView();
    return view != nullptr && view->HasWindow() && view->IsIconic();
  };
  s.set_redraw = [] { SetRedrawFlag(); };
  s.post_message = [](uint32_t message) {
    // With no window the message is dropped, and with it a completion that was to be reported.
    if (CVUMAWinView* view = GetView(); view && view->HasWindow()) view->PostMessage(message);
  };
  if (CVUMAWinView* view = GetView()) s.hooks = &view->GetHookList();
  s.show_script_error = [](const CStringUTF8& text) {
    CVUMAWinDoc* doc = GetDocument();
    ShowMessageBox(doc ? doc->FormatScriptError(text) : text, platform::mb::kOk);
  };
  s.show_dialog = [](const CStringUTF8& text, const CStringUTF8& caption) {
    if (platform::MessageBox* box = DialogBox()) {
      box->show(text.view(), caption.view(), platform::mb::kOk | platform::mb::kIconWarning);
    } else {
      // The application's box gets the text only; the caption is lost on this path.
      ShowMessageBox(text, platform::mb::kOk);
    }
  };
  s.min_volume = &IWaveManager::MinVolume;  // as the sound channels read it
  s.mpeg_check = [] {
    IProfileJson* node = CSystemInfo::Instance().GetValueByPath("Mpeg");
    return node != nullptr && node->GetBool();
  };
  s.media_archive = [](CStringUTF8& path, bool& encode, bool& enable) {
    CSystemInfo& settings = CSystemInfo::Instance();
    path = settings.GetArchiveName("media");
    encode = settings.GetArchiveEncode("media");
    enable = settings.GetArchiveEnable("media");
  };
  return s;
}

void ConnectMediaStream() {
  SetMediaStreamFactory([]() -> std::unique_ptr<IMediaStream> {
    auto stream = std::make_unique<CMediaStream>(DefaultMediaServices());
    // The unwinding destroys the stream, whose destructor takes it off the hook and task lists
    // again.
    if (stream->OpenArchive() != kResultOk) throw CExecException("Failed to create media object");
    return stream;
  });
}

void SetCodecDialogBox(platform::MessageBox* box) { DialogBox() = box; }

// Both lists receive raw pointers into this object, so it must stay at its address until the
// destructor has removed them. The two flags record which registrations took place.
CMediaStream::CMediaStream(MediaServices services) : m_services(std::move(services)) {
  if (m_services.hooks) {
    m_services.hooks->Add(this);
    m_hooked = true;
  }
  if (m_services.tasks) {
    m_services.tasks->Add(&m_task);
    m_tasked = true;
  }
}

CMediaStream::~CMediaStream() {
  // The window and the task list may have gone first (shutdown): only lists
  // that still live are told.
  if (m_hooked) {
    CVUMAWinView* view = GetView();
    if (view != nullptr && &view->GetHookList() == m_services.hooks) m_services.hooks->Remove(this);
  }
  if (m_tasked) {
    CVUMAWinApp* app = GetApp();
    if (app != nullptr && app->GetTaskList() == m_services.tasks) m_services.tasks->Remove(&m_task);
  }
  ReleaseGraph();
  m_archive.reset();
}

int32_t CMediaStream::OpenArchive() {
  CStringUTF8 path;
  bool encode = false;
  bool enable = false;
  if (m_services.media_archive) m_services.media_archive(path, encode, enable);
  try {
    m_archive = std::make_unique<CArchiveFile>(path, encode, enable);
  } catch (const CFileException&) {
    throw CExecException("Failed to open media archive file");
  }
  m_volume = 0;
  return CheckDecoders();
}

int32_t CMediaStream::CheckDecoders() {
  // With the setting absent or false the codecs are not looked at and the check succeeds.
  if (!m_services.mpeg_check || !m_services.mpeg_check()) return kResultOk;
  const platform::ffmpeg::CodecRegistry& registry = platform::ffmpeg::GetCodecRegistry();
  const bool present = registry.HasDemuxer("mpeg") && registry.HasDecoder("mpeg1video") &&
                       registry.HasDecoder("mp1") && registry.HasDecoder("mp2");
  if (present) return kResultOk;
  if (m_services.show_dialog)
    m_services.show_dialog(CodecDialogText(), CStringUTF8(kCodecDialogCaption));
  return kResultFail;
}

int32_t CMediaStream::VolumeForPercent(int32_t percent, int32_t min_volume) {
  // -1 is silence whatever the configured minimum: -10000 hundredths is -100 dB.
  if (percent == -1) return -10000;
  // The sound channels' rule, without their on switch.
  return IWaveManager::Attenuation(1, percent, min_volume);
}

// The percentage is kept even without a player, but it reaches only a player that exists now.
// OpenPlayer does not apply it, so a new movie needs this call after Open.
void CMediaStream::SetVolume(int32_t percent) {
  m_volume = percent;
  if (!m_player) return;
  const int32_t min_volume = m_services.min_volume ? m_services.min_volume() : -10000;
  m_player->SetVolume(VolumeForPercent(percent, min_volume));
}

void CMediaStream::SetMediaLayer(render::ISpriteLayer* sprite, script::Liveness life) {
  m_media_layer = sprite;
  m_media_life = std::move(life);
}

bool CMediaStream::HasMediaLayer() const {
  return m_media_layer != nullptr && !m_media_life.expired();
}

// Each failure returns kResultFail. A failure before OpenPlayer leaves the previous player in
// place; once OpenPlayer is entered, the previous one is gone.
int32_t CMediaStream::Open() {
  CStringUTF8 text = m_name;
  ExpandPathMacroText(text);
  const std::string lowered = text.str();
  const std::string extension = ExtensionOf(lowered);
  if (extension == ".mpg") {
    if (!m_archive || !m_archive->OpenEntry(text)) {
      if (m_services.show_script_error) {
        CStringUTF8 text;
        text.Format(kNotFound, m_name.str().c_str());
        m_services.show_script_error(text);
      }
      return kResultFail;
    }
    uint32_t size = 0;
    std::unique_ptr<CFile> handle;
    try {
      // Size, offset and handle describe the open entry, so all three are fetched before the
      // archive is closed below.
      size = m_archive->GetSize();
      m_entry_offset = m_archive->GetEntryOffset();
      handle = m_archive->GetHandle();
    } catch (const CFileException& e) {
      if (m_services.show_script_error) m_services.show_script_error(CStringUTF8(e.utf8_text()));
      return kResultFail;
    }
    m_archive->Close();
    // The player needs a descriptor that outlives `handle`, which dies at the end of this block.
    // The duplicate goes to CMediaFile, which closes it.
    const FileHandle fd = handle ? handle->DuplicateHandle() : kNullFileHandle;
    if (fd == kNullFileHandle) return kResultFail;
    m_entry_size = size;
    auto file = std::make_unique<CMediaFile>();
    // The handle stands at the entry's first byte (0 for a loose entry).
    file->Attach(fd, m_entry_offset, size, m_name);
    return OpenPlayer(std::move(file), "mpeg");
  }
  // An extension without a known demuxer ends here, before any file is touched.
  const std::string demuxer = platform::ffmpeg::DemuxerForExtension(extension);
  if (demuxer.empty()) return kResultFail;
  CStringUTF8 expanded = m_name;
  ExpandPathMacros(expanded);
  if (expanded.IsEmpty()) return kResultFail;
  const std::filesystem::path path(expanded.str());
  const std::filesystem::path game(base::macro_game_folder().str());
  std::error_code ec;
  // A relative name is taken from the game folder, not from the working directory; an absolute one
  // must already lie below it. The save folder is tested separately because it may itself be
  // inside the game folder.
  if (!platform::is_below(game, path.is_absolute() ? path : game / path) ||
      InSaveFolder(path.is_absolute() ? path : game / path)) {
    return kResultFail;
  }
  auto file = std::make_unique<CMediaFile>();
  if (!file->OpenFile((path.is_absolute() ? path : game / path).string(), m_name))
    return kResultFail;
  return OpenPlayer(std::move(file), demuxer);
}

int32_t CMediaStream::OpenPlayer(std::unique_ptr<CMediaFile> file, const std::string& demuxer) {
  // The old movie is released before the new one is tried, so a failed open leaves no player.
  ReleaseGraph();
  if (!HasMediaLayer()) return kResultFail;
  CVideoRender::Host host;
  host.is_minimised = m_services.is_minimised;
  host.render_lock = m_services.render_lock;
  host.set_redraw = m_services.set_redraw;
  auto renderer = std::make_unique<CVideoRender>(m_media_layer, m_media_life, std::move(host));
  platform::ffmpeg::MovieOptions options;
  options.demuxer = demuxer;
  // The player keeps a bare pointer to the renderer, which therefore has to live longer than the
  // player; ReleaseGraph and the member order keep to this.
  options.sink = renderer.get();
  options.clock = m_services.clock;
  options.sound = m_services.sound_device ? m_services.sound_device() : nullptr;
  // Posting defers the work to the window's message handling, outside the player's own call.
  // Without a post service, OnMessage runs directly inside the callback.
  options.on_complete = [this] {
    if (m_services.post_message) {
      m_services.post_message(kMovieEventMessage);
    } else {
      OnMessage(nullptr, kMovieEventMessage, 0, 0);
    }
  };
  std::string error;
  m_player = platform::ffmpeg::MoviePlayer::Open(std::move(file), std::move(options), &error);
  if (!m_player) return kResultFail;
  // The renderer is stored only once the player exists; on failure the local pointer frees it.
  m_render = std::move(renderer);
  return kResultOk;
}

bool CMediaStream::RunGraph() {
  if (!m_player) return false;
  return m_player->Run();
}

platform::ffmpeg::MovieState CMediaStream::GetGraphState(uint32_t timeout_ms) const {
  return m_player ? m_player->GetState(timeout_ms) : platform::ffmpeg::MovieState::kStopped;
}

// The order matters: the player stops and is destroyed first, since it writes frames through the
// renderer. Calling this with nothing open does no harm.
void CMediaStream::ReleaseGraph() {
  if (m_player) m_player->Stop();
  m_player.reset();
  m_render.reset();
}

// The name is cleared as well, so SetName has to come before the next Open.
void CMediaStream::Stop() {
  m_name = CStringUTF8();
  ReleaseGraph();
  m_state = 0;
}

int CMediaStream::OnMessage(CWindow*, uint32_t message, uintptr_t, intptr_t) {
  // A completion that was posted before Stop finds no player and is ignored.
  if (message != kMovieEventMessage || !m_player) return 0;
  if (!m_loop) {
    // Only the state word changes here; the player and its renderer stay until Stop, the next Open
    // or the destructor.
    m_state = 0;
  } else if (!m_player->SeekToStart()) {
    // The movie can no longer be read: it ends like one that does not loop.
    m_state = 0;
  }
  return 0;  // other hooks see the message too
}

void CMediaStream::Pump() {
  if (!m_player) return;
  if (m_render && m_render->IsSpriteGone()) {
    // The media sprite was released: nothing is left to play into.
    Stop();
    // Stop has destroyed the player, so the call below must not be reached.
    return;
  }
  m_player->Pump();
}

}  // namespace audio
