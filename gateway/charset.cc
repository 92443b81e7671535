// Which charset a deck is in, and its text as UTF-8.
#include <glib.h>

#include <cctype>
#include <cerrno>

#include "gateway/pages.h"

namespace gateway {
namespace {

// The value after the first `name=` in `text`, quoted or not.
std::string ValueAfter(std::string_view text, std::string_view name) {
  const std::string lower = AsciiLower(text);
  const auto at = lower.find(name);
  if (at == std::string::npos) return {};
  std::size_t i = at + name.size();
  while (i < text.size() && (text[i] == ' ' || text[i] == '=')) ++i;
  if (i < text.size() && (text[i] == '"' || text[i] == '\'')) ++i;
  std::size_t end = i;
  while (end < text.size() &&
         (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '-' ||
          text[end] == '_' || text[end] == '.' || text[end] == ':')) {
    ++end;
  }
  return std::string(text.substr(i, end - i));
}

std::string FromHeader(std::string_view contentType) { return ValueAfter(contentType, "charset"); }

std::string FromDeclaration(std::string_view body) {
  // An XML declaration only counts at the very start (after a byte order mark).
  std::string_view head = body.substr(0, 1024);
  if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
  if (head.starts_with("<?xml")) {
    const auto end = head.find("?>");
    return ValueAfter(head.substr(0, end), "encoding");
  }
  // An HTML page names its charset in a meta element near its top.
  const std::string lower = AsciiLower(head);
  const auto meta = lower.find("<meta");
  if (meta == std::string::npos) return {};
  return ValueAfter(head.substr(meta), "charset");
}

std::string FromByteOrderMark(std::string_view body) {
  if (body.starts_with("\xEF\xBB\xBF")) return "UTF-8";
  if (body.starts_with("\xFF\xFE")) return "UTF-16LE";
  if (body.starts_with("\xFE\xFF")) return "UTF-16BE";
  return {};
}

// The name iconv knows the charset by, decoding as the phones and browsers did: the GB charsets
// as their superset, Latin-1 as windows-1252.
std::string IconvName(std::string_view charset) {
  const std::string lower = AsciiLower(charset);
  if (lower == "gb2312" || lower == "gbk" || lower == "gb18030" || lower == "cp936" ||
      lower == "x-gbk" || lower == "gb_2312-80" || lower == "euc-cn") {
    return "GB18030";
  }
  if (lower == "iso-8859-1" || lower == "latin1" || lower == "iso8859-1" || lower == "us-ascii" ||
      lower == "ascii") {
    return "WINDOWS-1252";
  }
  if (lower == "utf8") return "UTF-8";
  return std::string(charset);
}

struct Converter {
  explicit Converter(const std::string& from) : cd(g_iconv_open("UTF-8", from.c_str())) {}
  ~Converter() {
    if (valid()) g_iconv_close(cd);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool valid() const { return cd != reinterpret_cast<GIConv>(-1); }
  GIConv cd;
};

std::string Convert(Converter& converter, std::string_view bytes) {
  std::string out;
  char buffer[4096];
  char* in = const_cast<char*>(bytes.data());
  gsize inLeft = bytes.size();
  while (inLeft > 0) {
    char* outAt = buffer;
    gsize outLeft = sizeof buffer;
    const gsize done = g_iconv(converter.cd, &in, &inLeft, &outAt, &outLeft);
    out.append(buffer, outAt - buffer);
    if (done == static_cast<gsize>(-1)) {
      if (errno == E2BIG) continue;
      // A byte that is not in the charset, or a sequence cut short at the end.
      out += "\xEF\xBF\xBD";
      ++in;
      --inLeft;
      g_iconv(converter.cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  return out;
}

}  // namespace

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = g_ascii_tolower(c);
  return lower;
}

std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

std::string DeclaredCharset(std::string_view contentType, std::string_view body) {
  if (std::string charset = FromHeader(contentType); !charset.empty()) return charset;
  if (std::string charset = FromDeclaration(body); !charset.empty()) return charset;
  return FromByteOrderMark(body);
}

std::optional<std::string> TextAsUtf8(std::string_view body, std::string_view charset) {
  std::string name = IconvName(charset);
  if (name.empty()) {
    // Undeclared: UTF-8 as WML assumes, else the Latin-1 that undeclared decks were written in.
    std::string_view utf8 = body;
    if (utf8.starts_with("\xEF\xBB\xBF")) utf8.remove_prefix(3);
    if (g_utf8_validate(utf8.data(), static_cast<gssize>(utf8.size()), nullptr)) {
      return std::string(utf8);
    }
    name = "WINDOWS-1252";
  }
  Converter converter(name);
  if (!converter.valid()) return std::nullopt;
  std::string text = Convert(converter, body);
  if (std::string_view(text).starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  return text;
}

}  // namespace gateway
