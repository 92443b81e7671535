#include "tests/support/default_browser.h"

#include <gio/gio.h>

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

std::filesystem::path DataHome() {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  return dataHome ? std::filesystem::path(dataHome) : TestHome() / "data";
}

std::filesystem::path ConfigHome() {
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  return configHome ? std::filesystem::path(configHome) : TestHome() / "config";
}

std::filesystem::path DesktopEntry() {
  return DataHome() / "applications" / "zw-test-browser.desktop";
}

std::filesystem::path Script() { return TestHome() / "bin" / "record-address"; }

void WriteRegistration() {
  WriteFile(DesktopEntry(),
            "[Desktop Entry]\nType=Application\nName=Test browser\nExec=" + Script().string() +
                " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\nNoDisplay=true\n");
  WriteFile(ConfigHome() / "mimeapps.list",
            "[Default Applications]\nx-scheme-handler/http=zw-test-browser.desktop\n"
            "x-scheme-handler/https=zw-test-browser.desktop\n");
}

bool HttpHandlerIs(bool present) {
  GAppInfo* handler = g_app_info_get_default_for_uri_scheme("http");
  if (handler != nullptr) g_object_unref(handler);
  return (handler != nullptr) == present;
}

// The launcher may start the command before the record file exists, and addresses carry '&' and
// '%', so the command takes its one argument as it is and appends it as one line.
std::filesystem::path Register() {
  const auto record = TestHome() / "default-browser.log";
  WriteFile(Script(), "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + record.string() + "'\n");
  std::filesystem::permissions(Script(), std::filesystem::perms::owner_all);
  WriteRegistration();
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

NoDefaultBrowser::NoDefaultBrowser() {
  DefaultBrowser registered;
  // Browsers of the system count too: every handler the desktop knows is taken off both schemes.
  std::string removed = "[Removed Associations]\n";
  for (const char* type : {"x-scheme-handler/http", "x-scheme-handler/https"}) {
    removed += std::string(type) + "=";
    GList* handlers = g_app_info_get_all_for_type(type);
    for (GList* item = handlers; item != nullptr; item = item->next) {
      removed += std::string(g_app_info_get_id(G_APP_INFO(item->data))) + ";";
    }
    g_list_free_full(handlers, g_object_unref);
    removed += "\n";
  }
  WriteFile(ConfigHome() / "mimeapps.list", removed);
  // The desktop notices the change on its own; the bound covers its file monitor.
  WaitUntil([] { return HttpHandlerIs(false); });
}

NoDefaultBrowser::~NoDefaultBrowser() {
  WriteRegistration();
  WaitUntil([] { return HttpHandlerIs(true); });
}

void DefaultBrowser::Clear() {
  std::error_code ignored;
  std::filesystem::remove(record_, ignored);
}

}  // namespace tests
