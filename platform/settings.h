// The program's built-in settings. Their values are fixed when the program is built (one CMake
// cache variable each); windows take them as a value so that tests can point them elsewhere.
#pragma once

#include "platform/text.h"

namespace platform {

struct Settings {
  Text gatewayHost;
  Text startSite;
  Text siteHost;
  Text sinaShareHost;
  Text tencentShareHost;
  Text sinaUserId;
  Text tencentAccount;
  Text tencentAppKey;
  Text authorSinaPage;
  Text authorTencentPage;
  Text exampleWapAddress;
};

// The values this build was configured with.
const Settings& BuiltInSettings();

// "http://" + gateway host + "/dir/": every WAP address is appended to it unchanged. An empty
// gateway host stands for the embedded gateway, which the entry starts and names before any
// window opens.
Text GatewayPrefix(const Settings& settings);

// "http://" + site host.
Text SiteAddress(const Settings& settings);

}  // namespace platform
