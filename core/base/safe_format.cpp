/*
 * Formats text printf-style from arguments that carry their own kind, so a mismatch between format
 * and argument becomes an error result and not a wrong read. safe_format cuts the format at its
 * first zero byte and hands it to a Formatter, whose run copies literal text and sends each '%'
 * through conversion, which fills a Spec, and emit, which takes the next argument and checks its
 * kind. Numbers and pointers go through snprintf with a rebuilt spec under the "C" locale; strings
 * and characters are padded by hand. The output only grows within max_output, and the first error
 * discards all of it.
 */
#include "core/base/safe_format.h"

#include <locale.h>

#include <clocale>
#include <cstdio>
#include <cstring>

#include "core/base/unicode_utf8.h"

namespace base {

// A null pointer keeps the kUtf8 kind and is only flagged, so emit_string can still accept it for
// %s and print "(null)" in its place.
FormatArg::FormatArg(const char* text) : m_kind(FormatArgKind::kUtf8) {
  if (text == nullptr) {
    m_null = true;
  } else {
    m_utf8 = text;
  }
}

FormatArg::FormatArg(const char16_t* text) : m_kind(FormatArgKind::kUtf16) {
  if (text == nullptr) {
    m_null = true;
  } else {
    m_utf16 = text;
  }
}

// Pointers are left out on purpose: a pointer given to %d or to a '*' width is a type mismatch,
// although as_int64 can read its bits.
bool FormatArg::is_integer() const {
  return m_kind == FormatArgKind::kInt32 || m_kind == FormatArgKind::kInt64 ||
         m_kind == FormatArgKind::kUInt32 || m_kind == FormatArgKind::kUInt64;
}

// Unsigned values and pointers keep their bit pattern, so a 64-bit value above 2^63 - 1 comes out
// negative here and as_uint64 turns it back unchanged. Doubles and strings answer 0, so callers
// test the kind first.
int64_t FormatArg::as_int64() const {
  switch (m_kind) {
    case FormatArgKind::kInt32:
    case FormatArgKind::kInt64:
      return m_int;
    case FormatArgKind::kUInt32:
    case FormatArgKind::kUInt64:
    case FormatArgKind::kPointer:
      return static_cast<int64_t>(m_uint);
    default:
      return 0;
  }
}

uint64_t FormatArg::as_uint64() const { return static_cast<uint64_t>(as_int64()); }

const char* format_error_text(FormatError error) {
  switch (error) {
    case FormatError::kNone:
      return "no error";
    case FormatError::kBadConversion:
      return "invalid conversion in format";
    case FormatError::kPercentN:
      return "%n is not allowed in a format";
    case FormatError::kMissingArgument:
      return "the format needs more arguments than were given";
    case FormatError::kTypeMismatch:
      return "an argument does not match its conversion";
    case FormatError::kNotInteger:
      return "only integer conversions are allowed in this format";
    case FormatError::kTooLong:
      return "the formatted text is too long";
  }
  // Reached only by a value outside the listed errors, for example one cast from a number.
  return "invalid format";
}

namespace {

// Created once, on first use, and kept for the life of the process, since creating a locale for
// every number would be wasteful. It is null when newlocale fails, and ScopedCLocale then leaves
// the thread's locale as it is.
locale_t c_locale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return locale;
}

// snprintf writes the decimal point of the thread's locale; the engine's
// numbers always use the "C" one.
class ScopedCLocale {
 public:
  // uselocale switches the calling thread only and answers the locale that was active, which the
  // destructor puts back. Under a locale with a decimal comma, 1.5 would otherwise print as "1,5".
  ScopedCLocale() : m_old(c_locale() ? uselocale(c_locale()) : static_cast<locale_t>(0)) {}
  ~ScopedCLocale() {
    if (m_old) uselocale(m_old);
  }
  // A copy would restore the old locale a second time, possibly in the middle of another scope.
  ScopedCLocale(const ScopedCLocale&) = delete;
  ScopedCLocale& operator=(const ScopedCLocale&) = delete;

