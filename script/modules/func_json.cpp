/*
 * Lets scripts create, load, query, edit and save named JSON documents through numbered
 * sub-functions. Execute pops the sub-function number and hands whole-document work to
 * FileOperation and work on one node to NodeOperation, which finds the document in the registry
 * and then walks a key path such as a:b:c inside it. The registry owns the documents, so node
 * pointers obtained here are borrowed. A document must be in the registry before its nodes can be
 * reached.
 */
#include "script/modules/func_json.h"

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/base/path_macros.h"
#include "script/modules/data_registry.h"

namespace {

constexpr const char* kNotRegistered = "%s は存在しません。";
constexpr const char* kMissing = "%s がありません";
constexpr const char* kNotArray = "%s は配列オブジェクトではありません";
constexpr const char* kNotContainer = "%s は配列またはオブジェクトではありません";
constexpr const char* kAddToArray = "配列へのデータ追加は add・insert で行う。";
constexpr const char* kSaveFailed = "%s の作成に失敗しました。";

// Kind numbers as scripts pass them, separate from the kJson kinds that nodes report. They are
// compared as whole values, not tested as bits, so 33 is neither an array nor an integer.
constexpr int32_t kKindArray = 1;
constexpr int32_t kKindInteger = 32;
constexpr int32_t kKindObject = 64;
constexpr int32_t kKindString = 128;

// Truncated toward zero and kept inside 32 bits (casting an out-of-range
// floating value is undefined).
int32_t TruncateToInt32(double v) {
  // NaN fails both range comparisons below, so without this test it would reach the cast, whose
  // result would be undefined.
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// The root is an object, so named members can be added at the top level at once; sub 2 with a
// single key relies on that.
std::unique_ptr<CProfileJsonDocument> MakeEmptyDocument() {
  auto document = std::make_unique<CProfileJsonDocument>();
  document->SetRoot(std::make_unique<IProfileJsonObject>());
  return document;
}

// Adds a new child of the script's kind; other kinds add nothing.
void AddChild(IProfileJson& parent, const CStringUTF8& name, int32_t kind) {
  switch (kind) {
    case kKindArray:
      parent.AddArray(name);
      return;
    case kKindInteger:
      parent.AddValue(name, kJsonInt);
      return;
    case kKindObject:
      parent.AddObject(name);
      return;
    case kKindString:
      parent.AddValue(name, kJsonString);
      return;
    default:
      return;
  }
}

// Sub 5 tests the kind with this before it checks the index, so an unknown kind ends the insertion
// without a message.
bool IsScriptKind(int32_t kind) {
  return kind == kKindArray || kind == kKindInteger || kind == kKindObject || kind == kKindString;
}

}  // namespace

void CFuncJson::Show(const CStringUTF8& message) { m_vm.ShowScriptError(message); }

// The first key is looked up through the document and each later one on the node found before it:
// a:1:b asks for a, then 1, then b. The walk stops at the first key that fails. A null document
// gives null without a message. The result belongs to the document, so do not delete it or hold it
// past a removal or replacement.
IProfileJson* CFuncJson::GetPath(const std::vector<CStringUTF8>& keys,
                                 CProfileJsonDocument* document) {
  if (document == nullptr) return nullptr;
  if (keys.empty()) return document->GetRoot();
  IProfileJson* node = document->GetMember(keys.front());
  if (node == nullptr) {
    Show(FormatString(kMissing, keys.front()));
    return nullptr;
  }
  for (size_t i = 1; i < keys.size(); ++i) {
    IProfileJson* next = nullptr;
    try {
      next = node->GetMember(keys[i]);
    } catch (const std::out_of_range& e) {
      // An array index at or past the element count: the error names the index.
      Show(FormatString(kMissing, e.what()));
      return nullptr;
    }
    if (next == nullptr) {
      Show(FormatString(kMissing, keys[i]));
      return nullptr;
    }
    node = next;
  }
  return node;
}

void CFuncJson::Execute(CScript& /*script*/) {
  // Arguments come off the stack in the order listed for each sub-function, beginning with its
  // number, so the order of the pops must not change.
  const int32_t sub = PopInt();
  if (sub == 0) {
    const int32_t mode = PopInt();
    const CStringUTF8 path = PopText();
    FileOperation(mode, path);
    return;
  }
  if (sub == 1) {
    const CStringUTF8 name = PopText();
    auto* registry = script::FindJsonRegistry(m_document);
    if (registry == nullptr) return;
    // emplace leaves an existing entry alone, so the old document must be erased first. That
    // destroys it with its unsaved changes and invalidates node pointers into it.
    registry->erase(name);
    registry->emplace(name, MakeEmptyDocument());
    return;
  }
  if (sub >= 2 && sub <= 9) NodeOperation(sub);
}

void CFuncJson::FileOperation(int32_t mode, const CStringUTF8& path) {
  auto* registry = script::FindJsonRegistry(m_document);
  switch (mode) {
    case 0: {
      if (registry == nullptr) return;
      const CStringUTF8 name = script::DataBaseName(path);
      if (registry->count(name) == 0) registry->emplace(name, MakeEmptyDocument());
      return;
    }
    case 1:
      Load(path, false);
      return;
    case 2:
      Load(path, true);
      return;
    case 3:
      Save(path);
      return;
    case 4:
      // PathExists expands the macros itself, confined to the game and save
      // folders.
      PushResult(m_document.PathExists(path) ? 1 : 0);
      return;
    case 5:
      // The text is looked up exactly as given, without the DataBaseName step of mode 0, so the
      // caller passes the registered name rather than a path.
      PushResult(registry != nullptr && registry->count(path) != 0 ? 1 : 0);
      return;
    default:
      return;
  }
}

void CFuncJson::Load(const CStringUTF8& path, bool from_disk) {
  auto* registry = script::FindJsonRegistry(m_document);
  if (registry == nullptr) return;
  // A document already loaded under the name (of the path as given) is kept
  // with its changes.
  if (registry->count(script::DataBaseName(path)) != 0) return;
  CStringUTF8 read_path = path;
  std::vector<uint8_t> bytes;
  if (from_disk) {
    ExpandPathMacros(read_path);
    // A refused name expands to nothing; the reader then reports the name given.
    if (!m_document.ReadDiskFile(read_path.IsEmpty() ? path : read_path, bytes)) return;
  } else {
    if (!m_document.ReadArchiveFile(path, bytes)) return;
  }
  // Parsed outside the registry and added only when no error is found, so a damaged file leaves no
  // half-read document behind.
  auto document = std::make_unique<CProfileJsonDocument>();
  // LoadBuffer skips a byte-order mark and ends the text at the first zero byte.
  document->LoadBuffer(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (document->HasError()) {
    Show(CStringUTF8(document->GetErrorText().str() + "\n" + read_path.str()));
    return;
  }
  const CStringUTF8 name = from_disk ? script::DataDiskName(path) : script::DataBaseName(path);
  registry->emplace(name, std::move(document));
}

void CFuncJson::Save(const CStringUTF8& path) {
  CStringUTF8 expanded = path;
  ExpandPathMacros(expanded);
  // Named as a disk load names it, so a file on disk as "Data.json" saves the
  // document "data" back into it.
  const CStringUTF8 name = script::DataDiskName(path);
  auto* registry = script::FindJsonRegistry(m_document);
  auto found = registry ? registry->find(name) : decltype(registry->end()){};
  if (registry == nullptr || found == registry->end()) {
    Show(FormatString(kNotRegistered, name));
    return;
  }
  // SaveFile writes through a temporary file that replaces the old one, so a
  // failure leaves the old file whole; it is reported rather than passed over.
  if (expanded.IsEmpty() || !found->second->SaveFile(expanded)) {
    Show(FormatString(kSaveFailed, expanded.IsEmpty() ? path : expanded));
  }
}

// Runs subs 2 to 9 in stages: pop the arguments, find the document, split the path, then act. Subs
// 6, 8 and 9 must push exactly one value on every way out, so any early return added here has to
// push 0 for them first.
void CFuncJson::NodeOperation(int32_t sub) {
  // Every argument is popped before anything is checked, so the stack stays
  // balanced whatever stops the operation.
  const CStringUTF8 name = PopText();
  const CStringUTF8 path = PopText();
  CScriptValue value;
  int32_t index = 0;
  int32_t kind = 0;
  if (sub == 2 || sub == 4) kind = PopInt();
  if (sub == 5) {
    index = PopInt();
    kind = PopInt();
  }
  // Kept as a script value because the target node's kind, known only later, decides whether its
  // number or its text is used.
  if (sub == 7) value = PopValue();
  const bool pushes = sub == 6 || sub == 8 || sub == 9;

  auto* registry = script::FindJsonRegistry(m_document);
  auto found = registry ? registry->find(name) : decltype(registry->end()){};
  if (registry == nullptr || found == registry->end()) {
    Show(FormatString(kNotRegistered, name));
    if (pushes) PushResult(0);
    return;
  }
  CProfileJsonDocument* document = found->second.get();
  if (path.IsEmpty()) {
    if (pushes) PushResult(0);
    return;
  }
  const std::vector<CStringUTF8> keys = JsonSplitKeyPath(path);
  if (keys.empty()) {  // a path of colons only names no key
    if (pushes) PushResult(0);
    return;
  }
  // All keys but the last: a:b:c gives a and b, and a single key gives an empty list, which
  // GetPath takes as the root.
  const std::vector<CStringUTF8> parent_keys(keys.begin(), keys.end() - 1);

  switch (sub) {
    case 2: {
      // An existing node is left alone even if its kind differs from the one asked for. GetPath
      // would show an error for the missing node, which is the normal case here.
      if (JsonFindPath(keys, document) != nullptr) return;
      IProfileJson* parent = GetPath(parent_keys, document);
      if (parent == nullptr) return;
      if (parent->GetKind() & kJsonArray) {
        Show(CStringUTF8(kAddToArray));
        return;
      }
      AddChild(*parent, keys.back(), kind);
      return;
    }
    case 3: {
      IProfileJson* parent = JsonFindPath(parent_keys, document);
      if (parent == nullptr) return;
      if (auto* array = dynamic_cast<IProfileJsonArray*>(parent)) {
        // A key that is no decimal index names no element, as everywhere else
        // in this module ("list:x" must not quietly remove element 0).
        const int32_t element = base::is_decimal_index(keys.back()) ? keys.back().ToInt(10) : -1;
        if (element < 0 || element >= array->GetCount()) {
          Show(FormatString(kMissing, path));
          return;
        }
        array->RemoveAt(element);
      } else if (parent->GetKind() & kJsonObject) {
        JsonRemoveMember(parent, keys.back());
      } else {
        Show(FormatString(kMissing, path));
      }
      return;
    }
    case 4:
    case 5: {
      IProfileJson* node = GetPath(keys, document);
      if (node == nullptr) return;
      auto* array = dynamic_cast<IProfileJsonArray*>(node);
      if (array == nullptr) {
        Show(FormatString(kNotArray, path));
        return;
      }
      if (sub == 4) {
        AddChild(*array, CStringUTF8(), kind);
        return;
      }
      if (!IsScriptKind(kind)) return;
      // An index equal to the count is allowed and adds at the end: with 3 elements, 0 to 3 pass
      // and 4 is refused.
      if (index < 0 || index > array->GetCount()) {
        Show(FormatString(kMissing, FormatString("%s:%d", path, index)));
        return;
      }
      if (kind == kKindArray) array->InsertArray(index);
      if (kind == kKindObject) array->InsertObject(index);
      if (kind == kKindInteger) array->InsertValue(index, kJsonInt);
      if (kind == kKindString) array->InsertValue(index, kJsonString);
      return;
    }
    case 6: {
      IProfileJson* node = GetPath(keys, document);
      if (node == nullptr) {
        PushResult(0);
        return;
      }
      // The switch matches exact values, so a node reporting two number bits needs its own
      // combined case; otherwise it would fall to the default and answer 0.
      switch (node->GetKind()) {
        case kJsonBool:
          PushResult(node->GetBool() ? 1 : 0);
          return;
        case kJsonDouble:
          // 1.239 becomes 123.9 and is pushed as 123; a product too large for 32 bits stops at the
          // nearest limit.
          PushResult(TruncateToInt32(node->GetDouble() * 100.0));
          return;
        case kJsonFloat:
        case kJsonFloat | kJsonDouble: {
          // Single precision, as the value is held: -0.015 gives -1, 0.55 gives 55.
          const float hundredths = node->GetFloat() * 100.0f;
          PushResult(TruncateToInt32(hundredths));
          return;
        }
        case kJsonInt64:
          PushResult(node->GetInt());
          return;
        case kJsonInt:
        case kJsonInt | kJsonInt64:
          // Keeps the low 32 bits and lets the sign change: 4294967295 is pushed as -1, and sub 7
          // turns -1 back into 4294967295.
          PushResult(static_cast<int32_t>(node->GetUInt()));
          return;
        case kJsonString:
          PushResult(CScriptValue(node->GetString().str()));
          return;
        default:
          PushResult(0);
          return;
      }
    }
    case 7: {
      IProfileJson* node = GetPath(keys, document);
      if (node == nullptr) return;
      const int32_t number = value.GetIntDeref();
      switch (node->GetKind()) {
        case kJsonBool:
          node->SetBool(number != 0);
          return;
        case kJsonDouble:
          // The reverse of sub 6: 150 is stored as 1.5.
          node->SetDouble(number / 100.0);
          return;
        case kJsonFloat:
        case kJsonFloat | kJsonDouble:
          node->SetFloat(static_cast<float>(number) / 100.0f);
          return;
        case kJsonInt64:
          node->SetInt(number);
          return;
        case kJsonInt:
        case kJsonInt | kJsonInt64:
          node->SetUInt(static_cast<uint32_t>(number));
          return;
        case kJsonString:
          node->SetString(value.GetText());
          return;
        default:
          return;
      }
    }
    case 8: {
      IProfileJson* node = GetPath(keys, document);
      if (node == nullptr) {
        PushResult(0);
        return;
      }
      if ((node->GetKind() & (kJsonArray | kJsonObject)) == 0) {
        Show(FormatString(kNotContainer, path));
        PushResult(0);
        return;
      }
      PushResult(static_cast<int32_t>(JsonGetChildren(node).size()));
      return;
    }
    case 9:
      PushResult(JsonFindPath(keys, document) != nullptr ? 1 : 0);
      return;
    default:
      return;
  }
}
