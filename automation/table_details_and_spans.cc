// Table details and spans: the shape of a table's rows, the document of a cell and the table's
// colours; and the page's span elements.
#include <string>

#include "automation/element_access.h"
#include "automation/page_automation.h"

namespace automation {
namespace {

using detail::EntryAt;
using detail::EntryElement;
using detail::InvokeEntry;
using detail::ReadEntryText;
using detail::WriteEntry;
using detail::WriteEntryByKind;
using platform::Call;
using platform::Read;

constexpr std::string_view kSpanMemberByKind[] = {"innerText", "outerHTML", "id"};
constexpr std::string_view kSpanMatchMembers[] = {"innerText", "outerHTML"};

}  // namespace

Text PageAutomation::GetTableRowCellCounts(std::int32_t i) const {
  const DispatchObject* table = EntryAt(lists_.tables, i);
  if (table == nullptr) return {};
  Text counts;
  for (double cells :
       platform::ReadNumberOfEachItem(*table, {Read("rows")}, {Read("cells")}, "length")) {
    if (!counts.empty()) counts += ',';
    counts += std::to_string(detail::TruncateToInt32(cells));
  }
  return counts;
}
DispatchObject PageAutomation::GetTableCellDocument(std::int32_t i, std::int32_t n) const {
  return detail::ReadEntryObjectAlong(
      lists_.tables, i,
      {Read("cells"), Call("item", {static_cast<double>(n) - 1}), Read("document")});
}
bool PageAutomation::SetTableBorderColorLight(std::int32_t i, const Text& text) const {
  return WriteEntry(lists_.tables, i, "borderColorLight", text);
}
Text PageAutomation::GetTableBorderColorLight(std::int32_t i) const {
  return ReadEntryText(lists_.tables, i, "borderColorLight");
}
bool PageAutomation::SetTableBgColor(std::int32_t i, const Text& text) const {
  return WriteEntry(lists_.tables, i, "bgColor", text);
}
Text PageAutomation::GetTableBgColor(std::int32_t i) const {
  return ReadEntryText(lists_.tables, i, "bgColor");
}
Text PageAutomation::GetTableType(std::int32_t i) const {
  return ReadEntryText(lists_.tables, i, "type");
}

void PageAutomation::SetSpanProperty(std::int32_t i, const Text& text, std::int32_t kind) {
  WriteEntryByKind(lists_.spans, i, kSpanMemberByKind, kind, text);
}
std::int32_t PageAutomation::FindSpanIndex(const Text& text) const {
  return platform::FindFirstMatch(lists_.spans, kSpanMatchMembers, text);
}
void PageAutomation::ClickSpan(std::int32_t i) const { InvokeEntry(lists_.spans, i, "click"); }
Text PageAutomation::GetSpanInnerText(std::int32_t i) const {
  return ReadEntryText(lists_.spans, i, "innerText");
}
Text PageAutomation::GetSpanId(std::int32_t i) const {
  return ReadEntryText(lists_.spans, i, "id");
}
Text PageAutomation::GetSpanName(std::int32_t i) const {
  return ReadEntryText(lists_.spans, i, "name");
}
std::int32_t PageAutomation::GetSpanCount() const { return detail::CountOf(lists_.spans); }
Text PageAutomation::GetSpanParentElement(std::int32_t i) const {
  return ReadEntryText(lists_.spans, i, "parentElement");
}
Text PageAutomation::GetSpanOuterHtml(std::int32_t i) const {
  return ReadEntryText(lists_.spans, i, "outerHTML");
}
Text PageAutomation::GetSpanType(std::int32_t i) const {
  return ReadEntryText(lists_.spans, i, "type");
}
DispatchObject PageAutomation::GetSpanElement(std::int32_t i) const {
  return EntryElement(lists_.spans, i);
}

}  // namespace automation
