// The page automation object: attaches to a page shown in an embedded browser view, by the view's
// window or by a document object, snapshots the page's elements into thirteen typed lists and
// reads, writes, finds and clicks them by number.
//
// Rules every list operation follows: element numbers count from 1 in list order and are checked
// against the list's count on every call; any other number touches no element and gives the
// failure result (empty text, 0, false, an empty object, or nothing). Texts compare whole, byte for
// byte, case significant. An element handed out is a new reference the caller owns; the list keeps
// its own. The operations are declared in slot order (see slot_names.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "automation/element_lists.h"
#include "automation/slot_names.h"
#include "platform/dispatch_object.h"
#include "platform/text.h"
#include "platform/window_host.h"

namespace automation {

using platform::DispatchObject;
using platform::Text;
using platform::WindowHandle;

class PageAutomation {
 public:
  // Empty document, host window 0, thirteen empty lists.
  PageAutomation() = default;
  ~PageAutomation() { Destroy(); }
  PageAutomation(PageAutomation&&) noexcept = default;
  PageAutomation& operator=(PageAutomation&&) noexcept = default;

  // --- Object, attaching and snapshot ------------------------------------------------------

  // 0: releases the document and every list entry; the object is empty afterwards.
  void Destroy();
  // 1: an independent copy holding new references to the same document and elements.
  static PageAutomation Duplicate(const PageAutomation& source);
  // 2: attaches by `document` when one is given (true when it is not empty; a window given as well
  // is ignored), else by `window`, which becomes hostWindow first; false when neither is given.
  // The lists are not emptied: a second attach appends.
  bool Attach(std::optional<DispatchObject> document = std::nullopt,
              std::optional<WindowHandle> window = std::nullopt);
  // 3: fetches into `target` the document of the browser at or below `window` and, on success,
  // snapshots pageDocument; false when there is no browser there or it gives no document.
  bool AttachToWindow(WindowHandle window, DispatchObject& target);
  // 4: the first browser document window below `parent`, depth first; 0 for none.
  static WindowHandle FindBrowserWindow(WindowHandle parent);
  // 5: Clear, then attaches to `document` and snapshots it; reports nothing.
  void SetDocument(DispatchObject document);
  // 6: appends the elements of pageDocument's body to the lists, in one round trip.
  void TakeSnapshot();
  // 7: releases the document and empties the lists; hostWindow stays.
  void Clear();

  // --- Forms and frames ---------------------------------------------------------------------
  // Frames are in no list: every frame operation reaches frame n (counted from 1) afresh through
  // the document's frames and item(n - 1). A frame of another origin is out of reach and gives
  // the failure result.

  // 8: kind 1 writes name, 2 id, 3 action, 4 method of form i; any other kind writes nothing.
  void SetFormProperty(std::int32_t i, const Text& text, std::int32_t kind);
  // 9
  std::int32_t GetFormCount() const;
  // 10: form i; an empty object for a bad number.
  DispatchObject GetFormElement(std::int32_t i) const;
  // 11 to 12: members of form i; empty for a bad number.
  Text GetFormId(std::int32_t i) const;
  Text GetFormName(std::int32_t i) const;
  // 13: the first form whose id, else name, equals `text`; 0 when none does.
  std::int32_t FindFormIndex(const Text& text) const;
  // 14: submits form i without waiting for what it loads; nothing for a bad number.
  void SubmitForm(std::int32_t i) const;
  // 15: type of form i; empty for a bad number.
  Text GetFormType(std::int32_t i) const;
  // 16: kind 1 writes name, kind 2 id of frame n; any other kind, or no frame n, writes nothing.
  void SetFrameProperty(std::int32_t n, const Text& text, std::int32_t kind);
  // 17 to 18: id and name of frame n's frame element; empty when there is no frame n.
  Text GetFrameId(std::int32_t n) const;
  Text GetFrameName(std::int32_t n) const;
  // 19: the number of frames of the attached document; 0 for none.
  std::int32_t GetFrameCount() const;
  // 20 to 21: height and width of frame n's frame element, truncated toward zero; 0 when there is
  // no frame n or the size is not a number (a percentage).
  std::int32_t GetFrameHeight(std::int32_t n) const;
  std::int32_t GetFrameWidth(std::int32_t n) const;
  // 22: the frame of `parent` (the attached document when left out) whose name (kind 1) or id
  // (kind 2) equals `key`, ASCII letters folded to small, or whose number is `key` read as an
  // integer (kind 3); an empty object when none does or for any other kind.
  DispatchObject GetFrame(std::optional<DispatchObject> parent, const Text& key,
                          std::int32_t kind) const;
  // 23: the document of what GetFrame finds, the parent left out meaning the attached document as
  // there; an empty object when it finds nothing.
  DispatchObject GetFrameDocument(std::optional<DispatchObject> parent, const Text& key,
                                  std::int32_t kind) const;
  // 24: the first frame of the attached document whose name, else id, equals `key`, ASCII
  // letters folded to small; 0 when none does.
  std::int32_t FindFrameIndex(const Text& key) const;
  // 25: attaches to the document of frame n of `parent` (the attached document when left out),
  // appending its elements to the lists; false, with pageDocument empty, when there is no frame n.
  bool AttachToFrame(std::optional<DispatchObject> parent, std::int32_t n);
  // 26: attaches again by hostWindow, appending; the outcome is not reported.
  void Reattach();

