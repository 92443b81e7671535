#include "platform/text.h"

#include <iconv.h>

#include <cerrno>

namespace platform {
namespace {

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// One conversion direction; on a bad sequence it writes `replacement` and skips one input byte.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  std::string Convert(std::string_view in, std::string_view replacement) {
    // ASCII is the same bytes in both encodings.
    if (IsAscii(in)) return std::string(in);
    std::string out;
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return out;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    out.resize(in.size() * 2 + 16);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    size_t used = 0;
    while (srcLeft > 0) {
      char* dst = out.data() + used;
      size_t dstLeft = out.size() - used;
      size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      used = out.size() - dstLeft;
      if (rc != static_cast<size_t>(-1)) break;
      if (errno == E2BIG) {
        out.resize(out.size() * 2);
      } else {  // EILSEQ or EINVAL (truncated sequence at the end)
        out.replace(used, replacement.size(), replacement);
        used += replacement.size();
        if (out.size() < used + 16) out.resize(used * 2 + 16);
        ++src;
        --srcLeft;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
      }
    }
    out.resize(used);
    return out;
  }

 private:
  iconv_t cd_;
};

}  // namespace

std::string TextToUtf8(std::string_view text) {
  thread_local Converter converter("UTF-8", "GB18030");
  return converter.Convert(text, "\xEF\xBF\xBD");
}

Text TextFromUtf8(std::string_view utf8) {
  thread_local Converter converter("GB18030", "UTF-8");
  return converter.Convert(utf8, "?");
}

}  // namespace platform
