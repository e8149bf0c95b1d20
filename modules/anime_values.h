#pragma once
// Script values of the animation modules: sprite-animation values (type 5)
// name an ISpriteAnime by its liveness token, so a value whose animation was
// deleted answers as a value of the wrong kind, while an emptied value (run
// once already) is told apart as "not made".
#include "render/sprite_anime.h"
#include "render/sprite.h"
#include "script/script_value.h"

namespace modules {

// The live sprite a sprite value names, or null (not a sprite value, or gone).
inline render::ISpriteLayer* SpriteOf(const CScriptValue& value) {
  if (value.GetTypeDeref() != CScriptValue::kTypeSprite) return nullptr;
  return reinterpret_cast<render::ISpriteLayer*>(value.GetSprite());
}
// The value names `sprite`.
inline void SetSpriteValue(CScriptValue& value, render::ISpriteLayer* sprite) {
  value.SetSprite(reinterpret_cast<::CSprite*>(sprite),
                  sprite ? sprite->GetLiveness() : script::Liveness());
}

// The value names `anime` (the sprite-animation value of module 35).
inline void SetAnimeValue(CScriptValue& value, render::ISpriteAnime* anime) {
  value.SetSpriteAnime(reinterpret_cast<CSpriteAnime*>(anime),
                       anime ? anime->GetLiveness() : script::Liveness());
}
// The live animation a type-5 value names, or null.
inline render::ISpriteAnime* AnimeOf(const CScriptValue& value) {
  if (value.GetTypeDeref() != CScriptValue::kTypeSpriteAnime) return nullptr;
  return reinterpret_cast<render::ISpriteAnime*>(value.GetSpriteAnime());
}
// A type-5 value that holds no animation: it was emptied by a run.
inline bool IsEmptiedAnime(const CScriptValue& value) {
  return value.ResolveValue().GetType() == CScriptValue::kTypeSpriteAnime && value.IsEmptied();
}

}  // namespace modules
