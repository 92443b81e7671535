// The numbered table of PageAutomation's operations: each entry binds a slot's name to the member
// that carries it out, in slot order. The compiler checks every entry against kSlotNames, so an
// operation can stand only at its own slot's number, and that every slot has one.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <tuple>
#include <utility>

#include "automation/page_automation.h"
#include "automation/slot_names.h"

namespace automation {

template <typename Operation>
struct SlotEntry {
  std::string_view name;
  Operation operation;
};

// The slot number that kSlotNames gives `name`; kSlotNames.size() when it gives none.
constexpr std::size_t SlotNumberOf(std::string_view name) {
  for (std::size_t slot = 0; slot < kSlotNames.size(); ++slot) {
    if (kSlotNames[slot] == name) return slot;
  }
  return kSlotNames.size();
}

// Names the entry by the member itself, so that name and operation cannot drift apart.
#define ZW_SLOT(operation) \
  SlotEntry { #operation, &PageAutomation::operation }

inline constexpr auto kSlotTable = std::make_tuple(
    ZW_SLOT(Destroy), ZW_SLOT(Duplicate), ZW_SLOT(Attach), ZW_SLOT(AttachToWindow),
    ZW_SLOT(FindBrowserWindow), ZW_SLOT(SetDocument), ZW_SLOT(TakeSnapshot), ZW_SLOT(Clear),
    ZW_SLOT(SetFormProperty), ZW_SLOT(GetFormCount), ZW_SLOT(GetFormElement), ZW_SLOT(GetFormId),
    ZW_SLOT(GetFormName), ZW_SLOT(FindFormIndex), ZW_SLOT(SubmitForm), ZW_SLOT(GetFormType),
    ZW_SLOT(SetFrameProperty), ZW_SLOT(GetFrameId), ZW_SLOT(GetFrameName), ZW_SLOT(GetFrameCount),
    ZW_SLOT(GetFrameHeight), ZW_SLOT(GetFrameWidth), ZW_SLOT(GetFrame), ZW_SLOT(GetFrameDocument),
    ZW_SLOT(FindFrameIndex), ZW_SLOT(AttachToFrame), ZW_SLOT(Reattach), ZW_SLOT(FindDivIndex),
    ZW_SLOT(SetDivProperty), ZW_SLOT(GetDivCount), ZW_SLOT(GetDivElement), ZW_SLOT(GetDivOuterText),
    ZW_SLOT(GetDivOuterHtml), ZW_SLOT(GetDivId), ZW_SLOT(GetDivName), ZW_SLOT(ClickDiv),
    ZW_SLOT(GetDivType), ZW_SLOT(SetHiddenFieldProperty), ZW_SLOT(FindHiddenFieldIndex),
    ZW_SLOT(GetHiddenFieldCount), ZW_SLOT(GetHiddenFieldName), ZW_SLOT(GetHiddenFieldId),
    ZW_SLOT(GetHiddenFieldValue), ZW_SLOT(GetHiddenFieldType), ZW_SLOT(GetHiddenFieldElement),
    ZW_SLOT(SetTableProperty), ZW_SLOT(FindTableIndex), ZW_SLOT(GetTableCount),
    ZW_SLOT(GetTableOuterText), ZW_SLOT(GetTableElement), ZW_SLOT(GetTableOuterHtml),
    ZW_SLOT(GetTableName), ZW_SLOT(GetTableId), ZW_SLOT(GetTableCellCount),
    ZW_SLOT(GetTableRowCount), ZW_SLOT(CountTableRows), ZW_SLOT(SetTableCellText),
    ZW_SLOT(GetTableCellText), ZW_SLOT(SetTableCellHtml), ZW_SLOT(GetTableCellHtml),
    ZW_SLOT(GetTableRowCellCounts), ZW_SLOT(GetTableCellDocument),
    ZW_SLOT(SetTableBorderColorLight), ZW_SLOT(GetTableBorderColorLight), ZW_SLOT(SetTableBgColor),
    ZW_SLOT(GetTableBgColor), ZW_SLOT(GetTableType), ZW_SLOT(SetSpanProperty),
    ZW_SLOT(FindSpanIndex), ZW_SLOT(ClickSpan), ZW_SLOT(GetSpanInnerText), ZW_SLOT(GetSpanId),
    ZW_SLOT(GetSpanName), ZW_SLOT(GetSpanCount), ZW_SLOT(GetSpanParentElement),
    ZW_SLOT(GetSpanOuterHtml), ZW_SLOT(GetSpanType), ZW_SLOT(GetSpanElement),
    ZW_SLOT(SetButtonProperty), ZW_SLOT(FindButtonIndex), ZW_SLOT(ClickButton),
    ZW_SLOT(GetButtonName), ZW_SLOT(GetButtonId), ZW_SLOT(GetButtonCount), ZW_SLOT(GetButtonValue),
    ZW_SLOT(GetButtonType), ZW_SLOT(GetButtonElement), ZW_SLOT(SetRadioProperty),
    ZW_SLOT(FindRadioIndex), ZW_SLOT(IsRadioChecked), ZW_SLOT(GetRadioName), ZW_SLOT(GetRadioId),
    ZW_SLOT(GetRadioCount), ZW_SLOT(GetRadioElement), ZW_SLOT(CheckRadio), ZW_SLOT(UncheckRadio),
    ZW_SLOT(GetRadioType), ZW_SLOT(SetCheckBoxProperty), ZW_SLOT(FindCheckBoxIndex),
    ZW_SLOT(GetCheckBoxCount), ZW_SLOT(GetCheckBoxName), ZW_SLOT(GetCheckBoxId),
    ZW_SLOT(GetCheckBoxElement), ZW_SLOT(IsCheckBoxChecked), ZW_SLOT(CheckCheckBox),
    ZW_SLOT(UncheckCheckBox), ZW_SLOT(GetCheckBoxType), ZW_SLOT(SetSelectProperty),
    ZW_SLOT(FindSelectIndex), ZW_SLOT(GetSelectCount), ZW_SLOT(GetOptionCount),
    ZW_SLOT(GetSelectedIndex), ZW_SLOT(GetOptionText), ZW_SLOT(GetSelectName), ZW_SLOT(GetSelectId),
    ZW_SLOT(AddOption), ZW_SLOT(RemoveOption), ZW_SLOT(GetSelectElement), ZW_SLOT(SetSelectedIndex),
    ZW_SLOT(SelectOptionByText), ZW_SLOT(GetSelectType), ZW_SLOT(GetTextFieldElement),
    ZW_SLOT(SetTextFieldProperty), ZW_SLOT(FindTextFieldIndex), ZW_SLOT(GetTextFieldCount),
    ZW_SLOT(GetTextFieldType), ZW_SLOT(GetTextFieldName), ZW_SLOT(GetTextFieldId),
    ZW_SLOT(GetTextFieldValue), ZW_SLOT(SetTextFieldValue), ZW_SLOT(SelectTextFieldText),
    ZW_SLOT(SetTextAreaProperty), ZW_SLOT(FindTextAreaIndex), ZW_SLOT(GetTextAreaElement),
    ZW_SLOT(GetTextAreaCount), ZW_SLOT(GetTextAreaName), ZW_SLOT(GetTextAreaId),
    ZW_SLOT(SetTextAreaValue), ZW_SLOT(GetTextAreaValue), ZW_SLOT(GetTextAreaType),
    ZW_SLOT(SetLinkProperty), ZW_SLOT(FindLinkIndex), ZW_SLOT(GetLinkElement),
    ZW_SLOT(GetLinkCount), ZW_SLOT(GetLinkHref), ZW_SLOT(GetLinkOuterText), ZW_SLOT(ClickLink),
    ZW_SLOT(GetLinkType), ZW_SLOT(GetLinkName), ZW_SLOT(GetLinkId), ZW_SLOT(SetImageProperty),
    ZW_SLOT(FindImageIndex), ZW_SLOT(ClickImage), ZW_SLOT(GetImageName), ZW_SLOT(GetImageId),
    ZW_SLOT(GetImageSrc), ZW_SLOT(GetImageLongDesc), ZW_SLOT(GetImageCount), ZW_SLOT(GetImageValue),
    ZW_SLOT(GetImageWidth), ZW_SLOT(GetImageHeight), ZW_SLOT(GetImageType),
    ZW_SLOT(GetImageElement), ZW_SLOT(CopyElementPicture), ZW_SLOT(SelectionCut),
    ZW_SLOT(SelectionCopy), ZW_SLOT(SelectionPaste), ZW_SLOT(SelectionCreateLink),
    ZW_SLOT(SelectionBold), ZW_SLOT(SelectionDelete), ZW_SLOT(SelectionIndent),
    ZW_SLOT(SelectionInsertButton), ZW_SLOT(SelectionInsertFieldset),
    ZW_SLOT(SelectionInsertHorizontalRule), ZW_SLOT(SelectionInsertIFrame),
    ZW_SLOT(SelectionInsertImage), ZW_SLOT(SelectionInsertInputButton),
    ZW_SLOT(SelectionInsertInputCheckbox), ZW_SLOT(SelectionInsertInputFileUpload),
    ZW_SLOT(SelectionInsertInputImage), ZW_SLOT(SelectionInsertInputHidden),
    ZW_SLOT(SelectionInsertInputPassword), ZW_SLOT(SelectionInsertInputRadio),
    ZW_SLOT(SelectionInsertInputReset), ZW_SLOT(SelectionInsertInputText),
    ZW_SLOT(SelectionInsertMarquee), ZW_SLOT(SelectionInsertOrderedList),
    ZW_SLOT(SelectionInsertParagraph), ZW_SLOT(SelectionInsertSelectDropdown),
    ZW_SLOT(SelectionInsertSelectListbox), ZW_SLOT(SelectionInsertTextArea),
    ZW_SLOT(SelectionInsertUnorderedList), ZW_SLOT(SelectionItalic),
    ZW_SLOT(SelectionJustifyCenter), ZW_SLOT(SelectionJustifyLeft), ZW_SLOT(SelectionJustifyRight),
    ZW_SLOT(SelectionOutdent), ZW_SLOT(SelectionUnderline), ZW_SLOT(SelectionUnlink),
    ZW_SLOT(SelectionUnselect), ZW_SLOT(SetDocumentFgColor), ZW_SLOT(SetDocumentBgColor),
    ZW_SLOT(SetDocumentLinkColor), ZW_SLOT(SuppressDialogs), ZW_SLOT(GetDocumentVlinkColor),
    ZW_SLOT(GetProtocol), ZW_SLOT(GetFirstElementOuterHtml), ZW_SLOT(GetBodyOuterHtml),
    ZW_SLOT(GetFirstElementOuterText), ZW_SLOT(GetBodyOuterText), ZW_SLOT(GetCookie),
    ZW_SLOT(GetUrl), ZW_SLOT(SetUrl), ZW_SLOT(GetUrlUnencoded), ZW_SLOT(FireElementEvent),
    ZW_SLOT(RunScript), ZW_SLOT(WriteDocument), ZW_SLOT(Navigate), ZW_SLOT(WaitUntilComplete),
    ZW_SLOT(GetSelectionHtml), ZW_SLOT(GetSelectionText), ZW_SLOT(PasteSelectionHtml),
    ZW_SLOT(DocumentEditMode), ZW_SLOT(DocumentDirRTL), ZW_SLOT(DocumentDirLTR),
    ZW_SLOT(DocumentPrint), ZW_SLOT(DocumentSaveAs), ZW_SLOT(DocumentSelectAll),
    ZW_SLOT(SetSelectionHtml), ZW_SLOT(GetDocumentOuterHtml), ZW_SLOT(GetDocumentInnerText),
    ZW_SLOT(GetTitle), ZW_SLOT(GetDomain), ZW_SLOT(GetReferrer), ZW_SLOT(GetFileCreatedDate),
    ZW_SLOT(GetLastModified), ZW_SLOT(GetCharset), ZW_SLOT(GetFileSize), ZW_SLOT(ColorToHtmlText),
    ZW_SLOT(GetElementOuterText), ZW_SLOT(GetElementName), ZW_SLOT(GetElementId),
    ZW_SLOT(GetElementOuterHtml), ZW_SLOT(GetElementAtPoint), ZW_SLOT(GetTagCollection),
    ZW_SLOT(FindElementByNameOrId), ZW_SLOT(FocusElement), ZW_SLOT(BlurElement),
    ZW_SLOT(ShowElement), ZW_SLOT(SetElementDisabled), ZW_SLOT(IsElementDisabled),
    ZW_SLOT(InitializeCom), ZW_SLOT(UninitializeCom));

#undef ZW_SLOT

namespace detail {

// The slot numbers of the table's entries, in table order.
template <std::size_t... Index>
constexpr auto SlotNumbers(std::index_sequence<Index...>) {
  return std::array<std::size_t, sizeof...(Index)>{
      SlotNumberOf(std::get<Index>(kSlotTable).name)...};
}
inline constexpr auto kTableSlots =
    SlotNumbers(std::make_index_sequence<std::tuple_size_v<decltype(kSlotTable)>>());

// Every entry names a slot, and the entries stand in strictly rising slot order.
constexpr bool EveryEntryAtItsSlot() {
  for (std::size_t i = 0; i < kTableSlots.size(); ++i) {
    if (kTableSlots[i] >= kSlotNames.size()) return false;
    if (i > 0 && kTableSlots[i] <= kTableSlots[i - 1]) return false;
  }
  return true;
}
static_assert(EveryEntryAtItsSlot(), "an operation stands outside its slot's place");
// Rising slot numbers, as many as there are slots: every slot has its operation.
static_assert(kTableSlots.size() == kSlotNames.size(), "a slot has no operation");

// The position in the table of the entry for `slot`; the table's size when it has none.
constexpr std::size_t EntryOfSlot(std::size_t slot) {
  for (std::size_t i = 0; i < kTableSlots.size(); ++i) {
    if (kTableSlots[i] == slot) return i;
  }
  return kTableSlots.size();
}

}  // namespace detail

// The member bound to slot `Slot`.
template <std::size_t Slot>
constexpr auto SlotOperation() {
  constexpr std::size_t entry = detail::EntryOfSlot(Slot);
  static_assert(entry < detail::kTableSlots.size(), "no operation is bound to this slot");
  return std::get<entry>(kSlotTable).operation;
}

}  // namespace automation
