// ShareWindow: two buttons that hand a share page to the default browser; the window stays open.
#include "platform/window_host.h"
#include "service/browser_handoff.h"
#include "service/site_addresses.h"
#include "service/window_templates.h"

namespace service {
namespace {

void ShareTencentClicked(platform::Window& window) {
  OpenInBrowserOrShow(TencentShareAddress(platform::WindowSettings(window)));
}

void ShareSinaClicked(platform::Window& window) {
  OpenInBrowserOrShow(SinaShareAddress(platform::WindowSettings(window)));
}

constexpr platform::HandlerBinding kHandlers[] = {
    {"share_tencent_clicked", &ShareTencentClicked},
    {"share_sina_clicked", &ShareSinaClicked},
};

}  // namespace

extern const platform::WindowTemplate kShareWindow{
    "ShareWindow", "/zelvanowap/service/share_window.ui", kHandlers};

}  // namespace service
