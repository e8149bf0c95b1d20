#pragma once
// What the scene managers hold of objects they do not own.
//
// HeldSprite: a sprite or container a manager made and filed in one of the
// document's registries, which owns it. The manager never keeps the raw
// pointer as its own: at each use it looks the number up and takes the entry
// only when it is still the very object it made (the same address and the
// made object's token alive). A number that another manager filed since (the
// managers of a kind share their numbers) is "none"; an empty number (a script
// released it, or the registry was reset) may be made again by the owner.
//
// HeldAnime: the animation a manager queues its steps into: its own sync, a
// share of a cross-animation sync (kept alive while the manager holds it) or
// an animation it only watches by liveness (a sync of the template or of a
// script). Gone, it answers null and the manager behaves as one without it.
//
// Main thread only.
#include <cstdint>
#include <memory>

#include "core/app/document_registry.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "modules/sprite_anime_sync.h"
#include "modules/sprite_registry.h"
#include "render/sprite_anime.h"
#include "script/script_value.h"

namespace extension {

// The script host a manager works for: the host of the module call running
// now (set for the length of a manager's Execute, for every manager it calls
// in turn as well), else the current document (direct calls of the
// screens). Managers keep no VM or host of their own: the document can go
// before they do.
class HostSlot {
 public:
  script::ScriptHost& Get() const {
    if (Current() != nullptr) return *Current();
    return *static_cast<script::ScriptHost*>(GetDocument());
  }
  class Scope {
   public:
    Scope(HostSlot& /*slot*/, script::ScriptHost& host) : m_previous(Current()) {
      Current() = &host;
    }
    ~Scope() { Current() = m_previous; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    script::ScriptHost* m_previous;
  };

 private:
  static script::ScriptHost*& Current() {
    static script::ScriptHost* current = nullptr;
    return current;
  }
};

class HeldSprite {
 public:
  // The object filed under `id` when it is the one remembered, else null.
  render::ISpriteLayer* Get(const IdObjectMap* registry, int32_t id) const {
    if (registry == nullptr || m_made == nullptr || m_life.expired()) return nullptr;
    render::ISpriteLayer* filed = modules::FindRegistered(*registry, id);
    return filed == m_made ? filed : nullptr;
  }
  // True when nothing at all is filed under `id`.
  static bool IsFree(const IdObjectMap* registry, int32_t id) {
    return registry != nullptr && registry->Find(id) == nullptr;
  }
  // Files `sprite` under `id` (the caller has freed the number) and remembers
  // it; answers the filed object, or null when the number was taken.
  render::ISpriteLayer* File(IdObjectMap* registry, int32_t id,
                             std::unique_ptr<render::ISpriteLayer> sprite) {
    Forget();
    if (registry == nullptr || !sprite) return nullptr;
    render::ISpriteLayer* raw = sprite.get();
    const script::Liveness life = raw->GetLiveness();
    if (!modules::FileRegistered(*registry, id, std::move(sprite))) return nullptr;
    m_made = raw;
    m_life = life;
    return raw;
  }
  // Removes and deletes whatever is filed under `id` (ours or not) and forgets.
  void Release(IdObjectMap* registry, int32_t id) {
    if (registry != nullptr) modules::ReleaseRegistered(*registry, id);
    Forget();
  }
  void Forget() {
    m_made = nullptr;
    m_life.reset();
  }
  // Whether this holder made something that has not been forgotten.
  bool WasMade() const { return m_made != nullptr; }

 private:
  render::ISpriteLayer* m_made = nullptr;
  script::Liveness m_life;
};

class HeldAnime {
 public:
  // A sync of the manager's own.
  void Own(std::shared_ptr<modules::CSpriteAnimeSync> sync) {
    m_share = sync;
    m_watched = sync.get();
    m_life = sync ? sync->GetLiveness() : script::Liveness();
    m_own = static_cast<bool>(sync);
  }
  // An animation given by a setup: shared when `share` holds it, else watched.
  void Give(render::ISpriteAnime* anime, std::shared_ptr<render::ISpriteAnime> share) {
    m_share = std::move(share);
    m_watched = anime;
    m_life = anime ? anime->GetLiveness() : script::Liveness();
    m_own = false;
  }
  void Reset() {
    m_share.reset();
    m_watched = nullptr;
    m_life.reset();
    m_own = false;
  }
  render::ISpriteAnime* Get() const {
    return m_watched != nullptr && !m_life.expired() ? m_watched : nullptr;
  }
  // The own sync, for the modal runs (null when the animation is not our own).
  modules::CSpriteAnimeSync* OwnSync() const {
    return m_own && Get() != nullptr ? static_cast<modules::CSpriteAnimeSync*>(m_watched) : nullptr;
  }
  bool IsOwn() const { return m_own; }

 private:
  std::shared_ptr<render::ISpriteAnime> m_share;
  render::ISpriteAnime* m_watched = nullptr;
  script::Liveness m_life;
  bool m_own = false;
};

}  // namespace extension
