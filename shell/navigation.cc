#include "shell/navigation.h"

#include <optional>
#include <string_view>

#include "automation/page_automation.h"

namespace shell {
namespace {

using platform::TextFromUtf8;
using platform::TextProperty;

constexpr std::string_view kAddressBar = "地址栏";
constexpr std::string_view kContent = "正文内容";
constexpr std::string_view kLoadingCaption = "载入中..... - Zelvanowap浏览器";
constexpr std::string_view kCaptionSuffix = " - Zelvanowap浏览器";

// A fresh object attached to the page 正文内容 shows now; it lives only as long as the handler.
automation::PageAutomation AttachToContent(platform::Window& window) {
  automation::PageAutomation page;
  page.Attach(std::nullopt, platform::GetControlHandle(window, kContent));
  return page;
}

// The gateway puts its own back, reload and forward links into its pages; the engine's history
// is never used, so a page without the link does nothing.
void ClickGatewayLink(platform::Window& window, std::string_view href) {
  automation::PageAutomation page = AttachToContent(window);
  page.ClickLink(page.FindLinkIndex(platform::Text(href)));
}

// A title may hold a zero byte or control characters; the caption shows each as a blank. GBK's
// multi-byte characters never use these bytes, so they are replaced one by one.
platform::Text Printable(platform::Text text) {
  for (char& byte : text) {
    if (static_cast<unsigned char>(byte) < 0x20 || byte == 0x7f) byte = ' ';
  }
  return text;
}

}  // namespace

void OnGoClicked(platform::Window& window) {
  const platform::Text address = GetProperty(window, kAddressBar, TextProperty::EditText);
  const platform::Settings& settings = platform::WindowSettings(window);
  if (address.empty()) {
    platform::ShowMessageBox(TextFromUtf8("请输入wap网址，如：") + settings.exampleWapAddress,
                             TextFromUtf8("错误"));
    return;
  }
  SetProperty(window, kContent, TextProperty::Address, platform::GatewayPrefix(settings) + address);
}

void OnBackClicked(platform::Window& window) {
  ClickGatewayLink(window, "javascript:history.go(-1);");
}
void OnRefreshClicked(platform::Window& window) {
  ClickGatewayLink(window, "javascript:location.reload();");
}
void OnForwardClicked(platform::Window& window) {
  ClickGatewayLink(window, "javascript:history.go(1);");
}

void OnContentAboutToNavigate(platform::Window& window) {
  SetProperty(window, {}, TextProperty::Caption, TextFromUtf8(kLoadingCaption));
}

void OnContentNavigationComplete(platform::Window& window) {
  const platform::Text title = Printable(AttachToContent(window).GetTitle());
  SetProperty(window, {}, TextProperty::Caption, title + TextFromUtf8(kCaptionSuffix));
}

}  // namespace shell
