#include "service/service_windows.h"

#include <algorithm>

#include "tests/service/service_window_fixture.h"
#include "tests/support/wait.h"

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
