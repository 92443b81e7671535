// A page shown in a real view with the page agent, served by a loopback server, for the page
// automation object to attach to.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "platform/dispatch_object.h"
#include "tests/support/loopback_server.h"

namespace tests {

using PageServer = LoopbackServer;

// A new view with the agent installed, not yet in any window.
GtkWidget* NewAgentView();

// Loads `url` into `view` and waits (bounded) until it has finished; false when it did not.
bool LoadAndWait(WebKitWebView* view, const std::string& url);

class ShownPage {
 public:
  static constexpr char kPath[] = "/page";

  ShownPage();
  ~ShownPage();
  ShownPage(const ShownPage&) = delete;
  ShownPage& operator=(const ShownPage&) = delete;

  // Serves `html` at kPath and shows it; fails the test when it does not load.
  void Show(const std::string& html);
  // Waits (bounded) until the view shows `url` completely.
  bool WaitForUrl(const std::string& url);

  platform::WindowHandle handle() const;
  platform::DispatchObject Document() const;
  std::string Url(const std::string& path) const { return server_.Url(path); }
  PageServer& server() { return server_; }
  WebKitWebView* view() const { return view_; }

 private:
  PageServer server_;
  GtkWidget* window_;
  WebKitWebView* view_;
};

}  // namespace tests
