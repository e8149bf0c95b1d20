#include "core/base/string_utf8.h"

#include <locale.h>

#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "core/base/east_asian_width.h"

namespace {

locale_t c_locale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return locale;
}

[[noreturn]] void throw_invalid_position() { throw std::out_of_range("invalid string position"); }

int32_t to_int32(size_t value) {
  return value > static_cast<size_t>(std::numeric_limits<int32_t>::max())
             ? std::numeric_limits<int32_t>::max()
             : static_cast<int32_t>(value);
}

}  // namespace

// ---- CStringBase -------------------------------------------------------------

void CStringBase::InvalidateCharIndex() {
  m_char_index.clear();
  m_index_built = false;
  m_char_count = -1;
  m_width = -1;
}

void CStringBase::Changed() {
  InvalidateCharIndex();
  OnChanged();
}

// The step from one character to the next. The lead byte alone does not
// prove that the bytes it announces are there: a text cut off inside a
// character ("a\xE3") would step past its end, so the step is clamped to the
// bytes that remain, and a class without character lengths steps by bytes.
static size_t char_step(const CStringBase& s, const std::string& text, size_t pos) {
  const size_t remaining = text.size() - pos;
  const int32_t lead = s.GetCharLength(static_cast<uint8_t>(text[pos]));
  const size_t step = lead < 1 ? 1 : static_cast<size_t>(lead);
  return step < remaining ? step : remaining;
}

std::string CStringBase::FormatV(const char* format, std::span<const base::FormatArg> args) const {
  if (format == nullptr) return std::string();
  base::FormatResult result = base::safe_format(format, args);
  if (!result.ok()) return std::string(format);
  // The text ends at its first zero byte, as a C string would (a %c of 0).
  const size_t zero = result.text.find('\0');
  if (zero != std::string::npos) result.text.resize(zero);
  return std::move(result.text);
}

int32_t CStringBase::AlwaysTrue(int32_t) const { return 1; }

int32_t CStringBase::FindFrom(std::string needle, int32_t start) const {
  const size_t length = m_text.size();
  size_t p = start < 0 ? 0 : static_cast<size_t>(start);
  if (p > length) return -1;
  if (needle.empty()) return to_int32(p);
  if (needle.size() > length) return -1;
  while (p <= length - needle.size()) {
    if (m_text.compare(p, needle.size(), needle) == 0) return to_int32(p);
    p += char_step(*this, m_text, p);
  }
  return -1;
}

void CStringBase::ReplaceChar(char from, char to) {
  std::string out;
  out.reserve(m_text.size());
  size_t p = 0;
  while (p < m_text.size()) {
    const char byte = m_text[p];
    if (IsWideChar(std::string(1, byte)) != 0) {
      // A lone lead or trail byte reads as U+FFFD, which is wide: a
      // multi-byte character is copied whole and its bytes never compared.
      const size_t step = char_step(*this, m_text, p);
      out.append(m_text, p, step);
      p += step;
      continue;
    }
    if (byte != from) {
      out.push_back(byte);
    } else if (to != '\0') {
      out.push_back(to);
    }
    ++p;
  }
  m_text = std::move(out);
  Changed();
}

void CStringBase::ReplaceAll(std::string from, std::string to) {
  // An empty needle would match again after every insertion; nothing to do.
  if (from.empty()) return;
  // Searching on in the edited text right after each inserted replacement
  // is the same as searching on in the original right after each match, since
  // the rest of the text is unchanged; so this is one pass over the original.
  std::string out;
  size_t pos = 0;
  bool changed = false;
  for (;;) {
    const int32_t found = FindFrom(from, to_int32(pos));
    if (found < 0) break;
    const size_t p = static_cast<size_t>(found);
    out.append(m_text, pos, p - pos);
    out.append(to);
    pos = p + from.size();
    changed = true;
  }
  if (!changed) return;
  out.append(m_text, pos, std::string::npos);
  m_text = std::move(out);
  Changed();
}

