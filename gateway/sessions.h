// What the gateway keeps for the browsers it serves: each one's cookies from the origins, the
// passwords its user gave, and the login cards on show. The browser only ever sees the gateway's
// host, so none of this is ever passed to it.
#pragma once

#include <libsoup/soup.h>

#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "gateway/origin_fetch.h"

namespace gateway {

// The gateway's own route that a login card posts to.
inline constexpr std::string_view kLoginPath = "/login";
// Passwords turned down in a row before the login card gives way to an error card.
inline constexpr int kMaxRefusals = 3;
// Browsers whose sessions a per-client gateway keeps; the longest unused one goes first.
inline constexpr std::size_t kMaxClients = 64;

// How a gateway keeps sessions.
struct SessionOptions {
  // One session for every browser, its cookies kept across restarts in this file (mode 0600, its
  // folder 0700); empty: in memory only.
  std::string jarFile{};
  // One session per browser, told apart by a random cookie of the gateway's own, in memory for as
  // long as the gateway runs; `jarFile` is not used.
  bool perClient = false;
  // When set, only a browser that sends the gateway's own cookie with this value is served: the
  // program's own gateway serves its own views, not the pages of other browsers on the machine.
  std::string onlyClient{};
};

// The gateway's own cookie that tells its browsers apart.
inline constexpr std::string_view kClientCookie = "zw_session";

// A new random value for the gateway's cookie; empty when the system gives no random bytes.
std::string NewClientToken();

// Where the program's own gateway keeps its cookies: zelvanowap/gateway/cookies.txt in the user's
// data folder.
std::string DefaultJarFile();

// One browser's session.
struct BrowserSession {
  BrowserSession(const Bounds& bounds, const std::string& jarFile);
  ~BrowserSession();
  BrowserSession(const BrowserSession&) = delete;
  BrowserSession& operator=(const BrowserSession&) = delete;

  // A login card for `challenge`: a new random id, remembered until its answer comes.
  std::string AddLogin(const Challenge& challenge);
  // The challenge of the login card `id`, forgotten; nullopt when it is not one on show.
  std::optional<Challenge> TakeLogin(const std::string& id);

  SoupCookieJar* jar;
  Passwords passwords;
  std::map<std::string, Challenge> logins;
  std::unique_ptr<OriginFetcher> fetcher;
};

class Sessions {
 public:
  Sessions(const Bounds& bounds, const SessionOptions& options);

  // The session of the browser that sent `message`. Per client, a browser without a valid cookie
  // of the gateway gets a new session, and the cookie comes with the answer.
  BrowserSession& For(SoupServerMessage* message);
  // Whether the gateway serves the browser that sent `message` at all.
  bool Admits(SoupServerMessage* message) const;

  // As OriginFetcher's, for every session.
  void CancelAll();
  bool Idle() const;

 private:
  Bounds bounds_;
  SessionOptions options_;
  std::unique_ptr<BrowserSession> shared_;
  // Per client, by the gateway's cookie, the most recently used first.
  std::list<std::pair<std::string, std::unique_ptr<BrowserSession>>> clients_;
};

// The login card for `challenge`: user name, password, and a form that posts them with the card's
// `id` to the gateway's own login route, never to the origin.
std::string LoginPage(const Challenge& challenge, std::string_view id);

}  // namespace gateway
