#include "tests/support/page_fixture.h"

#include <gtest/gtest.h>

#include "platform/native_windows.h"
#include "platform/page_agent.h"
#include "tests/support/wait.h"

namespace tests {

PageFixture::PageFixture()
    : window_(gtk_window_new(GTK_WINDOW_TOPLEVEL)),
      view_((platform::PrepareWebContext(), WEBKIT_WEB_VIEW(webkit_web_view_new()))) {
  platform::InstallPageAgent(view_);
  g_signal_connect(view_, "load-changed", G_CALLBACK(OnLoadChanged), this);
  g_signal_connect(view_, "load-failed", G_CALLBACK(OnLoadFailed), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(OnTerminated), this);
  gtk_window_set_default_size(GTK_WINDOW(window_), 800, 600);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  gtk_widget_show_all(window_);
}

PageFixture::~PageFixture() {
  g_signal_handlers_disconnect_by_data(view_, this);
  gtk_widget_destroy(window_);
}

bool PageFixture::Load(const std::string& url, std::chrono::milliseconds bound) {
  loading_ = true;
  loadFailed_ = false;
  webkit_web_view_load_uri(view_, url.c_str());
  bool finished = WaitUntil([this] { return !loading_; }, bound);
  return finished && !loadFailed_;
}

platform::DispatchObject PageFixture::Document() const {
  return platform::BrowserDocument(platform::HandleOfWidget(GTK_WIDGET(view_)));
}

std::string PageFixture::EvaluateInPage(const std::string& script) const {
  struct Outcome {
    bool done = false;
    std::string text;
  };
  auto* outcome = new Outcome;
  webkit_web_view_evaluate_javascript(
      view_, script.c_str(), -1, nullptr, nullptr, nullptr,
      [](GObject* view, GAsyncResult* result, gpointer data) {
        auto* outcome = static_cast<Outcome*>(data);
        JSCValue* value =
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
        if (value != nullptr) {
          char* text = jsc_value_to_string(value);
          outcome->text = text == nullptr ? "" : text;
          g_free(text);
          g_object_unref(value);
        }
        outcome->done = true;
      },
      outcome);
  if (!WaitUntil([outcome] { return outcome->done; })) {
    ADD_FAILURE() << "page did not answer: " << script;
    return {};  // the late answer still finds its outcome, which is left to it
  }
  std::string text = outcome->text;
  delete outcome;
  return text;
}

void PageFixture::OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  if (event == WEBKIT_LOAD_FINISHED) static_cast<PageFixture*>(self)->loading_ = false;
}

gboolean PageFixture::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*,
                                   gpointer self) {
  static_cast<PageFixture*>(self)->loadFailed_ = true;
  return FALSE;
}

void PageFixture::OnTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                               gpointer self) {
  auto* fixture = static_cast<PageFixture*>(self);
  ++fixture->terminations_;
  fixture->loading_ = false;
  fixture->loadFailed_ = true;
  if (!fixture->terminationExpected_) {
    ADD_FAILURE() << "the web process ended unexpectedly (reason " << reason << ")";
  }
  fixture->terminationExpected_ = false;
}

}  // namespace tests
