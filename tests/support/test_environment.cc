#include "tests/support/test_environment.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace tests {
namespace {

// Whether this machine grants the namespaces that the web process sandbox runs in: the sandbox's
// own launcher is tried with the same kinds of namespace.
bool SandboxStarts() {
  int status = std::system(
      "bwrap --unshare-user --unshare-pid --unshare-net --unshare-ipc --unshare-uts "
      "--die-with-parent --ro-bind / / /bin/true >/dev/null 2>&1");
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::filesystem::path& Home() {
  static std::filesystem::path home;
  return home;
}

}  // namespace

std::filesystem::path EnterHermeticEnvironment(const char* prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  const std::filesystem::path home = pattern;
  for (const char* dir : {"data", "config", "cache", "runtime"}) {
    std::filesystem::create_directories(home / dir);
  }
  std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
  setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
  setenv("HOME", home.c_str(), 1);
  setenv("GSETTINGS_BACKEND", "memory", 1);
  setenv("NO_AT_BRIDGE", "1", 1);
  // The web processes run sandboxed as in the program, where the machine allows it.
  if (!SandboxStarts()) {
    std::fprintf(stderr,
                 "note: this machine grants no namespaces for the web process sandbox; the web "
                 "processes run without it (WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1)\n");
    setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
  }
  Home() = home;
  return home;
}

const std::filesystem::path& TestHome() { return Home(); }

}  // namespace tests
