/*
 * Turns a script command into an absolute repositioning of the visible image bank and the
 * character displays, then requests a redraw. Offsets are added to stored base positions, so
 * successive shifts replace one another instead of adding up.
 */
#include "extension/gamemode/effect_manager.h"

#include "core/app/vuma_win_app.h"
#include "core/base/exceptions.h"
#include "extension/char_manager.h"
#include "extension/image_manager.h"
#include "modules/module_args.h"

namespace gamemode {

void CEffectManager::Execute(CScriptVM& vm, CScript& /*script*/) {
  const int32_t command = vm.PopInt();
  if (command != 0) return;
  const auto [dx, dy] = modules::PopInts<2>(vm);
  try {
    Shift(dx, dy);
  } catch (const CString& message) {
    throw CExecException(vm.GetHost().FormatScriptError(message));
  }
}

void CEffectManager::Shift(int32_t dx, int32_t dy) {
  const Targets targets = m_targets ? m_targets() : Targets{};
  if (targets.image != nullptr) {
    if (render::ISpriteLayer* bank = targets.image->GetVisibleBank())
      bank->SetPosition(targets.image->GetX() + dx, targets.image->GetY() + dy);
  }
  if (targets.characters != nullptr) {
    for (const auto& entry : targets.characters->GetEntries()) {
      // With shown_x 100, a shift of 8 and then one of -8 put the display at 108 and then at 92.
      if (entry && entry->display)
        entry->display->SetPosition(entry->shown_x + dx, entry->shown_y + dy);
    }
  }
  ::SetRedrawFlag();
}

}  // namespace gamemode