 private:
  locale_t m_old;
};

// Length modifiers as written in the format. For integers only kNone, kHH and kH narrow the value;
// kL, kLL, kJ, kZ and kT all keep 64 bits, and kBigL is refused.
enum class Length { kNone, kHH, kH, kL, kLL, kJ, kZ, kT, kBigL };

// One parsed conversion. Width and precision are 64-bit so that a '*' argument of -2147483648 can
// be negated without overflow.
struct Spec {
  bool minus = false, plus = false, space = false, hash = false, zero = false;
  int64_t width = -1;      // -1: none
  int64_t precision = -1;  // -1: none
  Length length = Length::kNone;
  char conversion = 0;
};

// Holds the state of a single formatting run. It refers to the format, arguments and options
// without copying them, so they must outlive it, and run moves the output away, so it is called
// once.
class Formatter {
 public:
  Formatter(std::string_view format, std::span<const FormatArg> args, const FormatOptions& options)
      : m_format(format), m_args(args), m_options(options) {}

  // Each round copies the literal text up to the next '%' and then one conversion. Surplus
  // arguments are no error; args_used tells how many were taken, those for '*' included.
  FormatResult run() {
    FormatResult result;
    size_t pos = 0;
    while (pos < m_format.size()) {
      const size_t percent = m_format.find('%', pos);
      const size_t literal_end = percent == std::string_view::npos ? m_format.size() : percent;
      if (!append(m_format.substr(pos, literal_end - pos))) return fail(FormatError::kTooLong, pos);
      if (percent == std::string_view::npos) break;
      m_conversion_start = percent;
      pos = percent + 1;
      const FormatError error = conversion(pos);
      // The offset reported is that of the '%' sign, not of the character inside the conversion
      // that was refused.
      if (error != FormatError::kNone) return fail(error, percent);
      if (m_cut_at_zero) break;
    }
    result.text = std::move(m_out);
    result.cut_at_zero = m_cut_at_zero;
    result.args_used = m_next;
    return result;
  }

 private:
  // Starts from a fresh result, so text already produced before the error is not handed out.
  FormatResult fail(FormatError error, size_t offset) {
    FormatResult result;
    result.error = error;
    result.error_offset = offset;
    return result;
  }

  bool append(std::string_view text) {
    // The output never exceeds max_output, so this subtraction cannot wrap, whereas adding the two
    // sizes could.
    if (text.size() > m_options.max_output - m_out.size()) return false;
    m_out.append(text);
    return true;
  }

  // Pads with spaces only; the zero flag has no effect on %s and %c. A body longer than the width
  // is written whole: width 5 gives "ab" three spaces, and "abcdef" none.
  bool append_padded(std::string_view body, const Spec& spec) {
    const size_t width = spec.width > 0 ? static_cast<size_t>(spec.width) : 0;
    const size_t pad = width > body.size() ? width - body.size() : 0;
    if (pad + body.size() > m_options.max_output - m_out.size()) return false;
    if (!spec.minus) m_out.append(pad, ' ');
    m_out.append(body);
    if (spec.minus) m_out.append(pad, ' ');
    return true;
  }

  // Arguments are taken strictly in order, '*' width first, then '*' precision, then the value:
  // "%*.*f" with 8, 2 and 3.14159 uses three and gives "    3.14".
  const FormatArg* next_arg() {
    if (m_next >= m_args.size()) return nullptr;
    return &m_args[m_next++];
  }

  // Reads a decimal number; false when it passes the output limit (a width
  // or precision larger than the whole result may be).
  bool read_number(size_t& pos, int64_t& value) {
    // Setting 0 before any digit makes a lone '.' mean precision 0, as in C, so "%.f" prints 2.7
    // as "3".
    value = 0;
    while (pos < m_format.size() && m_format[pos] >= '0' && m_format[pos] <= '9') {
      value = value * 10 + (m_format[pos] - '0');
      // Testing after each digit stops a long run of digits early, before the value can grow far
      // past the limit.
      if (value > static_cast<int64_t>(m_options.max_output)) return false;
      ++pos;
    }
    return true;
  }

  FormatError star_argument(int64_t& value) {
    const FormatArg* arg = next_arg();
    if (arg == nullptr) return FormatError::kMissingArgument;
    if (!arg->is_integer()) return FormatError::kTypeMismatch;
    value = static_cast<int32_t>(arg->as_int64());  // C reads an int here
    return FormatError::kNone;
  }

