#include "core/base/archive_file.h"

#include <cstdint>
#include <utility>

#include "core/base/codepage.h"
#include "core/base/exceptions.h"
#include "core/base/limits.h"
#include "core/base/lzss.h"
#include "core/base/path.h"
#include "core/base/path_macros.h"
#include "platform/files.h"

namespace {

const char kNotFound[] = "ファイルが見つかりません";
const char kSizeWordUnreadable[] = "Archive Header Size が読み込めません";
const char kIndexUnreadable[] = "Archive Header が読み込みに失敗しました";
const char kIndexDamaged[] = "Archive Header が壊れています";
const char kNoSize[] = "サイズの取得に失敗しました";
const char kReadFailed[] = "読み込みに失敗しました";
const char kNoPosition[] = "ポインタの取得に失敗しました";
const char kNoHandle[] = "ハンドルの取得に失敗しました";

// Reads exactly `count` bytes at the file's position.
bool read_exact(CFile& file, void* buffer, uint32_t count) {
  return file.Read(buffer, count) && file.last_count() == count;
}

// Lets a freshly opened file hand its descriptor over to the archive object.
class OpenedFile : public CFile {
 public:
  FileHandle release() { return std::exchange(m_handle, kNullFileHandle); }
};

}  // namespace

namespace base {

CStringUTF8 archive_entry_key(const std::string& cp932_name) {
  // Converted before splitting: a code page 932 trail byte may be 0x5C ('\').
  return PathGetFileName(CStringUTF8(Cp932ToUtf8(cp932_name)));
}

}  // namespace base

CArchiveFile::CArchiveFile() = default;

CArchiveFile::CArchiveFile(CStringUTF8 path, bool compressed, bool open) {
  if (!open) return;
  // The settings name the archive: it must lie in the game folder like every
  // other game file (no "..", absolute path or link out of it, and not in the
  // save folder).
  const CStringUTF8 confined = ExpandGameFilePath(path);
  if (confined.IsEmpty()) throw CFileException(path, kNotFound);
  OpenArchive(confined, compressed, open);
}

CArchiveFile::~CArchiveFile() { m_loose.Close(); }

void CArchiveFile::SetLooseFolder(std::optional<std::string> folder) {
  m_loose_folder = std::move(folder);
}

std::optional<std::string> CArchiveFile::resolve_loose(const CStringUTF8& name) const {
  if (!m_loose_folder) return std::nullopt;
  // Refused names (absolute, a drive, "..") and missing ones are simply not loose.
  const platform::Lookup found = platform::resolve_under(*m_loose_folder, name.view());
  if (!found.found()) return std::nullopt;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(found.path, ec)) return std::nullopt;
  return found.path.string();
}

bool CArchiveFile::OpenArchive(CStringUTF8 path, bool compressed, bool open) {
  if (!open) return true;

  // Everything is built in locals and committed at the end, so a damaged archive
  // leaves an archive that was open before as it was.
  OpenedFile archive;
  if (!archive.OpenRead(path)) throw CFileException(path, kNotFound);
  archive.GetSize();
  const uint64_t file_size = archive.last_size();

  uint8_t word[base::kArchiveSizeWordBytes];
  if (!read_exact(archive, word, sizeof word)) throw CFileException(path, kSizeWordUnreadable);
  const uint64_t index_size =
      word[0] | uint32_t{word[1]} << 8 | uint32_t{word[2]} << 16 | uint32_t{word[3]} << 24;

  std::vector<ArchiveIndexEntry> entries;
  EntryMap map;
  EntryMap upper_map;
  if (index_size != 0) {
    // Checked before allocating: the index must lie inside the file.
    if (file_size < base::kArchiveSizeWordBytes ||
        index_size > file_size - base::kArchiveSizeWordBytes) {
      throw CFileException(path, kIndexUnreadable);
    }
    std::vector<uint8_t> index(index_size);
    if (!read_exact(archive, index.data(), static_cast<uint32_t>(index.size()))) {
      throw CFileException(path, kIndexUnreadable);
    }
    auto parsed = base::parse_archive_index(index, file_size, compressed);
    if (!parsed) throw CFileException(path, kIndexDamaged);
    entries = std::move(*parsed);
    for (size_t i = 0; i < entries.size(); ++i) {
      CStringUTF8 key = base::archive_entry_key(entries[i].name);
      map.emplace(key, i);  // the first of a key stays
      key.MakeUpper();
      upper_map.emplace(std::move(key), i);
    }
  }

  // Commit.
  m_loose.Close();
  m_current.reset();
  Attach(archive.release());
  m_entries = std::move(entries);
  m_map = std::move(map);
  m_upper_map = std::move(upper_map);
  m_flags = compressed ? kCompressed : 0;
  m_archive_path = CStringUTF8();
  if (index_size != 0) {
    m_flags |= kOpen;
    m_archive_path = path;
  }
  return true;
}

