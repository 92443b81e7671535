#include "platform/gtk/template_settings.h"

#include <glib.h>

#include <optional>
#include <utility>

namespace platform {
namespace {

std::optional<Text> SettingValue(std::string_view name, const Settings& settings) {
  if (name == "GatewayPrefix") return GatewayPrefix(settings);
  if (name == "StartSite") return settings.startSite;
  if (name == "SiteHost") return settings.siteHost;
  if (name == "AuthorSinaPage") return settings.authorSinaPage;
  if (name == "AuthorTencentPage") return settings.authorTencentPage;
  return std::nullopt;
}

std::string EscapedForXml(const Text& value) {
  std::string utf8 = TextToUtf8(value);
  g_autofree char* escaped = g_markup_escape_text(utf8.data(), static_cast<gssize>(utf8.size()));
  return escaped;
}

std::string ExpandPlaceholders(std::string_view value, const Settings& settings) {
  std::string out;
  std::size_t at = 0;
  while (true) {
    std::size_t open = value.find("${", at);
    std::size_t close = open == std::string_view::npos ? open : value.find('}', open);
    if (close == std::string_view::npos) break;
    std::optional<Text> setting = SettingValue(value.substr(open + 2, close - open - 2), settings);
    out.append(value.substr(at, (setting ? open : close + 1) - at));
    if (setting) out += EscapedForXml(*setting);
    at = close + 1;
  }
  out.append(value.substr(at));
  return out;
}

}  // namespace

std::string ExpandAddressSettings(std::string_view xml, const Settings& settings) {
  constexpr std::string_view kStart = "<property name=\"address\"";
  constexpr std::string_view kEnd = "</property>";
  std::string out;
  std::size_t at = 0;
  while (true) {
    std::size_t start = xml.find(kStart, at);
    std::size_t valueStart = start == std::string_view::npos ? start : xml.find('>', start);
    std::size_t valueEnd =
        valueStart == std::string_view::npos ? valueStart : xml.find(kEnd, valueStart);
    if (valueEnd == std::string_view::npos) break;
    if (xml[valueStart - 1] == '/') {  // an empty property: <property name="address"/>
      out.append(xml.substr(at, valueStart + 1 - at));
      at = valueStart + 1;
      continue;
    }
    out.append(xml.substr(at, valueStart + 1 - at));
    out += ExpandPlaceholders(xml.substr(valueStart + 1, valueEnd - valueStart - 1), settings);
    at = valueEnd;
  }
  out.append(xml.substr(at));
  return out;
}

}  // namespace platform
