// Service windows opened from a plain owner window, with the maker's site played by a loopback
// server on its own thread (the windows' fetches block the window thread) and a recording default
// browser.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <string_view>

#include "platform/settings.h"
#include "platform/window_host.h"
#include "tests/support/default_browser.h"
#include "tests/support/loopback_server.h"
#include "tests/support/widgets.h"

namespace service {

inline constexpr const char* kVersionPath = "/WapBrowser/banben.txt";
inline constexpr const char* kAnnouncementPath = "/WapBrowser/WapBrowser-Announcement.txt";

// A plain-text body as the site serves its files.
tests::Response PlainText(std::string body, unsigned status = 200);

// A "host:port" where nothing listens.
std::string UnreachableHost();

class ServiceWindowTest : public testing::Test {
 protected:
  ServiceWindowTest();
  ~ServiceWindowTest() override;

  // Loads the owner with the settings as they stand; call after changing them.
  platform::Window& Owner();

  GtkWindow* OwnerWindow() { return tests::OpenWindow("OwnerWindow"); }

  // The control of the one open window `window`, or null.
  static GtkWidget* Control(std::string_view window, std::string_view control);
  static std::string ControlText(std::string_view window, std::string_view control);

  // Closes the window as its close box does and waits until it is gone.
  static bool Close(GtkWindow* window);
  static bool WaitGone(std::string_view window);

  tests::LoopbackServer server_{tests::LoopbackServer::Threading::OwnThread};
  tests::DefaultBrowser browser_;
  platform::Settings settings_ = platform::BuiltInSettings();

 private:
  platform::Window* owner_ = nullptr;
};

}  // namespace service
