#include "service/service_windows.h"
#include "tests/service/service_window_fixture.h"

namespace service {
namespace {

struct AnnouncementCase {
  const char* description;
  std::string servedGbk;
  const char* shownUtf8;

  friend void PrintTo(const AnnouncementCase& row, std::ostream* out) { *out << row.description; }
};

class AnnouncementTest : public ServiceWindowTest,
                         public testing::WithParamInterface<AnnouncementCase> {};

TEST_P(AnnouncementTest, ShowsTheFileAsItStands) {
  server_.Route(kAnnouncementPath, PlainText(GetParam().servedGbk));
  OpenNoticeWindow(Owner());
  ASSERT_NE(tests::OpenWindow("NoticeWindow"), nullptr);
  EXPECT_EQ(ControlText("NoticeWindow", "编辑框1"), GetParam().shownUtf8);
}

INSTANTIATE_TEST_SUITE_P(
    Files, AnnouncementTest,
    testing::Values(
        // 公告 / 第一行：欢迎使用 / 第二行 / 末行, in GBK bytes.
        AnnouncementCase{"LineBreaksKept",
                         "\xB9\xAB\xB8\xE6\r\n\xB5\xDA\xD2\xBB\xD0\xD0\xA3\xBA\xBB\xB6\xD3\xAD\xCA"
                         "\xB9\xD3\xC3\n\n\xB5\xDA\xB6\xFE\xD0\xD0 V5.3\r\n\xC4\xA9\xD0\xD0",
                         "公告\r\n第一行：欢迎使用\n\n第二行 V5.3\r\n末行"},
        // 前半 NUL 后半
        AnnouncementCase{"CutAtZeroByte", std::string("\xC7\xB0\xB0\xEB\0\xBA\xF3\xB0\xEB", 9),
                         "前半"},
        AnnouncementCase{"Markup", "<b>&amp;</b>", "<b>&amp;</b>"},
        AnnouncementCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.description); });

// A huge announcement is shown as far as the box allows; the rest never reaches it.
TEST_F(ServiceWindowTest, HugeAnnouncementIsShownAsFarAsTheBoxAllows) {
  const std::pair<const char*, std::string> files[] = {
      {"one_line", std::string(5 * 1024 * 1024, 'a')},
      {"many_lines",
       [] {
         std::string lines;
         for (int i = 0; lines.size() < 5 * 1024 * 1024; ++i) lines += std::to_string(i) + "\n";
         return lines;
       }()},
  };
  for (const auto& [description, file] : files) {
    server_.Route(kAnnouncementPath, PlainText(file));
    OpenNoticeWindow(Owner());
    const std::string shown = ControlText("NoticeWindow", "编辑框1");
    EXPECT_GT(shown.size(), 1000u) << description;
    EXPECT_LT(shown.size(), 64u * 1024) << description;
    EXPECT_EQ(file.compare(0, shown.size(), shown), 0) << description << ": the start of the file";
    ASSERT_TRUE(Close(tests::OpenWindow("NoticeWindow")));
  }
}

TEST_F(ServiceWindowTest, AnnouncementBoxIsDisabled) {
  server_.Route(kAnnouncementPath, PlainText("text"));
  OpenNoticeWindow(Owner());
  GtkWidget* box = Control("NoticeWindow", "编辑框1");
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(gtk_widget_is_sensitive(box));
  EXPECT_STREQ(gtk_window_get_title(tests::OpenWindow("NoticeWindow")), "公告");
}

TEST_F(ServiceWindowTest, AnnouncementEmptyWhenSiteIsDown) {
  settings_.siteHost = UnreachableHost();
  OpenNoticeWindow(Owner());
  ASSERT_NE(tests::OpenWindow("NoticeWindow"), nullptr);
  EXPECT_EQ(ControlText("NoticeWindow", "编辑框1"), "");
}

TEST_F(ServiceWindowTest, AnnouncementFetchedOncePerOpening) {
  server_.Route(kAnnouncementPath, PlainText("first"));
  OpenNoticeWindow(Owner());
  server_.Route(kAnnouncementPath, PlainText("second"));
  OpenNoticeWindow(Owner());
  EXPECT_EQ(tests::OpenWindows("NoticeWindow").size(), 1u);
  EXPECT_EQ(server_.CountRequests(kAnnouncementPath), 1u);
  EXPECT_EQ(ControlText("NoticeWindow", "编辑框1"), "first");

  ASSERT_TRUE(Close(tests::OpenWindow("NoticeWindow")));
  OpenNoticeWindow(Owner());
  EXPECT_EQ(server_.CountRequests(kAnnouncementPath), 2u);
  EXPECT_EQ(ControlText("NoticeWindow", "编辑框1"), "second");
}

}  // namespace
}  // namespace service
