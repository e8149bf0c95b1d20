#include "script/modules/script_task.h"

namespace {

// Puts the document back on its first frame-value stack however the run ends.
class FrameValueStackScope {
 public:
  explicit FrameValueStackScope(script::ScriptHost& host) : m_host(host) {
    m_host.SetFrameValueStackIndex(1);
  }
  ~FrameValueStackScope() { m_host.SetFrameValueStackIndex(0); }
  FrameValueStackScope(const FrameValueStackScope&) = delete;
  FrameValueStackScope& operator=(const FrameValueStackScope&) = delete;

 private:
  script::ScriptHost& m_host;
};

}  // namespace

bool CScriptTask::RegisterCallback(PluginFunctionEntry* entry) {
  return m_callbacks.emplace(1, entry).second;
}

void CScriptTask::Execute() {
  auto found = m_callbacks.find(1);
  if (found == m_callbacks.end() || found->second == nullptr) return;
  m_running = true;
  try {
    FrameValueStackScope scope(m_host);
    script::RunPluginEntryNested(m_host, *found->second);
  } catch (...) {
    m_running = false;
    if (m_retired) delete this;
    throw;
  }
  m_running = false;
  if (m_retired) delete this;
}

void CScriptTask::Retire(CScriptTask* task) {
  if (task == nullptr) return;
  if (task->m_running) {
    task->m_retired = true;
    return;
  }
  delete task;
}
