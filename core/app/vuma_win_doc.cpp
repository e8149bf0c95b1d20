#include "core/app/vuma_win_doc.h"

#include "core/app/ex_context.h"
#include "core/app/main_window.h"
#include "core/app/vuma_win_app.h"
#include "core/app/wnd_event_module.h"
#include "core/base/archive_file.h"
#include "core/base/exceptions.h"
#include "core/base/system_info.h"

namespace {

bool IsOwnedByFrame(const CScript* script) {
  const int32_t kind = script->GetKind();
  return kind == script::kScriptPlain || kind == script::kScriptAttached;
}

}  // namespace

CVUMAWinDoc::CVUMAWinDoc() { m_persistent = true; }

CVUMAWinDoc::~CVUMAWinDoc() {
  if (CVUMAWinApp* app = GetApp()) app->GetExContext()->SetLibraryCaller(nullptr);
  DiscardDeferredChanges();
  if (m_wnd_event) {
    // A main window that went first took its hook list with it.
    CVUMAWinView* view = GetView();
    if (view == nullptr || &view->GetHookList() != m_wnd_event->GetHookList()) {
      m_wnd_event->Detach();
    }
  }
  for (Frame& frame : m_frames) DeleteFrame(frame);
  m_frames.clear();
  ScriptsChanged();
  // A call prepared but never started: its script would have been its frame's.
  if (m_pending_script != nullptr && IsOwnedByFrame(m_pending_script)) delete m_pending_script;
  m_pending_script = nullptr;
  if (m_sprite_anime) {
    if (CVUMAWinApp* app = GetApp(); app && app->GetTaskList()) {
      app->GetTaskList()->Remove(m_sprite_anime.get());
    }
    m_sprite_anime.reset();
  }
  m_media.reset();
  m_sprites.clear();
  m_containers.clear();
  m_balloons.clear();
  // The sound device goes after every channel.
  m_music.clear();
  m_effects.clear();
  m_voices.clear();
  ReleaseAudio();
  // The value stack last: its values may refer to what the frames held.
  m_vm.reset();
}

void CVUMAWinDoc::NotifyWindowEventSignal() {
  if (m_wnd_event) m_wnd_event->CallGetEventCode();
}

// ---- Run object ----

bool CVUMAWinDoc::Init() {
  if (!m_frames.empty()) {
    // Pushed again for a plug-in call: a new frame running the pending script.
    m_frames.emplace_back();
    ScriptsChanged();
    CScript* pending = m_pending_script;
    m_pending_script = nullptr;
    // The new frame starts now, also when nested code asked for it.
    if (pending != nullptr) AttachScriptNow(m_frames.back(), pending);
    m_running = true;
    return true;
  }

  m_running = true;
  CVUMAWinApp* app = GetApp();
  CSystemInfo& settings = CSystemInfo::Instance();
  if (!m_wnd_event) {
    CVUMAWinView* view = GetView();
    m_wnd_event = std::make_unique<CWndEventModule>(view ? &view->GetHookList() : nullptr,
                                                    &app->GetSystemRequestWord());
  }

  IAudioDevice::Format format;
  format.channels = static_cast<uint16_t>(settings.GetAudioMaster("channel"));
  format.sample_rate = settings.GetAudioMaster("sample");
  format.bits = static_cast<uint16_t>(settings.GetAudioMaster("bits"));
  app->GetAudioDevice().Init(format);
  m_audio_open = true;
  // The movie player opens the media archive and checks the decoders; a
  // failure ends the start.
  if (!m_media) m_media = MakeMediaStream();

  m_variables = std::make_unique<CVariableTable>();
  m_variables->flag_word = 0x01 | 0x02 | 0x04;
  m_backlog.Clear();
  m_live_flags.Clear();
  m_snapshot_flags.Clear();
  m_sprite_anime = MakeSpriteAnimeManager();
  if (m_sprite_anime && app->GetTaskList()) app->GetTaskList()->Add(m_sprite_anime.get());

  m_data_archive = std::make_unique<CArchiveFile>(settings.GetArchiveName("data"),
                                                  settings.GetArchiveEncode("data"),
                                                  settings.GetArchiveEnable("data"));

  m_vm = std::make_unique<CScriptVM>(*this);
  // The frame's requests and the hook module run numbered libraries through
  // the plug-in registry.
  app->GetExContext()->SetLibraryCaller(
      [this](const CStringUTF8& library, int32_t function, bool as_run_object) {
        if (as_run_object) {
          m_vm->PopToFrameBase();
          m_vm->CallPluginFunctionAsRunObject(library, function);
        } else {
          m_vm->CallPluginFunctionNested(library, function);
        }
      });
  m_frames.emplace_back();
  ScriptsChanged();
  // A restart before any script named another start-up script loads this one.
  m_startup_name = CStringUTF8();
  if (IProfileJson* node = settings.GetValueByPath("GameFile:script:StartUp")) {
    m_startup_name = node->GetString();
  }
  std::unique_ptr<CScript> startup = LoadScript(m_startup_name, script::kScriptPlain);
  AttachScript(startup.release());
  return true;
}

