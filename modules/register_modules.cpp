#include "modules/register_modules.h"

#include "modules/func_action.h"
#include "modules/func_anime.h"
#include "modules/func_sprite_anime.h"
#include "script/func.h"

namespace modules {

void RegisterPresentationModules(script::ModuleTable& table) {
  // One line per module, in number order.
  table.Set(34, &script::RunModule<CFuncAction>);
  table.Set(35, &script::RunModule<CFuncSpriteAnime>);
  table.Set(40, &script::RunModule<CFuncAnime>);
}

}  // namespace modules
