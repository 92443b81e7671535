// Windows BMP files written from pixel rows: the 14-byte file header, a 40-byte information header
// and the rows bottom-up, each padded to four bytes, at the picture's own depth.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace platform {

// Rows top-down, each `rowStride` bytes apart, of `channels` bytes per pixel: 3 for red, green,
// blue, 4 with alpha after them.
struct PixelRows {
  int width = 0;
  int height = 0;
  int channels = 0;
  int rowStride = 0;
  std::span<const std::uint8_t> pixels;
};

// A 24-bit file for 3 channels, a 32-bit one (blue, green, red, alpha) for 4; no bytes when the
// rows are empty, of another layout, or shorter than their size says.
std::vector<std::uint8_t> EncodeBmp(const PixelRows& rows);

}  // namespace platform
