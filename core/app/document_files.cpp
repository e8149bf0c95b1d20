// The document's file access: compiled scripts from the script archive, data
// files from the data archive, and loose files on disk.
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/app/vuma_win_doc.h"
#include "core/base/archive_file.h"
#include "core/base/exceptions.h"
#include "core/base/limits.h"
#include "core/base/path_macros.h"
#include "core/base/system_info.h"
#include "platform/files.h"

namespace {

constexpr const char kNotFound[] = "%s が見つかりません。";

// Reads the whole current entry; the archive checks every size against its file.
std::vector<uint8_t> ReadWholeEntry(CArchiveFile& archive, const CStringUTF8& name) {
  const uint32_t size = archive.GetSize();
  if (size > base::kMaxWholeFileBytes) {
    archive.Close();
    throw CFileException(name, CStringUTF8(base::kFileTooLarge));
  }
  std::vector<uint8_t> bytes(size);
  if (!bytes.empty()) archive.Read(bytes.data());
  archive.Close();
  return bytes;
}

}  // namespace

std::unique_ptr<CScript> CVUMAWinDoc::LoadScript(const CStringUTF8& name, int32_t kind) {
  auto script = std::make_unique<CScript>(kind);
  try {
    // The shared script archive opens with the first script and closes with the last.
    CSystemInfo& settings = CSystemInfo::Instance();
    CScript::CreateArchive(settings.GetArchiveName("script"), settings.GetArchiveEncode("script"),
                           settings.GetArchiveEnable("script"));
    script->Load(name);
  } catch (const CFileException& e) {
    throw CExecException(FormatScriptError(CStringUTF8(e.utf8_text())));
  } catch (const CString& e) {
    throw CExecException(FormatScriptError(e));
  }
  return script;
}

void CVUMAWinDoc::ShowFileError(const CStringUTF8& message) {
  ShowMessageBox(FormatScriptError(message), 0);
}

bool CVUMAWinDoc::ReadArchiveFile(const CStringUTF8& name, std::vector<uint8_t>& out) {
  try {
    if (!m_data_archive || !m_data_archive->OpenEntry(name)) {
      ShowFileError(FormatString(kNotFound, name));
      return false;
    }
    out = ReadWholeEntry(*m_data_archive, name);
    return true;
  } catch (const CFileException& e) {
    ShowFileError(CStringUTF8(e.utf8_text()));
  } catch (const CString& e) {
    ShowFileError(e);
  } catch (const CExecException& e) {
    ShowFileError(e);
  }
  return false;
}

bool CVUMAWinDoc::ReadDiskFile(const CStringUTF8& name, std::vector<uint8_t>& out) {
  CStringUTF8 path = name;
  ExpandPathMacros(path);  // empty for a name that would leave its folder
  std::error_code ec;
  if (path.IsEmpty() || !std::filesystem::is_regular_file(path.str(), ec)) {
    ShowFileError(FormatString(kNotFound, name));
    return false;
  }
  std::ifstream file(path.str(), std::ios::binary);
  const uintmax_t size = std::filesystem::file_size(path.str(), ec);
  if (!file || ec) {
    ShowFileError(FormatString(kNotFound, name));
    return false;
  }
  if (size > base::kMaxWholeFileBytes) {
    ShowFileError(FormatString("%s\n%s", name, CStringUTF8(base::kFileTooLarge)));
    return false;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (size > 0 && !file.read(reinterpret_cast<char*>(bytes.data()),
                             static_cast<std::streamsize>(size))) {
    ShowFileError(FormatString("%s の読み込みに失敗しました。", name));
    return false;
  }
  out = std::move(bytes);
  return true;
}

bool CVUMAWinDoc::PathExists(const CStringUTF8& path) {
  CStringUTF8 expanded = path;
  ExpandPathMacros(expanded);
  if (expanded.IsEmpty()) return false;
  const std::filesystem::path found(expanded.str());
  const std::string last = found.filename().string();
  // Wildcards in the last name match as in a file search.
  if (last.find_first_of("*?") != std::string::npos) {
    return platform::folder_has_match(found.parent_path().empty() ? "." : found.parent_path(), last);
  }
  std::error_code ec;
  return std::filesystem::exists(found, ec);
}
