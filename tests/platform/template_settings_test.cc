#include "platform/gtk/template_settings.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

struct ExpansionCase {
  const char* description;
  std::string xml;
  std::string expanded;
};

class TemplateSettingsTest : public testing::TestWithParam<ExpansionCase> {};

TEST_P(TemplateSettingsTest, ExpandsAddressesOnly) {
  Settings settings = BuiltInSettings();
  settings.gatewayHost = "gw.test";
  settings.startSite = "wap.test/a?b=1&c=2";
  settings.siteHost = "site.test";
  EXPECT_EQ(ExpandAddressSettings(GetParam().xml, settings), GetParam().expanded);
}

INSTANTIATE_TEST_SUITE_P(
    Templates, TemplateSettingsTest,
    testing::Values(
        ExpansionCase{
            "gateway_and_start_site",
            R"(<property name="address">${GatewayPrefix}${StartSite}</property>)",
            R"(<property name="address">http://gw.test/dir/wap.test/a?b=1&amp;c=2</property>)"},
        ExpansionCase{"inside_text",
                      R"(<property name="address">http://${SiteHost}/wap_tongji.html</property>)",
                      R"(<property name="address">http://site.test/wap_tongji.html</property>)"},
        ExpansionCase{"other_properties_untouched",
                      R"(<property name="label">${SiteHost}</property>)",
                      R"(<property name="label">${SiteHost}</property>)"},
        ExpansionCase{"unknown_name_kept",
                      R"(<property name="address">${Nothing}/${SiteHost}</property>)",
                      R"(<property name="address">${Nothing}/site.test</property>)"},
        ExpansionCase{"empty_property",
                      R"(<property name="address"/><property name="label">${SiteHost}</property>)",
                      R"(<property name="address"/><property name="label">${SiteHost}</property>)"},
        ExpansionCase{"unclosed_placeholder", R"(<property name="address">${SiteHost</property>)",
                      R"(<property name="address">${SiteHost</property>)"}),
    [](const auto& info) { return std::string(info.param.description); });

}  // namespace
}  // namespace platform
