#include "script/modules/func_mouse.h"

#include <cmath>

#include "core/app/input_devices.h"
#include "core/app/vuma_win_app.h"

namespace {

// Truncated toward zero and kept inside 32 bits (converting an out-of-range
// double is undefined).
int32_t Truncate(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// A factor that cannot map (0, negative, not a number) counts as 1, so a
// display that has not placed its screen yet never divides by zero.
double Usable(double factor) { return factor > 0.0 && std::isfinite(factor) ? factor : 1.0; }

DisplayPlacement CurrentPlacement() {
  CVUMAWinApp* app = GetApp();
  IFrameDisplay* display = app ? app->GetDisplay() : nullptr;
  return display ? display->GetPlacement() : DisplayPlacement{};
}

void WriteInt(CScriptValue reference, int32_t value) {
  CScriptValue& target = reference.ResolveValue();
  target.ClearLinks();
  target.SetType(CScriptValue::kTypeInt);
  target.SetInt(value);
}

}  // namespace

platform::Point CFuncMouse::ClientToLogical(platform::Point client,
                                            const DisplayPlacement& placement) {
  return {
      Truncate((static_cast<double>(client.x) - placement.origin_x) * Usable(placement.factor_x)),
      Truncate((static_cast<double>(client.y) - placement.origin_y) * Usable(placement.factor_y))};
}

platform::Point CFuncMouse::LogicalToClient(platform::Point logical,
                                            const DisplayPlacement& placement) {
  return {Truncate(logical.x / Usable(placement.factor_x) + placement.origin_x),
          Truncate(logical.y / Usable(placement.factor_y) + placement.origin_y)};
}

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
      platform::Point logical{};
      if (mouse) logical = ClientToLogical(mouse->GetPosition(), CurrentPlacement());
      WriteInt(std::move(x), logical.x);
      WriteInt(std::move(y), logical.y);
      return;
    }
    case 3: {
      const int32_t x = PopInt();
      const int32_t y = PopInt();
      if (mouse) mouse->SetPosition(LogicalToClient({x, y}, CurrentPlacement()));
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
