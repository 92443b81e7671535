// The desktop's clipboard (the CLIPBOARD selection), as the picture capture uses it: emptied
// before a copy, and its image read back as the bytes of a BMP file.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// Leaves the clipboard without content, whoever held it before.
void EmptyClipboard();

// The clipboard's image as a BMP file at the image's own depth; no bytes when it holds no image
// or its holder does not answer within 1000 ms.
std::vector<std::uint8_t> ClipboardBitmapToBytes();

}  // namespace platform
