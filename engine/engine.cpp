#include "engine/engine.h"

#include <csignal>
#include <filesystem>
#include <system_error>

#include "audio/direct_sound.h"
#include "audio/func_audio.h"
#include "audio/movie/register_movie.h"
#include "audio/wave_sound_thread.h"
#include "core/app/app_task.h"
#include "core/app/input_devices.h"
#include "core/app/main_window.h"
#include "core/app/vuma_win_doc.h"
#include "extension/ex_modules.h"
#include "extension/gamemode/module_factory.h"
#include "platform/message_record.h"
#include "render/fukidashi_sprite.h"
#include "render/gdi_text_renderer.h"
#include "render/image_archive.h"
#include "render/sprite_anime.h"
#include "render/sprite_anime_step.h"
#include "modules/register_modules.h"
#include "script/modules/register_modules.h"
#include "ui/text_style_desc.h"

namespace engine {
namespace {

std::string AbsoluteFolder(const std::string& folder) {
  if (folder.empty()) return folder;
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
  if (ec) return folder;
  return absolute.lexically_normal().string();
}

}  // namespace

void RegisterEngineModules(script::ModuleTable& table) {
  script::RegisterScriptModules(table);
  modules::RegisterPresentationModules(table);
  audio::RegisterAudioModules(table);
  audio::RegisterMovieModules(table);
  extension::RegisterExtensionModules(table);
}

void RegisterEngineExtensions(gamemode::GameModeFactory& factory) {
  extension::RegisterExtensionCreators();
  factory.Clear();
  extension::RegisterGameModeCreators(factory);
}

ModeSwitchResult Engine::DeviceModeSwitch::SwitchDisplayMode(bool full_screen) {
  const bool is_full = m_device.GetDisplayMode() != render::CDisplayDevice::kModeWindow;
  if (full_screen == is_full) return ModeSwitchResult::kSwitched;
  return m_device.SetFullScreen(1) == render::kResultOk ? ModeSwitchResult::kSwitched
                                                        : ModeSwitchResult::kFailed;
}

int Engine::ResizeHook::OnMessage(CWindow*, uint32_t message, uintptr_t wparam, intptr_t) {
  if (message != platform::WM_SIZE) return 0;
  if (wparam != platform::SIZE_RESTORED && wparam != platform::SIZE_MAXIMIZED) return 0;
  render::CDisplayDevice& display = m_engine.m_display;
  if (!display.IsDeviceCreated() || display.IsSwitching()) return 0;
  display.UpdateBackBuffer();
  m_engine.m_app->SetRedrawFlag();
  return 0;  // the window's own handling of the size still runs
}

void Engine::StartUpDisplay::CreateDevice() {
  m_engine.m_display.CreateDevice();
  m_engine.m_images.Open(m_engine.m_options.game_folder, {});
  render::SetImageArchive(&m_engine.m_images);
}

void Engine::StartUpDisplay::Shutdown() {
  if (render::GetImageArchive() == &m_engine.m_images) render::SetImageArchive(nullptr);
  m_engine.m_display.Shutdown();
}

CStringUTF8 Engine::ImageHost::FormatScriptError(const CStringUTF8& message) {
  CVUMAWinDoc* document = GetDocument();
  return document != nullptr ? document->FormatScriptError(message) : message;
}

void Engine::ImageHost::ShowWarning(const CStringUTF8& text) {
  ShowMessageBox(text, platform::mb::kOk | platform::mb::kIconWarning);
}

Engine::Engine(const Backends& backends, Options options)
    : m_backends(backends), m_options(std::move(options)) {
  // Past the file-size limit (ulimit -f) a write would otherwise end the
  // process without a word; ignored, it fails with EFBIG and the save reports
  // it like a full disk, keeping the old file.
  std::signal(SIGXFSZ, SIG_IGN);
  m_options.game_folder = AbsoluteFolder(m_options.game_folder);
  // The game's own faces (its "fonts" folder) join the glyph source before any
  // style package names one; font failures reach the player as message boxes.
  render::StartGlyphText(m_options.game_folder, [](std::string_view text) {
    ShowMessageBox(CStringUTF8(text), platform::mb::kOk);
  });
  render::CFukidashiSprite::SetDefaultTextAreaFactory(&MakeBalloonTextArea);
  RegisterEngineModules(script::GlobalModuleTable());
  if (m_options.extra_modules) m_options.extra_modules(script::GlobalModuleTable());
  RegisterEngineExtensions(gamemode::GlobalGameModeFactory());
  if (m_options.game_modules) m_options.game_modules(gamemode::GlobalGameModeFactory());

  m_view = std::make_unique<CVUMAWinView>(m_backends.window_host, m_backends.clock);
  m_input = std::make_unique<CInputDevices>(m_backends.clock);
  if (m_backends.sound_output) {
    m_sound = std::make_unique<audio::CDirectSoundDevice>(*m_backends.sound_output,
                                                          m_backends.message_box);
  }
  audio::SetSoundClock(m_backends.clock);
  // The document's start makes the movie stream (media archive, decoder check).
  audio::ConnectMovies(m_backends.message_box);

  AppEnvironment environment;
  environment.clock = m_backends.clock;
  environment.message_box = m_backends.message_box;
  environment.executable_folder = m_options.game_folder;
  environment.window = m_view.get();
  environment.display = &m_startup_display;
  environment.audio = m_sound.get();
  environment.screen_saver = m_backends.screen_saver;
  environment.save_folder_override = m_options.save_folder_override;
  environment.instance_lock_folder = m_options.instance_lock_folder;
  m_app = std::make_unique<CVUMAWinApp>(std::move(environment));

  render::DisplayEnvironment display;
  display.window = m_backends.window_host;
  display.factory = m_backends.render;
  display.clock = m_backends.clock;
  display.render_lock = &m_app->GetGlobalRenderLock();
  display.lock_task_list = [this](bool lock) {
    CAppTask* tasks = m_app->GetTaskList();
    if (tasks == nullptr) return;
    if (lock) {
      tasks->Lock();
    } else {
      tasks->Unlock();
    }
  };
  m_display.SetEnvironment(std::move(display));
  // Sprite animations run on the engine clock; the document makes the
  // background animations' manager at its first start.
  render::AnimeServices anime;
  anime.tick_time = [clock = m_backends.clock] { return clock->now_ms(); };
  anime.set_redraw = [] { SetRedrawFlag(); };
  // Masks decode through the document's image archive (a failure was shown).
  anime.load_layer = [](const CStringUTF8& name) -> std::unique_ptr<render::ILayer> {
    render::CImageArchive* images = render::GetImageArchive();
    return images != nullptr ? images->LoadLayer(name, 0, 1) : nullptr;
  };
  render::SetAnimeServices(std::move(anime));
  SetSpriteAnimeManagerFactory([] { return std::make_unique<render::CSpriteAnimeManager>(); });
  m_view->SetModeSwitch(&m_mode_switch);
  m_view->GetHookList().Add(&m_resize_hook);
  m_view->SetViewportSource([this] {
    if (!m_display.IsDeviceCreated()) {
      const platform::Size s = m_backends.window_host->client_size();
      return platform::Rect{0, 0, s.width, s.height};
    }
    const render::Viewport& v = m_display.GetViewport();
    return platform::Rect{v.x, v.y, v.x + v.width, v.y + v.height};
  });
  // The main window (and with it the input devices) is made during start-up,
  // after the settings are read and before the document loads its script.
  ConnectMainWindow(*m_view, *m_input, *m_app);
}

Engine::~Engine() {
  m_view->GetHookList().Remove(&m_resize_hook);
  m_app.reset();
  render::SetAnimeServices({});
  audio::DisconnectMovies();
  // After the application (the document releases the device when it ends).
  m_sound.reset();
  audio::SetSoundClock(nullptr);
  m_input.reset();
  m_view.reset();
}

AppEndReason Engine::Run() {
  const AppEndReason reason = m_app->Main();
  m_view->Destroy();
  return reason;
}

}  // namespace engine
