// Buttons, text fields and text areas: the page's push buttons (button, submit and reset inputs),
// its text, password and file inputs, and its textarea elements.
#include "automation/element_access.h"
#include "automation/page_automation.h"

namespace automation {
namespace {

using detail::EntryElement;
using detail::InvokeEntry;
using detail::ReadEntryText;
using detail::WriteEntryByKind;
using detail::WriteEntryMember;

constexpr std::string_view kButtonMemberByKind[] = {"name", "id", "value"};
constexpr std::string_view kButtonMatchMembers[] = {"id", "name", "value"};
constexpr std::string_view kTextInputMemberByKind[] = {"name", "id"};
constexpr std::string_view kTextInputMatchMembers[] = {"id", "name"};

}  // namespace

void PageAutomation::SetButtonProperty(std::int32_t i, const Text& text, std::int32_t kind) {
  WriteEntryByKind(lists_.buttons, i, kButtonMemberByKind, kind, text);
}
std::int32_t PageAutomation::FindButtonIndex(const Text& text) const {
  return platform::FindFirstMatch(lists_.buttons, kButtonMatchMembers, text);
}
void PageAutomation::ClickButton(std::int32_t i) const { InvokeEntry(lists_.buttons, i, "click"); }
Text PageAutomation::GetButtonName(std::int32_t i) const {
  return ReadEntryText(lists_.buttons, i, "name");
}
Text PageAutomation::GetButtonId(std::int32_t i) const {
  return ReadEntryText(lists_.buttons, i, "id");
}
std::int32_t PageAutomation::GetButtonCount() const { return detail::CountOf(lists_.buttons); }
Text PageAutomation::GetButtonValue(std::int32_t i) const {
  return ReadEntryText(lists_.buttons, i, "value");
}
Text PageAutomation::GetButtonType(std::int32_t i) const {
  return ReadEntryText(lists_.buttons, i, "type");
}
DispatchObject PageAutomation::GetButtonElement(std::int32_t i) const {
  return EntryElement(lists_.buttons, i);
}

DispatchObject PageAutomation::GetTextFieldElement(std::int32_t i) const {
  return EntryElement(lists_.textFields, i);
}
void PageAutomation::SetTextFieldProperty(std::int32_t i, const Text& text, std::int32_t kind) {
  WriteEntryByKind(lists_.textFields, i, kTextInputMemberByKind, kind, text);
}
std::int32_t PageAutomation::FindTextFieldIndex(const Text& text) const {
  return platform::FindFirstMatch(lists_.textFields, kTextInputMatchMembers, text);
}
std::int32_t PageAutomation::GetTextFieldCount() const {
  return detail::CountOf(lists_.textFields);
}
Text PageAutomation::GetTextFieldType(std::int32_t i) const {
  return ReadEntryText(lists_.textFields, i, "type");
}
Text PageAutomation::GetTextFieldName(std::int32_t i) const {
  return ReadEntryText(lists_.textFields, i, "name");
}
Text PageAutomation::GetTextFieldId(std::int32_t i) const {
  return ReadEntryText(lists_.textFields, i, "id");
}
Text PageAutomation::GetTextFieldValue(std::int32_t i) const {
  return ReadEntryText(lists_.textFields, i, "value");
}
void PageAutomation::SetTextFieldValue(std::int32_t i, const Text& text) {
  WriteEntryMember(lists_.textFields, i, "value", text);
}
void PageAutomation::SelectTextFieldText(std::int32_t i) const {
  InvokeEntry(lists_.textFields, i, "select");
}

void PageAutomation::SetTextAreaProperty(std::int32_t i, const Text& text, std::int32_t kind) {
  WriteEntryByKind(lists_.textAreas, i, kTextInputMemberByKind, kind, text);
}
std::int32_t PageAutomation::FindTextAreaIndex(const Text& text) const {
  return platform::FindFirstMatch(lists_.textAreas, kTextInputMatchMembers, text);
}
DispatchObject PageAutomation::GetTextAreaElement(std::int32_t i) const {
  return EntryElement(lists_.textAreas, i);
}
std::int32_t PageAutomation::GetTextAreaCount() const { return detail::CountOf(lists_.textAreas); }
Text PageAutomation::GetTextAreaName(std::int32_t i) const {
  return ReadEntryText(lists_.textAreas, i, "name");
}
Text PageAutomation::GetTextAreaId(std::int32_t i) const {
  return ReadEntryText(lists_.textAreas, i, "id");
}
void PageAutomation::SetTextAreaValue(std::int32_t i, const Text& text) {
  WriteEntryMember(lists_.textAreas, i, "value", text);
}
Text PageAutomation::GetTextAreaValue(std::int32_t i) const {
  return ReadEntryText(lists_.textAreas, i, "value");
}
Text PageAutomation::GetTextAreaType(std::int32_t i) const {
  return ReadEntryText(lists_.textAreas, i, "type");
}

}  // namespace automation
