// Windows from templates against the real toolkit and engine: binding, creation order, ownership,
// single instance, properties and the browser box's events.
#include "platform/window_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "platform/gtk/widgets.h"
#include "platform/native_windows.h"
#include "tests/platform/templates/test_windows.h"
#include "tests/support/loopback_server.h"
#include "tests/support/wait.h"
#include "tests/support/widgets.h"

namespace platform {
namespace {

using tests::Events;
using namespace std::chrono_literals;

class WindowHostTest : public testing::Test {
 protected:
  void SetUp() override {
    InitWindowHost();
    tests::ResetEvents();
    server_.Route("/dir/start", "<html><body>start</body></html>");
    settings_.gatewayHost = server_.host();
    settings_.startSite = "start";
    settings_.authorSinaPage = "http://example.invalid/sina?a=1&b=2";
  }
  void TearDown() override {
    for (const auto* t : {&tests::kOwnedWindow, &tests::kTestWindow}) {
      if (open_.count(t->name) != 0) tests::Close(*open_[t->name]);
    }
  }
  Window& Load(const WindowTemplate& windowTemplate, Window* owner = nullptr) {
    Window& window = LoadWindow(windowTemplate, owner, settings_);
    open_[windowTemplate.name] = &window;
    struct Forget {
      std::map<std::string_view, Window*>* open;
      std::string_view name;
    };
    g_signal_connect_data(
        tests::WidgetOf(window), "destroy",
        G_CALLBACK(+[](GtkWidget*, Forget* forget) { forget->open->erase(forget->name); }),
        new Forget{&open_, windowTemplate.name},
        [](gpointer forget, GClosure*) { delete static_cast<Forget*>(forget); }, G_CONNECT_DEFAULT);
    return window;
  }
  GtkWidget* Control(Window& window, std::string_view name) {
    return WidgetOfHandle(GetControlHandle(window, name));
  }
  // Whether the browser box comes to show the server's `path`, loaded and requested. What a test
  // of navigation means to check: a request count alone can hold before the view has the page, or
  // count a request the engine sent again.
  bool Shows(Window& window, const std::string& path) {
    WebKitWebView* view = zw_browser_box_get_view(ZW_BROWSER_BOX(Control(window, "browser")));
    return tests::WaitUntil(
        [&] {
          const char* uri = webkit_web_view_get_uri(view);
          return uri != nullptr && uri == server_.Url(path) && !webkit_web_view_is_loading(view) &&
                 server_.CountRequests(path) > 0;
        },
        10s);
  }

  tests::LoopbackServer server_;
  Settings settings_ = BuiltInSettings();
  std::map<std::string_view, Window*> open_;
};

TEST_F(WindowHostTest, CreatedFiresOnceBeforeTheWindowIsShown) {
  Window& window = Load(tests::kTestWindow);
  EXPECT_EQ(Events().created, 1);
  EXPECT_FALSE(Events().visibleWhenCreated);
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(tests::WidgetOf(window))));
}

TEST_F(WindowHostTest, EventsRaisedWhileBuildingAreDropped) {
  Window& window = Load(tests::kTestWindow);
  // The template's text raised "changed" while the entry was built: not delivered.
  EXPECT_EQ(Events().editChanged, 0);
  SetProperty(window, "edit", TextProperty::EditText, "x");
  EXPECT_EQ(Events().editChanged, 1);
}

TEST_F(WindowHostTest, HandlersAreBoundByName) {
  Window& window = Load(tests::kTestWindow);
  gtk_button_clicked(GTK_BUTTON(Control(window, "button")));
  EXPECT_EQ(Events().buttonClicked, 1);
  // A name that no table binds is left alone.
  g_signal_emit_by_name(Control(window, "button"), "enter");
  EXPECT_EQ(Events().buttonClicked, 1);
}

TEST_F(WindowHostTest, OpeningAnOpenWindowPresentsItWithoutASecondCreated) {
  Window& first = Load(tests::kTestWindow);
  Window& again = Load(tests::kTestWindow);
  EXPECT_EQ(&first, &again);
  EXPECT_EQ(Events().created, 1);
}

