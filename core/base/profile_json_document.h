#pragma once
// CProfileJsonDocument: one JSON text or file held in memory, RapidJSON's
// parsed document plus the node tree (profile_json.h) whose root is an
// object. Every JSON file of the engine goes through it.
//
// Use: construct, LoadFile (false: the file cannot be read), test HasError
// (a syntax error or a top level that is not an object; GetErrorText says
// which), then read members. The document never shows a message; callers
// word their own.
//
// Saving writes the tree pretty-printed with four-space indentation through a
// temporary file that replaces the old one, so a failed save leaves the old
// file whole; every failure answers false.
//
// Ownership: the document owns its root and every node under it, and the
// parsed values the nodes mirror. Threading: none (main thread).
#include <rapidjson/fwd.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/profile_json.h"
#include "core/base/string_utf8.h"

class CProfileJsonDocument {
 public:
  // An empty document: no error, empty error text, no root.
  CProfileJsonDocument();
  // A document made from JSON TEXT (not a file name), parsed at once.
  explicit CProfileJsonDocument(CStringUTF8 text);
  CProfileJsonDocument(const CProfileJsonDocument&) = delete;
  CProfileJsonDocument& operator=(const CProfileJsonDocument&) = delete;
  // Deletes the root (and every node) before the parsed values.
  ~CProfileJsonDocument();

  // Reads the whole file and parses it (LoadBuffer). False only when the
  // file cannot be opened or read; a text that does not parse answers true
  // with the error flag set.
  bool LoadFile(CStringUTF8 path);
  // Parses file bytes: a UTF-8 byte-order mark is skipped and the text ends
  // at the first zero byte.
  void LoadBuffer(std::string_view bytes);
  // Parses strict JSON (no comments, no trailing commas, no NaN) and builds
  // the tree. A syntax error sets the error flag and the text
  // "JSON 構文エラー\ncode:<name>\noffset:<byte offset>" and leaves no root; a
  // top level that is not an object sets the flag and
  // "ParseError no Object in the Document" and leaves an empty root object.
  void Parse(CStringUTF8 text);

  // The root's member of that name, or null (also when there is no root).
  IProfileJson* GetMember(CStringUTF8 name);
  // The root's member of that name, or a new member of that kind appended to
  // the root (see IProfileJson::GetOrAddMember); null when there is no root.
  IProfileJson* GetOrAddMember(CStringUTF8 name, JsonNodeKind kind);

  bool HasError() const { return m_error != 0; }
  CStringUTF8 GetErrorText() const { return m_error_text; }

  // The root object; null before a parse and after a syntax error.
  IProfileJsonObject* GetRoot() { return m_root.get(); }
  const IProfileJsonObject* GetRoot() const { return m_root.get(); }
  // Replaces the root (the old tree is deleted); the error state is kept.
  void SetRoot(std::unique_ptr<IProfileJsonObject> root);

  // The pretty-printed text a save writes; nothing when there is no root.
  std::optional<std::string> ToText() const;
  // Writes ToText() to the path atomically. False when there is no root or
  // when the file cannot be written completely (the old file then stays).
  bool SaveFile(CStringUTF8 path) const;

  // The name of a RapidJSON parse error code, as error texts show it.
  static const char* GetParseErrorName(int32_t code);
  // Nesting deeper than this is refused as a syntax error (code 16, at the
  // offset of the bracket that goes too deep), so hostile files cannot
  // exhaust the stack of the parser or of the tree code.
  static constexpr int32_t kMaxDepth = 512;
  // A file larger than this is not read (LoadFile answers false).
  static constexpr uint64_t kMaxFileSize = uint64_t{256} << 20;

 private:
  void Reset();
  void FormatParseError(int32_t code, size_t offset);

  uint8_t m_error = 0;
  CStringUTF8 m_error_text;
  std::unique_ptr<rapidjson::Document> m_parsed;
  std::unique_ptr<IProfileJsonObject> m_root;
};
