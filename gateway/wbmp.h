// WBMP, the phones' one-bit picture format (type 0: no extension headers, a multibyte width and
// height, rows padded to whole bytes, 1 white and 0 black), turned into PNG for the browser.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gateway {

// Larger than any phone screen of the time, small enough to bound the memory a picture takes.
inline constexpr std::uint32_t kMaxWbmpSide = 1024;

struct Wbmp {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<bool> black;  // row by row, width * height pixels
};

// The picture in `bytes`; nothing when they are not a type 0 WBMP of at most kMaxWbmpSide pixels
// a side whose rows are all there. Bytes after the last row are ignored.
std::optional<Wbmp> DecodeWbmp(std::string_view bytes);

// The PNG for the WBMP in `bytes`; empty when DecodeWbmp gives nothing.
std::string WbmpToPng(std::string_view bytes);

}  // namespace gateway
