#include "core/app/app_task.h"

#include <algorithm>

CAppTask::CAppTask(const platform::Clock& clock) : m_reader(clock) {}

CAppTask::~CAppTask() { DeleteOwned(); }

void CAppTask::AddList(const std::vector<IAppTask*>& tasks) {
  std::scoped_lock lock(m_lock);
  for (IAppTask* task : tasks) Add(task);
}

void CAppTask::Add(IAppTask* task) {
  std::scoped_lock lock(m_lock);
  if (task == nullptr || Contains(task)) return;
  m_entries.push_back({task, m_next_serial++});
  Changed();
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
  Changed();
}

void CAppTask::Clear() {
  std::scoped_lock lock(m_lock);
  DeleteOwned();
}

void CAppTask::DeleteOwned() {
  // Take the entries out first: a task's destructor may call back into the list.
  std::vector<Entry> entries;
  entries.swap(m_entries);
  Changed();
  for (const Entry& e : entries) {
    if (!e.task->IsNotOwned()) delete e.task;
  }
}

void CAppTask::Run() {
  if (IsQuiet()) return;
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
    const uint32_t last_run = task->GetLastRunTime();
    if (!IsDue(m_reader.now_ms(), last_run, task->GetInterval())) continue;
    task->Execute();
    // The task may have been removed (and even deleted by Clear) meanwhile.
    auto again = std::find_if(m_entries.begin(), m_entries.end(),
                              [&](const Entry& e) { return e.serial == last_serial; });
    if (again != m_entries.end()) {
      // Moving the last run forward from where the due test saw it only
      // delays the task; a task that set its own time meanwhile is set the
      // ordinary way.
      if (task->GetLastRunTime() == last_run) {
        task->RecordRun(m_reader.now_ms());
      } else {
        task->SetLastRunTime(m_reader.now_ms());
      }
    }
  }
  RememberQuietTime();
}

void CAppTask::RememberQuietTime() {
  m_quiet_epoch.store(kNoQuietSpan, std::memory_order_relaxed);
  const uint32_t now = m_reader.now_ms();
  // An empty list stays quiet until a task is added (which moves the epoch).
  uint32_t span = UINT32_MAX;
  for (const Entry& e : m_entries) {
    const uint32_t elapsed = static_cast<uint32_t>(now - e.task->GetLastRunTime());
    const uint32_t interval = e.task->GetInterval();
    if (elapsed > interval) return;  // due already: the next frame must walk
    span = std::min(span, interval - elapsed);
  }
  // Stay below half the clock's range, where elapsed times stop being comparable.
  span = std::min<uint32_t>(span, 0x7FFFFFFF);
  const uint64_t epoch = IAppTask::TimingEpoch().load(std::memory_order_relaxed);
  m_quiet_base.store(now, std::memory_order_relaxed);
  m_quiet_span.store(span, std::memory_order_relaxed);
  m_quiet_epoch.store(epoch, std::memory_order_release);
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
