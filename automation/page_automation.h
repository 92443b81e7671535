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

#include <cstdint>
#include <optional>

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

  // --- Document properties ------------------------------------------------------------------
  // Reads give the empty text and writes false when there is no document or the member fails.

  // 200 to 202: write the colour, unchanged, to the document's fgColor, bgColor, linkColor.
  bool SetDocumentFgColor(std::int32_t colour) const;
  bool SetDocumentBgColor(std::int32_t colour) const;
  bool SetDocumentLinkColor(std::int32_t colour) const;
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

  // --- Members ------------------------------------------------------------------------------

  const DispatchObject& pageDocument() const { return pageDocument_; }
  WindowHandle hostWindow() const { return hostWindow_; }
  const ElementLists& lists() const { return lists_; }

 private:
  // Copies go through Duplicate so that a second set of references is always asked for.
  PageAutomation(const PageAutomation&) = default;
  PageAutomation& operator=(const PageAutomation&) = delete;

  DispatchObject pageDocument_;
  WindowHandle hostWindow_ = 0;
  ElementLists lists_;
};

}  // namespace automation
