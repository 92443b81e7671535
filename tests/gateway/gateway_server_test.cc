// The gateway's HTTP side: a real gateway on its own thread, a loopback origin beside it, and
// this thread asking the gateway as a browser would.
#include "gateway/gateway_server.h"

#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "gateway/conversion.h"
#include "gateway/origin_fetch.h"
#include "gateway/wbmp.h"
#include "tests/gateway/gateway_client.h"
#include "tests/support/loopback_server.h"
#include "tests/support/wait.h"

namespace gateway {
namespace {

using namespace std::chrono_literals;

using Reply = tests::GatewayReply;
using Ask = tests::GatewayAsk;

// One request to the gateway; the bound is well above any the gateway keeps.
Reply Send(const std::string& url, const Ask& ask = {}) {
  SoupSession* session = soup_session_new_with_options("timeout", 30, nullptr);
  Reply reply = tests::AskGateway(session, url, ask);
  g_object_unref(session);
  return reply;
}

constexpr Bounds kBounds{
    .connect = 1s, .total = 2s, .maxAnswerBytes = 64 * 1024, .maxRedirects = 3};

constexpr const char* kDeck =
    "<?xml version=\"1.0\"?>\n"
    "<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.1//EN\" "
    "\"http://www.wapforum.org/DTD/wml_1.1.xml\">\n"
    "<wml><card id=\"main\" title=\"Deck\"><p><a href=\"next.wml\">next</a></p></card></wml>";

tests::Response Wml(std::string body) {
  return {.contentType = "text/vnd.wap.wml", .body = std::move(body)};
}

tests::Response Redirect(std::string location, unsigned status = 302) {
  return {.status = status, .body = "", .headers = {{"Location", std::move(location)}}};
}

class GatewayServerTest : public testing::Test {
 protected:
  std::string Url(const std::string& address) const {
    return "http://127.0.0.1:" + std::to_string(gateway_.port()) + "/dir/" + address;
  }
  tests::LoopbackServer origin_{tests::LoopbackServer::Threading::OwnThread};
  Server gateway_{0, kBounds};
};

TEST_F(GatewayServerTest, FetchesAsAWapBrowserAndAnswersWithTheConvertedDeck) {
  origin_.Route("/deck.wml", Wml(kDeck));
  const std::string address = origin_.Url("/deck.wml?q=a%26b%20c");
  const std::string referrer = origin_.Url("/home.wml");
  const Reply reply = Send(Url(address), {.referer = Url(referrer)});
  const auto requests = origin_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  // The address reaches the origin exactly as the page wrote it, never decoded on the way.
  EXPECT_EQ(requests[0].target, "/deck.wml?q=a%26b%20c");
  auto header = [&](const char* name) {
    auto found = requests[0].headers.find(name);
    return found != requests[0].headers.end() ? found->second : std::string();
  };
  EXPECT_EQ(header("Accept"), kWapAccept);
  EXPECT_EQ(header("User-Agent"), kWapUserAgent);
  EXPECT_EQ(header("Referer"), referrer);
  EXPECT_EQ(reply.status, 200u);
  EXPECT_EQ(reply.contentType, "text/html; charset=utf-8");
  EXPECT_EQ(reply.policy, ContentSecurityPolicy());
  EXPECT_EQ(reply.body, ConvertAnswer({.address = address,
                                       .contentType = "text/vnd.wap.wml",
                                       .body = kDeck,
                                       .referrer = referrer}));
}

TEST_F(GatewayServerTest, TheBrowsersRefererDecidesTheDecksAccessRules) {
  const std::string deck =
      "<?xml version=\"1.0\"?>\n<wml><head><access/></head>"
      "<card id=\"c\" title=\"Guarded\"><p>inside</p></card></wml>";
  origin_.Route("/guarded.wml", Wml(deck));
  struct Case {
    const char* description;
    std::string from;  // origin address of the deck the browser came from; empty when typed
    bool allowed;
  };
  const Case cases[] = {{"typed", "", true},
                        {"from_the_same_site", origin_.Url("/home.wml"), true},
                        {"from_another_site", "http://elsewhere.example/home.wml", false}};
  const std::string address = origin_.Url("/guarded.wml");
  for (const Case& one : cases) {
    const Reply reply = Send(Url(address), {.referer = one.from.empty() ? "" : Url(one.from)});
    EXPECT_EQ(reply.body, ConvertAnswer({.address = address,
                                         .contentType = "text/vnd.wap.wml",
                                         .body = deck,
                                         .referrer = one.from}))
        << one.description;
    EXPECT_EQ(reply.body.find("inside") != std::string::npos, one.allowed) << one.description;
  }
}

TEST_F(GatewayServerTest, AnAddressWithoutSchemeIsHttp) {
  origin_.Route("/deck.wml", Wml(kDeck));
  const Reply reply = Send(Url(origin_.host() + "/deck.wml"));
  EXPECT_EQ(origin_.CountRequests("/deck.wml"), 1u);
  EXPECT_EQ(reply.body, ConvertAnswer({.address = origin_.Url("/deck.wml"),
                                       .contentType = "text/vnd.wap.wml",
                                       .body = kDeck,
                                       .referrer = ""}));
}

TEST_F(GatewayServerTest, PostsTheBodyAndItsTypeToTheOrigin) {
  origin_.Route("/form", Wml(kDeck));
  const std::string body = "name=%E5%BC%A0%E4%B8%89&age=30";
  Send(Url(origin_.Url("/form")),
       {.method = "POST", .contentType = "application/x-www-form-urlencoded", .body = body});
  const auto requests = origin_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].body, body);
  EXPECT_EQ(requests[0].headers.at("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(GatewayServerTest, RedirectsAreFollowedAndASeeOtherPostBecomesAGet) {
  origin_.Route("/moved", Redirect("/deck.wml"));
  origin_.Route("/posted", Redirect("/deck.wml", 303));
  origin_.Route("/deck.wml", Wml(kDeck));
  for (const char* path : {"/moved", "/posted"}) {
    origin_.ClearRequests();
    const Reply reply = Send(Url(origin_.Url(path)),
                             {.method = "POST", .contentType = "text/plain", .body = "x=1"});
    const auto requests = origin_.requests();
    ASSERT_EQ(requests.size(), 2u) << path;
    EXPECT_EQ(requests[1].path, "/deck.wml") << path;
    EXPECT_EQ(requests[1].method, "GET") << path;
    EXPECT_EQ(reply.body, ConvertAnswer({.address = origin_.Url("/deck.wml"),
                                         .contentType = "text/vnd.wap.wml",
                                         .body = kDeck,
                                         .referrer = ""}))
        << path;
  }
}

TEST_F(GatewayServerTest, TheDemoSiteNeedsNoOrigin) {
  const std::string address = OriginAddress(kDemoHost);
  const std::optional<OriginAnswer> demo = DemoAnswer(address);
  ASSERT_TRUE(demo.has_value());
  const Reply reply = Send(Url(std::string(kDemoHost)));
  EXPECT_EQ(reply.contentType, "text/html; charset=utf-8");
  EXPECT_EQ(reply.body, ConvertAnswer(*demo));
}

// A black and white 10 x 2 picture: the first row alternates, the second is white.
const std::string kSmallWbmp("\x00\x00\x0a\x02\xaa\xbf\xff\xff", 8);

struct Picture {
  const char* description;
  tests::Response response;
  std::string path;
  std::string expectedType;
  std::string expectedBody;
};

class PictureTest : public GatewayServerTest, public testing::WithParamInterface<Picture> {};

TEST_P(PictureTest, ComesAsTheBrowserCanDrawIt) {
  const Picture& picture = GetParam();
  origin_.Route(picture.path, picture.response);
  const Reply reply = Send(Url(origin_.Url(picture.path)));
  EXPECT_EQ(reply.contentType, picture.expectedType);
  EXPECT_EQ(reply.body, picture.expectedBody);
}

const std::string kGif("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 13);

INSTANTIATE_TEST_SUITE_P(
    Types, PictureTest,
    testing::Values(
        Picture{"wbmp",
                {.contentType = "image/vnd.wap.wbmp", .body = kSmallWbmp},
                "/logo",
                "image/png",
                WbmpToPng(kSmallWbmp)},
        Picture{"wbmp_named_but_sent_as_text",
                {.contentType = "text/plain", .body = kSmallWbmp},
                "/logo.WBMP;jsessionid=7",
                "image/png",
                WbmpToPng(kSmallWbmp)},
        Picture{"gif", {.contentType = "image/gif", .body = kGif}, "/logo.gif", "image/gif", kGif}),
    [](const auto& info) { return std::string(info.param.description); });

struct BadInput {
  const char* description;
  std::function<std::string(tests::LoopbackServer&)> address;  // routes the origin, gives it
  const char* title;
  std::string message;  // or its start, when the rest is the system's wording
};

class BadInputTest : public GatewayServerTest, public testing::WithParamInterface<BadInput> {};

TEST_P(BadInputTest, GivesItsErrorCardWithinTheBound) {
  const BadInput& input = GetParam();
  const std::string address = input.address(origin_);
  const auto start = std::chrono::steady_clock::now();
  const Reply reply = Send(Url(address));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, kBounds.total + 2s);
  EXPECT_EQ(reply.status, 200u);
  EXPECT_EQ(reply.contentType, "text/html; charset=utf-8");
  EXPECT_EQ(reply.policy, ContentSecurityPolicy());
  EXPECT_NE(reply.body.find(input.title), std::string::npos) << reply.body;
  EXPECT_NE(reply.body.find(input.message), std::string::npos) << reply.body;
}

// Bytes that are no deck, no page and no picture, the same on every run.
std::string Garbage() {
  std::string bytes;
  unsigned value = 12345;
  for (int i = 0; i < 4096; ++i) {
    value = value * 1103515245 + 12345;
    bytes += static_cast<char>(value >> 16);
  }
  return bytes;
}

std::string Routed(tests::LoopbackServer& origin, const std::string& path,
                   tests::Response response) {
  origin.Route(path, std::move(response));
  return origin.Url(path);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, BadInputTest,
    testing::Values(
        BadInput{"unreachable_host",
                 [](tests::LoopbackServer&) {
                   return "http://127.0.0.1:" + std::to_string(tests::ClosedLoopbackPort()) + "/";
                 },
                 "无法连接网站", "无法取得这个地址："},
        BadInput{"silent_origin",
                 [](tests::LoopbackServer& origin) {
                   return Routed(origin, "/silent", {.body = "", .neverAnswer = true});
                 },
                 "网站没有回答", "网站在 2 秒内没有回答。"},
        BadInput{"not_found",
                 [](tests::LoopbackServer& origin) { return origin.Url("/missing.wml"); },
                 "网站出错", "网站回答 HTTP 404 Not Found。"},
        BadInput{"server_error",
                 [](tests::LoopbackServer& origin) {
                   return Routed(origin, "/broken", {.status = 500, .body = "oops"});
                 },
                 "网站出错", "网站回答 HTTP 500 Internal Server Error。"},
        BadInput{"huge_answer",
                 [](tests::LoopbackServer& origin) {
                   return Routed(origin, "/huge", Wml(std::string(200 * 1024, 'x')));
                 },
                 "内容太大", "网站的回答超过了 64 KB 的上限。"},
        BadInput{"huge_answer_in_chunks",
                 [](tests::LoopbackServer& origin) {
                   tests::Response huge = Wml(std::string(200 * 1024, 'x'));
                   huge.headers = {{"Transfer-Encoding", "chunked"}};
                   return Routed(origin, "/huge-chunked", huge);
                 },
                 "内容太大", "网站的回答超过了 64 KB 的上限。"},
        BadInput{"binary_garbage",
                 [](tests::LoopbackServer& origin) {
                   return Routed(origin, "/garbage",
                                 {.contentType = "application/octet-stream", .body = Garbage()});
                 },
                 "无法显示", "这个地址的内容不是 WML 或 HTML 页面。"},
        BadInput{"binary_garbage_as_wmlc",
                 [](tests::LoopbackServer& origin) {
                   return Routed(origin, "/garbage.wmlc",
                                 {.contentType = "application/vnd.wap.wmlc", .body = Garbage()});
                 },
                 "无法显示", "这个二进制 WML 页面无法解码。"},
        BadInput{"redirect_loop",
                 [](tests::LoopbackServer& origin) {
                   origin.Route("/loop-b", Redirect("/loop-a"));
                   return Routed(origin, "/loop-a", Redirect("/loop-b"));
                 },
                 "转向循环", "网站的转向回到了已经去过的地址。"},
        BadInput{"redirect_chain_too_long",
                 [](tests::LoopbackServer& origin) {
                   for (int i = 1; i <= 5; ++i) {
                     origin.Route("/hop" + std::to_string(i),
                                  Redirect("/hop" + std::to_string(i + 1)));
                   }
                   return origin.Url("/hop1");
                 },
                 "转向太多", "网站转向超过了 3 次。"},
        BadInput{"redirect_to_file",
                 [](tests::LoopbackServer& origin) {
                   return Routed(origin, "/to-file", Redirect("file:///etc/passwd"));
                 },
                 "地址无效", "网站转向了网关不能取的地址。"},
        BadInput{"ftp_scheme",
                 [](tests::LoopbackServer&) { return std::string("ftp://example.com/a"); },
                 "地址无效", "网关只取 http 和 https 地址。"},
        BadInput{"mailto_scheme",
                 [](tests::LoopbackServer&) { return std::string("mailto:someone@example.com"); },
                 "地址无效", "网关只取 http 和 https 地址。"},
        BadInput{"no_host", [](tests::LoopbackServer&) { return std::string(); }, "地址无效",
                 "网关只取 http 和 https 地址。"},
        BadInput{"bad_wbmp",
                 [](tests::LoopbackServer& origin) {
                   return Routed(origin, "/bad.wbmp",
                                 {.contentType = "image/vnd.wap.wbmp", .body = "\x01\x02"});
                 },
                 "图片无效", "这张 WBMP 图片无法读出。"}),
    [](const auto& info) { return std::string(info.param.description); });

TEST_F(GatewayServerTest, OnlyDirAddressesAndGetOrPostAreServed) {
  EXPECT_EQ(Send("http://127.0.0.1:" + std::to_string(gateway_.port()) + "/other").status, 404u);
  EXPECT_EQ(Send(Url(origin_.Url("/deck.wml")), {.method = "PUT"}).status, 405u);
  EXPECT_TRUE(origin_.requests().empty());
}

// The local addresses that listen on `port`, as the kernel lists them (hex, as in /proc/net).
std::vector<std::string> ListeningAddresses(std::uint16_t port) {
  std::vector<std::string> addresses;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state;
      fields >> slot >> local >> remote >> state;
      char suffix[8];
      std::snprintf(suffix, sizeof suffix, ":%04X", port);
      if (state == "0A" && local.ends_with(suffix)) {
        addresses.push_back(local.substr(0, local.size() - 5));
      }
    }
  }
  return addresses;
}

