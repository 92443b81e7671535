#include "shell/embedded_gateway.h"

#include <string>

namespace shell {

EmbeddedGateway::EmbeddedGateway(platform::Settings& settings) {
  if (!settings.gatewayHost.empty()) return;
  server_ = std::make_unique<gateway::Server>(
      0, gateway::Bounds{}, gateway::SessionOptions{.jarFile = gateway::DefaultJarFile()});
  if (server_->port() != 0) settings.gatewayHost = "127.0.0.1:" + std::to_string(server_->port());
}

}  // namespace shell
