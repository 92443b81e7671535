// Links and images: the page's a elements, and its image buttons followed by its pictures.
#include "automation/element_access.h"
#include "automation/page_automation.h"

namespace automation {
namespace {

using detail::EntryElement;
using detail::InvokeEntry;
using detail::ReadEntryText;
using detail::WriteEntryByKind;

constexpr std::string_view kLinkMemberByKind[] = {"href", "outerText"};
constexpr std::string_view kLinkMatchMembers[] = {"href", "outerText"};
constexpr std::string_view kImageMemberByKind[] = {"name", "id", "src"};
constexpr std::string_view kImageMatchMembers[] = {"id", "name", "src"};

}  // namespace

void PageAutomation::SetLinkProperty(std::int32_t i, const Text& text, std::int32_t kind) {
  WriteEntryByKind(lists_.links, i, kLinkMemberByKind, kind, text);
}
std::int32_t PageAutomation::FindLinkIndex(const Text& text) const {
  return platform::FindFirstMatch(lists_.links, kLinkMatchMembers, text);
}
DispatchObject PageAutomation::GetLinkElement(std::int32_t i) const {
  return EntryElement(lists_.links, i);
}
std::int32_t PageAutomation::GetLinkCount() const { return detail::CountOf(lists_.links); }
Text PageAutomation::GetLinkHref(std::int32_t i) const {
  return ReadEntryText(lists_.links, i, "href");
}
Text PageAutomation::GetLinkOuterText(std::int32_t i) const {
  return ReadEntryText(lists_.links, i, "outerText");
}
void PageAutomation::ClickLink(std::int32_t i) const { InvokeEntry(lists_.links, i, "click"); }
Text PageAutomation::GetLinkType(std::int32_t i) const {
  return ReadEntryText(lists_.links, i, "type");
}
Text PageAutomation::GetLinkName(std::int32_t i) const {
  return ReadEntryText(lists_.links, i, "name");
}
Text PageAutomation::GetLinkId(std::int32_t i) const {
  return ReadEntryText(lists_.links, i, "id");
}

void PageAutomation::SetImageProperty(std::int32_t i, const Text& text, std::int32_t kind) {
  WriteEntryByKind(lists_.images, i, kImageMemberByKind, kind, text);
}
std::int32_t PageAutomation::FindImageIndex(const Text& text) const {
  return platform::FindFirstMatch(lists_.images, kImageMatchMembers, text);
}
void PageAutomation::ClickImage(std::int32_t i) const { InvokeEntry(lists_.images, i, "click"); }
Text PageAutomation::GetImageName(std::int32_t i) const {
  return ReadEntryText(lists_.images, i, "name");
}
Text PageAutomation::GetImageId(std::int32_t i) const {
  return ReadEntryText(lists_.images, i, "id");
}
Text PageAutomation::GetImageSrc(std::int32_t i) const {
  return ReadEntryText(lists_.images, i, "src");
}
Text PageAutomation::GetImageLongDesc(std::int32_t i) const {
  return ReadEntryText(lists_.images, i, "longdesc");
}
std::int32_t PageAutomation::GetImageCount() const { return detail::CountOf(lists_.images); }
Text PageAutomation::GetImageValue(std::int32_t i) const {
  return ReadEntryText(lists_.images, i, "value");
}
Text PageAutomation::GetImageWidth(std::int32_t i) const {
  return ReadEntryText(lists_.images, i, "width");
}
Text PageAutomation::GetImageHeight(std::int32_t i) const {
  return ReadEntryText(lists_.images, i, "height");
}
Text PageAutomation::GetImageType(std::int32_t i) const {
  return ReadEntryText(lists_.images, i, "type");
}
DispatchObject PageAutomation::GetImageElement(std::int32_t i) const {
  return EntryElement(lists_.images, i);
}

}  // namespace automation