bool CVUMAWinDoc::Update() {
  // A task that ran before this frame may have asked for a jump or call.
  if (!m_deferred.empty()) [[unlikely]]
    ApplyDeferredChanges();
  CScript* script = m_running_script;
  if (script == nullptr) [[unlikely]] {
    if (m_frames.empty()) m_frames.emplace_back();
    Frame& frame = m_frames.back();
    // An empty frame (a resume that found nothing to run, a plug-in frame whose
    // script was missing) ends cleanly instead of handing the VM no script.
    if (frame.empty()) {
      m_running = false;
      return false;
    }
    script = frame.back();
    // Kept until the instruction (or anything else) changes the frames.
    m_running_script = script;
  }
  try {
    m_vm->ExecuteInstruction(*script);
  } catch (tagDOCUMENT_CODE code) {
    if (code == DOCUMENT_CODE_RETURN) PopFrame();
    if (code == DOCUMENT_CODE_END || code == DOCUMENT_CODE_RETURN) {
      m_running = PopScript();
    }
  }
  if (!m_deferred.empty()) [[unlikely]] {
    ApplyDeferredChanges();
    m_running = !m_frames.empty() && !m_frames.back().empty();
  }
  return m_running;
}

void CVUMAWinDoc::End() {
  if (!m_frames.empty()) {
    DeleteFrame(m_frames.back());
    m_frames.pop_back();
  }
  ScriptsChanged();
  if (!m_frames.empty()) {
    m_running = true;
    return;
  }
  // The game's script flow is over: the change animations (their sequences
  // stop, their sprites go), the movie, the channels, then the sound device.
  m_change_animes.clear();
  m_media.reset();
  m_music.clear();
  m_effects.clear();
  m_voices.clear();
  ReleaseAudio();
}

void CVUMAWinDoc::ReleaseAudio() {
  if (!m_audio_open) return;
  m_audio_open = false;
  if (CVUMAWinApp* app = GetApp()) app->GetAudioDevice().Release();
}

// ---- State flags ----

bool CVUMAWinDoc::TestStateFlag(uint32_t bits) const {
  return m_variables && (m_variables->flag_word & bits) != 0;
}

bool CVUMAWinDoc::ChangeSystemFlag(uint32_t bits, int32_t mode) {
  if (!m_variables) return false;
  switch (mode) {
    case 0:
      m_variables->flag_word &= ~bits;
      return true;
    case 1:
      m_variables->flag_word |= bits;
      return true;
    case 2:
      return (m_variables->flag_word & bits) != 0;
    default:
      return false;
  }
}

// ---- Frames and scripts ----

void CVUMAWinDoc::DeleteFrame(Frame& frame) {
  ScriptsChanged();
  for (CScript* script : frame) {
    if (IsOwnedByFrame(script)) delete script;
  }
  frame.clear();
}

std::vector<CScript*>& CVUMAWinDoc::GetScriptStack() {
  // The caller may change the frame it gets.
  ScriptsChanged();
  if (m_frames.empty()) m_frames.emplace_back();
  return m_frames.back();
}

