#include "service/service_windows.h"

#include <algorithm>
#include <functional>

#include "tests/service/service_window_fixture.h"
#include "tests/support/wait.h"

using namespace std::chrono_literals;

namespace service {
namespace {

struct ServiceWindowCase {
  const char* window;
  platform::Handler open;

  friend void PrintTo(const ServiceWindowCase& row, std::ostream* out) { *out << row.window; }
};

class EachServiceWindowTest : public ServiceWindowTest,
                              public testing::WithParamInterface<ServiceWindowCase> {};

TEST_P(EachServiceWindowTest, IsOwnedAndSingle) {
  GetParam().open(Owner());
  GetParam().open(Owner());
  const auto windows = tests::OpenWindows(GetParam().window);
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(gtk_window_get_transient_for(windows.front()), OwnerWindow());
  EXPECT_FALSE(gtk_window_get_resizable(windows.front()));
}

TEST_P(EachServiceWindowTest, EscapeClosesItAlone) {
  GetParam().open(Owner());
  GtkWindow* window = tests::OpenWindow(GetParam().window);
  ASSERT_NE(window, nullptr);
  tests::PressKey(window, GDK_KEY_Escape);
  EXPECT_TRUE(WaitGone(GetParam().window));
  EXPECT_NE(OwnerWindow(), nullptr);
}

// What the window manager is asked for (_MOTIF_WM_HINTS: flags, functions, decorations): a title
// bar with system menu and close box, and no minimise or maximise.
TEST_P(EachServiceWindowTest, AsksForNoMinimiseOrMaximise) {
  constexpr long kFunctionsGiven = 1, kDecorationsGiven = 2;
  constexpr long kFunctionAll = 1, kFunctionMinimize = 8, kFunctionMaximize = 16,
                 kFunctionClose = 32;
  constexpr long kDecorationAll = 1, kDecorationTitle = 8, kDecorationMenu = 16,
                 kDecorationMinimize = 32, kDecorationMaximize = 64;
  GetParam().open(Owner());
  GtkWindow* window = tests::OpenWindow(GetParam().window);
  ASSERT_NE(window, nullptr);
  GdkAtom hints = gdk_atom_intern_static_string("_MOTIF_WM_HINTS");
  GdkAtom type;
  gint format = 0;
  gint length = 0;
  guchar* data = nullptr;
  ASSERT_TRUE(gdk_property_get(gtk_widget_get_window(GTK_WIDGET(window)), hints, hints, 0, 5 * 4,
                               FALSE, &type, &format, &length, &data));
  ASSERT_GE(static_cast<std::size_t>(length), 3 * sizeof(long));
  const auto* words = reinterpret_cast<const long*>(data);
  const long flags = words[0], functions = words[1], decorations = words[2];
  g_free(data);
  ASSERT_EQ(flags & (kFunctionsGiven | kDecorationsGiven), kFunctionsGiven | kDecorationsGiven);
  EXPECT_EQ(functions & (kFunctionAll | kFunctionMinimize | kFunctionMaximize), 0) << functions;
  EXPECT_EQ(decorations & (kDecorationAll | kDecorationMinimize | kDecorationMaximize), 0)
      << decorations;
  EXPECT_NE(functions & kFunctionClose, 0);
  EXPECT_EQ(decorations & (kDecorationTitle | kDecorationMenu), kDecorationTitle | kDecorationMenu);
}

INSTANTIATE_TEST_SUITE_P(Windows, EachServiceWindowTest,
                         testing::Values(ServiceWindowCase{"AboutWindow", &OpenAboutWindow},
                                         ServiceWindowCase{"NoticeWindow", &OpenNoticeWindow},
                                         ServiceWindowCase{"ShareWindow", &OpenShareWindow}),
                         [](const auto& info) { return std::string(info.param.window); });

TEST_F(ServiceWindowTest, ClosingTheOwnerClosesThemAll) {
  OpenShareWindow(Owner());
  OpenNoticeWindow(Owner());
  OpenUpdateWindow(Owner());
  ASSERT_TRUE(Close(OwnerWindow()));
  for (const char* name : {"AboutWindow", "NoticeWindow", "ShareWindow"}) {
    EXPECT_TRUE(tests::OpenWindows(name).empty()) << name;
  }
}

TEST_F(ServiceWindowTest, ShareButtonsOpenTheShareAddresses) {
  settings_.sinaShareHost = "sina.test";
  settings_.tencentShareHost = "tencent.test";
  settings_.sinaUserId = "4242";
  settings_.tencentAccount = "owner";
  settings_.tencentAppKey = "987654321";
  OpenShareWindow(Owner());
  gtk_button_clicked(GTK_BUTTON(Control("ShareWindow", "腾讯微博")));
  ASSERT_EQ(browser_.WaitForAddresses(1).size(), 1u);
  gtk_button_clicked(GTK_BUTTON(Control("ShareWindow", "新浪微博")));

  const std::string site = server_.host();
  const std::string title =
      "Zelvanowap%E6%B5%8F%E8%A7%88%E5%99%A8%EF%BC%8C%E6%9C%80%E5%A5%BD%E7%9A%84wap%E6%B5%8F%E8%A7"
      "%88%E5%99%A8%E3%80%82%E4%B8%8B%E8%BD%BD%E5%9C%B0%E5%9D%80%EF%BC%9A";
  const std::string picture = "http://" + site +
                              "/WapBrowser/photo/"
                              "Zelvanowap%E6%B5%8F%E8%A7%88%E5%99%A8%E7%95%8C%E9%9D%A21.jpg";
  EXPECT_EQ(browser_.WaitForAddresses(2),
            (std::vector<std::string>{
                "http://tencent.test/index.php?c=share&a=index&url=http%3a%2f%2f" + site +
                    "&appkey=987654321&pic=" + picture + "&assname=owner&title=" + title,
                "http://sina.test/share/share.php?url=http%3a%2f%2f" + site +
                    "?xinlang&appkey=&title=" + title + "&pic=" + picture +
                    "&ralateUid=4242&language=zh_cn"}));
  EXPECT_NE(tests::OpenWindow("ShareWindow"), nullptr) << "stays open after sharing";
}

// What the window manager is asked for: the state that keeps the window above all others.
TEST_F(ServiceWindowTest, ShareWindowAsksToStayAboveEverything) {
  OpenShareWindow(Owner());
  GtkWindow* share = tests::OpenWindow("ShareWindow");
  ASSERT_NE(share, nullptr);
  GdkAtom type;
  gint format = 0;
  gint length = 0;
  guchar* data = nullptr;
  ASSERT_TRUE(gdk_property_get(
      gtk_widget_get_window(GTK_WIDGET(share)), gdk_atom_intern_static_string("_NET_WM_STATE"),
      gdk_atom_intern_static_string("ATOM"), 0, 64, FALSE, &type, &format, &length, &data));
  const auto* states = reinterpret_cast<const GdkAtom*>(data);
  const auto end = states + length / sizeof(GdkAtom);
  EXPECT_NE(std::find(states, end, gdk_atom_intern_static_string("_NET_WM_STATE_ABOVE")), end);
  g_free(data);
}

TEST_F(ServiceWindowTest, HomePageOpensWithoutSlashBeforeQuery) {
  OpenHomePage(Owner());
  EXPECT_EQ(browser_.WaitForAddresses(1),
            std::vector<std::string>{"http://" + server_.host() + "?wap"});
}

}  // namespace
}  // namespace service

