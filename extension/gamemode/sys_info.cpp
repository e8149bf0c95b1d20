/*
 * Reads and edits the settings document, which the TemplateContext owns, through paths whose parts
 * are joined by colons. Resolve splits a path and walks it from the root one part at a time; the
 * kind of the node it ends on decides how GetValue and SetValue convert between stored and script
 * values. Adding and removing stop one part earlier, because the parent does the work. Execute
 * pops a sub-command number, then that command's arguments, and calls the matching operation.
 * Resetting or loading replaces the whole document object, so a node pointer must not be kept
 * across either.
 */
#include "extension/gamemode/sys_info.h"

#include <charconv>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/base/path_macros.h"
#include "core/base/profile_json_document.h"
#include "extension/gamemode/settings_defaults.h"
#include "extension/gamemode/template_context.h"
#include "script/script_vm.h"

namespace gamemode {
namespace {

// The result has at least one part, which lets callers use parts.back() without a check.
// "System:Effect" gives two parts, an empty path gives one empty part, and "a::b" gives three with
// an empty one in the middle.
std::vector<CStringUTF8> SplitPath(const CStringUTF8& path) {
  std::vector<CStringUTF8> parts;
  const std::string& text = path.str();
  size_t begin = 0;
  for (;;) {
    const size_t colon = text.find(':', begin);
    parts.emplace_back(text.substr(begin, colon == std::string::npos ? std::string::npos : colon - begin));
    if (colon == std::string::npos) break;
    begin = colon + 1;
  }
  return parts;
}

// The member of `node` named `part`, or null; an array index out of range
// answers null as a missing member does.
IProfileJson* Child(IProfileJson* node, const CStringUTF8& part) {
  if (node == nullptr) return nullptr;
  try {
    return node->GetMember(part);
  } catch (const std::out_of_range&) {
    return nullptr;
  }
}

CStringUTF8 MissingText(const CStringUTF8& name) { return name + CStringUTF8(" がありません"); }

}  // namespace

CProfileJsonDocument* CExSysInfo::Document() const { return m_context->SettingsDocument.get(); }

// With `report` set, only the part that failed is named: if "Sound" exists but "Sound:X" does not,
// the message shows "X". A missing document or root answers null without a message in either case.
IProfileJson* CExSysInfo::Resolve(const CStringUTF8& path, bool report) const {
  CProfileJsonDocument* document = Document();
  if (document == nullptr || document->GetRoot() == nullptr) return nullptr;
  IProfileJson* node = document->GetRoot();
  for (const CStringUTF8& part : SplitPath(path)) {
    node = Child(node, part);
    if (node == nullptr) {
      if (report) ShowGameModeError(*m_context, MissingText(part));
      return nullptr;
    }
  }
  return node;
}

CScriptValue CExSysInfo::GetValue(const CStringUTF8& path) const {
  const IProfileJson* node = Resolve(path, true);
  if (node == nullptr) return CScriptValue(0);
  const JsonNodeKind kind = node->GetKind();
  if (kind & kJsonBool) return CScriptValue(node->GetBool() ? 1 : 0);
  // Kinds are tested as bits, so one mask covers both widths. A stored 0.5 reads as 50, and a
  // stored 1.7 is held to 100.
  if (kind & (kJsonDouble | kJsonFloat)) return CScriptValue(PercentOf(*node));
  if (kind & (kJsonInt | kJsonInt64)) return CScriptValue(node->GetInt());
  if (kind & kJsonString) return CScriptValue(node->GetString());
  // Arrays and objects end here: they resolve as nodes but have no script value.
  return CScriptValue(0);
}

void CExSysInfo::SetValue(const CStringUTF8& path, const CScriptValue& value) {
  IProfileJson* node = Resolve(path, true);
  if (node == nullptr) return;
  const JsonNodeKind kind = node->GetKind();
  const int32_t number = value.GetIntDeref();
  if (kind & kJsonBool) {
    node->SetBool(number != 0);
  } else if (kind & kJsonDouble) {
    // The inverse of the percentage read: 75 is stored as 0.75. The range is applied on reading,
    // not here, so 150 is stored as 1.5 and reads back as 100.
    node->SetDouble(number / 100.0);
  } else if (kind & kJsonFloat) {
    node->SetFloat(static_cast<float>(number) / 100.0f);
  } else if (kind & (kJsonInt | kJsonInt64)) {
    node->SetInt(number);
  } else if (kind & kJsonString) {
    node->SetString(value.GetText());
  }
}

// A missing part on the way to the parent ends the call without a message; only a failure at the
// last part is reported, and then with the full path.
void CExSysInfo::RemoveNode(const CStringUTF8& path) {
  CProfileJsonDocument* document = Document();
  if (document == nullptr || document->GetRoot() == nullptr) return;
  std::vector<CStringUTF8> parts = SplitPath(path);
  IProfileJson* parent = document->GetRoot();
  // Stops before the last part, since a node is removed through its parent. A path of one part
  // leaves the root as the parent.
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    parent = Child(parent, parts[i]);
    if (parent == nullptr) return;
  }
  const CStringUTF8& last = parts.back();
  if (auto* array = dynamic_cast<IProfileJsonArray*>(parent)) {
    int32_t index = -1;
    const std::string& text = last.str();
    // The whole text must be a number: "3x" parses as 3 but stops early and is refused, and an
    // empty text is an error. A negative index parses, so accepting it or not is up to RemoveAt.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
    // An index the array does not hold removes nothing and says so.
    if (error != std::errc() || end != text.data() + text.size() || !array->RemoveAt(index)) {
      ShowGameModeError(*m_context, MissingText(path));
    }
    return;
  }
  if (auto* object = dynamic_cast<IProfileJsonObject*>(parent)) {
    if (!object->RemoveMember(last)) ShowGameModeError(*m_context, MissingText(path));
    return;
  }
  // The parent is a plain value, which has nothing to remove.
  ShowGameModeError(*m_context, MissingText(path));
}

