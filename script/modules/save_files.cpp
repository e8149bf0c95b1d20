#include "script/modules/save_files.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "core/base/file.h"
#include "core/base/path_macros.h"
#include "core/base/safe_format.h"

namespace script {

bool ReadSaveFile(const CStringUTF8& path, std::vector<uint8_t>& out, uint64_t max_bytes) {
  if (path.IsEmpty()) return false;
  CFile file;
  if (!file.OpenRead(path)) return false;
  if (file.GetSize() == kInvalidFileSize && file.size_high() == 0) return false;
  const uint64_t size = file.last_size();
  if (size > max_bytes) return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  size_t done = 0;
  while (done < bytes.size()) {
    if (!file.Read(bytes.data() + done, static_cast<uint32_t>(bytes.size() - done))) return false;
    if (file.last_count() == 0) break;  // the file shrank while being read
    done += file.last_count();
  }
  bytes.resize(done);
  out = std::move(bytes);
  return true;
}

namespace {

// A writer that died mid-save (a crash, a kill) leaves its hidden temporary
// file beside the target: "." + name + ".tmp-" + the writer's pid + "-" + a
// counter. Those of processes that are gone are removed at the next save of
// the same file, so they do not pile up in the save folder.
void RemoveStaleTemporaries(const std::filesystem::path& target) {
  const std::string prefix = "." + target.filename().string() + ".tmp-";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(target.parent_path(), ec)) {
    const std::string name = entry.path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    long pid = 0;
    size_t at = prefix.size();
    while (at < name.size() && name[at] >= '0' && name[at] <= '9' && pid < 1000000000) {
      pid = pid * 10 + (name[at++] - '0');
    }
    if (at == prefix.size() || at >= name.size() || name[at] != '-' || pid <= 0) continue;
    if (pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    std::filesystem::remove(entry.path(), ec);
  }
}

}  // namespace

bool WriteSaveFile(const CStringUTF8& path, std::span<const uint8_t> bytes) {
  if (path.IsEmpty()) return false;
  if (!base::write_file_atomic(path, bytes)) return false;
  RemoveStaleTemporaries(base::native_file_path(path));
  return true;
}

bool SaveFileExists(const CStringUTF8& path) {
  if (path.IsEmpty()) return false;
  struct stat st {};
  return ::stat(base::native_file_path(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

namespace {

// Stand-ins for the folder macros while the template is formatted; a
// template never holds these control bytes, so they cannot collide.
constexpr char kGameMark = '\x01';
constexpr char kSaveMark = '\x02';

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The conversions of `format` ("%%" excepted).
int CountConversions(std::string_view format) {
  int count = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    if (i + 1 < format.size() && format[i + 1] == '%') {
      ++i;
    } else {
      ++count;
    }
  }
  return count;
}

}  // namespace

CStringUTF8 FormatFlagFileName(const CStringUTF8& pattern, int32_t no) {
  std::string marked;
  const std::string_view text = pattern.view();
  for (size_t i = 0; i < text.size();) {
    if (text[i] == kGameMark || text[i] == kSaveMark || text[i] == '\0') return CStringUTF8();
    if (text[i] == '%' && i + 6 <= text.size()) {
      if (EqualsIgnoringCase(text.substr(i, 6), "%game%")) {
        marked += kGameMark;
        i += 6;
        continue;
      }
      if (EqualsIgnoringCase(text.substr(i, 6), "%save%")) {
        marked += kSaveMark;
        i += 6;
        continue;
      }
    }
    marked += text[i++];
  }
  if (CountConversions(marked) != 1) return CStringUTF8();
  const base::FormatArg slot(no);
  base::FormatOptions options;
  options.mode = base::FormatMode::kIntegerOnly;
  options.max_output = 4096;
  base::FormatResult formatted = base::safe_format(marked, std::span(&slot, 1), options);
  // A %c conversion of 0 would cut the name short.
  if (!formatted.ok() || formatted.text.find('\0') != std::string::npos) return CStringUTF8();
  std::string name;
  for (char c : formatted.text) {
    if (c == kGameMark) {
      name += "%game%";
    } else if (c == kSaveMark) {
      name += "%save%";
    } else {
      name += c;
    }
  }
  CStringUTF8 path(name);
  return ExpandPathMacros(path);
}

}  // namespace script
