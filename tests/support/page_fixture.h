// A real WebKitWebView in a window of its own, with the page agent installed, for tests that
// drive pages through the late-bound layer. Loads are waited for with a bound; a crash of the web
// process fails the running test unless the test announced it.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <string>

#include "platform/dispatch_object.h"

namespace tests {

class PageFixture {
 public:
  PageFixture();
  ~PageFixture();
  PageFixture(const PageFixture&) = delete;
  PageFixture& operator=(const PageFixture&) = delete;

  WebKitWebView* view() const { return view_; }
  GtkWidget* window() const { return window_; }

  // Loads `url` and waits until the load has finished; false when it failed or took too long.
  bool Load(const std::string& url, std::chrono::milliseconds bound = std::chrono::seconds(10));

  // The document shown, as the late-bound layer finds it below the view's window handle.
  platform::DispatchObject Document() const;

  // Runs `script` in the page's own world and gives its result as text (empty on failure).
  std::string EvaluateInPage(const std::string& script) const;

  // The next end of the web process is intended; the test does not fail for it.
  void ExpectWebProcessTermination() { terminationExpected_ = true; }
  int terminations() const { return terminations_; }

 private:
  static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer self);
  static void OnTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);

  GtkWidget* window_;
  WebKitWebView* view_;
  bool loading_ = false;
  bool loadFailed_ = false;
  bool terminationExpected_ = false;
  int terminations_ = 0;
};

}  // namespace tests
