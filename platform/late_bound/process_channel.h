// The private channel to the web extension: one socket per web process, handed to the process
// when it starts, over which the page agent's requests travel instead of the engine's own
// message route.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>

namespace platform::detail {

// Readies `context` before its first web process starts: the sandbox, the extension's folder and
// the hand-over of the channel. Once per context.
void PrepareWebContext(WebKitWebContext* context);

enum class AgentOutcome { Answered, Failed, TimedOut };

// Evaluates `code` in the agent's world of the page that `*view` shows now (or, when `isRequest`,
// hands it to the agent as a request in JSON text), routed by the page's
// id as it is at call time, and waits for the answer on the process's socket within `boundMs`
// (input held, the main context iterated between slices of the wait so that a page asking the
// program something meanwhile is served). The bound starts again whenever the process tells that
// it is still working on a long answer. `*view` becoming null ends the wait. On TimedOut,
// `onLateAnswer` runs when the answer comes after all or the process goes away.
AgentOutcome CallAgent(WebKitWebView* const* view, std::string_view code, bool isRequest,
                       int boundMs, std::string& answer, std::function<void()> onLateAnswer);

// Forgets the page of a view that goes away; its process's channel stays for its other pages and
// closes when the process ends.
void ForgetView(WebKitWebView* view);

// The folder the web extension is loaded from: the build tree's while it holds the extension,
// else the install prefix's.
const char* WebExtensionDirectory();

}  // namespace platform::detail
