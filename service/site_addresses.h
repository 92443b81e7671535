// Addresses on the maker's web site and on the two microblog share services. Each is a fixed text
// with the settings spliced in where they belong; nothing here is URL-encoded at run time, because
// the services expect these texts exactly, irregularities included.
#pragma once

#include <cstddef>

#include "platform/settings.h"
#include "platform/text.h"

namespace service {

// The version text compared with the built-in version.
platform::Text VersionFileAddress(const platform::Settings& settings);

// The most of the version file that is fetched. A version is a few bytes, and its label shows far
// less than this; the rest of a bigger answer would only cost time and memory.
inline constexpr std::size_t kVersionFileMostBytes = 4 * 1024;

// The product's download page: its name with the Chinese characters percent-encoded as UTF-8.
platform::Text DownloadPageAddress(const platform::Settings& settings);

// The announcement shown in the notice window.
platform::Text AnnouncementAddress(const platform::Settings& settings);

// The most of the announcement that is fetched: its box shows about a dozen lines, well under
// 8 KiB even of wide characters, so this leaves room for a long file and bounds a hostile one.
inline constexpr std::size_t kAnnouncementMostBytes = 64 * 1024;

// The site's home page with the query "?wap", no slash before the question mark.
platform::Text HomePageAddress(const platform::Settings& settings);

// The Sina microblog share page, with an empty application key.
platform::Text SinaShareAddress(const platform::Settings& settings);

// The Tencent microblog share page, with the application key of the settings.
platform::Text TencentShareAddress(const platform::Settings& settings);

}  // namespace service
