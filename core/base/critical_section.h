#pragma once
// The engine's lock: ICriticalSection, its one implementation CCriticalSection
// (recursive: the task list, the hook list, capture and container drawing
// enter their own locks again from inside), and LockGuardRelease, the scope
// guard that leaves a lock when its scope ends, also by an exception.
//
// Where several of these locks are held at once, they are taken in one order:
// the global render lock, the display device's lock, the draw list's lock,
// then a sprite's step lock.
#include <mutex>

class ICriticalSection {
 public:
  virtual ~ICriticalSection() = default;
  // Blocks until the calling thread holds the lock; a thread that holds it
  // already enters again (and leaves as many times).
  virtual void Enter() = 0;
  // Called by the thread that holds the lock, once per Enter.
  virtual void Leave() = 0;
};

class CCriticalSection final : public ICriticalSection {
 public:
  CCriticalSection() = default;
  CCriticalSection(const CCriticalSection&) = delete;
  CCriticalSection& operator=(const CCriticalSection&) = delete;

  void Enter() override { m_mutex.lock(); }
  void Leave() override { m_mutex.unlock(); }

  // So std::scoped_lock and std::unique_lock can hold one.
  void lock() { Enter(); }
  void unlock() { Leave(); }

 private:
  std::recursive_mutex m_mutex;
};

// Leaves `lock` when the scope ends. The caller enters the lock before making
// the guard:
//   m_lock.Enter();
//   LockGuardRelease guard(m_lock);
class LockGuardRelease {
 public:
  explicit LockGuardRelease(ICriticalSection& lock) : m_lock(lock) {}
  ~LockGuardRelease() { m_lock.Leave(); }
  LockGuardRelease(const LockGuardRelease&) = delete;
  LockGuardRelease& operator=(const LockGuardRelease&) = delete;

 private:
  ICriticalSection& m_lock;
};
