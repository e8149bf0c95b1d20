#pragma once
// CStringUTF8: the one string type of the engine. UTF-8 bytes in a narrow
// buffer (taken as they are, never converted on the way in), a UTF-16 view made
// on demand, a character index built on demand so callers can address
// characters rather than bytes, and a display width in which East Asian wide
// characters (classes F, W and A) count two columns.
//
// Offsets and lengths are bytes unless a name says characters. Comparison,
// ordering and hashing are byte-wise and case-sensitive (bytes compared as
// unsigned), so strings key std::map and std::unordered_map directly.
//
// Threading: none. GetLength, GetWidth, GetByteOffset, GetCharAt, GetCharCount
// and GetWideString fill caches inside the object, so even reading one string
// from two threads at once is not allowed.
#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/base/codepage.h"
#include "core/base/safe_format.h"
#include "core/base/unicode_utf8.h"

class CStringBase {
 public:
  CStringBase() = default;
  CStringBase(const CStringBase&) = default;
  CStringBase(CStringBase&&) noexcept = default;
  CStringBase& operator=(const CStringBase&) = default;
  CStringBase& operator=(CStringBase&&) noexcept = default;
  virtual ~CStringBase() = default;

  // Empties the character index and sets count and width to "not counted".
  virtual void InvalidateCharIndex();
  // The format applied to the typed slots (see safe_format.h); the object is
  // not changed. A format that cannot be served (a missing argument, a slot of
  // the wrong type, %n, a result over the output limit) yields the format's
  // own text unexpanded, so a faulty message still reads as a message.
  virtual std::string FormatV(const char* format, std::span<const base::FormatArg> args) const;
  virtual int32_t AlwaysTrue(int32_t value) const;
  // First occurrence at or after `start` that begins on a character boundary
  // reachable from `start`, or -1. An empty needle answers `start`.
  virtual int32_t FindFrom(std::string needle, int32_t start) const;
  // Replaces (to != 0) or removes (to == 0) single-byte characters equal to
  // `from`; bytes inside multi-byte characters are never touched.
  virtual void ReplaceChar(char from, char to);
  // Replaces every occurrence; the inserted text is never searched again. An
  // empty `from` changes nothing.
  virtual void ReplaceAll(std::string from, std::string to);
  // Replaces `char_count` characters from character `first_char` (the count
  // stops at the end of the text). `first_char` equal to the character count
  // is the end of the text; beyond it throws std::out_of_range.
  virtual void ReplaceAt(int32_t first_char, int32_t char_count, std::string replacement);
  // ASCII case mapping per byte ("C" locale).
  virtual void MakeUpper();
  virtual void MakeLower();
  // Keeps the longest prefix whose display width fits `limit`.
  virtual void TruncateToWidth(uint32_t limit);
  // Byte length of the character that a lead byte starts (-1 in the base).
  virtual int32_t GetCharLength(uint8_t lead) const;
  // 1 when the first character of `text` is wide, 0 when not (-1 in the base).
  virtual int32_t IsWideChar(std::string text) const;
  virtual bool IsEmpty() const;
  virtual std::string GetStdString() const;
  virtual void Clear();
  // Erases up to `count` bytes from `offset`; an offset beyond the length (or
  // negative) throws std::out_of_range("invalid string position").
  virtual void Erase(int32_t offset, int32_t count);
  // Zero-terminated text; valid until the next change.
  virtual const char* GetData() const;
  // The byte at `offset`; the caller keeps the offset inside the text (an
  // offset outside it answers 0 rather than reading outside the buffer).
  virtual char GetByteAt(int32_t offset) const;
  // Character count and display width.
  virtual int32_t GetLength() const;
  virtual int32_t GetWidth() const;
  virtual int32_t GetByteLength() const;
  // First byte offset of the needle, -1 when absent; an empty needle gives 0.
  virtual int32_t Find(const std::string& needle) const;
  virtual int32_t Find(const char* needle) const;
  virtual int32_t FindChar(char c) const;
  // Last byte offset of the needle, -1 when absent or longer than the text; an
  // empty needle gives the byte length.
  virtual int32_t ReverseFind(const std::string& needle) const;
  virtual int32_t ReverseFind(const char* needle) const;
  virtual int32_t ReverseFindChar(char c) const;
  // strtol in the "C" locale, parsed in 64 bits and clamped to the int32 range
  // (0 for an unsupported radix or text without a number).
  virtual int32_t ToInt(int32_t radix = 10) const;
  virtual float ToFloat() const;
  virtual double ToDouble() const;
  // True exactly when the text is the one character '1'.
  virtual bool ToBool() const;
  virtual const char* GetString() const;
  // UTF-16 form, kept in the object until the next call or the object's end.
  virtual const char16_t* GetWideString() const;
  virtual void Assign(std::string text);
  virtual void Assign(const char* text);
  virtual void AssignChar(char c);
  virtual void Append(std::string text);
  virtual void Append(const char* text);
  virtual void AppendChar(char c);
  virtual bool Equals(std::string text) const;
  virtual bool Equals(const char* text) const;
  virtual bool NotEquals(std::string text) const;
  virtual bool NotEquals(const char* text) const;
  // New byte strings; the object is not changed.
  virtual std::string Concat(std::string text) const;
  virtual std::string Concat(const char* text) const;
  virtual std::string ConcatChar(char c) const;
  // The text as UTF-16: the base reads it as code page 932, CStringUTF8 as UTF-8.
  virtual std::u16string ToWide() const;
  // The text in code page 932: the base copies it, CStringUTF8 converts.
  virtual std::string ToAnsi() const;
  // UTF-16 form: empty in the base, ToWide in CStringUTF8.
  virtual std::u16string GetWide() const;
  // UTF-16 to this class's narrow encoding: empty in the base, UTF-8 in CStringUTF8.
  virtual std::string NarrowFromWide(std::u16string wide) const;
  // Called after every change; a hook for derived classes.
  virtual void OnChanged();
  // Byte offset of a character, -1 when there is no such character.
  virtual int32_t GetByteOffset(int32_t char_number) const;
  // The bytes of a character, empty when there is no such character.
  virtual std::string GetCharAt(int32_t char_number) const;
  // (character count, display width), counted on first use and cached.
  virtual std::pair<int32_t, int32_t> GetCharCount() const;

