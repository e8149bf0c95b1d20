#include "core/base/profile_json_document.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/base/file.h"
#include "core/base/json_rapidjson.h"

namespace {

constexpr const char* kNoObjectText = "ParseError no Object in the Document";

// The offset of the first '[' or '{' (outside strings) that opens a level
// deeper than `max_depth`, or npos. Strings are skipped with their escapes,
// so brackets inside names and texts do not count.
size_t find_too_deep(std::string_view text, int32_t max_depth) {
  int32_t depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > max_depth) return i;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return std::string_view::npos;
}

// Parses the bytes exactly as they stand. RapidJSON's own length-taking Parse
// reads through an encoded stream that swallows any prefix of a byte-order
// mark (EF, EF BB, a second EF BB BF): the caller has already skipped the one
// full mark a file may have, so anything else left there is a syntax error.
void parse_exact(rapidjson::Document& parsed, const char* data, size_t size) {
  rapidjson::MemoryStream stream(data, size);
  parsed.ParseStream<rapidjson::kParseDefaultFlags, rapidjson::UTF8<>>(stream);
}

}  // namespace

CProfileJsonDocument::CProfileJsonDocument() = default;

CProfileJsonDocument::CProfileJsonDocument(CStringUTF8 text) { Parse(std::move(text)); }

CProfileJsonDocument::~CProfileJsonDocument() {
  // The nodes point into the parsed values: the tree goes first.
  m_root.reset();
  m_parsed.reset();
}

void CProfileJsonDocument::Reset() {
  m_root.reset();
  m_parsed.reset();
  m_error = 0;
  m_error_text.Clear();
}

const char* CProfileJsonDocument::GetParseErrorName(int32_t code) {
  // The names stand as the error texts have always shown them, with their
  // mixed prefixes.
  static const char* const kNames[] = {
      "ParseErrorNone",
      "",
      "ParseErrorDocumentRootNotSingular",
      "ParseErrorValueInvalid",
      "kParseErrorObjectMissName",
      "kParseErrorObjectMissColon",
      "ParseErrorObjectMissCommaOrCurlyBracket",
      "ParseErrorArrayMissCommaOrSquareBracket",
      "ParseErrorStringUnicodeEscapeInvalidHex",
      "ParseErrorStringUnicodeSurrogateInvalid",
      "ParseErrorStringEscapeInvalid",
      "ParseErrorStringMissQuotationMark",
      "ParseErrorStringInvalidEncoding",
      "ParseErrorNumberTooBig",
      "ParseErrorNumberMissFraction",
      "ParseErrorNumberMissExponent",
      "ParseErrorTermination",
      "ParseErrorUnspecificSyntaxError",
  };
  if (code < 0 || static_cast<size_t>(code) >= std::size(kNames)) return "";
  return kNames[code];
}

void CProfileJsonDocument::FormatParseError(int32_t code, size_t offset) {
  m_error = 1;
  m_error_text = FormatString("JSON 構文エラー\ncode:%s\noffset:%d", GetParseErrorName(code),
                              static_cast<int32_t>(offset));
}

void CProfileJsonDocument::LoadBuffer(std::string_view bytes) {
  if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
      static_cast<unsigned char>(bytes[1]) == 0xBB &&
      static_cast<unsigned char>(bytes[2]) == 0xBF) {
    bytes.remove_prefix(3);
  }
  const size_t zero = bytes.find('\0');
  if (zero != std::string_view::npos) bytes = bytes.substr(0, zero);
  Parse(CStringUTF8(bytes));
}

void CProfileJsonDocument::Parse(CStringUTF8 text) {
  Reset();
  std::string_view view = text.view();
  const size_t zero = view.find('\0');
  if (zero != std::string_view::npos) view = view.substr(0, zero);

  auto parsed = std::make_unique<rapidjson::Document>();
  const size_t too_deep = find_too_deep(view, kMaxDepth);
  if (too_deep != std::string_view::npos) {
    // Parse only what comes before the bracket that goes too deep: a syntax
    // error there is reported as such, otherwise the nesting is refused.
    parse_exact(*parsed, view.data(), too_deep);
    if (parsed->HasParseError() && parsed->GetErrorOffset() < too_deep) {
      FormatParseError(static_cast<int32_t>(parsed->GetParseError()), parsed->GetErrorOffset());
    } else {
      FormatParseError(static_cast<int32_t>(rapidjson::kParseErrorTermination), too_deep);
    }
    return;
  }

  parse_exact(*parsed, view.data(), view.size());
  if (parsed->HasParseError()) {
    FormatParseError(static_cast<int32_t>(parsed->GetParseError()), parsed->GetErrorOffset());
    return;
  }
  m_parsed = std::move(parsed);
  if (!m_parsed->IsObject()) {
    m_error = 1;
    m_error_text = kNoObjectText;
    m_root = std::make_unique<IProfileJsonObject>();
    return;
  }
  m_root = std::make_unique<IProfileJsonObject>(m_parsed.get(), CStringUTF8());
  m_root->Read();
}

IProfileJson* CProfileJsonDocument::GetMember(CStringUTF8 name) {
  return m_root ? m_root->GetMember(std::move(name)) : nullptr;
}

IProfileJson* CProfileJsonDocument::GetOrAddMember(CStringUTF8 name, JsonNodeKind kind) {
  return m_root ? m_root->GetOrAddMember(std::move(name), kind) : nullptr;
}

void CProfileJsonDocument::SetRoot(std::unique_ptr<IProfileJsonObject> root) {
  m_root = std::move(root);
}

std::optional<std::string> CProfileJsonDocument::ToText() const {
  if (!m_root) return std::nullopt;
  rapidjson::StringBuffer buffer(nullptr, 256);
  JsonWriter writer(buffer);
  writer.SetIndent(' ', 4);
  m_root->Write(writer);
  return std::string(buffer.GetString(), buffer.GetSize());
}

bool CProfileJsonDocument::LoadFile(CStringUTF8 path) {
  CFile file;
  if (!file.OpenRead(path)) return false;
  file.GetSize();
  const uint64_t size = file.last_size();
  // JSON files of a game are small; a file this large is damaged, and is
  // treated as unreadable rather than allocated.
  if (size > kMaxFileSize) return false;
  std::string bytes(static_cast<size_t>(size), '\0');
  size_t done = 0;
  while (done < bytes.size()) {
    const uint32_t chunk = static_cast<uint32_t>(std::min<size_t>(bytes.size() - done, 1u << 24));
    if (!file.Read(bytes.data() + done, chunk)) return false;
    if (file.last_count() == 0) break;  // the file got shorter meanwhile
    done += file.last_count();
  }
  bytes.resize(done);
  file.Close();
  LoadBuffer(bytes);
  return true;
}

bool CProfileJsonDocument::SaveFile(CStringUTF8 path) const {
  const std::optional<std::string> text = ToText();
  if (!text) return false;
  return base::write_file_atomic(path, std::string_view(*text));
}
