// Addresses on the maker's web site and on the two microblog share services. Each is a fixed text
// with the settings spliced in where they belong; nothing here is URL-encoded at run time, because
// the services expect these texts exactly, irregularities included.
#pragma once

#include "platform/settings.h"
#include "platform/text.h"

namespace service {

// The version text compared with the built-in version.
platform::Text VersionFileAddress(const platform::Settings& settings);

// The product's download page: its name with the Chinese characters percent-encoded as UTF-8.
platform::Text DownloadPageAddress(const platform::Settings& settings);

// The announcement shown in the notice window.
platform::Text AnnouncementAddress(const platform::Settings& settings);

// The site's home page with the query "?wap", no slash before the question mark.
platform::Text HomePageAddress(const platform::Settings& settings);

// The Sina microblog share page, with an empty application key.
platform::Text SinaShareAddress(const platform::Settings& settings);

// The Tencent microblog share page, with the application key of the settings.
platform::Text TencentShareAddress(const platform::Settings& settings);

}  // namespace service
