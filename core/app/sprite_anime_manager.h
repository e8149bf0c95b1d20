#pragma once
// Stand-in for the sprite-animation manager: the periodic task (15 ms) that
// steps the running sprite animations. The document creates it at its first
// start and adds it to the task list; the resume and restart resets clear it.
// The document owns it: the task list only points at it.
// The presentation modules replace this with the manager that holds and steps
// their animation objects; until then there is nothing to step.
#include <cstdint>

#include "core/app/app_task.h"

class CSpriteAnimeManager : public IAppTask {
 public:
  static constexpr uint32_t kIntervalMs = 15;

  CSpriteAnimeManager() : IAppTask(kIntervalMs, /*not_owned=*/true) {}

  void Execute() override { ++m_step_count; }
  // Removes every queued sprite animation.
  void Clear() { ++m_clear_count; }

  uint64_t GetStepCount() const { return m_step_count; }
  int GetClearCount() const { return m_clear_count; }

 private:
  uint64_t m_step_count = 0;
  int m_clear_count = 0;
};
