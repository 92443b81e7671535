#include "platform/late_bound/input_hold.h"

#include <gtk/gtk.h>

#include <deque>

namespace platform::detail {
namespace {

int holdDepth = 0;
std::deque<GdkEvent*> heldEvents;

bool IsInput(const GdkEvent* event) {
  switch (event->type) {
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE:
    case GDK_BUTTON_PRESS:
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
    case GDK_MOTION_NOTIFY:
    case GDK_SCROLL:
    case GDK_TOUCH_BEGIN:
    case GDK_TOUCH_UPDATE:
    case GDK_TOUCH_END:
    case GDK_TOUCH_CANCEL:
      return true;
    default:
      return false;
  }
}

void FilterEvent(GdkEvent* event, gpointer) {
  if (holdDepth > 0 && IsInput(event)) {
    heldEvents.push_back(gdk_event_copy(event));
    return;
  }
  gtk_main_do_event(event);
}

}  // namespace

InputHold::InputHold() {
  static const bool installed = [] {
    gdk_event_handler_set(FilterEvent, nullptr, nullptr);
    return true;
  }();
  (void)installed;
  ++holdDepth;
}

InputHold::~InputHold() {
  if (--holdDepth > 0) return;
  while (!heldEvents.empty()) {
    GdkEvent* event = heldEvents.front();
    heldEvents.pop_front();
    gdk_event_put(event);
    gdk_event_free(event);
  }
}

}  // namespace platform::detail
