#include "modules/register_modules.h"

#include "modules/func_action.h"
#include "modules/func_anime.h"
#include "modules/func_container.h"
#include "modules/func_sprite.h"
#include "modules/func_sprite_anime.h"
#include "script/func.h"

namespace modules {

void RegisterPresentationModules(script::ModuleTable& table) {
  // One line per module, in number order.
  table.Set(32, &script::RunModule<CFuncSprite>);
  table.Set(33, &script::RunModule<CFuncContainer>);
  table.Set(34, &script::RunModule<CFuncAction>);
  table.Set(35, &script::RunModule<CFuncSpriteAnime>);
  table.Set(40, &script::RunModule<CFuncAnime>);
}

}  // namespace modules
