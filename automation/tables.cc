// Tables: the page's table elements, and the rows and cells inside them, which are in no list
// and are reached afresh from the table on every call.
#include "automation/element_access.h"
#include "automation/page_automation.h"

namespace automation {
namespace {

using detail::EntryElement;
using detail::ReadEntryCountAlong;
using detail::ReadEntryText;
using detail::ReadEntryVariantAlong;
using detail::WriteEntryAlong;
using detail::WriteEntryByKind;
using platform::Call;
using platform::Read;

constexpr std::string_view kTableMemberByKind[] = {"name", "id"};
constexpr std::string_view kTableMatchMembers[] = {"id", "name"};

platform::Path RowCells(std::int32_t r) { return {Read("rows"), Call("item", {r}), Read("cells")}; }

// rows.item(r).cells.item(c), the positions passed to the page unchanged.
platform::Path Cell(std::int32_t r, std::int32_t c) {
  platform::Path path = RowCells(r);
  path.push_back(Call("item", {c}));
  return path;
}

}  // namespace

void PageAutomation::SetTableProperty(std::int32_t i, const Text& text, std::int32_t kind) {
  WriteEntryByKind(lists_.tables, i, kTableMemberByKind, kind, text);
}
std::int32_t PageAutomation::FindTableIndex(const Text& text) const {
  return platform::FindFirstMatch(lists_.tables, kTableMatchMembers, text);
}
std::int32_t PageAutomation::GetTableCount() const { return detail::CountOf(lists_.tables); }
Text PageAutomation::GetTableOuterText(std::int32_t i) const {
  return ReadEntryText(lists_.tables, i, "outerText");
}
DispatchObject PageAutomation::GetTableElement(std::int32_t i) const {
  return EntryElement(lists_.tables, i);
}
Text PageAutomation::GetTableOuterHtml(std::int32_t i) const {
  return ReadEntryText(lists_.tables, i, "outerHTML");
}
Text PageAutomation::GetTableName(std::int32_t i) const {
  return ReadEntryText(lists_.tables, i, "name");
}
Text PageAutomation::GetTableId(std::int32_t i) const {
  return ReadEntryText(lists_.tables, i, "id");
}
std::int32_t PageAutomation::GetTableCellCount(std::int32_t i,
                                               std::optional<std::int32_t> r) const {
  return ReadEntryCountAlong(lists_.tables, i, r ? RowCells(*r) : platform::Path{Read("cells")},
                             "length");
}
std::int32_t PageAutomation::GetTableRowCount(std::int32_t i) const {
  return ReadEntryCountAlong(lists_.tables, i, {Read("rows")}, "length");
}
std::int32_t PageAutomation::CountTableRows(std::int32_t i) const { return GetTableRowCount(i); }
bool PageAutomation::SetTableCellText(std::int32_t i, std::int32_t r, std::int32_t c,
                                      const Text& text) const {
  return WriteEntryAlong(lists_.tables, i, Cell(r, c), "innerText", text);
}
Text PageAutomation::GetTableCellText(std::int32_t i, std::int32_t r, std::int32_t c) const {
  return ReadEntryVariantAlong(lists_.tables, i, Cell(r, c), "innerText").ToText();
}
bool PageAutomation::SetTableCellHtml(std::int32_t i, std::int32_t r, std::int32_t c,
                                      const Text& text) const {
  return WriteEntryAlong(lists_.tables, i, Cell(r, c), "outerHTML", text);
}
Text PageAutomation::GetTableCellHtml(std::int32_t i, std::int32_t r, std::int32_t c) const {
  return ReadEntryVariantAlong(lists_.tables, i, Cell(r, c), "outerHTML").ToText();
}

}  // namespace automation
