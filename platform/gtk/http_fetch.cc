// HttpGetBytes: a plain HTTP/1.0 GET of our own over GIO. An HTTP/1.0 request line is part of
// what the program relies on, and libsoup speaks only 1.1 and newer.
#include "platform/gtk/http_fetch.h"

#include <gio/gio.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "platform/late_bound/input_hold.h"
#include "platform/window_host.h"

namespace platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kMostRedirects = 5;
// Longer status and header lines than these are no answer of a web server.
constexpr std::size_t kMostHeadBytes = 64 * 1024;
constexpr std::size_t kMostChunkLineBytes = 1024;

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

std::string_view Trimmed(std::string_view text) {
  std::size_t start = text.find_first_not_of(" \t");
  std::size_t end = text.find_last_not_of(" \t\r");
  return start == std::string_view::npos ? std::string_view() : text.substr(start, end - start + 1);
}

bool IsRedirect(const Reply& reply) {
  return (reply.status == 301 || reply.status == 302 || reply.status == 303 ||
          reply.status == 307 || reply.status == 308) &&
         !reply.location.empty();
}

// A chunk size: hexadecimal digits, then perhaps an extension after ';'. A size must stay below
// 2^63, as a signed 64-bit length does; a bigger one (ffffffffffffffff is -1 to many servers) is
// malformed, never wrapped.
std::optional<std::uint64_t> ChunkSize(std::string_view line) {
  std::string_view digits = Trimmed(line.substr(0, line.find(';')));
  if (digits.empty()) return std::nullopt;
  std::uint64_t size = 0;
  for (char c : digits) {
    int digit = g_ascii_xdigit_value(c);
    if (digit < 0 || size > (INT64_MAX >> 4)) return std::nullopt;
    size = size << 4 | static_cast<std::uint64_t>(digit);
  }
  if (size > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
  return size;
}

// Reads one answer as it arrives: the status line and header lines (ended by CR LF or a bare LF)
// when it has them, else the whole answer is the body; then the body by its length, its chunks
// or up to the end of the connection, never more than `mostBytes` of it.
class AnswerReader {
 public:
  explicit AnswerReader(std::size_t mostBytes) : mostBytes_(mostBytes) {}

  // Takes the next bytes of the connection; false once no more are wanted.
  bool Take(std::span<const std::uint8_t> bytes) {
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    while (Step()) {
    }
    return state_ != State::Done && state_ != State::Failed;
  }

  // At the end of the connection (or when Take wanted no more): the answer as far as it arrived,
  // or nothing when it was malformed.
  std::optional<Reply> Finish() {
    if (state_ == State::Start) {
      state_ = State::ToClose;
      Step();
    }
    if (state_ == State::Failed || state_ == State::Head) return std::nullopt;
    return std::move(reply_);
  }

 private:
  enum class State { Start, Head, ToClose, ByLength, ChunkLine, ChunkData, ChunkEnd, Done, Failed };

  // One step over the pending bytes; false when it needs more of them (or is finished).
  bool Step() {
    switch (state_) {
      case State::Start: {
        constexpr std::string_view kVersion = "HTTP/";
        std::size_t seen = std::min(pending_.size(), kVersion.size());
        if (!std::equal(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(seen),
                        kVersion.begin())) {
          state_ = State::ToClose;
          return true;
        }
        if (seen < kVersion.size()) return false;
        state_ = State::Head;
        return true;
      }
      case State::Head:
        return ReadHead();
      case State::ToClose:
        Keep(pending_.size());
        if (Full()) state_ = State::Done;
        return false;
      case State::ByLength: {
        Keep(static_cast<std::size_t>(std::min<std::uint64_t>(left_, pending_.size())));
        if (left_ == 0 || Full()) state_ = State::Done;
        return false;
      }
      case State::ChunkLine: {
        auto lineEnd = std::find(pending_.begin(), pending_.end(), '\n');
        if (lineEnd == pending_.end()) {
          if (pending_.size() > kMostChunkLineBytes) state_ = State::Failed;
          return false;
        }
        std::string line(pending_.begin(), lineEnd);
        pending_.erase(pending_.begin(), lineEnd + 1);
        std::optional<std::uint64_t> size = ChunkSize(line);
        if (!size) {
          state_ = State::Failed;
          return false;
        }
        left_ = *size;
        state_ = left_ == 0 ? State::Done : State::ChunkData;
        return state_ != State::Done;
      }
      case State::ChunkData:
        Keep(static_cast<std::size_t>(std::min<std::uint64_t>(left_, pending_.size())));
        if (Full()) {
          state_ = State::Done;
          return false;
        }
        if (left_ > 0) return false;
        state_ = State::ChunkEnd;
        return true;
      case State::ChunkEnd: {
        constexpr std::string_view kCrLf = "\r\n";
        if (!pending_.empty() && pending_.front() == '\n') {
          pending_.erase(pending_.begin());
        } else if (pending_.size() >= 2 &&
                   std::equal(kCrLf.begin(), kCrLf.end(), pending_.begin())) {
          pending_.erase(pending_.begin(), pending_.begin() + 2);
        } else {
          if (!pending_.empty() && (pending_.front() != '\r' || pending_.size() > 1)) {
            state_ = State::Failed;
          }
          return false;
        }
        state_ = State::ChunkLine;
        return true;
      }
      case State::Done:
      case State::Failed:
        return false;
    }
    return false;
  }

  // The head ends at the first empty line, whether lines end in CR LF or in LF alone.
  bool ReadHead() {
    std::size_t end = 0;
    std::size_t lineStart = 0;
    while (true) {
      auto lineEnd = std::find(pending_.begin() + static_cast<std::ptrdiff_t>(lineStart),
                               pending_.end(), '\n');
      if (lineEnd == pending_.end()) break;
      std::size_t next = static_cast<std::size_t>(lineEnd - pending_.begin()) + 1;
      std::size_t length = next - 1 - lineStart;
      if (lineStart > 0 && (length == 0 || (length == 1 && pending_[lineStart] == '\r'))) {
        end = next;
        break;
      }
      lineStart = next;
    }
    if (end == 0) {
      if (pending_.size() > kMostHeadBytes) state_ = State::Failed;
      return false;
    }
    std::string head(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(end));
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(end));

    unsigned major = 0, minor = 0;
    if (std::sscanf(head.c_str(), "HTTP/%u.%u %u", &major, &minor, &reply_.status) != 3) {
      state_ = State::Failed;
      return false;
    }
    std::optional<std::uint64_t> length;
    bool chunked = false;
    std::string_view rest(head);
    for (std::size_t at = rest.find('\n'); at != std::string_view::npos;) {
      std::size_t lineEnd = rest.find('\n', at + 1);
      std::string_view line = rest.substr(at + 1, lineEnd - at - 1);
      at = lineEnd;
      std::size_t colon = line.find(':');
      if (colon == std::string_view::npos) continue;
      std::string name = Lowercase(std::string(Trimmed(line.substr(0, colon))));
      std::string value(Trimmed(line.substr(colon + 1)));
      if (name == "location") reply_.location = value;
      if (name == "transfer-encoding")
        chunked = Lowercase(value).find("chunked") != std::string::npos;
      if (name == "content-length" && !value.empty() &&
          value.find_first_not_of("0123456789") == std::string::npos && value.size() < 20) {
        length = std::strtoull(value.c_str(), nullptr, 10);
      }
    }
    if (IsRedirect(reply_)) {
      state_ = State::Done;  // its body is not wanted
    } else if (chunked) {
      state_ = State::ChunkLine;
    } else if (length) {
      left_ = *length;
      state_ = State::ByLength;
    } else {
      state_ = State::ToClose;
    }
    return true;
  }

  bool Full() const { return reply_.body.size() >= mostBytes_; }

  // Moves up to `count` pending bytes into the body, as far as there is room.
  void Keep(std::size_t count) {
    count = std::min(count, mostBytes_ - reply_.body.size());
    reply_.body.insert(reply_.body.end(), pending_.begin(),
                       pending_.begin() + static_cast<std::ptrdiff_t>(count));
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(count));
    left_ -= std::min<std::uint64_t>(left_, count);
  }

  std::size_t mostBytes_;
  State state_ = State::Start;
  Bytes pending_;
  std::uint64_t left_ = 0;  // of the body or of the current chunk
  Reply reply_;
};