  // Parses in C's order: flags, width, precision, length, conversion. On entry pos is just behind
  // the '%'; on success it is behind the whole conversion, where run goes on with literal text.
  FormatError conversion(size_t& pos) {
    Spec spec;
    // Flags may come in any order and repeat. Leading zeros are consumed here, which is why a
    // width starts with 1 to 9: "%05d" gives the zero flag and width 5, and 42 prints as "00042".
    for (; pos < m_format.size(); ++pos) {
      const char c = m_format[pos];
      if (c == '-') {
        spec.minus = true;
      } else if (c == '+') {
        spec.plus = true;
      } else if (c == ' ') {
        spec.space = true;
      } else if (c == '#') {
        spec.hash = true;
      } else if (c == '0') {
        spec.zero = true;
      } else if (c == '\'') {
        return FormatError::kBadConversion;  // grouping depends on the locale
      } else {
        break;
      }
    }
    if (pos < m_format.size() && m_format[pos] == '*') {
      ++pos;
      const FormatError e = star_argument(spec.width);
      if (e != FormatError::kNone) return e;
      // As in C, a negative '*' width means left alignment: -6 acts like "%-6d".
      if (spec.width < 0) {
        spec.minus = true;
        spec.width = -spec.width;
      }
    } else if (pos < m_format.size() && m_format[pos] >= '1' && m_format[pos] <= '9') {
      if (!read_number(pos, spec.width)) return FormatError::kTooLong;
      // Positional arguments such as "%1$d" are refused, because next_arg can only go forward.
      if (pos < m_format.size() && m_format[pos] == '$') return FormatError::kBadConversion;
    }
    // Written widths were checked while being read; this test catches those that came from a '*'
    // argument.
    if (spec.width > static_cast<int64_t>(m_options.max_output)) return FormatError::kTooLong;
    if (pos < m_format.size() && m_format[pos] == '.') {
      ++pos;
      if (pos < m_format.size() && m_format[pos] == '*') {
        ++pos;
        const FormatError e = star_argument(spec.precision);
        if (e != FormatError::kNone) return e;
        // A negative '*' precision counts as none given, as in C.
        if (spec.precision < 0) spec.precision = -1;
      } else if (!read_number(pos, spec.precision)) {
        return FormatError::kTooLong;
      }
    }
    if (spec.precision > static_cast<int64_t>(m_options.max_output)) return FormatError::kTooLong;
    if (pos < m_format.size()) {
      const char c = m_format[pos];
      const char n = pos + 1 < m_format.size() ? m_format[pos + 1] : '\0';
      // The two-letter modifiers are tested first, or "hh" would be read as 'h' followed by an
      // unknown conversion 'h'.
      if (c == 'h' && n == 'h') {
        spec.length = Length::kHH, pos += 2;
      } else if (c == 'l' && n == 'l') {
        spec.length = Length::kLL, pos += 2;
      } else if (c == 'h') {
        spec.length = Length::kH, ++pos;
      } else if (c == 'l') {
        spec.length = Length::kL, ++pos;
      } else if (c == 'j') {
        spec.length = Length::kJ, ++pos;
      } else if (c == 'z') {
        spec.length = Length::kZ, ++pos;
      } else if (c == 't') {
        spec.length = Length::kT, ++pos;
      } else if (c == 'L') {
        spec.length = Length::kBigL, ++pos;
      }
    }
    // A '%' that starts no conversion (the end of the format, or a character
    // that is none) stands for itself, flags and all, as C libraries print it:
    // games write "Vol %d%" and "100%!" and expect the sign on the screen.
    if (pos >= m_format.size() || !is_conversion(m_format[pos])) {
      // The unknown character is copied along with the '%'. If it is the first byte of a longer
      // UTF-8 character, the remaining bytes follow as literal text in the next round of run, so
      // the character stays whole.
      if (pos < m_format.size()) ++pos;
      return append(m_format.substr(m_conversion_start, pos - m_conversion_start))
                 ? FormatError::kNone
                 : FormatError::kTooLong;
    }
    spec.conversion = m_format[pos++];
    return emit(spec);
  }

  static bool is_conversion(char c) {
    // strchr also finds the terminating zero of its list, so a zero character has to be excluded
    // first.
    return c != '\0' && std::strchr("diouxXcspfFeEgGaAn%", c) != nullptr;
  }

  static bool is_integer_conversion(char c) { return std::strchr("diouxXc", c) != nullptr; }

