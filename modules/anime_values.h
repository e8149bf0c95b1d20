#pragma once
// Script values of the animation modules: sprite-animation values (type 5)
// name an ISpriteAnime by its liveness token, so a value whose animation was
// deleted answers as a value of the wrong kind, while an emptied value (run
// once already) is told apart as "not made".
#include "modules/module_args.h"
#include "render/sprite_anime.h"
#include "script/script_value.h"

namespace modules {

// The value names `anime` (the sprite-animation value of module 35).
inline void SetAnimeValue(CScriptValue& value, render::ISpriteAnime* anime) {
  value.SetSpriteAnime(static_cast<CSpriteAnime*>(static_cast<void*>(anime)),
                       anime ? anime->GetLiveness() : script::Liveness());
}
// The live animation a type-5 value names, or null.
inline render::ISpriteAnime* AnimeOf(const CScriptValue& value) {
  if (value.GetTypeDeref() != CScriptValue::kTypeSpriteAnime) return nullptr;
  return static_cast<render::ISpriteAnime*>(static_cast<void*>(value.GetSpriteAnime()));
}
// A type-5 value that holds no animation: it was emptied by a run.
inline bool IsEmptiedAnime(const CScriptValue& value) {
  return value.ResolveValue().GetType() == CScriptValue::kTypeSpriteAnime && value.IsEmptied();
}

}  // namespace modules
