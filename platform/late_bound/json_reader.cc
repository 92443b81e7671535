#include "platform/late_bound/json_reader.h"

#include <charconv>
#include <cstdint>
#include <limits>

namespace platform::detail {
namespace {

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Four hex digits at the start of `text`, or -1.
int HexUnit(std::string_view text) {
  if (text.size() < 4) return -1;
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + 4, value, 16);
  return error == std::errc() && end == text.data() + 4 ? value : -1;
}

char Unescaped(char escape) {
  switch (escape) {
    case 'b':
      return '\b';
    case 'f':
      return '\f';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    default:  // '"', '\\' and '/' stand for themselves
      return escape;
  }
}

}  // namespace

void JsonReader::SkipBlanks() {
  while (!rest_.empty() &&
         (rest_[0] == ' ' || rest_[0] == '\n' || rest_[0] == '\r' || rest_[0] == '\t')) {
    rest_.remove_prefix(1);
  }
}

bool JsonReader::Fail() {
  failed_ = true;
  return false;
}

bool JsonReader::BeginArray() {
  SkipBlanks();
  if (failed_ || rest_.empty() || rest_[0] != '[') return Fail();
  rest_.remove_prefix(1);
  return true;
}

bool JsonReader::NextInArray() {
  SkipBlanks();
  if (failed_ || rest_.empty()) return Fail();
  if (rest_[0] == ']') {
    rest_.remove_prefix(1);
    return false;
  }
  if (rest_[0] == ',') rest_.remove_prefix(1);
  return true;
}

bool JsonReader::Word(std::string_view word) {
  SkipBlanks();
  if (failed_ || !rest_.starts_with(word)) return false;
  rest_.remove_prefix(word.size());
  return true;
}

std::optional<double> JsonReader::Number() {
  SkipBlanks();
  if (failed_) return std::nullopt;
  if (!rest_.empty() && rest_[0] == '"') {
    std::optional<std::string> name = String();
    if (name == "NaN") return std::numeric_limits<double>::quiet_NaN();
    if (name == "Infinity") return std::numeric_limits<double>::infinity();
    if (name == "-Infinity") return -std::numeric_limits<double>::infinity();
    if (name == "-0") return -0.0;
    Fail();
    return std::nullopt;
  }
  // Whole numbers short enough to be exact, as ids and counts come, without the general
  // conversion.
  std::size_t digits = 0;
  std::uint64_t whole = 0;
  while (digits < rest_.size() && digits < 16 && rest_[digits] >= '0' && rest_[digits] <= '9') {
    whole = whole * 10 + static_cast<std::uint64_t>(rest_[digits++] - '0');
  }
  if (digits > 0 && digits < 16 &&
      (digits == rest_.size() ||
       (rest_[digits] != '.' && rest_[digits] != 'e' && rest_[digits] != 'E'))) {
    rest_.remove_prefix(digits);
    return static_cast<double>(whole);
  }
  double value = 0;
  auto [end, error] = std::from_chars(rest_.data(), rest_.data() + rest_.size(), value);
  if (error != std::errc()) {
    Fail();
    return std::nullopt;
  }
  rest_.remove_prefix(static_cast<std::size_t>(end - rest_.data()));
  return value;
}

std::optional<bool> JsonReader::Truth() {
  if (Word("true")) return true;
  if (Word("false")) return false;
  Fail();
  return std::nullopt;
}

bool JsonReader::Null() { return Word("null"); }

std::optional<std::string> JsonReader::String() {
  SkipBlanks();
  if (failed_ || rest_.empty() || rest_[0] != '"') {
    Fail();
    return std::nullopt;
  }
  std::string out;
  std::size_t i = 1;
  while (true) {
    // A plain loop: the general search for either mark costs several times more per character.
    std::size_t special = i;
    while (special < rest_.size() && rest_[special] != '"' && rest_[special] != '\\') ++special;
    if (special == rest_.size()) break;
    out.append(rest_.substr(i, special - i));
    if (rest_[special] == '"') {
      rest_.remove_prefix(special + 1);
      return out;
    }
    if (special + 1 >= rest_.size()) break;
    const char escape = rest_[special + 1];
    i = special + 2;
    if (escape != 'u') {
      out += Unescaped(escape);
      continue;
    }
    const int unit = HexUnit(rest_.substr(i));
    if (unit < 0) break;
    i += 4;
    char32_t c = static_cast<char32_t>(unit);
    if (unit >= 0xD800 && unit < 0xDC00 && rest_.substr(i, 2) == "\\u") {
      const int low = HexUnit(rest_.substr(i + 2));
      if (low >= 0xDC00 && low < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + static_cast<char32_t>(low - 0xDC00);
        i += 6;
      }
    }
    // A lone surrogate has no UTF-8 form.
    AppendUtf8(out, c >= 0xD800 && c < 0xE000 ? U'\uFFFD' : c);
  }
  Fail();
  return std::nullopt;
}

}  // namespace platform::detail