void CVUMAWinDoc::ClearScripts() { DeleteFrame(GetScriptStack()); }

void CVUMAWinDoc::AttachScriptNow(Frame& frame, CScript* script) {
  DeleteFrame(frame);
  if (script == nullptr) return;
  if (m_variables) m_variables->name = script->GetName();
  frame.push_back(script);
}

// A jump or call from nested code (escape code, a choice caption, a plug-in
// function run to its end, a task or an animation stage) does not take effect
// inside the nested run: the nested code runs on to its end, the instruction
// that started it finishes with the scripts it started with, and then the jump
// replaces that frame's scripts, or the called script goes on top of them (the
// caller goes on after it when it ends), just as if the outer script had made
// the jump or call itself at that instruction. Anything else would delete the
// script that the outer instruction is still running, or leave nested code on
// the frame after its owner is gone.
void CVUMAWinDoc::AttachScript(CScript* script) {
  if (m_nested_depth > 0) {
    if (script != nullptr) m_deferred.push_back({script, m_nested_frame, true});
    return;
  }
  AttachScriptNow(GetScriptStack(), script);
}

void CVUMAWinDoc::PushScript(CScript* script) {
  if (script == nullptr) return;
  if (m_nested_depth > 0) {
    m_deferred.push_back({script, m_nested_frame, false});
    return;
  }
  GetScriptStack().push_back(script);
}

void CVUMAWinDoc::ApplyDeferredChanges() {
  ScriptsChanged();
  std::vector<DeferredChange> changes;
  changes.swap(m_deferred);
  for (const DeferredChange& change : changes) {
    if (change.frame_index >= m_frames.size()) {
      if (IsOwnedByFrame(change.script)) delete change.script;
      continue;
    }
    Frame& frame = m_frames[change.frame_index];
    if (change.replace) {
      AttachScriptNow(frame, change.script);
    } else {
      frame.push_back(change.script);
    }
  }
}

void CVUMAWinDoc::DiscardDeferredChanges() {
  for (const DeferredChange& change : m_deferred) {
    if (IsOwnedByFrame(change.script)) delete change.script;
  }
  m_deferred.clear();
}

void CVUMAWinDoc::StartScriptAsRunObject(CScript* script) {
  CVUMAWinApp* app = GetApp();
  if (app == nullptr) {
    PushScript(script);
    return;
  }
  m_pending_script = script;
  app->PushRunObject(this);
}

bool CVUMAWinDoc::PopScript() { return PopScriptOf(GetScriptStack()); }

bool CVUMAWinDoc::PopScriptOf(Frame& frame) {
  ScriptsChanged();
  if (frame.empty()) return false;
  CScript* top = frame.back();
  frame.pop_back();
  if (IsOwnedByFrame(top)) delete top;
  if (!frame.empty() && frame.back()->GetKind() == script::kScriptPlain && m_variables &&
      (m_variables->flag_word & script::kFlagHistorySuspended)) {
    // A plug-in call has ended and a plain script runs again: the history
    // recording it suspended resumes.
    if (m_variables->flag_word & script::kFlagHistoryOn) {
      m_variables->flag_word |= script::kFlagHistoryRecordCode;
    }
    m_variables->flag_word &= ~script::kFlagHistorySuspended;
  }
  return !frame.empty();
}

void CVUMAWinDoc::PopFrame() {
  auto& stack = m_frame_values[m_frame_value_index];
  if (!stack.empty()) stack.pop_back();
}

CVariableTable* CVUMAWinDoc::GetTopFrameValues() {
  auto& stack = m_frame_values[m_frame_value_index];
  return stack.empty() ? nullptr : stack.back().get();
}

void CVUMAWinDoc::PushFrameValues(std::unique_ptr<CVariableTable> values) {
  m_frame_values[m_frame_value_index].push_back(std::move(values));
}

