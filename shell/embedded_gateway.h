// The gateway the program runs for itself, so that a fresh start shows WAP pages without set-up.
#pragma once

#include <memory>

#include "gateway/gateway_server.h"
#include "platform/settings.h"

namespace shell {

class EmbeddedGateway {
 public:
  // When `settings` name no gateway host, starts the gateway on a free loopback port, its cookies
  // kept in gateway::DefaultJarFile(), serving only the program's browser boxes (they are given
  // its cookie), and points their host at it; otherwise the configured gateway is used and
  // nothing starts. When the gateway cannot listen the host stays empty and pages do not load.
  explicit EmbeddedGateway(platform::Settings& settings);

 private:
  std::unique_ptr<gateway::Server> server_;
};

}  // namespace shell
