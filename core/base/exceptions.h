#pragma once
// The thrown types of the engine. Each carries its text as a CStringUTF8, and
// utf8_text() gives what the run loop shows for it.
//
// - CString: a bare message. A module that catches one adds the script trace
//   and rethrows it as a CExecException.
// - CExecException: an engine or script error; shown by the run loop, which
//   then ends the game.
// - CFileException: a file name and a message; shown as "name\nmessage".
// - tagDirect3DException: a failing 32-bit result code of the display device
//   and its text.
// - CSoftResetException: one int code; ends the run loop and is never shown.
//
// These do not derive from std::exception on purpose: the engine's catch sites
// tell them apart by type, and a catch of std::exception (the run loop's last
// resort) must not swallow them first.
#include <cstdint>
#include <string>

#include "core/base/string_utf8.h"

class CString : public CStringUTF8 {
 public:
  using CStringUTF8::CStringUTF8;
  CString() = default;
  CString(const CStringUTF8& text) : CStringUTF8(text) {}  // NOLINT: implicit by design

  std::string utf8_text() const { return str(); }
};

class CExecException : public CStringUTF8 {
 public:
  using CStringUTF8::CStringUTF8;
  CExecException() = default;
  // Copies take the source's text only (through GetString), with fresh caches.
  CExecException(const CExecException& other) : CStringUTF8(other.GetString()) {}
  CExecException& operator=(const CExecException& other) {
    if (this != &other) Assign(other.GetString());
    return *this;
  }
  CExecException(const CStringUTF8& text) : CStringUTF8(text.GetString()) {}  // NOLINT

  std::string utf8_text() const { return str(); }
};

class CFileException {
 public:
  CFileException(CStringUTF8 file_name, CStringUTF8 message)
      : m_file_name(std::move(file_name)), m_message(std::move(message)) {}

  const CStringUTF8& GetFileName() const { return m_file_name; }
  const CStringUTF8& GetMessage() const { return m_message; }
  // The run loop's form: the file name, a line break, the message.
  std::string utf8_text() const;

 private:
  CStringUTF8 m_file_name;
  CStringUTF8 m_message;
};

struct tagDirect3DException {
  tagDirect3DException(int32_t result, CStringUTF8 message)
      : hr(result), text(std::move(message)) {}

  int32_t GetResult() const { return hr; }
  const CStringUTF8& GetText() const { return text; }
  std::string utf8_text() const { return text.str(); }

  int32_t hr;        // HRESULT-like code; negative means failure
  CStringUTF8 text;  // what the code means, for the player
};

class CSoftResetException {
 public:
  explicit CSoftResetException(int32_t code = 0) : m_code(code) {}

  int32_t GetCode() const { return m_code; }
  // Never shown; empty.
  std::string utf8_text() const { return std::string(); }

 private:
  int32_t m_code;
};