void CVUMAWinDoc::RunNested(CScript* script) {
  if (m_nested_depth >= kMaxNestedRuns) {
    // Every level is a native recursion (instruction, module, call): refuse
    // before the stack runs out.
    if (IsOwnedByFrame(script)) delete script;
    throw CExecException(FormatScriptError(CStringUTF8("Nested script calls are too deep.")));
  }
  if (m_frames.empty()) m_frames.emplace_back();
  ScriptsChanged();
  // The run stays in this frame even when its code pushes the document again
  // (a frame above it) or asks for a jump (deferred, see AttachScript).
  const size_t frame_index = m_frames.size() - 1;
  const size_t entry_depth = m_frames[frame_index].size();
  m_frames[frame_index].push_back(script);
  const size_t outer_frame = m_nested_frame;
  m_nested_frame = frame_index;
  ++m_nested_depth;
  try {
    while (frame_index < m_frames.size() && m_frames[frame_index].size() > entry_depth) {
      CScript* top = m_frames[frame_index].back();
      try {
        m_vm->ExecuteInstruction(*top);
      } catch (tagDOCUMENT_CODE code) {
        if (code == DOCUMENT_CODE_RETURN) PopFrame();
        if (code == DOCUMENT_CODE_END || code == DOCUMENT_CODE_RETURN) {
          if (frame_index < m_frames.size()) PopScriptOf(m_frames[frame_index]);
          break;
        }
      }
    }
  } catch (...) {
    --m_nested_depth;
    m_nested_frame = outer_frame;
    // A failed nested run must not leave its half-run script on the frame:
    // a caller that shows the error and goes on would otherwise run it at the
    // next frame. The frame goes back to its depth at entry.
    ScriptsChanged();
    if (frame_index < m_frames.size()) {
      Frame& frame = m_frames[frame_index];
      while (frame.size() > entry_depth) {
        CScript* top = frame.back();
        frame.pop_back();
        if (IsOwnedByFrame(top)) delete top;
      }
    }
    // Whatever the failed code asked for is void (a restart or quit resets
    // the frames anyway).
    if (m_nested_depth == 0) DiscardDeferredChanges();
    throw;
  }
  --m_nested_depth;
  m_nested_frame = outer_frame;
  ScriptsChanged();
}

void CVUMAWinDoc::RunScriptNested(CScript* script) {
  if (script == nullptr) return;
  RunNested(script);
}

void CVUMAWinDoc::RunCodeNested(const script::CodeAddress& code) {
  std::unique_ptr<CScript> nested = CScript::MakeNested(code);
  RunNested(nested.get());
}

CStringUTF8 CVUMAWinDoc::FormatScriptError(const CStringUTF8& message) {
  CStringUTF8 text = message;
  if (m_frames.empty()) return text;
  const Frame& frame = m_frames.back();
  for (auto it = frame.rbegin(); it != frame.rend(); ++it) {
    text += FormatString("\n%s(%u)", (*it)->GetNameRef(), (*it)->GetIP());
  }
  return text;
}

// ---- Control-event resets ----

void CVUMAWinDoc::ResetForControlEvent() {
  if (m_vm) m_vm->ResetValueStack();
  // User animations not taken by an animation step end here.
  DropObjectShares();
  // A jump or call still waiting for its instruction belongs to the scripts
  // this reset replaces.
  DiscardDeferredChanges();
  // The change animations go before the background animations they run.
  m_change_animes.clear();
  if (m_sprite_anime) m_sprite_anime->Clear();
}

void CVUMAWinDoc::ResumeFromSnapshot() {
  RestoreMessageStack(m_snapshot_flags);
  m_live_flags.Assign(m_snapshot_flags);
}

void CVUMAWinDoc::Restart() {
  std::unique_ptr<CScript> startup = LoadScript(m_startup_name, script::kScriptPlain);
  if (startup) AttachScript(startup.release());
}

// ---- Registries ----

bool CVUMAWinDoc::AddJson(std::unique_ptr<CProfileJsonDocument>& document,
                          const CStringUTF8& name) {
  if (!document || m_json_documents.count(name) != 0) return false;
  m_json_documents.emplace(name, std::move(document));
  return true;
}

void CVUMAWinDoc::RemoveJson(const CStringUTF8& name) { m_json_documents.erase(name); }

