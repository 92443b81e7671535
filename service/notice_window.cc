// NoticeWindow: filled from the announcement file once, when it is created.
#include "platform/window_host.h"
#include "service/site_addresses.h"
#include "service/window_templates.h"

namespace service {
namespace {

// The file's bytes up to the first zero byte, shown as they are, line breaks included; a failed
// fetch leaves the box empty.
void NoticeWindowCreated(platform::Window& window) {
  const auto bytes = platform::HttpGetBytes(AnnouncementAddress(platform::WindowSettings(window)),
                                            kAnnouncementMostBytes);
  platform::SetProperty(window, "编辑框1", platform::TextProperty::EditText,
                        platform::BytesToText(bytes));
}

constexpr platform::HandlerBinding kHandlers[] = {
    {"notice_window_created", &NoticeWindowCreated},
};

}  // namespace

extern const platform::WindowTemplate kNoticeWindow{
    "NoticeWindow", "/zelvanowap/service/notice_window.ui", kHandlers};

}  // namespace service
