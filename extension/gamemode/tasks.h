#pragma once
// The game mode's two periodic tasks, run from the application's task list
// every 1 ms (so once per frame), not owned by the list: their owner (the
// template manager) removes them before it deletes them, and a task still
// listed removes itself when deleted.
//
// CMouseHideTask: any movement of the cursor (in logical pixels; the mouse's
// own position, which hiding does not change) shows the cursor at once and restarts the idle time; in "adv" mode with
// "System:MouseHide" on, a cursor resting longer than the idle time is
// hidden, on every run while it rests. Showing and hiding are idempotent.
//
// CMusicVoiceTask: while a voice speaks, music channel 0 fades from the
// music volume to the voice-music volume over 100 runs and stays there
// while voice channel 1 plays; once the voice has stopped it fades back over
// 100 runs. Nothing happens with "Sound:VoiceMusic" off or in "comic" mode.
// A fade state 2 of the music (a fade that stops it) stops the channel with
// its queue; state 1 skips the run. The voice players call Begin.
//
// Main thread only.
#include <cstdint>

#include "core/app/app_task.h"
#include "core/app/ex_context.h"
#include "extension/gamemode/audio_manager.h"
#include "extension/gamemode/gamemode_view.h"
#include "platform/input_state.h"

namespace gamemode {

class CMouseHideTask final : public IAppTask, public ExModule {
 public:
  // `position` is the cursor's logical position now, `now` the engine clock.
  // The input devices are the process's (GetInputHolder) at each run.
  CMouseHideTask(GameModeView& view, platform::Point position, uint32_t now);
  // Over the template manager's context, with the cursor's position now.
  explicit CMouseHideTask(TemplateContext& context);
  ~CMouseHideTask() override;
  using ExModule::Execute;  // the module's script entry (takes nothing)
  void Execute() override;

  uint32_t GetLastMoveTime() const { return m_last_move; }

 private:
  std::unique_ptr<GameModeView> m_own_view;
  int32_t m_x;
  int32_t m_y;
  GameModeView& m_view;
  uint32_t m_last_move;
};

class CMusicVoiceTask final : public IAppTask, public ExModule {
 public:
  static constexpr int32_t kStepCount = 100;

  // The audio manager outlives the task.
  CMusicVoiceTask(GameModeView& view, CAdvComicAudioManager& audio);
  CMusicVoiceTask(TemplateContext& context, CAdvComicAudioManager& audio);
  ~CMusicVoiceTask() override;

  // A voice started: the ramp down from the music volume begins.
  void Begin();
  using ExModule::Execute;  // the module's script entry (takes nothing)
  void Execute() override;

  int32_t GetStep() const { return m_step; }
  bool IsActive() const { return m_active; }
  bool IsVoiceStarted() const { return m_voice_started; }

 private:
  void SetMusicVolume(int32_t volume);

  std::unique_ptr<GameModeView> m_own_view;
  GameModeView& m_view;
  CAdvComicAudioManager& m_audio;
  int32_t m_step = 0;
  int32_t m_step_count = kStepCount;
  int32_t m_start_volume = 0;
  int32_t m_target_volume = 0;
  bool m_active = false;
  bool m_voice_started = false;
};

// Takes `task` out of the running application's task list, if listed.
void UnlistTask(IAppTask* task);
// The cursor's position in logical pixels ((0, 0) without a mouse).
platform::Point LogicalCursorPosition();

}  // namespace gamemode
