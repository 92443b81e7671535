// A fixture page served by a loopback server and shown in the page fixture's view, for the page
// automation object to attach to; and bare views for tests that build their own widget trees.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "platform/dispatch_object.h"
#include "tests/support/loopback_server.h"
#include "tests/support/page_fixture.h"

namespace tests {

// A new view with the page agent installed, not yet in any window.
GtkWidget* NewAgentView();

// Loads `url` into `view` and waits (bounded) until it has finished; false when it did not.
bool LoadAndWait(WebKitWebView* view, const std::string& url);

class ShownPage {
 public:
  static constexpr char kPath[] = "/page";

  // Serves `html` at kPath and shows it; fails the test when it does not load.
  void Show(const std::string& html);
  // The same for a response of any type.
  void Show(Response response);

  // Waits (bounded) until the view shows `url` completely.
  bool WaitForUrl(const std::string& url) const;

  platform::WindowHandle handle() const;
  WebKitWebView* view() const { return fixture_.view(); }
  // Runs `script` in the page's own world; its result as text.
  std::string EvaluateInPage(const std::string& script) const {
    return fixture_.EvaluateInPage(script);
  }
  platform::DispatchObject Document() const { return fixture_.Document(); }
  std::string Url(const std::string& path) const { return server_.Url(path); }
  LoopbackServer& server() { return server_; }

 private:
  LoopbackServer server_;
  PageFixture fixture_;
};

}  // namespace tests