namespace service {
namespace {

// A fetch that takes a while: the owner keeps drawing meanwhile, the new window is not shown before
// its fetch has ended, and a key typed meanwhile arrives after the fetch.
TEST_F(ServiceWindowTest, WindowsDrawWhileAFetchWaitsAndInputWaitsForIt) {
  tests::Response slow = PlainText("notice");
  slow.delayMs = 1500;
  server_.Route(kAnnouncementPath, slow);
  platform::Window& owner = Owner();
  GtkWindow* ownerWindow = OwnerWindow();
  ASSERT_TRUE(tests::WaitUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(ownerWindow)); }));

  struct Watch {
    GtkWindow* owner;
    bool fetching = true;
    int drawsDuringFetch = 0;
    int keysDuringFetch = 0;
    int keysAfterFetch = 0;
    bool noticeShownDuringFetch = false;
    int ticks = 0;
  } watch{ownerWindow};
  const gulong drawn = g_signal_connect(ownerWindow, "draw",
                                        G_CALLBACK(+[](GtkWidget*, cairo_t*, Watch* w) -> gboolean {
                                          w->drawsDuringFetch += w->fetching;
                                          return FALSE;
                                        }),
                                        &watch);
  const gulong typed = g_signal_connect(ownerWindow, "key-press-event",
                                        G_CALLBACK(+[](GtkWidget*, GdkEventKey*, Watch* w) {
                                          (w->fetching ? w->keysDuringFetch : w->keysAfterFetch)++;
                                          return TRUE;
                                        }),
                                        &watch);
  const guint ticking = g_timeout_add(
      100,
      [](gpointer data) -> gboolean {
        auto* w = static_cast<Watch*>(data);
        if (!w->fetching) return G_SOURCE_REMOVE;
        if (GtkWindow* notice = tests::OpenWindow("NoticeWindow")) {
          w->noticeShownDuringFetch |= gtk_widget_get_visible(GTK_WIDGET(notice));
        }
        gtk_widget_queue_draw(GTK_WIDGET(w->owner));
        if (++w->ticks == 3) {
          GdkWindow* target = gtk_widget_get_window(GTK_WIDGET(w->owner));
          GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
          event->key.window = GDK_WINDOW(g_object_ref(target));
          event->key.keyval = GDK_KEY_a;
          event->key.time = GDK_CURRENT_TIME;
          gdk_event_set_device(event, gdk_seat_get_keyboard(
                                          gdk_display_get_default_seat(gdk_display_get_default())));
          gdk_event_put(event);
          gdk_event_free(event);
        }
        return G_SOURCE_CONTINUE;
      },
      &watch);

  OpenNoticeWindow(owner);
  watch.fetching = false;
  EXPECT_GT(watch.drawsDuringFetch, 0);
  EXPECT_GE(watch.ticks, 3);
  EXPECT_FALSE(watch.noticeShownDuringFetch);
  EXPECT_EQ(watch.keysDuringFetch, 0) << "input was handled inside the fetch";
  EXPECT_TRUE(tests::WaitUntil([&] { return watch.keysAfterFetch == 1; }, 2000ms));
  EXPECT_EQ(ControlText("NoticeWindow", "编辑框1"), "notice");
  g_source_remove(ticking);
  g_signal_handler_disconnect(ownerWindow, drawn);
  g_signal_handler_disconnect(ownerWindow, typed);
}

