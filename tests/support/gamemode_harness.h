#pragma once
// A harness for game-mode screens, waits and the game-mode audio manager,
// driven end to end through the headless runner (vuma_run::RunGame) in-process.
//
// What it offers:
// - A game folder (test_game::GameFolder) whose start-up script the test
//   writes; the scripts reach the harness through its door module (module
//   200, registered after the engine's own modules in place of the debug
//   module; module 100 stays the engine's door to the real template
//   manager):
//     call 200 0               set up: recording channels (music, effect,
//                              voice counts below) replace the document's
//                              channels (unless `record_channels` is false:
//                              then the start makes the real ones), the Global bank gets `global_count`
//                              variables, the audio manager is made (with its
//                              audio wait, the music list when the view says
//                              so) and the template start's sound steps run
//     call 200 1 N             pushes screen N, made by `screens[N]` (a
//                              RecordingScreen without one) at its first
//                              push and pushed again afterwards, as the
//                              game-mode modules push their screens; the
//                              script goes on when it has ended
//     call 200 2               makes BANK 0 and BANK 1, then the message
//                              container (a bare message becomes an engine
//                              error, as at the template start)
//     call 200 3               pushes the free system container's index
//                              (0, 1, or -1 for none)
//     call 200 4 I V           shows (V 1) or hides (V 0) BANK I
//     call 200 5 N             gives the Global bank N variables
//     call 200 10 T            the click wait with time-out T
//     call 200 14 CMD args...  the audio manager's command
//     call 200 20              starts the music-voice ramp and lists its task
//     call 200 21              lists the cursor-hide task
// - Input through the runner's event script (`events`, the format of
//   platform/headless/event_script.h), message-box answers, the manual clock
//   (`ms_per_frame`), a frame limit, captures and the audio output.
// - Records: `trace` (handler, arguments, frame) from RecordingScreen,
//   `channel_log` ("music0 Play(bgm01,1)", ...) from the recording channels,
//   and the runner's output lines (message boxes, the end line).
//
// One harness runs at a time (the door reaches it through a static pointer).
// The objects the door makes live until the next Run or the harness's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "audio/wave_manager.h"
#include "core/app/input_devices.h"
#include "core/app/display_placement.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "core/base/exceptions.h"
#include "extension/gamemode/audio_manager.h"
#include "extension/gamemode/containers.h"
#include "extension/gamemode/package_run_object.h"
#include "extension/gamemode/tasks.h"
#include "extension/gamemode/waits.h"
#include "script/func.h"
#include "tests/tools/vuma-run/game_folder.h"
#include "tests/ui/style_game.h"

namespace gamemode_test {

struct TraceRecord {
  std::string handler;
  std::vector<int32_t> args;
  uint64_t frame = 0;
  bool operator==(const TraceRecord&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const TraceRecord& r) {
  out << r.handler << "(";
  for (size_t i = 0; i < r.args.size(); ++i) out << (i ? "," : "") << r.args[i];
  return out << ")@" << r.frame;
}

inline uint64_t CurrentFrame() {
  CVUMAWinApp* app = GetApp();
  return app ? app->GetCurrentFrameNumber() : 0;
}

// A sound channel that plays nothing and writes every call to a log. A test
// decides whether it reads as playing and its fade state.
class RecordingChannel final : public audio::IWaveManager {
 public:
  RecordingChannel(std::vector<std::string>& log, std::string name)
      : m_log(log), m_name(std::move(name)) {}

