// HttpGetBytes: a plain HTTP/1.0 GET of our own over GIO. An HTTP/1.0 request line is part of
// what the program relies on, and libsoup speaks only 1.1 and newer.
#include "platform/gtk/http_fetch.h"

#include <gio/gio.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/window_host.h"

namespace platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kMostBytes = 64 * 1024 * 1024;
constexpr int kMostRedirects = 5;

struct Reply {
  unsigned status = 0;
  std::string location;  // of a redirect
  Bytes body;
};

// Bytes that may not stand in a request line are escaped; the rest of the address is kept.
std::string EscapedAddress(const Text& url) {
  std::string out;
  for (unsigned char c : url) {
    if (c <= 0x20 || c >= 0x7F) {
      char escaped[4];
      g_snprintf(escaped, sizeof escaped, "%%%02X", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string Lowercase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(g_ascii_tolower(c)); });
  return text;
}

std::string Trimmed(std::string_view text) {
  std::size_t start = text.find_first_not_of(" \t");
  std::size_t end = text.find_last_not_of(" \t\r");
  return start == std::string_view::npos ? std::string()
                                         : std::string(text.substr(start, end - start + 1));
}

// The body of a chunked reply; empty when the chunks are malformed.
std::optional<Bytes> Unchunked(const Bytes& raw) {
  Bytes body;
  std::size_t at = 0;
  while (true) {
    auto lineEnd =
        std::search(raw.begin() + static_cast<std::ptrdiff_t>(at), raw.end(), "\r\n", "\r\n" + 2);
    if (lineEnd == raw.end()) return std::nullopt;
    std::string sizeLine(raw.begin() + static_cast<std::ptrdiff_t>(at), lineEnd);
    char* end = nullptr;
    std::size_t size = std::strtoul(sizeLine.c_str(), &end, 16);
    if (end == sizeLine.c_str()) return std::nullopt;
    at = static_cast<std::size_t>(lineEnd - raw.begin()) + 2;
    if (size == 0) return body;
    if (raw.size() - at < size + 2) return std::nullopt;
    body.insert(body.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                raw.begin() + static_cast<std::ptrdiff_t>(at + size));
    at += size + 2;
  }
}

std::optional<Reply> ParseReply(const Bytes& raw) {
  constexpr std::string_view kHeaderEnd = "\r\n\r\n";
  auto headerEnd = std::search(raw.begin(), raw.end(), kHeaderEnd.begin(), kHeaderEnd.end());
  if (headerEnd == raw.end()) return std::nullopt;
  std::string head(raw.begin(), headerEnd);
  Reply reply;
  unsigned major = 0, minor = 0;
  if (std::sscanf(head.c_str(), "HTTP/%u.%u %u", &major, &minor, &reply.status) != 3) {
    return std::nullopt;
  }
  std::optional<std::size_t> length;
  bool chunked = false;
  std::size_t lineStart = head.find("\r\n");
  while (lineStart != std::string::npos) {
    lineStart += 2;
    std::size_t lineEnd = head.find("\r\n", lineStart);
    std::string_view line = std::string_view(head).substr(lineStart, lineEnd - lineStart);
    std::size_t colon = line.find(':');
    if (colon != std::string_view::npos) {
      std::string name = Lowercase(std::string(line.substr(0, colon)));
      std::string value = Trimmed(line.substr(colon + 1));
      if (name == "location") reply.location = value;
      if (name == "content-length") length = std::strtoull(value.c_str(), nullptr, 10);
      if (name == "transfer-encoding")
        chunked = Lowercase(value).find("chunked") != std::string::npos;
    }
    lineStart = lineEnd;
  }
  Bytes rest(headerEnd + static_cast<std::ptrdiff_t>(kHeaderEnd.size()), raw.end());
  if (chunked) {
    std::optional<Bytes> body = Unchunked(rest);
    if (!body) return std::nullopt;
    reply.body = std::move(*body);
  } else if (length) {
    // A reply cut short is a failed request, not a shorter body.
    if (rest.size() < *length) return std::nullopt;
    rest.resize(*length);
    reply.body = std::move(rest);
  } else {
    reply.body = std::move(rest);
  }
  return reply;
}

std::optional<Reply> Exchange(GUri* uri, GCancellable* cancel) {
  const char* scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  bool secure = g_ascii_strcasecmp(scheme, "https") == 0;
  if ((!secure && g_ascii_strcasecmp(scheme, "http") != 0) || host == nullptr || *host == 0) {
    return std::nullopt;
  }
  int port = g_uri_get_port(uri);
  std::uint16_t connectPort = port > 0 ? static_cast<std::uint16_t>(port) : (secure ? 443 : 80);

  GSocketClient* client = g_socket_client_new();
  g_socket_client_set_tls(client, secure);
  GSocketConnection* connection =
      g_socket_client_connect_to_host(client, host, connectPort, cancel, nullptr);
  g_object_unref(client);
  if (connection == nullptr) return std::nullopt;

  std::string hostHeader = std::strchr(host, ':') ? "[" + std::string(host) + "]" : host;
  if (port > 0) hostHeader += ":" + std::to_string(port);
  std::string path = g_uri_get_path(uri);
  const char* query = g_uri_get_query(uri);
  std::string request = "GET " + (path.empty() ? "/" : path) +
                        (query ? "?" + std::string(query) : "") +
                        " HTTP/1.0\r\nHost: " + hostHeader +
                        "\r\nAccept: */*\r\nPragma: no-cache\r\nCache-Control: no-cache\r\n"
                        "Connection: close\r\n\r\n";

  Bytes raw;
  bool ok = g_output_stream_write_all(g_io_stream_get_output_stream(G_IO_STREAM(connection)),
                                      request.data(), request.size(), nullptr, cancel, nullptr);
  GInputStream* input = g_io_stream_get_input_stream(G_IO_STREAM(connection));
  std::uint8_t buffer[16384];
  while (ok) {
    gssize got = g_input_stream_read(input, buffer, sizeof buffer, cancel, nullptr);
    if (got < 0 || raw.size() + static_cast<std::size_t>(got) > kMostBytes) ok = false;
    if (got <= 0) break;
    raw.insert(raw.end(), buffer, buffer + got);
  }
  g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
  g_object_unref(connection);
  if (!ok) return std::nullopt;
  return ParseReply(raw);
}

bool IsRedirect(const Reply& reply) {
  return (reply.status == 301 || reply.status == 302 || reply.status == 303 ||
          reply.status == 307 || reply.status == 308) &&
         !reply.location.empty();
}

std::optional<Bytes> Fetch(const Text& url, GCancellable* cancel) {
  constexpr auto kFlags =
      static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_SCHEME_NORMALIZE);
  GUri* uri = g_uri_parse(EscapedAddress(url).c_str(), kFlags, nullptr);
  for (int redirects = 0; uri != nullptr; ++redirects) {
    std::optional<Reply> reply = Exchange(uri, cancel);
    if (!reply || !IsRedirect(*reply) || redirects == kMostRedirects) {
      g_uri_unref(uri);
      if (!reply || IsRedirect(*reply)) return std::nullopt;
      return std::move(reply->body);
    }
    GUri* next =
        g_uri_parse_relative(uri, EscapedAddress(reply->location).c_str(), kFlags, nullptr);
    g_uri_unref(uri);
    uri = next;
  }
  return std::nullopt;
}

// The fetch runs on a thread of its own so that the caller can give up at the bound even when a
// name lookup does not listen to cancellation; the state outlives the caller if it must.
struct PendingFetch {
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  Bytes bytes;
  GCancellable* cancel = g_cancellable_new();
  ~PendingFetch() { g_object_unref(cancel); }
};

}  // namespace

std::vector<std::uint8_t> HttpGetBytes(const Text& url) {
  auto pending = std::make_shared<PendingFetch>();
  std::thread([pending, url] {
    std::optional<Bytes> bytes = Fetch(url, pending->cancel);
    std::lock_guard lock(pending->mutex);
    if (bytes) pending->bytes = std::move(*bytes);
    pending->done = true;
    pending->finished.notify_one();
  }).detach();
  std::unique_lock lock(pending->mutex);
  if (!pending->finished.wait_for(lock, kHttpFetchBound, [&] { return pending->done; })) {
    g_cancellable_cancel(pending->cancel);
    return {};
  }
  return std::move(pending->bytes);
}

Text BytesToText(std::span<const std::uint8_t> bytes) {
  auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
  return Text(bytes.begin(), end);
}

}  // namespace platform
