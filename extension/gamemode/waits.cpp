/*
 * Lets a script pause until an audio channel falls silent, a deadline passes or the user acts:
 * each idle step may clear m_running, and input clears it through the base class.
 */
#include "extension/gamemode/waits.h"

#include "audio/func_audio.h"
#include "core/app/input_devices.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"

namespace gamemode {

uint32_t EngineNow() {
  CVUMAWinApp* app = GetApp();
  return app ? app->GetClock().now_ms() : 0;
}

bool CInputWait::Start() {
  m_running = true;
  ResetCycle();
  ClearSystemFlags(kClickLatchFlag);
  return true;
}

namespace {

// Builds the module for this one call, so op must not keep the reference. Without a document or
// its machine, op is not called at all.
template <class Op>
void WithModule(int32_t kind, Op op) {
  CVUMAWinDoc* document = GetDocument();
  CScriptVM* machine = document ? document->GetVM() : nullptr;
  if (machine == nullptr) return;
  CScriptVM& vm = *machine;
  switch (kind) {
    case CAudioWait::kMusic: {
      audio::CFuncMusic music(vm);
      op(static_cast<audio::CFuncAudio&>(music));
      break;
    }
    case CAudioWait::kEffect: {
      audio::CFuncEffect effect(vm);
      op(static_cast<audio::CFuncAudio&>(effect));
      break;
    }
    default: {
      audio::CFuncVoice voice(vm);
      op(static_cast<audio::CFuncAudio&>(voice));
      break;
    }
  }
}

}  // namespace

void CAudioWait::OnIdle() {
  // Stays false when no machine is found, so the wait then ends instead of hanging.
  bool playing = false;
  WithModule(m_kind, [&](audio::CFuncAudio& module) { playing = module.IsPlaying(m_channel); });
  if (!playing) m_running = false;
}

void CAudioWait::End() {
  // Stop is virtual: the voice module's own stop for voices.
  WithModule(m_kind, [&](audio::CFuncAudio& module) { module.Stop(m_channel, true); });
  CInputWait::End();
}

bool CExUIHitretObject::Start() {
  CInputWait::Start();
  CInputDevices* input = GetInputHolder();
  if (IMouse* mouse = input ? input->GetMouse() : nullptr) mouse->SetWheelCount(0);
  m_deadline = EngineNow() + static_cast<uint32_t>(m_timeout);
  return true;
}

void CExUIHitretObject::OnIdle() {
  if (m_timeout <= 0) return;
  // The unsigned difference read as signed survives a clock wrap: deadline 5 and now 0xFFFFFFF0
  // give -21, so the wait goes on.
  if (static_cast<int32_t>(EngineNow() - m_deadline) >= 0) m_running = false;
}

CExUIHitret::CExUIHitret() : m_object(std::make_unique<CExUIHitretObject>()) {}

CExUIHitret::~CExUIHitret() = default;

void CExUIHitret::Execute(CScriptVM& vm, CScript& /*script*/) {
  // The time-out must be set before Start, which derives the deadline from it.
  m_object->SetTimeout(vm.PopInt());
  vm.GetHost().PushRunObject(m_object.get());
}

}  // namespace gamemode
