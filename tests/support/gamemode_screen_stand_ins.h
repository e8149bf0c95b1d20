#pragma once
// Stand-ins for two game-mode screens the play screens open: the save/load
// screen and the configuration screen (tests that need them to answer at
// once rather than wait for the player). Each is a module in the template
// manager's cell (kSaveLoad, kConfig) that behaves like a screen module: its
// Execute takes what it is
// handed off the value stack, pushes a screen object on the run-object stack
// and returns (a script waits for it; a program caller runs RunModal after
// it), and the object, after `frames` frames, pushes the scripted answer and
// ends. Every run is recorded: which screen, what it was handed, the frame,
// the value-stack depth and the capture text the save/load screen finds.
//
// What each takes off the stack, as the real modules do:
//   configuration  nothing (the shared screen Execute);
//   save/load      the sub-command (an integer), then as many further
//                  integers as `Script::pops[sub]` says (0 when not listed).
// The answer: the front of `Script::answers`, else `Script::default_answer`,
// else nothing is pushed (the program callers of the configuration expect
// nothing back).
//
// The save/load stand-in also serves the manager's ISaveLoadServices (a
// 160 x 90 thumbnail, the index calls counted), so a settings save works.
//
// Registration: Install(factory) fills the cells (both, or the ones
// listed); AddTo(options) does it through RunOptions::game_modules, after
// whatever the options already swap. The record outlives the run: the
// modules write into it through a pointer, so keep it alive until the run
// has returned.
#include <array>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/app/ex_context.h"
#include "core/app/run_object.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "extension/gamemode/module_factory.h"
#include "extension/gamemode/temp_manager.h"
#include "script/script_vm.h"
#include "tools/vuma-run/runner.h"

namespace test_support {

enum class StandInScreen { kSaveLoad, kConfig };
inline constexpr std::array<StandInScreen, 2> kAllStandInScreens = {StandInScreen::kSaveLoad,
                                                                    StandInScreen::kConfig};

inline const char* StandInName(StandInScreen screen) {
  switch (screen) {
    case StandInScreen::kSaveLoad: return "saveload";
    case StandInScreen::kConfig: return "config";
  }
  return "?";
}

inline gamemode::GameModeCell StandInCell(StandInScreen screen) {
  switch (screen) {
    case StandInScreen::kSaveLoad: return gamemode::GameModeCell::kSaveLoad;
    case StandInScreen::kConfig: return gamemode::GameModeCell::kConfig;
  }
  return gamemode::GameModeCell::kCount;
}

struct StandInRun {
  StandInScreen screen = StandInScreen::kSaveLoad;
  std::vector<int32_t> handed;     // what it popped, the sub-command first
  std::optional<int32_t> answer;   // what it pushed when it ended
  uint64_t frame = 0;              // the frame of its Execute
  size_t stack_depth = 0;          // the value stack's size before it popped
  std::string captured_text;       // save/load: the manager's capture text
  bool ended = false;              // its screen object ended
};

inline std::ostream& operator<<(std::ostream& out, const StandInRun& r) {
  out << StandInName(r.screen) << "(";
  for (size_t i = 0; i < r.handed.size(); ++i) out << (i ? "," : "") << r.handed[i];
  out << ")";
  if (r.answer) out << " -> " << *r.answer;
  return out << " @" << r.frame << (r.ended ? "" : " (not ended)");
}

class ScreenStandIns {
 public:
  struct Script {
    std::deque<int32_t> answers;
    std::optional<int32_t> default_answer;
    uint32_t frames = 1;               // frames the screen stays on top
    std::map<int32_t, int32_t> pops;   // sub-command -> further integers popped
  };

  Script& ScriptOf(StandInScreen screen) { return m_scripts[static_cast<size_t>(screen)]; }

  std::vector<StandInRun> runs;
  // The save/load services' calls.
  int32_t index_writes = 0;
  int32_t index_loads = 0;
  int32_t resume_marks = 0;

  // The runs of one screen, in order.
  std::vector<StandInRun> RunsOf(StandInScreen screen) const {
    std::vector<StandInRun> of;
    for (const StandInRun& r : runs) {
      if (r.screen == screen) of.push_back(r);
    }
    return of;
  }
  size_t Count(StandInScreen screen) const { return RunsOf(screen).size(); }

