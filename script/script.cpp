/*
 * Turns compiled script files into checked, shared images and keeps a running position over them.
 * Load takes an entry from the process-wide archive, LoadFromMemory has ParseScriptImage check the
 * bytes, and LoadImage points the script at the result, so later label reads and code fetches rest
 * on bounds proved once. Nested and attached scripts share that image instead of parsing it again.
 * A count of live scripts ties the archive's life to theirs: CreateArchive has to run before Load,
 * and the archive goes when the count falls to zero.
 */
#include "script/script.h"

#include <algorithm>
#include <atomic>

#include "core/base/archive_file.h"
#include "core/base/exceptions.h"
#include "core/base/limits.h"
#include "core/base/unicode_utf8.h"
#include "script/byte_io.h"
#include "script/script_vm.h"

namespace script {
namespace {

// True when every instruction of the code area has its operands inside it.
// The code is read straight through: embedded code (text escape 1, choice
// captions) lies inline and is itself made of instructions. A jump or choice
// operand cut by the end of the file would otherwise read as 0 and loop.
bool CodeOperandsComplete(const std::vector<uint8_t>& bytes, size_t begin) {
  const size_t end = bytes.size();
  size_t at = begin;
  while (at < end) {
    const uint8_t opcode = bytes[at++];
    size_t operand = 0;
    switch (opcode) {
      case op::kJumpIfZero:
      case op::kJump:
      case op::kChoice:
      case op::kPushInt:
        operand = 4;
        break;
      case op::kMarker:
        operand = 8;
        break;
      case op::kEscape:
        operand = 1;
        break;
      case op::kText:
      case op::kPushText: {
        const auto zero = std::find(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end(),
                                    uint8_t{0});
        if (zero == bytes.end()) return false;
        // The scan goes on behind the terminating zero, so text bytes are not taken for opcodes.
        at = static_cast<size_t>(zero - bytes.begin()) + 1;
        continue;
      }
      default:
        break;
    }
    // `at` is at most `end` here, so the subtraction cannot wrap. A jump with 3 bytes left is
    // refused (4 > 3); with exactly 4 left it passes and the loop ends.
    if (operand > end - at) return false;
    at += operand;
  }
  return true;
}

}  // namespace

bool ScriptImage::label(uint32_t i, uint32_t& code_position) const {
  if (i >= label_count) return false;
  // i < label_count proves that four bytes are there, since the count was rounded down. With the
  // table at 20, entry 2 is read from bytes 28 to 31, lowest byte first.
  const size_t at = static_cast<size_t>(label_offset) + static_cast<size_t>(i) * 4;
  code_position = static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8) |
                  (static_cast<uint32_t>(bytes[at + 2]) << 16) |
                  (static_cast<uint32_t>(bytes[at + 3]) << 24);
  return true;
}

std::shared_ptr<const ScriptImage> ParseScriptImage(std::vector<uint8_t> bytes,
                                                    std::string* error) {
  auto fail = [&](const char* why) -> std::shared_ptr<const ScriptImage> {
    if (error) *error = why;
    return nullptr;
  };
  // The five header reads below go unchecked because this test has secured their 20 bytes.
  if (bytes.size() < kScdbHeaderSize) return fail("file shorter than the header");
  if (bytes.size() > 0xFFFFFFFFu) return fail("file larger than 4 GiB");
  auto image = std::make_shared<ScriptImage>();
  ByteReader r(bytes.data(), bytes.size());
  uint32_t magic = 0;
  uint32_t reserved = 0;
  r.read_u32(magic);
  r.read_u32(image->local_count);
  r.read_u32(reserved);
  r.read_u32(image->label_offset);
  r.read_u32(image->code_offset);
  const uint64_t size = bytes.size();
  if (image->label_offset > size) return fail("label table offset past the end of the file");
  // An offset equal to the size is accepted and means empty code; a larger one would make
  // code_size() wrap to a huge length.
  if (image->code_offset > size) return fail("code offset past the end of the file");
  if (image->local_count > kMaxScriptLocals) return fail("too many locals");
  if (!CodeOperandsComplete(bytes, image->code_offset)) {
    return fail("an operand is cut by the end of the code");
  }
  // Labels run up to the code area when it follows them, else to the end of the file.
  const uint64_t label_end = image->code_offset >= image->label_offset ? image->code_offset : size;
  // Leftover bytes that do not fill an entry are dropped: a table at 40 with code at 54 has 14 / 4
  // = 3 labels.
  image->label_count = static_cast<uint32_t>((label_end - image->label_offset) / 4);
  image->has_magic = magic == kScdbMagic;
  if (image->has_magic) {
    std::u16string name;
    size_t pos = kScdbHeaderSize;
    bool terminated = false;
    // The `pos + 1` bound keeps a lone last byte from being read as half of a UTF-16 unit.
    while (pos + 1 < bytes.size()) {
      const char16_t unit = static_cast<char16_t>(bytes[pos] | (bytes[pos + 1] << 8));
      pos += 2;
      if (unit == 0) {
        terminated = true;
        break;
      }
      name.push_back(unit);
    }
    if (!terminated) return fail("source name not terminated inside the file");
    image->source_name = base::utf16_to_utf8(name);
  }
  // Moved last, as the checks above still read `bytes`.
  image->bytes = std::move(bytes);
  return image;
}

}  // namespace script

namespace {
// Scripts live on the main thread only; the count is atomic only so that a
// stray destruction elsewhere cannot tear it.
std::atomic<int32_t> g_live_scripts{0};
std::unique_ptr<CArchiveFile>& SharedArchive() {
  static std::unique_ptr<CArchiveFile> archive;
  return archive;
}
}  // namespace

