#pragma once
// The document's registries of sprite-like objects by number: sprites (module
// 32), containers (module 33) and speech balloons. A registry entry owns its
// object: removing the number (or the document's reset) deletes it, and every
// script value naming it then answers as a value of the wrong kind.
//
// A host without a document (a module test) derives from SpriteRegistries to
// offer its own maps. Main thread only.
#include <cstdint>
#include <memory>

#include "core/app/document_registry.h"
#include "render/sprite.h"
#include "script/script_host.h"
#include "script/script_vm.h"

namespace modules {

// One registered sprite-like object, owned.
class CSpriteEntry : public CDocumentObject {
 public:
  explicit CSpriteEntry(std::unique_ptr<render::ISpriteLayer> sprite);
  ~CSpriteEntry() override;
  // The sprite's layer kind. An entry always owns its sprite, so a kind the
  // registry would leave to another owner (5, above 6) is reported as 0.
  int32_t GetLayerKind() const override;
  render::ISpriteLayer* Get() const { return m_sprite.get(); }

 private:
  std::unique_ptr<render::ISpriteLayer> m_sprite;
};

struct SpriteRegistries {
  virtual ~SpriteRegistries() = default;
  IdObjectMap sprites;
  IdObjectMap containers;
  IdObjectMap balloons;
};

// The host's registries (the document's, or a SpriteRegistries host's); null
// for a host that has none.
IdObjectMap* FindSpriteRegistry(script::ScriptHost& host);
IdObjectMap* FindContainerRegistry(script::ScriptHost& host);
IdObjectMap* FindBalloonRegistry(script::ScriptHost& host);

// The object filed under `id`, or null.
render::ISpriteLayer* FindRegistered(const IdObjectMap& registry, int32_t id);
// Files `sprite` under `id`; false (the sprite deleted) when the id is taken.
bool FileRegistered(IdObjectMap& registry, int32_t id,
                    std::unique_ptr<render::ISpriteLayer> sprite);
// Removes `id` and deletes its object; an unregistered id changes nothing.
void ReleaseRegistered(IdObjectMap& registry, int32_t id);

// Modes 1 and 2 of a register function, alike for sprites, containers and
// balloons: 1 releases `id` (an unknown id is ignored) and sets the redraw
// flag when one went; 2 pushes 1 or 0 for whether `id` is registered. Other
// modes do nothing. A null registry holds nothing.
void ReleaseOrQuery(script::ScriptHost& host, CScriptVM& vm, IdObjectMap* registry, int32_t mode,
                    int32_t id);

}  // namespace modules
