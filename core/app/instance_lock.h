#pragma once
// One running copy per game: an exclusive lock on a lock file named from the
// game's unique id, held for the life of the process (the system drops it when
// the process ends, however it ends).
//
// The id comes from the game's data, so it never chooses the path: every byte
// outside [A-Za-z0-9._-] is written as %XX, a long id is shortened with a hash,
// and the file always lies directly in the lock folder. That folder is
// $XDG_RUNTIME_DIR, or else a folder of this user's own ("/tmp/vuma-<uid>",
// made with mode 0700, and used only while it is a real folder owned by this
// user that nobody else may enter), so no other user can take or block it.
//
// The lock file is removed at Release, while it is still locked; a copy that
// opened the same file meanwhile sees that its file is no longer the one the
// name stands for and tries again, so two copies never both hold a lock.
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

  // Takes the lock for `game_id` in `folder` (empty: the default folder). On
  // kFailed, GetError() says what failed, on which path and why.
  Result Acquire(std::string_view game_id, const std::string& folder = std::string());
  // Removes the lock file and drops the lock.
  void Release();
  bool IsHeld() const { return m_fd >= 0; }
  const std::string& GetPath() const { return m_path; }
  const std::string& GetError() const { return m_error; }

  // The lock file's name for an id ("vuma-<escaped id>.lock").
  static std::string FileNameFor(std::string_view game_id);
  // $XDG_RUNTIME_DIR when set, else the private fallback folder (see above),
  // which this call does not create.
  static std::string DefaultFolder();
  // Makes the private fallback folder `folder` when missing (mode 0700) and
  // checks it: a real folder (not a link), owned by this user, with no access
  // for anyone else. False with the reason in `error` otherwise.
  static bool PreparePrivateFolder(const std::string& folder, std::string& error);

 private:
  int m_fd = -1;
  std::string m_path;
  std::string m_error;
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
