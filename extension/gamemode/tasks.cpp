/*
 * Runs two per-frame jobs from the application's task list: hiding a resting cursor and lowering
 * the music while a voice plays. Each keeps its progress in members between runs and reads mode
 * and settings anew through its view, so changed options take effect on the next run. Begin arms
 * the music ramp, and Execute then moves it one step at a time. Both destructors unlist the task,
 * so the list keeps no pointer to a deleted one.
 */
#include "extension/gamemode/tasks.h"

#include "audio/func_audio.h"
#include "core/app/display_placement.h"
#include "core/app/input_devices.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "extension/gamemode/waits.h"

namespace gamemode {

void UnlistTask(IAppTask* task) {
  CVUMAWinApp* app = GetApp();
  CAppTask* list = app ? app->GetTaskList() : nullptr;
  // The owner may already have removed the task, so membership is checked first.
  if (list != nullptr && list->Contains(task)) list->Remove(task);
}

platform::Point LogicalCursorPosition() {
  CInputDevices* input = GetInputHolder();
  IMouse* mouse = input ? input->GetMouse() : nullptr;
  // The cursor's own position: the pointer position would switch to the last
  // touch point once the cursor is hidden.
  return mouse ? ClientToLogical(mouse->GetPosition(), CurrentDisplayPlacement())
               : platform::Point{};
}

// ---- Cursor hiding ----

CMouseHideTask::CMouseHideTask(GameModeView& view, platform::Point position, uint32_t now)
    : IAppTask(1, /*not_owned=*/true),
      m_x(position.x),
      m_y(position.y),
      m_view(view),
      m_last_move(now) {}

// Members are built in the order the class declares them, so m_own_view exists before m_view is
// bound to it. Moving m_view above it in the class would bind the reference through a null
// pointer.
CMouseHideTask::CMouseHideTask(TemplateContext& context)
    : IAppTask(1, /*not_owned=*/true),
      m_own_view(std::make_unique<TemplateView>(context)),
      m_x(LogicalCursorPosition().x),
      m_y(LogicalCursorPosition().y),
      m_view(*m_own_view),
      m_last_move(EngineNow()) {}

CMouseHideTask::~CMouseHideTask() { UnlistTask(this); }

void CMouseHideTask::Execute() {
  CInputDevices* input = GetInputHolder();
  IMouse* mouse = input ? input->GetMouse() : nullptr;
  if (mouse == nullptr) return;
  // Hiding must not read as a move (see LogicalCursorPosition).
  const platform::Point p = LogicalCursorPosition();
  const uint32_t now = EngineNow();
  // Movement shows the cursor in every mode; the "adv" test below limits only the hiding.
  if (p.x != m_x || p.y != m_y) {
    m_last_move = now;
    mouse->ShowCursor(true);
    m_x = p.x;
    m_y = p.y;
    return;
  }
  if (!(m_view.GetModeName() == "adv")) return;
  const int32_t idle = m_view.GetMouseHideTime();
  // Unsigned subtraction stays right when the clock wraps: a last move at 0xFFFFFFFB and a clock
  // of 5 give 10.
  const uint32_t rested = now - m_last_move;
  // With an idle time of 3000, a rest of 3000 still shows the cursor and 3001 hides it. A negative
  // idle time skips this wait, so the cursor hides on the first run without movement.
  if (idle >= 0 && rested <= static_cast<uint32_t>(idle)) return;
  if (ReadSettingBool(m_view, "System", "MouseHide")) mouse->ShowCursor(false);
}

// ---- Music under a voice ----

CMusicVoiceTask::CMusicVoiceTask(GameModeView& view, CAdvComicAudioManager& audio)
    : IAppTask(1, /*not_owned=*/true), m_view(view), m_audio(audio) {}

CMusicVoiceTask::CMusicVoiceTask(TemplateContext& context, CAdvComicAudioManager& audio)
    : IAppTask(1, /*not_owned=*/true),
      m_own_view(std::make_unique<TemplateView>(context)),
      m_view(*m_own_view),
      m_audio(audio) {}

CMusicVoiceTask::~CMusicVoiceTask() { UnlistTask(this); }

// The ramp starts from the configured music volume, not from the volume heard now, so a voice that
// begins during a fade back starts again from the top.
void CMusicVoiceTask::Begin() {
  m_step = 0;
  m_step_count = kStepCount;
  m_start_volume = m_audio.GetMusicVolume();
  m_target_volume = m_audio.GetVoiceMusicVolume();
  m_active = true;
  m_voice_started = true;
}

void CMusicVoiceTask::SetMusicVolume(int32_t volume) {
  CVUMAWinDoc* document = GetDocument();
  if (document == nullptr || document->GetVM() == nullptr) return;
  audio::CFuncMusic music(*document->GetVM());
  music.SetVolume(volume, 0);
  music.ApplyVolume(0);
}

void CMusicVoiceTask::Execute() {
  if (!ReadSettingBool(m_view, "Sound", "VoiceMusic")) return;
  if (m_view.GetModeName() == "comic" || !m_active) return;
  // Without music channel 0 or voice channel 1 there is nothing to ramp (and
  // every query would report a bad channel once a frame).
  CVUMAWinDoc* document = GetDocument();
  if (document == nullptr || document->GetVM() == nullptr ||
      document->GetMusicChannels().empty() || document->GetVoiceChannels().size() < 2) {
    return;
  }
  audio::CFuncMusic music(*document->GetVM());
  audio::CFuncVoice voice(*document->GetVM());
  const int32_t fade = music.ChannelQuery16(0);
  if (fade == 2) {
    music.Stop(0, true);
    m_active = false;
  } else if (fade == 1) {
    return;
  }
  if (m_step < kStepCount) {
    ++m_step;
    if (m_step < kStepCount) {
      const int64_t span = int64_t{m_target_volume} - m_start_volume;
      const int32_t count = m_step_count > 0 ? m_step_count : kStepCount;
      // Going from 80 to 40, step 25 gives 80 + (-40 x 25) / 100 = 70. The 64-bit span keeps the
      // product from overflowing.
      SetMusicVolume(static_cast<int32_t>(m_start_volume + span * m_step / count));
    } else {
      SetMusicVolume(m_target_volume);
      // The last step sets the exact target. The task stays active only while the voice plays, so
      // after the fade back it goes idle.
      m_active = voice.IsPlaying(1);
    }
  }
  // m_voice_started lets the fade back begin once per Begin. It may come before the ramp down has
  // finished, and it starts from the voice-music volume even then.
  if (!voice.IsPlaying(1) && m_voice_started) {
    m_start_volume = m_audio.GetVoiceMusicVolume();
    m_target_volume = m_audio.GetMusicVolume();
    m_step = 0;
    m_active = true;
    m_voice_started = false;
  }
}

}  // namespace gamemode
