#include "tests/gateway/converted_page.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <cstring>

namespace tests {
namespace {

std::string Prop(const xmlNode* node, const char* name) {
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  std::string text = value ? reinterpret_cast<const char*>(value) : "";
  xmlFree(value);
  return text;
}

bool HasProp(const xmlNode* node, const char* name) {
  return xmlHasProp(node, reinterpret_cast<const xmlChar*>(name)) != nullptr;
}

void Walk(const xmlNode* node, bool shown, ConvertedPage& page) {
  for (; node; node = node->next) {
    if (node->type == XML_TEXT_NODE && shown) {
      page.text += reinterpret_cast<const char*>(node->content);
      continue;
    }
    if (node->type != XML_ELEMENT_NODE) continue;
    const char* name = reinterpret_cast<const char*>(node->name);
    for (const char* attribute : {"href", "src", "action", "formaction"}) {
      if (HasProp(node, attribute))
        page.addresses.push_back({name, attribute, Prop(node, attribute)});
    }
    for (const xmlAttr* attr = node->properties; attr; attr = attr->next) {
      if (xmlStrncasecmp(attr->name, reinterpret_cast<const xmlChar*>("on"), 2) == 0) {
        page.handlers.push_back(reinterpret_cast<const char*>(attr->name));
      }
    }
    if (std::strcmp(name, "script") == 0) {
      page.scripts.push_back(Prop(node, "type"));
      continue;
    }
    if (std::strcmp(name, "title") == 0) {
      xmlChar* content = xmlNodeGetContent(node);
      page.title = reinterpret_cast<const char*>(content);
      xmlFree(content);
    }
    if (Prop(node, "class").find("zw-error") != std::string::npos) page.errorCard = true;
    const bool hidden = HasProp(node, "hidden");
    Walk(node->children,
         shown && !hidden && std::strcmp(name, "style") != 0 && std::strcmp(name, "title") != 0,
         page);
  }
}

}  // namespace

ConvertedPage ReadPage(const std::string& html) {
  ConvertedPage page;
  xmlDoc* doc = htmlReadMemory(
      html.data(), static_cast<int>(html.size()), "page.html", "UTF-8",
      HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
  if (!doc) return page;
  Walk(xmlDocGetRootElement(doc), true, page);
  xmlFreeDoc(doc);
  return page;
}

bool StaysOnGateway(const std::string& address) {
  return address.starts_with("/dir/http://") || address.starts_with("/dir/https://") ||
         address == "javascript:history.go(-1);" || address == "javascript:location.reload();" ||
         address == "javascript:history.go(1);";
}

}  // namespace tests
