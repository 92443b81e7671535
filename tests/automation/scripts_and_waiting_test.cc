// Scripts, navigation and waiting against real pages: the view's own script dialog signal shows
// which dialogs open, the page's own world shows what a script did, and the waits are timed with
// the program's windows working meanwhile.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "automation/page_automation.h"
#include "tests/automation/attached_page_test.h"
#include "tests/support/wait.h"

namespace automation {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr char kFramedPage[] = R"(<!DOCTYPE html><title>start</title><body>
<p id="p">text</p><iframe srcdoc="<p>inner</p>"></iframe></body>)";

using ScriptsTest = tests::AttachedPageTest<kFramedPage>;

// Counts the dialogs a page asks for and answers each at once, as a user closing it would.
class DialogCounter {
 public:
  explicit DialogCounter(WebKitWebView* view) : view_(view) {
    handler_ = g_signal_connect(view, "script-dialog", G_CALLBACK(OnDialog), this);
  }
  ~DialogCounter() { g_signal_handler_disconnect(view_, handler_); }
  int count() const { return count_; }

 private:
  static gboolean OnDialog(WebKitWebView*, WebKitScriptDialog*, gpointer self) {
    ++static_cast<DialogCounter*>(self)->count_;
    return TRUE;
  }
  WebKitWebView* view_;
  gulong handler_ = 0;
  int count_ = 0;
};

TEST_F(ScriptsTest, SuppressedDialogsOpenNothingWhileTheFramesStillDo) {
  DialogCounter dialogs(page_->view());
  page_->EvaluateInPage("alert('before'); 1");
  ASSERT_EQ(dialogs.count(), 1) << "the witness does not see dialogs";

  automation_.SuppressDialogs();
  EXPECT_EQ(page_->EvaluateInPage("alert('a'); String(confirm('c')) + String(prompt('p'))"),
            "undefinedundefined");
  EXPECT_EQ(page_->EvaluateInPage("typeof showModalDialog"), "function");
  EXPECT_EQ(dialogs.count(), 1);

  page_->EvaluateInPage("frames[0].alert('inner'); 1");
  EXPECT_EQ(dialogs.count(), 2);
}

TEST_F(ScriptsTest, SuppressingWithoutADocumentDoesNothing) {
  PageAutomation empty;
  empty.SuppressDialogs();
  DialogCounter dialogs(page_->view());
  page_->EvaluateInPage("alert('still'); 1");
  EXPECT_EQ(dialogs.count(), 1);
}

struct LanguageCase {
  const char* description;
  std::optional<std::int32_t> language;
  bool runs;
};

class RunScriptTest : public ScriptsTest, public testing::WithParamInterface<LanguageCase> {};

TEST_P(RunScriptTest, OnlyJavaScriptRuns) {
  automation_.RunScript("document.title = 'ran'; window.ranHere = 'yes';", GetParam().language);
  EXPECT_EQ(automation_.GetTitle(), GetParam().runs ? "ran" : "start");
  // It runs in the page's own world, where the page's scripts see what it left.
  EXPECT_EQ(page_->EvaluateInPage("String(window.ranHere)"), GetParam().runs ? "yes" : "undefined");
}

INSTANTIATE_TEST_SUITE_P(Languages, RunScriptTest,
                         testing::Values(LanguageCase{"JavaScript", 1, true},
                                         LanguageCase{"LeftOutIsVBScript", std::nullopt, false},
                                         LanguageCase{"VBScript", 2, false},
                                         LanguageCase{"Zero", 0, false},
                                         LanguageCase{"Three", 3, false}),
                         [](const auto& info) { return std::string(info.param.description); });

TEST_F(ScriptsTest, WriteDocumentWritesIntoTheDocument) {
  automation_.WriteDocument("<p id=\"w\">written</p>");
  EXPECT_EQ(page_->EvaluateInPage("document.getElementById('w').textContent"), "written");
}

TEST_F(ScriptsTest, NavigateSendsTheWindowElsewhere) {
  page_->server().Route("/elsewhere", "<title>elsewhere</title>");
  automation_.Navigate(page_->Url("/elsewhere"));
  EXPECT_TRUE(page_->WaitForUrl(page_->Url("/elsewhere")));
}

