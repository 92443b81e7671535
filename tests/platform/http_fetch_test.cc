// HttpGetBytes against a loopback server on its own thread (the fetch blocks this one).
#include "platform/gtk/http_fetch.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>

#include "platform/window_host.h"
#include "tests/support/loopback_server.h"

namespace platform {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

class HttpFetchTest : public testing::Test {
 protected:
  tests::LoopbackServer server_{tests::LoopbackServer::Threading::OwnThread};
};

struct BodyCase {
  const char* description;
  tests::Response response;
};

class HttpBodyTest : public HttpFetchTest, public testing::WithParamInterface<BodyCase> {};

TEST_P(HttpBodyTest, TheWholeBodyComesBackWhateverTheStatus) {
  server_.Route("/file", GetParam().response);
  EXPECT_EQ(HttpGetBytes(server_.Url("/file")), BytesOf(GetParam().response.body));
}

INSTANTIATE_TEST_SUITE_P(
    Replies, HttpBodyTest,
    testing::Values(
        BodyCase{"ok", {.status = 200, .contentType = "text/plain", .body = "V5.2"}},
        BodyCase{"not_found", {.status = 404, .body = "<html><body>missing page</body></html>"}},
        BodyCase{"server_error", {.status = 500, .contentType = "text/plain", .body = "broken"}},
        BodyCase{"gbk", {.contentType = "text/plain", .body = "\xB9\xAB\xB8\xE6"}},
        BodyCase{"empty", {.contentType = "text/plain", .body = ""}}),
    [](const auto& info) { return std::string(info.param.description); });

TEST_F(HttpFetchTest, ZeroByteIsKeptAndTextStopsThere) {
  server_.Route("/file",
                tests::Response{.contentType = "text/plain", .body = std::string("ab\0cd", 5)});
  Bytes bytes = HttpGetBytes(server_.Url("/file"));
  ASSERT_EQ(bytes.size(), 5u);
  EXPECT_EQ(BytesToText(bytes), "ab");
  EXPECT_EQ(BytesToText({}), "");
}

TEST_F(HttpFetchTest, RequestIsHttp10AcceptingEverything) {
  server_.Route("/file", "x");
  HttpGetBytes(server_.Url("/file?v=1"));
  auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].httpVersion, "HTTP/1.0");
  EXPECT_EQ(requests[0].target, "/file?v=1");
  EXPECT_EQ(requests[0].headers["Accept"], "*/*");
  EXPECT_EQ(requests[0].headers["Cache-Control"], "no-cache");
}

TEST_F(HttpFetchTest, FailuresGiveNoBytesWithinTheBound) {
  server_.Route("/silent", tests::Response{.body = "", .neverAnswer = true});
  struct {
    const char* description;
    std::string url;
  } cases[] = {
      {"refused", "http://127.0.0.1:" + std::to_string(tests::ClosedLoopbackPort()) + "/file"},
      {"never answers", server_.Url("/silent")},
      {"not http", "ftp://127.0.0.1/file"},
      {"not an address", "no address at all"},
  };
  for (const auto& c : cases) {
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(HttpGetBytes(c.url).empty()) << c.description;
    EXPECT_LE(std::chrono::steady_clock::now() - start, kHttpFetchBound + 1s) << c.description;
  }
}

}  // namespace
}  // namespace platform
