// The pieces the conversion is made of, shared by its files: escaping, the phone page around a
// converted screen, addresses, charsets, and the converters for each kind of answer.
#pragma once

#include <libxml/tree.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "gateway/conversion.h"

namespace gateway {

// The class the error card carries in every error page.
inline constexpr std::string_view kErrorCardClass = "zw-error";

// ASCII lower case, as charset, element and attribute names compare.
std::string AsciiLower(std::string_view text);
// `text` without the white space around it.
std::string Trim(std::string_view text);

// A parsed document, freed with its owner.
struct XmlDocDeleter {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using XmlDoc = std::unique_ptr<xmlDoc, XmlDocDeleter>;

// A file compiled into the library, as text; nullopt when there is none at `path`.
std::optional<std::string> ResourceText(const char* path);

// Text made safe for HTML content and quoted attribute values.
std::string EscapeHtml(std::string_view text);
// A JSON string literal that is safe inside a <script type="application/json"> element.
std::string JsonString(std::string_view text);

// The whole page: `screenHtml` inside the phone screen, `title` as the page title. `deckJson`,
// when not empty, is handed to the gateway's page runtime, which then runs on the page.
std::string PhonePage(std::string_view title, std::string_view screenHtml,
                      std::string_view deckJson);

// `reference` resolved against the absolute address `base`; empty unless the result is an http
// or https address.
std::string ResolveAddress(std::string_view base, std::string_view reference);

// The charset the answer names: the Content-Type header's, else the XML declaration's (or an
// HTML meta charset), else a byte order mark's; empty when none names one.
std::string DeclaredCharset(std::string_view contentType, std::string_view body);
// `body` as UTF-8 from `charset` (empty: UTF-8 when valid, else windows-1252), any byte order
// mark dropped and undecodable bytes as U+FFFD; nullopt when iconv does not know the charset.
std::optional<std::string> TextAsUtf8(std::string_view body, std::string_view charset);

// A WML deck (as UTF-8 text) shown as the phone showed it; an error page when nothing of it can
// be recovered or its access rules turn the referrer away.
std::string WmlPage(const OriginAnswer& answer, std::string_view deck);
// An HTML or XHTML page (as UTF-8 text) inside the phone screen, its addresses sent back through
// the gateway and its scripts removed.
std::string HtmlPage(const OriginAnswer& answer, std::string_view html);
// A binary WML deck as WML text; nullopt when it does not decode.
std::optional<std::string> WbxmlToWml(std::string_view wbxml);

}  // namespace gateway
