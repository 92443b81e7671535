#include "platform/text.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

struct RoundTrip {
  const char* description;
  std::string utf8;
};

class TextRoundTripTest : public testing::TestWithParam<RoundTrip> {};

TEST_P(TextRoundTripTest, Utf8SurvivesGbk) {
  EXPECT_EQ(TextToUtf8(TextFromUtf8(GetParam().utf8)), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(Texts, TextRoundTripTest,
                         testing::Values(RoundTrip{"ascii", "V5.2 \r\n"},
                                         RoundTrip{"chinese", "载入中..... - Zelvanowap浏览器"},
                                         RoundTrip{"emoji outside gbk", "a\xF0\x9F\x98\x80z"},
                                         RoundTrip{"line separator", "a\xE2\x80\xA8z"},
                                         RoundTrip{"empty", ""}),
                         [](const auto& info) {
                           std::string name = info.param.description;
                           for (char& c : name)
                             c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

TEST(TextTest, ChineseIsGbkBytes) {
  // "中" is D6 D0 in GBK.
  EXPECT_EQ(TextFromUtf8("中"), "\xD6\xD0");
  EXPECT_EQ(TextToUtf8("\xD6\xD0"), "中");
}

TEST(TextTest, BadBytesKeepTheRest) {
  // 0xFF is no GBK lead byte; a lone lead byte at the end is truncated.
  EXPECT_EQ(TextToUtf8("a\xFF"
                       "b\xD6\xD0\xD6"),
            "a\xEF\xBF\xBD"
            "b中\xEF\xBF\xBD");
  EXPECT_EQ(TextFromUtf8("a\xC3(b中"), "a?(b\xD6\xD0");
}

}  // namespace
}  // namespace platform
