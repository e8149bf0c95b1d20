#pragma once
// gamemode::CEffectManager: shifts the whole scene of the template manager by
// one offset: its image manager's visible bank to (image x + dx, y + dy) and
// every character's display container to (shown x + dx, shown y + dy), all at
// once. The kept positions do not change, so (0, 0) puts everything back.
//   0 dx, dy   the shift; any other command pops only the command.
// The managers are reached through the template manager at each call (the
// source given at construction); a missing template, a template not started
// yet and empty cells are skipped.
//
// Main thread only.
#include <cstdint>
#include <functional>

#include "core/app/ex_context.h"

namespace extension {
class CImageManager;
class CCharManager;
}  // namespace extension

namespace gamemode {

class CEffectManager final : public ExModule {
 public:
  struct Targets {
    extension::CImageManager* image = nullptr;
    extension::CCharManager* characters = nullptr;
  };
  explicit CEffectManager(std::function<Targets()> targets) : m_targets(std::move(targets)) {}
  ~CEffectManager() = default;

  void Execute(CScriptVM& vm, CScript& script) override;
  void Shift(int32_t dx, int32_t dy);

 private:
  std::function<Targets()> m_targets;
};

}  // namespace gamemode