std::optional<Reply> Exchange(GUri* uri, std::size_t mostBytes, GCancellable* cancel) {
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

  if (!g_output_stream_write_all(g_io_stream_get_output_stream(G_IO_STREAM(connection)),
                                 request.data(), request.size(), nullptr, cancel, nullptr)) {
    g_object_unref(connection);
    return std::nullopt;
  }
  // A connection that breaks off ends the answer as its end would: what arrived is kept.
  AnswerReader reader(mostBytes);
  GInputStream* input = g_io_stream_get_input_stream(G_IO_STREAM(connection));
  std::uint8_t buffer[16384];
  for (gssize got;
       (got = g_input_stream_read(input, buffer, sizeof buffer, cancel, nullptr)) > 0;) {
    if (!reader.Take(std::span(buffer, static_cast<std::size_t>(got)))) break;
  }
  g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
  g_object_unref(connection);
  return reader.Finish();
}

std::optional<Bytes> Fetch(const Text& url, std::size_t mostBytes, GCancellable* cancel) {
  constexpr auto kFlags =
      static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_SCHEME_NORMALIZE);
  GUri* uri = g_uri_parse(EscapedAddress(url).c_str(), kFlags, nullptr);
  for (int redirects = 0; uri != nullptr; ++redirects) {
    std::optional<Reply> reply = Exchange(uri, mostBytes, cancel);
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
  bool done = false;
  Bytes bytes;
  GCancellable* cancel = g_cancellable_new();
  GMainContext* waiting = g_main_context_ref_thread_default();
  ~PendingFetch() {
    g_object_unref(cancel);
    g_main_context_unref(waiting);
  }
  bool Done() {
    std::lock_guard lock(mutex);
    return done;
  }
};

}  // namespace

std::vector<std::uint8_t> HttpGetBytes(const Text& url, std::size_t mostBytes) {
  auto pending = std::make_shared<PendingFetch>();
  std::thread([pending, url, mostBytes] {
    std::optional<Bytes> bytes = Fetch(url, mostBytes, pending->cancel);
    {
      std::lock_guard lock(pending->mutex);
      if (bytes) pending->bytes = std::move(*bytes);
      pending->done = true;
    }
    g_main_context_wakeup(pending->waiting);
  }).detach();

  // The windows keep drawing while the fetch runs; what the user does meanwhile waits for the
  // caller to finish, so a fetch inside a handler still ends before the next handler starts.
  detail::InputHold hold;
  bool expired = false;
  GSource* timer = g_timeout_source_new(static_cast<guint>(
      std::chrono::duration_cast<std::chrono::milliseconds>(kHttpFetchBound).count()));
  g_source_set_callback(
      timer,
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &expired, nullptr);
  g_source_attach(timer, pending->waiting);
  while (!pending->Done() && !expired) g_main_context_iteration(pending->waiting, TRUE);
  g_source_destroy(timer);
  g_source_unref(timer);

  std::lock_guard lock(pending->mutex);
  if (!pending->done) {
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
