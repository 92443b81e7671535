#include "tests/service/service_window_fixture.h"

#include <gio/gio.h>

#include "tests/support/wait.h"

namespace service {
namespace {

constexpr platform::WindowTemplate kOwnerWindow{
    "OwnerWindow", "/zelvanowap/tests/service/owner_window.ui", {}};

}  // namespace

tests::Response PlainText(std::string body, unsigned status) {
  return tests::Response{.status = status, .contentType = "text/plain", .body = std::move(body)};
}

std::string UnreachableHost() { return "127.0.0.1:" + std::to_string(tests::ClosedLoopbackPort()); }

ServiceWindowTest::ServiceWindowTest() { settings_.siteHost = server_.host(); }

ServiceWindowTest::~ServiceWindowTest() {
  if (GtkWindow* owner = OwnerWindow()) Close(owner);
  for (const char* name : {"AboutWindow", "NoticeWindow", "ShareWindow"}) {
    EXPECT_TRUE(WaitGone(name)) << name << " outlived its owner";
  }
}

platform::Window& ServiceWindowTest::Owner() {
  if (owner_ == nullptr) owner_ = &platform::LoadWindow(kOwnerWindow, nullptr, settings_);
  return *owner_;
}

GtkWidget* ServiceWindowTest::Control(std::string_view window, std::string_view control) {
  return tests::FindControl(GTK_WIDGET(tests::OpenWindow(window)), control);
}

std::string ServiceWindowTest::ControlText(std::string_view window, std::string_view control) {
  return tests::WidgetText(Control(window, control));
}

bool ServiceWindowTest::Close(GtkWindow* window) {
  const char* name = gtk_buildable_get_name(GTK_BUILDABLE(window));
  const std::string id = name ? name : "";
  gtk_window_close(window);
  return WaitGone(id);
}

bool ServiceWindowTest::WaitGone(std::string_view window) {
  return tests::WaitUntil([&] { return tests::OpenWindows(window).empty(); });
}

}  // namespace service
