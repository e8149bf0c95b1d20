/*
 * Saves and loads the game's slots and the resume point, and keeps the JSON index that lists them.
 * A slot save writes thumbnail, seek and flag files first and enters the slot in the index only
 * when they succeed; on a failure the files it kept are put back. The index lives in memory:
 * SetIndexValue changes it there and WriteIndex brings it to disk, so a lasting change needs both.
 * CreateObject loads the index before use, while the screen may be built later, once its packages
 * are registered. Script calls enter through Execute.
 */
#include "gamemode/play/save_load.h"

#include "gamemode/play/save_load_screen.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "core/base/exceptions.h"
#include "core/base/file.h"
#include "core/base/unicode_utf8.h"
#include "extension/gamemode/ex_func_flag.h"
#include "extension/gamemode/seek_manager.h"
#include "modules/capture_file.h"
#include "modules/func_style.h"
#include "modules/module_args.h"
#include "platform/clock.h"
#include "render/sprite.h"
#include "script/modules/save_files.h"
#include "script/script_vm.h"
#include "script/variable_table.h"
#include "ui/style_object.h"
#include "ui/style_package.h"

namespace gamemode {

namespace {

// SaveToSlot pairs these names with its time values by position, so both lists keep the same
// order. The default index creates its members from this list too.
constexpr const char* kEntryMembers[] = {"year", "month", "day", "hour", "min", "sec"};

// An empty part after the last colon is kept here: "0:" gives "0" and "". An empty path gives no
// parts, which FindIndexNode answers with the root.
std::vector<std::string> SplitPath(std::string_view path) {
  std::vector<std::string> parts;
  if (path.empty()) return parts;
  size_t start = 0;
  while (true) {
    const size_t colon = path.find(':', start);
    // For "3:flag" the first turn takes one character, "3", and start becomes 2; the second finds
    // no colon and takes the rest, "flag".
    parts.emplace_back(path.substr(start, colon == std::string_view::npos ? colon : colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  return parts;
}

// Without a variable table the word reads as 0, so each flag looks unset; `present` tells that
// case from a real zero.
uint32_t FlagWord(CScriptVM& vm, bool* present = nullptr) {
  CVariableTable* vars = vm.GetHost().GetVariableTable();
  if (present != nullptr) *present = vars != nullptr;
  return vars != nullptr ? vars->flag_word : 0;
}

// The files of one slot as they were before a save, to be put back when the
// save fails half way (a file that did not exist is removed again).
class SlotFiles {
 public:
  void Keep(const CStringUTF8& name) {
    if (name.IsEmpty()) return;
    Entry entry{name, {}, script::SaveFileExists(name)};
    // A file that exists but cannot be read is not recorded, so Restore neither overwrites nor
    // removes it.
    if (entry.existed && !script::ReadSaveFile(name, entry.bytes)) return;  // left alone
    m_entries.push_back(std::move(entry));
  }
  void Restore() {
    for (const Entry& entry : m_entries) {
      if (entry.existed) {
        script::WriteSaveFile(entry.name, entry.bytes);
      } else {
        std::error_code error;
        // The error_code form does not throw, also when the save failed before this file was
        // created. Restore runs inside a catch block that still has to rethrow the first error.
        std::filesystem::remove(base::native_file_path(entry.name), error);
      }
    }
  }

 private:
  struct Entry {
    CStringUTF8 name;
    std::vector<uint8_t> bytes;
    bool existed = false;
  };
  std::vector<Entry> m_entries;
};

}  // namespace

LocalTime SystemLocalTime() {
  // The engine clock's local time: a headless run's repeats from run to run.
  CVUMAWinApp* app = GetApp();
  // Without an app there is no engine clock, and the platform's own time is used.
  const platform::LocalDateTime t =
      app != nullptr ? app->GetClock().local_time() : platform::system_local_time();
  return {t.year, t.month, t.day, t.hour, t.minute, t.second};
}

// Shortens a message to a one-line comment of at most kCommentLength counted characters. A "\r"
// switches a span on or off whose characters are copied but not counted; "\r" and "\n" themselves
// are dropped.
CStringUTF8 BuildSaveComment(const CStringUTF8& text) {
  const std::string_view bytes = text.view();
  std::string comment;
  size_t last_start = std::string::npos;  // where the comment's last character begins
  int32_t counted = 0;
  int32_t total = 0;
  bool inside = false;
  size_t pos = 0;
  while (pos < bytes.size()) {
    // Steps by whole UTF-8 characters, so a cut never splits one.
    const uint32_t length = base::utf8_char_length(bytes, pos);
    // Counts each character of the text, also the dropped ones and those inside a span; the
    // ellipsis depends on this number.
    ++total;
    if (counted < kCommentLength) {
      const std::string_view ch = bytes.substr(pos, length);
      if (ch == "\r") {
        inside = !inside;
      } else if (ch != "\n") {
        last_start = comment.size();
        comment.append(ch);
        if (!inside) ++counted;
      }
    }
    pos += length;
  }
  // The last copied character gives way to the ellipsis, so the limit still holds. With a limit of
  // 3, "abcd" copies "abc", d raises total to 4, and the cut at offset 2 gives "ab…". If nothing
  // was copied, the comment stays empty.
  if (total > kCommentLength && last_start != std::string::npos) {
    comment.resize(last_start);
    comment += "\xE2\x80\xA6";  // "…"
  }
  return CStringUTF8(comment);
}

// SetIndexValue only finds members and never adds them, so each member that a save writes has to
// be created here, with the kind it is to keep.
std::unique_ptr<IProfileJsonObject> MakeDefaultSlotIndex() {
  auto root = std::make_unique<IProfileJsonObject>();
  // -1 stands for no save yet. NextAutoSlot takes a value below the automatic range as a start
  // from its first slot.
  root->AddValue(CStringUTF8("new"), kJsonInt64 | kJsonInt)->SetInt(-1);
  root->AddValue(CStringUTF8("auto"), kJsonInt64 | kJsonInt)->SetInt(-1);
  for (int32_t n = 0; n < kIndexEntryCount; ++n) {
    IProfileJson* entry = root->AddObject(CStringUTF8(std::to_string(n)));
    entry->AddValue(CStringUTF8("flag"), kJsonBool)->SetBool(false);
    for (const char* member : kEntryMembers) {
      entry->AddValue(CStringUTF8(member), kJsonInt64 | kJsonInt)->SetInt(0);
    }
    entry->AddValue(CStringUTF8("comment"), kJsonString)->SetString(CStringUTF8());
  }
  root->AddObject(CStringUTF8("resume"))->AddValue(CStringUTF8("flag"), kJsonBool)->SetBool(false);
  return root;
}

// Walks down from the root one member per part. On a miss, `missing` gets only the part that
// failed: "3:foo" reports "foo".
IProfileJson* FindIndexNode(const std::vector<std::string>& parts, CProfileJsonDocument& index,
                            std::string* missing) {
  IProfileJson* node = index.GetRoot();
  if (node == nullptr) {
    if (missing != nullptr) *missing = parts.empty() ? std::string() : parts.front();
    return nullptr;
  }
  for (const std::string& part : parts) {
    IProfileJson* next = node->GetMember(CStringUTF8(part));
    if (next == nullptr) {
      if (missing != nullptr) *missing = part;
      return nullptr;
    }
    node = next;
  }
  return node;
}

std::unique_ptr<ExModule> MakeSaveLoad(const ModuleCreateArgs& args) {
  // The constructor makes just an empty index document; CreateObject fills it from disk or with
  // the defaults before the module is handed out.
  auto module = std::make_unique<CExSaveLoad>(args.context, &args.manager);
  module->CreateObject();
  return module;
}

// ---- CExSaveLoad ----

CExSaveLoad::CExSaveLoad(TemplateContext& context, CExTempManager* manager)
    : m_context(context),
      m_manager(manager),
      m_index(std::make_unique<CProfileJsonDocument>()),
      m_local_time(&SystemLocalTime) {}

CExSaveLoad::~CExSaveLoad() = default;

void CExSaveLoad::CreateObject() {
  LoadSaveLoadJson();
  // A null result is accepted here: RunScreen and sub-command 0 ask again.
  GetScreenObject();
}

CExSaveLoadObject* CExSaveLoad::GetScreenObject() {
  if (m_object != nullptr) return m_object.get();
  // A game may register its packages after the template start: the screen
  // is built when both are there.
  if (FindScreenPackage(m_context, CExSaveLoadObject::kPackageName) == nullptr ||
      FindScreenPackage(m_context, CExSaveLoadObject::kBoxPackageName) == nullptr) {
    return nullptr;
  }
  m_object = std::make_unique<CExSaveLoadObject>(m_context, *this);
  return m_object.get();
}

void CExSaveLoad::RunScreen(const CaptureRecord* source) {
  CExSaveLoadObject* screen = GetScreenObject();
  if (screen == nullptr) {
    // Reported once in the module's life; later calls return quietly while the package is still
    // missing.
    if (!m_missing_reported) {
      m_missing_reported = true;
      const char* missing =
          FindScreenPackage(m_context, CExSaveLoadObject::kPackageName) == nullptr
              ? CExSaveLoadObject::kPackageName
              : CExSaveLoadObject::kBoxPackageName;
      ShowGameModeError(m_context, FormatString("%s が見つかりません。", CStringUTF8(missing)));
    }
    return;
  }
  // Set or cleared on each run, so the source of an earlier run does not stay behind on the reused
  // screen.
  if (source != nullptr) {
    screen->SetSaveSource(*source);
  } else {
    screen->ClearSaveSource();
  }
  RunObjectModal(screen);
}

CStringUTF8 CExSaveLoad::SlotFileName(const char* tail, int32_t number) const {
  return ModeFileName(m_context.PresentationMode, tail, number);
}

CStringUTF8 CExSaveLoad::IndexFileName() const {
  // The name has no number: a zero at precision 0 formats as nothing.
  return ModeFileName(m_context.PresentationMode, "_saveload%.0d.json", 0);
}

// A seek manager set on the module goes before the template manager's. Null is no failure for the
// savers: they leave out the seek file and go on.
CSeekManager* CExSaveLoad::SeekManager() const {
  if (m_seek != nullptr) return m_seek;
  return m_manager != nullptr ? m_manager->GetSeekManager() : nullptr;
}

void CExSaveLoad::Execute(CScriptVM& vm, CScript& /*script*/) {
  const int32_t sub = vm.PopInt();
  switch (sub) {
    case 0:
      // Pushed without a save source; the script waits for it.
      if (CExSaveLoadObject* screen = GetScreenObject()) {
        screen->ClearSaveSource();
        if (CVUMAWinApp* app = GetApp()) app->PushRunObject(screen);
      } else {
        RunScreen(nullptr);  // reports the missing package
      }
      return;
    case 1: {
      // The sprite lies on top of the stack and the text below it, so this order of pops is fixed.
      const CScriptValue sprite = vm.Pop();
      CaptureRecord record{vm.PopText(), modules::SpriteOf(sprite)};
      AutoSave(vm, record);
      return;
    }
    case 2:
      vm.PushInt(HasResume() ? 1 : 0);
      return;
    case 3:
      SaveResume(vm);
      return;
    case 4:
      LoadResume(vm);
      return;
    case 5:
      SaveNumbered(vm, vm.PopInt());
      return;
    case 6:
      LoadNumbered(vm, vm.PopInt());
      return;
    // An unknown sub-command is ignored; arguments it came with stay on the stack.
    default:
      return;
  }
}

// Goes round the automatic slots as a ring. Were they 100 to 102, a last slot of 101 would give
// 102, and 102 or -1 would give 100; if 100 is also the one to avoid, the result is 101.
int32_t CExSaveLoad::NextAutoSlot(int32_t avoid) {
  auto after = [](int32_t last) {
    return last < kFirstAutoSlot || last >= kFirstAutoSlot + kAutoSlotCount - 1 ? kFirstAutoSlot
                                                                               : last + 1;
  };
  const int32_t slot = after(GetIndexInt("auto"));
  return slot == avoid ? after(slot) : slot;
}

void CExSaveLoad::AutoSave(CScriptVM& vm, const CaptureRecord& record, int32_t avoid) {
  if ((FlagWord(vm) & kFlagNoRecord) != 0) return;
  SaveToSlot(vm, NextAutoSlot(avoid), record);
}

bool CExSaveLoad::SaveSeekAndFlags(CScriptVM& vm, int32_t number) {
  // A failed seek file ends the save before the flags are written.
  if (CSeekManager* seek = SeekManager()) {
    if (!seek->SaveSeekFile(vm, number)) return false;
  }
  return CExFuncFlag(vm, &m_context).SaveSlot(number);
}

bool CExSaveLoad::SaveToSlot(CScriptVM& vm, int32_t slot, const CaptureRecord& record) {
  bool has_table = false;
  // FlagWord fills has_table while the left side is evaluated, so the right side can read it.
  if ((FlagWord(vm, &has_table) & kFlagInGame) == 0 || !has_table) return false;
  if (slot < 0 || slot >= kFirstAutoSlot + kAutoSlotCount) return false;
  const CStringUTF8 comment = BuildSaveComment(record.text);
  const LocalTime now = m_local_time ? m_local_time() : SystemLocalTime();
  // File numbers start at 1, so slot 0 writes the files numbered 1, while the index keys use the
  // slot itself.
  const int32_t number = slot + 1;

  // Every file first; the index only learns of a save that is whole. When
  // a write fails, the slot's files written so far get their old bytes back,
  // so an overwritten slot never mixes two saves.
  SlotFiles kept;
  const CStringUTF8 thumb_name = SlotFileName("_thumb%d.dat", number);
  CSeekManager* seek = SeekManager();
  // All three files are kept before the first write; one kept later would already hold new bytes.
  kept.Keep(thumb_name);
  if (seek != nullptr) kept.Keep(seek->GetSeekFileName(number));
  CExFuncFlag flags(vm, &m_context);
  kept.Keep(flags.GetFlagFileName(number));
  try {
    // A missing layer or one of another size is no failure: the thumbnail is not written and the
    // save goes on.
    if (record.layer != nullptr &&
        modules::IsCaptureSize(record.layer->GetWidth(), record.layer->GetHeight())) {
      modules::SaveCaptureData(thumb_name, *record.layer);
    }
  } catch (...) {
    kept.Restore();
    throw;
  }
  if (seek != nullptr && !seek->SaveSeekFile(vm, number)) {
    kept.Restore();
    return false;
  }
  // The system bank is not among the kept files, so Restore leaves it as written here.
  flags.SaveSystemBankByConfig();
  if (!flags.SaveSlot(number)) {
    kept.Restore();
    return false;
  }

  // Manual slots move "new" and the others move "auto". NextAutoSlot reads "auto", so a manual
  // save does not shift the ring.
  SetIndexValue(CScriptValue(slot), CStringUTF8(slot < kManualSlotCount ? "new" : "auto"), &vm);
  const std::string key = std::to_string(slot);
  SetIndexValue(CScriptValue(1), CStringUTF8(key + ":flag"), &vm);
  SetIndexValue(CScriptValue(comment), CStringUTF8(key + ":comment"), &vm);
  const int32_t values[] = {now.year, now.month, now.day, now.hour, now.min, now.sec};
  for (size_t i = 0; i < std::size(kEntryMembers); ++i) {
    SetIndexValue(CScriptValue(values[i]), CStringUTF8(key + ":" + kEntryMembers[i]), &vm);
  }
  // One write after all members are set. WriteIndex shows its own message when it fails; the
  // slot's files are in place by then and the save still returns true.
  WriteIndex();
  return true;
}

// Only clears the flag: the slot's files stay on disk, as do its date and comment in the index.
void CExSaveLoad::DeleteSlot(int32_t slot) {
  SetIndexValue(CScriptValue(0), CStringUTF8(std::to_string(slot) + ":flag"));
  WriteIndex();
}

void CExSaveLoad::SaveResume(CScriptVM& vm) {
  if ((FlagWord(vm) & kFlagNoRecord) != 0) return;
  // The flag is set only after both parts are saved, so a failed first save leaves HasResume()
  // false.
  if (!SaveSeekAndFlags(vm, kResumeFileNumber)) return;
  SetIndexValue(CScriptValue(1), CStringUTF8("resume:flag"), &vm);
  WriteIndex();
}

bool CExSaveLoad::HasResume() { return GetIndexInt("resume:flag") != 0; }

void CExSaveLoad::LoadResume(CScriptVM& vm) {
  if (!HasResume()) return;
  LoadNumbered(vm, kResumeFileNumber);
}

void CExSaveLoad::SaveNumbered(CScriptVM& vm, int32_t n) { SaveSeekAndFlags(vm, n); }

void CExSaveLoad::LoadNumbered(CScriptVM& vm, int32_t n) {
  if (CSeekManager* seek = SeekManager()) seek->LoadSeekFile(vm, n);
  CExFuncFlag(vm, &m_context).LoadSlot(n);
}

void CExSaveLoad::ShowMissing(const std::string& name, CScriptVM* vm) {
  const CStringUTF8 text = FormatString(kIndexMemberMissing, CStringUTF8(name));
  // With a machine at hand the text goes through the host's script error format; otherwise it is
  // shown plain.
  if (vm != nullptr) {
    vm->GetHost().ShowMessageBox(vm->GetHost().FormatScriptError(text), 0);
  } else {
    ShowMessageBox(text, 0);
  }
}

// A path that is not found shows a message and gives 0, the same value as a stored zero or false.
CScriptValue CExSaveLoad::GetIndexValue(const CStringUTF8& path, CScriptVM* vm) {
  std::string missing;
  IProfileJson* node = FindIndexNode(SplitPath(path.view()), *m_index, &missing);
  if (node == nullptr) {
    ShowMissing(missing, vm);
    return CScriptValue(0);
  }
  // Kinds are bits and a node may carry two, as the default integers do, so they are tested with a
  // mask and not compared.
  const JsonNodeKind kind = node->GetKind();
  if ((kind & kJsonBool) != 0) return CScriptValue(node->GetBool() ? 1 : 0);
  if ((kind & (kJsonDouble | kJsonFloat)) != 0) {
    // Fractions reach the script as whole hundredths, cut towards zero: 0.756 becomes 75.
    // SetIndexValue divides by 100 on the way back, so 75 is stored as 0.75.
    return CScriptValue(static_cast<int32_t>(node->GetDouble() * 100.0));
  }
  if ((kind & (kJsonInt | kJsonInt64)) != 0) return CScriptValue(node->GetInt());
  if ((kind & kJsonString) != 0) return CScriptValue(node->GetString());
  return CScriptValue(0);
}

// The node's kind decides how the value is stored, not the value's own type, so writing never
// changes a member's kind. A path that names an object, such as "0", changes nothing.
void CExSaveLoad::SetIndexValue(const CScriptValue& value, const CStringUTF8& path, CScriptVM* vm) {
  std::string missing;
  IProfileJson* node = FindIndexNode(SplitPath(path.view()), *m_index, &missing);
  if (node == nullptr) {
    ShowMissing(missing, vm);
    return;
  }
  const JsonNodeKind kind = node->GetKind();
  const int32_t number = value.GetIntDeref();
  if ((kind & kJsonBool) != 0) {
    node->SetBool(number != 0);
  } else if ((kind & (kJsonDouble | kJsonFloat)) != 0) {
    node->SetDouble(number / 100.0);
  } else if ((kind & (kJsonInt | kJsonInt64)) != 0) {
    node->SetInt(number);
  } else if ((kind & kJsonString) != 0) {
    node->SetString(value.GetText());
  }
}

void CExSaveLoad::GetThumbSize(int32_t& width, int32_t& height) const {
  // Zeroed first, so each early return below leaves a size of 0 by 0.
  width = 0;
  height = 0;
  CVUMAWinApp* app = GetApp();
  CVUMAWinDoc* doc = app != nullptr ? app->GetDocument() : nullptr;
  if (doc == nullptr) return;
  auto& packages = doc->GetStylePackages();
  auto it = packages.find(CStringUTF8("saveload_box"));
  if (it == packages.end()) return;
  auto* package = dynamic_cast<CStylePackage*>(it->second.get());
  if (package == nullptr) return;
  CStyleObject* item = CFuncStyle::FindStyleItem(CStringUTF8("box0:thumb"), *package);
  render::ILayer* layer = item != nullptr ? item->GetPixelLayer() : nullptr;
  if (layer == nullptr) return;
  width = layer->GetWidth();
  height = layer->GetHeight();
}

bool CExSaveLoad::WriteIndex() {
  const CStringUTF8 name = IndexFileName();
  // Without a root there is nothing to write, and this case returns false without a message.
  if (m_index->GetRoot() == nullptr) return false;
  if (name.IsEmpty() || !m_index->SaveFile(name)) {
    ShowMessageBox(FormatString(kIndexCreateFailed, name), 0);
    return false;
  }
  return true;
}

void CExSaveLoad::WriteSaveLoadJson() { WriteIndex(); }

// Changes the index in memory only; WriteSaveLoadJson has to follow for the mark to reach the
// disk.
void CExSaveLoad::MarkResumePoint() { SetIndexValue(CScriptValue(1), CStringUTF8("resume:flag")); }

void CExSaveLoad::LoadSaveLoadJson() {
  const CStringUTF8 name = IndexFileName();
  m_index = std::make_unique<CProfileJsonDocument>();
  if (!name.IsEmpty() && script::SaveFileExists(name)) {
    if (m_index->LoadFile(name) && !m_index->HasError() && m_index->GetRoot() != nullptr) return;
    // Kept aside, never written over: it may be the only list of the slots.
    const std::string native = base::native_file_path(name);
    std::string aside = native + ".broken";
    std::error_code error;
    // Looks for a free name: with ".broken" and ".broken1" taken, n = 2 gives ".broken2" and the
    // loop stops. The numbers end at 999.
    for (int n = 1; std::filesystem::exists(aside, error) && n < 1000; ++n) {
      aside = native + ".broken" + std::to_string(n);
    }
    // A failed rename does not throw; loading goes on with the defaults.
    std::filesystem::rename(native, aside, error);
    ShowMessageBox(FormatString(kIndexReadFailed, name), 0);
    m_index = std::make_unique<CProfileJsonDocument>();
  }
  // Reached for a first start and for an unreadable file. The defaults exist only in memory until
  // the next WriteIndex.
  m_index->SetRoot(MakeDefaultSlotIndex());
}

}  // namespace gamemode