TEST_F(GatewayServerTest, ListensOnLoopbackOnly) {
  EXPECT_EQ(ListeningAddresses(gateway_.port()), std::vector<std::string>{"0100007F"});
}

TEST_F(GatewayServerTest, ATakenPortGivesNoGatewayAndSaysWhy) {
  const Server second(gateway_.port(), kBounds);
  EXPECT_EQ(second.port(), 0);
  EXPECT_FALSE(second.error().empty());
}

struct TypedAddress {
  const char* typed;
  const char* address;
};

TEST(OriginAddressTest, TypedAddressesBecomeHttpAddresses) {
  const TypedAddress cases[] = {
      {"wap.example.com", "http://wap.example.com/"},
      {"wap.example.com:8080/a.wml?x=%20", "http://wap.example.com:8080/a.wml?x=%20"},
      {"localhost:81", "http://localhost:81/"},
      {"HTTPS://wap.example.com/x", "https://wap.example.com/x"},
      {"http://wap.example.com/a b", "http://wap.example.com/a%20b"},
      {"wtai://wp/mc;123", ""},
      {"javascript:alert(1)", ""},
      {"data:text/html,x", ""},
      {"file:///etc/passwd", ""},
      {"", ""},
  };
  for (const TypedAddress& one : cases)
    EXPECT_EQ(OriginAddress(one.typed), one.address) << one.typed;
  EXPECT_EQ(ReferrerOf("http://127.0.0.1:1/dir/wap.example.com/a.wml?x=1"),
            "http://wap.example.com/a.wml?x=1");
  EXPECT_EQ(ReferrerOf("http://127.0.0.1:1/other/wap.example.com/"), "");
}