  // --- Divs and hidden fields ---------------------------------------------------------------

  // 27: the first div whose id, else outerText, equals `text`; 0 when none does.
  std::int32_t FindDivIndex(const Text& text) const;
  // 28: kind 1 writes id, kind 2 outerText of div i; any other kind writes nothing.
  void SetDivProperty(std::int32_t i, const Text& text, std::int32_t kind);
  // 29
  std::int32_t GetDivCount() const;
  // 30: div i; an empty object for a bad number.
  DispatchObject GetDivElement(std::int32_t i) const;
  // 31 to 34: members of div i; empty for a bad number.
  Text GetDivOuterText(std::int32_t i) const;
  Text GetDivOuterHtml(std::int32_t i) const;
  Text GetDivId(std::int32_t i) const;
  Text GetDivName(std::int32_t i) const;
  // 35: clicks div i; nothing for a bad number.
  void ClickDiv(std::int32_t i) const;
  // 36: type of div i; empty for a bad number.
  Text GetDivType(std::int32_t i) const;

  // 37: kind 1 writes name, kind 2 id of hidden field i; any other kind writes nothing.
  void SetHiddenFieldProperty(std::int32_t i, const Text& text, std::int32_t kind);
  // 38: the first hidden field whose id, else name, equals `text`; 0 when none does.
  std::int32_t FindHiddenFieldIndex(const Text& text) const;
  // 39
  std::int32_t GetHiddenFieldCount() const;
  // 40 to 43: members of hidden field i; empty for a bad number.
  Text GetHiddenFieldName(std::int32_t i) const;
  Text GetHiddenFieldId(std::int32_t i) const;
  Text GetHiddenFieldValue(std::int32_t i) const;
  Text GetHiddenFieldType(std::int32_t i) const;
  // 44: hidden field i; an empty object for a bad number.
  DispatchObject GetHiddenFieldElement(std::int32_t i) const;

  // --- Tables -------------------------------------------------------------------------------
  // Rows and cells are in no list: r and c are the page's own positions, counted from 0, reached
  // afresh through rows, cells and item; one the table lacks gives the failure result.

