// Requests to a gateway as the tests make them, and what came back.
#pragma once

#include <libsoup/soup.h>

#include <string>
#include <vector>

namespace tests {

struct GatewayAsk {
  std::string method = "GET";
  std::string contentType{};  // of the body, when there is one
  std::string body{};
  std::string referer{};
};

struct GatewayReply {
  unsigned status = 0;
  std::string body;
  std::string contentType;
  std::string policy;  // Content-Security-Policy
  std::string cacheControl;
  std::vector<std::string> setCookies;  // every Set-Cookie header
};

// One request through `session`; no answer at all fails the test and gives an empty reply.
GatewayReply AskGateway(SoupSession* session, const std::string& url, const GatewayAsk& ask = {});

}  // namespace tests
