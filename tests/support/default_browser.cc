#include "tests/support/default_browser.h"

#include <cstdlib>
#include <fstream>

#include "tests/support/test_environment.h"
#include "tests/support/wait.h"

namespace tests {
namespace {

void WriteFile(const std::filesystem::path& path, const std::string& contents) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
}

// The launcher may start the command before the record file exists, and addresses carry '&' and
// '%', so the command takes its one argument as it is and appends it as one line.
std::filesystem::path Register() {
  const auto home = TestHome();
  const auto record = home / "default-browser.log";
  const auto script = home / "bin" / "record-address";
  WriteFile(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + record.string() + "'\n");
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);

  const char* dataHome = std::getenv("XDG_DATA_HOME");
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  const std::filesystem::path data = dataHome ? dataHome : (home / "data").string();
  const std::filesystem::path config = configHome ? configHome : (home / "config").string();
  WriteFile(data / "applications" / "zw-test-browser.desktop",
            "[Desktop Entry]\nType=Application\nName=Test browser\nExec=" + script.string() +
                " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\nNoDisplay=true\n");
  WriteFile(config / "mimeapps.list",
            "[Default Applications]\nx-scheme-handler/http=zw-test-browser.desktop\n"
            "x-scheme-handler/https=zw-test-browser.desktop\n");
  return record;
}

}  // namespace

DefaultBrowser::DefaultBrowser() {
  static const std::filesystem::path record = Register();
  record_ = record;
  Clear();
}

std::vector<std::string> DefaultBrowser::Addresses() const {
  std::vector<std::string> addresses;
  std::ifstream in(record_, std::ios::binary);
  for (std::string line; std::getline(in, line);) addresses.push_back(line);
  return addresses;
}

std::vector<std::string> DefaultBrowser::WaitForAddresses(std::size_t count,
                                                          std::chrono::milliseconds bound) const {
  WaitUntil([&] { return Addresses().size() >= count; }, bound);
  return Addresses();
}

void DefaultBrowser::Clear() {
  std::error_code ignored;
  std::filesystem::remove(record_, ignored);
}

}  // namespace tests
