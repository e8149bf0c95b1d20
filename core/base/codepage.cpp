#include "core/base/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <system_error>

#include "core/base/unicode_utf8.h"

namespace {

std::string_view up_to_zero(std::string_view text) {
  const size_t zero = text.find('\0');
  return zero == std::string_view::npos ? text : text.substr(0, zero);
}

std::u16string_view up_to_zero(std::u16string_view text) {
  const size_t zero = text.find(u'\0');
  return zero == std::u16string_view::npos ? text : text.substr(0, zero);
}

// One iconv descriptor per direction and thread: a descriptor keeps shift
// state, so it may not be shared between threads.
class IconvHandle {
 public:
  IconvHandle(const char* to, const char* from) : m_cd(iconv_open(to, from)) {
    if (m_cd == reinterpret_cast<iconv_t>(-1)) {
      throw std::system_error(errno, std::generic_category(),
                              std::string("iconv cannot convert ") + from + " to " + to);
    }
  }
  ~IconvHandle() { iconv_close(m_cd); }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;

  // Converts the whole input. On a byte sequence that the source encoding
  // does not allow, or a character the target cannot hold, `on_bad` appends a
  // stand-in to the output and answers how many input bytes to skip.
  template <typename OnBad>
  std::string convert(std::string_view input, OnBad on_bad) {
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    char buffer[1024];
    char* in = const_cast<char*>(input.data());
    size_t in_left = input.size();
    while (in_left > 0) {
      char* dst = buffer;
      size_t dst_left = sizeof buffer;
      const size_t rc = iconv(m_cd, &in, &in_left, &dst, &dst_left);
      const int err = errno;
      out.append(buffer, static_cast<size_t>(dst - buffer));
      if (rc != static_cast<size_t>(-1)) continue;
      if (err == E2BIG) continue;
      // EILSEQ or EINVAL (a sequence cut off at the end): skip and mark it.
      const size_t consumed = input.size() - in_left;
      size_t skip = on_bad(out, input, consumed);
      if (skip == 0) skip = 1;
      if (skip > in_left) skip = in_left;
      in += skip;
      in_left -= skip;
      iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    }
    char* dst = buffer;
    size_t dst_left = sizeof buffer;
    iconv(m_cd, nullptr, nullptr, &dst, &dst_left);  // flush any shift state
    out.append(buffer, static_cast<size_t>(dst - buffer));
    return out;
  }

 private:
  iconv_t m_cd;
};

IconvHandle& cp932_decoder() {
  thread_local IconvHandle handle("UTF-8", "CP932");
  return handle;
}

IconvHandle& cp932_encoder() {
  thread_local IconvHandle handle("CP932", "UTF-8");
  return handle;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) {
  return cp932_decoder().convert(up_to_zero(cp932),
                                 [](std::string& out, std::string_view, size_t) -> size_t {
                                   base::append_utf8(out, base::kReplacementChar);
                                   return 1;
                                 });
}

std::string Utf8ToCp932(std::string_view utf8) {
  // Made well-formed first, so that every failure below is a character that
  // code page 932 cannot hold; it becomes '?', as the system converter did.
  const std::string clean = base::utf16_to_utf8(base::utf8_to_utf16(up_to_zero(utf8)));
  return cp932_encoder().convert(clean,
                                 [](std::string& out, std::string_view input, size_t at) -> size_t {
                                   out.push_back('?');
                                   return base::decode_utf8(input, at).length;
                                 });
}

std::u16string AnsiToWide(std::string_view ansi) { return base::utf8_to_utf16(Cp932ToUtf8(ansi)); }

std::string WideToAnsi(std::u16string_view wide) {
  return Utf8ToCp932(base::utf16_to_utf8(up_to_zero(wide)));
}

std::u16string Utf8ToWide(std::string_view utf8) { return base::utf8_to_utf16(up_to_zero(utf8)); }

std::string WideToUtf8(std::u16string_view wide) { return base::utf16_to_utf8(up_to_zero(wide)); }

uint32_t FirstCodePoint(std::u16string wide) {
  if (wide.empty()) return 0;
  const char16_t u = wide[0];
  if (u >= 0xD800 && u <= 0xDBFF) {
    if (wide.size() > 1 && wide[1] >= 0xDC00 && wide[1] <= 0xDFFF) {
      return 0x10000 + ((uint32_t(u) - 0xD800) << 10) + (uint32_t(wide[1]) - 0xDC00);
    }
    return 0;
  }
  return u;
}
