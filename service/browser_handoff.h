// Addresses that the service windows hand to the desktop's default browser.
#pragma once

#include "platform/text.h"

namespace service {

// Opens the address in the default browser; when the desktop has none, a message box shows the
// address so that the user can copy it.
void OpenInBrowserOrShow(const platform::Text& address);

}  // namespace service
