// The library's side of the peer comparison: one view in a window of its own, driven through the
// page automation object. Reads commands from stdin, one per line, and answers one line each:
//   load URL        shows the page; "ok" or "error"
//   run OP COUNT    runs operation OP COUNT times; the samples in microseconds, space-separated
// The operations are those of peers.mjs.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "automation/page_automation.h"
#include "platform/dispatch_object.h"
#include "platform/late_bound/page_channel.h"
#include "platform/native_windows.h"
#include "platform/page_agent.h"
#include "platform/window_host.h"

namespace {

using automation::PageAutomation;
using Clock = std::chrono::steady_clock;

WebKitWebView* view = nullptr;
platform::WindowHandle window = 0;
bool loaded = false;

bool WaitFor(const std::function<bool()>& done) {
  const auto end = Clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (Clock::now() > end) return false;
    g_main_context_iteration(nullptr, TRUE);
  }
  return true;
}

bool Load(const std::string& url) {
  loaded = false;
  webkit_web_view_load_uri(view, url.c_str());
  return WaitFor([] { return loaded; });
}

// An object attached to the shown page, as the held-element operations start from.
PageAutomation Attached() {
  PageAutomation page;
  page.Attach(std::nullopt, window);
  return page;
}

bool Check(bool ok, const char* what) {
  if (!ok) std::fprintf(stderr, "ours: %s failed\n", what);
  return ok;
}

// Each operation: what is measured runs inside `timed`; preparation stays outside it.
using Operation = std::function<bool(const std::function<void(const std::function<void()>&)>&)>;

std::map<std::string, Operation> Operations() {
  std::map<std::string, Operation> operations;
  operations["floor"] = [](auto timed) {
    auto channel = platform::detail::PageChannel::OfView(view);
    bool ok = false;
    timed([&] { ok = channel->Evaluate("1"); });
    return Check(ok, "floor");
  };
  operations["title"] = [](auto timed) {
    PageAutomation page = Attached();
    std::string title;
    timed([&] { title = page.GetTitle(); });
    return Check(!title.empty(), "title");
  };
  operations["attribute"] = [](auto timed) {
    PageAutomation page = Attached();
    platform::DispatchObject link = page.GetLinkElement(1);
    std::string id;
    timed([&] { id = platform::ReadText(link, "id"); });
    return Check(id == "l0", "attribute");
  };
  operations["find"] = [](auto timed) {
    PageAutomation page = Attached();
    std::string href;
    timed([&] { href = page.GetLinkHref(page.FindLinkIndex("link 150")); });
    return Check(href.ends_with("#150"), "find");
  };
  operations["attach_find_click"] = [](auto timed) {
    bool found = false;
    timed([&] {
      PageAutomation page;
      page.Attach(std::nullopt, window);
      const std::int32_t link = page.FindLinkIndex("link 150");
      page.ClickLink(link);
      found = link != 0;
    });
    return Check(found, "attach_find_click");
  };
  operations["snapshot"] = [](auto timed) {
    std::int32_t count = 0;
    timed([&] {
      PageAutomation page;
      page.Attach(std::nullopt, window);
      count = page.GetLinkCount();
    });
    return Check(count == 1000, "snapshot");
  };
  operations["back"] = [](auto timed) {
    std::string base = webkit_web_view_get_uri(view);
    base.erase(base.rfind('/'));
    if (!Check(Load(base + "/b.html"), "back: load")) return false;
    bool back = false;
    timed([&] {
      loaded = false;
      PageAutomation page = Attached();
      page.ClickLink(page.FindLinkIndex("javascript:history.go(-1);"));
      back = WaitFor([] { return loaded; });
    });
    return Check(back, "back");
  };
  return operations;
}

}  // namespace

int main() {
  platform::InitWindowHost();
  platform::PrepareWebContext();
  GtkWidget* top = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  view = WEBKIT_WEB_VIEW(webkit_web_view_new());
  // As the browser's own views: no hardware acceleration.
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  platform::InstallPageAgent(view);
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event) {
                     if (event == WEBKIT_LOAD_FINISHED) loaded = true;
                   }),
                   nullptr);
  gtk_window_set_default_size(GTK_WINDOW(top), 980, 980);
  gtk_container_add(GTK_CONTAINER(top), GTK_WIDGET(view));
  gtk_widget_show_all(top);
  window = platform::HandleOfWidget(top);

  const auto operations = Operations();
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string command, argument;
    int count = 0;
    words >> command >> argument >> count;
    if (command == "load") {
      std::cout << (Load(argument) ? "ok" : "error") << std::endl;
    } else if (command == "run" && operations.contains(argument)) {
      std::ostringstream samples;
      bool ok = true;
      for (int i = 0; i < count && ok; ++i) {
        ok = operations.at(argument)([&](const std::function<void()>& work) {
          const auto start = Clock::now();
          work();
          const auto micros =
              std::chrono::duration<double, std::micro>(Clock::now() - start).count();
          samples << micros << ' ';
        });
      }
      std::cout << (ok ? samples.str() : "error") << std::endl;
    } else if (command == "quit") {
      break;
    } else {
      std::cout << "error" << std::endl;
    }
  }
  gtk_widget_destroy(top);
  return 0;
}
