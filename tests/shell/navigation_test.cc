// The main window's navigation, driven as a user drives it, with a loopback server playing the
// gateway: typed addresses, the empty-address message, the in-page steps and the caption.
#include "shell/navigation.h"

#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "platform/native_windows.h"
#include "platform/window_host.h"
#include "shell/main_window.h"
#include "tests/support/loopback_server.h"
#include "tests/support/wait.h"

namespace shell {
namespace {

using platform::TextFromUtf8;
using platform::TextProperty;
using platform::TextToUtf8;
using tests::WaitUntil;
using namespace std::chrono_literals;

constexpr char kLoading[] = "载入中..... - Zelvanowap浏览器";
constexpr char kSuffix[] = " - Zelvanowap浏览器";

// The gateway's own navigation links, as its pages carry them.
std::string GatewayPage(const std::string& title, const std::string& body) {
  return "<!DOCTYPE html><title>" + title + "</title><body>" + body +
         R"html(<a href="javascript:history.go(-1);">back</a>
<a href="javascript:location.reload();">reload</a>
<a href="javascript:history.go(1);">forward</a></body>)html";
}

class NavigationTest : public testing::Test {
 protected:
  void SetUp() override {
    server_.Route("/dir/start", GatewayPage("start", "start page"));
    server_.Route("/dir/a", GatewayPage("page a", "a"));
    server_.Route("/dir/b", GatewayPage("page b", "b"));
    // Near misses of the gateway's links: no final semicolon, other case, a blank.
    server_.Route("/dir/plain", R"html(<title>plain</title>
<a href="javascript:history.go(-1)">back</a><a href="javascript:Location.reload();">reload</a>
<a href="javascript:history.go(1) ;">forward</a>)html");
    server_.Route("/dir/untitled", "<p>no title</p>");
    server_.Route("/dir/frames", R"html(<title>frame set</title>
<frameset cols="50%,50%"><frame src="/dir/left"><frame src="/dir/right"></frameset>)html");
    server_.Route("/dir/left", "<title>left</title>left");
    server_.Route("/dir/right", "<title>right</title>right");

    platform::Settings settings = platform::BuiltInSettings();
    settings.gatewayHost = server_.host();
    settings.startSite = "start";
    settings.siteHost = server_.host();
    window_ = &LoadMainWindow(settings);
    top_ = platform::WidgetOfHandle(platform::GetControlHandle(*window_, {}));
    ASSERT_NE(top_, nullptr);
    g_signal_connect(top_, "notify::title",
                     G_CALLBACK(+[](GObject* object, GParamSpec*, gpointer captions) {
                       static_cast<std::vector<std::string>*>(captions)->push_back(
                           gtk_window_get_title(GTK_WINDOW(object)));
                     }),
                     &captions_);
    view_ = ContentView();
    ASSERT_NE(view_, nullptr);
    ASSERT_TRUE(WaitForPage("/dir/start"));
  }

  void TearDown() override {
    if (top_ != nullptr) gtk_widget_destroy(top_);
    tests::Pump(50ms);
  }

  // The engine's view inside 正文内容.
  WebKitWebView* ContentView() {
    GtkWidget* box = platform::WidgetOfHandle(platform::GetControlHandle(*window_, "正文内容"));
    std::vector<GtkWidget*> pending{box};
    while (!pending.empty()) {
      GtkWidget* widget = pending.back();
      pending.pop_back();
      if (WEBKIT_IS_WEB_VIEW(widget)) return WEBKIT_WEB_VIEW(widget);
      if (GTK_IS_CONTAINER(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* child = children; child != nullptr; child = child->next) {
          pending.push_back(GTK_WIDGET(child->data));
        }
        g_list_free(children);
      }
    }
    return nullptr;
  }

  std::string Shown() {
    const char* uri = webkit_web_view_get_uri(view_);
    return uri == nullptr ? "" : uri;
  }

  // Waits until the view has finished showing the gateway's `path` and the caption has followed.
  bool WaitForPage(const std::string& path) {
    const std::string url = server_.Url(path);
    return WaitUntil(
        [&] {
          return Shown() == url && !webkit_web_view_is_loading(view_) && !captions_.empty() &&
                 captions_.back() != kLoading;
        },
        10s);
  }

  void Click(std::string_view button) {
    gtk_button_clicked(
        GTK_BUTTON(platform::WidgetOfHandle(platform::GetControlHandle(*window_, button))));
  }

  void Go(const std::string& typed) {
    platform::SetProperty(*window_, "地址栏", TextProperty::EditText, TextFromUtf8(typed));
    Click("进入");
  }

  std::size_t GatewayRequests() {
    std::size_t count = 0;
    for (const tests::RecordedRequest& request : server_.requests()) {
      count += request.path.starts_with("/dir/");
    }
    return count;
  }

  std::string Caption() {
    return TextToUtf8(platform::GetProperty(*window_, {}, TextProperty::Caption));
  }

