/*
 * Wraps sprites as document objects and files them by number in maps that belong to the host. The
 * three registry finders pick a map, trying the document first and a SpriteRegistries host second;
 * the other functions work on whichever map they are given. Ownership passes from the caller into
 * a CSpriteEntry and from there into the map, while lookups hand out borrowed pointers.
 */
#include "modules/sprite_registry.h"

#include "core/app/vuma_win_doc.h"

namespace modules {

CSpriteEntry::CSpriteEntry(std::unique_ptr<render::ISpriteLayer> sprite)
    : m_sprite(std::move(sprite)) {}

CSpriteEntry::~CSpriteEntry() = default;

int32_t CSpriteEntry::GetLayerKind() const {
  if (!m_sprite) return 0;
  const int32_t kind = m_sprite->GetLayerKind();
  // Kinds 5 and 7 upward become 0; 6 passes through unchanged.
  return kind == 5 || kind > 6 ? 0 : kind;
}

IdObjectMap* FindSpriteRegistry(script::ScriptHost& host) {
  if (auto* doc = dynamic_cast<CVUMAWinDoc*>(&host)) return &doc->GetSprites();
  if (auto* own = dynamic_cast<SpriteRegistries*>(&host)) return &own->sprites;
  return nullptr;
}

IdObjectMap* FindContainerRegistry(script::ScriptHost& host) {
  if (auto* doc = dynamic_cast<CVUMAWinDoc*>(&host)) return &doc->GetContainers();
  if (auto* own = dynamic_cast<SpriteRegistries*>(&host)) return &own->containers;
  return nullptr;
}

IdObjectMap* FindBalloonRegistry(script::ScriptHost& host) {
  if (auto* doc = dynamic_cast<CVUMAWinDoc*>(&host)) return &doc->GetBalloons();
  if (auto* own = dynamic_cast<SpriteRegistries*>(&host)) return &own->balloons;
  return nullptr;
}

render::ISpriteLayer* FindRegistered(const IdObjectMap& registry, int32_t id) {
  // The cast also covers a missing number: a null from Find stays null.
  auto* entry = dynamic_cast<CSpriteEntry*>(registry.Find(id));
  return entry != nullptr ? entry->Get() : nullptr;
}

bool FileRegistered(IdObjectMap& registry, int32_t id,
                    std::unique_ptr<render::ISpriteLayer> sprite) {
  // Held by its base type because the insert takes a reference to that pointer; an entry it does
  // not take is deleted with this local.
  std::unique_ptr<CDocumentObject> entry = std::make_unique<CSpriteEntry>(std::move(sprite));
  return registry.IdObjectMapFindOrInsert(id, entry);
}

void ReleaseRegistered(IdObjectMap& registry, int32_t id) {
  registry.IdObjectMapCommand(IdObjectMap::kRemove, id);
}

void ReleaseOrQuery(script::ScriptHost& host, CScriptVM& vm, IdObjectMap* registry, int32_t mode,
                    int32_t id) {
  const bool registered = registry != nullptr && registry->IdObjectMapContains(id);
  if (mode == 1 && registered) {
    ReleaseRegistered(*registry, id);
    host.SetRedrawFlag();
  } else if (mode == 2) {
    // A query pushes its integer even when the registry is null, so the stack grows by one either
    // way.
    vm.PushInt(registered ? 1 : 0);
  }
}

}  // namespace modules
