#include "shell/main_window.h"

#include "service/service_windows.h"
#include "shell/navigation.h"

namespace shell {
namespace {

constexpr platform::HandlerBinding kMainWindowHandlers[] = {
    {"main_window_created", MainWindowCreated},
    {"go_clicked", OnGoClicked},
    {"back_clicked", OnBackClicked},
    {"refresh_clicked", OnRefreshClicked},
    {"forward_clicked", OnForwardClicked},
    {"content_about_to_navigate", OnContentAboutToNavigate},
    {"content_navigation_complete", OnContentNavigationComplete},
    {"share_clicked", service::OpenShareWindow},
    {"notice_clicked", service::OpenNoticeWindow},
    {"update_clicked", service::OpenUpdateWindow},
    {"home_page_clicked", service::OpenHomePage},
    {"about_clicked", service::OpenAboutWindow},
};

}  // namespace

const platform::WindowTemplate kMainWindow{
    .name = "MainWindow",
    .resourcePath = "/zelvanowap/shell/main_window.ui",
    .handlers = kMainWindowHandlers,
};

void MainWindowCreated(platform::Window& window) {
  platform::SetProperty(window, "", platform::TextProperty::Caption,
                        platform::TextFromUtf8("正在载入中...."));
}

platform::Window& LoadMainWindow(const platform::Settings& settings) {
  return platform::LoadWindow(kMainWindow, nullptr, settings);
}

int RunProgram(const platform::Settings& settings) {
  platform::InitWindowHost();
  LoadMainWindow(settings);
  platform::RunMessageLoop();
  return 0;
}

}  // namespace shell
