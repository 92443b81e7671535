// A loopback HTTP server on port 0 for fixture pages. It runs either in the test's own main
// context, or on a thread of its own for code under test that blocks the window thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tests {

struct Response {
  unsigned status = 200;
  std::string contentType = "text/html; charset=utf-8";
  std::string body;
  bool neverAnswer = false;  // keeps the request open and never responds
  unsigned delayMs = 0;      // the answer is held back this long
  // When not empty: written to the connection as it stands in place of an answer, which then
  // closes (for answers no HTTP server would give). Keep it small on a MainContext server.
  std::string raw = {};
  std::map<std::string, std::string> headers{};  // sent besides Content-Type, e.g. Location
};

struct RecordedRequest {
  std::string method;
  std::string path;         // decoded path as the server saw it
  std::string query;        // raw query, without "?"; empty when none
  std::string target;       // the request target exactly as sent, path and query
  std::string httpVersion;  // "HTTP/1.0" or "HTTP/1.1"
  std::map<std::string, std::string> headers;
  std::string body;
};

// A loopback port that nothing listens on: bound for a moment, then released.
std::uint16_t ClosedLoopbackPort();

class LoopbackServer {
 public:
  enum class Threading { MainContext, OwnThread };
  explicit LoopbackServer(Threading threading = Threading::MainContext);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // Serves `response` for `path` (an exact path, without query); unknown paths give 404.
  void Route(const std::string& path, Response response);
  // Serves the responses for `path` one per request, in order; the last one answers every request
  // after it.
  void RouteInTurn(const std::string& path, std::vector<Response> responses);
  void Route(const std::string& path, std::string html) {
    Route(path, Response{.body = std::move(html)});
  }

  // Every path under `prefix` asks for `user` and `password` of `realm`, by the HTTP scheme
  // `scheme` ("Basic" or "Digest"); a request without them gets 401.
  void RequirePassword(const std::string& prefix, const std::string& scheme,
                       const std::string& realm, const std::string& user,
                       const std::string& password);

  std::uint16_t port() const;
  // "127.0.0.1:port", as a host setting.
  std::string host() const;
  // "http://127.0.0.1:port" + path.
  std::string Url(const std::string& path) const;

  std::vector<RecordedRequest> requests() const;
  std::size_t CountRequests(const std::string& path) const;
  void ClearRequests();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace tests
