// The gateway as an HTTP server on loopback: "GET /dir/<wap address>" and "POST /dir/<wap address>"
// fetch the address from its origin (or the demo site) and answer with the page the browser shows,
// pictures as the browser can draw them. It runs on a thread of its own with its own main
// context, so a window thread that blocks in a fetch or a page wait never stalls it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gateway/origin_fetch.h"
#include "gateway/sessions.h"
#include "gateway/wmlscript.h"

namespace gateway {

// The Content-Security-Policy of every answer: the only scripts that run are the gateway's page
// runtime and its soft keys' "javascript:" links, each allowed by its hash, and the translated
// WMLScript units the gateway itself serves; everything else the page loads comes back through
// the gateway.
const std::string& ContentSecurityPolicy();

class Server {
 public:
  // Listens on 127.0.0.1:`port`, a free port when 0, keeping sessions as `sessions` say.
  // "GET /wmls/<address>" answers the WMLScript unit at the address as the page's script runtime
  // loads it.
  explicit Server(std::uint16_t port = 0, const Bounds& bounds = {},
                  const SessionOptions& sessions = {}, const ScriptSupport& scripts = {});
  ~Server();  // stops listening and cancels the fetches still running
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // The port it listens on; 0 when it could not listen.
  std::uint16_t port() const;
  // Why it could not listen; empty when it listens.
  const std::string& error() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace gateway
