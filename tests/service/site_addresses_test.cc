#include "service/site_addresses.h"

#include <gtest/gtest.h>

namespace service {
namespace {

// Distinct values, so that a setting spliced into the wrong place shows.
platform::Settings DistinctSettings() {
  platform::Settings settings;
  settings.siteHost = "site.test";
  settings.sinaShareHost = "sina.test";
  settings.tencentShareHost = "tencent.test";
  settings.sinaUserId = "4242";
  settings.tencentAccount = "owner";
  settings.tencentAppKey = "987654321";
  return settings;
}

struct AddressCase {
  const char* description;
  platform::Text (*address)(const platform::Settings&);
  const char* expected;
};

class SiteAddressTest : public testing::TestWithParam<AddressCase> {};

TEST_P(SiteAddressTest, IsTheFixedText) {
  EXPECT_EQ(GetParam().address(DistinctSettings()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, SiteAddressTest,
    testing::Values(
        AddressCase{"VersionFile", &VersionFileAddress, "http://site.test/WapBrowser/banben.txt"},
        AddressCase{"DownloadPage", &DownloadPageAddress,
                    "http://site.test/Zelvanowap%E6%B5%8F%E8%A7%88%E5%99%A8"},
        AddressCase{"Announcement", &AnnouncementAddress,
                    "http://site.test/WapBrowser/WapBrowser-Announcement.txt"},
        AddressCase{"HomePage", &HomePageAddress, "http://site.test?wap"},
        AddressCase{
            "SinaShare", &SinaShareAddress,
            "http://sina.test/share/share.php?url=http%3a%2f%2fsite.test?xinlang&appkey=&title="
            "Zelvanowap%E6%B5%8F%E8%A7%88%E5%99%A8%EF%BC%8C%E6%9C%80%E5%A5%BD%E7%9A%84wap%E6%B5%8F"
            "%E8%A7%88%E5%99%A8%E3%80%82%E4%B8%8B%E8%BD%BD%E5%9C%B0%E5%9D%80%EF%BC%9A"
            "&pic=http://site.test/WapBrowser/photo/"
            "Zelvanowap%E6%B5%8F%E8%A7%88%E5%99%A8%E7%95%8C%E9%9D%A21.jpg"
            "&ralateUid=4242&language=zh_cn"},
        AddressCase{
            "TencentShare", &TencentShareAddress,
            "http://tencent.test/index.php?c=share&a=index&url=http%3a%2f%2fsite.test"
            "&appkey=987654321&pic=http://site.test/WapBrowser/photo/"
            "Zelvanowap%E6%B5%8F%E8%A7%88%E5%99%A8%E7%95%8C%E9%9D%A21.jpg&assname=owner&title="
            "Zelvanowap%E6%B5%8F%E8%A7%88%E5%99%A8%EF%BC%8C%E6%9C%80%E5%A5%BD%E7%9A%84wap%E6%B5%8F"
            "%E8%A7%88%E5%99%A8%E3%80%82%E4%B8%8B%E8%BD%BD%E5%9C%B0%E5%9D%80%EF%BC%9A"}),
    [](const auto& info) { return std::string(info.param.description); });

}  // namespace
}  // namespace service
