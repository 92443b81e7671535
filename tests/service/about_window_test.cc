#include <chrono>

#include "service/service_windows.h"
#include "tests/service/service_window_fixture.h"
#include "tests/support/wait.h"

namespace service {
namespace {

using namespace std::chrono_literals;

constexpr const char* kUpdateOffered = "发现更新！请问是否更新？";

struct VersionCase {
  const char* description;
  tests::Response versionFile;
  bool upToDate;

  friend void PrintTo(const VersionCase& row, std::ostream* out) { *out << row.description; }
};

class VersionCheckTest : public ServiceWindowTest,
                         public testing::WithParamInterface<VersionCase> {};

TEST_P(VersionCheckTest, ComparesTheFetchedTextWhole) {
  const VersionCase& row = GetParam();
  server_.Route(kVersionPath, row.versionFile);
  OpenUpdateWindow(Owner());

  ASSERT_NE(tests::OpenWindow("AboutWindow"), nullptr);
  EXPECT_STREQ(gtk_window_get_title(tests::OpenWindow("AboutWindow")), "更新");
  EXPECT_EQ(ControlText("AboutWindow", "服务器版本"), "最新版本：" + row.versionFile.body);
  EXPECT_EQ(ControlText("AboutWindow", "服务器"), row.versionFile.body);
  EXPECT_EQ(server_.CountRequests(kVersionPath), 2u) << "the label and the comparison each fetch";
  for (const char* side : {"服务器", "本地对比"}) {
    EXPECT_FALSE(gtk_widget_get_visible(Control("AboutWindow", side))) << side;
  }

  GtkWidget* button = Control("AboutWindow", "按钮1");
  EXPECT_EQ(ControlText("AboutWindow", "按钮1"), row.upToDate ? "无更新" : kUpdateOffered);
  EXPECT_EQ(gtk_widget_is_sensitive(button), !row.upToDate);
  if (!row.upToDate) {
    gtk_button_clicked(GTK_BUTTON(button));
    EXPECT_EQ(browser_.WaitForAddresses(1),
              std::vector<std::string>{"http://" + server_.host() +
                                       "/Zelvanowap%E6%B5%8F%E8%A7%88%E5%99%A8"});
  }
}

INSTANTIATE_TEST_SUITE_P(VersionFiles, VersionCheckTest,
                         testing::Values(VersionCase{"Same", PlainText("V5.2"), true},
                                         VersionCase{"Newer", PlainText("V5.3"), false},
                                         VersionCase{"LowerCase", PlainText("v5.2"), false},
                                         VersionCase{"TrailingBlank", PlainText("V5.2 "), false},
                                         VersionCase{"LineBreak", PlainText("V5.2\r\n"), false},
                                         VersionCase{"ErrorPage",
                                                     PlainText("<h1>Not found</h1>", 404), false}),
                         [](const auto& info) { return std::string(info.param.description); });

TEST_F(ServiceWindowTest, ZeroByteEndsTheVersion) {
  server_.Route(kVersionPath, PlainText(std::string("V5.2\0junk", 9)));
  OpenAboutWindow(Owner());
  EXPECT_EQ(ControlText("AboutWindow", "服务器版本"), "最新版本：V5.2");
  EXPECT_EQ(ControlText("AboutWindow", "按钮1"), "无更新");
}

TEST_F(ServiceWindowTest, LabelShowsTheFirstAnswerComparisonUsesTheSecond) {
  server_.RouteInTurn(kVersionPath, {PlainText("V5.3"), PlainText("V5.2")});
  OpenAboutWindow(Owner());
  EXPECT_EQ(ControlText("AboutWindow", "服务器版本"), "最新版本：V5.3");
  EXPECT_EQ(ControlText("AboutWindow", "按钮1"), "无更新");

  ASSERT_TRUE(Close(tests::OpenWindow("AboutWindow")));
  server_.RouteInTurn(kVersionPath, {PlainText("V5.2"), PlainText("V5.3")});
  OpenAboutWindow(Owner());
  EXPECT_EQ(ControlText("AboutWindow", "服务器版本"), "最新版本：V5.2");
  EXPECT_EQ(ControlText("AboutWindow", "按钮1"), kUpdateOffered);
}

// A check that got no version says so and offers nothing: an empty text is no newer version.
void ExpectFailedCheck() {
  EXPECT_EQ(tests::WidgetText(
                tests::FindControl(GTK_WIDGET(tests::OpenWindow("AboutWindow")), "服务器版本")),
            "检查更新失败");
  GtkWidget* button = tests::FindControl(GTK_WIDGET(tests::OpenWindow("AboutWindow")), "按钮1");
  ASSERT_NE(button, nullptr);
  EXPECT_NE(tests::WidgetText(button), kUpdateOffered);
  EXPECT_FALSE(gtk_widget_is_sensitive(button));
}

TEST_F(ServiceWindowTest, UnreachableSiteIsAFailedCheck) {
  settings_.siteHost = UnreachableHost();
  OpenAboutWindow(Owner());
  ExpectFailedCheck();
}

TEST_F(ServiceWindowTest, EitherFetchGivingNothingIsAFailedCheck) {
  const std::vector<std::vector<tests::Response>> turns = {
      {PlainText("")},
      {PlainText(""), PlainText("V5.2")},
      {PlainText("V5.3"), PlainText("")},
  };
  for (const auto& answers : turns) {
    server_.RouteInTurn(kVersionPath, answers);
    OpenUpdateWindow(Owner());
    ExpectFailedCheck();
    ASSERT_TRUE(Close(tests::OpenWindow("AboutWindow")));
  }
}

TEST_F(ServiceWindowTest, SiteThatNeverAnswersIsGivenUpOn) {
  tests::Response hang;
  hang.neverAnswer = true;
  server_.Route(kVersionPath, hang);
  OpenAboutWindow(Owner());
  // Each of the two fetches is bounded by the host; a hung site must not hang the program.
  ExpectFailedCheck();
  EXPECT_EQ(server_.CountRequests(kVersionPath), 2u);
}

TEST_F(ServiceWindowTest, HugeOneLineVersionIsShownAsFarAsTheLabelAllows) {
  const std::string huge(5 * 1024 * 1024, '9');
  server_.Route(kVersionPath, PlainText("V" + huge));
  OpenUpdateWindow(Owner());
  const std::string shown = ControlText("AboutWindow", "服务器版本");
  EXPECT_EQ(shown.rfind("最新版本：V999", 0), 0u) << shown.substr(0, 40);
  EXPECT_LT(shown.size(), 4096u);
  EXPECT_EQ(ControlText("AboutWindow", "按钮1"), kUpdateOffered);
}

// Where the text of a label or link box starts and ends across, in the window's coordinates.
std::pair<int, int> TextSpan(GtkWidget* label) {
  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(gtk_label_get_layout(GTK_LABEL(label)), &ink, &logical);
  int x = 0, y = 0;
  gtk_label_get_layout_offsets(GTK_LABEL(label), &x, &y);
  // The offsets are in the coordinates of the label's GdkWindow, which is its parent's.
  GtkAllocation allocation;
  gtk_widget_get_allocation(label, &allocation);
  int left = 0, top = 0;
  gtk_widget_translate_coordinates(label, gtk_widget_get_toplevel(label),
                                   x + logical.x - allocation.x, 0, &left, &top);
  return {left, left + logical.width};
}

TEST_F(ServiceWindowTest, LinksStartRightOfTheirCaptions) {
  settings_.authorSinaPage = "http://weibo.example/zelvanowap-author-page";
  settings_.authorTencentPage = "http://t.example/zelvanowap-author-page";
  server_.Route(kVersionPath, PlainText("V5.2"));
  OpenAboutWindow(Owner());
  GtkWindow* about = tests::OpenWindow("AboutWindow");
  ASSERT_NE(about, nullptr);
  ASSERT_TRUE(tests::WaitUntil([about] { return gtk_widget_get_mapped(GTK_WIDGET(about)); }));
  tests::Pump(50ms);
  const std::pair<const char*, const char*> rows[] = {
      {"标签3", "超级链接框1"}, {"标签4", "超级链接框2"}, {"标签4", "超级链接框3"}};
  for (const auto& [caption, link] : rows) {
    const auto [captionLeft, captionRight] = TextSpan(Control("AboutWindow", caption));
    const auto [linkLeft, linkRight] = TextSpan(Control("AboutWindow", link));
    EXPECT_LE(captionRight, linkLeft) << caption << " and " << link;
    GtkAllocation box;
    gtk_widget_get_allocation(Control("AboutWindow", caption), &box);
    EXPECT_LE(captionRight - captionLeft, box.width) << caption << " fits its box";
  }
}

TEST_F(ServiceWindowTest, SecondButtonOnlyChangesTheCaption) {
  server_.Route(kVersionPath, PlainText("V5.3"));
  OpenUpdateWindow(Owner());
  GtkWindow* opened = tests::OpenWindow("AboutWindow");
  ASSERT_NE(opened, nullptr);
  EXPECT_STREQ(gtk_window_get_title(opened), "更新");

  OpenAboutWindow(Owner());
  EXPECT_EQ(tests::OpenWindows("AboutWindow"), std::vector<GtkWindow*>{opened});
  EXPECT_STREQ(gtk_window_get_title(opened), "关于");
  EXPECT_EQ(server_.CountRequests(kVersionPath), 2u);
  EXPECT_EQ(ControlText("AboutWindow", "按钮1"), kUpdateOffered);
}

TEST_F(ServiceWindowTest, ReopeningAfterCloseChecksAgain) {
  server_.Route(kVersionPath, PlainText("V5.3"));
  OpenAboutWindow(Owner());
  ASSERT_TRUE(Close(tests::OpenWindow("AboutWindow")));

  server_.Route(kVersionPath, PlainText("V5.2"));
  OpenUpdateWindow(Owner());
  EXPECT_EQ(server_.CountRequests(kVersionPath), 4u);
  EXPECT_STREQ(gtk_window_get_title(tests::OpenWindow("AboutWindow")), "更新");
  EXPECT_EQ(ControlText("AboutWindow", "按钮1"), "无更新");
}

TEST_F(ServiceWindowTest, LinkBoxesShowAndOpenTheirAddresses) {
  settings_.authorSinaPage = "http://sina.test/author";
  settings_.authorTencentPage = "http://tencent.test/author";
  server_.Route(kVersionPath, PlainText("V5.2"));
  OpenAboutWindow(Owner());
  const std::pair<const char*, std::string> links[] = {
      {"超级链接框1", "http://" + server_.host()},
      {"超级链接框2", "http://sina.test/author"},
      {"超级链接框3", "http://tencent.test/author"},
  };
  std::vector<std::string> opened;
  for (const auto& [link, address] : links) {
    GtkWidget* box = Control("AboutWindow", link);
    ASSERT_NE(box, nullptr) << link;
    EXPECT_EQ(ControlText("AboutWindow", link), address) << link;
    gboolean handled = FALSE;
    g_signal_emit_by_name(box, "activate-link", address.c_str(), &handled);
    opened.push_back(address);
    EXPECT_EQ(browser_.WaitForAddresses(opened.size()), opened) << link;
  }
}

}  // namespace
}  // namespace service