bool CArchiveFile::Exists(CStringUTF8 name) {
  if (resolve_loose(name)) return true;
  return IsArchiveOpen() && m_map.count(name) != 0;
}

bool CArchiveFile::OpenEntry(CStringUTF8 name) {
  name.MakeUpper();
  m_loose.Close();
  m_current.reset();
  m_current_name = name;
  if (const std::optional<std::string> loose = resolve_loose(name)) {
    if (m_loose.OpenRead(CStringUTF8(*loose))) return true;
  }
  if (!IsArchiveOpen()) return false;
  auto it = m_map.find(name);
  if (it == m_map.end()) {
    it = m_upper_map.find(name);
    if (it == m_upper_map.end()) return false;
  }
  m_current = it->second;
  return seek_to_current();
}

bool CArchiveFile::OpenEntryAt(size_t i) {
  m_loose.Close();
  m_current.reset();
  if (!IsArchiveOpen() || i >= m_entries.size()) return false;
  m_current_name = base::archive_entry_key(m_entries[i].name);
  m_current = i;
  return seek_to_current();
}

bool CArchiveFile::seek_to_current() {
  return Seek(m_entries[*m_current].offset, SeekMethod::kBegin);
}

const ArchiveIndexEntry* CArchiveFile::current_entry() const {
  if (!IsArchiveOpen() || !m_current) return nullptr;
  return &m_entries[*m_current];
}

bool CArchiveFile::Close() {
  if (m_loose.is_open()) return m_loose.Close();
  return true;
}

uint32_t CArchiveFile::GetSize() {
  if (m_loose.is_open()) {
    // Entries have 32-bit sizes; a loose file that does not fit is never
    // answered modulo 2^32.
    const uint32_t low = m_loose.GetSize();
    if (m_loose.last_size() > UINT32_MAX) throw CFileException(m_current_name, base::kFileTooLarge);
    return low;
  }
  const ArchiveIndexEntry* e = current_entry();
  if (!e) throw CFileException(m_current_name, kNoSize);
  return IsCompressed() ? e->decoded_size : e->stored_size;
}

bool CArchiveFile::Read(void* buffer) {
  if (!buffer) return false;
  if (m_loose.is_open()) {
    // The whole file from its first byte, so a second read gives the same bytes.
    const uint32_t size = m_loose.GetSize();
    if (!m_loose.Seek(0, SeekMethod::kBegin) || !read_exact(m_loose, buffer, size)) {
      throw CFileException(m_current_name, kReadFailed);
    }
    return true;
  }
  if (!IsArchiveOpen()) return true;
  const ArchiveIndexEntry* e = current_entry();
  // Each read starts at the entry's first byte, whatever was read before.
  if (!e || !seek_to_current()) throw CFileException(m_current_name, kReadFailed);
  if (!IsCompressed()) {
    if (!read_exact(*this, buffer, e->stored_size))
      throw CFileException(m_current_name, kReadFailed);
    return true;
  }
  m_scratch.resize(e->stored_size);
  if (!read_exact(*this, m_scratch.data(), e->stored_size)) {
    throw CFileException(m_current_name, kReadFailed);
  }
  const size_t produced = DecompressLzss(m_scratch.data(), m_scratch.size(),
                                         static_cast<uint8_t*>(buffer), e->decoded_size);
  // A stream that ends before the decoded size is damaged.
  if (produced != e->decoded_size) throw CFileException(m_current_name, kReadFailed);
  return true;
}

uint32_t CArchiveFile::GetPosition() {
  if (m_loose.is_open()) return m_loose.GetPosition();
  if (!current_entry()) throw CFileException(m_current_name, kNoPosition);
  return CFile::GetPosition();
}

uint32_t CArchiveFile::GetEntryOffset() {
  if (m_loose.is_open()) return 0;
  const ArchiveIndexEntry* e = current_entry();
  if (!e) throw CFileException(m_current_name, kNoPosition);
  return e->offset;
}

std::unique_ptr<CFile> CArchiveFile::GetHandle() {
  // DuplicateHandle opens the file anew rather than sharing a descriptor, so the
  // stream's position is its own; it starts at the entry's first byte.
  FileHandle fd = kNullFileHandle;
  uint32_t start = 0;
  if (m_loose.is_open()) {
    fd = m_loose.DuplicateHandle();
  } else {
    const ArchiveIndexEntry* e = current_entry();
    if (!e) throw CFileException(m_current_name, kNoHandle);
    fd = DuplicateHandle();
    start = e->offset;
  }
  if (fd == kNullFileHandle) return nullptr;
  auto handle = std::make_unique<CFile>();
  handle->Attach(fd);
  if (!handle->Seek(start, SeekMethod::kBegin)) return nullptr;
  return handle;
}
