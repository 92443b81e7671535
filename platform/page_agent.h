// The page agent: the script that serves late-bound calls from inside every frame of a view.
#pragma once

#include <webkit2/webkit2.h>

#include "platform/dispatch_object.h"

namespace platform {

// Readies a context for the agent (its channel, the web process sandbox): the engine's default
// one when `context` is null. Call once before the context's first view is made: a context's
// first web process starts with its view.
void PrepareWebContext(WebKitWebContext* context = nullptr);

// Installs the agent into a new view, before it loads anything.
void InstallPageAgent(WebKitWebView* view);

// The document shown by a view with the agent installed; empty when there is none or its page
// does not answer within 1000 ms. Free when the agent has already told its document's epoch.
DispatchObject PageDocument(WebKitWebView* view);

}  // namespace platform