  void Play(const CStringUTF8& sound, uint8_t loop) override {
    Log("Play(" + sound.str() + "," + std::to_string(loop) + ")");
    playing = !sound.str().empty();
  }
  void PlayNext() override {
    Log("PlayNext");
    if (!m_queue.empty()) playing = true;
  }
  void Enqueue(const CStringUTF8& sound, uint8_t flag) override {
    Log("Enqueue(" + sound.str() + "," + std::to_string(flag) + ")");
    IWaveManager::Enqueue(sound, flag);
  }
  void Stop(bool clear_queue) override {
    Log("Stop(" + std::to_string(clear_queue ? 1 : 0) + ")");
    playing = false;
    if (clear_queue) m_queue.clear();
  }
  void Fade(uint32_t duration, int32_t target, uint8_t stop_after) override {
    Log("Fade(" + std::to_string(duration) + "," + std::to_string(target) + "," +
        std::to_string(stop_after) + ")");
  }
  void SetPlayerVolume(int32_t) override {}
  void SetVolume(int32_t percent) override {
    Log("SetVolume(" + std::to_string(percent) + ")");
    m_volume = percent;
  }
  void ApplyVolume() override { Log("ApplyVolume"); }
  void ClearQueue() override {
    Log("ClearQueue");
    m_queue.clear();
  }
  bool IsPlaying() override { return playing; }
  bool IsPlayingCheck() override { return playing; }
  int32_t GetFadeState() override { return fade_state; }
  void CreatePlayer(const CStringUTF8&, bool, bool) override {}
  int32_t Volume() const { return m_volume; }
  bool On() const { return m_mode[0] != 0; }

  bool playing = false;
  int32_t fade_state = 0;

 private:
  void Log(const std::string& text) { m_log.push_back(m_name + " " + text); }
  std::vector<std::string>& m_log;
  std::string m_name;
};

class GameModeHarness;

// Watches the run-object stack: at the start of every frame, which object is
// on top.
class TopWatch final : public IAppTask {
 public:
  TopWatch() : IAppTask(0, /*not_owned=*/true) {}
  void Execute() override {
    CVUMAWinApp* app = GetApp();
    const CRunObject* top = app ? app->GetTopRunObject() : nullptr;
    if (seen.empty() || seen.back().second != top) seen.push_back({CurrentFrame(), top});
  }
  // The first frame `object` was on top, and the first frame after that it
  // no longer was; -1 when never (or still on top at the end).
  std::pair<int64_t, int64_t> Span(const CRunObject* object) const {
    for (size_t i = 0; i < seen.size(); ++i) {
      if (seen[i].second != object) continue;
      const int64_t gone = i + 1 < seen.size() ? static_cast<int64_t>(seen[i + 1].first) : -1;
      return {static_cast<int64_t>(seen[i].first), gone};
    }
    return {-1, -1};
  }
  std::vector<std::pair<uint64_t, const CRunObject*>> seen;
};

// A screen that records every handler call. It ends on a handler listed in
// `end_on` (with that pressed value, -1 for any), or at the frame
// `end_at_frame`.
class RecordingScreen : public gamemode::CExPackageRunObject {
 public:
  RecordingScreen(std::vector<TraceRecord>& trace) : CExPackageRunObject(true), m_trace(trace) {}

  std::vector<std::pair<std::string, int32_t>> end_on;
  uint64_t end_at_frame = UINT64_MAX;
  // Called at the start of every update with the frame number.
  std::function<void(uint64_t)> on_update;

  bool Start() override {
    Record("Start", {});
    return CExPackageRunObject::Start();
  }
  void End() override {
    Record("End", {});
    CExPackageRunObject::End();
  }
  bool Update() override {
    if (on_update) on_update(CurrentFrame());
    if (CurrentFrame() >= end_at_frame) m_running = false;
    return CExPackageRunObject::Update();
  }
  void OnIdle() override { Record("OnIdle", {}); }
  void OnDecide(uint8_t p) override { Press("OnDecide", p); }
  void OnCancel(uint8_t p) override { Press("OnCancel", p); }
  void OnEnterKey(uint8_t p) override { Press("OnEnterKey", p); }
  void OnEscapeKey(uint8_t p) override { Press("OnEscapeKey", p); }
  void OnBackKey(uint8_t p) override { Press("OnBackKey", p); }
  void OnUpKey(uint8_t p) override { Press("OnUpKey", p); }
  void OnDownKey(uint8_t p) override { Press("OnDownKey", p); }
  void OnLeftKey(uint8_t p) override { Press("OnLeftKey", p); }
  void OnRightKey(uint8_t p) override { Press("OnRightKey", p); }
  void OnSkipKey(uint8_t p) override { Press("OnSkipKey", p); }
  void OnTap(int32_t x, int32_t y, uint8_t p) override { Record("OnTap", {x, y, p}, p); }
  void OnTouchDrag(int32_t x, int32_t y, uint8_t p) override { Record("OnTouchDrag", {x, y, p}, p); }
  void OnFlick(int32_t d) override { Record("OnFlick", {d}); }
  void OnMouseWheel(int32_t n) override { Record("OnMouseWheel", {n}); }

