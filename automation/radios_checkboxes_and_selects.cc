// Radio buttons, check boxes and select boxes: the page's radio and checkbox inputs and its select
// elements, whose options are reached through their live options member on every call.
#include <algorithm>
#include <vector>

#include "automation/element_access.h"
#include "automation/page_automation.h"

namespace automation {
namespace {

using detail::EntryAt;
using detail::EntryElement;
using detail::EntryMemberIsTrue;
using detail::InvokeEntry;
using detail::ReadEntryText;
using detail::WriteEntryByKind;
using detail::WriteEntryMember;

constexpr std::string_view kChoiceMemberByKind[] = {"name", "id", "value"};
constexpr std::string_view kChoiceMatchMembers[] = {"id", "name", "value"};
constexpr std::string_view kSelectMemberByKind[] = {"name", "id"};
constexpr std::string_view kSelectMatchMembers[] = {"id", "name"};

// Checked states are written as the integers the old platform took for true and false.
constexpr std::int32_t kChecked = 1;
constexpr std::int32_t kUnchecked = 0;

// Option n of a select, counted from 1, at the page's position n - 1.
platform::Path OptionNumbered(std::int32_t n) {
  return {platform::Read("options"), platform::Call("item", {static_cast<double>(n) - 1})};
}

// The option is made by the select's own document, so that it belongs where it is added.
bool AddOptionTo(const DispatchObject& select, const Text& text, std::int32_t position,
                 bool atPosition) {
  DispatchObject option = platform::ReadObjectAlong(
      select, {platform::Read("document"), platform::Call("createElement", {Text("option")})});
  if (!platform::WriteMember(option, "text", text)) return false;
  platform::Arguments arguments = {option};
  if (atPosition) arguments.emplace_back(position);
  platform::Invoke(select, "add", arguments);
  return true;
}

// Selecting every matching option in turn leaves the last of them selected, so only that one is
// written, after all the texts were read in one call.
void SelectLastOptionWithText(const DispatchObject& select, const Text& text) {
  const std::vector<Text> texts =
      platform::ReadTextOfEach(select, {platform::Read("options")}, "text");
  const auto last = std::find(texts.rbegin(), texts.rend(), text);
  if (last == texts.rend()) return;
  platform::WriteMember(select, "selectedIndex", static_cast<double>(texts.rend() - last - 1));
}

}  // namespace

void PageAutomation::SetRadioProperty(std::int32_t i, const Text& text, std::int32_t kind) {
  WriteEntryByKind(lists_.radios, i, kChoiceMemberByKind, kind, text);
}
std::int32_t PageAutomation::FindRadioIndex(const Text& text) const {
  return platform::FindFirstMatch(lists_.radios, kChoiceMatchMembers, text);
}
bool PageAutomation::IsRadioChecked(std::int32_t i) const {
  return EntryMemberIsTrue(lists_.radios, i, "checked");
}
Text PageAutomation::GetRadioName(std::int32_t i) const {
  return ReadEntryText(lists_.radios, i, "name");
}
Text PageAutomation::GetRadioId(std::int32_t i) const {
  return ReadEntryText(lists_.radios, i, "id");
}
std::int32_t PageAutomation::GetRadioCount() const { return detail::CountOf(lists_.radios); }
DispatchObject PageAutomation::GetRadioElement(std::int32_t i) const {
  return EntryElement(lists_.radios, i);
}
void PageAutomation::CheckRadio(std::int32_t i) {
  WriteEntryMember(lists_.radios, i, "checked", kChecked);
}
void PageAutomation::UncheckRadio(std::int32_t i) {
  WriteEntryMember(lists_.radios, i, "checked", kUnchecked);
}
Text PageAutomation::GetRadioType(std::int32_t i) const {
  return ReadEntryText(lists_.radios, i, "type");
}

void PageAutomation::SetCheckBoxProperty(std::int32_t i, const Text& text, std::int32_t kind) {
  WriteEntryByKind(lists_.checkboxes, i, kChoiceMemberByKind, kind, text);
}
std::int32_t PageAutomation::FindCheckBoxIndex(const Text& text) const {
  return platform::FindFirstMatch(lists_.checkboxes, kChoiceMatchMembers, text);
}
std::int32_t PageAutomation::GetCheckBoxCount() const { return detail::CountOf(lists_.checkboxes); }
Text PageAutomation::GetCheckBoxName(std::int32_t i) const {
  return ReadEntryText(lists_.checkboxes, i, "name");
}
Text PageAutomation::GetCheckBoxId(std::int32_t i) const {
  return ReadEntryText(lists_.checkboxes, i, "id");
}
DispatchObject PageAutomation::GetCheckBoxElement(std::int32_t i) const {
  return EntryElement(lists_.checkboxes, i);
}
bool PageAutomation::IsCheckBoxChecked(std::int32_t i) const {
  return EntryMemberIsTrue(lists_.checkboxes, i, "checked");
}
void PageAutomation::CheckCheckBox(std::int32_t i) {
  WriteEntryMember(lists_.checkboxes, i, "checked", kChecked);
}
void PageAutomation::UncheckCheckBox(std::int32_t i) {
  WriteEntryMember(lists_.checkboxes, i, "checked", kUnchecked);
}
Text PageAutomation::GetCheckBoxType(std::int32_t i) const {
  return ReadEntryText(lists_.checkboxes, i, "type");
}

void PageAutomation::SetSelectProperty(std::int32_t i, const Text& text, std::int32_t kind) {
  WriteEntryByKind(lists_.selects, i, kSelectMemberByKind, kind, text);
}
std::int32_t PageAutomation::FindSelectIndex(const Text& text) const {
  return platform::FindFirstMatch(lists_.selects, kSelectMatchMembers, text);
}
std::int32_t PageAutomation::GetSelectCount() const { return detail::CountOf(lists_.selects); }
std::int32_t PageAutomation::GetOptionCount(std::int32_t i) const {
  return detail::ReadEntryIntegerAlong(lists_.selects, i, {platform::Read("options")}, "length");
}
std::int32_t PageAutomation::GetSelectedIndex(std::int32_t i) const {
  return detail::ReadEntryInteger(lists_.selects, i, "selectedIndex");
}
Text PageAutomation::GetOptionText(std::int32_t i, std::int32_t n) const {
  return detail::ReadEntryTextAlong(lists_.selects, i, OptionNumbered(n), "text");
}
Text PageAutomation::GetSelectName(std::int32_t i) const {
  return ReadEntryText(lists_.selects, i, "name");
}
Text PageAutomation::GetSelectId(std::int32_t i) const {
  return ReadEntryText(lists_.selects, i, "id");
}
bool PageAutomation::AddOption(std::int32_t i, const Text& text, std::int32_t position,
                               bool atPosition) {
  const DispatchObject* select = EntryAt(lists_.selects, i);
  return select != nullptr && AddOptionTo(*select, text, position, atPosition);
}
void PageAutomation::RemoveOption(std::int32_t i, std::int32_t position) {
  InvokeEntry(lists_.selects, i, "remove", {position});
}
DispatchObject PageAutomation::GetSelectElement(std::int32_t i) const {
  return EntryElement(lists_.selects, i);
}
void PageAutomation::SetSelectedIndex(std::int32_t i, std::int32_t n) {
  WriteEntryMember(lists_.selects, i, "selectedIndex", static_cast<double>(n) - 1);
}
void PageAutomation::SelectOptionByText(std::int32_t i, const Text& text) {
  if (const DispatchObject* select = EntryAt(lists_.selects, i)) {
    SelectLastOptionWithText(*select, text);
  }
}
Text PageAutomation::GetSelectType(std::int32_t i) const {
  return ReadEntryText(lists_.selects, i, "type");
}

}  // namespace automation
