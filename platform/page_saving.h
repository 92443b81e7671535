// Saving the page a view shows, as the user chooses in the platform's save dialog.
#pragma once

#include <webkit2/webkit2.h>

namespace platform {

// Opens a save dialog for the page of `view` and returns at once; when the user accepts a file
// name, the page with its resources is written there as one MHTML file. Nothing is written when
// the dialog is cancelled or the view is gone by then.
void OfferToSavePage(WebKitWebView* view);

}  // namespace platform
