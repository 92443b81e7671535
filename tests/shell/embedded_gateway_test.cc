// The program's own gateway: a main window on settings that name no gateway starts it and shows
// the demo site through it, with no network, and the user walks the demo as on any WAP site.
#include "shell/embedded_gateway.h"

#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <string>
#include <vector>

#include "automation/page_automation.h"
#include "gateway/conversion.h"
#include "platform/native_windows.h"
#include "shell/main_window.h"
#include "tests/support/wait.h"

namespace shell {
namespace {

using namespace std::chrono_literals;

constexpr char kLoading[] = "载入中..... - Zelvanowap浏览器";
constexpr char kHome[] = "Zelvanowap 演示 - Zelvanowap浏览器";
constexpr char kLinks[] = "链接与锚点 - Zelvanowap浏览器";

TEST(EmbeddedGatewayTest, AConfiguredGatewayIsUsedAndNothingStarts) {
  platform::Settings settings = platform::BuiltInSettings();
  settings.gatewayHost = "gateway.example:8080";
  const EmbeddedGateway gateway(settings);
  EXPECT_EQ(settings.gatewayHost, "gateway.example:8080");
}

class FreshStartTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(settings_.gatewayHost.starts_with("127.0.0.1:"))
        << "no embedded gateway: " << settings_.gatewayHost;
    window_ = &LoadMainWindow(settings_);
    top_ = platform::WidgetOfHandle(platform::GetControlHandle(*window_, {}));
    ASSERT_NE(top_, nullptr);
    g_signal_connect(top_, "notify::title",
                     G_CALLBACK(+[](GObject* object, GParamSpec*, gpointer captions) {
                       static_cast<std::vector<std::string>*>(captions)->push_back(
                           gtk_window_get_title(GTK_WINDOW(object)));
                     }),
                     &captions_);
  }
  void TearDown() override {
    if (top_ != nullptr) gtk_widget_destroy(top_);
    tests::Pump(50ms);
  }

  static platform::Settings FreshSettings() {
    platform::Settings settings = platform::BuiltInSettings();
    settings.gatewayHost.clear();
    settings.startSite = std::string(gateway::kDemoHost);
    return settings;
  }

  // Waits until the caption has settled on `caption` since the step that `from` counted up to.
  bool WaitForCaption(const std::string& caption, std::size_t from = 0) {
    return tests::WaitUntil([&] { return captions_.size() > from && captions_.back() == caption; },
                            15s);
  }

  void Click(std::string_view button) {
    gtk_button_clicked(
        GTK_BUTTON(platform::WidgetOfHandle(platform::GetControlHandle(*window_, button))));
  }

  platform::Settings settings_ = FreshSettings();
  const EmbeddedGateway gateway_{settings_};
  platform::Window* window_ = nullptr;
  GtkWidget* top_ = nullptr;
  std::vector<std::string> captions_;
};

TEST_F(FreshStartTest, ShowsTheDemoAndItsLinksBackRefreshAndForwardWork) {
  ASSERT_TRUE(WaitForCaption(kHome));

  std::size_t step = captions_.size();
  {
    automation::PageAutomation page;
    page.Attach(std::nullopt, platform::GetControlHandle(*window_, "正文内容"));
    const std::int32_t link = page.FindLinkIndex(platform::TextFromUtf8("链接与锚点"));
    ASSERT_GT(link, 0);
    page.ClickLink(link);
  }
  ASSERT_TRUE(WaitForCaption(kLinks, step));

  step = captions_.size();
  Click("后退按钮");
  ASSERT_TRUE(WaitForCaption(kHome, step));

  step = captions_.size();
  Click("前进按钮");
  ASSERT_TRUE(WaitForCaption(kLinks, step));

  step = captions_.size();
  Click("刷新按钮");
  ASSERT_TRUE(WaitForCaption(kLinks, step));
  // A reload is a navigation of its own: the caption went through the loading text again.
  const std::vector<std::string> reload(captions_.begin() + static_cast<long>(step),
                                        captions_.end());
  EXPECT_NE(std::find(reload.begin(), reload.end(), kLoading), reload.end());
}

// Another browser on the machine that finds the port (here a plain HTTP client without the
// program's cookie) is turned away, so it never reaches the user's sites with the user's session.
TEST_F(FreshStartTest, ServesOnlyTheProgramsOwnViews) {
  ASSERT_TRUE(WaitForCaption(kHome));
  SoupSession* session = soup_session_new_with_options("timeout", 10, nullptr);
  const std::string url = "http://" + settings_.gatewayHost + "/dir/" + settings_.startSite;
  SoupMessage* message = soup_message_new("GET", url.c_str());
  GBytes* body = soup_session_send_and_read(session, message, nullptr, nullptr);
  EXPECT_EQ(soup_message_get_status(message), SOUP_STATUS_FORBIDDEN);
  ASSERT_NE(body, nullptr);
  const std::string page(static_cast<const char*>(g_bytes_get_data(body, nullptr)),
                         g_bytes_get_size(body));
  EXPECT_NE(page.find("拒绝服务"), std::string::npos);
  EXPECT_EQ(page.find("Zelvanowap 演示"), std::string::npos);
  g_bytes_unref(body);
  g_object_unref(message);
  g_object_unref(session);
}

}  // namespace
}  // namespace shell
