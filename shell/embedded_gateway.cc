#include "shell/embedded_gateway.h"

#include <string>

#include "platform/window_host.h"

namespace shell {

EmbeddedGateway::EmbeddedGateway(platform::Settings& settings) {
  if (!settings.gatewayHost.empty()) return;
  // Only the program's own views are served: pages of other browsers on the machine that find the
  // port do not reach the user's sites with the user's cookies and passwords.
  const std::string token = gateway::NewClientToken();
  server_ = std::make_unique<gateway::Server>(
      0, gateway::Bounds{},
      gateway::SessionOptions{.jarFile = gateway::DefaultJarFile(), .onlyClient = token});
  platform::InitWindowHost();
  if (server_->port() == 0 || token.empty() ||
      !platform::SetBrowserBoxCookie("127.0.0.1", std::string(gateway::kClientCookie), token)) {
    return;
  }
  settings.gatewayHost = "127.0.0.1:" + std::to_string(server_->port());
}

}  // namespace shell
