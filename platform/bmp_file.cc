#include "platform/bmp_file.h"

#include <limits>

namespace platform {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;

void PutLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<std::uint8_t> EncodeBmp(const PixelRows& rows) {
  if (rows.width <= 0 || rows.height <= 0 || (rows.channels != 3 && rows.channels != 4)) return {};
  const auto width = static_cast<std::size_t>(rows.width);
  const auto height = static_cast<std::size_t>(rows.height);
  const auto channels = static_cast<std::size_t>(rows.channels);
  if (rows.rowStride < 0 || static_cast<std::size_t>(rows.rowStride) < width * channels) return {};
  const auto stride = static_cast<std::size_t>(rows.rowStride);
  if (rows.pixels.size() < stride * (height - 1) + width * channels) return {};
  const std::size_t rowBytes = (width * channels + 3) / 4 * 4;
  const std::size_t offset = kFileHeaderSize + kInfoHeaderSize;
  const std::size_t fileSize = offset + rowBytes * height;
  if (fileSize > std::numeric_limits<std::uint32_t>::max()) return {};

  std::vector<std::uint8_t> out;
  out.reserve(fileSize);
  out.push_back('B');
  out.push_back('M');
  PutLittleEndian(out, static_cast<std::uint32_t>(fileSize), 4);
  PutLittleEndian(out, 0, 4);  // two reserved words
  PutLittleEndian(out, static_cast<std::uint32_t>(offset), 4);

  PutLittleEndian(out, kInfoHeaderSize, 4);
  PutLittleEndian(out, static_cast<std::uint32_t>(width), 4);
  PutLittleEndian(out, static_cast<std::uint32_t>(height), 4);  // positive: rows bottom-up
  PutLittleEndian(out, 1, 2);                                   // planes
  PutLittleEndian(out, static_cast<std::uint32_t>(channels * 8), 2);
  PutLittleEndian(out, 0, 4);  // BI_RGB, uncompressed
  PutLittleEndian(out, static_cast<std::uint32_t>(rowBytes * height), 4);
  PutLittleEndian(out, 2835, 4);  // 72 dots per inch, as pixels per metre
  PutLittleEndian(out, 2835, 4);
  PutLittleEndian(out, 0, 4);  // no colour table
  PutLittleEndian(out, 0, 4);

  for (std::size_t y = height; y-- > 0;) {
    const std::uint8_t* row = rows.pixels.data() + y * stride;
    for (std::size_t x = 0; x < width; ++x) {
      const std::uint8_t* pixel = row + x * channels;
      out.push_back(pixel[2]);
      out.push_back(pixel[1]);
      out.push_back(pixel[0]);
      if (channels == 4) out.push_back(pixel[3]);
    }
    out.resize(out.size() + rowBytes - width * channels, 0);
  }
  return out;
}

}  // namespace platform
