// AboutWindow: the version check that runs when it is created, and the download button.
#include "platform/window_host.h"
#include "service/site_addresses.h"
#include "service/window_templates.h"

namespace service {
namespace {

using platform::TextProperty;
using platform::TruthProperty;

// Two separate fetches: the label shows the first answer, the comparison uses the second, and
// the built-in version compared is the hidden label's text, not a constant of the code.
void AboutWindowCreated(platform::Window& window) {
  const platform::Text address = VersionFileAddress(platform::WindowSettings(window));
  const platform::Text shown = platform::BytesToText(platform::HttpGetBytes(address));
  platform::SetProperty(window, "服务器版本", TextProperty::Caption,
                        platform::TextFromUtf8("最新版本：") + shown);
  platform::SetProperty(window, "服务器", TextProperty::Caption,
                        platform::BytesToText(platform::HttpGetBytes(address)));

  const bool upToDate = platform::GetProperty(window, "服务器", TextProperty::Caption) ==
                        platform::GetProperty(window, "本地对比", TextProperty::Caption);
  if (upToDate) {
    platform::SetProperty(window, "按钮1", TextProperty::Caption, platform::TextFromUtf8("无更新"));
    platform::SetProperty(window, "按钮1", TruthProperty::Disabled, true);
  } else {
    platform::SetProperty(window, "按钮1", TextProperty::Caption,
                          platform::TextFromUtf8("发现更新！请问是否更新？"));
  }
}

// Only reachable while the button is enabled, that is after the versions differed.
void DownloadClicked(platform::Window& window) {
  platform::OpenInDefaultBrowser(DownloadPageAddress(platform::WindowSettings(window)));
}

constexpr platform::HandlerBinding kHandlers[] = {
    {"about_window_created", &AboutWindowCreated},
    {"download_clicked", &DownloadClicked},
};

}  // namespace

extern const platform::WindowTemplate kAboutWindow{
    "AboutWindow", "/zelvanowap/service/about_window.ui", kHandlers};

}  // namespace service
