#include "shell/command_line.h"

#include <string_view>

namespace shell {
namespace {

constexpr char kUsage[] =
    "Usage: zelvanowap [WAP-ADDRESS]\n"
    "A browser for WAP sites: every page is fetched through a WAP-to-web gateway.\n"
    "\n"
    "  WAP-ADDRESS  open this address through the gateway instead of the start site\n"
    "  --help       show this help and exit\n"
    "  --version    show the version and exit\n";

}  // namespace

std::optional<int> ReadCommandLine(int argc, const char* const* argv, platform::Settings& settings,
                                   std::FILE* out, std::FILE* err) {
  std::optional<std::string_view> address;
  bool optionsEnd = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (!optionsEnd && argument == "--") {
      optionsEnd = true;
    } else if (!optionsEnd && argument == "--help") {
      std::fputs(kUsage, out);
      return 0;
    } else if (!optionsEnd && argument == "--version") {
      std::fputs("zelvanowap " ZW_VERSION "\n", out);
      return 0;
    } else if (!optionsEnd && argument.size() > 1 && argument.front() == '-') {
      std::fprintf(err, "zelvanowap: unknown option %s\n%s", argv[i], kUsage);
      return 2;
    } else if (address) {
      std::fprintf(err, "zelvanowap: only one address can be opened\n%s", kUsage);
      return 2;
    } else {
      address = argument;
    }
  }
  if (address && !address->empty()) settings.startSite = platform::TextFromUtf8(*address);
  return std::nullopt;
}

}  // namespace shell
