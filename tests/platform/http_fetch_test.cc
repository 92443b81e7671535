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

constexpr std::size_t kEnough = 1024 * 1024;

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
  EXPECT_EQ(HttpGetBytes(server_.Url("/file"), kEnough), BytesOf(GetParam().response.body));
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

// Answers as servers send them, byte for byte; `body` is what the fetch gives, null for no bytes.
struct RawCase {
  const char* description;
  std::string answer;
  const char* body;

  friend void PrintTo(const RawCase& row, std::ostream* out) { *out << row.description; }
};

class RawAnswerTest : public HttpFetchTest, public testing::WithParamInterface<RawCase> {};

TEST_P(RawAnswerTest, GivesTheBodyAsFarAsItArrived) {
  server_.Route("/file", tests::Response{.body = "", .raw = GetParam().answer});
  const Bytes bytes = HttpGetBytes(server_.Url("/file"), kEnough);
  if (GetParam().body == nullptr) {
    EXPECT_TRUE(bytes.empty()) << std::string(bytes.begin(), bytes.end());
  } else {
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), GetParam().body);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Framing, RawAnswerTest,
    testing::Values(
        RawCase{"crlf", "HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nV5.2", "V5.2"},
        RawCase{"bare_lf", "HTTP/1.0 200 OK\nContent-Type: text/plain\nContent-Length: 4\n\nV5.2",
                "V5.2"},
        RawCase{"mixed_line_ends", "HTTP/1.1 200 OK\r\nServer: x\n\r\nV5.2", "V5.2"},
        RawCase{"error_status_bare_lf", "HTTP/1.0 404 Not Found\n\n<h1>gone</h1>", "<h1>gone</h1>"},
        RawCase{"no_status_line", "V5.2", "V5.2"},
        RawCase{"no_status_line_html", "<html>\r\n\r\nhello</html>\n",
                "<html>\r\n\r\nhello</html>\n"},
        RawCase{"short_of_its_length", "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\npartial",
                "partial"},
        RawCase{"past_its_length", "HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nabcdef", "abc"},
        RawCase{"bad_length_reads_to_the_end",
                "HTTP/1.0 200 OK\r\nContent-Length: lots\r\n\r\nabcdef", "abcdef"},
        RawCase{"head_never_ends", "HTTP/1.0 200 OK\r\nContent-Length: 4\r\n", nullptr},
        RawCase{"bad_status_line", "HTTP/1.0 OK\r\n\r\nbody", nullptr}),
    [](const auto& info) { return std::string(info.param.description); });

constexpr const char* kChunkedHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";

class ChunkedAnswerTest : public RawAnswerTest {};

TEST_P(ChunkedAnswerTest, GivesTheJoinedChunksOrNothingWhenASizeIsBad) {
  server_.Route("/file", tests::Response{.body = "", .raw = kChunkedHead + GetParam().answer});
  const Bytes bytes = HttpGetBytes(server_.Url("/file"), kEnough);
  if (GetParam().body == nullptr) {
    EXPECT_TRUE(bytes.empty()) << std::string(bytes.begin(), bytes.end());
  } else {
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), GetParam().body);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Chunks, ChunkedAnswerTest,
    testing::Values(RawCase{"one", "4\r\nV5.2\r\n0\r\n\r\n", "V5.2"},
                    RawCase{"two_with_extension", "2;name=value\r\nV5\r\n2\r\n.2\r\n0\r\n\r\n",
                            "V5.2"},
                    RawCase{"upper_case_hex_bare_lf", "A\nabcdefghij\n0\n\n", "abcdefghij"},
                    RawCase{"leading_zeros", "0004\r\nV5.2\r\n0\r\n\r\n", "V5.2"},
                    RawCase{"trailer_after_last", "4\r\nV5.2\r\n0\r\nX-Trailer: 1\r\n\r\n", "V5.2"},
                    RawCase{"cut_inside_a_chunk", "10\r\nabc", "abc"},
                    RawCase{"cut_before_the_last", "3\r\nabc\r\n", "abc"},
                    RawCase{"all_ones_size", "ffffffffffffffff\r\nabc\r\n0\r\n\r\n", nullptr},
                    RawCase{"size_past_64_bits", "10000000000000004\r\nabcd\r\n0\r\n\r\n", nullptr},
                    RawCase{"size_past_63_bits", "8000000000000000\r\nabcd\r\n0\r\n\r\n", nullptr},
                    RawCase{"not_hex", "zz\r\nabcd\r\n0\r\n\r\n", nullptr},
                    RawCase{"negative", "-4\r\nabcd\r\n0\r\n\r\n", nullptr},
                    RawCase{"empty_size_line", "\r\nabcd\r\n0\r\n\r\n", nullptr},
                    RawCase{"bad_size_after_a_good_chunk", "2\r\nab\r\nxyz\r\n", nullptr},
                    RawCase{"chunk_longer_than_its_size", "2\r\nabcd\r\n0\r\n\r\n", nullptr}),
    [](const auto& info) { return std::string(info.param.description); });

// Whatever the framing, no more than the caller's most is read or kept: the start of the body.
TEST_F(HttpFetchTest, BodiesAreCutAtTheCallersMost) {
  const std::string huge(5 * 1024 * 1024, 'x');
  std::string chunked = kChunkedHead;
  for (int i = 0; i < 64; ++i) chunked += "400\r\n" + std::string(1024, 'x') + "\r\n";
  chunked += "0\r\n\r\n";
  const std::pair<const char*, tests::Response> answers[] = {
      {"by_length", tests::Response{.contentType = "text/plain", .body = huge}},
      {"to_the_end",
       tests::Response{.body = "", .raw = "HTTP/1.0 200 OK\r\n\r\n" + std::string(200000, 'x')}},
      {"chunked", tests::Response{.body = "", .raw = chunked}},
  };
  for (const auto& [description, answer] : answers) {
    server_.Route("/file", answer);
    EXPECT_EQ(HttpGetBytes(server_.Url("/file"), 4096), Bytes(4096, 'x')) << description;
  }
}

TEST_F(HttpFetchTest, ZeroByteIsKeptAndTextStopsThere) {
  server_.Route("/file",
                tests::Response{.contentType = "text/plain", .body = std::string("ab\0cd", 5)});
  Bytes bytes = HttpGetBytes(server_.Url("/file"), kEnough);
  ASSERT_EQ(bytes.size(), 5u);
  EXPECT_EQ(BytesToText(bytes), "ab");
  EXPECT_EQ(BytesToText({}), "");
}

TEST_F(HttpFetchTest, RequestIsHttp10AcceptingEverything) {
  server_.Route("/file", "x");
  HttpGetBytes(server_.Url("/file?v=1"), kEnough);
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
    EXPECT_TRUE(HttpGetBytes(c.url, kEnough).empty()) << c.description;
    EXPECT_LE(std::chrono::steady_clock::now() - start, kHttpFetchBound + 1s) << c.description;
  }
}

}  // namespace
}  // namespace platform