void CStringBase::ReplaceAt(int32_t first_char, int32_t char_count, std::string replacement) {
  if (first_char < 0) throw_invalid_position();
  int32_t start = GetByteOffset(first_char);
  if (start < 0) {
    // The position just after the last character is the end of the text, so
    // cutting a text to the length it already has is not an error.
    if (first_char != GetLength()) throw_invalid_position();
    start = to_int32(m_text.size());
  }
  size_t end = static_cast<size_t>(start);
  for (int32_t i = 0; i < char_count && end < m_text.size(); ++i) {
    end += char_step(*this, m_text, end);
  }
  m_text.replace(static_cast<size_t>(start), end - static_cast<size_t>(start), replacement);
  Changed();
}

void CStringBase::MakeUpper() {
  for (char& c : m_text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  Changed();
}

void CStringBase::MakeLower() {
  for (char& c : m_text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  Changed();
}

void CStringBase::TruncateToWidth(uint32_t limit) {
  const std::string copy = m_text;
  std::string out;
  uint64_t width = 0;
  for (size_t p = 0; p < copy.size() && width < limit;) {
    const size_t step = char_step(*this, copy, p);
    const std::string ch = copy.substr(p, step);
    if (IsWideChar(ch) == 1) {
      if (width + 2 > limit) break;  // a wide character never crosses the limit
      width += 2;
    } else {
      width += 1;
    }
    out += ch;
    p += step;
  }
  m_text = std::move(out);
  Changed();
}

int32_t CStringBase::GetCharLength(uint8_t) const { return -1; }

int32_t CStringBase::IsWideChar(std::string) const { return -1; }

bool CStringBase::IsEmpty() const { return m_text.empty(); }

std::string CStringBase::GetStdString() const { return m_text; }

void CStringBase::Clear() {
  m_text.clear();
  Changed();
}

void CStringBase::Erase(int32_t offset, int32_t count) {
  if (offset < 0 || static_cast<size_t>(offset) > m_text.size()) throw_invalid_position();
  // A negative count erases to the end, as the unsigned count it stands for would.
  m_text.erase(static_cast<size_t>(offset),
               count < 0 ? std::string::npos : static_cast<size_t>(count));
  Changed();
}

const char* CStringBase::GetData() const { return m_text.c_str(); }

char CStringBase::GetByteAt(int32_t offset) const {
  if (offset < 0 || static_cast<size_t>(offset) > m_text.size()) return '\0';
  return m_text.c_str()[offset];
}

int32_t CStringBase::GetLength() const { return GetCharCount().first; }

int32_t CStringBase::GetWidth() const { return GetCharCount().second; }

int32_t CStringBase::GetByteLength() const { return to_int32(m_text.size()); }

int32_t CStringBase::Find(const std::string& needle) const {
  const size_t p = m_text.find(needle);
  return p == std::string::npos ? -1 : to_int32(p);
}

int32_t CStringBase::Find(const char* needle) const {
  return Find(std::string(needle ? needle : ""));
}

int32_t CStringBase::FindChar(char c) const {
  const size_t p = m_text.find(c);
  return p == std::string::npos ? -1 : to_int32(p);
}

int32_t CStringBase::ReverseFind(const std::string& needle) const {
  if (needle.size() > m_text.size()) return -1;
  if (needle.empty()) return to_int32(m_text.size());
  const size_t p = m_text.rfind(needle);
  return p == std::string::npos ? -1 : to_int32(p);
}

int32_t CStringBase::ReverseFind(const char* needle) const {
  return ReverseFind(std::string(needle ? needle : ""));
}

int32_t CStringBase::ReverseFindChar(char c) const {
  const size_t p = m_text.rfind(c);
  return p == std::string::npos ? -1 : to_int32(p);
}

int32_t CStringBase::ToInt(int32_t radix) const {
  if (radix != 0 && (radix < 2 || radix > 36)) return 0;
  // Parsed in 64 bits and clamped: a script integer saturates at the int32
  // limits whatever the width of long.
  const long long value = strtoll_l(m_text.c_str(), nullptr, radix, c_locale());
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

float CStringBase::ToFloat() const { return strtof_l(m_text.c_str(), nullptr, c_locale()); }

double CStringBase::ToDouble() const { return strtod_l(m_text.c_str(), nullptr, c_locale()); }

bool CStringBase::ToBool() const { return m_text.size() == 1 && m_text[0] == '1'; }

const char* CStringBase::GetString() const { return m_text.c_str(); }

const char16_t* CStringBase::GetWideString() const {
  m_wide_cache = ToWide();
  return m_wide_cache.c_str();
}

void CStringBase::Assign(std::string text) {
  m_text = std::move(text);
  Changed();
}

void CStringBase::Assign(const char* text) { Assign(std::string(text ? text : "")); }

void CStringBase::AssignChar(char c) { Assign(std::string(1, c)); }

void CStringBase::Append(std::string text) {
  m_text += text;
  Changed();
}

void CStringBase::Append(const char* text) {
  if (text) m_text += text;
  Changed();
}

void CStringBase::AppendChar(char c) {
  m_text.push_back(c);
  Changed();
}

bool CStringBase::Equals(std::string text) const { return m_text == text; }

bool CStringBase::Equals(const char* text) const {
  return m_text == std::string_view(text ? text : "");
}

bool CStringBase::NotEquals(std::string text) const { return !Equals(std::move(text)); }

bool CStringBase::NotEquals(const char* text) const { return !Equals(text); }

std::string CStringBase::Concat(std::string text) const { return m_text + text; }

std::string CStringBase::Concat(const char* text) const { return m_text + (text ? text : ""); }

std::string CStringBase::ConcatChar(char c) const { return m_text + c; }

std::u16string CStringBase::ToWide() const { return AnsiToWide(m_text); }

std::string CStringBase::ToAnsi() const { return m_text; }

std::u16string CStringBase::GetWide() const { return std::u16string(); }

std::string CStringBase::NarrowFromWide(std::u16string) const { return std::string(); }

void CStringBase::OnChanged() {}

void CStringBase::BuildCharIndex() const {
  // The index covers the whole byte length, a zero byte included, so that it
  // always agrees with the character count: a text read from a file may hold
  // a zero byte, and a position below GetLength must then still be found.
  m_char_index.clear();
  for (size_t p = 0; p < m_text.size();) {
    m_char_index.push_back(to_int32(p));
    p += char_step(*this, m_text, p);
  }
  m_index_built = true;
}

int32_t CStringBase::GetByteOffset(int32_t char_number) const {
  if (!m_index_built) BuildCharIndex();
  if (char_number < 0 || static_cast<size_t>(char_number) >= m_char_index.size()) return -1;
  return m_char_index[static_cast<size_t>(char_number)];
}

std::string CStringBase::GetCharAt(int32_t char_number) const {
  const int32_t offset = GetByteOffset(char_number);
  if (offset < 0) return std::string();
  const size_t p = static_cast<size_t>(offset);
  return m_text.substr(p, char_step(*this, m_text, p));
}

std::pair<int32_t, int32_t> CStringBase::GetCharCount() const {
  if (m_char_count == -1) {
    int64_t count = 0;
    int64_t width = 0;
    for (size_t p = 0; p < m_text.size();) {
      const size_t step = char_step(*this, m_text, p);
      ++count;
      width += IsWideChar(m_text.substr(p, step)) == 1 ? 2 : 1;
      p += step;
    }
    m_char_count = to_int32(static_cast<size_t>(count));
    m_width = to_int32(static_cast<size_t>(width));
  }
  return {m_char_count, m_width};
}

void CStringBase::Replace(const CStringBase& from, const CStringBase& to) {
  ReplaceAll(from.str(), to.str());
}

// ---- CStringUTF8 -------------------------------------------------------------

CStringUTF8::CStringUTF8(const char* text) { Assign(text); }

CStringUTF8::CStringUTF8(std::string text) { Assign(std::move(text)); }

CStringUTF8::CStringUTF8(std::string_view text) { Assign(std::string(text)); }

CStringUTF8::CStringUTF8(char c) { AssignChar(c); }

CStringUTF8::CStringUTF8(const char16_t* wide) {
  if (wide) Assign(WideToUtf8(wide));
}

CStringUTF8::CStringUTF8(std::u16string_view wide) { Assign(WideToUtf8(wide)); }

CStringUTF8::CStringUTF8(const std::u16string& wide) { Assign(WideToUtf8(wide)); }

CStringUTF8::CStringUTF8(const CStringBase& other) { Assign(other.str()); }

CStringUTF8& CStringUTF8::operator=(const char* text) {
  Assign(text);
  return *this;
}

CStringUTF8& CStringUTF8::operator=(std::string text) {
  Assign(std::move(text));
  return *this;
}

CStringUTF8& CStringUTF8::operator=(std::string_view text) {
  Assign(std::string(text));
  return *this;
}

CStringUTF8& CStringUTF8::operator=(const CStringBase& other) {
  Assign(other.str());
  return *this;
}

int32_t CStringUTF8::GetCharLength(uint8_t lead) const { return Utf8LeadLength[lead]; }

int32_t CStringUTF8::IsWideChar(std::string text) const {
  return base::is_wide_code_point(base::first_code_point_utf8(text)) ? 1 : 0;
}

std::u16string CStringUTF8::ToWide() const { return Utf8ToWide(str()); }

std::string CStringUTF8::ToAnsi() const { return WideToAnsi(Utf8ToWide(str())); }

std::u16string CStringUTF8::GetWide() const { return ToWide(); }

std::string CStringUTF8::NarrowFromWide(std::u16string wide) const { return WideToUtf8(wide); }

std::vector<CStringUTF8> CStringUTF8::Split(CStringUTF8 separator) const {
  // Only a one-character separator can equal a character; an empty piece
  // between two separators is kept, a trailing empty piece is not.
  std::vector<CStringUTF8> pieces;
  std::string piece;
  const std::string& text = str();
  for (size_t p = 0; p < text.size();) {
    const size_t step = char_step(*this, text, p);
    const std::string_view ch(text.data() + p, step);
    if (ch == separator.view()) {
      pieces.emplace_back(std::move(piece));
      piece.clear();
    } else {
      piece.append(ch);
    }
    p += step;
  }
  if (!piece.empty()) pieces.emplace_back(std::move(piece));
  return pieces;
}

CStringUTF8 CStringUTF8::CharAt(int32_t char_number) const {
  return CStringUTF8(GetCharAt(char_number));
}

void CStringUTF8::ReplaceRange(int32_t first_char, int32_t char_count,
                               const CStringUTF8& replacement) {
  ReplaceAt(first_char, char_count, replacement.str());
}

CStringUTF8 CStringUTF8::Plus(const char* text) const { return CStringUTF8(Concat(text)); }

void CStringUTF8::AppendString(const CStringBase& other) { Append(other.str()); }

void CStringUTF8::CopyTo(CStringUTF8& target) const { target = *this; }

CStringUTF8& CStringUTF8::operator+=(const CStringBase& other) {
  Append(other.str());
  return *this;
}

CStringUTF8& CStringUTF8::operator+=(const char* text) {
  Append(text);
  return *this;
}

CStringUTF8& CStringUTF8::operator+=(std::string_view text) {
  Append(std::string(text));
  return *this;
}

CStringUTF8& CStringUTF8::operator+=(char c) {
  AppendChar(c);
  return *this;
}

// ---- free functions ----------------------------------------------------------

CStringUTF8 ConcatStrings(const CStringBase& a, const CStringBase& b) {
  return CStringUTF8(a.str() + b.str());
}

bool IsFullWidthChar(CStringUTF8 text) { return text.IsWideChar(text.str()) == 1; }

CStringUTF8 operator+(const CStringBase& a, const CStringBase& b) { return ConcatStrings(a, b); }

CStringUTF8 operator+(const CStringBase& a, const char* b) { return CStringUTF8(a.Concat(b)); }

CStringUTF8 operator+(const char* a, const CStringBase& b) {
  return CStringUTF8(std::string(a ? a : "") + b.str());
}

CStringUTF8 operator+(const CStringBase& a, std::string_view b) {
  std::string text = a.str();
  text.append(b);
  return CStringUTF8(std::move(text));
}
