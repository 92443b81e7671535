// The object itself against real pages: what the snapshot lists, how attaching appends or
// replaces, the window search, and copies.
#include "automation/page_automation.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/native_windows.h"
#include "tests/automation/shown_page.h"
#include "tests/support/loopback_server.h"
#include "tests/support/page_fixture.h"
#include "tests/support/wait.h"

namespace automation {
namespace {

using tests::ShownPage;

// Two submit buttons, a text field, an image button, a password field, an e-mail field and three
// pictures, with one element of every other listed kind, an element outside the body and a
// frame whose own elements must stay out of the lists.
constexpr char kMixedPage[] = R"(<!DOCTYPE html>
<html><head><title>mixed</title></head><body>
<form id="f1">
  <input type="submit" id="s1"><input type="text" id="t1"><input type="image" id="ib1">
  <input type="password" id="t2"><input type="email" id="e1"><input type="submit" id="s2">
  <input type="radio"><input type="checkbox"><input type="hidden"><input type="number">
  <select></select><textarea></textarea>
</form>
<img id="p1"><img id="p2"><img id="p3">
<div><span>one</span><span>two</span></div>
<table><tr><td><a href="/x">x</a></td></tr></table>
<a name="anchor"></a>
<iframe srcdoc="<a href='/in-frame'>f</a><input type='submit'><img><div></div>"></iframe>
<script>
  document.documentElement.appendChild(document.createElement('div'));
</script>
</body></html>)";

constexpr char kThreeLinks[] = R"(<!DOCTYPE html><title>three</title>
<a href="/1">1</a><a href="/2">2</a><a href="/3">3</a>)";

class PageAutomationTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { page_ = new ShownPage(); }
  static void TearDownTestSuite() {
    delete page_;
    page_ = nullptr;
  }
  static ShownPage* page_;
};
ShownPage* PageAutomationTest::page_ = nullptr;

TEST_F(PageAutomationTest, SnapshotSortsTheBodysElementsIntoTheirLists) {
  page_->Show(kMixedPage);
  PageAutomation automation;
  ASSERT_TRUE(automation.Attach(std::nullopt, page_->handle()));

  const ElementLists& lists = automation.lists();
  EXPECT_EQ(lists.buttons.size(), 2u);
  EXPECT_EQ(lists.textFields.size(), 2u);
  EXPECT_EQ(lists.radios.size(), 1u);
  EXPECT_EQ(lists.checkboxes.size(), 1u);
  EXPECT_EQ(lists.hiddenFields.size(), 1u);
  EXPECT_EQ(lists.selects.size(), 1u);
  EXPECT_EQ(lists.textAreas.size(), 1u);
  EXPECT_EQ(lists.forms.size(), 1u);
  EXPECT_EQ(lists.tables.size(), 1u);
  EXPECT_EQ(lists.spans.size(), 2u);
  // The div appended after the body and the frame's div are not the body's.
  EXPECT_EQ(lists.divs.size(), 1u);
  EXPECT_EQ(automation.GetLinkCount(), 2);
  ASSERT_EQ(automation.GetImageCount(), 4);
  EXPECT_EQ(automation.GetImageId(1), "ib1");
  EXPECT_EQ(automation.GetImageId(2), "p1");
  EXPECT_EQ(automation.GetImageId(4), "p3");
  EXPECT_EQ(platform::ReadText(lists.buttons[1], "id"), "s2");
  EXPECT_EQ(platform::ReadText(lists.textFields[1], "id"), "t2");
}

// A page whose script never ends does not answer: attaching gives false within the bound and takes
// no snapshot, even though its document was known before it hung.
TEST(HungPageTest, AttachingGivesFalseAndTakesNoSnapshot) {
  using namespace std::chrono_literals;
  tests::LoopbackServer server;
  server.Route("/page", kThreeLinks);
  tests::PageFixture page;
  ASSERT_TRUE(page.Load(server.Url("/page")));
  const WindowHandle handle = platform::HandleOfWidget(GTK_WIDGET(page.view()));
  ASSERT_TRUE(PageAutomation().Attach(std::nullopt, handle));
  page.EvaluateInPage("setTimeout(() => { for (;;) {} }, 0); 1");
  tests::Pump(100ms);

  PageAutomation automation;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(automation.Attach(std::nullopt, handle));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  EXPECT_EQ(automation.GetLinkCount(), 0);
  EXPECT_EQ(automation.hostWindow(), handle);
  DispatchObject target;
  EXPECT_FALSE(automation.AttachToWindow(handle, target));
  EXPECT_TRUE(target.IsEmpty());
  page.ExpectWebProcessTermination();
  webkit_web_view_terminate_web_process(page.view());
  EXPECT_TRUE(tests::WaitUntil([&page] { return page.terminations() == 1; }));
}