TEST_F(WindowHostTest, OwnedWindowsStayAboveAndCloseWithTheirOwner) {
  Window& owner = Load(tests::kTestWindow);
  Window& owned = Load(tests::kOwnedWindow, &owner);
  EXPECT_EQ(gtk_window_get_transient_for(tests::WidgetOf(owned)), tests::WidgetOf(owner));
  GtkWindow* ownedWidget = tests::WidgetOf(owned);
  g_object_add_weak_pointer(G_OBJECT(ownedWidget), reinterpret_cast<gpointer*>(&ownedWidget));
  tests::Close(owner);
  EXPECT_EQ(ownedWidget, nullptr);
  EXPECT_EQ(open_.count("OwnedWindow"), 0u);
  EXPECT_EQ(open_.count("TestWindow"), 0u);
  // A new owned window is a new window: the old one is gone.
  Window& reopened = Load(tests::kOwnedWindow);
  EXPECT_EQ(Events().ownedCreated, 2);
  tests::Close(reopened);
}

TEST_F(WindowHostTest, ClosingAnOwnedWindowLeavesItsOwner) {
  Window& owner = Load(tests::kTestWindow);
  tests::Close(Load(tests::kOwnedWindow, &owner));
  EXPECT_EQ(open_.count("TestWindow"), 1u);
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(tests::WidgetOf(owner))));
}

struct EscapeCase {
  const char* description;
  gboolean escapeCloses;
  bool staysOpen;
};

class EscapeTest : public WindowHostTest, public testing::WithParamInterface<EscapeCase> {};

TEST_P(EscapeTest, EscapeClosesOnlyWhereTheTemplateSaysSo) {
  Window& window = Load(tests::kTestWindow);
  GtkWindow* widget = tests::WidgetOf(window);
  g_object_set(widget, "escape-closes", GetParam().escapeCloses, nullptr);
  ASSERT_TRUE(tests::WaitUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(widget)); }));
  tests::PressKey(widget, GDK_KEY_Escape);
  ProcessPendingEvents();
  EXPECT_EQ(open_.count("TestWindow") == 1, GetParam().staysOpen);
}

INSTANTIATE_TEST_SUITE_P(Windows, EscapeTest,
                         testing::Values(EscapeCase{"plain window", FALSE, true},
                                         EscapeCase{"escape-closes window", TRUE, false}),
                         [](const auto& info) {
                           return info.param.escapeCloses ? "Closes" : "Ignored";
                         });

TEST_F(WindowHostTest, TextPropertiesReadAndWriteGbkTexts) {
  Window& window = Load(tests::kTestWindow);
  const Text chinese = TextFromUtf8("中文 text");
  EXPECT_EQ(GetProperty(window, "", TextProperty::Caption), TextFromUtf8("测试窗口"));
  EXPECT_EQ(GetProperty(window, "edit", TextProperty::EditText), TextFromUtf8("初始"));
  for (std::string_view control : {"", "label", "button"}) {
    SetProperty(window, control, TextProperty::Caption, chinese);
    EXPECT_EQ(GetProperty(window, control, TextProperty::Caption), chinese) << control;
  }
  for (std::string_view control : {"edit", "memo"}) {
    SetProperty(window, control, TextProperty::EditText, chinese);
    EXPECT_EQ(GetProperty(window, control, TextProperty::EditText), chinese) << control;
  }
  EXPECT_STREQ(gtk_window_get_title(tests::WidgetOf(window)), "中文 text");
}

TEST_F(WindowHostTest, UnknownControlsAndMissingPropertiesAreEmpty) {
  Window& window = Load(tests::kTestWindow);
  SetProperty(window, "nothing", TextProperty::Caption, "x");
  EXPECT_EQ(GetProperty(window, "nothing", TextProperty::Caption), "");
  EXPECT_EQ(GetProperty(window, "edit", TextProperty::Caption), "");
  EXPECT_EQ(GetProperty(window, "label", TextProperty::EditText), "");
  EXPECT_FALSE(GetProperty(window, "label", TruthProperty::Disabled));
  EXPECT_EQ(GetControlHandle(window, "nothing"), 0u);
}