  FormatError emit(const Spec& spec) {
    const char c = spec.conversion;
    // Refused in every mode, before an argument is taken: in C, %n writes to memory through its
    // argument.
    if (c == 'n') return FormatError::kPercentN;
    if (c == '%') {
      // Only the plain "%%" is a literal percent sign.
      if (m_format.substr(m_conversion_start, 2) != "%%") return FormatError::kBadConversion;
      return append("%") ? FormatError::kNone : FormatError::kTooLong;
    }
    // Tested before next_arg, so a refused conversion takes no value. "%%" has already been
    // handled and stays allowed in this mode, and %c counts as an integer conversion.
    if (m_options.mode == FormatMode::kIntegerOnly && !is_integer_conversion(c)) {
      return FormatError::kNotInteger;
    }
    const FormatArg* arg = next_arg();
    if (arg == nullptr) return FormatError::kMissingArgument;
    switch (c) {
      case 'd':
      case 'i':
      case 'o':
      case 'u':
      case 'x':
      case 'X':
        if (spec.length == Length::kBigL) return FormatError::kBadConversion;
        if (!arg->is_integer()) return FormatError::kTypeMismatch;
        return emit_integer(spec, *arg);
      case 'c': {
        if (spec.length != Length::kNone) return FormatError::kBadConversion;
        if (!arg->is_integer()) return FormatError::kTypeMismatch;
        // Only the low byte is kept, as C does: 321 prints as 'A' (65).
        const char byte = static_cast<char>(static_cast<unsigned char>(arg->as_int64()));
        if (byte == '\0') {
          // A zero byte ends the text, as it ends a C buffer: the padding in
          // front of it stays, and nothing after it is read.
          m_cut_at_zero = true;
          Spec before = spec;
          // The zero byte itself takes one column, so "%5c" leaves four spaces. With left
          // alignment the padding would come after the zero byte, so none is written.
          before.width = spec.minus || spec.width < 1 ? 0 : spec.width - 1;
          return append_padded(std::string_view(), before) ? FormatError::kNone
                                                           : FormatError::kTooLong;
        }
        return append_padded(std::string_view(&byte, 1), spec) ? FormatError::kNone
                                                               : FormatError::kTooLong;
      }
      case 's':
        return emit_string(spec, *arg);
      case 'p':
        if (arg->kind() != FormatArgKind::kPointer) return FormatError::kTypeMismatch;
        return emit_pointer(spec, *arg);
      default:
        // Only the floating-point conversions are left here. An integer argument is not converted
        // for them: %f with an int is a type mismatch.
        if (arg->kind() != FormatArgKind::kDouble) return FormatError::kTypeMismatch;
        return emit_double(spec, *arg);
    }
  }

  // "%" with the flags, width and precision of the spec, ready for one value.
  static std::string printf_spec(const Spec& spec, bool with_precision, const char* length,
                                 char conversion) {
    std::string s = "%";
    if (spec.minus) s += '-';
    if (spec.plus) s += '+';
    if (spec.space) s += ' ';
    if (spec.hash) s += '#';
    if (spec.zero) s += '0';
    if (spec.width >= 0) s += std::to_string(spec.width);
    // A precision of 0 must be written out, since leaving it away would give snprintf's default of
    // six digits for %f.
    if (with_precision && spec.precision >= 0) s += '.' + std::to_string(spec.precision);
    s += length;
    s += conversion;
    return s;
  }

  // Runs snprintf with a spec built above (never with outside text) and one value.
  template <typename T>
  FormatError append_printf(const std::string& spec, T value) {
    ScopedCLocale locale;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The first pass only measures, so the limit is tested before the output grows. Both passes
    // run under the same locale, which keeps the measured length valid for the second.
    const int needed = std::snprintf(nullptr, 0, spec.c_str(), value);
    if (needed < 0) return FormatError::kBadConversion;
    if (static_cast<size_t>(needed) > m_options.max_output - m_out.size()) {
      return FormatError::kTooLong;
    }
    const size_t at = m_out.size();
    // One extra byte makes room for the zero that snprintf writes at the end; the resize below
    // removes it again.
    m_out.resize(at + static_cast<size_t>(needed) + 1);
    std::snprintf(m_out.data() + at, static_cast<size_t>(needed) + 1, spec.c_str(), value);
#pragma GCC diagnostic pop
    m_out.resize(at + static_cast<size_t>(needed));
    return FormatError::kNone;
  }

