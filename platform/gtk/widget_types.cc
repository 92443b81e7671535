#include "platform/gtk/widgets.h"

namespace platform {

void RegisterWidgetTypes() {
  g_type_ensure(ZW_TYPE_WINDOW);
  g_type_ensure(ZW_TYPE_GROUP_BOX);
  g_type_ensure(ZW_TYPE_BROWSER_BOX);
  g_type_ensure(ZW_TYPE_LINK_BOX);
}

}  // namespace platform