  void Install(gamemode::GameModeFactory& factory,
               std::initializer_list<StandInScreen> screens = {StandInScreen::kSaveLoad,
                                                               StandInScreen::kConfig}) {
    for (StandInScreen screen : screens) {
      factory.Set(StandInCell(screen), [this, screen](const gamemode::ModuleCreateArgs&) {
        return std::unique_ptr<ExModule>(MakeModule(screen));
      });
    }
  }
  void AddTo(vuma_run::RunOptions& options,
             std::initializer_list<StandInScreen> screens = {StandInScreen::kSaveLoad,
                                                             StandInScreen::kConfig}) {
    std::vector<StandInScreen> list(screens);
    auto before = std::move(options.game_modules);
    options.game_modules = [this, before, list](gamemode::GameModeFactory& factory) {
      if (before) before(factory);
      for (StandInScreen screen : list) Install(factory, {screen});
    };
  }

 private:
  class Object final : public CRunObject {
   public:
    Object(ScreenStandIns& owner) : m_owner(owner) { m_persistent = true; }
    void Begin(size_t run, uint32_t frames, std::optional<int32_t> answer) {
      m_run = run;
      m_left = frames;
      m_answer = answer;
    }
    bool Update() override {
      if (m_left > 0) --m_left;
      if (m_left > 0) return true;
      Finish();
      return false;
    }
    void End() override { Finish(); }
    void Finish() {
      if (m_done) return;
      m_done = true;
      m_running = false;
      if (m_answer && GetDocument() != nullptr) GetDocument()->GetVM()->PushInt(*m_answer);
      if (m_run < m_owner.runs.size()) {
        m_owner.runs[m_run].answer = m_answer;
        m_owner.runs[m_run].ended = true;
      }
    }
    void Rearm() { m_done = false; }

   private:
    ScreenStandIns& m_owner;
    size_t m_run = 0;
    uint32_t m_left = 1;
    std::optional<int32_t> m_answer;
    bool m_done = false;
  };

  class Module : public ExModule {
   public:
    Module(ScreenStandIns& owner, StandInScreen screen)
        : m_owner(owner), m_screen(screen), m_object(std::make_unique<Object>(owner)) {}
    void Execute(CScriptVM& vm, CScript&) override {
      StandInRun run;
      run.screen = m_screen;
      run.stack_depth = vm.GetValueStack().size();
      CVUMAWinApp* app = GetApp();
      run.frame = app != nullptr ? app->GetCurrentFrameNumber() : 0;
      Script& script = m_owner.ScriptOf(m_screen);
      if (m_screen == StandInScreen::kSaveLoad) {
        const int32_t sub = vm.PopInt();
        run.handed.push_back(sub);
        auto more = script.pops.find(sub);
        for (int32_t i = 0; more != script.pops.end() && i < more->second; ++i) {
          run.handed.push_back(vm.PopInt());
        }
      }
      if (m_screen == StandInScreen::kSaveLoad) {
        if (gamemode::CExTempManager* manager = gamemode::CurrentTempManager()) {
          run.captured_text = manager->GetCapturedText().str();
        }
      }
      std::optional<int32_t> answer = script.default_answer;
      if (!script.answers.empty()) {
        answer = script.answers.front();
        script.answers.pop_front();
      }
      m_owner.runs.push_back(run);
      m_object->Begin(m_owner.runs.size() - 1, script.frames, answer);
      m_object->Rearm();
      if (app == nullptr) {
        m_object->Finish();
        return;
      }
      m_object->SetRunning(true);
      app->PushRunObject(m_object.get());
    }

   private:
    ScreenStandIns& m_owner;
    StandInScreen m_screen;
    std::unique_ptr<Object> m_object;
  };

  class SaveLoadModule final : public Module, public gamemode::ISaveLoadServices {
   public:
    SaveLoadModule(ScreenStandIns& owner) : Module(owner, StandInScreen::kSaveLoad), m_owner(owner) {}
    void GetThumbSize(int32_t& width, int32_t& height) const override {
      width = 160;
      height = 90;
    }
    void WriteSaveLoadJson() override { ++m_owner.index_writes; }
    void LoadSaveLoadJson() override { ++m_owner.index_loads; }
    void MarkResumePoint() override { ++m_owner.resume_marks; }

   private:
    ScreenStandIns& m_owner;
  };

  ExModule* MakeModule(StandInScreen screen) {
    if (screen == StandInScreen::kSaveLoad) return new SaveLoadModule(*this);
    return new Module(*this, screen);
  }

  std::array<Script, kAllStandInScreens.size()> m_scripts;
};

}  // namespace test_support
