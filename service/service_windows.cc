#include "service/service_windows.h"

#include "service/browser_handoff.h"
#include "service/site_addresses.h"
#include "service/window_templates.h"

namespace service {
namespace {

platform::Window& OpenOwned(const platform::WindowTemplate& windowTemplate,
                            platform::Window& owner) {
  return platform::LoadWindow(windowTemplate, &owner, platform::WindowSettings(owner));
}

// The caption is set after the check has run, so it is empty while the window is being created;
// on a window that is already open it is the only change.
void OpenAboutWindowCaptioned(platform::Window& owner, const char* captionUtf8) {
  platform::SetProperty(OpenOwned(kAboutWindow, owner), "", platform::TextProperty::Caption,
                        platform::TextFromUtf8(captionUtf8));
}

}  // namespace

void OpenShareWindow(platform::Window& owner) { OpenOwned(kShareWindow, owner); }

void OpenNoticeWindow(platform::Window& owner) { OpenOwned(kNoticeWindow, owner); }

void OpenUpdateWindow(platform::Window& owner) { OpenAboutWindowCaptioned(owner, "更新"); }

void OpenAboutWindow(platform::Window& owner) { OpenAboutWindowCaptioned(owner, "关于"); }

void OpenHomePage(platform::Window& owner) {
  OpenInBrowserOrShow(HomePageAddress(platform::WindowSettings(owner)));
}

}  // namespace service
