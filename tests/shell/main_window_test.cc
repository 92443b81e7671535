// The main window as the user gets it, against a loopback server playing gateway and site.
#include "shell/main_window.h"

// gtest comes before Xlib, whose macros would clash with its names.
#include <gtest/gtest.h>
#include <sys/prctl.h>
// clang-format off
#include <gdk/gdkx.h>
#include <X11/Xatom.h>
// clang-format on
#include <sys/wait.h>

#include <csignal>

#include "gateway/conversion.h"
#include "platform/native_windows.h"
#include "tests/platform/templates/test_windows.h"
#include "tests/support/loopback_server.h"
#include "tests/support/wait.h"
#include "tests/support/widgets.h"

namespace shell {
namespace {

using namespace std::chrono_literals;
using platform::TextFromUtf8;

// Green everywhere but the rectangle the window is meant to show, which is white, with a red
// marker in its top-left corner.
std::string CropFixture(int left, int top, int width, int height) {
  return "<html><head><style>html,body{margin:0;background:#00ff00;overflow:hidden}"
         "div{position:absolute}</style></head><body>"
         "<div style='left:" +
         std::to_string(left) + "px;top:" + std::to_string(top) +
         "px;width:" + std::to_string(width) + "px;height:" + std::to_string(height) +
         "px;background:#ffffff'></div>"
         "<div style='left:" +
         std::to_string(left) + "px;top:" + std::to_string(top) +
         "px;width:8px;height:8px;background:#ff0000'></div></body></html>";
}

class MainWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::InitWindowHost();
    server_.Route("/dir/start", CropFixture(263, 221, 520, 572));
    server_.Route("/WapBrowser/wap_adsense.html", CropFixture(12, 17, 469, 61));
    server_.Route("/wap_tongji.html", "<html><body>statistics</body></html>");
    settings_.gatewayHost = server_.host();
    settings_.siteHost = server_.host();
    settings_.startSite = "start";
    window_ = &LoadMainWindow(settings_);
    widget_ = tests::WidgetOf(*window_);
    g_object_add_weak_pointer(G_OBJECT(widget_), reinterpret_cast<gpointer*>(&widget_));
  }
  void TearDown() override {
    if (widget_ != nullptr) tests::Close(*window_);
  }
  GtkWidget* Control(std::string_view name) {
    return platform::WidgetOfHandle(platform::GetControlHandle(*window_, name));
  }
  void WaitShown() {
    ASSERT_TRUE(tests::WaitUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(widget_)); }));
  }

  tests::LoopbackServer server_;
  platform::Settings settings_ = platform::BuiltInSettings();
  platform::Window* window_ = nullptr;
  GtkWindow* widget_ = nullptr;
};

TEST_F(MainWindowTest, StartsWithTheLoadingCaptionAndAnEmptyAddressBar) {
  EXPECT_EQ(platform::GetProperty(*window_, "", platform::TextProperty::Caption),
            TextFromUtf8("正在载入中...."));
  EXPECT_EQ(platform::GetProperty(*window_, "地址栏", platform::TextProperty::EditText), "");
}

struct Placement {
  const char* control;
  int x, y, width, height;  // within the window's client area
};

constexpr Placement kPlacements[] = {
    {"地址标签", 5, 7, 65, 22},       {"地址栏", 71, 6, 192, 23},
    {"进入", 266, 6, 60, 23},         {"后退按钮", 331, 6, 60, 23},
    {"刷新按钮", 395, 6, 60, 23},     {"前进按钮", 459, 6, 60, 23},
    {"正文分组框", 6, 35, 520, 572},  {"正文内容", 6 - 263, 35 - 221, 980, 980},
    {"分享按钮", 50, 613, 46, 23},    {"公告按钮", 98, 613, 46, 23},
    {"更新", 146, 613, 46, 23},       {"官方", 194, 613, 46, 23},
    {"关于_按钮", 242, 613, 46, 23},  {"提示标签", 302, 617, 194, 16},
    {"广告分组框", 32, 641, 469, 61}, {"广告内容", 32 - 12, 641 - 17, 504, 103},
};

TEST_F(MainWindowTest, EveryControlSitsAtItsPlace) {
  WaitShown();
  EXPECT_EQ(gtk_widget_get_allocated_width(GTK_WIDGET(widget_)), 530);
  EXPECT_EQ(gtk_widget_get_allocated_height(GTK_WIDGET(widget_)), 705);
  for (const Placement& place : kPlacements) {
    GtkWidget* control = Control(place.control);
    ASSERT_NE(control, nullptr) << place.control;
    int x = 0, y = 0;
    gtk_widget_translate_coordinates(control, GTK_WIDGET(widget_), 0, 0, &x, &y);
    EXPECT_EQ(x, place.x) << place.control;
    EXPECT_EQ(y, place.y) << place.control;
    EXPECT_EQ(gtk_widget_get_allocated_width(control), place.width) << place.control;
    EXPECT_EQ(gtk_widget_get_allocated_height(control), place.height) << place.control;
  }
}

