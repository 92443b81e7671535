#include "tests/gateway/gateway_client.h"

#include <gtest/gtest.h>

namespace tests {
namespace {

std::string HeaderOf(SoupMessageHeaders* headers, const char* name) {
  const char* value = soup_message_headers_get_one(headers, name);
  return value != nullptr ? value : "";
}

}  // namespace

GatewayReply AskGateway(SoupSession* session, const std::string& url, const GatewayAsk& ask) {
  GatewayReply reply;
  SoupMessage* message = soup_message_new(ask.method.c_str(), url.c_str());
  if (message == nullptr) {
    ADD_FAILURE() << "bad address " << url;
    return reply;
  }
  if (!ask.referer.empty()) {
    soup_message_headers_replace(soup_message_get_request_headers(message), "Referer",
                                 ask.referer.c_str());
  }
  if (!ask.body.empty()) {
    GBytes* body = g_bytes_new(ask.body.data(), ask.body.size());
    soup_message_set_request_body_from_bytes(message, ask.contentType.c_str(), body);
    g_bytes_unref(body);
  }
  GError* error = nullptr;
  GBytes* bytes = soup_session_send_and_read(session, message, nullptr, &error);
  if (bytes == nullptr) {
    ADD_FAILURE() << "no answer from the gateway for " << url << ": " << error->message;
    g_error_free(error);
  } else {
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    reply.body.assign(data != nullptr ? data : "", size);
    g_bytes_unref(bytes);
    reply.status = soup_message_get_status(message);
    SoupMessageHeaders* headers = soup_message_get_response_headers(message);
    reply.contentType = HeaderOf(headers, "Content-Type");
    reply.policy = HeaderOf(headers, "Content-Security-Policy");
    reply.cacheControl = HeaderOf(headers, "Cache-Control");
    soup_message_headers_foreach(
        headers,
        [](const char* name, const char* value, gpointer data) {
          if (g_ascii_strcasecmp(name, "Set-Cookie") == 0) {
            static_cast<GatewayReply*>(data)->setCookies.push_back(value);
          }
        },
        &reply);
  }
  g_object_unref(message);
  return reply;
}

}  // namespace tests