// However long the snapshot of a page takes, it completes while the page keeps telling that it
// works on it, and the title reaches the handler that reads it after attaching.
TEST(LargePageTest, TheTitleIsReadAfterAttachingToAPageOf200000Elements) {
  std::string html = "<!DOCTYPE html><title>large 大</title><body>";
  html.reserve(html.size() + 200000 * 11);
  for (int i = 0; i < 200000; ++i) html += i % 2 == 0 ? "<div></div>" : "<a>x</a>";
  tests::LoopbackServer server;
  server.Route("/large", html);
  tests::PageFixture page;
  ASSERT_TRUE(page.Load(server.Url("/large"), std::chrono::seconds(30)));
  PageAutomation automation;
  EXPECT_TRUE(automation.Attach(std::nullopt, platform::HandleOfWidget(GTK_WIDGET(page.view()))));
  EXPECT_EQ(automation.GetLinkCount(), 100000);
  EXPECT_EQ(platform::TextToUtf8(automation.GetTitle()), "large 大");
}

TEST_F(PageAutomationTest, AttachingAgainAppendsAndSetDocumentReplaces) {
  page_->Show(kThreeLinks);
  PageAutomation automation;
  ASSERT_TRUE(automation.Attach(std::nullopt, page_->handle()));
  ASSERT_TRUE(automation.Attach(std::nullopt, page_->handle()));
  ASSERT_EQ(automation.GetLinkCount(), 6);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_TRUE(
        platform::IsSameObject(automation.GetLinkElement(i), automation.GetLinkElement(i + 3)));
  }

  // The object's own document, passed back in, survives the clearing that comes first.
  automation.SetDocument(automation.pageDocument());
  EXPECT_EQ(automation.GetLinkCount(), 3);
  EXPECT_EQ(automation.GetLinkHref(3), page_->Url("/3"));

  automation.Clear();
  EXPECT_TRUE(automation.pageDocument().IsEmpty());
  EXPECT_EQ(automation.GetLinkCount(), 0);
  ASSERT_TRUE(automation.Attach(page_->Document()));
  EXPECT_EQ(automation.GetLinkCount(), 3);
}

TEST_F(PageAutomationTest, AttachArgumentsGivenAndLeftOut) {
  page_->Show(kThreeLinks);
  constexpr WindowHandle kNoWindow = 0x7ffffff0;
  PageAutomation automation;

  EXPECT_FALSE(automation.Attach());
  EXPECT_TRUE(automation.pageDocument().IsEmpty());
  EXPECT_EQ(automation.hostWindow(), 0u);

  // A window is stored before anything is tried, also when nothing is found there.
  EXPECT_FALSE(automation.Attach(std::nullopt, kNoWindow));
  EXPECT_EQ(automation.hostWindow(), kNoWindow);
  EXPECT_EQ(automation.GetLinkCount(), 0);

  // With both, the document wins and the window is not looked at.
  EXPECT_TRUE(automation.Attach(page_->Document(), page_->handle()));
  EXPECT_EQ(automation.hostWindow(), kNoWindow);
  EXPECT_EQ(automation.GetLinkCount(), 3);

  EXPECT_FALSE(automation.Attach());
  EXPECT_EQ(automation.GetLinkCount(), 3);
  EXPECT_FALSE(automation.pageDocument().IsEmpty());

  // A given empty document is still a given document.
  EXPECT_FALSE(automation.Attach(DispatchObject(), page_->handle()));
  EXPECT_TRUE(automation.pageDocument().IsEmpty());
  EXPECT_EQ(automation.GetLinkCount(), 3);
  EXPECT_EQ(automation.hostWindow(), kNoWindow);
}

TEST_F(PageAutomationTest, AttachByTheBrowsersOwnWindow) {
  page_->Show(kThreeLinks);
  ASSERT_EQ(platform::WindowClassName(page_->handle()), platform::kBrowserDocumentClass);
  // Nothing below the view is a browser, so only testing the window itself finds it.
  ASSERT_EQ(PageAutomation::FindBrowserWindow(page_->handle()), 0u);
  PageAutomation automation;
  EXPECT_TRUE(automation.Attach(std::nullopt, page_->handle()));
  EXPECT_EQ(automation.hostWindow(), page_->handle());
  EXPECT_EQ(automation.GetTitle(), "three");
}

