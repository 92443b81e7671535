// WMLScript source to JavaScript: a lexer, a recursive-descent parser that writes the JavaScript
// as it goes, and the checks a WMLScript compiler makes. What comes out can reach nothing the
// source names directly: variables become "v_" names, functions "f_" names, every operator and
// library function is a call on the runtime's frozen `$L`, string literals are ASCII-only
// escaped literals, and loops and calls count against the runtime's step budget.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gateway/pages.h"
#include "gateway/wmlscript.h"

namespace gateway {
namespace {

// Nesting deeper than this in expressions or statements is refused rather than recursed into.
constexpr int kMaxNesting = 200;
// A unit of more tokens is refused: real units have a few thousand.
constexpr std::size_t kMaxTokens = 200000;
constexpr std::int64_t kMaxInteger = 2147483647;

struct Refusal {
  int line;
  std::string message;
};

enum class Kind { End, Name, Integer, Float, String, Punct };

struct Token {
  Kind kind = Kind::End;
  std::string text;       // a name or a punctuator
  std::u16string string;  // a string literal's value
  std::int64_t integer = 0;
  double real = 0;
  int line = 1;
  int level = -1;  // a binary operator's precedence, loosest 0; -1 for anything else
};

// The binary operators by precedence, loosest first.
int BinaryLevel(const std::string& op) {
  static const std::map<std::string, int> levels = {
      {"||", 0}, {"&&", 1}, {"|", 2}, {"^", 3},  {"&", 4},   {"==", 5}, {"!=", 5},
      {"<", 6},  {"<=", 6}, {">", 6}, {">=", 6}, {"<<", 7},  {">>", 7}, {">>>", 7},
      {"+", 8},  {"-", 8},  {"*", 9}, {"/", 9},  {"div", 9}, {"%", 9}};
  const auto level = levels.find(op);
  return level == levels.end() ? -1 : level->second;
}

// The library functions a unit may call, as "Library.function" (on the runtime
// "$L.Library_function"): their argument count, and whether the call waits for the user (the
// function then yields to the runtime).
struct LibraryFunction {
  int arguments;
  bool waits;
};

const std::map<std::string, LibraryFunction>& Library() {
  static const std::map<std::string, LibraryFunction> library = {
      {"Lang.abs", {1, false}},
      {"Lang.min", {2, false}},
      {"Lang.max", {2, false}},
      {"Lang.parseInt", {1, false}},
      {"Lang.parseFloat", {1, false}},
      {"Lang.isInt", {1, false}},
      {"Lang.isFloat", {1, false}},
      {"Lang.maxInt", {0, false}},
      {"Lang.minInt", {0, false}},
      {"Lang.float", {0, false}},
      {"Lang.exit", {1, false}},
      {"Lang.abort", {1, false}},
      {"Lang.random", {1, false}},
      {"Lang.seed", {1, false}},
      {"Lang.characterSet", {0, false}},
      {"Float.int", {1, false}},
      {"Float.floor", {1, false}},
      {"Float.ceil", {1, false}},
      {"Float.pow", {2, false}},
      {"Float.round", {1, false}},
      {"Float.sqrt", {1, false}},
      {"Float.maxFloat", {0, false}},
      {"Float.minFloat", {0, false}},
      {"String.length", {1, false}},
      {"String.isEmpty", {1, false}},
      {"String.charAt", {2, false}},
      {"String.subString", {3, false}},
      {"String.find", {2, false}},
      {"String.replace", {3, false}},
      {"String.elements", {2, false}},
      {"String.elementAt", {3, false}},
      {"String.removeAt", {3, false}},
      {"String.replaceAt", {4, false}},
      {"String.insertAt", {4, false}},
      {"String.squeeze", {1, false}},
      {"String.trim", {1, false}},
      {"String.compare", {2, false}},
      {"String.toString", {1, false}},
      {"String.format", {2, false}},
      {"URL.isValid", {1, false}},
      {"URL.getScheme", {1, false}},
      {"URL.getHost", {1, false}},
      {"URL.getPort", {1, false}},
      {"URL.getPath", {1, false}},
      {"URL.getParameters", {1, false}},
      {"URL.getQuery", {1, false}},
      {"URL.getFragment", {1, false}},
      {"URL.getBase", {0, false}},
      {"URL.getReferer", {0, false}},
      {"URL.resolve", {2, false}},
      {"URL.escapeString", {1, false}},
      {"URL.unescapeString", {1, false}},
      {"URL.loadString", {2, false}},
      {"WMLBrowser.getVar", {1, false}},
      {"WMLBrowser.setVar", {2, false}},
      {"WMLBrowser.go", {1, false}},
      {"WMLBrowser.prev", {0, false}},
      {"WMLBrowser.newContext", {0, false}},
      {"WMLBrowser.getCurrentCard", {0, false}},
      {"WMLBrowser.refresh", {0, false}},
      {"Dialogs.prompt", {2, true}},
      {"Dialogs.confirm", {3, true}},
      {"Dialogs.alert", {1, true}},
  };
  return library;
}

// Words the language keeps for itself or for later; none can name a variable or a function.
bool Reserved(const std::string& word) {
  static const std::set<std::string> words = {
      "break",   "continue", "div",     "else",    "extern",  "for",      "function", "if",
      "isvalid", "return",   "typeof",  "use",     "var",     "while",    "true",     "false",
      "invalid", "case",     "catch",   "class",   "const",   "debugger", "default",  "delete",
      "do",      "enum",     "export",  "extends", "finally", "import",   "in",       "lib",
      "new",     "null",     "private", "public",  "sizeof",  "struct",   "super",    "switch",
      "this",    "throw",    "try",     "void",    "with"};
  return words.contains(word);
}

// A JavaScript string literal of UTF-16 code units, all of it printable ASCII: quotes,
// backslashes, "<", ">", "&", controls and everything beyond ASCII (U+2028 among them) escaped.
std::string JsString(std::u16string_view text) {
  std::string out = "\"";
  for (char16_t c : text) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '<' && c != '>' && c != '&') {
      out += static_cast<char>(c);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      out += escape;
    }
  }
  return out + "\"";
}