TEST_F(MainWindowTest, IsAFixedCentredWindowOfClassWapExe) {
  WaitShown();
  EXPECT_FALSE(gtk_window_get_resizable(widget_));
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(widget_));
  int x = 0, y = 0;
  gdk_window_get_origin(window, &x, &y);
  GdkRectangle screen;
  gdk_monitor_get_geometry(gdk_display_get_primary_monitor(gdk_display_get_default()), &screen);
  EXPECT_NEAR(x, (screen.width - 530) / 2, 1);
  EXPECT_NEAR(y, (screen.height - 705) / 2, 1);
  XClassHint hint{};
  ASSERT_NE(XGetClassHint(GDK_WINDOW_XDISPLAY(window), GDK_WINDOW_XID(window), &hint), 0);
  EXPECT_STREQ(hint.res_name, "wap.exe");
  EXPECT_STREQ(hint.res_class, "wap.exe");
  XFree(hint.res_name);
  XFree(hint.res_class);
}

TEST_F(MainWindowTest, StatisticsBoxLoadsButIsNeverShown) {
  WaitShown();
  ASSERT_TRUE(tests::WaitUntil([&] { return server_.CountRequests("/wap_tongji.html") > 0; }, 10s));
  GtkWidget* statistics = Control("软件统计");
  ASSERT_NE(statistics, nullptr);
  EXPECT_FALSE(gtk_widget_get_visible(statistics));
  EXPECT_FALSE(gtk_widget_get_mapped(gtk_bin_get_child(GTK_BIN(statistics))));
  int x = 0, y = 0;
  gtk_container_child_get(GTK_CONTAINER(Control("正文分组框")), statistics, "x", &x, "y", &y,
                          nullptr);
  EXPECT_EQ(x, 320);
  EXPECT_EQ(y, 244);
}

TEST_F(MainWindowTest, EscapeDoesNothing) {
  WaitShown();
  tests::PressKey(widget_, GDK_KEY_Escape);
  tests::Pump(100ms);
  ASSERT_NE(widget_, nullptr);
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(widget_)));
}

TEST_F(MainWindowTest, OwnedWindowsCloseWithIt) {
  platform::Window& owned = platform::LoadWindow(tests::kOwnedWindow, window_, settings_);
  GtkWindow* ownedWidget = tests::WidgetOf(owned);
  g_object_add_weak_pointer(G_OBJECT(ownedWidget), reinterpret_cast<gpointer*>(&ownedWidget));
  EXPECT_EQ(gtk_window_get_transient_for(ownedWidget), widget_);
  tests::Close(*window_);
  EXPECT_EQ(widget_, nullptr);
  EXPECT_EQ(ownedWidget, nullptr);
}

struct Crop {
  const char* description;
  int left, top, width, height;  // of the visible rectangle in the window's client area
};

TEST_F(MainWindowTest, ViewportsShowOnlyTheMiddleOfTheirPages) {
  WaitShown();
  const Crop crops[] = {{"gateway page", 6, 35, 520, 572}, {"advertisement", 32, 641, 469, 61}};
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(widget_));
  GdkPixbuf* shot = nullptr;
  auto pixel = [&](int x, int y) {
    const guchar* p = gdk_pixbuf_get_pixels(shot) + y * gdk_pixbuf_get_rowstride(shot) +
                      x * gdk_pixbuf_get_n_channels(shot);
    return (p[0] << 16) | (p[1] << 8) | p[2];
  };
  auto markersShown = [&] {
    if (shot != nullptr) g_object_unref(shot);
    shot = gdk_pixbuf_get_from_window(window, 0, 0, 530, 705);
    for (const Crop& crop : crops) {
      if (pixel(crop.left, crop.top) != 0xff0000) return false;
    }
    return true;
  };
  ASSERT_TRUE(tests::WaitUntil(markersShown, 10000ms));
  tests::Pump(200ms);
  markersShown();
  for (const Crop& crop : crops) {
    EXPECT_EQ(pixel(crop.left + 7, crop.top + 7), 0xff0000) << crop.description;
    EXPECT_EQ(pixel(crop.left + 8, crop.top + 8), 0xffffff) << crop.description;
    int green = 0;
    for (int y = crop.top; y < crop.top + crop.height; ++y) {
      for (int x = crop.left; x < crop.left + crop.width; ++x) green += pixel(x, y) == 0x00ff00;
    }
    EXPECT_EQ(green, 0) << crop.description << ": page outside the middle rectangle shows";
    EXPECT_EQ(pixel(crop.left + crop.width - 1, crop.top + crop.height - 1), 0xffffff)
        << crop.description;
  }
  g_object_unref(shot);
}

