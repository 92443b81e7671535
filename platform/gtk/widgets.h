// The host's own widget types, named by the window templates: a top-level window that announces
// when its controls exist, a group box that clips its children, a browser box around one web view,
// and a link box.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

G_BEGIN_DECLS

// A top-level window. "created" fires once all its controls exist, before it is first shown.
#define ZW_TYPE_WINDOW (zw_window_get_type())
G_DECLARE_FINAL_TYPE(ZwWindow, zw_window, ZW, WINDOW, GtkWindow)

// A container placing its children at "x"/"y" (negative allowed) and clipping them to its area.
#define ZW_TYPE_GROUP_BOX (zw_group_box_get_type())
G_DECLARE_FINAL_TYPE(ZwGroupBox, zw_group_box, ZW, GROUP_BOX, GtkLayout)

// One WebKitWebView filling the box. Writing "address" loads it. "about-to-navigate" (address)
// fires before every navigation of the view or one of its frames; "navigation-complete"
// (address) once each document, frames included, has been parsed, when one is restored from the
// page cache, and after a navigation within the document. Neither runs nested in itself: events
// that come while its handler runs are merged into one delivered after it. A failed load shows a
// short error page of the box's own.
#define ZW_TYPE_BROWSER_BOX (zw_browser_box_get_type())
G_DECLARE_FINAL_TYPE(ZwBrowserBox, zw_browser_box, ZW, BROWSER_BOX, GtkBin)

WebKitWebView* zw_browser_box_get_view(ZwBrowserBox* box);

// Shows its "address" as a link; a click hands the address to the default browser.
#define ZW_TYPE_LINK_BOX (zw_link_box_get_type())
G_DECLARE_FINAL_TYPE(ZwLinkBox, zw_link_box, ZW, LINK_BOX, GtkLabel)

G_END_DECLS

namespace platform {

// Registers the widget types so that templates can name them.
void RegisterWidgetTypes();

}  // namespace platform
