// The page around every converted screen: a fixed 980 x 980 page with the phone screen where the
// browser's viewport shows it, the soft keys that step back, reload and step forward, and the
// gateway's own runtime when the screen needs one.
#include <gio/gio.h>

#include <cstdio>

#include "gateway/pages.h"

namespace gateway {
namespace {

// Compiled into the library, so never missing.
const std::string& Style() {
  static const std::string style = ResourceText("/gateway/page/phone.css").value_or("");
  return style;
}

}  // namespace

const std::string& PageRuntime() {
  // The script runtime first: the deck runtime hands it the calls of WMLScript functions.
  static const std::string runtime =
      ResourceText("/gateway/page/wmlscript_runtime.js").value_or("") +
      ResourceText("/gateway/page/wml_runtime.js").value_or("");
  return runtime;
}

std::optional<std::string> ResourceText(const char* path) {
  GBytes* bytes = g_resources_lookup_data(path, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (!bytes) return std::nullopt;
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string text(data, size);
  g_bytes_unref(bytes);
  return text;
}

std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      case '\0':
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // "<", ">" and "&" as escapes keep "</script>" and "<!--" out of the element's text.
    if (c < 0x20 || c == '<' || c == '>' || c == '&' || c == '"' || c == '\\') {
      if (c == '"' || c == '\\') {
        out += '\\';
        out += static_cast<char>(c);
      } else {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04x", c);
        out += escape;
      }
    } else if (c == 0xE2 && i + 2 < text.size() && text[i + 1] == '\x80' &&
               (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
      out += text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string PhonePage(std::string_view title, std::string_view screenHtml,
                      std::string_view deckJson) {
  std::string page =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=980\"><title>";
  page += EscapeHtml(title);
  page += "</title><style>";
  page += Style();
  page += "</style></head><body><div class=\"zw-screen\">";
  // The soft keys come first so that they are the page's first links.
  page +=
      "<nav class=\"zw-keys\"><a class=\"zw-key\" href=\"javascript:history.go(-1);\">后退</a>"
      "<a class=\"zw-key\" href=\"javascript:location.reload();\">刷新</a>"
      "<a class=\"zw-key\" href=\"javascript:history.go(1);\">前进</a></nav>";
  page += "<div class=\"zw-title\">";
  page += EscapeHtml(title);
  page += "</div><div class=\"zw-content\">";
  page += screenHtml;
  page += "</div></div>";
  if (!deckJson.empty()) {
    page += "<script type=\"application/json\" class=\"zw-deck\">";
    page += deckJson;
    page += "</script><script>";
    page += PageRuntime();
    page += "</script>";
  }
  page += "</body></html>\n";
  return page;
}

std::string ErrorPage(std::string_view title, std::string_view message, std::string_view address) {
  std::string card = "<section class=\"zw-card ";
  card += kErrorCardClass;
  card += "\"><h1 class=\"zw-error-title\">";
  card += EscapeHtml(title);
  card += "</h1><p class=\"zw-error-message\">";
  card += EscapeHtml(message);
  card += "</p>";
  if (!address.empty()) {
    card += "<p class=\"zw-error-address\">";
    card += EscapeHtml(address);
    card += "</p>";
  }
  card += "</section>";
  return PhonePage(title, card, {});
}

}  // namespace gateway