// The owner closed by its close box while the new window fetches: both go, and nothing is left.
TEST_F(ServiceWindowTest, OwnerClosedDuringAFetch) {
  tests::Response slow = PlainText("V5.3");
  slow.delayMs = 600;
  server_.Route(kVersionPath, slow);
  platform::Window& owner = Owner();
  g_timeout_add(
      200,
      [](gpointer) -> gboolean {
        if (GtkWindow* window = tests::OpenWindow("OwnerWindow")) gtk_window_close(window);
        return G_SOURCE_REMOVE;
      },
      nullptr);
  OpenUpdateWindow(owner);
  EXPECT_TRUE(WaitGone("OwnerWindow"));
  EXPECT_TRUE(WaitGone("AboutWindow"));
}

}  // namespace
}  // namespace service

namespace service {
namespace {

// The text of the message box that `action` shows, read and closed from inside its modal loop;
// empty when it shows none.
std::string MessageBoxShownBy(const std::function<void()>& action) {
  struct Seen {
    std::string text;
    bool closed = false;
  } seen;
  const guint watching = g_timeout_add(
      50,
      [](gpointer data) -> gboolean {
        auto* seen = static_cast<Seen*>(data);
        GList* toplevels = gtk_window_list_toplevels();
        for (GList* item = toplevels; item != nullptr; item = item->next) {
          if (!GTK_IS_MESSAGE_DIALOG(item->data) || !gtk_widget_get_visible(GTK_WIDGET(item->data)))
            continue;
          g_autofree char* text = nullptr;
          g_object_get(item->data, "text", &text, nullptr);
          seen->text = text ? text : "";
          gtk_dialog_response(GTK_DIALOG(item->data), GTK_RESPONSE_OK);
          seen->closed = true;
        }
        g_list_free(toplevels);
        return seen->closed ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
      },
      &seen);
  action();
  if (!seen.closed) g_source_remove(watching);
  return seen.text;
}

TEST_F(ServiceWindowTest, WithoutADefaultBrowserTheAddressIsShown) {
  server_.Route(kVersionPath, PlainText("V5.3"));
  Owner();
  const std::pair<std::function<void()>, std::string> buttons[] = {
      {[this] { OpenHomePage(Owner()); }, "http://" + server_.host() + "?wap"},
      {[] { gtk_button_clicked(GTK_BUTTON(Control("ShareWindow", "腾讯微博"))); },
       "/index.php?c=share&a=index&url=http%3a%2f%2f" + server_.host()},
      {[] { gtk_button_clicked(GTK_BUTTON(Control("ShareWindow", "新浪微博"))); },
       "/share/share.php?url=http%3a%2f%2f" + server_.host() + "?xinlang"},
      {[] { gtk_button_clicked(GTK_BUTTON(Control("AboutWindow", "按钮1"))); },
       "http://" + server_.host() + "/Zelvanowap%E6%B5%8F%E8%A7%88%E5%99%A8"},
  };
  OpenShareWindow(Owner());
  OpenUpdateWindow(Owner());
  tests::NoDefaultBrowser none;
  for (const auto& [click, address] : buttons) {
    const std::string shown = MessageBoxShownBy(click);
    EXPECT_NE(shown.find(address), std::string::npos) << address << " in: " << shown;
  }
  EXPECT_TRUE(browser_.Addresses().empty());
}

}  // namespace
}  // namespace service
