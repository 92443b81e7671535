// An HTML or XHTML answer passed through inside the phone screen. Its addresses go back through
// the gateway; its scripts are removed, since on the gateway they would run with the gateway's
// origin, and the phones that read these pages ran none.
#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/tree.h>

#include <memory>
#include <vector>

#include "gateway/pages.h"

namespace gateway {
namespace {

struct BufferDeleter {
  void operator()(xmlBuffer* buffer) const { xmlBufferFree(buffer); }
};

bool Named(const xmlChar* name, const char* wanted) {
  return xmlStrcasecmp(name, reinterpret_cast<const xmlChar*>(wanted)) == 0;
}

std::string Content(const xmlNode* node) {
  xmlChar* content = xmlNodeGetContent(node);
  std::string text = content ? reinterpret_cast<const char*>(content) : "";
  xmlFree(content);
  return text;
}

const xmlNode* Find(const xmlNode* node, const char* name) {
  for (; node; node = node->next) {
    if (node->type == XML_ELEMENT_NODE && Named(node->name, name)) return node;
    if (const xmlNode* found = Find(node->children, name)) return found;
  }
  return nullptr;
}

// Elements that run code or embed what the gateway cannot pass on.
bool Removed(const xmlNode* node) {
  for (const char* name : {"script", "noscript", "object", "embed", "applet", "base", "template"}) {
    if (Named(node->name, name)) return true;
  }
  if (Named(node->name, "meta")) {
    for (const xmlAttr* attr = node->properties; attr; attr = attr->next) {
      if (Named(attr->name, "http-equiv")) return true;  // refresh, set-cookie, ...
    }
  }
  return false;
}

bool AddressAttribute(const xmlChar* name) {
  for (const char* wanted : {"href", "src", "action", "formaction", "background", "poster",
                             "xlink:href", "longdesc", "cite"}) {
    if (Named(name, wanted)) return true;
  }
  return false;
}

// Handlers, srcset and srcdoc would reach past the gateway or run code; they go.
bool DroppedAttribute(const xmlChar* name) {
  return xmlStrncasecmp(name, reinterpret_cast<const xmlChar*>("on"), 2) == 0 ||
         Named(name, "srcset") || Named(name, "srcdoc") || Named(name, "ping") ||
         Named(name, "data") || Named(name, "codebase");
}

void Rewrite(xmlNode* node, const std::string& base) {
  for (xmlNode* child = node->children; child;) {
    xmlNode* next = child->next;
    if (child->type == XML_ELEMENT_NODE) {
      if (Removed(child)) {
        xmlUnlinkNode(child);
        xmlFreeNode(child);
        child = next;
        continue;
      }
      std::vector<xmlAttr*> dropped;
      for (xmlAttr* attr = child->properties; attr; attr = attr->next) {
        if (DroppedAttribute(attr->name)) {
          dropped.push_back(attr);
        } else if (AddressAttribute(attr->name)) {
          const std::string target =
              GatewayAddress(base, Content(attr->children ? attr->children : nullptr));
          if (target.empty()) {
            dropped.push_back(attr);
          } else {
            xmlSetNsProp(child, attr->ns, attr->name,
                         reinterpret_cast<const xmlChar*>(target.c_str()));
          }
        }
      }
      for (xmlAttr* attr : dropped) xmlRemoveProp(attr);
      Rewrite(child, base);
    } else if (child->type == XML_COMMENT_NODE || child->type == XML_PI_NODE) {
      xmlUnlinkNode(child);
      xmlFreeNode(child);
    }
    child = next;
  }
}

// The base the page's relative addresses are read against: its <base href> when it has one.
std::string BaseOf(const xmlNode* root, const std::string& address) {
  if (const xmlNode* base = Find(root, "base")) {
    for (const xmlAttr* attr = base->properties; attr; attr = attr->next) {
      if (!Named(attr->name, "href")) continue;
      std::string resolved = ResolveAddress(address, Content(attr->children));
      if (!resolved.empty()) return resolved;
    }
  }
  return address;
}

}  // namespace

std::string HtmlPage(const OriginAnswer& answer, std::string_view html) {
  XmlDoc doc(htmlReadMemory(
      html.data(), static_cast<int>(html.size()), answer.address.c_str(), "UTF-8",
      HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING));
  xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
  if (!root) return ErrorPage("无法显示", "这个 HTML 页面是空的。", answer.address);
  const std::string base = BaseOf(root, answer.address);
  const xmlNode* titleNode = Find(root, "title");
  const std::string title = titleNode ? Trim(Content(titleNode)) : std::string();
  Rewrite(root, base);

  // The head's styles and the body's content go inside the phone screen.
  std::unique_ptr<xmlBuffer, BufferDeleter> buffer(xmlBufferCreate());
  for (const char* part : {"head", "body"}) {
    const xmlNode* container = Find(root, part);
    for (const xmlNode* child = container ? container->children : nullptr; child;
         child = child->next) {
      const bool shown = std::string_view(part) == "body" ||
                         (child->type == XML_ELEMENT_NODE && Named(child->name, "style"));
      if (shown) htmlNodeDump(buffer.get(), doc.get(), const_cast<xmlNode*>(child));
    }
  }
  const std::string screen(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                           xmlBufferLength(buffer.get()));
  return PhonePage(title.empty() ? answer.address : title,
                   "<div class=\"zw-html\">" + screen + "</div>", {});
}

}  // namespace gateway
