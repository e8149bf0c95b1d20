#pragma once
// The one printf-style formatter of the engine. Every conversion of a format is
// bound to a typed argument slot: a format can never read an argument that was
// not passed, never read one as the wrong type, and never write memory (%n is
// refused). Numbers are written in the "C" locale whatever the process locale.
// Script modules that format text given by a script call this directly and
// handle the error; engine messages go through FormatString (string_utf8.h).
//
// Threading: stateless, callable from any thread.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace base {

enum class FormatArgKind : uint8_t {
  kInt32,
  kInt64,
  kUInt32,
  kUInt64,
  kDouble,
  kUtf8,     // a UTF-8 byte string
  kUtf16,    // a UTF-16 string, written as UTF-8
  kPointer,  // a pointer shown only as an id (%p)
};

// Marks a value that %p shows; it is never dereferenced.
struct PointerId {
  uint64_t id;
};

// One typed argument slot. String slots do not own their text: the text must
// outlive the formatting call (temporaries in the call expression do).
class FormatArg {
 public:
  template <typename T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
  FormatArg(T value) {  // NOLINT: implicit by design
    if constexpr (std::is_same_v<T, bool>) {
      m_kind = FormatArgKind::kInt32;
      m_int = value ? 1 : 0;
    } else if constexpr (std::is_signed_v<T> && sizeof(T) <= 4) {
      m_kind = FormatArgKind::kInt32;
      m_int = value;
    } else if constexpr (std::is_signed_v<T>) {
      m_kind = FormatArgKind::kInt64;
      m_int = value;
    } else if constexpr (sizeof(T) <= 4) {
      m_kind = FormatArgKind::kUInt32;
      m_uint = value;
    } else {
      m_kind = FormatArgKind::kUInt64;
      m_uint = value;
    }
  }
  template <typename T, std::enable_if_t<std::is_floating_point_v<T>, int> = 0>
  FormatArg(T value) : m_kind(FormatArgKind::kDouble), m_double(static_cast<double>(value)) {}
  FormatArg(const char* text);  // NOLINT; null is shown as "(null)"
  FormatArg(std::string_view text) : m_kind(FormatArgKind::kUtf8), m_utf8(text) {}       // NOLINT
  FormatArg(const std::string& text) : m_kind(FormatArgKind::kUtf8), m_utf8(text) {}     // NOLINT
  FormatArg(const char16_t* text);                                                       // NOLINT
  FormatArg(std::u16string_view text) : m_kind(FormatArgKind::kUtf16), m_utf16(text) {}  // NOLINT
  FormatArg(const std::u16string& text)                                                  // NOLINT
      : m_kind(FormatArgKind::kUtf16), m_utf16(text) {}
  FormatArg(PointerId pointer) : m_kind(FormatArgKind::kPointer), m_uint(pointer.id) {}  // NOLINT
  FormatArg(const void* pointer)                                                         // NOLINT
      : m_kind(FormatArgKind::kPointer), m_uint(reinterpret_cast<uintptr_t>(pointer)) {}
  FormatArg(std::nullptr_t) : m_kind(FormatArgKind::kPointer), m_uint(0) {}  // NOLINT

  FormatArgKind kind() const { return m_kind; }
  bool is_integer() const;
  // The integer value as C would see it, sign-extended or zero-extended to 64 bits.
  int64_t as_int64() const;
  uint64_t as_uint64() const;
  double as_double() const { return m_double; }
  bool is_null_string() const { return m_null; }
  std::string_view utf8() const { return m_utf8; }
  std::u16string_view utf16() const { return m_utf16; }

 private:
  FormatArgKind m_kind;
  bool m_null = false;
  int64_t m_int = 0;
  uint64_t m_uint = 0;
  double m_double = 0;
  std::string_view m_utf8;
  std::u16string_view m_utf16;
};

enum class FormatError : uint8_t {
  kNone,
  kBadConversion,    // a conversion with a flag, length or position it cannot take
  kPercentN,         // %n is never served
  kMissingArgument,  // the format asks for more arguments than were passed
  kTypeMismatch,     // the conversion does not fit the slot's type
  kNotInteger,       // integer-only mode met a conversion that is not an integer one
  kTooLong,          // the result would pass the output limit
};

enum class FormatMode : uint8_t {
  kAny,          // integer, floating, character, string and pointer conversions
  kIntegerOnly,  // only %d %i %u %o %x %X %c (and %%) with integer slots
};

// Largest result in bytes unless the caller asks otherwise: a width or a
// precision taken from script data cannot make the formatter allocate without end.
inline constexpr size_t kDefaultMaxFormatOutput = size_t{1} << 20;

struct FormatOptions {
  FormatMode mode = FormatMode::kAny;
  size_t max_output = kDefaultMaxFormatOutput;
};

struct FormatResult {
  FormatError error = FormatError::kNone;
  // Byte offset in the format of the conversion that failed (when error is set).
  size_t error_offset = 0;
  // The formatted text; empty when error is set.
  std::string text;
  // A %c of 0 ended the text there (the byte itself is not in `text`); the
  // format after it was not read.
  bool cut_at_zero = false;
  // How many slots the conversions read (star widths and precisions included).
  size_t args_used = 0;

  bool ok() const { return error == FormatError::kNone; }
};

// English description of an error, for engine messages.
const char* format_error_text(FormatError error);

// Formats `format` (up to its first zero byte) with the slots in `args`.
// Supported: flags - + space # 0, width and precision (digits or *, taken from
// an integer slot), length modifiers hh h l ll j z t L, conversions
// d i u o x X c s p f F e E g G a A and %%. Positional arguments and the
// locale-dependent ' flag are refused. Arguments beyond those used are ignored.
// A '%' that starts no conversion (at the end of the format, or before a
// character that is no conversion) is written as it stands, with whatever
// flags, width and length followed it: "Vol %d%" gives "Vol 5%", "%y" "%y".
// The text ends at a zero byte, as a C buffer does: "a%cb" with 0 gives "a",
// and a %s argument is read up to its first zero byte.
FormatResult safe_format(std::string_view format, std::span<const FormatArg> args,
                         const FormatOptions& options = {});

template <typename... Args>
FormatResult safe_format_values(std::string_view format, const Args&... args) {
  const FormatArg slots[sizeof...(Args) + 1] = {FormatArg(args)..., FormatArg(0)};
  return safe_format(format, std::span<const FormatArg>(slots, sizeof...(Args)));
}

}  // namespace base
