// The page agent: the script that serves late-bound calls from inside every frame of a view.
#pragma once

#include <webkit2/webkit2.h>

namespace platform {

// Installs the agent into a new view, before it loads anything.
void InstallPageAgent(WebKitWebView* view);

}  // namespace platform
