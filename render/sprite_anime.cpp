/*
 * Starts groups of sprites together, updates them until none animates, and manages the lifetime of
 * background groups. Start prepares the steps before it gives the sprites one common base time;
 * Update then lets each sprite advance its own steps. Run moves a task from the manager's created
 * list to its running list, and Execute drops it once Update answers false. Callbacks may destroy
 * sprites or tasks, so tokens and list lookups are consulted before a pointer is used again.
 */
#include "render/sprite_anime.h"

#include <algorithm>

#include "render/sprite_anime_step.h"

namespace render {

// ---- ISpriteAnime ----

const std::vector<ISpriteAnime::Entry>& ISpriteAnime::Live() const {
  std::erase_if(m_sprites, [](const Entry& e) { return e.life.expired(); });
  return m_sprites;
}

void ISpriteAnime::AddSprite(ISpriteLayer* sprite) {
  if (sprite == nullptr || HasSprite(sprite)) return;
  m_sprites.push_back(Entry{sprite, sprite->GetLiveness()});
}

bool ISpriteAnime::HasSprite(const ISpriteLayer* sprite) const {
  // Dead entries go before addresses are compared, so a new sprite at a destroyed one's address is
  // not taken for listed.
  const auto& live = Live();
  return std::any_of(live.begin(), live.end(),
                     [sprite](const Entry& e) { return e.sprite == sprite; });
}

int ISpriteAnime::Start() {
  m_running = 1;
  for (const Entry& e : Live()) {
    // The count is read again each turn because a prepare call may change the step list.
    for (size_t i = 0; i < e.sprite->GetAnimeCount(); ++i) {
      SpriteAnimeStep* step = e.sprite->GetAnime(i);
      if (step == nullptr) continue;
      auto* user = std::get_if<SpriteAnimeStep::User>(&step->payload);
      if (step->kind == SpriteAnimeStep::kUser) {
        if (user != nullptr && user->anime) user->anime->AnimePrepare(step);
      } else {
        e.sprite->AnimePrepare(step);
      }
    }
  }
  // The clock is read after all preparation, so time spent loading masks is not taken from the
  // steps, and one value keeps the sprites in step with each other.
  const uint32_t now = AnimeTickTime();
  for (const Entry& e : Live()) {
    e.sprite->SetBaseTime(now);
    e.sprite->SetAnimating(1);
  }
  return static_cast<int>(Live().size());
}

bool ISpriteAnime::Update() {
  bool any = false;
  // A copy: a user animation may destroy a sprite or change the list. It may
  // also delete this animation (a script clearing the background animations
  // from a step): then nothing of it is touched again.
  const script::Liveness self = m_life.watch();
  const std::vector<Entry> sprites = Live();
  for (const Entry& e : sprites) {
    if (e.life.expired()) continue;
    if (e.sprite->UpdateAnimes()) any = true;
    if (self.expired()) return false;
  }
  m_running = any ? 1 : 0;
  return any;
}

ISpriteLayer* ISpriteAnime::GetSprite(int index) const {
  const auto& live = Live();
  return index >= 0 && static_cast<size_t>(index) < live.size() ? live[index].sprite : nullptr;
}

int ISpriteAnime::GetSpriteCount() const { return static_cast<int>(Live().size()); }

// ---- CSpriteAnimeTask ----

CSpriteAnimeTask::CSpriteAnimeTask(CSpriteAnimeManager* manager) : m_manager(manager) {
  m_id = 1;
  if (manager != nullptr) m_manager_life = manager->m_life.watch();
}

CSpriteAnimeManager* CSpriteAnimeTask::Manager() const {
  return m_manager != nullptr && !m_manager_life.expired() ? m_manager : nullptr;
}

CSpriteAnimeTask::~CSpriteAnimeTask() {
  // Leaving the lists first means the manager never holds a dead task. The sprites outlive the
  // task, so their steps are cleared separately.
  if (CSpriteAnimeManager* manager = Manager()) manager->Remove(this);
  for (const Entry& e : Live()) e.sprite->ClearAnimes();
}

int CSpriteAnimeTask::Start() {
  if (m_started != 0) return GetSpriteCount();
  const int count = ISpriteAnime::Start();
  m_started = 1;
  return count;
}

void CSpriteAnimeTask::Run() {
  Start();
  CSpriteAnimeManager* manager = Manager();
  if (manager == nullptr) return;
  std::erase(manager->m_created, this);
  if (!manager->IsRunning(this) && GetId() == 1) {
    manager->m_running.push_back(this);
    return;
  }
  if (manager->IsRunning(this)) return;  // running it again changes nothing
  // Reached when GetId is not 1. Nothing of the task may be touched after this line.
  if (!IsKept()) delete this;
}

// ---- CSpriteAnimeManager ----

CSpriteAnimeManager::~CSpriteAnimeManager() { Clear(); }

CSpriteAnimeTask* CSpriteAnimeManager::CreateTask() {
  auto* task = new CSpriteAnimeTask(this);
  m_created.push_back(task);
  return task;
}

void CSpriteAnimeManager::AddCreated(CSpriteAnimeTask* task) {
  if (task != nullptr && !IsCreated(task)) m_created.push_back(task);
}

void CSpriteAnimeManager::Execute() {
  // Walk a copy: an update may clear the manager or remove tasks.
  const std::vector<CSpriteAnimeTask*> tasks = m_running;
  for (CSpriteAnimeTask* task : tasks) {
    // The lookup compares addresses only, so a task deleted by an earlier update is skipped
    // without being dereferenced. The second lookup does the same for a task deleted during its
    // own Update.
    if (!IsRunning(task)) continue;
    if (task->Update()) continue;
    if (!IsRunning(task)) continue;
    std::erase(m_running, task);
    if (!task->IsKept()) delete task;
  }
}

void CSpriteAnimeManager::Clear() {
  // Both lists are emptied before any delete, because each task's destructor calls Remove on them.
  std::vector<CSpriteAnimeTask*> all = std::move(m_running);
  all.insert(all.end(), m_created.begin(), m_created.end());
  m_running.clear();
  m_created.clear();
  for (CSpriteAnimeTask* task : all) {
    if (task->IsKept()) {
      task->MarkStopped();
    } else {
      delete task;
    }
  }
}

void CSpriteAnimeManager::Remove(CSpriteAnimeTask* task) {
  std::erase(m_created, task);
  std::erase(m_running, task);
}

bool CSpriteAnimeManager::IsCreated(const CSpriteAnimeTask* task) const {
  return std::find(m_created.begin(), m_created.end(), task) != m_created.end();
}

bool CSpriteAnimeManager::IsRunning(const CSpriteAnimeTask* task) const {
  return std::find(m_running.begin(), m_running.end(), task) != m_running.end();
}

}  // namespace render