  // 45: kind 1 writes name, kind 2 id of table i; any other kind writes nothing.
  void SetTableProperty(std::int32_t i, const Text& text, std::int32_t kind);
  // 46: the first table whose id, else name, equals `text`; 0 when none does.
  std::int32_t FindTableIndex(const Text& text) const;
  // 47
  std::int32_t GetTableCount() const;
  // 48: outerText of table i; empty for a bad number.
  Text GetTableOuterText(std::int32_t i) const;
  // 49: table i; an empty object for a bad number.
  DispatchObject GetTableElement(std::int32_t i) const;
  // 50 to 52: members of table i; empty for a bad number.
  Text GetTableOuterHtml(std::int32_t i) const;
  Text GetTableName(std::int32_t i) const;
  Text GetTableId(std::int32_t i) const;
  // 53: the cells of row r of table i, or without r all the table's cells; 0 when there are none.
  std::int32_t GetTableCellCount(std::int32_t i,
                                 std::optional<std::int32_t> r = std::nullopt) const;
  // 54 to 55: the rows of table i; 0 for a bad number. The two are one operation.
  std::int32_t GetTableRowCount(std::int32_t i) const;
  std::int32_t CountTableRows(std::int32_t i) const;
  // 56: writes innerText of cell c of row r of table i; false when there is no such cell.
  bool SetTableCellText(std::int32_t i, std::int32_t r, std::int32_t c, const Text& text) const;
  // 57: innerText of cell c of row r of table i; empty when there is no such cell.
  Text GetTableCellText(std::int32_t i, std::int32_t r, std::int32_t c) const;
  // 58: replaces cell c of row r of table i by `text` as markup; false when there is no such cell.
  bool SetTableCellHtml(std::int32_t i, std::int32_t r, std::int32_t c, const Text& text) const;
  // 59: outerHTML of cell c of row r of table i; empty when there is no such cell.
  Text GetTableCellHtml(std::int32_t i, std::int32_t r, std::int32_t c) const;

  // --- Table details and spans --------------------------------------------------------------

  // 60: the cell count of each row of table i joined by "," ("3,3,2"); empty for no rows.
  Text GetTableRowCellCounts(std::int32_t i) const;
  // 61: the document of cell n (counted from 1 over all the table's cells) of table i; an empty
  // object when there is no such cell.
  DispatchObject GetTableCellDocument(std::int32_t i, std::int32_t n) const;
  // 62: writes borderColorLight of table i; true when the write succeeded.
  bool SetTableBorderColorLight(std::int32_t i, const Text& text) const;
  // 63: borderColorLight of table i; empty for a bad number.
  Text GetTableBorderColorLight(std::int32_t i) const;
  // 64: writes bgColor of table i; true when the write succeeded.
  bool SetTableBgColor(std::int32_t i, const Text& text) const;
  // 65 to 66: members of table i; empty for a bad number.
  Text GetTableBgColor(std::int32_t i) const;
  Text GetTableType(std::int32_t i) const;

  // 67: kind 1 writes innerText, 2 outerHTML, 3 id of span i; any other kind writes nothing.
  void SetSpanProperty(std::int32_t i, const Text& text, std::int32_t kind);
  // 68: the first span whose innerText, else outerHTML, equals `text`; 0 when none does.
  std::int32_t FindSpanIndex(const Text& text) const;
  // 69: clicks span i; nothing for a bad number.
  void ClickSpan(std::int32_t i) const;
  // 70 to 72: members of span i; empty for a bad number.
  Text GetSpanInnerText(std::int32_t i) const;
  Text GetSpanId(std::int32_t i) const;
  Text GetSpanName(std::int32_t i) const;
  // 73
  std::int32_t GetSpanCount() const;
  // 74: parentElement of span i read as text: the parent's default value (a link's address), or
  // empty when it has none or for a bad number.
  Text GetSpanParentElement(std::int32_t i) const;
  // 75 to 76: members of span i; empty for a bad number.
  Text GetSpanOuterHtml(std::int32_t i) const;
  Text GetSpanType(std::int32_t i) const;
  // 77: span i; an empty object for a bad number.
  DispatchObject GetSpanElement(std::int32_t i) const;

  // --- Buttons, radio buttons, check boxes, select boxes, text fields and text areas ---------
  // Option numbers count from 1 for GetOptionText and SetSelectedIndex; GetSelectedIndex,
  // RemoveOption and AddOption's position are the page's positions, from 0. Option numbers are
  // never checked against the options: the page's answer decides.

  // 78: kind 1 writes name, 2 id, 3 value of button i; any other kind writes nothing.
  void SetButtonProperty(std::int32_t i, const Text& text, std::int32_t kind);
  // 79: the first button whose id, else name, else value equals `text`; 0 when none does.
  std::int32_t FindButtonIndex(const Text& text) const;
  // 80: clicks button i and returns without waiting for what follows; nothing for a bad number.
  void ClickButton(std::int32_t i) const;
  // 81 to 82: members of button i; empty for a bad number.
  Text GetButtonName(std::int32_t i) const;
  Text GetButtonId(std::int32_t i) const;
  // 83
  std::int32_t GetButtonCount() const;
  // 84 to 85: the value (the caption) and the type of button i; empty for a bad number.
  Text GetButtonValue(std::int32_t i) const;
  Text GetButtonType(std::int32_t i) const;
  // 86: button i; an empty object for a bad number.
  DispatchObject GetButtonElement(std::int32_t i) const;

