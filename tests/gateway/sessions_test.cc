// Cookies and passwords kept by the gateway for its browsers: a real gateway on its own thread,
// loopback origins that set cookies and ask for passwords, and browsers that are either HTTP
// clients with a cookie jar of their own or a real view.
#include "gateway/sessions.h"

#include <gtest/gtest.h>
#include <libsoup/soup.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <vector>

#include "gateway/gateway_server.h"
#include "tests/gateway/gateway_client.h"
#include "tests/support/loopback_server.h"
#include "tests/support/page_fixture.h"
#include "tests/support/test_environment.h"
#include "tests/support/wait.h"

namespace gateway {
namespace {

using namespace std::chrono_literals;

using Reply = tests::GatewayReply;

// A browser as the gateway sees it: an HTTP client that keeps the cookies the gateway gives it and
// follows its redirects.
class Browser {
 public:
  Browser() { soup_session_add_feature(session_, SOUP_SESSION_FEATURE(jar_)); }
  ~Browser() {
    g_object_unref(jar_);
    g_object_unref(session_);
  }
  Browser(const Browser&) = delete;
  Browser& operator=(const Browser&) = delete;

  Reply Get(const std::string& url) { return Send("GET", url, {}); }
  Reply Post(const std::string& url, const std::map<std::string, std::string>& form) {
    GHashTable* fields = g_hash_table_new(g_str_hash, g_str_equal);
    for (const auto& [name, value] : form) {
      g_hash_table_insert(fields, const_cast<char*>(name.c_str()),
                          const_cast<char*>(value.c_str()));
    }
    char* encoded = soup_form_encode_hash(fields);
    g_hash_table_destroy(fields);
    const std::string body = encoded;
    g_free(encoded);
    return Send("POST", url, body);
  }