 private:
  void Press(const char* name, uint8_t p) { Record(name, {p}, p); }
  void Record(const char* name, std::vector<int32_t> args, int32_t value = -1) {
    m_trace.push_back({name, std::move(args), CurrentFrame()});
    for (const auto& [handler, wanted] : end_on) {
      if (handler == name && (wanted < 0 || wanted == value)) m_running = false;
    }
  }
  std::vector<TraceRecord>& m_trace;
};

class GameModeHarness {
 public:
  GameModeHarness() { Current() = this; }
  ~GameModeHarness() {
    ReleaseObjects();
    if (Current() == this) Current() = nullptr;
  }
  GameModeHarness(const GameModeHarness&) = delete;
  GameModeHarness& operator=(const GameModeHarness&) = delete;

  // The harness's module number (the debug module's, which these games do
  // not use); module 100 stays the engine's own door.
  static constexpr uint32_t kDoorModule = 200;

  static GameModeHarness*& Current() {
    static GameModeHarness* current = nullptr;
    return current;
  }

  // ---- Set-up a test fills in before Run ----
  test_game::GameFolder game;
  gamemode::PlainGameModeView view;
  std::string events;             // the event script, empty for none
  std::vector<int> answers;       // message-box answers
  uint32_t ms_per_frame = 1;
  uint64_t frames = 100000;
  int music_channels = 2;
  int effect_channels = 3;
  int voice_channels = 2;
  size_t global_count = 1000;
  // False: the channels are the real ones of the settings' "Audio" section.
  bool record_channels = true;  // the Global bank's size after the set-up
  std::vector<vuma_run::CaptureRequest> captures;
  std::string audio_out;
  std::string save_dir;  // empty: the game folder's "save"
  int64_t local_epoch = platform::headless::ManualClock::kDefaultLocalEpoch;  // --local-time
  // Swaps game-mode creators (RunOptions::game_modules), e.g. screen stand-ins.
  std::function<void(gamemode::GameModeFactory&)> game_modules;
  // Screen factories for `call 200 1 N`; screen 0 is a RecordingScreen.
  std::map<int32_t, std::function<std::unique_ptr<gamemode::CExPackageRunObject>()>> screens;

  // The "Sound" and "System" settings as JSON text (the template's settings
  // document).
  void SetSettings(const std::string& json) {
    view.settings = std::make_unique<CProfileJsonDocument>(CStringUTF8(json));
  }

  // ---- Records ----
  TopWatch watch;  // listed at the first door call
  std::vector<TraceRecord> trace;
  std::vector<std::string> channel_log;
  test_game::RunOutput output;

  // ---- Objects the door made (valid during and after a run) ----
  std::unique_ptr<gamemode::CAdvComicAudioManager> audio;
  std::unique_ptr<gamemode::CAudioWait> audio_wait;
  std::unique_ptr<gamemode::CExUIHitret> hitret;
  std::unique_ptr<gamemode::CSystemContainer> system_containers;
  std::unique_ptr<gamemode::CMessageContainer> message_container;
  std::unique_ptr<gamemode::CMusicVoiceTask> voice_task;
  std::unique_ptr<gamemode::CMouseHideTask> mouse_task;
  std::map<int32_t, std::unique_ptr<gamemode::CExPackageRunObject>> pushed;
  // Recording channels by kind (0 music, 1 effect, 2 voice), kept as the
  // document holds them (valid while the engine lives).
  std::vector<RecordingChannel*> channels[3];
  // Style packages to write as ui/<name>.style (copies of the menu fixture,
  // with its image set and pictures and the PNG loader); LoadPackages()
  // gives the script lines that load them through module 38.
  std::vector<std::string> style_packages;
  std::string LoadPackages() const {
    std::string lines;
    for (const std::string& name : style_packages) {
      lines += "call 38 0 0 \"ui/" + name + ".style\" 0\n";
    }
    return lines;
  }
  // Changes SystemInfo.json's text before it is written (an "Audio" section).
  std::function<std::string(std::string)> edit_system_info;
  // Called after the game folder is written, before the run (more files).
  std::function<void()> after_write;
  // Called inside the run right after each door call (the engine is alive).
  std::function<void(int32_t sub)> after_call;

