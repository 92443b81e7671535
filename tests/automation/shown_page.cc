#include "tests/automation/shown_page.h"

#include <gtest/gtest.h>

#include "platform/native_windows.h"
#include "platform/page_agent.h"
#include "tests/support/wait.h"

namespace tests {
namespace {

bool Shows(WebKitWebView* view, const std::string& url) {
  const char* uri = webkit_web_view_get_uri(view);
  return !webkit_web_view_is_loading(view) && uri != nullptr && url == uri;
}

}  // namespace

GtkWidget* NewAgentView() {
  platform::PrepareWebContext();
  GtkWidget* view = webkit_web_view_new();
  platform::InstallPageAgent(WEBKIT_WEB_VIEW(view));
  return view;
}

bool LoadAndWait(WebKitWebView* view, const std::string& url) {
  webkit_web_view_load_uri(view, url.c_str());
  return WaitUntil([&] { return Shows(view, url); }, 10s);
}

void ShownPage::Show(const std::string& html) { Show(Response{.body = html}); }

void ShownPage::Show(Response response) {
  server_.Route(kPath, std::move(response));
  ASSERT_TRUE(fixture_.Load(server_.Url(kPath)));
}

bool ShownPage::WaitForUrl(const std::string& url) const {
  return WaitUntil([&] { return Shows(fixture_.view(), url); }, 10s);
}

platform::WindowHandle ShownPage::handle() const {
  return platform::HandleOfWidget(GTK_WIDGET(fixture_.view()));
}

}  // namespace tests