  // The cookies the browser holds, as "name=value".
  std::vector<std::string> Cookies() const {
    std::vector<std::string> names;
    GSList* all = soup_cookie_jar_all_cookies(jar_);
    for (GSList* item = all; item != nullptr; item = item->next) {
      auto* cookie = static_cast<SoupCookie*>(item->data);
      names.push_back(std::string(soup_cookie_get_name(cookie)) + "=" +
                      soup_cookie_get_value(cookie));
    }
    g_slist_free_full(all, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
    return names;
  }
  SoupCookieJar* jar() const { return jar_; }

 private:
  Reply Send(const char* method, const std::string& url, const std::string& form) {
    return tests::AskGateway(
        session_, url,
        {.method = method, .contentType = "application/x-www-form-urlencoded", .body = form});
  }

  SoupSession* session_ = soup_session_new_with_options("timeout", 30, nullptr);
  SoupCookieJar* jar_ = soup_cookie_jar_new();
};

constexpr Bounds kBounds{.connect = 2s, .total = 5s};

std::string Deck(const std::string& title) {
  return "<?xml version=\"1.0\"?>\n<wml><card id=\"main\" title=\"" + title + "\"><p>" + title +
         "</p></card></wml>";
}

tests::Response Wml(const std::string& title, std::map<std::string, std::string> headers = {}) {
  return {.contentType = "text/vnd.wap.wml", .body = Deck(title), .headers = std::move(headers)};
}

tests::Response SettingCookie(const std::string& title, const std::string& cookie) {
  return Wml(title, {{"Set-Cookie", cookie}});
}

// The Cookie header of the origin's last request for `path`; "-" when it had none.
std::string CookieSent(const tests::LoopbackServer& origin, const std::string& path) {
  std::string cookie = "(no request)";
  for (const auto& request : origin.requests()) {
    if (request.path != path) continue;
    auto found = request.headers.find("Cookie");
    cookie = found != request.headers.end() ? found->second : "-";
  }
  return cookie;
}

// A folder of its own for each test's jar, inside the test's data home.
std::string FreshJarFile() {
  static int count = 0;
  return (tests::TestHome() / "data" / "jars" / std::to_string(++count) / "cookies.txt").string();
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

unsigned Mode(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

class SessionsTest : public testing::Test {
 protected:
  std::string Through(const tests::LoopbackServer& origin, const std::string& path) const {
    return Gateway() + "/dir/" + origin.Url(path);
  }
  std::string Gateway() const { return "http://127.0.0.1:" + std::to_string(gateway_->port()); }

  tests::LoopbackServer origin_{tests::LoopbackServer::Threading::OwnThread};
  std::string jarFile_ = FreshJarFile();
  std::unique_ptr<Server> gateway_ =
      std::make_unique<Server>(0, kBounds, SessionOptions{.jarFile = jarFile_});
  Browser browser_;
};

TEST_F(SessionsTest, ALoginCookieComesBackOnALaterDeckAndNeverReachesTheBrowser) {
  origin_.Route("/login.wml", SettingCookie("In", "sid=s3cr3t; Path=/; HttpOnly"));
  origin_.Route("/member.wml", Wml("Member"));
  const Reply login = browser_.Get(Through(origin_, "/login.wml"));
  EXPECT_NE(login.body.find("In"), std::string::npos);
  EXPECT_TRUE(login.setCookies.empty());
  browser_.Get(Through(origin_, "/member.wml"));
  EXPECT_EQ(CookieSent(origin_, "/member.wml"), "sid=s3cr3t");
  EXPECT_TRUE(browser_.Cookies().empty());
}

TEST_F(SessionsTest, TwoOriginsCookiesNeverMix) {
  // Cookies do not tell ports apart, so the second origin has a host name of its own.
  tests::LoopbackServer other{tests::LoopbackServer::Threading::OwnThread};
  origin_.Route("/set", SettingCookie("A", "who=a; Max-Age=600"));
  other.Route("/set", SettingCookie("B", "who=b; Max-Age=600"));
  origin_.Route("/get", Wml("A"));
  other.Route("/get", Wml("B"));
  const std::string otherBase = "http://localhost:" + std::to_string(other.port());
  browser_.Get(Through(origin_, "/set"));
  browser_.Get(Gateway() + "/dir/" + otherBase + "/set");
  browser_.Get(Through(origin_, "/get"));
  browser_.Get(Gateway() + "/dir/" + otherBase + "/get");
  EXPECT_EQ(CookieSent(origin_, "/get"), "who=a");
  EXPECT_EQ(CookieSent(other, "/get"), "who=b");
}

struct CookieRule {
  const char* description;
  const char* setCookie;  // set by the origin's /shop/enter
  const char* path;       // then asked for
  const char* sent;       // the Cookie header the origin gets there
};

TEST_F(SessionsTest, PathExpiryAndSecureRulesDecideWhatIsSent) {
  const CookieRule rules[] = {
      {"path_inside", "cart=1; Path=/shop", "/shop/list", "cart=1"},
      {"path_outside", "cart=1; Path=/shop", "/news", "-"},
      {"path_prefix_is_not_a_segment", "cart=1; Path=/shop", "/shopping", "-"},
      {"expired", "cart=1; Expires=Thu, 01 Jan 1970 00:00:00 GMT", "/shop/list", "-"},
      {"secure_over_http", "cart=1; Secure", "/shop/list", "-"},
  };
  for (const CookieRule& rule : rules) {
    SCOPED_TRACE(rule.description);
    // Each case starts from an empty jar.
    gateway_.reset();
    std::filesystem::remove(jarFile_);
    gateway_ = std::make_unique<Server>(0, kBounds, SessionOptions{.jarFile = jarFile_});
    origin_.Route("/shop/enter", SettingCookie("Enter", rule.setCookie));
    origin_.Route(rule.path, Wml("Next"));
    origin_.ClearRequests();
    browser_.Get(Through(origin_, "/shop/enter"));
    browser_.Get(Through(origin_, rule.path));
    EXPECT_EQ(CookieSent(origin_, rule.path), rule.sent);
  }
}

TEST_F(SessionsTest, ACookieOverwrittenAsExpiredIsGone) {
  origin_.RouteInTurn("/set", {SettingCookie("Set", "old=1; Max-Age=600"),
                               SettingCookie("Unset", "old=; Max-Age=0")});
  origin_.Route("/get", Wml("Get"));
  browser_.Get(Through(origin_, "/set"));
  browser_.Get(Through(origin_, "/get"));
  EXPECT_EQ(CookieSent(origin_, "/get"), "old=1");
  browser_.Get(Through(origin_, "/set"));
  browser_.Get(Through(origin_, "/get"));
  EXPECT_EQ(CookieSent(origin_, "/get"), "-");
}

TEST_F(SessionsTest, TheJarSurvivesARestartOwnerReadableOnly) {
  origin_.Route("/set", SettingCookie("Set", "kept=1; Max-Age=600"));
  origin_.Route("/set-session", SettingCookie("Set", "gone=1"));
  origin_.Route("/get", Wml("Get"));
  browser_.Get(Through(origin_, "/set"));
  browser_.Get(Through(origin_, "/set-session"));
  gateway_.reset();
  EXPECT_EQ(Mode(jarFile_), 0600u);
  EXPECT_EQ(Mode(std::filesystem::path(jarFile_).parent_path()), 0700u);
  EXPECT_NE(ReadFile(jarFile_).find("kept"), std::string::npos);
  gateway_ = std::make_unique<Server>(0, kBounds, SessionOptions{.jarFile = jarFile_});
  browser_.Get(Through(origin_, "/get"));
  // A cookie without an expiry ends with the gateway's session, as with a browser's.
  EXPECT_EQ(CookieSent(origin_, "/get"), "kept=1");
  EXPECT_EQ(Mode(jarFile_), 0600u);
}

TEST_F(SessionsTest, AJarFileLeftWithWiderModesIsMadeOwnerOnly) {
  gateway_.reset();
  std::filesystem::create_directories(std::filesystem::path(jarFile_).parent_path());
  std::ofstream(jarFile_) << "";
  chmod(jarFile_.c_str(), 0644);
  chmod(std::filesystem::path(jarFile_).parent_path().c_str(), 0755);
  gateway_ = std::make_unique<Server>(0, kBounds, SessionOptions{.jarFile = jarFile_});
  EXPECT_EQ(Mode(jarFile_), 0600u);
  EXPECT_EQ(Mode(std::filesystem::path(jarFile_).parent_path()), 0700u);
}

TEST(DefaultJarTest, IsInTheUsersDataFolderOwnerReadableOnly) {
  const std::filesystem::path jar = DefaultJarFile();
  EXPECT_EQ(jar, tests::TestHome() / "data" / "zelvanowap" / "gateway" / "cookies.txt");
  const Server gateway(0, kBounds, SessionOptions{.jarFile = jar.string()});
  EXPECT_EQ(Mode(jar.string()), 0600u);
  EXPECT_EQ(Mode(jar.parent_path().string()), 0700u);
}

TEST(PerClientSessionsTest, EachBrowserHasItsOwnJarAndAMadeUpCookieIsNotTakenOver) {
  tests::LoopbackServer origin{tests::LoopbackServer::Threading::OwnThread};
  const Server gateway(0, kBounds, SessionOptions{.perClient = true});
  origin.Route("/login", SettingCookie("In", "sid=alice; Max-Age=600"));
  origin.Route("/member", Wml("Member"));
  const std::string base = "http://127.0.0.1:" + std::to_string(gateway.port()) + "/dir/";
  Browser alice;
  Browser bob;
  const Reply first = alice.Get(base + origin.Url("/login"));
  ASSERT_EQ(first.setCookies.size(), 1u);
  EXPECT_TRUE(
      std::regex_match(first.setCookies[0], std::regex("zw_session=[0-9a-f]{32}; Path=/; HttpOnly; "
                                                       "SameSite=Strict")))
      << first.setCookies[0];
  bob.Get(base + origin.Url("/member"));
  EXPECT_EQ(CookieSent(origin, "/member"), "-");
  alice.Get(base + origin.Url("/member"));
  EXPECT_EQ(CookieSent(origin, "/member"), "sid=alice");
  // Each browser holds the gateway's cookie only, never an origin's.
  ASSERT_EQ(alice.Cookies().size(), 1u);
  EXPECT_TRUE(alice.Cookies()[0].starts_with("zw_session="));
  ASSERT_EQ(bob.Cookies().size(), 1u);
  EXPECT_NE(alice.Cookies()[0], bob.Cookies()[0]);
  // A browser that makes a cookie up gets a session of its own, not one it names.
  Browser mallory;
  GUri* gatewayUri = g_uri_parse(base.c_str(), G_URI_FLAGS_NONE, nullptr);
  soup_cookie_jar_set_cookie(mallory.jar(), gatewayUri,
                             "zw_session=00000000000000000000000000000000");
  g_uri_unref(gatewayUri);
  const Reply made = mallory.Get(base + origin.Url("/member"));
  EXPECT_EQ(CookieSent(origin, "/member"), "-");
  ASSERT_EQ(made.setCookies.size(), 1u);
  EXPECT_FALSE(made.setCookies[0].starts_with("zw_session=00000000000000000000000000000000"));
}

TEST(PerClientSessionsTest, TheLongestUnusedBrowserGoesWhenTooManyAreKept) {
  tests::LoopbackServer origin{tests::LoopbackServer::Threading::OwnThread};
  const Server gateway(0, kBounds, SessionOptions{.perClient = true});
  origin.Route("/login", SettingCookie("In", "sid=first; Max-Age=600"));
  origin.Route("/member", Wml("Member"));
  const std::string base = "http://127.0.0.1:" + std::to_string(gateway.port()) + "/dir/";
  Browser first;
  Browser recent;
  first.Get(base + origin.Url("/login"));
  recent.Get(base + origin.Url("/login"));
  for (std::size_t i = 2; i < kMaxClients; ++i) Browser().Get(base + origin.Url("/member"));
  // Used again, `first` is no longer the longest unused; `recent` goes.
  first.Get(base + origin.Url("/member"));
  EXPECT_EQ(CookieSent(origin, "/member"), "sid=first");
  Browser().Get(base + origin.Url("/member"));
  EXPECT_EQ(recent.Get(base + origin.Url("/member")).setCookies.size(), 1u);
  EXPECT_EQ(CookieSent(origin, "/member"), "-");
  first.Get(base + origin.Url("/member"));
  EXPECT_EQ(CookieSent(origin, "/member"), "sid=first");
}

// The id of the login card in `page`; empty when the page is not one.
std::string LoginId(const std::string& page) {
  std::smatch match;
  if (!std::regex_search(page, match, std::regex("name=\"login\" value=\"([0-9a-f]+)\"")))
    return {};
  return match[1];
}

// Every file the test's home holds, read whole: where the gateway could have written anything.
std::string EverythingWritten() {
  std::string all;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(tests::TestHome())) {
    if (entry.is_regular_file()) all += ReadFile(entry.path());
  }
  return all;
}

class AuthenticationTest : public SessionsTest, public testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    origin_.RequirePassword("/secret", GetParam(), "Members", "zhang", "Pa55-word");
    origin_.Route("/secret/deck.wml",
                  SettingCookie("Inside", "inside=1; Max-Age=600; Path=/secret"));
  }
  std::string Protected() const { return Through(origin_, "/secret/deck.wml"); }
  Reply Answer(const Reply& card, const std::string& password) {
    return browser_.Post(
        Gateway() + std::string(kLoginPath),
        {{"login", LoginId(card.body)}, {"user", "zhang"}, {"password", password}});
  }
};

TEST_P(AuthenticationTest, TheLoginCardsAnswerReachesTheOrigin) {
  const Reply card = browser_.Get(Protected());
  EXPECT_EQ(card.status, 200u);
  EXPECT_EQ(card.cacheControl, "no-store");
  EXPECT_NE(card.body.find("「Members」需要登录"), std::string::npos) << card.body;
  EXPECT_NE(card.body.find("action=\"/login\""), std::string::npos);
  EXPECT_NE(card.body.find("type=\"password\" name=\"password\""), std::string::npos);
  ASSERT_FALSE(LoginId(card.body).empty());
  const Reply inside = Answer(card, "Pa55-word");
  EXPECT_NE(inside.body.find("<title>Inside</title>"), std::string::npos) << inside.body;
  const auto requests = origin_.requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_TRUE(requests.back().headers.at("Authorization").starts_with(GetParam()));
  // Later decks of the realm need no card, and the password stays out of every answer and file.
  const Reply again = browser_.Get(Protected());
  EXPECT_NE(again.body.find("<title>Inside</title>"), std::string::npos);
  for (const Reply* reply : {&card, &inside, &again}) {
    EXPECT_EQ(reply->body.find("Pa55-word"), std::string::npos);
  }
  EXPECT_TRUE(browser_.Cookies().empty());
  gateway_.reset();
  const std::string written = EverythingWritten();
  EXPECT_NE(ReadFile(jarFile_).find("inside"), std::string::npos);
  gchar* basic = g_base64_encode(reinterpret_cast<const guchar*>("zhang:Pa55-word"), 15);
  EXPECT_EQ(written.find("Pa55-word"), std::string::npos);
  EXPECT_EQ(written.find(basic), std::string::npos);
  g_free(basic);
}

TEST_P(AuthenticationTest, AWrongPasswordAsksAgainThenGivesAnErrorCard) {
  Reply card = browser_.Get(Protected());
  for (int left = kMaxRefusals - 1; left > 0; --left) {
    card = Answer(card, "wrong");
    EXPECT_NE(card.body.find("用户名或密码不对，还可以再试 " + std::to_string(left) + " 次。"),
              std::string::npos)
        << card.body;
  }
  const Reply refused = Answer(card, "wrong");
  EXPECT_NE(refused.body.find("登录失败"), std::string::npos) << refused.body;
  EXPECT_EQ(refused.cacheControl, "no-store");
  EXPECT_TRUE(LoginId(refused.body).empty());
  // Asked again from the start, the right password lets the user in.
  const Reply fresh = browser_.Get(Protected());
  EXPECT_EQ(fresh.body.find("还可以再试"), std::string::npos);
  const Reply inside = Answer(fresh, "Pa55-word");
  EXPECT_NE(inside.body.find("<title>Inside</title>"), std::string::npos) << inside.body;
}

INSTANTIATE_TEST_SUITE_P(Schemes, AuthenticationTest, testing::Values("Basic", "Digest"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(SessionsTest, OtherChallengesGiveTheErrorCardOfThe401) {
  origin_.Route("/token", {.status = 401,
                           .contentType = "text/vnd.wap.wml",
                           .body = Deck("Token"),
                           .headers = {{"WWW-Authenticate", "Bearer realm=\"api\""}}});
  const Reply reply = browser_.Get(Through(origin_, "/token"));
  EXPECT_NE(reply.body.find("网站回答 HTTP 401 Unauthorized。"), std::string::npos) << reply.body;
  EXPECT_TRUE(LoginId(reply.body).empty());
}

TEST_F(SessionsTest, ALoginCardAnswerWithoutItsCardIsTurnedAway) {
  origin_.RequirePassword("/secret", "Basic", "Members", "zhang", "Pa55-word");
  origin_.Route("/secret/deck.wml", Wml("Inside"));
  for (const char* id : {"", "0123456789abcdef0123456789abcdef"}) {
    const Reply reply = browser_.Post(Gateway() + std::string(kLoginPath),
                                      {{"login", id}, {"user", "zhang"}, {"password", "x"}});
    EXPECT_NE(reply.body.find("登录已过期"), std::string::npos) << id;
  }
  EXPECT_TRUE(origin_.requests().empty());
}

TEST(LoginPageTest, TheOriginsRealmAndHostAreShownAsText) {
  const std::string page =
      LoginPage({.address = "http://wap.example.com/",
                 .realm = {.authority = "wap.example.com:80", .realm = "<script>x()</script>\""},
                 .scheme = "Basic",
                 .refusals = 1},
                "abc");
  EXPECT_EQ(page.find("<script>x()"), std::string::npos);
  EXPECT_NE(page.find("wap.example.com:80 的「&lt;script&gt;x()&lt;/script&gt;&quot;」需要登录。"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("还可以再试 2 次。"), std::string::npos);
}

// The card in a real view: typed into, sent with its own button, and the deck shown after it.
TEST_F(SessionsTest, TheLoginCardWorksInARealView) {
  origin_.RequirePassword("/secret", "Digest", "Members", "zhang", "Pa55-word");
  origin_.Route("/secret/deck.wml", SettingCookie("Inside", "inside=1; Path=/"));
  tests::PageFixture page;
  ASSERT_TRUE(page.Load(Through(origin_, "/secret/deck.wml")));
  EXPECT_EQ(page.EvaluateInPage("document.title"), "需要登录");
  EXPECT_EQ(page.EvaluateInPage("document.querySelector('input[name=password]').type"), "password");
  page.EvaluateInPage(
      "document.querySelector('input[name=user]').value = 'zhang';"
      "document.querySelector('input[name=password]').value = 'Pa55-word';"
      "document.querySelector('.zw-login-submit').click(); ''");
  EXPECT_TRUE(tests::WaitUntil(
      [&] {
        const char* title = webkit_web_view_get_title(page.view());
        return title != nullptr && std::string(title) == "Inside" &&
               !webkit_web_view_is_loading(page.view());
      },
      10s));
  EXPECT_EQ(page.EvaluateInPage("document.cookie"), "");
  // The view's own cookie store holds nothing for the gateway's host.
  struct Asked {
    bool done = false;
    int count = -1;
  } asked;
  WebKitCookieManager* cookies = webkit_website_data_manager_get_cookie_manager(
      webkit_web_context_get_website_data_manager(webkit_web_view_get_context(page.view())));
  webkit_cookie_manager_get_cookies(
      cookies, Gateway().c_str(), nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* asked = static_cast<Asked*>(data);
        GList* list = webkit_cookie_manager_get_cookies_finish(WEBKIT_COOKIE_MANAGER(source),
                                                               result, nullptr);
        asked->count = static_cast<int>(g_list_length(list));
        g_list_free_full(list, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
        asked->done = true;
      },
      &asked);
  ASSERT_TRUE(tests::WaitUntil([&] { return asked.done; }, 5s));
  EXPECT_EQ(asked.count, 0);
  EXPECT_EQ(page.EvaluateInPage("document.documentElement.outerHTML.includes('Pa55-word')"),
            "false");
}

}  // namespace
}  // namespace gateway
