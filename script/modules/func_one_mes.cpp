/*
 * Keeps the record of messages already read, in memory and on disk. The bits live in the document
 * and this object only points at them, so they outlast the object. Create must run before the
 * other operations, which reach the bits through Buffer and throw when there are none. Marking and
 * clearing change memory only; Save writes the result to the file.
 */
#include "script/modules/func_one_mes.h"

#include <algorithm>
#include <cstring>

#include "core/app/vuma_win_doc.h"
#include "core/base/bit_array.h"
#include "core/base/exceptions.h"
#include "core/base/file.h"
#include "core/base/path_macros.h"
#include "core/base/system_info.h"
#include "platform/files.h"
#include "script/modules/save_files.h"

namespace {

// Gives null when the host is not a CVUMAWinDoc; Create then does nothing and Buffer throws.
std::optional<std::vector<uint8_t>>* FindRecord(script::ScriptHost& host) {
  auto* doc = dynamic_cast<CVUMAWinDoc*>(&host);
  return doc ? &doc->GetReadBuffer() : nullptr;
}

CStringUTF8 Setting(const char* path) {
  IProfileJson* node = CSystemInfo::Instance().GetValueByPath(path);
  return node ? node->GetString() : CStringUTF8();
}

}  // namespace

CFuncOneMes::CFuncOneMes(CScriptVM& vm) : CFunc(vm), m_record(FindRecord(m_document)) {}

std::vector<uint8_t>& CFuncOneMes::Buffer() {
  if (m_record == nullptr || !m_record->has_value()) {
    throw CString("既読バッファが作成されていません。");
  }
  return **m_record;
}

CStringUTF8 CFuncOneMes::FileName() {
  CStringUTF8 name = Setting("System:OneMes:File");
  return ExpandPathMacros(name);
}

void CFuncOneMes::Create() {
  if (m_record == nullptr) return;
  IProfileJson* node = CSystemInfo::Instance().GetValueByPath("System:OneMes:Size");
  const int64_t size = node ? node->GetInt() : 0;
  std::vector<uint8_t> record;
  base::ResizeBitArray(record, size);
  *m_record = std::move(record);
  // The new record is in place before this call because Save reads it through Buffer. An existing
  // file is neither overwritten nor loaded here, so the bits stay clear until Load runs.
  if (!script::SaveFileExists(FileName())) Save();
}

void CFuncOneMes::Load() {
  std::vector<uint8_t>& buffer = Buffer();
  const CStringUTF8 name = FileName();
  CFile file;
  if (!script::SaveFileExists(name) || !file.OpenRead(name)) {
    throw CExecException(
        FormatString("%s がありません。", name.IsEmpty() ? Setting("System:OneMes:File") : name));
  }
  // Only the record's own bytes are read: a shorter file fills the front.
  std::vector<uint8_t> bytes(buffer.size());
  size_t done = 0;
  // One read may return fewer bytes than asked for, so reading goes on until the record is full or
  // a read returns nothing, which marks the end of the file.
  while (done < bytes.size()) {
    if (!file.Read(bytes.data() + done, static_cast<uint32_t>(bytes.size() - done))) {
      throw CExecException(CStringUTF8("既読データの読み込みに失敗しました"));
    }
    if (file.last_count() == 0) break;
    done += file.last_count();
  }
  // The live record is touched only after all reads succeed. With a record of 100 bytes and a file
  // of 80, bytes 80 to 99 keep their bits.
  std::copy_n(bytes.begin(), done, buffer.begin());
}

void CFuncOneMes::Save() {
  std::vector<uint8_t>& buffer = Buffer();
  const CStringUTF8 name = FileName();
  // The new record goes to a temporary file first: the old one stays whole
  // until the new one is complete.
  platform::AtomicFile file;
  if (name.IsEmpty() || !file.open(base::native_file_path(name))) {
    throw CExecException(FormatString("%s の作成に失敗しました。",
                                      name.IsEmpty() ? Setting("System:OneMes:File") : name));
  }
  if (!file.write(buffer) || !file.commit()) {
    throw CExecException(CStringUTF8("既読データの保存に失敗しました"));
  }
}

void CFuncOneMes::MarkRead(uint32_t n) {
  std::vector<uint8_t>& buffer = Buffer();
  if (n / 8 >= buffer.size()) {
    m_document.ShowMessageBox(m_document.FormatScriptError(FormatString(
                                  "Trying to register beyond the read buffer.\nn = %u", n)),
                              0);
    return;
  }
  // Message 10 is byte 1, mask 0x80 >> 2 = 0x20. The OR keeps the marks of the other seven
  // messages in the byte.
  buffer[n / 8] |= static_cast<uint8_t>(0x80u >> (n % 8));
}

bool CFuncOneMes::IsRead(uint32_t n) {
  std::vector<uint8_t>& buffer = Buffer();
  if (n / 8 >= buffer.size()) {
    m_document.ShowMessageBox(m_document.FormatScriptError(FormatString(
                                  "Trying to check beyond the read buffer.\nn = %u", n)),
                              0);
    return false;
  }
  return (buffer[n / 8] & (0x80u >> (n % 8))) != 0;
}

void CFuncOneMes::Clear() {
  std::vector<uint8_t>& buffer = Buffer();
  std::fill(buffer.begin(), buffer.end(), uint8_t{0});
}

// A negative argument becomes a huge unsigned number, -1 giving 4294967295, so the range check in
// MarkRead covers it too.
void CFuncOneMes::MarkByArgument() { MarkRead(static_cast<uint32_t>(PopInt())); }

void CFuncOneMes::TestByArgument() {
  const uint32_t n = static_cast<uint32_t>(PopInt());
  PushResult(IsRead(n) ? 1 : 0);
}

void CFuncOneMes::Execute(CScript& /*script*/) {
  switch (PopInt()) {
    case 0:
      Create();
      return;
    case 1:
      Load();
      return;
    case 2:
      Save();
      return;
    case 3:
      MarkByArgument();
      return;
    case 4:
      TestByArgument();
      return;
    case 5:
      Clear();
      return;
    default:
      return;
  }
}
