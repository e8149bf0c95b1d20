#include "core/app/app_task.h"

#include <algorithm>

CAppTask::CAppTask(const platform::Clock& clock) : m_clock(clock) {}

CAppTask::~CAppTask() { DeleteOwned(); }

void CAppTask::AddList(const std::vector<IAppTask*>& tasks) {
  std::scoped_lock lock(m_lock);
  for (IAppTask* task : tasks) Add(task);
}

void CAppTask::Add(IAppTask* task) {
  std::scoped_lock lock(m_lock);
  if (task == nullptr || Contains(task)) return;
  m_entries.push_back({task, m_next_serial++});
}

void CAppTask::RemoveList(const std::vector<IAppTask*>& tasks) {
  std::scoped_lock lock(m_lock);
  for (IAppTask* task : tasks) Remove(task);
}

void CAppTask::Remove(IAppTask* task) {
  std::scoped_lock lock(m_lock);
  auto it = std::find_if(m_entries.begin(), m_entries.end(),
                         [task](const Entry& e) { return e.task == task; });
  if (it != m_entries.end()) m_entries.erase(it);
}

void CAppTask::Clear() {
  std::scoped_lock lock(m_lock);
  DeleteOwned();
}

void CAppTask::DeleteOwned() {
  // Take the entries out first: a task's destructor may call back into the list.
  std::vector<Entry> entries;
  entries.swap(m_entries);
  for (const Entry& e : entries) {
    if (!e.task->IsNotOwned()) delete e.task;
  }
}

void CAppTask::Run() {
  std::scoped_lock lock(m_lock);
  // Walk by serial rather than by position: a task may add, remove or clear
  // tasks (itself included) from its Execute, and the next task is looked up
  // afresh after each call. Tasks appended during the walk are reached too, as
  // in a linked list; the due test keeps any task from running twice.
  uint64_t last_serial = 0;
  for (;;) {
    auto it = std::upper_bound(
        m_entries.begin(), m_entries.end(), last_serial,
        [](uint64_t serial, const Entry& e) { return serial < e.serial; });
    if (it == m_entries.end()) break;
    last_serial = it->serial;
    IAppTask* task = it->task;
    if (!IsDue(m_clock.now_ms(), task->GetLastRunTime(), task->GetInterval())) continue;
    task->Execute();
    // The task may have been removed (and even deleted by Clear) meanwhile.
    auto again = std::find_if(m_entries.begin(), m_entries.end(),
                              [&](const Entry& e) { return e.serial == last_serial; });
    if (again != m_entries.end()) task->SetLastRunTime(m_clock.now_ms());
  }
}

void CAppTask::Lock() { m_lock.lock(); }

void CAppTask::Unlock() { m_lock.unlock(); }

bool CAppTask::Contains(const IAppTask* task) const {
  std::scoped_lock lock(m_lock);
  return std::any_of(m_entries.begin(), m_entries.end(),
                     [task](const Entry& e) { return e.task == task; });
}

size_t CAppTask::GetCount() const {
  std::scoped_lock lock(m_lock);
  return m_entries.size();
}
