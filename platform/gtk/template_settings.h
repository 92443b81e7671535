// Settings inside window templates: the ${Name} placeholders that address properties may hold.
#pragma once

#include <string>
#include <string_view>

#include "platform/settings.h"

namespace platform {

// The template's XML with every ${GatewayPrefix}, ${StartSite}, ${SiteHost}, ${AuthorSinaPage}
// and ${AuthorTencentPage} inside an "address" property replaced by its value, escaped for XML.
// Other text, and placeholders of unknown names, stay as they are.
std::string ExpandAddressSettings(std::string_view xml, const Settings& settings);

}  // namespace platform