  // Non-virtual helpers shared by every string.
  void Replace(const CStringBase& from, const CStringBase& to);
  bool Equals(const CStringBase& other) const { return m_text == other.m_text; }
  // Byte-wise unsigned order, a prefix first: the key order of string maps.
  static bool IsLess(const CStringBase& a, const CStringBase& b) { return a.m_text < b.m_text; }

  // Interop with the standard library (no copy).
  const std::string& str() const { return m_text; }
  std::string_view view() const { return m_text; }
  const char* c_str() const { return m_text.c_str(); }

 private:
  void Changed();
  void BuildCharIndex() const;

  std::string m_text;
  mutable std::u16string m_wide_cache;
  // Byte offset of every character, built on demand (m_index_built).
  mutable std::vector<int32_t> m_char_index;
  mutable bool m_index_built = false;
  mutable int32_t m_char_count = -1;
  mutable int32_t m_width = -1;
};

class CStringUTF8 : public CStringBase {
 public:
  CStringUTF8() = default;
  CStringUTF8(const CStringUTF8&) = default;
  CStringUTF8(CStringUTF8&&) noexcept = default;
  CStringUTF8& operator=(const CStringUTF8&) = default;
  CStringUTF8& operator=(CStringUTF8&&) noexcept = default;
  ~CStringUTF8() override = default;

  // UTF-8 bytes, taken as they are (a null pointer gives the empty text).
  CStringUTF8(const char* text);       // NOLINT: implicit by design
  CStringUTF8(std::string text);       // NOLINT
  CStringUTF8(std::string_view text);  // NOLINT
  explicit CStringUTF8(char c);        // a one-byte text
  // UTF-16, converted to UTF-8 (up to the first zero unit).
  CStringUTF8(const char16_t* wide);        // NOLINT
  CStringUTF8(std::u16string_view wide);    // NOLINT
  CStringUTF8(const std::u16string& wide);  // NOLINT
  // Any other string object: its text only, with fresh caches.
  CStringUTF8(const CStringBase& other);  // NOLINT

