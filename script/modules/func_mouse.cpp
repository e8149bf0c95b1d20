/*
 * Gives scripts control of the cursor, pointer position and wheel count. Execute pops every
 * argument before it tests for a mouse, so the stack stays balanced without one. Positions pass
 * through the display placement read at the call, so no scale is cached here.
 */
#include "script/modules/func_mouse.h"

#include "core/app/display_placement.h"
#include "core/app/input_devices.h"

namespace {

void WriteInt(CScriptValue reference, int32_t value) {
  // The write must land on the value at the end of the reference, not on the popped copy, or the
  // script's variable would stay unchanged.
  CScriptValue& target = reference.ResolveValue();
  target.ClearLinks();
  target.SetType(CScriptValue::kTypeInt);
  target.SetInt(value);
}

}  // namespace

void CFuncMouse::Execute(CScript& /*script*/) {
  const int32_t sub = PopInt();
  CInputDevices* input = GetInputDevices();
  IMouse* mouse = input ? input->GetMouse() : nullptr;
  switch (sub) {
    case 0:
      if (mouse && !mouse->IsCursorShown()) mouse->ShowCursor(true);
      return;
    case 1:
      if (mouse && mouse->IsCursorShown()) mouse->ShowCursor(false);
      return;
    case 2: {
      CScriptValue x = PopValue();
      CScriptValue y = PopValue();
      // Stays at 0, 0 without a mouse.
      platform::Point logical{};
      if (mouse) logical = ClientToLogical(mouse->GetPosition(), CurrentDisplayPlacement());
      WriteInt(std::move(x), logical.x);
      WriteInt(std::move(y), logical.y);
      return;
    }
    case 3: {
      const int32_t x = PopInt();
      const int32_t y = PopInt();
      if (mouse) mouse->SetPosition(LogicalToClient({x, y}, CurrentDisplayPlacement()));
      return;
    }
    case 4:
      PushResult(mouse ? mouse->GetWheelCount() : 0);
      return;
    case 5: {
      const int32_t count = PopInt();
      if (mouse) mouse->SetWheelCount(count);
      return;
    }
    default:
      return;
  }
}