TEST_F(ScriptsTest, WaitUntilCompleteTakesTwoWaitsOnAFinishedPage) {
  const auto start = Clock::now();
  automation_.WaitUntilComplete();
  const auto waited = Clock::now() - start;
  EXPECT_GE(waited, 200ms);
  EXPECT_LT(waited, PageAutomation::kCompleteWaitBound);
}

// A click that arrives while the wait waits is handled before the wait returns.
TEST_F(ScriptsTest, TheWindowsWorkWhileWaiting) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* button = gtk_button_new_with_label("press");
  gtk_container_add(GTK_CONTAINER(window), button);
  gtk_widget_show_all(window);
  ASSERT_TRUE(tests::WaitUntil([&] { return gtk_widget_get_mapped(button); }));
  bool clicked = false;
  g_signal_connect(button, "clicked",
                   G_CALLBACK(+[](GtkButton*, gpointer flag) { *static_cast<bool*>(flag) = true; }),
                   &clicked);
  // Pressed and released through GTK's own event dispatch, 50 ms into the wait.
  g_timeout_add(
      50,
      [](gpointer target) -> gboolean {
        GdkWindow* surface = gtk_button_get_event_window(GTK_BUTTON(target));
        GdkDevice* pointer =
            gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(surface)));
        for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
          GdkEvent* event = gdk_event_new(type);
          event->button.window = GDK_WINDOW(g_object_ref(surface));
          event->button.send_event = TRUE;
          event->button.button = 1;
          event->button.x = 2;
          event->button.y = 2;
          gdk_event_set_device(event, pointer);
          gdk_event_put(event);
          gdk_event_free(event);
        }
        return G_SOURCE_REMOVE;
      },
      button);
  automation_.WaitUntilComplete();
  EXPECT_TRUE(clicked);
  gtk_widget_destroy(window);
}

TEST(WaitUntilCompleteTest, WithoutADocumentReturnsAtOnce) {
  PageAutomation empty;
  const auto start = Clock::now();
  empty.WaitUntilComplete();
  EXPECT_LT(Clock::now() - start, 100ms);
}

// A picture that never arrives keeps the document from ever reading "complete".
TEST_F(ScriptsTest, AWaitForAPageThatNeverCompletesEndsAtTheBound) {
  page_->server().Route("/never.png", tests::Response{.body = {}, .neverAnswer = true});
  page_->server().Route("/stuck", "<title>stuck</title><img src=\"/never.png\">");
  automation_.Navigate(page_->Url("/stuck"));
  PageAutomation stuck;
  ASSERT_TRUE(tests::WaitUntil([&] {
    stuck.Clear();
    return stuck.Attach(std::nullopt, page_->handle()) && stuck.GetTitle() == "stuck";
  }));
  ASSERT_EQ(platform::ReadText(stuck.pageDocument(), "readyState"), "interactive");

  const auto start = Clock::now();
  stuck.WaitUntilComplete();
  const auto waited = Clock::now() - start;
  EXPECT_GE(waited, PageAutomation::kCompleteWaitBound);
  EXPECT_LT(waited, PageAutomation::kCompleteWaitBound + 2s);
}

TEST(ComUseTest, CountsPerThread) {
  PageAutomation::InitializeCom();
  PageAutomation::InitializeCom();
  EXPECT_EQ(PageAutomation::ComUseCount(), 2);
  int elsewhere = -1;
  std::thread([&] {
    PageAutomation::InitializeCom();
    elsewhere = PageAutomation::ComUseCount();
  }).join();
  EXPECT_EQ(elsewhere, 1);
  PageAutomation::UninitializeCom();
  EXPECT_EQ(PageAutomation::ComUseCount(), 1);
  PageAutomation::UninitializeCom();
  PageAutomation::UninitializeCom();
  EXPECT_EQ(PageAutomation::ComUseCount(), 0);
}

}  // namespace
}  // namespace automation