  // 87: kind 1 writes name, 2 id, 3 value of radio button i; any other kind writes nothing.
  void SetRadioProperty(std::int32_t i, const Text& text, std::int32_t kind);
  // 88: the first radio button whose id, else name, else value equals `text`, so a group's name
  // finds its first button; 0 when none does.
  std::int32_t FindRadioIndex(const Text& text) const;
  // 89: whether radio button i is checked (its checked state reads as -1); false for a bad number.
  bool IsRadioChecked(std::int32_t i) const;
  // 90 to 91: members of radio button i; empty for a bad number.
  Text GetRadioName(std::int32_t i) const;
  Text GetRadioId(std::int32_t i) const;
  // 92
  std::int32_t GetRadioCount() const;
  // 93: radio button i; an empty object for a bad number.
  DispatchObject GetRadioElement(std::int32_t i) const;
  // 94 to 95: write 1 (checked) or 0 to radio button i's checked; nothing for a bad number.
  void CheckRadio(std::int32_t i);
  void UncheckRadio(std::int32_t i);
  // 96: the type of radio button i; empty for a bad number.
  Text GetRadioType(std::int32_t i) const;

  // 97: kind 1 writes name, 2 id, 3 value of check box i; any other kind writes nothing.
  void SetCheckBoxProperty(std::int32_t i, const Text& text, std::int32_t kind);
  // 98: the first check box whose id, else name, else value equals `text`; 0 when none does.
  std::int32_t FindCheckBoxIndex(const Text& text) const;
  // 99
  std::int32_t GetCheckBoxCount() const;
  // 100 to 101: members of check box i; empty for a bad number.
  Text GetCheckBoxName(std::int32_t i) const;
  Text GetCheckBoxId(std::int32_t i) const;
  // 102: check box i; an empty object for a bad number.
  DispatchObject GetCheckBoxElement(std::int32_t i) const;
  // 103: whether check box i is checked (its checked state reads as -1); false for a bad number.
  bool IsCheckBoxChecked(std::int32_t i) const;
  // 104 to 105: write 1 (checked) or 0 to check box i's checked; nothing for a bad number.
  void CheckCheckBox(std::int32_t i);
  void UncheckCheckBox(std::int32_t i);
  // 106: the type of check box i; empty for a bad number.
  Text GetCheckBoxType(std::int32_t i) const;

  // 107: kind 1 writes name, 2 id of select box i; any other kind writes nothing.
  void SetSelectProperty(std::int32_t i, const Text& text, std::int32_t kind);
  // 108: the first select box whose id, else name, equals `text`; 0 when none does.
  std::int32_t FindSelectIndex(const Text& text) const;
  // 109
  std::int32_t GetSelectCount() const;
  // 110: the number of options of select box i; 0 for a bad number.
  std::int32_t GetOptionCount(std::int32_t i) const;
  // 111: the page's position of the selected option, -1 for none; 0 for a bad number.
  std::int32_t GetSelectedIndex(std::int32_t i) const;
  // 112: the text of option n (from 1) of select box i; empty for a bad number or no such option.
  Text GetOptionText(std::int32_t i, std::int32_t n) const;
  // 113 to 114: members of select box i; empty for a bad number.
  Text GetSelectName(std::int32_t i) const;
  Text GetSelectId(std::int32_t i) const;
  // 115: a new option with `text`, made by select box i's document, inserted before the page's
  // `position` when `atPosition`, else appended; false for a bad number or when the text could not
  // be written, and then nothing is added.
  bool AddOption(std::int32_t i, const Text& text, std::int32_t position, bool atPosition);
  // 116: removes the option at the page's `position` from select box i; nothing for a bad number.
  void RemoveOption(std::int32_t i, std::int32_t position);
  // 117: select box i; an empty object for a bad number.
  DispatchObject GetSelectElement(std::int32_t i) const;
  // 118: selects option n (from 1) of select box i, so 0 selects none; nothing for a bad number.
  void SetSelectedIndex(std::int32_t i, std::int32_t n);
  // 119: selects the last option of select box i whose text equals `text`; the selection stays
  // when none does, and nothing happens for a bad number.
  void SelectOptionByText(std::int32_t i, const Text& text);
  // 120: the type of select box i; empty for a bad number.
  Text GetSelectType(std::int32_t i) const;