CProfileJsonDocument* CVUMAWinDoc::FindJson(const CStringUTF8& name) {
  auto it = m_json_documents.find(name);
  return it == m_json_documents.end() ? nullptr : it->second.get();
}

bool CVUMAWinDoc::AddCsvTable(std::unique_ptr<CDocumentObject>& table, const CStringUTF8& name) {
  if (!table || m_csv_tables.count(name) != 0) return false;
  m_csv_tables.emplace(name, std::move(table));
  return true;
}

CDocumentObject* CVUMAWinDoc::FindCsvTable(const CStringUTF8& name) {
  auto it = m_csv_tables.find(name);
  return it == m_csv_tables.end() ? nullptr : it->second.get();
}

CDocumentObject* CVUMAWinDoc::FindAreaMap(const CStringUTF8& name) {
  auto it = m_area_maps.find(name);
  return it == m_area_maps.end() ? nullptr : it->second.get();
}

// ---- History ----

void CVUMAWinDoc::BeginHistoryEntry() {
  if (!m_variables || !(m_variables->flag_word & script::kFlagHistoryOn)) return;
  if (m_variables->flag_word & script::kFlagHistoryEntryOpen) return;
  m_backlog.OpenEntry();
  m_variables->flag_word |= script::kFlagHistoryEntryOpen;
}

void CVUMAWinDoc::AppendHistoryCode(uint8_t byte) { m_backlog.AppendCode(byte); }

void CVUMAWinDoc::RecordSeekPoint(int32_t) {
  // No seek manager exists until the game-mode framework is configured.
}

// ---- Application services ----

int32_t CVUMAWinDoc::ShowMessageBox(const CStringUTF8& text, uint32_t type) {
  return ::ShowMessageBox(text, type);
}

uint32_t CVUMAWinDoc::GetTickTime() { return ::GetTickTime(); }

void CVUMAWinDoc::Sleep(uint32_t ms) {
  if (CVUMAWinApp* app = GetApp()) app->Sleep(ms);
}

uint32_t CVUMAWinDoc::GetFrameRandom() { return GetApp() ? GetApp()->GetFrameRandom() : 0; }

void CVUMAWinDoc::SetRedrawFlag() { ::SetRedrawFlag(); }

uint32_t& CVUMAWinDoc::GetSystemRequestWord() { return GetApp()->GetSystemRequestWord(); }

uint32_t& CVUMAWinDoc::GetActiveSystemRequest() {
  return GetApp()->GetExContext()->ActiveSystemRequest();
}

bool CVUMAWinDoc::PushRunObject(CRunObject* object) { return GetApp()->PushRunObject(object); }

void CVUMAWinDoc::ThrowExceptionEvent(script::ExceptionEvent event) {
  GetApp()->ThrowExceptionEvent(event);
}

void CVUMAWinDoc::DrawMenuBar() {
  // The menu bar belongs to the main window; nothing to draw without one.
}

void CVUMAWinDoc::SetAnimationSpeedMode(int32_t mode) { CSystemInfo::Instance().SetSpeedMode(mode); }

script::SettingValue CVUMAWinDoc::GetSettingByPath(const CStringUTF8& key_path) {
  script::SettingValue value;
  IProfileJson* node = CSystemInfo::Instance().GetValueByPath(key_path);
  if (node == nullptr) return value;
  const JsonNodeKind kind = node->GetKind();
  if (kind & kJsonBool) {
    value.kind = script::SettingValue::kBool;
    value.boolean = node->GetBool();
  } else if (kind & kJsonString) {
    value.kind = script::SettingValue::kString;
    value.text = node->GetString();
  } else if (kind & kJsonDouble) {
    value.kind = script::SettingValue::kDouble;
    value.real = node->GetDouble();
  } else if (kind & kJsonFloat) {
    value.kind = script::SettingValue::kFloat;
    value.real32 = node->GetFloat();
  } else if (kind & (kJsonInt | kJsonInt64)) {
    value.kind = script::SettingValue::kInt;
    value.integer = node->GetInt();
  } else {
    value.kind = script::SettingValue::kOther;
  }
  return value;
}
