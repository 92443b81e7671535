// The main window's navigation: going to a typed address through the gateway, the in-page back,
// refresh and forward steps, and the caption that follows 正文内容's navigations.
#pragma once

#include "platform/window_host.h"

namespace shell {

// 进入 clicked: sends 正文内容 to the gateway prefix followed by the typed address, or shows the
// empty-address message when nothing is typed.
void OnGoClicked(platform::Window& window);

// 后退按钮, 刷新按钮, 前进按钮 clicked: click the gateway page's own link for the step; nothing
// happens on a page without it.
void OnBackClicked(platform::Window& window);
void OnRefreshClicked(platform::Window& window);
void OnForwardClicked(platform::Window& window);

// 正文内容 about to navigate: the loading caption.
void OnContentAboutToNavigate(platform::Window& window);
// 正文内容 navigation complete: the shown page's title as the caption.
void OnContentNavigationComplete(platform::Window& window);

}  // namespace shell
