// Binary WML (WBXML) decoded back to WML text, which then takes the same way as a text deck.
#include <wbxml/wbxml.h>

#include <cstdlib>

#include "gateway/pages.h"

namespace gateway {

std::optional<std::string> WbxmlToWml(std::string_view wbxml) {
  if (wbxml.empty()) return std::nullopt;
  WBXMLConvWBXML2XML* conv = nullptr;
  if (wbxml_conv_wbxml2xml_create(&conv) != WBXML_OK) return std::nullopt;
  wbxml_conv_wbxml2xml_set_gen_type(conv, WBXML_GEN_XML_COMPACT);
  wbxml_conv_wbxml2xml_set_charset(conv, WBXML_CHARSET_UTF_8);
  // Text runs keep their spaces, as the deck had them between words and elements.
  wbxml_conv_wbxml2xml_enable_preserve_whitespaces(conv);
  WB_UTINY* xml = nullptr;
  WB_ULONG xmlLength = 0;
  std::string copy(wbxml);  // the decoder takes a writable buffer
  const WBXMLError error =
      wbxml_conv_wbxml2xml_run(conv, reinterpret_cast<WB_UTINY*>(copy.data()),
                               static_cast<WB_ULONG>(copy.size()), &xml, &xmlLength);
  wbxml_conv_wbxml2xml_destroy(conv);
  if (error != WBXML_OK || !xml) {
    std::free(xml);
    return std::nullopt;
  }
  std::string text(reinterpret_cast<const char*>(xml), xmlLength);
  std::free(xml);
  return text;
}

}  // namespace gateway
