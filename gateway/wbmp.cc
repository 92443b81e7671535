#include "gateway/wbmp.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace gateway {
namespace {

// A WBMP multibyte integer: seven bits a byte, high bit set on every byte but the last. More
// than five bytes cannot be a 32-bit value.
std::optional<std::uint32_t> ReadMultibyte(std::string_view bytes, std::size_t& at) {
  std::uint64_t value = 0;
  for (int count = 0; count < 5 && at < bytes.size(); ++count) {
    const auto byte = static_cast<std::uint8_t>(bytes[at++]);
    value = (value << 7) | (byte & 0x7f);
    if ((byte & 0x80) == 0) {
      if (value > UINT32_MAX) return std::nullopt;
      return static_cast<std::uint32_t>(value);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<Wbmp> DecodeWbmp(std::string_view bytes) {
  std::size_t at = 0;
  const auto type = ReadMultibyte(bytes, at);
  if (!type || *type != 0 || at >= bytes.size()) return std::nullopt;
  // The fixed header's high bit announces extension headers, which type 0 never has.
  if ((static_cast<std::uint8_t>(bytes[at++]) & 0x80) != 0) return std::nullopt;
  const auto width = ReadMultibyte(bytes, at);
  const auto height = ReadMultibyte(bytes, at);
  if (!width || !height || *width == 0 || *height == 0 || *width > kMaxWbmpSide ||
      *height > kMaxWbmpSide) {
    return std::nullopt;
  }
  const std::size_t stride = (*width + 7) / 8;
  if (bytes.size() - at < stride * *height) return std::nullopt;
  Wbmp picture{.width = *width, .height = *height, .black = {}};
  picture.black.reserve(std::size_t{*width} * *height);
  for (std::uint32_t y = 0; y < *height; ++y) {
    const std::string_view row = bytes.substr(at + y * stride, stride);
    for (std::uint32_t x = 0; x < *width; ++x) {
      picture.black.push_back((static_cast<std::uint8_t>(row[x / 8]) & (0x80 >> (x % 8))) == 0);
    }
  }
  return picture;
}

std::string WbmpToPng(std::string_view bytes) {
  const std::optional<Wbmp> picture = DecodeWbmp(bytes);
  if (!picture) return {};
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, static_cast<int>(picture->width),
                                     static_cast<int>(picture->height));
  if (pixbuf == nullptr) return {};
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  const int rowstride = gdk_pixbuf_get_rowstride(pixbuf);
  for (std::uint32_t y = 0; y < picture->height; ++y) {
    guchar* row = pixels + y * rowstride;
    for (std::uint32_t x = 0; x < picture->width; ++x) {
      const guchar value = picture->black[std::size_t{y} * picture->width + x] ? 0 : 255;
      row[x * 3] = row[x * 3 + 1] = row[x * 3 + 2] = value;
    }
  }
  gchar* buffer = nullptr;
  gsize size = 0;
  std::string png;
  if (gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr)) {
    png.assign(buffer, size);
  }
  g_free(buffer);
  g_object_unref(pixbuf);
  return png;
}

}  // namespace gateway