struct Ran {
  bool ended = false;
  int exitStatus = -1;
  std::string out;
};

constexpr auto kPipes = static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE |
                                                      G_SUBPROCESS_FLAGS_STDERR_SILENCE);

// Runs wapgate with `args` until it ends by itself or `stop` holds; then it gets SIGTERM.
Ran RunWapgate(std::vector<const char*> args, const std::function<bool()>& stop = nullptr) {
  args.insert(args.begin(), ZW_WAPGATE);
  args.push_back(nullptr);
  Ran ran;
  GSubprocess* process = g_subprocess_newv(args.data(), kPipes, nullptr);
  if (process == nullptr) return ran;
  struct Waiting {
    Ran* ran;
    GSubprocess* process;
  } waiting{&ran, process};
  g_subprocess_communicate_utf8_async(
      process, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* waiting = static_cast<Waiting*>(data);
        char* out = nullptr;
        g_subprocess_communicate_utf8_finish(G_SUBPROCESS(source), result, &out, nullptr, nullptr);
        waiting->ran->out = out != nullptr ? out : "";
        g_free(out);
        g_subprocess_wait(waiting->process, nullptr, nullptr);
        waiting->ran->exitStatus = g_subprocess_get_exit_status(waiting->process);
        waiting->ran->ended = true;
      },
      &waiting);
  if (stop) {
    if (!tests::WaitUntil([&] { return ran.ended || stop(); }, 10s)) ADD_FAILURE() << "never ready";
    if (!ran.ended) g_subprocess_send_signal(process, SIGTERM);
  }
  if (!tests::WaitUntil([&] { return ran.ended; }, 10s)) {
    g_subprocess_force_exit(process);
    tests::WaitUntil([&] { return ran.ended; }, 10s);
  }
  g_object_unref(process);
  return ran;
}