TEST_F(WindowHostTest, DisabledButton) {
  Window& window = Load(tests::kTestWindow);
  EXPECT_FALSE(GetProperty(window, "button", TruthProperty::Disabled));
  SetProperty(window, "button", TruthProperty::Disabled, true);
  EXPECT_TRUE(GetProperty(window, "button", TruthProperty::Disabled));
  EXPECT_FALSE(gtk_widget_get_sensitive(Control(window, "button")));
}

TEST_F(WindowHostTest, SettingsAreExpandedInAddresses) {
  Window& window = Load(tests::kTestWindow);
  EXPECT_EQ(GetProperty(window, "link", TextProperty::Address), settings_.authorSinaPage);
  EXPECT_EQ(&WindowSettings(window) == &settings_, false);
  EXPECT_EQ(WindowSettings(window).gatewayHost, server_.host());
  EXPECT_TRUE(Shows(window, "/dir/start"));
}

TEST_F(WindowHostTest, WritingTheAddressNavigates) {
  server_.Route("/next", "<html><body>next</body></html>");
  Window& window = Load(tests::kTestWindow);
  SetProperty(window, "browser", TextProperty::Address, server_.Url("/next"));
  EXPECT_TRUE(Shows(window, "/next"));
}

TEST_F(WindowHostTest, NavigationCompleteHandlersNeverNest) {
  std::string frames;
  for (int i = 0; i < 30; ++i) frames += "<iframe src='/frame'></iframe>";
  server_.Route("/dir/start", "<html><body>" + frames + "</body></html>");
  server_.Route("/frame", "<html><body>frame</body></html>");
  Window& window = Load(tests::kTestWindow);
  struct Depth {
    int now = 0, deepest = 0, runs = 0;
  } depth;
  // Waits in a loop of its own as the caption handler does, while the frames keep completing.
  auto waiting = +[](GtkWidget*, const char*, Depth* depth) {
    depth->deepest = std::max(depth->deepest, ++depth->now);
    ++depth->runs;
    tests::Pump(50ms);
    --depth->now;
  };
  g_signal_connect(Control(window, "browser"), "navigation-complete", G_CALLBACK(waiting), &depth);
  ASSERT_TRUE(tests::WaitUntil([&] { return server_.CountRequests("/frame") >= 30; }, 10s));
  ASSERT_TRUE(tests::WaitUntil([&] { return depth.runs > 0 && depth.now == 0; }, 10s));
  tests::Pump(500ms);
  EXPECT_EQ(depth.deepest, 1);
  EXPECT_EQ(depth.now, 0);
  // Events held meanwhile were merged, not dropped: the last one ran after the handler.
  EXPECT_GT(depth.runs, 1);
  EXPECT_LT(depth.runs, 31);
}

TEST_F(WindowHostTest, TheDocumentWindowIsFoundBelowTheBrowserBox) {
  Window& window = Load(tests::kTestWindow);
  WindowHandle box = GetControlHandle(window, "browser");
  EXPECT_EQ(WindowClassName(box), "ZwBrowserBox");
  EXPECT_EQ(WindowClassName(NextChildWindow(box, 0)), kBrowserDocumentClass);
}

