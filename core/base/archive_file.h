#pragma once
// CArchiveFile: one data archive of the game (see archive_index.h for its layout) and
// the loose files that override its entries.
//
// A name is looked up first as a loose file under the loose folder (the current folder
// unless set otherwise), resolved case-insensitively with '\' as a separator; absolute
// names and names with ".." parts are never looked up there. Only then is the archive's
// index searched, by file name without folders: Exists exactly, OpenEntry with the
// request upper-cased, matching the key as stored or, failing that, the key upper-cased
// (so entries stored in lower case open too).
//
// In a compressed archive every entry is LZSS (lzss.h) and is decoded by Read.
// Damage (an index entry or size running past the index or the file, a decoded size no
// stored stream could produce, a short read) throws CFileException: nothing reads or
// writes outside its buffers.
//
// Threading: one object is used by one thread at a time. Read decodes through a
// scratch buffer of this object, so two archives may be read on two threads. A worker
// thread that streams an entry uses its own stream from GetHandle, whose position is
// its own: the owner may open other entries meanwhile.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/base/archive_index.h"
#include "core/base/file.h"
#include "core/base/string_utf8.h"

class CArchiveFile : public CFile {
 public:
  // Flag values.
  static constexpr uint32_t kCompressed = 1;
  static constexpr uint32_t kOpen = 2;

  // Leaves everything empty; OpenArchive comes later.
  CArchiveFile();
  // A game archive named by the settings: with open true, the path is expanded and
  // confined to the game folder (ExpandGameFilePath), then OpenArchive runs; a path
  // that would leave the game folder throws CFileException(path, not found).
  CArchiveFile(CStringUTF8 path, bool compressed, bool open);
  ~CArchiveFile();
  CArchiveFile(const CArchiveFile&) = delete;
  CArchiveFile& operator=(const CArchiveFile&) = delete;

  // Opens the archive and loads its index. With open false nothing happens and only
  // loose files are served. An archive whose index size is 0 opens but finds nothing.
  // Answers true; a missing file or a damaged index throws CFileException(path, ...),
  // and then the object is left as it was. A relative path is taken from the current
  // folder (letter case ignored where the name as written does not exist).
  bool OpenArchive(CStringUTF8 path, bool compressed, bool open);

  // True when the name is a loose file, or (archive open) exactly an index key.
  bool Exists(CStringUTF8 name);
  // Makes the upper-cased name the current entry: true when it is a loose file or an
  // archive entry.
  bool OpenEntry(CStringUTF8 name);
  // The file slot of opening: on an archive it opens an entry (OpenEntry).
  bool OpenRead(CStringUTF8 name) override { return OpenEntry(std::move(name)); }
  // Closes the loose file when one is open; the archive stays open. True.
  bool Close() override;
  // The bytes Read delivers for the current entry (the decoded size in a compressed
  // archive). Throws when there is no current entry.
  uint32_t GetSize() override;
  // Fills `buffer`, which holds GetSize() bytes, with the whole current entry; false
  // only for a null buffer; true without reading when no archive is open.
  bool Read(void* buffer);
  using CFile::Read;
  // The loose file's position, or the archive file's (not relative to the entry).
  uint32_t GetPosition() override;
  // A new stream of its own (its position is independent of this object's) on the
  // loose file or the archive, at the current entry's first byte; null when it cannot
  // be opened. It may go to another thread and closes itself. The stored bytes are
  // served as they are (LZSS in a compressed archive).
  std::unique_ptr<CFile> GetHandle();

  // The current entry's data offset in the archive file (0 for a loose file), for
  // readers that stream an entry through GetHandle. Throws like GetPosition.
  uint32_t GetEntryOffset();

  // Where loose files are looked up; std::nullopt turns loose files off (the archive
  // tool reads archives only). Takes effect for the next lookup.
  void SetLooseFolder(std::optional<std::string> folder);

  bool IsArchiveOpen() const { return (m_flags & kOpen) != 0; }
  bool IsCompressed() const { return (m_flags & kCompressed) != 0; }
  const CStringUTF8& GetArchivePath() const { return m_archive_path; }
  // Every index entry in index order, also those hidden by an earlier entry of the
  // same file name (for tools); OpenEntryAt makes one the current entry.
  size_t GetEntryCount() const { return m_entries.size(); }
  const ArchiveIndexEntry& GetEntry(size_t i) const { return m_entries.at(i); }
  bool OpenEntryAt(size_t i);

 private:
  struct KeyLess {
    bool operator()(const CStringUTF8& a, const CStringUTF8& b) const {
      return CStringBase::IsLess(a, b);
    }
  };
  using EntryMap = std::map<CStringUTF8, size_t, KeyLess>;

  std::optional<std::string> resolve_loose(const CStringUTF8& name) const;
  const ArchiveIndexEntry* current_entry() const;
  bool seek_to_current();

  uint32_t m_flags = 0;
  CStringUTF8 m_archive_path;
  CStringUTF8 m_current_name;
  CFile m_loose;
  std::vector<ArchiveIndexEntry> m_entries;
  EntryMap m_map;  // key -> index into m_entries; the first entry of a key stays
  // The same keys upper-cased: OpenEntry upper-cases its request, so without these an
  // entry stored with lower-case letters could never be opened.
  EntryMap m_upper_map;
  std::optional<size_t> m_current;
  std::optional<std::string> m_loose_folder = std::string(".");
  std::vector<uint8_t> m_scratch;  // stored bytes of a compressed entry; only grows
};

namespace base {

// The index key of a stored name: code page 932 to UTF-8, then the file-name part.
CStringUTF8 archive_entry_key(const std::string& cp932_name);

}  // namespace base
