/*
 * Keeps one parsed JSON settings document and answers lookups by walking it from the root, one key
 * at a time. All loading ends in the two-argument Load, which installs a new document only after
 * it has been read and parsed without error. The typed getters hand a key list to Find and
 * GetValueByPath splits a text instead, but both advance through step, so a null node ends either
 * walk. Writing back relies on the path remembered by the last Load.
 */
#include "core/base/system_info.h"

#include <sys/stat.h>

#include <cstdint>
#include <new>
#include <utility>

#include "core/base/exceptions.h"
#include "core/base/file.h"
#include "core/base/limits.h"

namespace {

// The function-local static is built on the first call, so no initialisation order between source
// files matters. The reference lets Instance fill and DestroyInstance empty the same pointer.
std::unique_ptr<CSystemInfo>& instance_slot() {
  static std::unique_ptr<CSystemInfo> instance;
  return instance;
}

// One step of a settings walk that never throws: arrays take a decimal index
// and answer null when it is out of range.
IProfileJson* step(IProfileJson* node, const CStringUTF8& key) {
  if (node == nullptr) return nullptr;
  if (auto* array = dynamic_cast<IProfileJsonArray*>(node)) {
    // The digit check has to come before ToInt, which answers 0 for text without a number: a key
    // such as "abc" would otherwise select element 0.
    return base::is_decimal_index(key) ? array->FindAt(key.ToInt(10)) : nullptr;
  }
  return node->GetMember(key);
}

}  // namespace

CSystemInfo& CSystemInfo::Instance() {
  auto& slot = instance_slot();
  if (!slot) slot = std::make_unique<CSystemInfo>();
  return *slot;
}

void CSystemInfo::DestroyInstance() { instance_slot().reset(); }

void CSystemInfo::Load(CStringUTF8 path) {
  // Copied before the move below, since a reference to the moved-from path could show an empty
  // name in the error text.
  const CStringUTF8 shown = path;
  Load(std::move(path), shown);
}

void CSystemInfo::Load(CStringUTF8 path, const CStringUTF8& shown_name) {
  // Both members change before anything can fail. After a failed load the path is the new one and
  // the document is null, so Find answers null and SetWindowSize returns false.
  m_document.reset();
  m_path = path;
  try {
    std::unique_ptr<CProfileJsonDocument> document;
    try {
      document = std::make_unique<CProfileJsonDocument>();
    } catch (const std::bad_alloc&) {
      throw CString("SystemInfo の作成に失敗しました。");
    }
    // The game's description is small; a huge file is refused before it is
    // read (a parsed JSON tree costs several times the file's size).
    struct stat st {};
    // When stat fails the size test is skipped, and LoadFile is left to report the unreadable
    // file.
    if (::stat(base::native_file_path(path).c_str(), &st) == 0 &&
        static_cast<uint64_t>(st.st_size) > base::kMaxSystemInfoBytes) {
      throw CString(FormatString("%s\n%s", shown_name, CStringUTF8(base::kFileTooLarge)));
    }
    if (!document->LoadFile(path)) {
      throw CString(FormatString("%s の読み込みに失敗しました。", shown_name));
    }
    if (document->HasError()) throw CString(document->GetErrorText());
    m_document = std::move(document);
  } catch (const CString& message) {
    // Only the CString messages thrown above are translated here; other exception types pass
    // through unchanged.
    throw CExecException(message);
  }
}

void CSystemInfo::LoadFromFolder(CStringUTF8 folder) {
  CStringUTF8 path = std::move(folder);
  // The empty test also guards back(), which is undefined on an empty string. "data" becomes
  // "data/SystemInfo.json", and an empty folder gives the bare file name.
  if (!path.IsEmpty() && path.str().back() != '/' && path.str().back() != '\\') path += "/";
  path += kFileName;
  Load(std::move(path), CStringUTF8(kFileName));
}

