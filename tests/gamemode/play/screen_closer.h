#pragma once
// ScreenCloser: a task that watches a real game-mode screen (the backlog, the
// seek bar, ...) the way a test needs to see it opened from another screen's
// command: it counts each opening (the screen object on top of the run-object
// stack, running), and, `open_frames` frames after the opening, ends it as
// the player's cancel button would (press, then release). Add it to the
// application's task list inside the run; it is not owned by the list.
#include <cstdint>
#include <functional>

#include "core/app/app_task.h"
#include "core/app/vuma_win_app.h"
#include "gamemode/play/play_screen_common.h"

namespace play_test {

class ScreenCloser final : public IAppTask {
 public:
  using Find = std::function<gamemode::CExScreenObject*()>;
  explicit ScreenCloser(Find find, uint32_t open_frames = 2)
      : IAppTask(0, /*not_owned=*/true), m_find(std::move(find)), m_open_frames(open_frames) {}

  int32_t openings = 0;

  void Execute() override {
    if (m_closing) return;  // the cancel's own close fade runs nested frames
    gamemode::CExScreenObject* screen = m_find ? m_find() : nullptr;
    const bool on_top = screen != nullptr && GetApp() != nullptr && GetApp()->GetTopRunObject() == screen &&
                        screen->IsRunning();
    if (!on_top) {
      m_seen = false;
      return;
    }
    if (!m_seen) {
      m_seen = true;
      m_frames = 0;
      ++openings;
    }
    if (++m_frames <= m_open_frames) return;
    m_closing = true;
    screen->OnCancel(1);
    screen->OnCancel(0);
    m_closing = false;
  }

 private:
  Find m_find;
  uint32_t m_open_frames;
  uint32_t m_frames = 0;
  bool m_seen = false;
  bool m_closing = false;
};

}  // namespace play_test
