// Fetches a WAP address from its origin as a phone's gateway does: the WAP browser's headers, a
// bound on the time and the size of the answer, redirects followed by hand so that a loop, a chain
// too long or a jump to another scheme stops with a reason instead of an answer.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "gateway/conversion.h"

typedef struct _SoupCookieJar SoupCookieJar;

namespace gateway {

// The limits every origin fetch stays within.
struct Bounds {
  std::chrono::seconds connect{10};  // to connect, and between any two reads
  std::chrono::seconds total{20};    // from the request to the last byte of the answer
  std::size_t maxAnswerBytes = 1024 * 1024;
  int maxRedirects = 5;
};

// The headers of the WAP browser the gateway stands for.
inline constexpr std::string_view kWapAccept =
    "text/vnd.wap.wml, application/vnd.wap.wmlc, text/vnd.wap.wmlscript, "
    "application/vnd.wap.wmlscriptc, image/vnd.wap.wbmp, application/vnd.wap.xhtml+xml, "
    "application/xhtml+xml, text/html;q=0.9, image/png, image/gif, image/jpeg, */*;q=0.1";
inline constexpr std::string_view kWapUserAgent =
    "Zelvanowap/5.2 (WAP 1.2.1; 176x208) Profile/MIDP-2.0 Configuration/CLDC-1.1";

struct OriginRequest {
  std::string method = "GET";  // GET or POST
  std::string address{};       // absolute http or https address
  std::string contentType{};   // of `body`, for POST
  std::string body{};
  std::string referrer{};  // absolute address of the deck that led here; empty when typed
};

// Why a fetch gave no answer: the title and the text of the error card.
struct FetchFailure {
  std::string title;
  std::string message;
};

// Where an origin asks for a password: its "host:port" and the realm of its challenge.
struct Realm {
  std::string authority;
  std::string realm;
  auto operator<=>(const Realm&) const = default;
};

// A user name and password the user gave for a realm. Kept in memory for the session only.
struct Password {
  std::string user;
  std::string password;
  int refusals = 0;  // how many given in a row the origin turned down
};
using Passwords = std::map<Realm, Password>;

// An origin answered 401 with a Basic or Digest challenge that the session had no password for,
// or that turned the password given down.
struct Challenge {
  std::string address;  // the address that asked, after redirects
  Realm realm;
  std::string scheme;  // "Basic" or "Digest"
  int refusals = 0;    // passwords turned down in a row, this one included
};

struct FetchOutcome {
  std::optional<OriginAnswer> answer;  // set when the origin answered 2xx within the bounds
  FetchFailure failure;                // otherwise
  std::optional<Challenge> challenge;  // with the failure, when a password is what it needs
};

// The absolute http or https address for what a user typed or a page linked: a host and path
// without a scheme gets "http://"; empty when the address has another scheme or no host.
std::string OriginAddress(std::string_view typed);

// The origin address behind a gateway address ("http://gateway/dir/<address>") as a browser
// sends it in Referer; empty for anything else.
std::string ReferrerOf(std::string_view gatewayReferer);

// Runs fetches on the thread and main context it was created on; their callbacks come there.
// With a `jar`, the origins' cookies are kept in it and sent back by their domain, path, expiry
// and secure rules; with `passwords`, an origin's Basic or Digest challenge is answered from them,
// and a password the origin turns down is dropped from them. Both outlive the fetcher.
class OriginFetcher {
 public:
  explicit OriginFetcher(const Bounds& bounds, SoupCookieJar* jar = nullptr,
                         Passwords* passwords = nullptr);
  ~OriginFetcher();  // cancels what still runs, as CancelAll
  OriginFetcher(const OriginFetcher&) = delete;
  OriginFetcher& operator=(const OriginFetcher&) = delete;

  void Fetch(OriginRequest request, std::function<void(FetchOutcome)> done);

  // Cancels every running fetch without calling it back; each ends on a later turn of the main
  // context, and Idle() tells when all have.
  void CancelAll();
  bool Idle() const;

  struct State;
  struct Job;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace gateway
