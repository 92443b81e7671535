// The main window's navigation, driven as a user drives it, with a loopback server playing the
// gateway: typed addresses, the empty-address message, the in-page steps and the caption.
#include "shell/navigation.h"

#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/native_windows.h"
#include "platform/window_host.h"
#include "shell/main_window.h"
#include "tests/support/loopback_server.h"
#include "tests/support/wait.h"
#include "tests/support/widgets.h"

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
  bool WaitForPage(const std::string& path, std::chrono::milliseconds bound = 10s) {
    const std::string url = server_.Url(path);
    return WaitUntil(
        [&] {
          return Shown() == url && !webkit_web_view_is_loading(view_) && !captions_.empty() &&
                 captions_.back() != kLoading;
        },
        bound);
  }

  // Runs `script` in the shown page; gives its value as a string, or "" when it gave none in time.
  std::string Evaluate(const std::string& script) {
    struct Reply {
      bool done = false;
      std::string value;
    } reply;
    webkit_web_view_evaluate_javascript(
        view_, script.c_str(), -1, nullptr, nullptr, nullptr,
        +[](GObject* view, GAsyncResult* result, gpointer data) {
          auto* reply = static_cast<Reply*>(data);
          JSCValue* value =
              webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
          if (value != nullptr) {
            g_autofree char* text = jsc_value_to_string(value);
            reply->value = text;
            g_object_unref(value);
          }
          reply->done = true;
        },
        &reply);
    WaitUntil([&] { return reply.done; });
    return reply.value;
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

TEST_F(NavigationTest, EnterInTheAddressBarGoesLikeTheGoButton) {
  GtkWidget* bar = platform::WidgetOfHandle(platform::GetControlHandle(*window_, "地址栏"));
  ASSERT_TRUE(WaitUntil([&] { return gtk_widget_get_mapped(bar); }));
  platform::SetProperty(*window_, "地址栏", TextProperty::EditText, TextFromUtf8("a"));
  gtk_widget_grab_focus(bar);
  tests::PressKey(GTK_WINDOW(top_), GDK_KEY_Return);
  EXPECT_TRUE(WaitForPage("/dir/a"));
  EXPECT_EQ(Caption(), std::string("page a") + kSuffix);
}

// Navigations that stay within the document still end with the title as the caption.
struct SameDocumentCase {
  const char* description;
  const char* script;  // run on the page /dir/cards
  bool viaBackButton;  // then 后退按钮 steps back to the same document
};

class SameDocumentTest : public NavigationTest,
                         public testing::WithParamInterface<SameDocumentCase> {};

TEST_P(SameDocumentTest, CompletesWithTheTitle) {
  server_.Route("/dir/cards", GatewayPage("cards", R"html(<a id="next" href="#card2">next</a>
<p id="card2">second card</p>)html"));
  Go("cards");
  ASSERT_TRUE(WaitForPage("/dir/cards"));
  const std::string titled = std::string("cards") + kSuffix;
  captions_.clear();
  Evaluate(GetParam().script);
  if (GetParam().viaBackButton) {
    tests::Pump(300ms);
    captions_.clear();
    Click("后退按钮");
  }
  // Whatever the step raised, the caption comes back to the title, and the page is not fetched
  // again.
  EXPECT_TRUE(WaitUntil([&] { return !captions_.empty() && captions_.back() == titled; }));
  tests::Pump(200ms);
  EXPECT_EQ(Caption(), titled);
  EXPECT_EQ(server_.CountRequests("/dir/cards"), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, SameDocumentTest,
    testing::Values(
        SameDocumentCase{"FragmentLink", "document.getElementById('next').click(); 1", false},
        SameDocumentCase{"BackToTheSameDocument", "document.getElementById('next').click(); 1",
                         true},
        SameDocumentCase{"SameFragmentAgain",
                         "location.hash = '#card2'; document.getElementById('next').click(); 1",
                         false},
        SameDocumentCase{"HistoryState", "history.pushState({}, '', '?state=1'); 1", true}),
    [](const auto& info) { return std::string(info.param.description); });

TEST_F(NavigationTest, TheTitleShowsWhileAnImageIsStillLoading) {
  server_.Route("/dir/slow", GatewayPage("slow", "<img src='/never.png'>"));
  server_.Route("/never.png", tests::Response{.body = "", .neverAnswer = true});
  Go("slow");
  EXPECT_TRUE(WaitUntil([&] { return Caption() == std::string("slow") + kSuffix; }));
  EXPECT_TRUE(webkit_web_view_is_loading(view_));
}

// A navigation that fails shows the box's own short page, within the part of the page the window
// shows, naming the address; its title is the caption.
struct FailureCase {
  const char* description;
  std::string address;
};

class FailedNavigationTest : public NavigationTest,
                             public testing::WithParamInterface<FailureCase> {};

TEST_P(FailedNavigationTest, ShowsTheErrorPageInView) {
  const std::string failing = GetParam().address + "/dir/x?a=<b>";
  platform::SetProperty(*window_, "正文内容", TextProperty::Address, TextFromUtf8(failing));
  ASSERT_TRUE(WaitUntil([&] { return Caption() == std::string("无法打开网页") + kSuffix; }, 20s));
  const std::string box = Evaluate(
      "const r = document.querySelector('div').getBoundingClientRect();"
      "[r.left, r.top, r.right, r.bottom].map(Math.round).join(' ')");
  int left = 0, top = 0, right = 0, bottom = 0;
  ASSERT_EQ(std::sscanf(box.c_str(), "%d %d %d %d", &left, &top, &right, &bottom), 4) << box;
  EXPECT_GE(left, 263);
  EXPECT_GE(top, 221);
  EXPECT_LE(right, 263 + 520);
  EXPECT_LE(bottom, 221 + 572);
  const std::string text = Evaluate("document.body.innerText");
  EXPECT_NE(text.find(Shown()), std::string::npos) << text << " / " << Shown();
  EXPECT_EQ(Evaluate("document.querySelectorAll('b').length"), "0");
  // The next address loads as usual.
  Go("a");
  EXPECT_TRUE(WaitForPage("/dir/a"));
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, FailedNavigationTest,
    testing::Values(FailureCase{"Refused",
                                "http://127.0.0.1:" + std::to_string(tests::ClosedLoopbackPort())},
                    FailureCase{"Unresolved", "http://gateway.invalid"}),
    [](const auto& info) { return std::string(info.param.description); });

// Hostile pages: whatever the page does, the program lives, the caption ends where it should and
// the next typed address loads.
struct HostileCase {
  const char* description;
  const char* html;
  const char* settledCaption;  // where the page's own caption ends; null when it never settles
  bool clickBack;              // 后退按钮 is clicked on the page before the next address
  std::chrono::seconds bound;  // for the caption to settle, and again for the next address
};

class HostilePageTest : public NavigationTest, public testing::WithParamInterface<HostileCase> {};

TEST_P(HostilePageTest, TheNextAddressLoads) {
  server_.Route("/dir/hostile", GetParam().html);
  Go("hostile");
  ASSERT_TRUE(WaitUntil([&] { return server_.CountRequests("/dir/hostile") > 0; }));
  if (GetParam().settledCaption != nullptr) {
    EXPECT_TRUE(WaitUntil(
        [&] {
          return !webkit_web_view_is_loading(view_) && Caption() == GetParam().settledCaption;
        },
        30s))
        << Caption();
  }
  tests::Pump(500ms);
  if (GetParam().clickBack) Click("后退按钮");
  Go("a");
  EXPECT_TRUE(WaitForPage("/dir/a", GetParam().bound)) << Shown();
  EXPECT_EQ(Caption(), std::string("page a") + kSuffix);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, HostilePageTest,
    testing::Values(
        HostileCase{"MadeUpPageShowEvents", R"html(<title>made up</title><script>
onload = () => { for (let i = 0; i < 10000; ++i)
  dispatchEvent(new PageTransitionEvent('pageshow', {persisted: true})); };</script>)html",
                    "made up - Zelvanowap浏览器", false, 10s},
        HostileCase{"ManyEmptyFrames", R"html(<title>many frames</title><script>
for (let i = 0; i < 1000; ++i) document.write('<iframe></iframe>');</script>)html",
                    "many frames - Zelvanowap浏览器", false, 30s},
        HostileCase{"ControlCharactersInTheTitle",
                    R"html(<script>document.title = 'a\0b\x01c\x07d\x1be\x7ff';</script>)html",
                    "a b c d e f - Zelvanowap浏览器", false, 10s},
        HostileCase{"EndlessLoopAtLoad", "<title>stuck</title><script>for (;;) {}</script>",
                    nullptr, false, 20s},
        HostileCase{"EndlessLoopLater",
                    "<title>later</title><script>setTimeout(() => { for (;;) {} }, 300);</script>",
                    "later - Zelvanowap浏览器", false, 20s},
        HostileCase{"EndlessLoopInTheBackLink", R"html(<title>back loop</title>
<a href="javascript:history.go(-1);" onclick="for (;;) {}">back</a>)html",
                    "back loop - Zelvanowap浏览器", true, 20s},
        HostileCase{"AllocationWithoutBound", R"html(<title>greedy</title><script>
const kept = [];
(function grow() {
  for (let i = 0; i < 16; ++i) kept.push(new Array(1 << 20).fill(kept.length));
  setTimeout(grow, 0);
})();</script>)html",
                    "无法打开网页 - Zelvanowap浏览器", false, 20s}),
    [](const auto& info) { return std::string(info.param.description); });

}  // namespace
}  // namespace shell