  // 121: text field i; an empty object for a bad number.
  DispatchObject GetTextFieldElement(std::int32_t i) const;
  // 122: kind 1 writes name, 2 id of text field i; any other kind writes nothing.
  void SetTextFieldProperty(std::int32_t i, const Text& text, std::int32_t kind);
  // 123: the first text field whose id, else name, equals `text` (never its value); 0 for none.
  std::int32_t FindTextFieldIndex(const Text& text) const;
  // 124
  std::int32_t GetTextFieldCount() const;
  // 125 to 128: members of text field i; empty for a bad number.
  Text GetTextFieldType(std::int32_t i) const;
  Text GetTextFieldName(std::int32_t i) const;
  Text GetTextFieldId(std::int32_t i) const;
  Text GetTextFieldValue(std::int32_t i) const;
  // 129: writes the value of text field i as typing would leave it: the page's input and change
  // listeners hear of a change, and a submitted form sends it; nothing for a bad number.
  void SetTextFieldValue(std::int32_t i, const Text& text);
  // 130: selects the whole text of text field i; nothing for a bad number.
  void SelectTextFieldText(std::int32_t i) const;
  // 131: kind 1 writes name, 2 id of text area i; any other kind writes nothing.
  void SetTextAreaProperty(std::int32_t i, const Text& text, std::int32_t kind);
  // 132: the first text area whose id, else name, equals `text`; 0 when none does.
  std::int32_t FindTextAreaIndex(const Text& text) const;
  // 133: text area i; an empty object for a bad number.
  DispatchObject GetTextAreaElement(std::int32_t i) const;
  // 134
  std::int32_t GetTextAreaCount() const;
  // 135 to 136: members of text area i; empty for a bad number.
  Text GetTextAreaName(std::int32_t i) const;
  Text GetTextAreaId(std::int32_t i) const;
  // 137: writes the value of text area i as SetTextFieldValue does; nothing for a bad number.
  void SetTextAreaValue(std::int32_t i, const Text& text);
  // 138 to 139: members of text area i; empty for a bad number.
  Text GetTextAreaValue(std::int32_t i) const;
  Text GetTextAreaType(std::int32_t i) const;

  // --- Links and images ---------------------------------------------------------------------

  // 140: kind 1 writes href, kind 2 outerText of link i; any other kind writes nothing.
  void SetLinkProperty(std::int32_t i, const Text& text, std::int32_t kind);
  // 141: the first link whose href, else outerText, equals `text`; 0 when none does.
  std::int32_t FindLinkIndex(const Text& text) const;
  // 142: link i; an empty object for a bad number.
  DispatchObject GetLinkElement(std::int32_t i) const;
  // 143
  std::int32_t GetLinkCount() const;
  // 144 to 145: members of link i; empty for a bad number.
  Text GetLinkHref(std::int32_t i) const;
  Text GetLinkOuterText(std::int32_t i) const;
  // 146: clicks link i and returns without waiting for any navigation; nothing for a bad number.
  void ClickLink(std::int32_t i) const;
  // 147 to 149: members of link i; empty for a bad number.
  Text GetLinkType(std::int32_t i) const;
  Text GetLinkName(std::int32_t i) const;
  Text GetLinkId(std::int32_t i) const;

  // 150: kind 1 writes name, 2 id, 3 src of image i; any other kind writes nothing.
  void SetImageProperty(std::int32_t i, const Text& text, std::int32_t kind);
  // 151: the first image whose id, else name, else src equals `text`; 0 when none does.
  std::int32_t FindImageIndex(const Text& text) const;
  // 152: clicks image i; nothing for a bad number.
  void ClickImage(std::int32_t i) const;
  // 153 to 156: members of image i; empty for a bad number.
  Text GetImageName(std::int32_t i) const;
  Text GetImageId(std::int32_t i) const;
  Text GetImageSrc(std::int32_t i) const;
  Text GetImageLongDesc(std::int32_t i) const;
  // 157
  std::int32_t GetImageCount() const;
  // 158 to 161: members of image i, as text; empty for a bad number.
  Text GetImageValue(std::int32_t i) const;
  Text GetImageWidth(std::int32_t i) const;
  Text GetImageHeight(std::int32_t i) const;
  Text GetImageType(std::int32_t i) const;
  // 162: image i; an empty object for a bad number.
  DispatchObject GetImageElement(std::int32_t i) const;

