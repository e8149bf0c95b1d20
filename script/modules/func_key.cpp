/*
 * Tells scripts whether skipping is on and lets them set their own skip flag. Execute reads the
 * enable bit once, then combines it with lambdas, one per source, that answer false without input
 * devices. Setting the flag ignores the enable bit, so a flag set while skipping is disabled
 * counts once the bit is set.
 */
#include "script/modules/func_key.h"

#include "core/app/input_devices.h"

void CFuncKeybord::Execute(CScript& /*script*/) {
  const int32_t sub = PopInt();
  CInputDevices* input = GetInputDevices();
  const bool enabled = m_variables != nullptr && (m_variables->flag_word & kSkipEnable) != 0;
  const auto script_skip = [&] { return input != nullptr && input->GetSecondModeFlag(); };
  const auto game_skip = [&] { return input != nullptr && input->GetSkipFlag(); };
  const auto ctrl = [&] {
    IKeyboard* keyboard = input ? input->GetKeyboard() : nullptr;
    return keyboard != nullptr &&
           (keyboard->IsKeyDown(kLeftCtrl) || keyboard->IsKeyDown(kRightCtrl));
  };
  switch (sub) {
    case 0:
      PushResult(enabled && (script_skip() || game_skip() || ctrl()) ? 1 : 0);
      return;
    case 1:
      PushResult(enabled && script_skip() ? 1 : 0);
      return;
    case 2:
      PushResult(enabled && game_skip() ? 1 : 0);
      return;
    case 3:
      // Only sub 3 looks at composition; sub 0 counts Ctrl regardless.
      if (input != nullptr && input->GetCompositionFlag()) {
        PushResult(0);
        return;
      }
      PushResult(enabled && ctrl() ? 1 : 0);
      return;
    case 4: {
      const int32_t flag = PopInt();
      if (input) input->SetSecondModeFlag(flag != 0);
      return;
    }
    case 5:
      PopValue();
      return;
    default:
      return;
  }
}