// The X window of another process's toplevel, found by its _NET_WM_PID; 0 when not (yet) there.
::Window ToplevelOfProcess(Display* display, GPid pid) {
  // The other process's windows come and go while they are looked at; an error for a window
  // that has just gone must not end this process (and leave the program running).
  GdkDisplay* gdkDisplay = gdk_x11_lookup_xdisplay(display);
  gdk_x11_display_error_trap_push(gdkDisplay);
  ::Window root, parent, *children = nullptr;
  unsigned count = 0;
  XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
  Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
  ::Window found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &items, &after, &data) == Success &&
        data != nullptr) {
      if (items == 1 && static_cast<GPid>(*reinterpret_cast<unsigned long*>(data)) == pid) {
        XWindowAttributes attributes;
        XGetWindowAttributes(display, children[i], &attributes);
        if (attributes.map_state == IsViewable) found = children[i];
      }
      XFree(data);
    }
  }
  if (children != nullptr) XFree(children);
  gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
  return found;
}

// What the window manager sends when the user clicks the close box.
void SendCloseRequest(Display* display, ::Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

TEST(ProgramTest, ExitsWithZeroWhenItsWindowIsClosed) {
  tests::LoopbackServer server(tests::LoopbackServer::Threading::OwnThread);
  server.Route("/dir/start", "<html><body>start</body></html>");
  std::string host = server.host();
  char* argv[] = {const_cast<char*>(ZW_MAIN_WINDOW_PROGRAM), host.data(),
                  const_cast<char*>("start"), nullptr};
  GPid pid = 0;
  // The program dies with this test process, whatever ends it.
  GSpawnChildSetupFunc dieWithTest = [](gpointer) { prctl(PR_SET_PDEATHSIG, SIGKILL); };
  ASSERT_TRUE(g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, dieWithTest, nullptr,
                            &pid, nullptr));
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  ::Window window = 0;
  bool up = tests::WaitUntil(
      [&] {
        window = ToplevelOfProcess(display, pid);
        return window != 0 && server.CountRequests("/dir/start") > 0;
      },
      20000ms);
  int status = -1;
  if (up) {
    SendCloseRequest(display, window);
    tests::WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 10000ms);
  }
  if (status == -1) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  g_spawn_close_pid(pid);
  ASSERT_TRUE(up) << "the program's window did not come up";
  ASSERT_TRUE(WIFEXITED(status)) << "the program did not end when its window was closed";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The caption the window manager shows for `window`, as UTF-8; empty when it has none.
std::string WindowName(Display* display, ::Window window) {
  GdkDisplay* gdkDisplay = gdk_x11_lookup_xdisplay(display);
  gdk_x11_display_error_trap_push(gdkDisplay);
  Atom type;
  int format;
  unsigned long items, after;
  unsigned char* data = nullptr;
  std::string name;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024,
                         False, XInternAtom(display, "UTF8_STRING", False), &type, &format, &items,
                         &after, &data) == Success &&
      data != nullptr) {
    name.assign(reinterpret_cast<const char*>(data), items);
    XFree(data);
  }
  gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
  return name;
}

// The program as installed, on its built-in settings: its own gateway shows the demo site.
TEST(ProgramTest, AFreshStartShowsTheDemoHomeDeck) {
  const platform::Settings& builtIn = platform::BuiltInSettings();
  if (!builtIn.gatewayHost.empty() || builtIn.startSite != gateway::kDemoHost) {
    GTEST_SKIP() << "built with GATEWAY_HOST or START_SITE set";
  }
  char* argv[] = {const_cast<char*>(ZW_PROGRAM), nullptr};
  GPid pid = 0;
  GSpawnChildSetupFunc dieWithTest = [](gpointer) { prctl(PR_SET_PDEATHSIG, SIGKILL); };
  ASSERT_TRUE(g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, dieWithTest, nullptr,
                            &pid, nullptr));
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  std::string caption;
  tests::WaitUntil(
      [&] {
        const ::Window window = ToplevelOfProcess(display, pid);
        caption = window != 0 ? WindowName(display, window) : "";
        return caption == "Zelvanowap 演示 - Zelvanowap浏览器";
      },
      30000ms);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  g_spawn_close_pid(pid);
  EXPECT_EQ(caption, "Zelvanowap 演示 - Zelvanowap浏览器");
}

}  // namespace
}  // namespace shell
