// The templates of the service windows. Each is defined beside its handlers; the openers in
// service_windows.cc load them.
#pragma once

#include "platform/window_host.h"

namespace service {

extern const platform::WindowTemplate kAboutWindow;
extern const platform::WindowTemplate kNoticeWindow;
extern const platform::WindowTemplate kShareWindow;

}  // namespace service