CScript::CScript(int32_t kind) : m_kind(kind) { ++g_live_scripts; }

CScript::~CScript() {
  // A pointer obtained from GetSharedArchive dies here with the last script; a later CreateArchive
  // can then open an archive again.
  if (--g_live_scripts == 0) SharedArchive().reset();
}

void CScript::CreateArchive(const CStringUTF8& archive_path, bool compressed, bool open) {
  if (SharedArchive()) return;
  // If the constructor throws, the shared pointer stays empty and a later call can try again.
  SharedArchive() = std::make_unique<CArchiveFile>(archive_path, compressed, open);
}

CArchiveFile* CScript::GetSharedArchive() { return SharedArchive().get(); }

void CScript::Load(const CStringUTF8& file_name) {
  CArchiveFile* archive = SharedArchive().get();
  if (archive == nullptr || !archive->OpenEntry(file_name)) {
    throw CFileException(file_name, CStringUTF8("ファイルが見つかりません"));
  }
  const uint32_t size = archive->GetSize();
  // Tested before the buffer is allocated, so an oversized entry costs no memory. The entry is
  // closed ahead of both throws below, because later loads use the same archive object.
  if (size > base::kMaxWholeFileBytes) {
    archive->Close();
    throw CFileException(file_name, CStringUTF8(base::kFileTooLarge));
  }
  std::vector<uint8_t> bytes(size, 0);
  // An empty entry skips the read and is then refused by the parser as shorter than the header.
  const bool ok = bytes.empty() || archive->Read(bytes.data());
  archive->Close();
  if (!ok) throw CFileException(file_name, CStringUTF8("ファイルが見つかりません"));
  LoadFromMemory(file_name, std::move(bytes));
}

int32_t CScript::GetLiveCount() { return g_live_scripts.load(); }

// `image` must not be null. m_image takes its share first: m_code is a bare pointer into those
// bytes and is valid only while the share is held.
void CScript::LoadImage(const CStringUTF8& file_name,
                        std::shared_ptr<const script::ScriptImage> image) {
  m_image = std::move(image);
  m_name = file_name;
  if (m_image->has_magic) m_source_name = CStringUTF8(m_image->source_name);
  m_ip = 0;
  m_code_begin = m_image->code_offset;
  m_code = m_image->bytes.data() + m_code_begin;
  m_code_size = m_image->code_size();
  m_label_offset = m_image->label_offset;
  m_label_count = m_image->label_count;
  m_locals.resize(m_image->local_count);
}

void CScript::LoadFromMemory(const CStringUTF8& file_name, std::vector<uint8_t> bytes) {
  std::string why;
  // Parsing ends before a member is changed, so a refused image leaves the script as it was.
  auto image = script::ParseScriptImage(std::move(bytes), &why);
  if (!image) {
    throw CFileException(file_name, CStringUTF8("スクリプトファイルが壊れています"));
  }
  LoadImage(file_name, std::move(image));
}

std::unique_ptr<CScript> CScript::MakeNested(const script::CodeAddress& address) {
  auto nested = std::make_unique<CScript>(script::kScriptNested);
  nested->m_name = CStringUTF8("Attach Script");
  if (address.image) {
    const uint32_t size = static_cast<uint32_t>(address.image->bytes.size());
    nested->m_image = address.image;
    // An address past the end is pulled back to it, which gives code size 0; the first Fetch then
    // answers 0, the end instruction.
    nested->m_code_begin = address.offset < size ? address.offset : size;
    nested->m_code = address.image->bytes.data() + nested->m_code_begin;
    nested->m_code_size = size - nested->m_code_begin;
  }
  return nested;
}

bool CScript::JumpToLabel(uint32_t i) {
  uint32_t position = 0;
  // The m_label_count test is for nested code: its image may hold labels but the script itself has
  // none, so a label jump ends it.
  if (!m_image || !m_image->label(i, position) || m_label_count == 0) {
    m_ip = m_code_size;
    return false;
  }
  m_ip = position;
  return true;
}

script::CodeAddress CScript::GetCodePointer() const {
  script::CodeAddress address;
  address.image = m_image;
  // IP may stand past the code, since Fetch adds without a limit. The 64-bit sum cannot wrap, and
  // the result is held to the end: code at 100, size 50 and IP 60 give offset 150.
  const uint64_t at = static_cast<uint64_t>(m_code_begin) + m_ip;
  const uint64_t end = static_cast<uint64_t>(m_code_begin) + m_code_size;
  address.offset = static_cast<uint32_t>(at < end ? at : end);
  return address;
}

void CScript::Attach(CScript& target) const {
  target.m_kind = script::kScriptAttached;
  target.m_name = m_source_name;
  target.m_source_name = m_source_name;
  target.m_image = m_image;
  target.m_code = m_code;
  target.m_code_begin = m_code_begin;
  target.m_code_size = m_code_size;
  target.m_label_offset = m_label_offset;
  target.m_label_count = m_label_count;
  // The target starts where this script stands now; afterwards the two positions move
  // independently.
  target.m_ip = m_ip;
  target.m_result = m_result;
  target.m_locals.resize(m_locals.size());
  for (size_t i = 0; i < m_locals.size(); ++i) {
    // References hold this script's bank only weakly, so the script has to outlive the target's
    // use of its locals. Assigning to the target's local 2 changes local 2 here.
    target.m_locals[i].SetReference(m_locals, static_cast<uint32_t>(i));
  }
}
