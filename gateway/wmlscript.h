// WMLScript units as the page runs them: the source translated into JavaScript that reaches
// nothing but its own locals, its unit's functions and the script runtime's library objects.
// The page runtime loads a unit from kScriptPath + the unit's absolute address.
#pragma once

#include <string>
#include <string_view>

#include "gateway/conversion.h"

namespace gateway {

// Where the page asks the gateway for a translated unit: kScriptPath + absolute address.
inline constexpr std::string_view kScriptPath = "/wmls/";
// The type the gateway serves translated units with.
inline constexpr std::string_view kScriptType = "text/javascript; charset=utf-8";

// What the error card says of a compiled unit, which the gateway does not run.
inline constexpr std::string_view kCompiledScriptMessage =
    "不支持编译过的 WMLScript（application/vnd.wap.wmlscriptc），只能运行 WMLScript 源程序。";

// What the script runtime offers beyond the language.
struct ScriptSupport {
  bool floats = true;  // Lang.float(); without it float values and the Float library are invalid
};

struct ScriptTranslation {
  std::string javascript;  // the unit as the runtime loads it; empty when the source is refused
  std::string error;       // why it was refused, with its line
};

// The WMLScript source `source` (UTF-8) of the unit at `address` as JavaScript.
ScriptTranslation TranslateWmlScript(std::string_view source, std::string_view address,
                                     const ScriptSupport& support = {});

// The JavaScript the page runtime gets for an origin's answer to a unit request: the translated
// unit, or a report that shows an error card (compiled units, other content, refused source).
std::string ScriptAnswer(const OriginAnswer& answer, const ScriptSupport& support = {});
// The report of a unit that could not be had, shown by the runtime as an error card.
std::string ScriptFailure(std::string_view address, std::string_view message);

}  // namespace gateway