  FormatError emit_integer(const Spec& spec, const FormatArg& arg) {
    const bool is_signed = spec.conversion == 'd' || spec.conversion == 'i';
    // The length is always "ll" because the value is passed on as a 64-bit type, whatever modifier
    // the format had; the narrowing happens beforehand in the switches.
    const std::string s = printf_spec(spec, true, "ll", spec.conversion);
    // The value is cut to the width that the length modifier names, as C reads it.
    const int64_t v = arg.as_int64();
    if (is_signed) {
      long long value;
      switch (spec.length) {
        case Length::kNone:
          value = static_cast<int32_t>(v);
          break;
        case Length::kHH:
          // For example, 200 under %hhd becomes -56.
          value = static_cast<signed char>(v);
          break;
        case Length::kH:
          value = static_cast<int16_t>(v);
          break;
        default:
          value = v;
          break;
      }
      return append_printf(s, value);
    }
    // Narrowing matters for negative values: -1 is ffffffff under %x but ffffffffffffffff under
    // %llx.
    unsigned long long value;
    switch (spec.length) {
      case Length::kNone:
        value = static_cast<uint32_t>(v);
        break;
      case Length::kHH:
        value = static_cast<uint8_t>(v);
        break;
      case Length::kH:
        value = static_cast<uint16_t>(v);
        break;
      default:
        value = static_cast<uint64_t>(v);
        break;
    }
    return append_printf(s, value);
  }

  FormatError emit_double(const Spec& spec, const FormatArg& arg) {
    // 'l' and 'L' are accepted but not passed on, since the argument is a plain double and "%Lf"
    // would make snprintf read a long double.
    if (spec.length != Length::kNone && spec.length != Length::kBigL && spec.length != Length::kL) {
      return FormatError::kBadConversion;
    }
    return append_printf(printf_spec(spec, true, "", spec.conversion), arg.as_double());
  }

  FormatError emit_pointer(const Spec& spec, const FormatArg& arg) {
    if (spec.length != Length::kNone) return FormatError::kBadConversion;
    // Only left alignment and width are carried over; the C standard leaves the other flags and a
    // precision undefined for %p.
    Spec plain;
    plain.minus = spec.minus;
    plain.width = spec.width;
    return append_printf(printf_spec(plain, false, "", 'p'),
                         reinterpret_cast<void*>(static_cast<uintptr_t>(arg.as_uint64())));
  }

  FormatError emit_string(const Spec& spec, const FormatArg& arg) {
    // "%s" and "%ls" are treated alike: the kind of the argument, not the modifier, decides
    // whether the text is UTF-8 or UTF-16.
    if (spec.length != Length::kNone && spec.length != Length::kL) {
      return FormatError::kBadConversion;
    }
    // Declared outside the branches because text may point into it until append_padded has copied
    // the bytes.
    std::string converted;
    std::string_view text;
    if (arg.kind() == FormatArgKind::kUtf8) {
      text = arg.is_null_string() ? std::string_view("(null)") : arg.utf8();
    } else if (arg.kind() == FormatArgKind::kUtf16) {
      if (arg.is_null_string()) {
        text = "(null)";
      } else {
        // Conversion comes before the cuts below, so a precision counts UTF-8 bytes for UTF-16
        // arguments too.
        converted = utf16_to_utf8(arg.utf16());
        text = converted;
      }
    } else {
      return FormatError::kTypeMismatch;
    }
    // A C string ends at its first zero byte; the format goes on after it.
    text = text.substr(0, text.find('\0'));
    // The precision counts bytes, as in C.
    if (spec.precision >= 0 && text.size() > static_cast<size_t>(spec.precision)) {
      text = text.substr(0, static_cast<size_t>(spec.precision));
    }
    return append_padded(text, spec) ? FormatError::kNone : FormatError::kTooLong;
  }

  std::string_view m_format;
  std::span<const FormatArg> m_args;
  const FormatOptions& m_options;
  size_t m_next = 0;
  // Offset of the current '%', kept so that a sign that starts no conversion can be copied as it
  // was written and "%%" can be told from forms such as "%5%".
  size_t m_conversion_start = 0;
  bool m_cut_at_zero = false;
  std::string m_out;
};

}  // namespace

FormatResult safe_format(std::string_view format, std::span<const FormatArg> args,
                         const FormatOptions& options) {
  // A zero byte ends the format as it would end a C string; conversions behind it are neither
  // checked nor given arguments, and cut_at_zero is not set for it.
  const size_t zero = format.find('\0');
  if (zero != std::string_view::npos) format = format.substr(0, zero);
  return Formatter(format, args, options).run();
}

}  // namespace base
