#include "service/site_addresses.h"

namespace service {
namespace {

using platform::Settings;
using platform::SiteAddress;
using platform::Text;

// "Zelvanowap浏览器", the product's page name.
constexpr const char* kProductName = "Zelvanowap%E6%B5%8F%E8%A7%88%E5%99%A8";

// "Zelvanowap浏览器，最好的wap浏览器。下载地址：", the recommendation sent with a share.
constexpr const char* kShareTitle =
    "Zelvanowap%E6%B5%8F%E8%A7%88%E5%99%A8%EF%BC%8C%E6%9C%80%E5%A5%BD%E7%9A%84wap%E6%B5%8F%E8%A7%88"
    "%E5%99%A8%E3%80%82%E4%B8%8B%E8%BD%BD%E5%9C%B0%E5%9D%80%EF%BC%9A";

// "Zelvanowap浏览器界面1.jpg", the screenshot sent with a share.
constexpr const char* kSharePicture =
    "Zelvanowap%E6%B5%8F%E8%A7%88%E5%99%A8%E7%95%8C%E9%9D%A21.jpg";

// The shared link encodes only its "://", in lower-case hexadecimal.
Text SharedLink(const Settings& settings) { return "http%3a%2f%2f" + settings.siteHost; }

Text SharePicture(const Settings& settings) {
  return SiteAddress(settings) + "/WapBrowser/photo/" + kSharePicture;
}

}  // namespace

Text VersionFileAddress(const Settings& settings) {
  return SiteAddress(settings) + "/WapBrowser/banben.txt";
}

Text DownloadPageAddress(const Settings& settings) {
  return SiteAddress(settings) + "/" + kProductName;
}

Text AnnouncementAddress(const Settings& settings) {
  return SiteAddress(settings) + "/WapBrowser/WapBrowser-Announcement.txt";
}

Text HomePageAddress(const Settings& settings) { return SiteAddress(settings) + "?wap"; }

Text SinaShareAddress(const Settings& settings) {
  return "http://" + settings.sinaShareHost + "/share/share.php?url=" + SharedLink(settings) +
         "?xinlang&appkey=&title=" + kShareTitle + "&pic=" + SharePicture(settings) +
         "&ralateUid=" + settings.sinaUserId + "&language=zh_cn";
}

Text TencentShareAddress(const Settings& settings) {
  return "http://" + settings.tencentShareHost +
         "/index.php?c=share&a=index&url=" + SharedLink(settings) +
         "&appkey=" + settings.tencentAppKey + "&pic=" + SharePicture(settings) +
         "&assname=" + settings.tencentAccount + "&title=" + kShareTitle;
}

}  // namespace service