  CStringUTF8& operator=(const char* text);
  CStringUTF8& operator=(std::string text);
  CStringUTF8& operator=(std::string_view text);
  CStringUTF8& operator=(const CStringBase& other);

  int32_t GetCharLength(uint8_t lead) const override;
  int32_t IsWideChar(std::string text) const override;
  std::u16string ToWide() const override;
  std::string ToAnsi() const override;
  std::u16string GetWide() const override;
  std::string NarrowFromWide(std::u16string wide) const override;

  // Sets the object to the formatted text and returns a copy of it.
  template <typename... Args>
  CStringUTF8 Format(const char* format, const Args&... args);
  // Pieces between one-character separators (see the .cpp for the rules).
  std::vector<CStringUTF8> Split(CStringUTF8 separator) const;
  // A character as a new string (empty when there is none).
  CStringUTF8 CharAt(int32_t char_number) const;
  // ReplaceAt with the replacement's text.
  void ReplaceRange(int32_t first_char, int32_t char_count, const CStringUTF8& replacement);
  CStringUTF8 Plus(const char* text) const;
  void AppendString(const CStringBase& other);
  void CopyTo(CStringUTF8& target) const;

  // Convenience for engine code.
  std::u16string to_u16string() const { return ToWide(); }
  CStringUTF8& operator+=(const CStringBase& other);
  CStringUTF8& operator+=(const char* text);
  CStringUTF8& operator+=(std::string_view text);
  CStringUTF8& operator+=(char c);
};

// A new string holding the concatenation.
CStringUTF8 ConcatStrings(const CStringBase& a, const CStringBase& b);
// True when the first character of the text is wide (F, W or A).
bool IsFullWidthChar(CStringUTF8 text);

namespace base {
// The slot for one argument of FormatString: strings of the engine are UTF-8
// slots, enumerations their integer value.
template <typename T>
FormatArg make_format_arg(const T& value) {
  if constexpr (std::is_base_of_v<CStringBase, T>) {
    return FormatArg(value.view());
  } else if constexpr (std::is_enum_v<T>) {
    return FormatArg(static_cast<std::underlying_type_t<T>>(value));
  } else {
    return FormatArg(value);
  }
}
}  // namespace base

// printf-style formatting through the safe formatter (safe_format.h). The
// format is always a literal of the engine; text from outside is passed as an
// argument ("%s"), never as the format.
template <typename... Args>
CStringUTF8 FormatString(const char* format, const Args&... args) {
  const std::array<base::FormatArg, sizeof...(Args)> slots = {base::make_format_arg(args)...};
  CStringUTF8 result;
  return CStringUTF8(result.FormatV(format, std::span<const base::FormatArg>(slots)));
}

template <typename... Args>
CStringUTF8 CStringUTF8::Format(const char* format, const Args&... args) {
  const std::array<base::FormatArg, sizeof...(Args)> slots = {base::make_format_arg(args)...};
  std::string text = FormatV(format, std::span<const base::FormatArg>(slots));
  Assign(std::move(text));
  return *this;
}

// Byte-wise, case-sensitive comparison and order.
inline bool operator==(const CStringBase& a, const CStringBase& b) { return a.str() == b.str(); }
inline bool operator==(const CStringBase& a, const char* b) {
  return a.str() == std::string_view(b ? b : "");
}
inline bool operator==(const CStringBase& a, std::string_view b) { return a.str() == b; }
inline std::strong_ordering operator<=>(const CStringBase& a, const CStringBase& b) {
  return a.str() <=> b.str();
}

CStringUTF8 operator+(const CStringBase& a, const CStringBase& b);
CStringUTF8 operator+(const CStringBase& a, const char* b);
CStringUTF8 operator+(const char* a, const CStringBase& b);
CStringUTF8 operator+(const CStringBase& a, std::string_view b);

template <>
struct std::hash<CStringUTF8> {
  size_t operator()(const CStringUTF8& s) const noexcept {
    return std::hash<std::string_view>()(s.view());
  }
};
