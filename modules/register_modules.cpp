/*
 * Fills a script module table with the presentation modules, giving each number the
 * script::RunModule instance of one class. What is stored is a function pointer, so no module
 * object is made here.
 */
#include "modules/register_modules.h"

#include "modules/func_action.h"
#include "modules/func_anime.h"
#include "modules/func_area.h"
#include "modules/func_capture.h"
#include "modules/func_container.h"
#include "modules/func_fukidashi.h"
#include "modules/func_image_pack.h"
#include "modules/func_sprite.h"
#include "modules/func_sprite_anime.h"
#include "modules/func_sprite_pack.h"
#include "modules/func_style.h"
#include "script/func.h"

namespace modules {

void RegisterPresentationModules(script::ModuleTable& table) {
  // One line per module, in number order.
  table.Set(32, &script::RunModule<CFuncSprite>);
  table.Set(33, &script::RunModule<CFuncContainer>);
  table.Set(34, &script::RunModule<CFuncAction>);
  table.Set(35, &script::RunModule<CFuncSpriteAnime>);
  table.Set(36, &script::RunModule<CFuncCharPack>);
  table.Set(37, &script::RunModule<CFuncPicPack>);
  table.Set(38, &script::RunModule<CFuncStyle>);
  table.Set(39, &script::RunModule<CFuncCapture>);
  table.Set(40, &script::RunModule<CFuncAnime>);
  table.Set(41, &script::RunModule<CFuncArea>);
  // The numbers are not contiguous: 42 and 44 to 51 are not set here, so those slots keep what the
  // table held before.
  table.Set(43, &script::RunModule<CFuncSpritePack>);
  table.Set(52, &script::RunModule<CFuncFukidashi>);
}

}  // namespace modules
