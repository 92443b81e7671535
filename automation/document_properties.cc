// Document properties: reads and writes of the attached document itself and of short chains
// through its body, its documentElement or its first element. None needs a snapshot.
#include <cstdio>

#include "automation/page_automation.h"

namespace automation {
namespace {

using platform::Call;
using platform::Read;
using platform::ReadText;
using platform::ReadTextAlong;
using platform::WriteMember;

platform::Path Body() { return {Read("body")}; }
platform::Path DocumentElement() { return {Read("documentElement")}; }
// all.item() with no argument gives the collection's first element.
platform::Path FirstElement() { return {Read("all"), Call("item")}; }

}  // namespace

bool PageAutomation::SetDocumentFgColor(std::int32_t colour) const {
  return WriteMember(pageDocument_, "fgColor", colour);
}
bool PageAutomation::SetDocumentBgColor(std::int32_t colour) const {
  return WriteMember(pageDocument_, "bgColor", colour);
}
bool PageAutomation::SetDocumentLinkColor(std::int32_t colour) const {
  return WriteMember(pageDocument_, "linkColor", colour);
}
Text PageAutomation::GetDocumentVlinkColor() const { return ReadText(pageDocument_, "vlinkColor"); }
Text PageAutomation::GetProtocol() const { return ReadText(pageDocument_, "protocol"); }
Text PageAutomation::GetFirstElementOuterHtml() const {
  return ReadTextAlong(pageDocument_, FirstElement(), "outerHTML");
}
Text PageAutomation::GetBodyOuterHtml() const {
  return ReadTextAlong(pageDocument_, Body(), "outerHTML");
}
Text PageAutomation::GetFirstElementOuterText() const {
  return ReadTextAlong(pageDocument_, FirstElement(), "outerText");
}
Text PageAutomation::GetBodyOuterText() const {
  return ReadTextAlong(pageDocument_, Body(), "outerText");
}
Text PageAutomation::GetCookie() const { return ReadText(pageDocument_, "cookie"); }
Text PageAutomation::GetUrl() const { return ReadText(pageDocument_, "url"); }
bool PageAutomation::SetUrl(const Text& address) const {
  return WriteMember(pageDocument_, "URL", address);
}
Text PageAutomation::GetUrlUnencoded() const { return ReadText(pageDocument_, "URLUnencoded"); }

Text PageAutomation::GetDocumentOuterHtml() const {
  return ReadTextAlong(pageDocument_, DocumentElement(), "outerHTML");
}
Text PageAutomation::GetDocumentInnerText() const {
  return ReadTextAlong(pageDocument_, DocumentElement(), "innerText");
}
Text PageAutomation::GetTitle() const { return ReadText(pageDocument_, "title"); }
Text PageAutomation::GetDomain() const { return ReadText(pageDocument_, "domain"); }
Text PageAutomation::GetReferrer() const { return ReadText(pageDocument_, "referrer"); }
Text PageAutomation::GetFileCreatedDate() const {
  return ReadText(pageDocument_, "fileCreatedDate");
}
Text PageAutomation::GetLastModified() const { return ReadText(pageDocument_, "lastModified"); }
Text PageAutomation::GetCharset() const { return ReadText(pageDocument_, "charset"); }
Text PageAutomation::GetFileSize() const { return ReadText(pageDocument_, "fileSize"); }

Text PageAutomation::ColorToHtmlText(std::int32_t colour) {
  const auto bits = static_cast<std::uint32_t>(colour);
  char digits[7];
  std::snprintf(digits, sizeof digits, "%02X%02X%02X", bits & 0xFF, (bits >> 8) & 0xFF,
                (bits >> 16) & 0xFF);
  return digits;
}

}  // namespace automation