  // Writes `script` (assembly; "end" is added) as the start-up script and
  // any further scripts added to `game`, then runs the game.
  const test_game::RunOutput& Run(const std::string& script) {
    ReleaseObjects();
    trace.clear();
    channel_log.clear();
    Write(script);
    vuma_run::RunOptions options = test_game::Options(game);
    options.frames = frames;
    options.ms_per_frame = ms_per_frame;
    options.answers = answers;
    options.captures = captures;
    options.audio_out = audio_out;
    if (!save_dir.empty()) options.save_dir = save_dir;
    options.local_epoch = local_epoch;
    options.game_modules = game_modules;
    if (!events.empty()) {
      const std::string file = (game.dir() / "events.txt").string();
      std::ofstream(file) << events;
      options.events_file = file;
    }
    options.extra_modules = [](script::ModuleTable& table) {
      table.Set(kDoorModule, &script::RunModule<Door>);
    };
    output = test_game::RunGameFolder(options);
    return output;
  }

  // Writes the game folder as Run does, without running it (for runs of the
  // vuma-run executable, whose scripts cannot reach the door module).
  void Write(const std::string& script) {
    game.AddScript("start.scd", script + "\nend\n");
    game.Write();
    WriteExtras();
    if (after_write) after_write();
  }

  // The message-box lines' texts, in order.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const std::string& line : output.lines) {
      if (line.rfind("messagebox ", 0) != 0) continue;
      // messagebox <frame> <type> <answer> <text>
      size_t at = 0;
      for (int i = 0; i < 4 && at != std::string::npos; ++i) at = line.find(' ', at + 1);
      texts.push_back(at == std::string::npos ? std::string() : line.substr(at + 1));
    }
    return texts;
  }
  // The frame of the first message box whose text starts with `prefix`, or -1.
  int64_t BoxFrame(const std::string& prefix) const {
    for (const std::string& line : output.lines) {
      if (line.rfind("messagebox ", 0) != 0) continue;
      const size_t text = line.find(' ', line.find(' ', line.find(' ', 11) + 1) + 1);
      if (text != std::string::npos && line.compare(text + 1, prefix.size(), prefix) == 0) {
        return std::stoll(line.substr(11));
      }
    }
    return -1;
  }
  // The channel log lines that start with `prefix` ("music0 ", "effect").
  std::vector<std::string> Log(const std::string& prefix) const {
    std::vector<std::string> lines;
    for (const std::string& line : channel_log) {
      if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
    }
    return lines;
  }

 private:
  void ReleaseObjects() {
    watch.seen.clear();
    voice_task.reset();
    mouse_task.reset();
    pushed.clear();
    hitret.reset();
    audio.reset();
    audio_wait.reset();
    system_containers.reset();
    message_container.reset();
    for (auto& list : channels) list.clear();
  }

  void WriteExtras() {
    std::string info = game.SystemInfo("start.scd", false);
    if (!style_packages.empty()) {
      info.insert(info.rfind('}'), ", \"Loader\": [\"png\"]\n");
      style_test::WriteMenuPackages(game.dir(), style_packages);
      // The message window needs its four elements: a small "meswnd" of its own.
      if (std::find(style_packages.begin(), style_packages.end(), "meswnd") != style_packages.end()) {
        std::filesystem::copy_file(std::filesystem::path(VUMA_SOURCE_DIR) / "tests/fixtures/gamemode/meswnd_min.style",
                                   game.dir() / "ui/meswnd.style", std::filesystem::copy_options::overwrite_existing);
      }
    }
    if (edit_system_info) info = edit_system_info(info);
    std::ofstream(game.dir() / "SystemInfo.json") << info;
  }

