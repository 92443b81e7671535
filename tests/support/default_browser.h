// A default browser for http and https registered in the test's XDG home: a desktop entry whose
// command appends every address it is given to a file, so tests can read what the program opened.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace tests {

using namespace std::chrono_literals;

class DefaultBrowser {
 public:
  // Registers the browser (once per process, before the desktop's handlers are first looked up
  // is best) and starts with an empty record.
  DefaultBrowser();

  // The addresses opened so far, oldest first.
  std::vector<std::string> Addresses() const;

  // Waits, within `bound`, until `count` addresses have arrived; gives the addresses then.
  std::vector<std::string> WaitForAddresses(std::size_t count,
                                            std::chrono::milliseconds bound = 5000ms) const;

  void Clear();

 private:
  std::filesystem::path record_;
};

// While one lives, the test's XDG environment has no handler for http and https at all: the
// registration of DefaultBrowser is taken away and put back afterwards.
class NoDefaultBrowser {
 public:
  NoDefaultBrowser();
  ~NoDefaultBrowser();
  NoDefaultBrowser(const NoDefaultBrowser&) = delete;
  NoDefaultBrowser& operator=(const NoDefaultBrowser&) = delete;
};

}  // namespace tests