void CExSysInfo::AddNode(const CStringUTF8& path, int32_t kind) {
  if (path.IsEmpty()) return;
  // An existing node is left as it is, whatever its kind. The lookup stays silent because an
  // absent node is the expected case here.
  if (Resolve(path, false) != nullptr) return;
  CProfileJsonDocument* document = Document();
  if (document == nullptr || document->GetRoot() == nullptr) return;
  std::vector<CStringUTF8> parts = SplitPath(path);
  IProfileJson* parent = document->GetRoot();
  // Only the last part is created. Parents must exist already, so a new section has to be added
  // before its keys.
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    parent = Child(parent, parts[i]);
    if (parent == nullptr) {
      ShowGameModeError(*m_context, MissingText(parts[i]));
      return;
    }
  }
  const CStringUTF8& name = parts.back();
  switch (kind) {
    case kJsonArray:
      parent->AddArray(name);
      return;
    case kJsonObject:
      parent->AddObject(name);
      return;
    case kJsonInt:
    case kJsonString:
      parent->AddValue(name, static_cast<JsonNodeKind>(kind));
      return;
    default:
      return;
  }
}

void CExSysInfo::ResetDocument() {
  auto document = std::make_unique<CProfileJsonDocument>();
  // The root is set before the document is put in place, because the other operations do nothing
  // on a document without one.
  document->SetRoot(std::make_unique<IProfileJsonObject>());
  m_context->SettingsDocument = std::move(document);
}

bool CExSysInfo::SaveDocument(const CStringUTF8& file) {
  CProfileJsonDocument* document = Document();
  CStringUTF8 name = file;
  // Macros are expanded in a copy, so the error message can show the name as the script gave it.
  ExpandPathMacros(name);
  if (document == nullptr || name.IsEmpty() || !document->SaveFile(name)) {
    ShowGameModeError(*m_context, CStringUTF8("設定ファイルを保存できませんでした。\n") + file);
    return false;
  }
  return true;
}

void CExSysInfo::LoadDocument(const CStringUTF8& file) {
  // The old settings go before the file is read. After a failed load the document therefore holds
  // table defaults, not the previous values.
  ResetDocument();
  CStringUTF8 name = file;
  ExpandPathMacros(name);
  CProfileJsonDocument& document = *m_context->SettingsDocument;
  if (name.IsEmpty() || !document.LoadFile(name)) {
    ShowGameModeError(*m_context, CStringUTF8("設定ファイルを読み込めませんでした。\n") + file);
  } else if (document.HasError()) {
    ShowGameModeError(*m_context, document.GetErrorText() + CStringUTF8("\n") + file);
  }
  // The merge below takes the root by reference, so one must exist even when the load left none.
  if (document.GetRoot() == nullptr) document.SetRoot(std::make_unique<IProfileJsonObject>());
  MergeMissingSettings(*m_context, *document.GetRoot());
}

bool CExSysInfo::FileExists(const CStringUTF8& file) const {
  script::ScriptHost* host = MessageHost(*m_context);
  return host != nullptr && host->PathExists(file);
}

void CExSysInfo::Execute(CScriptVM& vm, CScript&) {
  const int32_t sub = vm.PopInt();
  switch (sub) {
    case 0: {
      const CStringUTF8 path = vm.PopText();
      vm.Push(GetValue(path));
      return;
    }
    case 1: {
      const CStringUTF8 path = vm.PopText();
      const CScriptValue value = vm.Pop();
      SetValue(path, value);
      return;
    }
    case 2:
      RemoveNode(vm.PopText());
      return;
    case 3: {
      // Two statements fix the order of the pops, path first. As arguments of one call, C++ would
      // not guarantee which pop runs first.
      const CStringUTF8 path = vm.PopText();
      const int32_t kind = vm.PopInt();
      AddNode(path, kind);
      return;
    }
    case 4:
      ResetDocument();
      return;
    case 5:
      SaveDocument(vm.PopText());
      return;
    case 6:
      LoadDocument(vm.PopText());
      return;
    case 7:
      vm.PushInt(FileExists(vm.PopText()) ? 1 : 0);
      return;
    default:
      return;
  }
}

}  // namespace gamemode