  void InstallChannels(CVUMAWinDoc& document) {
    const char* names[3] = {"music", "effect", "voice"};
    std::vector<std::unique_ptr<IAudioChannel>>* lists[3] = {
        &document.GetMusicChannels(), &document.GetEffectChannels(),
        &document.GetVoiceChannels()};
    const int counts[3] = {music_channels, effect_channels, voice_channels};
    for (int kind = 0; kind < 3; ++kind) {
      lists[kind]->clear();
      channels[kind].clear();
      for (int i = 0; i < counts[kind]; ++i) {
        auto channel =
            std::make_unique<RecordingChannel>(channel_log, names[kind] + std::to_string(i));
        channels[kind].push_back(channel.get());
        lists[kind]->push_back(std::move(channel));
      }
    }
  }

  void Call(CScriptVM& vm, CScript& script, script::ScriptHost& host, int32_t sub) {
    CVUMAWinDoc* document = GetDocument();
    if (!GetApp()->GetTaskList()->Contains(&watch)) GetApp()->GetTaskList()->Add(&watch);
    switch (sub) {
      case 0:
        if (record_channels) InstallChannels(*document);
        if (document->GetVariableTable()->bank1.size() < global_count) {
          document->GetVariableTable()->bank1.resize(global_count);
        }
        audio = std::make_unique<gamemode::CAdvComicAudioManager>(view);
        audio_wait = std::make_unique<gamemode::CAudioWait>();
        audio->SetAudioWait(audio_wait.get());
        if (view.music_list) {
          audio->LoadMusicTable(view.music_list_file);
          audio->ParseMusicTable(view.music_list_file);
        }
        // Without recording channels the first start makes the real ones.
        audio->ApplyStartSettings(/*first_start=*/!record_channels);
        break;
      case 1: {
        const int32_t id = vm.PopInt();
        std::unique_ptr<gamemode::CExPackageRunObject>& screen = pushed[id];
        if (!screen) {
          if (auto found = screens.find(id); found != screens.end()) {
            screen = found->second();
          } else {
            screen = std::make_unique<RecordingScreen>(trace);
          }
        }
        host.PushRunObject(screen.get());
        break;
      }
      case 2:
        try {
          system_containers = std::make_unique<gamemode::CSystemContainer>();
          system_containers->Create();
          message_container = std::make_unique<gamemode::CMessageContainer>();
          message_container->Create();
        } catch (const CString& text) {
          throw CExecException(text);
        }
        break;
      case 3: {
        render::CContainerSprite* free = system_containers->FreeSystemContainer();
        vm.PushInt(free == nullptr ? -1 : free == system_containers->GetBank(0) ? 0 : 1);
        break;
      }
      case 4: {
        const int32_t index = vm.PopInt();
        const int32_t visible = vm.PopInt();
        if (render::CContainerSprite* bank = system_containers->GetBank(index)) {
          bank->SetVisible(static_cast<uint8_t>(visible));
        }
        break;
      }
      case 10:
        if (!hitret) hitret = std::make_unique<gamemode::CExUIHitret>();
        hitret->Execute(vm, script);
        break;
      case 14:
        audio->Execute(vm, script);
        break;
      case 5: {
        const int32_t count = vm.PopInt();
        if (count > 0) document->GetVariableTable()->bank1.resize(static_cast<size_t>(count));
        break;
      }
      case 20:
        if (!voice_task) voice_task = std::make_unique<gamemode::CMusicVoiceTask>(view, *audio);
        voice_task->Begin();
        GetApp()->GetTaskList()->Add(voice_task.get());
        break;
      case 21: {
        mouse_task = std::make_unique<gamemode::CMouseHideTask>(
            view, gamemode::LogicalCursorPosition(), gamemode::EngineNow());
        GetApp()->GetTaskList()->Add(mouse_task.get());
        break;
      }
      default:
        ADD_FAILURE() << "harness door: unknown sub-command " << sub;
        break;
    }
    if (after_call) after_call(sub);
  }

  class Door final : public CFunc {
   public:
    explicit Door(CScriptVM& vm) : CFunc(vm) {}
    void Execute(CScript& script) override {
      const int32_t sub = PopInt();
      Current()->Call(m_vm, script, m_document, sub);
    }
  };
};

}  // namespace gamemode_test
