// The bundled demo site: decks compiled into the library and served for the demo host without
// any network, plus an echo deck that shows what a form sent.
#include <glib.h>

#include "gateway/pages.h"

namespace gateway {
namespace {

std::string XmlText(std::string_view text) {
  // The dollar sign is doubled so that sent text never reads as a variable.
  std::string out;
  for (char c : EscapeHtml(text)) {
    out += c;
    if (c == '$') out += '$';
  }
  return out;
}

// A deck listing the fields of `query`, as the echo address answers a form.
std::string EchoDeck(std::string_view query) {
  std::string rows;
  GHashTable* fields =
      g_uri_parse_params(std::string(query).c_str(), -1, "&", G_URI_PARAMS_WWW_FORM, nullptr);
  if (fields) {
    GList* keys = g_list_sort(g_hash_table_get_keys(fields), GCompareFunc(g_strcmp0));
    for (GList* key = keys; key; key = key->next) {
      const auto* name = static_cast<const char*>(key->data);
      const auto* value = static_cast<const char*>(g_hash_table_lookup(fields, name));
      rows += "<tr><td>" + XmlText(name) + "</td><td>" + XmlText(value) + "</td></tr>";
    }
    g_list_free(keys);
    g_hash_table_unref(fields);
  }
  if (rows.empty()) rows = "<tr><td>（没有字段）</td><td></td></tr>";
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<wml><card id=\"echo\" title=\"收到的字段\">"
         "<p><table columns=\"2\">" +
         rows +
         "</table></p><p><anchor>返回<prev/></anchor></p><p><a href=\"index.wml\">首页</a></p>"
         "</card></wml>\n";
}

}  // namespace

std::optional<OriginAnswer> DemoAnswer(std::string_view address) {
  std::string_view rest = address;
  for (std::string_view scheme : {"http://", "https://"}) {
    if (rest.size() >= scheme.size() &&
        g_ascii_strncasecmp(rest.data(), scheme.data(), scheme.size()) == 0) {
      rest.remove_prefix(scheme.size());
      break;
    }
  }
  const auto hostEnd = rest.find_first_of("/?#");
  std::string_view host = rest.substr(0, hostEnd);
  if (const auto port = host.find(':'); port != std::string_view::npos) host = host.substr(0, port);
  if (host.size() != kDemoHost.size() ||
      g_ascii_strncasecmp(host.data(), kDemoHost.data(), host.size()) != 0) {
    return std::nullopt;
  }
  std::string_view target = hostEnd == std::string_view::npos ? "" : rest.substr(hostEnd);
  target = target.substr(0, target.find('#'));
  const auto queryAt = target.find('?');
  std::string path(target.substr(0, queryAt));
  const std::string_view query =
      queryAt == std::string_view::npos ? std::string_view() : target.substr(queryAt + 1);
  if (path.empty() || path == "/") path = "/index.wml";

  OriginAnswer answer;
  answer.address = "http://" + std::string(kDemoHost) + path;
  if (!query.empty()) answer.address += "?" + std::string(query);
  answer.contentType = "text/vnd.wap.wml";
  if (path == "/echo.wml") {
    answer.body = EchoDeck(query);
  } else if (auto file = ResourceText(("/gateway/demo" + path).c_str())) {
    answer.body = *std::move(file);
    if (path.ends_with(".wbmp")) answer.contentType = "image/vnd.wap.wbmp";
    if (path.ends_with(".wmls")) answer.contentType = "text/vnd.wap.wmlscript";
  } else {
    answer.body =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<wml><card id=\"missing\" "
        "title=\"没有这个页面\">"
        "<p>演示站里没有这个页面。</p><p><a href=\"index.wml\">首页</a></p></card></wml>\n";
  }
  return answer;
}

}  // namespace gateway