  // --- Picture capture and commands on the selection ---------------------------------------
  // The selection commands run their one command identifier on a text range made from the
  // document's selection; each does nothing when there is no document or the command fails.

  // 163: image i of the images list, else the document's element whose id is `id`, copied through
  // a control range and the clipboard: the bytes of a BMP file of it as shown. The clipboard is
  // emptied first, so no bytes (and an empty clipboard) when nothing could be copied.
  std::vector<std::uint8_t> CopyElementPicture(std::optional<std::int32_t> i = std::nullopt,
                                               std::optional<Text> id = std::nullopt) const;
  // 164 to 199
  void SelectionCut() const;
  void SelectionCopy() const;
  void SelectionPaste() const;
  void SelectionCreateLink() const;
  void SelectionBold() const;
  void SelectionDelete() const;
  void SelectionIndent() const;
  void SelectionInsertButton() const;
  void SelectionInsertFieldset() const;
  void SelectionInsertHorizontalRule() const;
  void SelectionInsertIFrame() const;
  void SelectionInsertImage() const;
  void SelectionInsertInputButton() const;
  void SelectionInsertInputCheckbox() const;
  void SelectionInsertInputFileUpload() const;
  void SelectionInsertInputImage() const;
  void SelectionInsertInputHidden() const;
  void SelectionInsertInputPassword() const;
  void SelectionInsertInputRadio() const;
  void SelectionInsertInputReset() const;
  void SelectionInsertInputText() const;
  void SelectionInsertMarquee() const;
  void SelectionInsertOrderedList() const;
  void SelectionInsertParagraph() const;
  void SelectionInsertSelectDropdown() const;
  void SelectionInsertSelectListbox() const;
  void SelectionInsertTextArea() const;
  void SelectionInsertUnorderedList() const;
  void SelectionItalic() const;
  void SelectionJustifyCenter() const;
  void SelectionJustifyLeft() const;
  void SelectionJustifyRight() const;
  void SelectionOutdent() const;
  void SelectionUnderline() const;
  void SelectionUnlink() const;
  void SelectionUnselect() const;

  // --- Document properties, scripts, editing and element operations, in slot order ----------
  // Document reads give the empty text and writes false when there is no document or the member
  // fails.

