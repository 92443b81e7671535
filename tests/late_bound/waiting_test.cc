// Calls into pages that are slow, hung or gone: bounded waits, held-back input, empty results.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/dispatch_object.h"
#include "platform/native_windows.h"
#include "tests/late_bound/fixture_pages.h"
#include "tests/support/wait.h"

namespace tests {
namespace {

using platform::DispatchObject;
using platform::Text;
using Clock = std::chrono::steady_clock;

std::chrono::milliseconds Since(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

// Each case gets a view of its own: a hung or killed process must not reach other cases.
class WaitingTest : public testing::Test {
 protected:
  DispatchObject Open(const std::string& path) {
    EXPECT_TRUE(page.Load(FixtureServer().Url(path)));
    return page.Document();
  }
  PageFixture page;
};

TEST_F(WaitingTest, AHungPageMakesCallsEmptyAfterTheBoundAndTheProgramKeepsRunning) {
  DispatchObject document = Open("/busy");
  ASSERT_EQ(platform::ReadText(document, "title"), "Busy");
  page.EvaluateInPage("setTimeout(() => { for (;;) {} }, 0); 1");
  Pump(100ms);

  bool timerRan = false;
  g_timeout_add(
      100,
      [](gpointer ran) -> gboolean {
        *static_cast<bool*>(ran) = true;
        return G_SOURCE_REMOVE;
      },
      &timerRan);
  auto start = Clock::now();
  EXPECT_EQ(platform::ReadText(document, "title"), "");
  auto waited = Since(start);
  EXPECT_GE(waited, 900ms);
  EXPECT_LT(waited, 3000ms);
  EXPECT_TRUE(timerRan) << "the main context did not run during the wait";

  // Until the late answer comes, further calls fail at once.
  start = Clock::now();
  EXPECT_EQ(platform::ReadText(document, "title"), "");
  EXPECT_LT(Since(start), 500ms);

  page.ExpectWebProcessTermination();
  webkit_web_view_terminate_web_process(page.view());
  EXPECT_TRUE(WaitUntil([this] { return page.terminations() == 1; }));
  EXPECT_EQ(platform::ReadText(Open("/busy"), "title"), "Busy");
}

TEST_F(WaitingTest, AKilledWebProcessGivesEmptyResultsAndALaterNavigationWorks) {
  DispatchObject document = Open("/elements");
  DispatchObject link = platform::InvokeForObject(document, "getElementById", {Text("home")});
  ASSERT_FALSE(link.IsEmpty());
  page.ExpectWebProcessTermination();
  webkit_web_view_terminate_web_process(page.view());
  ASSERT_TRUE(WaitUntil([this] { return page.terminations() == 1; }));

  EXPECT_EQ(platform::ReadText(link, "href"), "");
  EXPECT_EQ(platform::ReadText(document, "title"), "");
  EXPECT_TRUE(platform::ReadObject(document, "body").IsEmpty());
  EXPECT_FALSE(platform::WriteMember(link, "id", Text("x")));

  DispatchObject reloaded = Open("/elements");
  EXPECT_EQ(platform::ReadText(
                platform::InvokeForObject(reloaded, "getElementById", {Text("home")}), "id"),
            "home");
  EXPECT_EQ(platform::ReadText(link, "href"), "");
}

TEST_F(WaitingTest, AWebProcessKilledDuringACallEndsTheCallAtOnce) {
  DispatchObject window = platform::ReadObject(Open("/busy"), "parentWindow");
  ASSERT_FALSE(window.IsEmpty());
  page.ExpectWebProcessTermination();
  struct Kill {
    WebKitWebView* view;
    Clock::time_point at;
  } kill{page.view(), {}};
  g_timeout_add(
      200,
      [](gpointer data) -> gboolean {
        auto* kill = static_cast<Kill*>(data);
        kill->at = Clock::now();
        webkit_web_view_terminate_web_process(kill->view);
        return G_SOURCE_REMOVE;
      },
      &kill);
  // The page would be busy far past the bound.
  EXPECT_FALSE(platform::InvokeForTruth(window, "busy", {std::int32_t{5000}}));
  const auto noticed = Clock::now();
  ASSERT_NE(kill.at, Clock::time_point{}) << "the call ended before the process was killed";
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(noticed - kill.at), 100ms);
  EXPECT_TRUE(WaitUntil([this] { return page.terminations() == 1; }));
}

TEST_F(WaitingTest, InputDuringAWaitIsDeliveredAfterItInOrder) {
  DispatchObject window = platform::ReadObject(Open("/busy"), "parentWindow");
  GtkWidget* other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_show(other);
  ASSERT_TRUE(WaitUntil([other] { return gtk_widget_get_mapped(other); }));
  std::vector<guint> keys;
  g_signal_connect(other, "key-press-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventKey* event, gpointer keys) -> gboolean {
                     static_cast<std::vector<guint>*>(keys)->push_back(event->keyval);
                     return TRUE;
                   }),
                   &keys);

  // Typed while the page is busy for 400 ms.
  struct Typing {
    GtkWidget* window;
  } typing{other};
  g_timeout_add(
      100,
      [](gpointer data) -> gboolean {
        GdkWindow* target = gtk_widget_get_window(static_cast<Typing*>(data)->window);
        GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(target));
        for (guint key : {GDK_KEY_a, GDK_KEY_b, GDK_KEY_c}) {
          GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
          event->key.window = GDK_WINDOW(g_object_ref(target));
          event->key.keyval = key;
          event->key.time = GDK_CURRENT_TIME;
          gdk_event_set_device(event, gdk_seat_get_keyboard(seat));
          gdk_event_put(event);
          gdk_event_free(event);
        }
        return G_SOURCE_REMOVE;
      },
      &typing);
  auto start = Clock::now();
  EXPECT_TRUE(platform::InvokeForTruth(window, "busy", {std::int32_t{400}}));
  EXPECT_GE(Since(start), 400ms);
  EXPECT_TRUE(keys.empty()) << "input was handled inside the call";

  EXPECT_TRUE(WaitUntil([&keys] { return keys.size() == 3; }, 2000ms));
  EXPECT_EQ(keys, (std::vector<guint>{GDK_KEY_a, GDK_KEY_b, GDK_KEY_c}));
  gtk_widget_destroy(other);
}

TEST_F(WaitingTest, BrowserDocumentFindsOnlyABrowsersDocumentWindow) {
  Open("/elements");
  EXPECT_TRUE(platform::BrowserDocument(0).IsEmpty());
  EXPECT_TRUE(platform::BrowserDocument(platform::HandleOfWidget(page.window())).IsEmpty());
  DispatchObject document =
      platform::BrowserDocument(platform::HandleOfWidget(GTK_WIDGET(page.view())));
  EXPECT_EQ(platform::TextToUtf8(platform::ReadText(document, "title")), "Elements 元素");
}

TEST_F(WaitingTest, BrowserDocumentCostsNoRoundTripOnceTheAgentToldItsDocument) {
  Open("/busy");
  page.EvaluateInPage("setTimeout(() => busy(1500), 0); 1");
  Pump(100ms);
  auto start = Clock::now();
  DispatchObject document =
      platform::BrowserDocument(platform::HandleOfWidget(GTK_WIDGET(page.view())));
  EXPECT_LT(Since(start), 200ms);
  EXPECT_FALSE(document.IsEmpty());
  // Once the page answers again, the document is the one shown.
  EXPECT_TRUE(WaitUntil([&document] { return platform::ReadText(document, "title") == "Busy"; }));
}

}  // namespace
}  // namespace tests