TEST_F(PageAutomationTest, AttachToWindowFillsTheTargetAndSnapshotsTheOwnDocument) {
  page_->Show(kThreeLinks);
  PageAutomation automation;
  DispatchObject target;
  EXPECT_TRUE(automation.AttachToWindow(page_->handle(), target));
  EXPECT_FALSE(target.IsEmpty());
  // The snapshot reads pageDocument, which is still empty here.
  EXPECT_EQ(automation.GetLinkCount(), 0);
  EXPECT_EQ(automation.hostWindow(), 0u);

  automation.SetDocument(target);
  DispatchObject other;
  EXPECT_TRUE(automation.AttachToWindow(page_->handle(), other));
  EXPECT_EQ(automation.GetLinkCount(), 6);
}

TEST_F(PageAutomationTest, NoBrowserBelowTheWindow) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(window), gtk_label_new("no browser"));
  const WindowHandle handle = platform::HandleOfWidget(window);
  PageAutomation automation;
  EXPECT_FALSE(automation.Attach(std::nullopt, handle));
  EXPECT_EQ(automation.hostWindow(), handle);
  EXPECT_TRUE(automation.pageDocument().IsEmpty());
  gtk_widget_destroy(window);
}

TEST_F(PageAutomationTest, DuplicateOutlivesItsSource) {
  page_->Show(kThreeLinks);
  auto source = std::make_unique<PageAutomation>();
  ASSERT_TRUE(source->Attach(std::nullopt, page_->handle()));
  PageAutomation copy = PageAutomation::Duplicate(*source);
  source->Destroy();
  source.reset();
  EXPECT_EQ(copy.hostWindow(), page_->handle());
  EXPECT_EQ(copy.GetTitle(), "three");
  ASSERT_EQ(copy.GetLinkCount(), 3);
  EXPECT_EQ(copy.GetLinkHref(2), page_->Url("/2"));
}

// Going back restores the earlier document from the engine's page cache, where its agent does not
// announce itself again; an attach must still reach that document.
TEST_F(PageAutomationTest, AttachAfterGoingBackReachesTheRestoredPage) {
  page_->server().Route(
      "/second", R"html(<title>second</title><a href="javascript:history.go(-1);">b</a>)html");
  page_->Show(R"(<title>first</title><a href="/second">on</a>)");
  PageAutomation first;
  ASSERT_TRUE(first.Attach(std::nullopt, page_->handle()));
  first.ClickLink(1);
  ASSERT_TRUE(page_->WaitForUrl(page_->Url("/second")));
  PageAutomation second;
  ASSERT_TRUE(second.Attach(std::nullopt, page_->handle()));
  EXPECT_EQ(second.GetTitle(), "second");
  second.ClickLink(second.FindLinkIndex("javascript:history.go(-1);"));
  ASSERT_TRUE(page_->WaitForUrl(page_->Url(ShownPage::kPath)));
  PageAutomation restored;
  ASSERT_TRUE(restored.Attach(std::nullopt, page_->handle()));
  EXPECT_EQ(restored.GetTitle(), "first");
  EXPECT_EQ(restored.GetLinkCount(), 1);
}

// A window whose first child holds a browser two levels down and whose second child is one.
TEST(FindBrowserWindowTest, SearchesDepthFirstInChildOrder) {
  tests::LoopbackServer server;
  server.Route("/deep", "<title>deep</title>");
  server.Route("/shallow", "<title>shallow</title>");
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* outer = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* first = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* middle = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* deep = tests::NewAgentView();
  GtkWidget* shallow = tests::NewAgentView();
  gtk_container_add(GTK_CONTAINER(window), outer);
  gtk_container_add(GTK_CONTAINER(outer), first);
  gtk_container_add(GTK_CONTAINER(first), middle);
  gtk_container_add(GTK_CONTAINER(middle), deep);
  gtk_container_add(GTK_CONTAINER(outer), shallow);
  gtk_widget_show_all(window);
  ASSERT_TRUE(tests::LoadAndWait(WEBKIT_WEB_VIEW(deep), server.Url("/deep")));
  ASSERT_TRUE(tests::LoadAndWait(WEBKIT_WEB_VIEW(shallow), server.Url("/shallow")));

  const WindowHandle top = platform::HandleOfWidget(window);
  EXPECT_EQ(PageAutomation::FindBrowserWindow(top), platform::HandleOfWidget(deep));
  EXPECT_EQ(PageAutomation::FindBrowserWindow(platform::HandleOfWidget(first)),
            platform::HandleOfWidget(deep));
  EXPECT_EQ(PageAutomation::FindBrowserWindow(platform::HandleOfWidget(deep)), 0u);
  PageAutomation automation;
  ASSERT_TRUE(automation.Attach(std::nullopt, top));
  EXPECT_EQ(automation.GetTitle(), "deep");
  gtk_widget_destroy(window);
}

}  // namespace
}  // namespace automation