// UTF-8 (invalid bytes as U+FFFD) to UTF-16.
std::u16string Utf16(std::string_view text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::uint32_t code = 0xFFFD;
    std::size_t length = 1;
    if (c < 0x80) {
      code = c;
    } else if ((c >> 5) == 0x6 || (c >> 4) == 0xE || (c >> 3) == 0x1E) {
      length = (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 4;
      code = c & (0x3F >> (length - 1));
      bool valid = i + length <= text.size();
      for (std::size_t k = 1; valid && k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        valid = (next >> 6) == 0x2;
        code = (code << 6) | (next & 0x3F);
      }
      if (!valid || code > 0x10FFFF) {
        code = 0xFFFD;
        length = 1;
      }
    }
    if (code >= 0x10000) {
      code -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (code >> 10));
      out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
    i += length;
  }
  return out;
}

std::string JsString(std::string_view utf8) { return JsString(Utf16(utf8)); }

bool NameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool NameChar(char c) { return NameStart(c) || (c >= '0' && c <= '9'); }
bool Digit(char c) { return c >= '0' && c <= '9'; }
bool HexDigit(char c) { return Digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int HexValue(char c) {
  return Digit(c) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : c - 'A' + 10;
}

class Lexer {
 public:
  explicit Lexer(std::string_view source) : source_(source) {}

  std::vector<Token> Tokens() {
    std::vector<Token> tokens;
    tokens.reserve(std::min(source_.size() / 4 + 16, kMaxTokens + 1));
    for (;;) {
      SkipSpace();
      Token token;
      token.line = line_;
      if (at_ >= source_.size()) {
        tokens.push_back(token);
        return tokens;
      }
      const char c = source_[at_];
      if (NameStart(c)) {
        const std::size_t start = at_;
        while (at_ < source_.size() && NameChar(source_[at_])) ++at_;
        token.kind = Kind::Name;
        token.text = std::string(source_.substr(start, at_ - start));
        // "div=" is one operator.
        if (token.text == "div" && Peek(0) == '=') {
          ++at_;
          token.kind = Kind::Punct;
          token.text = "div=";
        }
      } else if (Digit(c) || (c == '.' && Digit(Peek(1)))) {
        Number(token);
      } else if (c == '"' || c == '\'') {
        token.kind = Kind::String;
        token.string = StringLiteral(c);
      } else {
        token.kind = Kind::Punct;
        token.text = Punctuator();
      }
      tokens.push_back(std::move(token));
      if (tokens.size() > kMaxTokens) Refuse("unit too large");
    }
  }

 private:
  char Peek(std::size_t ahead) const {
    return at_ + ahead < source_.size() ? source_[at_ + ahead] : '\0';
  }
  [[noreturn]] void Refuse(const std::string& message) const { throw Refusal{line_, message}; }

  void SkipSpace() {
    while (at_ < source_.size()) {
      const char c = source_[at_];
      if (c == '\n') {
        ++line_;
        ++at_;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f') {
        ++at_;
      } else if (c == '/' && Peek(1) == '/') {
        while (at_ < source_.size() && source_[at_] != '\n') ++at_;
      } else if (c == '/' && Peek(1) == '*') {
        const std::size_t end = source_.find("*/", at_ + 2);
        if (end == std::string_view::npos) Refuse("unterminated comment");
        for (std::size_t i = at_; i < end; ++i) line_ += source_[i] == '\n';
        at_ = end + 2;
      } else {
        return;
      }
    }
  }

  void Number(Token& token) {
    const std::size_t start = at_;
    if (source_[at_] == '0' && (Peek(1) == 'x' || Peek(1) == 'X')) {
      at_ += 2;
      std::int64_t value = 0;
      if (!HexDigit(Peek(0))) Refuse("malformed hexadecimal number");
      while (HexDigit(Peek(0))) {
        value = value * 16 + HexValue(source_[at_++]);
        if (value > kMaxInteger) Refuse("integer literal too large");
      }
      token.kind = Kind::Integer;
      token.integer = value;
    } else {
      while (Digit(Peek(0))) ++at_;
      bool real = false;
      if (Peek(0) == '.') {
        real = true;
        ++at_;
        while (Digit(Peek(0))) ++at_;
      }
      if ((Peek(0) == 'e' || Peek(0) == 'E') &&
          (Digit(Peek(1)) || ((Peek(1) == '+' || Peek(1) == '-') && Digit(Peek(2))))) {
        real = true;
        at_ += 2;
        while (Digit(Peek(0))) ++at_;
      }
      const std::string text(source_.substr(start, at_ - start));
      if (real) {
        token.kind = Kind::Float;
        token.real = std::strtod(text.c_str(), nullptr);
      } else {
        const bool octal = text.size() > 1 && text[0] == '0';
        std::int64_t value = 0;
        for (char digit : text) {
          if (octal && digit > '7') Refuse("malformed octal number");
          value = value * (octal ? 8 : 10) + (digit - '0');
          if (value > kMaxInteger + 1) Refuse("integer literal too large");
        }
        token.kind = Kind::Integer;
        token.integer = value;
      }
    }
    if (NameChar(Peek(0))) Refuse("malformed number");
  }

  std::u16string StringLiteral(char quote) {
    ++at_;
    std::string raw;  // UTF-8 between escapes
    std::u16string value;
    auto flush = [&] {
      value += Utf16(raw);
      raw.clear();
    };
    for (;;) {
      if (at_ >= source_.size() || source_[at_] == '\n') Refuse("unterminated string");
      const char c = source_[at_++];
      if (c == quote) break;
      if (c != '\\') {
        raw += c;
        continue;
      }
      flush();
      const char e = Peek(0);
      ++at_;
      switch (e) {
        case '\'':
        case '"':
        case '\\':
        case '/':
          value += static_cast<char16_t>(e);
          break;
        case 'b':
          value += u'\b';
          break;
        case 'f':
          value += u'\f';
          break;
        case 'n':
          value += u'\n';
          break;
        case 'r':
          value += u'\r';
          break;
        case 't':
          value += u'\t';
          break;
        case 'x':
        case 'u': {
          const int digits = e == 'x' ? 2 : 4;
          unsigned code = 0;
          for (int k = 0; k < digits; ++k) {
            if (!HexDigit(Peek(0))) Refuse("malformed escape in string");
            code = code * 16 + static_cast<unsigned>(HexValue(source_[at_++]));
          }
          value += static_cast<char16_t>(code);
          break;
        }
        default:
          if (e >= '0' && e <= '7') {
            unsigned code = static_cast<unsigned>(e - '0');
            for (int k = 0; k < 2 && Peek(0) >= '0' && Peek(0) <= '7' && code * 8 < 256; ++k) {
              code = code * 8 + static_cast<unsigned>(source_[at_++] - '0');
            }
            value += static_cast<char16_t>(code);
          } else {
            Refuse("malformed escape in string");
          }
      }
    }
    flush();
    return value;
  }

  std::string Punctuator() {
    // Longest first, so that ">>>=" is not read as ">>" and ">=".
    static constexpr std::string_view kPunctuators[] = {
        ">>>=", "<<=", ">>=", ">>>", "==", "!=", "<=", ">=", "&&", "||", "++", "--",
        "+=",   "-=",  "*=",  "/=",  "%=", "&=", "|=", "^=", "<<", ">>", "(",  ")",
        "{",    "}",   ";",   ",",   "=",  "<",  ">",  "!",  "~",  "?",  ":",  ".",
        "#",    "+",   "-",   "*",   "/",  "&",  "|",  "^",  "%"};
    const std::string_view rest = source_.substr(at_);
    for (std::string_view punctuator : kPunctuators) {
      if (punctuator[0] == rest[0] && rest.starts_with(punctuator)) {
        at_ += punctuator.size();
        return std::string(punctuator);
      }
    }
    Refuse("unexpected character");
  }

  std::string_view source_;
  std::size_t at_ = 0;
  int line_ = 1;
};

// The runtime's function for each binary operator; compound assignments use the same.
const std::map<std::string, std::string>& BinaryOperators() {
  static const std::map<std::string, std::string> operators = {
      {"+", "add"},  {"-", "sub"},  {"*", "mul"},   {"/", "quo"}, {"div", "idiv"}, {"%", "rem"},
      {"<<", "shl"}, {">>", "sar"}, {">>>", "shr"}, {"&", "and"}, {"|", "or"},     {"^", "xor"},
      {"==", "eq"},  {"!=", "ne"},  {"<", "lt"},    {"<=", "le"}, {">", "gt"},     {">=", "ge"}};
  return operators;
}

class Translator {
 public:
  Translator(std::vector<Token> tokens, std::string_view address, const ScriptSupport& support)
      : tokens_(std::move(tokens)), address_(address), support_(support) {
    for (Token& token : tokens_) {
      if (token.kind == Kind::Punct || (token.kind == Kind::Name && token.text == "div")) {
        token.level = BinaryLevel(token.text);
      }
    }
  }

  std::string Unit() {
    while (IsName("use")) Pragma();
    std::string body;
    while (!At(Kind::End)) body += Function();
    for (const Call& call : calls_) {
      const auto function = functions_.find(call.name);
      if (function == functions_.end()) {
        throw Refusal{call.line, "no function named " + call.name};
      }
      if (function->second.parameters != call.arguments) {
        throw Refusal{call.line, "wrong number of arguments for " + call.name};
      }
    }
    std::string externs;
    for (const auto& [name, function] : functions_) {
      if (!function.external) continue;
      if (!externs.empty()) externs += ',';
      externs +=
          "[" + JsString(name) + ",f_" + name + "," + std::to_string(function.parameters) + "]";
    }
    std::string uses;
    for (const auto& [name, url] : uses_) {
      if (!uses.empty()) uses += ',';
      uses += "[" + JsString(name) + "," + JsString(url) + "]";
    }
    std::string header = "{\"floats\":";
    header += support_.floats ? "true" : "false";
    header += ",\"access\":";
    header += access_ ? "{\"domain\":" + JsString(accessDomain_) +
                            ",\"path\":" + JsString(accessPath_) + "}"
                      : "null";
    header += ",\"uses\":[" + uses + "]}";
    return "ZwWmlScript.unit(" + JsString(address_) + "," + header +
           ",function($L){\"use strict\";\n" + body + "return [" + externs + "];\n});\n";
  }

 private:
  struct FunctionInfo {
    int parameters = 0;
    bool external = false;
  };
  struct Call {
    std::string name;
    int arguments;
    int line;
  };

  const Token& Current() const { return tokens_[at_]; }
  const Token& Ahead(std::size_t n) const { return tokens_[std::min(at_ + n, tokens_.size() - 1)]; }
  bool At(Kind kind) const { return Current().kind == kind; }
  bool IsName(const char* name) const { return At(Kind::Name) && Current().text == name; }
  bool IsPunct(const char* punct) const { return At(Kind::Punct) && Current().text == punct; }
  [[noreturn]] void Refuse(const std::string& message) const {
    throw Refusal{Current().line, message};
  }
  void Expect(const char* punct) {
    if (!IsPunct(punct)) Refuse(std::string("expected ") + punct);
    ++at_;
  }
  void ExpectName(const char* name) {
    if (!IsName(name)) Refuse(std::string("expected ") + name);
    ++at_;
  }
  bool Accept(const char* punct) {
    if (!IsPunct(punct)) return false;
    ++at_;
    return true;
  }
  std::string Identifier() {
    if (!At(Kind::Name) || Reserved(Current().text)) Refuse("expected a name");
    return tokens_[at_++].text;
  }
  std::u16string StringToken() {
    if (!At(Kind::String)) Refuse("expected a string");
    return tokens_[at_++].string;
  }
  static std::string Utf8(const std::u16string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      std::uint32_t code = text[i];
      if (code >= 0xD800 && code < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
          text[i + 1] < 0xE000) {
        code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
      }
      if (code < 0x80) {
        out += static_cast<char>(code);
      } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
      } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
      } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
      }
    }
    return out;
  }

  // use url Name "address"; use access domain "d" path "p"; use meta name|http equiv|user agent.
  void Pragma() {
    ExpectName("use");
    if (IsName("url")) {
      ++at_;
      const std::string name = Identifier();
      if (uses_.contains(name)) Refuse("unit name used twice: " + name);
      uses_[name] = Utf8(StringToken());
    } else if (IsName("access")) {
      ++at_;
      if (access_) Refuse("more than one access pragma");
      access_ = true;
      if (IsName("domain")) {
        ++at_;
        accessDomain_ = Utf8(StringToken());
      }
      if (IsName("path")) {
        ++at_;
        accessPath_ = Utf8(StringToken());
      }
      if (accessDomain_.empty() && accessPath_.empty()) Refuse("access pragma without a rule");
    } else if (IsName("meta")) {
      ++at_;
      if (IsName("http")) {
        ++at_;
        ExpectName("equiv");
      } else if (IsName("user")) {
        ++at_;
        ExpectName("agent");
      } else {
        ExpectName("name");
      }
      StringToken();
      StringToken();
      if (At(Kind::String)) StringToken();
    } else {
      Refuse("unknown pragma");
    }
    Expect(";");
  }

  std::string Function() {
    bool external = false;
    if (IsName("extern")) {
      external = true;
      ++at_;
    }
    ExpectName("function");
    const std::string name = Identifier();
    if (functions_.contains(name)) Refuse("function defined twice: " + name);
    Expect("(");
    locals_.clear();
    std::vector<std::string> parameters;
    if (!IsPunct(")")) {
      do {
        const std::string parameter = Identifier();
        if (locals_.contains(parameter)) Refuse("parameter named twice: " + parameter);
        locals_.insert(parameter);
        parameters.push_back(parameter);
      } while (Accept(","));
    }
    Expect(")");
    functions_[name] = {static_cast<int>(parameters.size()), external};
    declared_.clear();
    loops_ = 0;
    if (!IsPunct("{")) Refuse("expected {");
    const std::string body = Block();
    Accept(";");
    std::string js = "function* f_" + name + "(";
    for (std::size_t i = 0; i < parameters.size(); ++i) {
      js += (i ? ",v_" : "v_") + parameters[i];
    }
    js += "){let $t";
    for (const std::string& local : declared_) js += ",v_" + local + "=\"\"";
    js += ";$L.enter();try" + body + "finally{$L.leave();}return \"\";}\n";
    return js;
  }

  // Bounds the parser's recursion so that hostile nesting is refused, not a crashed gateway.
  struct Nest {
    explicit Nest(Translator& t) : translator(t) {
      if (++translator.depth_ > kMaxNesting) translator.Refuse("nested too deeply");
    }
    ~Nest() { --translator.depth_; }
    Translator& translator;
  };

  std::string Block() {
    Nest nest(*this);
    Expect("{");
    std::string js = "{";
    while (!IsPunct("}")) {
      if (At(Kind::End)) Refuse("expected }");
      js += Statement();
    }
    ++at_;
    return js + "}";
  }

  std::string Statement() {
    Nest nest(*this);
    if (IsPunct("{")) return Block();
    if (Accept(";")) return ";";
    if (IsName("var")) {
      ++at_;
      std::string js = Declarations();
      Expect(";");
      return js + ";";
    }
    if (IsName("if")) {
      ++at_;
      Expect("(");
      std::string js = "if($L.test(" + Expression() + "))";
      Expect(")");
      js += Statement();
      if (IsName("else")) {
        ++at_;
        js += "else " + Statement();
      }
      return js;
    }
    if (IsName("while")) {
      ++at_;
      Expect("(");
      std::string js = "while($L.loop()&&$L.test(" + Expression() + "))";
      Expect(")");
      return js + LoopBody();
    }
    if (IsName("for")) {
      ++at_;
      Expect("(");
      std::string init;
      if (IsName("var")) {
        ++at_;
        init = Declarations();
      } else if (!IsPunct(";")) {
        init = Expression();
      }
      Expect(";");
      std::string condition = IsPunct(";") ? "" : "&&$L.test(" + Expression() + ")";
      Expect(";");
      std::string step = IsPunct(")") ? "" : Expression();
      Expect(")");
      return "for(" + init + ";$L.loop()" + condition + ";" + step + ")" + LoopBody();
    }
    if (IsName("break") || IsName("continue")) {
      const std::string word = Current().text;
      if (loops_ == 0) Refuse(word + " outside a loop");
      ++at_;
      Expect(";");
      return word + ";";
    }
    if (IsName("return")) {
      ++at_;
      std::string value = IsPunct(";") ? "\"\"" : Expression();
      Expect(";");
      return "return " + value + ";";
    }
    std::string js = Expression();
    Expect(";");
    return js + ";";
  }

  std::string LoopBody() {
    ++loops_;
    std::string body = Statement();
    --loops_;
    return body;
  }

  // var a, b = e: every variable lives for the whole function, set to "" or its value here.
  std::string Declarations() {
    std::string js;
    do {
      const std::string name = Identifier();
      if (locals_.contains(name)) Refuse("variable declared twice: " + name);
      std::string value = "\"\"";
      if (Accept("=")) value = Assignment();
      locals_.insert(name);
      declared_.push_back(name);
      js += (js.empty() ? "" : ",") + ("v_" + name + "=" + value);
    } while (Accept(","));
    return js;
  }

  std::string Variable(const std::string& name) const {
    if (!locals_.contains(name)) Refuse("no variable named " + name);
    return "v_" + name;
  }

  std::string Expression() {
    Nest nest(*this);
    std::string js = Assignment();
    if (!IsPunct(",")) return js;
    js = "(" + js;
    while (Accept(",")) js += "," + Assignment();
    return js + ")";
  }

  std::string Assignment() {
    Nest nest(*this);
    if (At(Kind::Name) && Ahead(1).kind == Kind::Punct) {
      const std::string& op = Ahead(1).text;
      const bool plain = op == "=";
      const bool compound = op.size() >= 2 && op.back() == '=' && op != "==" && op != "!=" &&
                            op != "<=" && op != ">=";
      if (plain || compound) {
        const std::string target = Variable(Identifier());
        ++at_;
        const std::string value = Assignment();
        if (plain) return "(" + target + "=" + value + ")";
        const std::string binary = BinaryOperators().at(op.substr(0, op.size() - 1));
        return "(" + target + "=$L." + binary + "(" + target + "," + value + "))";
      }
    }
    return Conditional();
  }

  std::string Conditional() {
    std::string condition = Binary(0);
    if (!Accept("?")) return condition;
    std::string yes = Assignment();
    Expect(":");
    std::string no = Assignment();
    return "($t=$L.bool(" + condition + "),$t===true?" + yes + ":$t===false?" + no + ":$L.I)";
  }

  // Binary operators by precedence climbing: an operand, then operators that bind at least as
  // tightly as `minimum`, each with its right operand of the next tighter level.
  std::string Binary(int minimum) {
    Nest nest(*this);
    // A chain "a + b + c ..." wraps its left side once per operator: the openings are kept
    // apart and joined at the end, so that a long chain costs its length, not its square.
    std::vector<std::string> openings;
    std::string js = Unary();
    for (;;) {
      const int level = Current().level;
      if (level < minimum) break;
      const std::string op = Current().text;
      ++at_;
      const std::string right = Binary(level + 1);
      if (op == "&&" || op == "||") {
        // Short-circuit: the right operand runs only when the left one decides nothing.
        openings.push_back("($t=$L.bool(");
        js += std::string("),$t===") + (op == "&&" ? "true" : "false") + "?$L.bool(" + right +
              "):$t)";
      } else {
        openings.push_back("$L." + BinaryOperators().at(op) + "(");
        js += "," + right + ")";
      }
    }
    if (openings.empty()) return js;
    std::string out;
    for (auto opening = openings.rbegin(); opening != openings.rend(); ++opening) out += *opening;
    return out + js;
  }

  std::string Unary() {
    Nest nest(*this);
    if (IsPunct("++") || IsPunct("--")) {
      const std::string step = Current().text == "++" ? "inc" : "dec";
      ++at_;
      const std::string target = Variable(Identifier());
      return "(" + target + "=$L." + step + "(" + target + "))";
    }
    static const std::map<std::string, std::string> kUnary = {
        {"typeof", "typeOf"}, {"isvalid", "isValid"}, {"-", "neg"},
        {"+", "pos"},         {"~", "not"},           {"!", "lnot"}};
    if (At(Kind::Punct) || At(Kind::Name)) {
      const auto unary = kUnary.find(Current().text);
      if (unary != kUnary.end() && unary->first == "-" && Ahead(1).kind == Kind::Integer &&
          Ahead(1).integer == kMaxInteger + 1) {
        at_ += 2;  // the one literal that exists only negated
        return "(-2147483648)";
      }
      if (unary != kUnary.end()) {
        ++at_;
        return "$L." + unary->second + "(" + Unary() + ")";
      }
    }
    return Postfix();
  }

  std::string Postfix() {
    if (At(Kind::Name) && Ahead(1).kind == Kind::Punct &&
        (Ahead(1).text == "++" || Ahead(1).text == "--")) {
      const std::string target = Variable(Identifier());
      const std::string step = Current().text == "++" ? "inc" : "dec";
      ++at_;
      // The old value, as a number, then the variable stepped.
      return "$L.first($L.pos(" + target + ")," + target + "=$L." + step + "(" + target + "))";
    }
    return Primary();
  }

  std::string Arguments(int& count) {
    Expect("(");
    std::string js;
    count = 0;
    if (!IsPunct(")")) {
      do {
        js += (count++ ? "," : "") + Assignment();
      } while (Accept(","));
    }
    Expect(")");
    return js;
  }

  std::string Primary() {
    Nest nest(*this);
    const Token& token = Current();
    switch (token.kind) {
      case Kind::Integer:
        if (token.integer > kMaxInteger) Refuse("integer literal too large");
        ++at_;
        return std::to_string(token.integer);
      case Kind::Float: {
        ++at_;
        if (!std::isfinite(token.real)) return "$L.I";
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", token.real);
        return std::string("$L.fl(") + text + ")";
      }
      case Kind::String:
        ++at_;
        return JsString(token.string);
      case Kind::Punct:
        if (Accept("(")) {
          std::string js = Expression();
          Expect(")");
          return "(" + js + ")";
        }
        Refuse("unexpected " + token.text);
      case Kind::End:
        Refuse("unexpected end of the unit");
      case Kind::Name:
        break;
    }
    if (token.text == "true" || token.text == "false") {
      ++at_;
      return token.text;
    }
    if (token.text == "invalid") {
      ++at_;
      return "$L.I";
    }
    const std::string name = Identifier();
    const int line = token.line;
    int count = 0;
    if (Accept(".")) {
      // Lib.function(...): the only member syntax there is, looked up in a fixed table.
      const std::string member = Identifier();
      const auto function = Library().find(name + "." + member);
      if (function == Library().end()) Refuse("no library function " + name + "." + member);
      if (!IsPunct("(")) Refuse("library function " + name + "." + member + " not called");
      const std::string arguments = Arguments(count);
      if (count != function->second.arguments) {
        Refuse("wrong number of arguments for " + name + "." + member);
      }
      const std::string call = "$L." + name + "_" + member + "(" + arguments + ")";
      return function->second.waits ? "(yield " + call + ")" : call;
    }
    if (Accept("#")) {
      // Unit#function(...): an external function of a unit named by a use url pragma.
      if (!uses_.contains(name)) Refuse("no unit named " + name);
      const std::string function = Identifier();
      const std::string arguments = Arguments(count);
      return "(yield* $L.call(" + JsString(name) + "," + JsString(function) + ",[" + arguments +
             "]))";
    }
    if (IsPunct("(")) {
      const std::string arguments = Arguments(count);
      calls_.push_back({name, count, line});
      return "(yield* f_" + name + "(" + arguments + "))";
    }
    return Variable(name);
  }

  std::vector<Token> tokens_;
  std::size_t at_ = 0;
  std::string address_;
  ScriptSupport support_;
  std::map<std::string, std::string> uses_;
  bool access_ = false;
  std::string accessDomain_;
  std::string accessPath_;
  std::map<std::string, FunctionInfo> functions_;
  std::vector<Call> calls_;
  std::set<std::string> locals_;       // parameters and variables of the function being read
  std::vector<std::string> declared_;  // its variables, declared at its top
  int loops_ = 0;
  int depth_ = 0;
};

