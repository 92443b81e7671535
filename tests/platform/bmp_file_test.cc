// BMP files written from pixel rows, checked byte by byte.
#include "platform/bmp_file.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

std::uint32_t Word(const std::vector<std::uint8_t>& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes.at(at + i);
  return value;
}

TEST(BmpFileTest, TwentyFourBitRowsGoBottomUpInBlueGreenRedPaddedToFourBytes) {
  // Two rows of one pixel each, red over green, each row two bytes longer than its pixels.
  const std::uint8_t pixels[] = {255, 0, 0, 9, 9, 0, 255, 0, 9, 9};
  const std::vector<std::uint8_t> bmp =
      EncodeBmp({.width = 1, .height = 2, .channels = 3, .rowStride = 5, .pixels = pixels});
  const std::vector<std::uint8_t> expected = {
      'B', 'M', 62,  0, 0, 0, 0, 0, 0,    0,    54, 0, 0,    0,  // file header
      40,  0,   0,   0, 1, 0, 0, 0, 2,    0,    0,  0, 1,    0,
      24,  0,  // size, width, height, planes, bits
      0,   0,   0,   0, 8, 0, 0, 0, 0x13, 0x0B, 0,  0, 0x13, 0x0B,
      0,   0,                        // uncompressed, image size, dpi
      0,   0,   0,   0, 0, 0, 0, 0,  // no colour table
      0,   255, 0,   0,              // green, the bottom row, first
      0,   0,   255, 0,              // then red
  };
  EXPECT_EQ(bmp, expected);
}

TEST(BmpFileTest, ThirtyTwoBitRowsKeepTheirAlphaAndNeedNoPadding) {
  const std::uint8_t pixels[] = {1, 2, 3, 4, 5, 6, 7, 8};
  const std::vector<std::uint8_t> bmp =
      EncodeBmp({.width = 2, .height = 1, .channels = 4, .rowStride = 8, .pixels = pixels});
  ASSERT_EQ(bmp.size(), 54u + 8u);
  EXPECT_EQ(Word(bmp, 2, 4), bmp.size());
  EXPECT_EQ(Word(bmp, 28, 2), 32u);
  EXPECT_EQ(std::vector<std::uint8_t>(bmp.begin() + 54, bmp.end()),
            (std::vector<std::uint8_t>{3, 2, 1, 4, 7, 6, 5, 8}));
}

TEST(BmpFileTest, RowLengthsAreMultiplesOfFour) {
  for (int width : {1, 2, 3, 4, 5}) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * 3 * 3);
    const auto bmp = EncodeBmp(
        {.width = width, .height = 3, .channels = 3, .rowStride = width * 3, .pixels = pixels});
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    EXPECT_EQ(bmp.size(), 54 + rowBytes * 3) << "width " << width;
    EXPECT_EQ(Word(bmp, 34, 4), rowBytes * 3) << "width " << width;
  }
}

struct BadRows {
  const char* description;
  PixelRows rows;
};

class BmpFileRefusesTest : public testing::TestWithParam<BadRows> {};

TEST_P(BmpFileRefusesTest, GivesNoBytes) { EXPECT_TRUE(EncodeBmp(GetParam().rows).empty()); }

const std::uint8_t kFourPixels[12] = {};

INSTANTIATE_TEST_SUITE_P(
    Cases, BmpFileRefusesTest,
    testing::Values(
        BadRows{"NoWidth",
                {.width = 0, .height = 1, .channels = 3, .rowStride = 3, .pixels = kFourPixels}},
        BadRows{"NegativeHeight",
                {.width = 1, .height = -1, .channels = 3, .rowStride = 3, .pixels = kFourPixels}},
        BadRows{"TwoChannels",
                {.width = 1, .height = 1, .channels = 2, .rowStride = 2, .pixels = kFourPixels}},
        BadRows{"StrideShorterThanARow",
                {.width = 2, .height = 1, .channels = 3, .rowStride = 5, .pixels = kFourPixels}},
        BadRows{"TooFewPixels",
                {.width = 2, .height = 3, .channels = 3, .rowStride = 6, .pixels = kFourPixels}}),
    [](const auto& info) { return std::string(info.param.description); });

}  // namespace
}  // namespace platform
