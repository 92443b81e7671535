// Reads a converted page the way the tests look at it: its addresses, its scripts, its cards.
#pragma once

#include <string>
#include <vector>

namespace tests {

struct PageAddress {
  std::string element;  // "a", "img", "form", ...
  std::string attribute;
  std::string value;
};

struct ConvertedPage {
  std::string title;
  std::vector<PageAddress> addresses;  // every href, src and action in the page
  std::vector<std::string> scripts;    // the type attribute of each script element
  std::vector<std::string> handlers;   // every on... attribute
  std::string text;                    // the text of the shown card(s), tags left out
  bool errorCard = false;
};

ConvertedPage ReadPage(const std::string& html);

// An address that stays on the gateway: through /dir/ to an http(s) address, or a soft key.
bool StaysOnGateway(const std::string& address);

}  // namespace tests
