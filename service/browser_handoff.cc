#include "service/browser_handoff.h"

#include "platform/window_host.h"

namespace service {

void OpenInBrowserOrShow(const platform::Text& address) {
  if (platform::OpenInDefaultBrowser(address)) return;
  platform::ShowMessageBox(
      platform::TextFromUtf8("没有可用的默认浏览器，请复制以下地址到浏览器中打开：\n") + address,
      platform::TextFromUtf8("提示"));
}

}  // namespace service
