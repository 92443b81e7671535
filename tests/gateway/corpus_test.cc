// Every deck of the corpus of real WAP sites converts to a page that stays on the gateway.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "gateway/conversion.h"
#include "tests/gateway/converted_page.h"

namespace {

TEST(CorpusTest, EveryDeckConvertsAndStaysOnTheGateway) {
  const std::filesystem::path root = ZW_WML_CORPUS;
  int decks = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.path().extension() != ".wml") continue;
    std::ifstream file(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    const std::string relative = std::filesystem::relative(entry.path(), root).generic_string();
    const gateway::OriginAnswer answer{.address = "http://corpus.example/" + relative,
                                       .contentType = "text/vnd.wap.wml",
                                       .body = bytes.str(),
                                       .referrer = {}};
    const tests::ConvertedPage page = tests::ReadPage(gateway::ConvertAnswer(answer));
    SCOPED_TRACE(relative);
    EXPECT_FALSE(page.errorCard);
    EXPECT_FALSE(page.title.empty());
    for (const tests::PageAddress& address : page.addresses) {
      EXPECT_TRUE(tests::StaysOnGateway(address.value))
          << address.element << " " << address.attribute << "=" << address.value;
    }
    for (const std::string& type : page.scripts) {
      EXPECT_TRUE(type.empty() || type == "application/json") << type;
    }
    ++decks;
  }
  std::printf("converted %d corpus decks\n", decks);
  EXPECT_EQ(decks, 222);
}

}  // namespace