TEST_F(WindowHostTest, NavigationEventsCoverFrames) {
  server_.Route(
      "/dir/start",
      "<html><body><iframe src='/one'></iframe><iframe src='/two'></iframe></body></html>");
  server_.Route("/one", "<html><body>one</body></html>");
  server_.Route("/two", "<html><body><iframe src='/three'></iframe></body></html>");
  server_.Route("/three", "<html><body>three</body></html>");
  Window& window = Load(tests::kTestWindow);
  std::multiset<std::string> about, complete;
  auto record = +[](GtkWidget*, const char* address, std::multiset<std::string>* seen) {
    seen->insert(address);
  };
  GtkWidget* box = Control(window, "browser");
  g_signal_connect(box, "about-to-navigate", G_CALLBACK(record), &about);
  g_signal_connect(box, "navigation-complete", G_CALLBACK(record), &complete);
  const std::multiset<std::string> all = {server_.Url("/dir/start"), server_.Url("/one"),
                                          server_.Url("/two"), server_.Url("/three")};
  ASSERT_TRUE(tests::WaitUntil([&] { return complete.size() >= all.size(); }));
  tests::Pump(200ms);
  EXPECT_EQ(about, all);
  EXPECT_EQ(complete, all);
  // The template's handlers saw the same events.
  EXPECT_EQ(Events().aboutToNavigate, 4);
  EXPECT_EQ(Events().navigationComplete, 4);
}

TEST_F(WindowHostTest, SilentBoxShowsNoScriptDialogs) {
  server_.Route("/dir/start",
                "<html><body><script>alert('a'); document.title = confirm('c') ? "
                "'shown' : 'silenced';</script></body></html>");
  Window& window = Load(tests::kTestWindow);
  WebKitWebView* view = zw_browser_box_get_view(ZW_BROWSER_BOX(Control(window, "browser")));
  ASSERT_TRUE(tests::WaitUntil([&] {
    const char* title = webkit_web_view_get_title(view);
    return title != nullptr && std::string(title) == "silenced";
  }));
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* item = toplevels; item != nullptr; item = item->next) {
    EXPECT_FALSE(GTK_IS_DIALOG(item->data));
  }
  g_list_free(toplevels);
}

TEST_F(WindowHostTest, MessageBoxIsAModalWarningWithOneOk) {
  struct Seen {
    bool found = false, modal = false, warning = false;
    std::string title, text;
  } seen;
  g_timeout_add(
      100,
      +[](gpointer data) -> gboolean {
        auto* seen = static_cast<Seen*>(data);
        GList* toplevels = gtk_window_list_toplevels();
        for (GList* item = toplevels; item != nullptr; item = item->next) {
          if (!GTK_IS_MESSAGE_DIALOG(item->data)) continue;
          GtkWindow* dialog = GTK_WINDOW(item->data);
          GtkMessageType type;
          g_autofree char* text = nullptr;
          g_object_get(dialog, "message-type", &type, "text", &text, nullptr);
          *seen = {true, bool(gtk_window_get_modal(dialog)), type == GTK_MESSAGE_WARNING,
                   gtk_window_get_title(dialog), text};
          gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
        }
        g_list_free(toplevels);
        return seen->found ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
      },
      &seen);
  ShowMessageBox(TextFromUtf8("请输入wap网址"), TextFromUtf8("错误"));
  EXPECT_TRUE(seen.found);
  EXPECT_TRUE(seen.modal);
  EXPECT_TRUE(seen.warning);
  EXPECT_EQ(seen.title, "错误");
  EXPECT_EQ(seen.text, "请输入wap网址");
}

TEST(RunMessageLoopTest, EndsWhenTheLastWindowCloses) {
  InitWindowHost();
  Settings settings = BuiltInSettings();
  settings.gatewayHost = "127.0.0.1:9";
  Window& owner = LoadWindow(tests::kTestWindow, nullptr, settings);
  LoadWindow(tests::kOwnedWindow, &owner, settings);
  GtkWindow* widget = tests::WidgetOf(owner);
  g_timeout_add(
      200,
      +[](gpointer w) -> gboolean {
        gtk_window_close(GTK_WINDOW(w));
        return G_SOURCE_REMOVE;
      },
      widget);
  // A fault here hangs: the test's timeout is the bound.
  RunMessageLoop();
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* item = toplevels; item != nullptr; item = item->next) {
    EXPECT_FALSE(ZW_IS_WINDOW(item->data));
  }
  g_list_free(toplevels);
}

}  // namespace
}  // namespace platform
