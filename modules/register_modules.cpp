#include "modules/register_modules.h"

#include "modules/func_container.h"
#include "modules/func_fukidashi.h"
#include "modules/func_sprite.h"

namespace modules {

void RegisterPresentationModules(script::ModuleTable& table) {
  // One line per module, in number order.
  table.Set(32, &script::RunModule<CFuncSprite>);
  table.Set(33, &script::RunModule<CFuncContainer>);
  table.Set(52, &script::RunModule<CFuncFukidashi>);
}

}  // namespace modules
