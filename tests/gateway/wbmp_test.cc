// WBMP pictures to PNG: the corpus's real pictures against ImageMagick's reading of the same
// files, a small picture whose every pixel is known, and malformed pictures that give nothing.
#include "gateway/wbmp.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace gateway {
namespace {

struct Gray {
  int width = 0;
  int height = 0;
  std::string pixels;  // one byte a pixel, row by row: 0 black, 255 white
  bool operator==(const Gray&) const = default;
};

// The PNG read back by gdk-pixbuf, as gray levels; nothing when it is no PNG.
Gray FromPng(const std::string& png) {
  Gray gray;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  const bool read = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()),
                                            png.size(), nullptr);
  const bool closed = gdk_pixbuf_loader_close(loader, nullptr);
  GdkPixbuf* pixbuf = read && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (pixbuf != nullptr) {
    gray.width = gdk_pixbuf_get_width(pixbuf);
    gray.height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    for (int y = 0; y < gray.height; ++y) {
      for (int x = 0; x < gray.width; ++x) {
        gray.pixels += static_cast<char>(pixels[y * stride + x * channels]);
      }
    }
  }
  g_object_unref(loader);
  return gray;
}

// ImageMagick's reading of a WBMP file, through a binary PGM; nothing when it could not read it.
Gray FromImageMagick(const std::filesystem::path& file) {
  const std::string path = "wbmp:" + file.string();
  const char* argv[] = {"convert", path.c_str(), "-depth", "8", "pgm:-", nullptr};
  Gray gray;
  GSubprocess* process =
      g_subprocess_newv(argv,
                        static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE |
                                                      G_SUBPROCESS_FLAGS_STDERR_SILENCE),
                        nullptr);
  if (process == nullptr) return gray;
  GBytes* out = nullptr;
  if (g_subprocess_communicate(process, nullptr, nullptr, &out, nullptr, nullptr) &&
      g_subprocess_get_successful(process) && out != nullptr) {
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(out, &size));
    std::istringstream pgm(std::string(data, size));
    std::string magic;
    int maximum = 0;
    pgm >> magic >> gray.width >> gray.height >> maximum;
    pgm.get();
    gray.pixels.assign(std::istreambuf_iterator<char>(pgm), {});
    if (magic != "P5" || maximum != 255) gray = {};
  }
  if (out != nullptr) g_bytes_unref(out);
  g_object_unref(process);
  return gray;
}

std::string FileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(WbmpTest, EveryCorpusPictureReadsAsImageMagickReadsIt) {
  int checked = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(ZW_WML_CORPUS)) {
    if (entry.path().extension() != ".wbmp") continue;
    const Gray expected = FromImageMagick(entry.path());
    ASSERT_GT(expected.width, 0) << "ImageMagick could not read " << entry.path();
    const Gray png = FromPng(WbmpToPng(FileBytes(entry.path())));
    EXPECT_EQ(png.width, expected.width) << entry.path();
    EXPECT_EQ(png.height, expected.height) << entry.path();
    EXPECT_TRUE(png.pixels == expected.pixels) << entry.path();
    ++checked;
  }
  EXPECT_GT(checked, 0);
  std::printf("checked %d corpus pictures\n", checked);
}

TEST(WbmpTest, EveryPixelOfASmallPictureLandsInPlace) {
  // 10 x 2: each row two bytes, the second holding two pixels and six of padding.
  const std::string wbmp("\x00\x00\x0a\x02\xaa\x7f\xff\x3f", 8);
  const std::string b(1, '\0'), w(1, '\xff');
  EXPECT_EQ(
      FromPng(WbmpToPng(wbmp)),
      (Gray{10, 2, w + b + w + b + w + b + w + b + b + w + w + w + w + w + w + w + w + w + b + b}));
}

TEST(WbmpTest, AMultibyteWidthIsReadWhole) {
  // 130 = 0x81 0x02; each row is 17 bytes, the last holding two pixels.
  std::string wbmp("\x00\x00\x81\x02\x01", 5);
  wbmp += std::string(16, '\xff') + std::string(1, '\x40');
  const std::optional<Wbmp> picture = DecodeWbmp(wbmp);
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(picture->width, 130u);
  EXPECT_EQ(picture->height, 1u);
  EXPECT_FALSE(picture->black[127]);
  EXPECT_TRUE(picture->black[128]);
  EXPECT_FALSE(picture->black[129]);
}

struct Malformed {
  const char* description;
  std::string bytes;
};

class MalformedWbmpTest : public testing::TestWithParam<Malformed> {};

TEST_P(MalformedWbmpTest, GivesNoPicture) {
  EXPECT_FALSE(DecodeWbmp(GetParam().bytes).has_value());
  EXPECT_EQ(WbmpToPng(GetParam().bytes), "");
}

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values) bytes += static_cast<char>(value);
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, MalformedWbmpTest,
    testing::Values(
        Malformed{"empty", ""}, Malformed{"type_only", Bytes({0})},
        Malformed{"type_2", Bytes({2, 0, 1, 1, 0})},
        Malformed{"extension_headers", Bytes({0, 0x80, 1, 1, 0})},
        Malformed{"zero_width", Bytes({0, 0, 0, 1, 0})},
        Malformed{"zero_height", Bytes({0, 0, 1, 0, 0})},
        Malformed{"wider_than_the_bound", Bytes({0, 0, 0x88, 0x01, 1}) + std::string(129, '\xff')},
        Malformed{"higher_than_the_bound",
                  Bytes({0, 0, 1, 0x88, 0x01}) + std::string(1025, '\xff')},
        Malformed{"endless_multibyte", Bytes({0, 0, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f})},
        Malformed{"width_overflows", Bytes({0, 0, 0x9f, 0xff, 0xff, 0xff, 0x7f, 1, 0})},
        Malformed{"rows_cut_short", Bytes({0, 0, 16, 2, 0xff, 0xff, 0xff})},
        Malformed{"text", "<?xml version=\"1.0\"?><wml/>"}),
    [](const auto& info) { return std::string(info.param.description); });

}  // namespace
}  // namespace gateway
