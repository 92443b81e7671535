// Shows a page in a window of its own and drives it with the page automation object: reads the
// title, finds a link by its text, clicks it and reads the title of the page it leads to.
//
//   drive_page            the built-in page
//   drive_page URL TEXT   a page of your own and the text of the link to click
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "automation/page_automation.h"
#include "platform/native_windows.h"
#include "platform/page_agent.h"

namespace {

constexpr char kBuiltInPage[] =
    "<title>First page</title><a href='#one'>one</a> "
    "<a href=\"javascript:document.title='Second page'\">next</a>";

// Iterates the main loop until `done` holds, for at most five seconds.
template <typename Done>
bool WaitFor(Done done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    g_main_context_iteration(nullptr, FALSE);
  }
  return true;
}

// The title of the page shown in `window`, read through a fresh attach as a handler would.
std::string ShownTitle(platform::WindowHandle window) {
  automation::PageAutomation page;
  if (!page.Attach(std::nullopt, window)) return {};
  return page.GetTitle();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 1 && argc != 3) {
    std::fprintf(stderr, "usage: drive_page [URL LINK-TEXT]\n");
    return 2;
  }
  gtk_init(nullptr, nullptr);
  platform::PrepareWebContext();  // before the first view: the agent's channel and the sandbox
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
  platform::InstallPageAgent(view);  // before the view loads anything
  gtk_window_set_default_size(GTK_WINDOW(window), 640, 480);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show_all(window);

  bool loaded = false;
  g_signal_connect(view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer loaded) {
                     if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(loaded) = true;
                   }),
                   &loaded);
  const std::string linkText = argc == 3 ? argv[2] : "next";
  if (argc == 3) {
    webkit_web_view_load_uri(view, argv[1]);
  } else {
    webkit_web_view_load_html(view, kBuiltInPage, "http://localhost/");
  }
  if (!WaitFor([&] { return loaded; })) {
    std::fprintf(stderr, "the page did not load\n");
    return 1;
  }

  const platform::WindowHandle handle = platform::HandleOfWidget(window);
  const std::string before = ShownTitle(handle);
  std::printf("title: %s\n", before.c_str());

  automation::PageAutomation page;
  page.Attach(std::nullopt, handle);
  std::printf("links: %d\n", page.GetLinkCount());
  const std::int32_t link = page.FindLinkIndex(linkText);
  if (link == 0) {
    std::fprintf(stderr, "no link \"%s\"\n", linkText.c_str());
    return 1;
  }
  page.ClickLink(link);

  // While the next page loads there is no document to read: wait for a title of its own.
  std::string after;
  WaitFor([&] {
    after = ShownTitle(handle);
    return !after.empty() && after != before;
  });
  std::printf("after clicking \"%s\": %s\n", linkText.c_str(), after.c_str());
  gtk_widget_destroy(window);
  return !after.empty() && after != before ? 0 : 1;
}