  tests::LoopbackServer server_;
  platform::Window* window_ = nullptr;
  GtkWidget* top_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::vector<std::string> captions_;
};

struct TypedCase {
  const char* description;
  const char* typed;
  const char* path;   // as the server decodes it
  const char* query;  // raw
};

class TypedAddressTest : public NavigationTest, public testing::WithParamInterface<TypedCase> {};

TEST_P(TypedAddressTest, GoesToTheGatewayPrefixFollowedByTheText) {
  server_.ClearRequests();
  Go(GetParam().typed);
  ASSERT_TRUE(WaitUntil([&] { return server_.CountRequests(GetParam().path) > 0; }, 10s));
  for (const tests::RecordedRequest& request : server_.requests()) {
    if (request.path == GetParam().path) {
      EXPECT_EQ(request.query, GetParam().query);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, TypedAddressTest,
    testing::Values(TypedCase{"Plain", "a", "/dir/a", ""},
                    // The engine drops the blanks that end an address, not those inside it.
                    TypedCase{"OneBlank", " ", "/dir/", ""},
                    TypedCase{"InnerBlank", "a b", "/dir/a b", ""},
                    TypedCase{"SchemeStays", "http://wap.example/x?y=1",
                              "/dir/http://wap.example/x", "y=1"}),
    [](const auto& info) { return std::string(info.param.description); });

// The message box runs its own loop; a watcher inside it reads the dialog and closes it.
struct DialogSeen {
  int ticksLeft = 250;  // of 20 ms: gives up, so a missing dialog fails instead of hanging
  bool shown = false;
  std::string title;
  std::string text;
  GtkMessageType type = GTK_MESSAGE_OTHER;
};

gboolean CloseMessageDialog(gpointer data) {
  auto* seen = static_cast<DialogSeen*>(data);
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next) {
    if (!GTK_IS_MESSAGE_DIALOG(item->data) || !gtk_widget_get_visible(GTK_WIDGET(item->data))) {
      continue;
    }
    GtkMessageDialog* dialog = GTK_MESSAGE_DIALOG(item->data);
    seen->shown = true;
    seen->title = gtk_window_get_title(GTK_WINDOW(dialog));
    gchar* text = nullptr;
    g_object_get(dialog, "text", &text, "message-type", &seen->type, nullptr);
    seen->text = text == nullptr ? "" : text;
    g_free(text);
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  }
  g_list_free(windows);
  return seen->shown || --seen->ticksLeft == 0 ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

TEST_F(NavigationTest, EmptyAddressShowsTheMessageAndGoesNowhere) {
  server_.ClearRequests();
  DialogSeen seen;
  g_timeout_add(20, CloseMessageDialog, &seen);
  Go("");
  ASSERT_TRUE(WaitUntil([&] { return seen.shown || seen.ticksLeft == 0; }, 10s));
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ(seen.title, "错误");
  EXPECT_EQ(seen.text,
            "请输入wap网址，如：" + TextToUtf8(platform::BuiltInSettings().exampleWapAddress));
  EXPECT_EQ(seen.type, GTK_MESSAGE_WARNING);
  tests::Pump(300ms);
  EXPECT_EQ(GatewayRequests(), 0u);
  EXPECT_EQ(Shown(), server_.Url("/dir/start"));
}

TEST_F(NavigationTest, InPageStepsClickTheGatewaysLinks) {
  Go("a");
  ASSERT_TRUE(WaitForPage("/dir/a"));
  Go("b");
  ASSERT_TRUE(WaitForPage("/dir/b"));

  Click("后退按钮");
  EXPECT_TRUE(WaitForPage("/dir/a"));
  Click("前进按钮");
  EXPECT_TRUE(WaitForPage("/dir/b"));
  const std::size_t fetched = server_.CountRequests("/dir/b");
  Click("刷新按钮");
  EXPECT_TRUE(WaitUntil([&] { return server_.CountRequests("/dir/b") > fetched; }, 10s));
  EXPECT_TRUE(WaitForPage("/dir/b"));
}

TEST_F(NavigationTest, WithoutTheGatewaysLinksNothingHappens) {
  Go("a");
  ASSERT_TRUE(WaitForPage("/dir/a"));
  Go("plain");
  ASSERT_TRUE(WaitForPage("/dir/plain"));
  server_.ClearRequests();
  const std::size_t captions = captions_.size();
  for (const char* button : {"后退按钮", "刷新按钮", "前进按钮"}) Click(button);
  tests::Pump(500ms);
  EXPECT_EQ(Shown(), server_.Url("/dir/plain"));
  EXPECT_EQ(GatewayRequests(), 0u);
  EXPECT_EQ(captions_.size(), captions);
}

struct CaptionCase {
  const char* description;
  const char* typed;
  const char* caption;
};

class CaptionTest : public NavigationTest, public testing::WithParamInterface<CaptionCase> {};

TEST_P(CaptionTest, LoadingThenTheTitle) {
  captions_.clear();
  Go(GetParam().typed);
  ASSERT_TRUE(WaitForPage(std::string("/dir/") + GetParam().typed));
  // Frames raise their own events; the last one leaves the caption.
  tests::Pump(300ms);
  ASSERT_FALSE(captions_.empty());
  EXPECT_EQ(captions_.front(), kLoading);
  EXPECT_EQ(captions_.back(), GetParam().caption);
  EXPECT_EQ(Caption(), GetParam().caption);
}

INSTANTIATE_TEST_SUITE_P(Pages, CaptionTest,
                         testing::Values(CaptionCase{"Titled", "a", "page a - Zelvanowap浏览器"},
                                         CaptionCase{"Untitled", "untitled", " - Zelvanowap浏览器"},
                                         CaptionCase{"Frames", "frames",
                                                     "frame set - Zelvanowap浏览器"}),
                         [](const auto& info) { return std::string(info.param.description); });

TEST_F(NavigationTest, FramesPassThroughLoadingMoreThanOnce) {
  captions_.clear();
  Go("frames");
  ASSERT_TRUE(WaitForPage("/dir/frames"));
  tests::Pump(300ms);
  std::size_t loading = 0;
  for (const std::string& caption : captions_) loading += caption == kLoading;
  EXPECT_GE(loading, 3u);
  EXPECT_EQ(captions_.back(), std::string("frame set") + kSuffix);
}

}  // namespace
}  // namespace shell
