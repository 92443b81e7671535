// The service commands of the main window: each takes the main window, which owns the windows it
// opens and whose settings they use. A service window exists at most once; opening one that is
// open brings it to the front without creating (and fetching) it again.
#pragma once

#include "platform/window_host.h"

namespace service {

// ShareWindow.
void OpenShareWindow(platform::Window& owner);

// NoticeWindow; a new one fetches the announcement.
void OpenNoticeWindow(platform::Window& owner);

// AboutWindow captioned "更新"; a new one checks the version.
void OpenUpdateWindow(platform::Window& owner);

// AboutWindow captioned "关于"; a new one checks the version.
void OpenAboutWindow(platform::Window& owner);

// The site's home page in the default browser.
void OpenHomePage(platform::Window& owner);

}  // namespace service
