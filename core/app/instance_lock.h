#pragma once
// One running copy per game: an exclusive lock on a lock file named from the
// game's unique id, held for the life of the process (the system drops it when
// the process ends, however it ends).
//
// The id comes from the game's data, so it never chooses the path: every byte
// outside [A-Za-z0-9._-] is written as %XX, a long id is shortened with a hash,
// and the file always lies directly in the lock folder ($XDG_RUNTIME_DIR, or
// /tmp when that is unset). The lock file is never removed, since removing a
// file another copy holds would let a third copy start.
//
// Main thread only.
#include <string>
#include <string_view>

class InstanceLock {
 public:
  InstanceLock() = default;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock() { Release(); }

  enum class Result { kAcquired, kHeldElsewhere, kFailed };

  // Takes the lock for `game_id` in `folder` (empty: the default folder).
  Result Acquire(std::string_view game_id, const std::string& folder = std::string());
  void Release();
  bool IsHeld() const { return m_fd >= 0; }
  const std::string& GetPath() const { return m_path; }

  // The lock file's name for an id ("vuma-<escaped id>.lock").
  static std::string FileNameFor(std::string_view game_id);
  static std::string DefaultFolder();

 private:
  int m_fd = -1;
  std::string m_path;
};

// The screen saver, kept off while the game runs, for this process only: the
// player's own setting is never written, so nothing is left behind if the
// game ends abnormally. The backend with a display supplies one; the default
// does nothing.
class ScreenSaverInhibitor {
 public:
  virtual ~ScreenSaverInhibitor() = default;
  virtual void Inhibit() {}
  virtual void Restore() {}
};