  // 200 to 202: write the colour, unchanged, to the document's fgColor, bgColor, linkColor.
  bool SetDocumentFgColor(std::int32_t colour) const;
  bool SetDocumentBgColor(std::int32_t colour) const;
  bool SetDocumentLinkColor(std::int32_t colour) const;
  // 203: makes alert, confirm, prompt and showModalDialog of the document's own window empty
  // functions, so that its later calls open nothing; frames and later pages keep theirs.
  void SuppressDialogs() const;
  // 204 to 213
  Text GetDocumentVlinkColor() const;
  Text GetProtocol() const;
  // The markup of what the document's all.item() gives, its first element.
  Text GetFirstElementOuterHtml() const;
  Text GetBodyOuterHtml() const;
  Text GetFirstElementOuterText() const;
  Text GetBodyOuterText() const;
  Text GetCookie() const;
  Text GetUrl() const;
  bool SetUrl(const Text& address) const;
  Text GetUrlUnencoded() const;
  // 214: calls the element's FireEvent with `event` and the element's own member of that name;
  // nothing for an empty element or an event it lacks.
  static void FireElementEvent(const DispatchObject& element, const Text& event);
  // 215: language 1 runs `script` in the document's window as JavaScript; 2, the default, asks for
  // VBScript, which no engine here runs; any other language runs nothing.
  void RunScript(const Text& script, std::optional<std::int32_t> language = std::nullopt) const;
  // 216: the document's write with `text`.
  void WriteDocument(const Text& text) const;
  // 217: sends the document's window to `address` and returns without waiting for the page.
  void Navigate(const Text& address) const;
  // 218: returns once the document's ReadyState has read "complete" twice, waiting 100 ms after
  // each reading while the program's windows go on working. Returns at once without a document,
  // and gives up after kCompleteWaitBound on a document that never completes.
  void WaitUntilComplete() const;
  // 219 to 221: htmlText and text of a range made from the selection, empty when there is none;
  // pasteHTML of that range with `markup`.
  Text GetSelectionHtml() const;
  Text GetSelectionText() const;
  void PasteSelectionHtml(const Text& markup) const;
  // 222 to 227: the document's execCommand with "editMode", "DirRTL", "DirLTR", "Print", "SaveAs"
  // and "SelectAll". Print and SaveAs return at once and leave the platform's dialog open.
  void DocumentEditMode() const;
  void DocumentDirRTL() const;
  void DocumentDirLTR() const;
  void DocumentPrint() const;
  void DocumentSaveAs() const;
  void DocumentSelectAll() const;
  // 228: the same as PasteSelectionHtml.
  void SetSelectionHtml(const Text& markup) const;
  // 229 to 237
  Text GetDocumentOuterHtml() const;
  Text GetDocumentInnerText() const;
  // The title as the document holds it now, read afresh.
  Text GetTitle() const;
  Text GetDomain() const;
  Text GetReferrer() const;
  Text GetFileCreatedDate() const;
  Text GetLastModified() const;
  Text GetCharset() const;
  Text GetFileSize() const;
  // 238: six upper-case hex digits of a colour's red, green and blue bytes; needs no document.
  static Text ColorToHtmlText(std::int32_t colour);
  // 239 to 242: members of an element the caller hands in; empty for an empty element.
  static Text GetElementOuterText(const DispatchObject& element);
  static Text GetElementName(const DispatchObject& element);
  static Text GetElementId(const DispatchObject& element);
  static Text GetElementOuterHtml(const DispatchObject& element);
  // 243 to 245: the document's elementFromPoint(x, y); getElementsByTagName(tag); mode 1 the first
  // element named `text`, any other mode the element whose id is `text`. Empty when none.
  DispatchObject GetElementAtPoint(std::int32_t x, std::int32_t y) const;
  DispatchObject GetTagCollection(const Text& tag) const;
  DispatchObject FindElementByNameOrId(const Text& text, std::int32_t mode) const;
  // 246 to 247: the element's focus and blur.
  static void FocusElement(const DispatchObject& element);
  static void BlurElement(const DispatchObject& element);
  // 248: an element whose tagName is exactly "input" becomes a text field or a hidden one; any
  // other element gets display "block" or "none". True when the write succeeded.
  static bool ShowElement(const DispatchObject& element, bool show);
  // 249 to 250: the element's disabled; false for an empty element or a failed write.
  static bool SetElementDisabled(const DispatchObject& element, bool disabled);
  static bool IsElementDisabled(const DispatchObject& element);
  // 251 to 252: count uses of the platform's component library on the calling thread; nothing
  // else needs it here. Uninitializing more often than initializing leaves the count at 0.
  static void InitializeCom();
  static void UninitializeCom();

  // How long WaitUntilComplete waits at most for a document that never completes.
  static constexpr std::chrono::milliseconds kCompleteWaitBound{10000};
  // The calling thread's count of InitializeCom calls not yet undone.
  static int ComUseCount();

  // --- Members ------------------------------------------------------------------------------

  const DispatchObject& pageDocument() const { return pageDocument_; }
  WindowHandle hostWindow() const { return hostWindow_; }
  const ElementLists& lists() const { return lists_; }

 private:
  // Copies go through Duplicate so that a second set of references is always asked for.
  PageAutomation(const PageAutomation&) = default;
  PageAutomation& operator=(const PageAutomation&) = delete;

  // Waits `milliseconds` while the program's windows go on working: their events and handlers
  // run nested inside the wait, as do the page's.
  static void WaitMilliseconds(std::int32_t milliseconds);

  DispatchObject pageDocument_;
  WindowHandle hostWindow_ = 0;
  ElementLists lists_;
};

}  // namespace automation
