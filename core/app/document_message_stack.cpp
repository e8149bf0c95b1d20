// The "message stack": the running scripts of the game's own flow saved into a
// flag table (with a slot, a history entry or a seek point) and rebuilt from
// it when the game resumes from that point.
#include <memory>
#include <vector>

#include "core/app/vuma_win_doc.h"
#include "core/base/exceptions.h"

namespace {

// Script names come back from save files. A name that could leave the game's
// folder (absolute, a drive, a ".." step) is refused before anything opens it.
bool IsSafeScriptName(const CStringUTF8& name) {
  const std::string& s = name.str();
  if (s.empty() || s[0] == '/' || s[0] == '\\') return false;
  if (s.size() >= 2 && s[1] == ':') return false;
  size_t start = 0;
  while (start <= s.size()) {
    size_t end = s.find_first_of("/\\", start);
    if (end == std::string::npos) end = s.size();
    if (s.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return s.find('\0') == std::string::npos;
}

}  // namespace

void CVUMAWinDoc::SaveMessageStack(CFlagTable& table) {
  std::vector<CScript*> scripts;
  if (!m_frames.empty()) {
    for (CScript* script : m_frames.front()) {
      if (script->GetKind() == script::kScriptPlain) scripts.push_back(script);
    }
  }
  table.Remove(kMessageStackRecord);
  for (size_t n = 0; n < scripts.size(); ++n) {
    const bool top = n + 1 == scripts.size();
    CFlagRecord record;
    record.name = kMessageStackRecord;
    record.number = static_cast<uint16_t>(n);
    record.values.emplace_back(scripts[n]->GetName());
    if (top) {
      // The top script resumes at the label of the last message marker.
      record.values.emplace_back(m_variables ? m_variables->marker : 0);
      record.values.emplace_back(1);
    } else {
      record.values.emplace_back(static_cast<int32_t>(scripts[n]->GetIP()));
      record.values.emplace_back(0);
    }
    table.Set(record);
  }
}

std::vector<std::unique_ptr<CScript>> CVUMAWinDoc::LoadMessageStack(const CFlagTable& table) {
  auto damaged = [this](const CStringUTF8& what) {
    return CExecException(FormatScriptError(FormatString("%s の読み込みに失敗しました。", what)));
  };
  std::vector<std::unique_ptr<CScript>> scripts;
  for (uint32_t n = 0; n <= 0xFFFF; ++n) {
    const CFlagRecord* record = table.Find(kMessageStackRecord, static_cast<uint16_t>(n));
    if (record == nullptr) break;
    if (record->values.size() < 3 || record->values[0].GetType() != CScriptValue::kTypeText ||
        record->values[1].GetType() != CScriptValue::kTypeInt || record->values[2].GetType() != CScriptValue::kTypeInt) {
      throw damaged(kMessageStackRecord);
    }
    const CStringUTF8 name(record->values[0].GetOwnText());
    if (!IsSafeScriptName(name)) throw damaged(name);
    std::unique_ptr<CScript> script = LoadScript(name, script::kScriptPlain);
    const uint32_t position = static_cast<uint32_t>(record->values[1].GetInt());
    if (record->values[2].GetInt() == 1) {
      if (!script->JumpToLabel(position)) throw damaged(name);
    } else {
      if (position >= script->GetCodeSize()) throw damaged(name);
      script->GetIPRef() = position;
    }
    scripts.push_back(std::move(script));
  }
  // No record at all would leave no script to run and end the game silently.
  if (scripts.empty()) throw damaged(kMessageStackRecord);
  return scripts;
}

void CVUMAWinDoc::RestoreMessageStack(const CFlagTable& table) {
  // Everything is loaded and checked before the frames change, so a damaged
  // stack reports its error and leaves the running scripts as they were.
  std::vector<std::unique_ptr<CScript>> scripts = LoadMessageStack(table);

  for (Frame& frame : m_frames) DeleteFrame(frame);
  m_frames.clear();
  ScriptsChanged();
  for (size_t n = 0; n < scripts.size(); ++n) {
    CScript* script = scripts[n].release();
    if (n == 0) {
      AttachScript(script);
    } else {
      PushScript(script);
    }
  }
}
