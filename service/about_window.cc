// AboutWindow: the version check that runs when it is created, and the download button.
#include "platform/window_host.h"
#include "service/browser_handoff.h"
#include "service/site_addresses.h"
#include "service/window_templates.h"

namespace service {
namespace {

using platform::TextProperty;
using platform::TruthProperty;

void SetCaption(platform::Window& window, const char* control, const char* utf8) {
  platform::SetProperty(window, control, TextProperty::Caption, platform::TextFromUtf8(utf8));
}

// Two separate fetches: the label shows the first answer, the comparison uses the second, and
// the built-in version compared is the hidden label's text, not a constant of the code. A fetch
// that gives nothing is a failed check, not a newer version: the window says so and offers no
// download.
void AboutWindowCreated(platform::Window& window) {
  const platform::Text address = VersionFileAddress(platform::WindowSettings(window));
  const auto first = platform::HttpGetBytes(address, kVersionFileMostBytes);
  platform::SetProperty(window, "服务器版本", TextProperty::Caption,
                        platform::TextFromUtf8("最新版本：") + platform::BytesToText(first));
  const auto second = platform::HttpGetBytes(address, kVersionFileMostBytes);
  platform::SetProperty(window, "服务器", TextProperty::Caption, platform::BytesToText(second));

  if (first.empty() || second.empty()) {
    SetCaption(window, "服务器版本", "检查更新失败");
    SetCaption(window, "按钮1", "请稍后再试");
    platform::SetProperty(window, "按钮1", TruthProperty::Disabled, true);
    return;
  }
  const bool upToDate = platform::GetProperty(window, "服务器", TextProperty::Caption) ==
                        platform::GetProperty(window, "本地对比", TextProperty::Caption);
  SetCaption(window, "按钮1", upToDate ? "无更新" : "发现更新！请问是否更新？");
  if (upToDate) platform::SetProperty(window, "按钮1", TruthProperty::Disabled, true);
}

// Only reachable while the button is enabled, that is after the versions differed.
void DownloadClicked(platform::Window& window) {
  OpenInBrowserOrShow(DownloadPageAddress(platform::WindowSettings(window)));
}

constexpr platform::HandlerBinding kHandlers[] = {
    {"about_window_created", &AboutWindowCreated},
    {"download_clicked", &DownloadClicked},
};

}  // namespace

extern const platform::WindowTemplate kAboutWindow{
    "AboutWindow", "/zelvanowap/service/about_window.ui", kHandlers};

}  // namespace service
