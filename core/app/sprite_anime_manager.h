#pragma once
// The sprite-animation manager as the shell sees it: the periodic task (15 ms)
// that steps the running background sprite animations. The document makes it
// at its first start through the factory the engine connects (the render
// library's CSpriteAnimeManager), adds it to the task list and clears it on the
// resume and restart resets. The document owns it: the task list only points
// at it. Without a factory the document runs without one.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "core/app/app_task.h"

class ISpriteAnimeManager : public IAppTask {
 public:
  static constexpr uint32_t kIntervalMs = 15;

  ISpriteAnimeManager() : IAppTask(kIntervalMs, /*not_owned=*/true) {}

  // Deletes every background animation, running or not (those kept by their
  // owners excepted).
  virtual void Clear() = 0;
};

using SpriteAnimeManagerFactory = std::function<std::unique_ptr<ISpriteAnimeManager>()>;

// The factory documents make their manager with; empty: none.
inline SpriteAnimeManagerFactory& SpriteAnimeManagerFactorySlot() {
  static SpriteAnimeManagerFactory factory;
  return factory;
}
inline void SetSpriteAnimeManagerFactory(SpriteAnimeManagerFactory factory) {
  SpriteAnimeManagerFactorySlot() = std::move(factory);
}
inline std::unique_ptr<ISpriteAnimeManager> MakeSpriteAnimeManager() {
  const SpriteAnimeManagerFactory& factory = SpriteAnimeManagerFactorySlot();
  return factory ? factory() : nullptr;
}
