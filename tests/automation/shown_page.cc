#include "tests/automation/shown_page.h"

#include <gtest/gtest.h>

#include "platform/native_windows.h"
#include "platform/page_agent.h"
#include "tests/support/wait.h"

namespace tests {
namespace {

bool Finished(WebKitWebView* view, const std::string& url) {
  const char* uri = webkit_web_view_get_uri(view);
  return !webkit_web_view_is_loading(view) && uri != nullptr && url == uri;
}

}  // namespace

GtkWidget* NewAgentView() {
  GtkWidget* view = webkit_web_view_new();
  platform::InstallPageAgent(WEBKIT_WEB_VIEW(view));
  return view;
}

bool LoadAndWait(WebKitWebView* view, const std::string& url) {
  webkit_web_view_load_uri(view, url.c_str());
  return WaitUntil([&] { return Finished(view, url); }, 10s);
}

ShownPage::ShownPage() {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window_), 800, 600);
  GtkWidget* view = NewAgentView();
  view_ = WEBKIT_WEB_VIEW(view);
  gtk_container_add(GTK_CONTAINER(window_), view);
  gtk_widget_show_all(window_);
}

ShownPage::~ShownPage() { gtk_widget_destroy(window_); }

void ShownPage::Show(const std::string& html) {
  server_.Route(kPath, html);
  ASSERT_TRUE(LoadAndWait(view_, server_.Url(kPath)));
}

bool ShownPage::WaitForUrl(const std::string& url) {
  return WaitUntil([&] { return Finished(view_, url); }, 10s);
}

platform::WindowHandle ShownPage::handle() const {
  return platform::HandleOfWidget(GTK_WIDGET(view_));
}

platform::DispatchObject ShownPage::Document() const { return platform::BrowserDocument(handle()); }

}  // namespace tests