std::string MediaType(std::string_view contentType) {
  std::string type;
  for (char c : contentType.substr(0, contentType.find(';'))) {
    if (c != ' ' && c != '\t') type += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
  return type;
}

}  // namespace

ScriptTranslation TranslateWmlScript(std::string_view source, std::string_view address,
                                     const ScriptSupport& support) {
  try {
    Translator translator(Lexer(source).Tokens(), address, support);
    return {translator.Unit(), {}};
  } catch (const Refusal& refusal) {
    return {{}, "line " + std::to_string(refusal.line) + ": " + refusal.message};
  }
}

std::string ScriptFailure(std::string_view address, std::string_view message) {
  return "ZwWmlScript.fail(" + JsString(address) + "," + JsString(message) + ");\n";
}

std::string ScriptAnswer(const OriginAnswer& answer, const ScriptSupport& support) {
  const std::string type = MediaType(answer.contentType);
  const bool binary = !answer.body.empty() && static_cast<unsigned char>(answer.body[0]) < 0x09;
  if (type == "application/vnd.wap.wmlscriptc" ||
      (binary && (type.empty() || type == "application/octet-stream"))) {
    return ScriptFailure(answer.address, kCompiledScriptMessage);
  }
  if (type != "text/vnd.wap.wmlscript" && type != "text/plain" && !type.empty() &&
      type != "application/octet-stream") {
    return ScriptFailure(answer.address, "这个地址的内容不是 WMLScript。");
  }
  const std::string charset = DeclaredCharset(answer.contentType, {});
  const std::string text = TextAsUtf8(answer.body, charset)
                               .value_or(TextAsUtf8(answer.body, {}).value_or(std::string()));
  ScriptTranslation translation = TranslateWmlScript(text, answer.address, support);
  if (translation.javascript.empty()) {
    return ScriptFailure(answer.address,
                         "WMLScript 有错误，无法运行（" + translation.error + "）。");
  }
  return std::move(translation.javascript);
}

}  // namespace gateway
