#pragma once
// The one engine assembly. A program picks its platform backends (SDL or
// headless) and its options, hands them here, and runs the result: every
// script module is registered, the devices, the main window, the input devices
// and the application object are made and connected in one place, so the
// player and the headless runner cannot drift apart. Whatever a later module
// or device needs to join the engine is added here, once.
//
// Ownership: the engine owns the view, the input devices, the application and
// the devices it makes; the backends are borrowed and must outlive it. One
// engine lives at a time (the application is the process's current one).
// Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "core/app/display_switch.h"
#include "core/app/vuma_win_app.h"
#include "core/app/win_hook.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/render_device.h"
#include "platform/sound_device.h"
#include "platform/window_host.h"
#include "render/display_device.h"
#include "render/image_archive.h"
#include "script/script_vm.h"

namespace audio {
class CDirectSoundDevice;
}
namespace gamemode {
class GameModeFactory;
}
class CInputDevices;
class CVUMAWinView;

namespace engine {

// The platform services a program chooses. All borrowed.
struct Backends {
  platform::Clock* clock = nullptr;               // required
  platform::MessageBox* message_box = nullptr;    // required
  platform::WindowHost* window_host = nullptr;    // required: the game's main window lives on it
  ScreenSaverInhibitor* screen_saver = nullptr;   // optional
  // Required: makes the render device on the main window once it exists (the
  // SDL window's renderer, or the headless memory surface).
  platform::RenderDeviceFactory* render = nullptr;
  // Optional: what pulls the sound device's mix (SDL audio, or the headless
  // scheduler). Null: the game runs silently.
  platform::SoundOutput* sound_output = nullptr;
};

struct Options {
  // The game folder (the executable's folder, or the runner's GAME_DIR); a
  // relative folder is made absolute against the working directory.
  std::string game_folder;
  // Non-empty: the save folder instead of "System" "SaveFolder".
  std::string save_folder_override;
  // Where the single-instance lock files go; empty: the default folder.
  std::string instance_lock_folder;
  // In-process callers (tests) may register modules after the engine's own.
  std::function<void(script::ModuleTable&)> extra_modules;
  // In-process callers may swap game-mode creators for stand-ins after the
  // engine's own are registered.
  std::function<void(gamemode::GameModeFactory&)> game_modules;
};

// Registers every module the engine has in `table` (stand-ins first, then the
// real modules over them).
void RegisterEngineModules(script::ModuleTable& table = script::GlobalModuleTable());
// Registers the extension ids' creators and the game-mode factory's creators
// (the factory is emptied first).
void RegisterEngineExtensions(gamemode::GameModeFactory& factory);

class Engine {
 public:
  Engine(const Backends& backends, Options options);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  CVUMAWinApp& app() { return *m_app; }
  render::CDisplayDevice& display() { return m_display; }
  // The pictures: opened at start-up, right after the display device.
  render::CImageArchive& images() { return m_images; }
  CVUMAWinView& view() { return *m_view; }
  CInputDevices& input() { return *m_input; }
  const std::string& game_folder() const { return m_options.game_folder; }

  // Start-up, the frame loop and shutdown; then the main window is destroyed.
  AppEndReason Run();

 private:
  // The main window's full-screen switch through the display device.
  class DeviceModeSwitch final : public IDisplayModeSwitch {
   public:
    explicit DeviceModeSwitch(render::CDisplayDevice& device) : m_device(device) {}
    ModeSwitchResult SwitchDisplayMode(bool full_screen) override;

   private:
    render::CDisplayDevice& m_device;
  };
  // A resized window gets back buffers of its new size, and a new frame.
  class ResizeHook final : public IWinHook {
   public:
    explicit ResizeHook(Engine& engine) : m_engine(engine) {}
    int OnMessage(CWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam) override;

   private:
    Engine& m_engine;
  };

  // The application's display: the device, and at start-up (once the
  // settings are read and the device exists) the image archive with its
  // loaders; a loader that cannot be opened stops the start like a device
  // that cannot be made.
  class StartUpDisplay final : public IFrameDisplay {
   public:
    explicit StartUpDisplay(Engine& engine) : m_engine(engine) {}
    void CreateDevice() override;
    bool IsDeviceCreated() const override { return m_engine.m_display.IsDeviceCreated(); }
    bool IsReadyToDraw() override { return m_engine.m_display.IsReadyToDraw(); }
    void DrawFrame() override { m_engine.m_display.DrawFrame(); }
    void Shutdown() override;
    void ApplyScreenMode(int32_t mode) override { m_engine.m_display.ApplyScreenMode(mode); }
    DisplayPlacement GetPlacement() const override { return m_engine.m_display.GetPlacement(); }

   private:
    Engine& m_engine;
  };
  // The document's script trace and message box, for picture failures.
  class ImageHost final : public render::IImageArchiveHost {
   public:
    CStringUTF8 FormatScriptError(const CStringUTF8& message) override;
    void ShowWarning(const CStringUTF8& text) override;
  };

  Backends m_backends;
  Options m_options;
  // Before the application and the view: the document's sprites and the
  // window go first, the device last.
  render::CDisplayDevice m_display;
  ImageHost m_image_host;
  render::CImageArchive m_images{&m_image_host};
  StartUpDisplay m_startup_display{*this};
  DeviceModeSwitch m_mode_switch{m_display};
  ResizeHook m_resize_hook{*this};
  std::unique_ptr<audio::CDirectSoundDevice> m_sound;  // with a sound output
  std::unique_ptr<CVUMAWinView> m_view;
  std::unique_ptr<CInputDevices> m_input;  // after the view: it leaves the view's hooks first
  std::unique_ptr<CVUMAWinApp> m_app;
};

}  // namespace engine
