#include "bench/support/bench_page.h"

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include "platform/late_bound/page_channel.h"
#include "platform/native_windows.h"
#include "platform/page_agent.h"
#include "tests/support/wait.h"

namespace bench {

BenchPage::BenchPage()
    : view_((platform::PrepareWebContext(), WEBKIT_WEB_VIEW(webkit_web_view_new()))) {
  // Drawn as the browser box draws its view: composited drawing in software would keep the web
  // process busy while idle and distort every figure.
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view_),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  platform::InstallPageAgent(view_);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view_));
  gtk_widget_show_all(window);
  server_.Route("/floor", "<!DOCTYPE html><title>floor</title>");
}

platform::DispatchObject BenchPage::Show(const std::string& path) {
  if (shown_ != path) {
    bool finished = false;
    gulong handler =
        g_signal_connect(view_, "load-changed",
                         G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer done) {
                           if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(done) = true;
                         }),
                         &finished);
    webkit_web_view_load_uri(view_, server_.Url(path).c_str());
    tests::WaitUntil([&finished] { return finished; }, std::chrono::seconds(10));
    g_signal_handler_disconnect(view_, handler);
    if (!finished) return {};
    // Lets the first paint and the page's own start-up work pass before anything is measured.
    tests::Pump(std::chrono::milliseconds(300));
    shown_ = path;
  }
  return platform::BrowserDocument(platform::HandleOfWidget(GTK_WIDGET(view_)));
}

BenchPage& SharedBenchPage() {
  static BenchPage* page = new BenchPage();
  return *page;
}

namespace {

// The floor: one bare evaluation of a constant in the agent's world, one round trip, over the
// given route.
template <bool (platform::detail::PageChannel::*route)(const char*)>
void EvaluateRoundTrip(benchmark::State& state) {
  BenchPage& page = SharedBenchPage();
  if (page.Show("/floor").IsEmpty()) {
    state.SkipWithError("the page did not load");
    return;
  }
  auto channel = platform::detail::PageChannel::OfView(page.view());
  for (auto _ : state) {
    if (!((*channel).*route)("1")) {
      state.SkipWithError("the page did not answer");
      return;
    }
  }
}
// Over the program's private channel.
void BM_EvaluateRoundTrip(benchmark::State& state) {
  EvaluateRoundTrip<&platform::detail::PageChannel::Evaluate>(state);
}
BENCHMARK(BM_EvaluateRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();
// Through the engine's own message route (webkit_web_view_evaluate_javascript).
void BM_EvaluateRoundTripByEngine(benchmark::State& state) {
  EvaluateRoundTrip<&platform::detail::PageChannel::EvaluateByEngine>(state);
}
BENCHMARK(BM_EvaluateRoundTripByEngine)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace bench
