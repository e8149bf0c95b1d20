#pragma once
// Compiled scripts ("SCDB" images) and CScript, one running script.
//
// File layout (little-endian header; the code's own operands are big-endian):
//   +0 u32 magic 0x42444353 "SCDB"   +4 u32 local count   +8 u32 reserved
//   +12 u32 label-table offset        +16 u32 code offset  +20 UTF-16LE source name, 0-ended
// The label table is a run of u32 code offsets; its length is not stored, so the
// entries counted are those that fit before the code area (or before the end of
// the file when the table lies after the code).
//
// An image is validated once, by ParseScriptImage (a pure function over bytes):
// the header must be there, both offsets inside the file, the local count
// plausible and, for an "SCDB" image, the source name terminated inside the
// image. A wrong magic is no error (the name is then not read). After that no
// read leaves the image: a fetch past the end of the code answers 0 (the end
// instruction) and a label outside the table is refused.
//
// The image is shared (std::shared_ptr) by the script, its attached copies, the
// nested "Attach Script" code cut out of it and the choice entries that point into
// it, so none of them can outlive the bytes it runs.
//
// Kinds decide who deletes a script when the document pops it: 0 plain (deleted),
// 1 ".lib", 2 ".package", 3 ".anime", 4 ".thread" (kept by the plug-in registry),
// 5 nested "Attach Script" (its creator deletes it), 6 attached copy (deleted).
//
// Threading: main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/base/limits.h"
#include "core/base/string_utf8.h"
#include "script/script_value.h"

namespace script {

constexpr uint32_t kScdbMagic = 0x42444353;
constexpr size_t kScdbHeaderSize = 20;
// More locals than this is refused at load (each costs a value, and every
// call of the script has its own).
constexpr uint32_t kMaxScriptLocals = base::kMaxScriptLocals;

enum ScriptKind : int32_t {
  kScriptPlain = 0,
  kScriptLibrary = 1,
  kScriptPackage = 2,
  kScriptUserAnime = 3,
  kScriptTask = 4,
  kScriptNested = 5,
  kScriptAttached = 6,
};

// A validated compiled-script file.
struct ScriptImage {
  std::vector<uint8_t> bytes;  // the whole file
  bool has_magic = false;
  uint32_t local_count = 0;
  uint32_t label_offset = 0;
  uint32_t label_count = 0;
  uint32_t code_offset = 0;
  std::string source_name;  // UTF-8; empty when the magic differs

  uint32_t code_size() const { return static_cast<uint32_t>(bytes.size()) - code_offset; }
  // Label entry i; false when i is outside the table.
  bool label(uint32_t i, uint32_t& code_position) const;
};

// Parses and validates a file image. On refusal answers null and, when `error`
// is given, says why (English, for logs and tests; callers show their own text).
std::shared_ptr<const ScriptImage> ParseScriptImage(std::vector<uint8_t> bytes,
                                                    std::string* error = nullptr);

// A place in a script image's code: the image and an offset from the start of
// the file. Kept by choice entries and handed to nested code runs.
struct CodeAddress {
  std::shared_ptr<const ScriptImage> image;
  uint32_t offset = 0;  // file offset; at or past the end means "no code" (ends at once)
  bool valid() const { return image != nullptr; }
};

}  // namespace script

class CArchiveFile;

class CScript {
 public:
  explicit CScript(int32_t kind);
  ~CScript();
  CScript(const CScript&) = delete;
  CScript& operator=(const CScript&) = delete;

  // Number of CScript objects alive in the process.
  static int32_t GetLiveCount();

  // Makes this script run `image` from its start under `file_name`: IP 0, the
  // image's label table and code, locals resized to the image's count (new ones
  // integer 0). Throws nothing.
  void LoadImage(const CStringUTF8& file_name, std::shared_ptr<const script::ScriptImage> image);
  // Parses `bytes` and loads them; throws CFileException(file name, message)
  // when the image is refused.
  void LoadFromMemory(const CStringUTF8& file_name, std::vector<uint8_t> bytes);
  // Reads the named entry of the shared script archive (a loose file first) and
  // loads it. A missing entry, or no archive at all, throws
  // CFileException(file name, "ファイルが見つかりません"); a damaged image throws
  // as LoadFromMemory does.
  void Load(const CStringUTF8& file_name);

  // The process-wide script archive: created by the first CreateArchive (later
  // calls do nothing while it exists), deleted when the last CScript is destroyed.
  // The constructor's CFileException (archive missing or damaged) passes through.
  static void CreateArchive(const CStringUTF8& archive_path, bool compressed, bool open);
  // Null while there is none.
  static CArchiveFile* GetSharedArchive();

  // Kind-5 code named "Attach Script" whose code starts at `address`, IP 0, with
  // no locals and no labels (its jump targets count from its own start).
  static std::unique_ptr<CScript> MakeNested(const script::CodeAddress& address);

  // The code byte at IP (0 past the end of the code), then IP += n.
  uint8_t Fetch(uint32_t n) {
    const uint8_t b = m_ip < m_code_size ? m_code[m_ip] : 0;
    m_ip += n;
    return b;
  }
  CStringUTF8 GetName() const { return m_name; }
  const CStringUTF8& GetNameRef() const { return m_name; }
  void SetName(const CStringUTF8& name) { m_name = name; }
  int32_t GetKind() const { return m_kind; }
  uint32_t& GetIPRef() { return m_ip; }
  uint32_t GetIP() const { return m_ip; }
  // IP := label entry i. A label outside the table answers false and moves IP
  // past the end of the code, so the script ends at its next instruction.
  bool JumpToLabel(uint32_t i);
  // The address of the next code byte.
  script::CodeAddress GetCodePointer() const;
  // Makes `target` run this script's code: kind 6, this script's source name as
  // its name, the same image, labels, IP and result; its locals become references
  // to this script's locals.
  void Attach(CScript& target) const;

  int32_t GetResult() const { return m_result; }
  void SetResult(int32_t result) { m_result = result; }
  const CStringUTF8& GetSourceName() const { return m_source_name; }
  script::ValueBank& GetLocals() { return m_locals; }
  const std::shared_ptr<const script::ScriptImage>& GetImage() const { return m_image; }
  uint32_t GetCodeSize() const { return m_code_size; }

 private:
  int32_t m_kind;
  CStringUTF8 m_name;
  std::shared_ptr<const script::ScriptImage> m_image;
  script::ValueBank m_locals;
  const uint8_t* m_code = nullptr;  // into m_image->bytes
  uint32_t m_code_begin = 0;        // file offset of m_code
  uint32_t m_code_size = 0;
  uint32_t m_label_offset = 0;
  uint32_t m_label_count = 0;
  uint32_t m_ip = 0;
  int32_t m_result = 0;
  CStringUTF8 m_source_name;
};
