// Every deck of the corpus of real WAP sites, served from a loopback origin and asked of a real
// gateway, converts to a page that stays on the gateway.
#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "gateway/gateway_server.h"
#include "tests/gateway/converted_page.h"
#include "tests/support/loopback_server.h"

namespace {

// The gateway's answer for `url`; empty when it gave none.
std::string Get(SoupSession* session, const std::string& url) {
  SoupMessage* message = soup_message_new("GET", url.c_str());
  GBytes* bytes = soup_session_send_and_read(session, message, nullptr, nullptr);
  std::string body;
  if (bytes != nullptr && soup_message_get_status(message) == SOUP_STATUS_OK) {
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    body.assign(data, size);
  }
  if (bytes != nullptr) g_bytes_unref(bytes);
  g_object_unref(message);
  return body;
}

TEST(CorpusTest, EveryDeckConvertsAndStaysOnTheGateway) {
  const std::filesystem::path root = ZW_WML_CORPUS;
  tests::LoopbackServer origin(tests::LoopbackServer::Threading::OwnThread);
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.path().extension() != ".wml") continue;
    std::ifstream file(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    const std::string path = "/" + std::filesystem::relative(entry.path(), root).generic_string();
    origin.Route(path, tests::Response{.contentType = "text/vnd.wap.wml", .body = bytes.str()});
    paths.push_back(path);
  }
  const gateway::Server gateway;
  ASSERT_NE(gateway.port(), 0);
  SoupSession* session = soup_session_new_with_options("timeout", 10, nullptr);
  const std::string prefix = "http://127.0.0.1:" + std::to_string(gateway.port()) + "/dir/";
  int decks = 0;
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    const std::string html = Get(session, prefix + origin.Url(path));
    ASSERT_FALSE(html.empty());
    const tests::ConvertedPage page = tests::ReadPage(html);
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
  g_object_unref(session);
  std::printf("converted %d corpus decks through the gateway\n", decks);
  EXPECT_EQ(decks, 222);
}

}  // namespace
