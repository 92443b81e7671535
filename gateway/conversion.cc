// Which converter an answer goes to, by its Content-Type and, when that says nothing useful, by
// what its first bytes look like.
#include "gateway/pages.h"
#include "gateway/wmlscript.h"

namespace gateway {
namespace {

enum class Kind { Wml, Wbxml, Html, Script, CompiledScript, Unknown };

std::string MediaType(std::string_view contentType) {
  return AsciiLower(Trim(contentType.substr(0, contentType.find(';'))));
}

Kind Sniff(std::string_view body) {
  if (!body.empty() && body[0] >= 0x01 && body[0] <= 0x03) return Kind::Wbxml;
  const std::string head = AsciiLower(body.substr(0, 512));
  if (head.find("<wml") != std::string::npos) return Kind::Wml;
  if (head.find("<html") != std::string::npos || head.find("<!doctype html") != std::string::npos) {
    return Kind::Html;
  }
  if (head.find("<?xml") != std::string::npos) return Kind::Wml;
  return Kind::Unknown;
}

Kind KindOf(const OriginAnswer& answer) {
  const std::string type = MediaType(answer.contentType);
  // Servers of the time sent compiled decks under the text type too; WML text never starts
  // with the WBXML version byte.
  if (type == "text/vnd.wap.wml")
    return Sniff(answer.body) == Kind::Wbxml ? Kind::Wbxml : Kind::Wml;
  if (type == "application/vnd.wap.wmlc") return Kind::Wbxml;
  if (type == "text/vnd.wap.wmlscript") return Kind::Script;
  if (type == "application/vnd.wap.wmlscriptc") return Kind::CompiledScript;
  if (type == "text/html" || type == "application/xhtml+xml" ||
      type == "application/vnd.wap.xhtml+xml") {
    return Kind::Html;
  }
  if (type.empty() || type == "text/plain" || type == "text/xml" || type == "application/xml" ||
      type == "application/octet-stream") {
    return Sniff(answer.body);
  }
  return Kind::Unknown;
}

// The text in the charset the answer declares; an unknown charset counts as none.
std::string Text(const OriginAnswer& answer, std::string_view body) {
  const std::string charset = DeclaredCharset(answer.contentType, body);
  if (auto text = TextAsUtf8(body, charset)) return *std::move(text);
  return TextAsUtf8(body, {}).value_or(std::string());
}

}  // namespace

std::string ConvertAnswer(const OriginAnswer& answer) {
  switch (KindOf(answer)) {
    case Kind::Wml:
      return WmlPage(answer, Text(answer, answer.body));
    case Kind::Wbxml:
      if (auto deck = WbxmlToWml(answer.body)) return WmlPage(answer, *deck);
      return ErrorPage("无法显示", "这个二进制 WML 页面无法解码。", answer.address);
    case Kind::Html:
      return HtmlPage(answer, Text(answer, answer.body));
    case Kind::Script:
      return ErrorPage("无法显示", "WMLScript 要从 WML 卡片里调用：地址#函数(参数)。",
                       answer.address);
    case Kind::CompiledScript:
      return ErrorPage("不支持", kCompiledScriptMessage, answer.address);
    case Kind::Unknown:
      break;
  }
  return ErrorPage("无法显示", "这个地址的内容不是 WML 或 HTML 页面。", answer.address);
}

}  // namespace gateway
