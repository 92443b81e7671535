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
