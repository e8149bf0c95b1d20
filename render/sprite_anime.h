#pragma once
// Sprite animations: a set of sprites whose steps start together and are
// stepped together until none runs.
//
// ISpriteAnime holds the sprites (not owned: each is watched through its
// liveness token, so a destroyed sprite leaves every animation that lists it).
// CSpriteAnimeTask is a background animation, handed to the
// CSpriteAnimeManager, the 15 ms periodic task that steps every running task
// and deletes the finished ones while the script goes on.
//
// Main thread only.
#include <cstdint>
#include <vector>

#include "core/app/sprite_anime_manager.h"
#include "render/sprite.h"
#include "script/script_value.h"

namespace render {

class ISpriteAnime {
 public:
  ISpriteAnime() = default;
  ISpriteAnime(const ISpriteAnime&) = delete;
  ISpriteAnime& operator=(const ISpriteAnime&) = delete;
  virtual ~ISpriteAnime() = default;

  // Appends the sprite unless it is listed already (or null).
  virtual void AddSprite(ISpriteLayer* sprite);
  virtual bool HasSprite(const ISpriteLayer* sprite) const;
  // Prepares every step of every sprite (a user step through its user
  // animation), then sets every sprite's base time to now and marks it
  // animating; answers the number of sprites.
  virtual int Start();
  // One update of every sprite (all of them); true while any still animates.
  virtual bool Update();
  virtual void Run() {}
  // Null past the end.
  virtual ISpriteLayer* GetSprite(int index) const;
  virtual int GetSpriteCount() const;
  virtual int32_t GetId() const { return m_id; }

  bool IsKept() const { return m_keep != 0; }
  void SetKeep(bool keep) { m_keep = keep ? 1 : 0; }
  bool IsRunning() const { return m_running != 0; }
  // Marks the animation as no longer running (its owner stopped it).
  void MarkStopped() { m_running = 0; }
  // Script values naming this animation watch this token.
  script::Liveness GetLiveness() const { return m_life.watch(); }

 protected:
  struct Entry {
    ISpriteLayer* sprite;
    script::Liveness life;
  };
  // The sprites still alive (the gone ones are dropped first).
  const std::vector<Entry>& Live() const;

  mutable std::vector<Entry> m_sprites;
  int32_t m_id = 0;
  uint8_t m_keep = 0;
  uint8_t m_running = 0;

 private:
  script::LifeToken m_life;
};

class CSpriteAnimeManager;

class CSpriteAnimeTask : public ISpriteAnime {
 public:
  // A task for `manager` (null: Run only starts it): id 1.
  explicit CSpriteAnimeTask(CSpriteAnimeManager* manager = nullptr);
  // Deletes the steps of every sprite still alive.
  ~CSpriteAnimeTask() override;

  // Only the first time.
  int Start() override;
  // Starts the task and moves it from the manager's created list to its
  // running list; a task that cannot run there is deleted unless kept.
  void Run() override;

  bool IsStarted() const { return m_started != 0; }

 private:
  // The manager while it lives (a kept task may outlive it).
  CSpriteAnimeManager* Manager() const;

  CSpriteAnimeManager* m_manager;
  script::Liveness m_manager_life;
  uint8_t m_started = 0;
};

class CSpriteAnimeManager final : public ISpriteAnimeManager {
 public:
  CSpriteAnimeManager() = default;
  ~CSpriteAnimeManager() override;

  // A new task in the created list (the manager owns it until it runs).
  CSpriteAnimeTask* CreateTask();
  // Appends a task made elsewhere to the created list, unless listed.
  void AddCreated(CSpriteAnimeTask* task);
  // Steps every running task in order; a finished one leaves the list and is
  // deleted unless kept.
  void Execute() override;
  // Deletes every task of both lists except the kept ones, which leave the
  // lists undeleted and marked as stopped (their owners see them end).
  void Clear() override;
  // Takes the task out of both lists without deleting it.
  void Remove(CSpriteAnimeTask* task);

  bool IsCreated(const CSpriteAnimeTask* task) const;
  bool IsRunning(const CSpriteAnimeTask* task) const;
  size_t GetCreatedCount() const { return m_created.size(); }
  size_t GetRunningCount() const { return m_running.size(); }

 private:
  friend class CSpriteAnimeTask;

  std::vector<CSpriteAnimeTask*> m_created;
  std::vector<CSpriteAnimeTask*> m_running;
  script::LifeToken m_life;
};

}  // namespace render
