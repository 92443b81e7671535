// The program's text: bytes in the GBK encoding. Conversions happen only at the edges, where GTK
// wants UTF-8 and the page's JavaScript strings are Unicode; GB18030 is used both ways so that
// every GBK byte sequence reads as GBK and every Unicode character survives the round trip.
#pragma once

#include <string>
#include <string_view>

namespace platform {

using Text = std::string;

// UTF-8 for `text`; a byte sequence that is not GB18030 becomes U+FFFD and the rest still converts.
std::string TextToUtf8(std::string_view text);

// GBK (GB18030) bytes for `utf8`; a byte that is not valid UTF-8 becomes "?" and the rest still
// converts.
Text TextFromUtf8(std::string_view utf8);

}  // namespace platform
