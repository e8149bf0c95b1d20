#include "script/modules/script_user_anime.h"

#include <memory>

#include "core/base/system_info.h"
#include "script/script.h"
#include "script/variable_table.h"

namespace {

uint32_t ScaledTime(uint32_t t) {
  switch (CSystemInfo::Instance().GetSpeedMode()) {
    case kSpeedModeHalf:
      return t >> 1;
    case kSpeedModeInstant:
      return 0;
    default:
      return t;
  }
}

}  // namespace

bool CScriptUserAnime::RegisterCallback(int32_t id, PluginFunctionEntry* entry) {
  return m_callbacks.emplace(id, entry).second;
}

void CScriptUserAnime::RunStage(int32_t id, bool with_arguments, int32_t since_start,
                                int32_t duration) {
  auto found = m_callbacks.find(id);
  if (found == m_callbacks.end() || found->second == nullptr) return;
  const PluginFunctionEntry& entry = *found->second;
  m_host.SetFrameValueStackIndex(1);
  struct Restore {
    script::ScriptHost& host;
    ~Restore() { host.SetFrameValueStackIndex(0); }
  } restore{m_host};
  auto arguments = std::make_unique<CVariableTable>();
  if (with_arguments) {
    arguments->bank0.resize(2);
    arguments->bank0[0] = CScriptValue(since_start);
    arguments->bank0[1] = CScriptValue(duration);
  }
  arguments->name = entry.plugin_script->GetName();
  m_host.PushFrameValues(std::move(arguments));
  script::RunPluginEntryNested(m_host, entry);
}

void CScriptUserAnime::Stage(int32_t id, const AnimeStepTimes& step, uint32_t time,
                             bool time_from_start) {
  const uint32_t start = ScaledTime(step.start);
  const uint32_t end = ScaledTime(step.end);
  const uint32_t since_start = time_from_start ? time : time - start;
  RunStage(id, true, static_cast<int32_t>(since_start), static_cast<int32_t>(end - start));
}

void CScriptUserAnime::AnimePrepare(const AnimeStepTimes&) { RunStage(0, false, 0, 0); }

void CScriptUserAnime::AnimeBegin(const AnimeStepTimes& step, uint32_t elapsed) {
  Stage(1, step, elapsed, false);
}

void CScriptUserAnime::AnimeStep(const AnimeStepTimes& step, uint32_t elapsed) {
  Stage(2, step, elapsed, false);
}

void CScriptUserAnime::AnimeEnd(const AnimeStepTimes& step, uint32_t elapsed) {
  // The runner hands the end stage the time since the step's start already;
  // subtracting the start again would make it wrong by the start time.
  Stage(3, step, elapsed, true);
  // Every callback shares the plug-in's locals: reset them for the next
  // animation, also when the plug-in has no end function.
  for (const auto& [id, entry] : m_callbacks) {
    if (entry != nullptr && entry->plugin_script != nullptr) {
      ClearValueVector(entry->plugin_script->GetLocals());
      break;
    }
  }
}