TEST(WapgateTest, ServesTheDemoOnTheGivenPortUntilTerminated) {
  const std::string port = std::to_string(tests::ClosedLoopbackPort());
  const std::string url = "http://127.0.0.1:" + port + "/dir/" + std::string(kDemoHost);
  const std::string demo = ConvertAnswer(*DemoAnswer(OriginAddress(kDemoHost)));
  bool served = false;
  const Ran ran = RunWapgate({"--port", port.c_str()}, [&] {
    SoupSession* session = soup_session_new_with_options("timeout", 2, nullptr);
    SoupMessage* message = soup_message_new("GET", url.c_str());
    GBytes* body = soup_session_send_and_read(session, message, nullptr, nullptr);
    if (body != nullptr) {
      gsize size = 0;
      const auto* data = static_cast<const char*>(g_bytes_get_data(body, &size));
      served = std::string(data, size) == demo;
      g_bytes_unref(body);
    }
    g_object_unref(message);
    g_object_unref(session);
    return served;
  });
  EXPECT_TRUE(served);
  EXPECT_TRUE(ran.ended);
  EXPECT_EQ(ran.exitStatus, 0);
  EXPECT_EQ(ran.out, "wapgate: http://127.0.0.1:" + port + "/dir/\n");
}

TEST(WapgateTest, GivesEachBrowserASessionOfItsOwn) {
  tests::LoopbackServer origin{tests::LoopbackServer::Threading::OwnThread};
  origin.Route("/deck.wml", Wml(kDeck));
  const std::string port = std::to_string(tests::ClosedLoopbackPort());
  const std::string url = "http://127.0.0.1:" + port + "/dir/" + origin.Url("/deck.wml");
  std::string sessionCookie;
  RunWapgate({"--port", port.c_str()}, [&] {
    SoupSession* session = soup_session_new_with_options("timeout", 2, nullptr);
    SoupMessage* message = soup_message_new("GET", url.c_str());
    GBytes* body = soup_session_send_and_read(session, message, nullptr, nullptr);
    if (body != nullptr) {
      const char* cookie =
          soup_message_headers_get_one(soup_message_get_response_headers(message), "Set-Cookie");
      sessionCookie = cookie != nullptr ? cookie : "(none)";
      g_bytes_unref(body);
    }
    g_object_unref(message);
    g_object_unref(session);
    return !sessionCookie.empty();
  });
  EXPECT_TRUE(sessionCookie.starts_with("zw_session=")) << sessionCookie;
}

struct Usage {
  const char* description;
  std::vector<const char*> args;
  int exitStatus;
  bool usageOnStdout;
};

TEST(WapgateTest, HelpAndBadArgumentsGiveTheUsage) {
  const Usage cases[] = {{"help", {"--help"}, 0, true},
                         {"port_without_number", {"--port"}, 2, false},
                         {"port_out_of_range", {"--port", "70000"}, 2, false},
                         {"port_not_a_number", {"--port", "8o"}, 2, false},
                         {"unknown", {"--verbose"}, 2, false}};
  for (const Usage& usage : cases) {
    const Ran ran = RunWapgate(usage.args);
    EXPECT_TRUE(ran.ended) << usage.description;
    EXPECT_EQ(ran.exitStatus, usage.exitStatus) << usage.description;
    EXPECT_EQ(ran.out.starts_with("Usage: wapgate"), usage.usageOnStdout) << usage.description;
  }
}

}  // namespace
}  // namespace gateway
