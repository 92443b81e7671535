// Divs and hidden fields: the page's div elements and its input elements of type hidden.
#include "automation/element_access.h"
#include "automation/page_automation.h"

namespace automation {
namespace {

using detail::EntryElement;
using detail::InvokeEntry;
using detail::ReadEntryText;
using detail::WriteEntryByKind;

constexpr std::string_view kDivMemberByKind[] = {"id", "outerText"};
constexpr std::string_view kDivMatchMembers[] = {"id", "outerText"};
// Only the two members a hidden field carries; the form's action and method are not among them.
constexpr std::string_view kHiddenFieldMemberByKind[] = {"name", "id"};
constexpr std::string_view kHiddenFieldMatchMembers[] = {"id", "name"};

}  // namespace

std::int32_t PageAutomation::FindDivIndex(const Text& text) const {
  return platform::FindFirstMatch(lists_.divs, kDivMatchMembers, text);
}
void PageAutomation::SetDivProperty(std::int32_t i, const Text& text, std::int32_t kind) {
  WriteEntryByKind(lists_.divs, i, kDivMemberByKind, kind, text);
}
std::int32_t PageAutomation::GetDivCount() const { return detail::CountOf(lists_.divs); }
DispatchObject PageAutomation::GetDivElement(std::int32_t i) const {
  return EntryElement(lists_.divs, i);
}
Text PageAutomation::GetDivOuterText(std::int32_t i) const {
  return ReadEntryText(lists_.divs, i, "outerText");
}
Text PageAutomation::GetDivOuterHtml(std::int32_t i) const {
  return ReadEntryText(lists_.divs, i, "outerHTML");
}
Text PageAutomation::GetDivId(std::int32_t i) const { return ReadEntryText(lists_.divs, i, "id"); }
Text PageAutomation::GetDivName(std::int32_t i) const {
  return ReadEntryText(lists_.divs, i, "name");
}
void PageAutomation::ClickDiv(std::int32_t i) const { InvokeEntry(lists_.divs, i, "click"); }
Text PageAutomation::GetDivType(std::int32_t i) const {
  return ReadEntryText(lists_.divs, i, "type");
}

void PageAutomation::SetHiddenFieldProperty(std::int32_t i, const Text& text, std::int32_t kind) {
  WriteEntryByKind(lists_.hiddenFields, i, kHiddenFieldMemberByKind, kind, text);
}
std::int32_t PageAutomation::FindHiddenFieldIndex(const Text& text) const {
  return platform::FindFirstMatch(lists_.hiddenFields, kHiddenFieldMatchMembers, text);
}
std::int32_t PageAutomation::GetHiddenFieldCount() const {
  return detail::CountOf(lists_.hiddenFields);
}
Text PageAutomation::GetHiddenFieldName(std::int32_t i) const {
  return ReadEntryText(lists_.hiddenFields, i, "name");
}
Text PageAutomation::GetHiddenFieldId(std::int32_t i) const {
  return ReadEntryText(lists_.hiddenFields, i, "id");
}
Text PageAutomation::GetHiddenFieldValue(std::int32_t i) const {
  return ReadEntryText(lists_.hiddenFields, i, "value");
}
Text PageAutomation::GetHiddenFieldType(std::int32_t i) const {
  return ReadEntryText(lists_.hiddenFields, i, "type");
}
DispatchObject PageAutomation::GetHiddenFieldElement(std::int32_t i) const {
  return EntryElement(lists_.hiddenFields, i);
}

}  // namespace automation