IProfileJson* CSystemInfo::Find(std::initializer_list<std::string_view> keys) {
  if (!m_document) return nullptr;
  IProfileJson* node = m_document->GetRoot();
  for (std::string_view key : keys) {
    node = step(node, CStringUTF8(key));
    if (node == nullptr) return nullptr;
  }
  return node;
}

int32_t CSystemInfo::GetFlag(CStringUTF8 key) {
  // The view points into the by-value parameter, which outlives the call to Find. A stored 0 and a
  // missing flag look the same to the caller.
  IProfileJson* node = Find({"System", "Flag", key.view()});
  return node ? node->GetInt() : 0;
}

uint32_t CSystemInfo::GetScreenSize(CStringUTF8 key) {
  IProfileJson* node = Find({"Screen", "Size", key.view()});
  return node ? node->GetUInt() : 0;
}

uint32_t CSystemInfo::GetWindowSize(CStringUTF8 key) {
  IProfileJson* node = Find({"Screen", "Window", key.view()});
  return node ? node->GetUInt() : 0;
}

uint32_t CSystemInfo::GetAudioMaster(CStringUTF8 key) {
  IProfileJson* node = Find({"Audio", "master", key.view()});
  return node ? node->GetUInt() : 0;
}

uint32_t CSystemInfo::GetAudioCount(CStringUTF8 kind) {
  IProfileJson* node = Find({"Audio", kind.view(), "cnt"});
  return node ? node->GetUInt() : 0;
}

CStringUTF8 CSystemInfo::GetAudioFormat(CStringUTF8 kind) {
  IProfileJson* node = Find({"Audio", kind.view(), "format"});
  return node ? node->GetString() : CStringUTF8();
}

CStringUTF8 CSystemInfo::GetArchiveName(CStringUTF8 kind) {
  IProfileJson* node = Find({"GameFile", kind.view(), "Archive"});
  return node ? node->GetString() : CStringUTF8();
}

bool CSystemInfo::GetArchiveEncode(CStringUTF8 kind) {
  IProfileJson* node = Find({"GameFile", kind.view(), "Encode"});
  return node ? node->GetBool() : false;
}

bool CSystemInfo::GetArchiveEnable(CStringUTF8 kind) {
  IProfileJson* node = Find({"GameFile", kind.view(), "Enable"});
  return node ? node->GetBool() : false;
}

CStringUTF8 CSystemInfo::GetLoader(int32_t index) {
  IProfileJson* loader = Find({"Loader"});
  if (loader == nullptr) return CStringUTF8();
  if (loader->GetKind() & kJsonArray) {
    auto* array = dynamic_cast<IProfileJsonArray*>(loader);
    IProfileJson* element = array ? array->FindAt(index) : nullptr;
    return element ? element->GetString() : CStringUTF8();
  }
  return loader->GetString();
}

bool CSystemInfo::SetWindowSize(CStringUTF8 key, uint32_t value) {
  if (!m_document) return false;
  IProfileJson* screen = m_document->GetOrAddMember("Screen", kJsonObject);
  IProfileJson* window = screen ? screen->GetOrAddMember("Window", kJsonObject) : nullptr;
  IProfileJson* node = window ? window->GetOrAddMember(key, kJsonInt64 | kJsonInt) : nullptr;
  if (node == nullptr) return false;
  // The value is set before saving and not rolled back, so it stays in memory even when SaveFile
  // returns false.
  node->SetUInt(value);
  return m_document->SaveFile(m_path);
}

void CSystemInfo::SetAudioCount(CStringUTF8 kind, uint32_t value) {
  if (IProfileJson* node = Find({"Audio", kind.view(), "cnt"})) node->SetUInt(value);
}

IProfileJson* CSystemInfo::GetValueByPath(CStringUTF8 path) {
  if (!m_document) return nullptr;
  IProfileJson* node = m_document->GetRoot();
  for (const CStringUTF8& key : path.Split(":")) {
    node = step(node, key);
    if (node == nullptr) return nullptr;
  }
  return node;
}
