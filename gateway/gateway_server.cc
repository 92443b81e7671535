#include "gateway/gateway_server.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string_view>
#include <thread>

#include "gateway/conversion.h"
#include "gateway/wbmp.h"
#include "gateway/wmlscript.h"

namespace gateway {
namespace {

// Paths and queries stay as sent: an address is never decoded on its way through.
constexpr auto kUriFlags = static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS);

using namespace std::string_view_literals;

constexpr const char* kHtmlType = "text/html; charset=utf-8";
// Pictures the browser draws as they come; anything that can carry script (SVG) is not one.
constexpr std::string_view kPictureTypes[] = {
    "image/png"sv, "image/gif"sv,  "image/jpeg"sv,   "image/pjpeg"sv,
    "image/bmp"sv, "image/webp"sv, "image/x-icon"sv, "image/vnd.microsoft.icon"sv};
constexpr std::string_view kWbmpType = "image/vnd.wap.wbmp";
// How long a stopping gateway waits for its cancelled fetches to come back.
constexpr guint kStopWaitMs = 2000;

// The media type of a Content-Type header, lower case, without its parameters.
std::string MediaType(std::string_view contentType) {
  std::string_view type = contentType.substr(0, contentType.find(';'));
  while (!type.empty() && g_ascii_isspace(type.front())) type.remove_prefix(1);
  while (!type.empty() && g_ascii_isspace(type.back())) type.remove_suffix(1);
  std::string lower(type);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return g_ascii_tolower(c); });
  return lower;
}

bool IsPictureType(std::string_view type) {
  return std::find(std::begin(kPictureTypes), std::end(kPictureTypes), type) !=
         std::end(kPictureTypes);
}

// Whether the path of `address` names a .wbmp file, whatever type its server gave it.
bool NamesWbmp(const std::string& address) {
  GUri* uri = g_uri_parse(address.c_str(), kUriFlags, nullptr);
  if (uri == nullptr) return false;
  // A session parameter after ";" does not change what the file is.
  const std::string_view path = g_uri_get_path(uri);
  gchar* lower =
      g_ascii_strdown(path.data(), static_cast<gssize>(path.substr(0, path.find(';')).size()));
  const bool wbmp = std::string_view(lower).ends_with(".wbmp");
  g_free(lower);
  g_uri_unref(uri);
  return wbmp;
}

// The CSP source that allows exactly `script`, inline or as a "javascript:" link.
std::string ScriptHash(std::string_view script) {
  guint8 digest[32];
  gsize size = sizeof digest;
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(script.data()),
                    static_cast<gssize>(script.size()));
  g_checksum_get_digest(checksum, digest, &size);
  g_checksum_free(checksum);
  gchar* base64 = g_base64_encode(digest, size);
  std::string source = std::string("'sha256-") + base64 + "'";
  g_free(base64);
  return source;
}

void Respond(SoupServerMessage* message, guint status, const std::string& contentType,
             const std::string& body) {
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
  soup_message_headers_replace(headers, "Content-Security-Policy", ContentSecurityPolicy().c_str());
  soup_message_headers_replace(headers, "X-Content-Type-Options", "nosniff");
  soup_message_headers_replace(headers, "Referrer-Policy", "same-origin");
  soup_server_message_set_status(message, status, nullptr);
  soup_server_message_set_response(message, contentType.c_str(), SOUP_MEMORY_COPY, body.data(),
                                   body.size());
}

void RespondError(SoupServerMessage* message, guint status, const FetchFailure& failure,
                  std::string_view address) {
  Respond(message, status, kHtmlType, ErrorPage(failure.title, failure.message, address));
}

// What the browser gets for an origin's answer: a page, or a picture it can draw.
void RespondWithAnswer(SoupServerMessage* message, const OriginAnswer& answer) {
  const std::string type = MediaType(answer.contentType);
  if (type == kWbmpType || (NamesWbmp(answer.address) && !IsPictureType(type))) {
    const std::string png = WbmpToPng(answer.body);
    if (!png.empty()) {
      Respond(message, SOUP_STATUS_OK, "image/png", png);
      return;
    }
    if (type == kWbmpType) {
      RespondError(message, SOUP_STATUS_OK, {"图片无效", "这张 WBMP 图片无法读出。"},
                   answer.address);
      return;
    }
  }
  if (IsPictureType(type)) {
    Respond(message, SOUP_STATUS_OK, type, answer.body);
    return;
  }
  Respond(message, SOUP_STATUS_OK, kHtmlType, ConvertAnswer(answer));
}

// What the page's script runtime gets for a unit: the translated unit, or a report it shows.
void RespondWithScript(SoupServerMessage* message, const OriginAnswer& answer,
                       const ScriptSupport& support) {
  Respond(message, SOUP_STATUS_OK, std::string(kScriptType), ScriptAnswer(answer, support));
}

void RespondScriptError(SoupServerMessage* message, const FetchFailure& failure,
                        std::string_view address) {
  Respond(message, SOUP_STATUS_OK, std::string(kScriptType),
          ScriptFailure(address, failure.title + "：" + failure.message));
}

}  // namespace

const std::string& ContentSecurityPolicy() {
  static const std::string policy = [] {
    std::string scripts = ScriptHash(PageRuntime());
    for (std::string_view key : {"javascript:history.go(-1);", "javascript:location.reload();",
                                 "javascript:history.go(1);"}) {
      scripts += " " + ScriptHash(key);
    }
    // 'self' lets the runtime load translated WMLScript units: the gateway serves nothing else
    // as script, and with nosniff the browser runs nothing of another type.
    return "default-src 'self'; script-src 'self' 'unsafe-hashes' " + scripts +
           "; style-src 'self' 'unsafe-inline'; img-src 'self' data:; object-src 'none'; "
           "base-uri 'none'; form-action 'self'";
  }();
  return policy;
}

struct Server::State {
  Bounds bounds;
  SessionOptions sessionOptions;
  ScriptSupport scripts;
  std::uint16_t port = 0;
  std::string error;
  GMainContext* context = g_main_context_new();
  GMainLoop* loop = g_main_loop_new(context, FALSE);
  std::thread thread;
  SoupServer* server = nullptr;
  std::unique_ptr<Sessions> sessions;

  // A request waiting for its origin; gone once the browser has given up on it.
  struct Exchange {
    SoupServerMessage* message;
    gulong finishedHandler;
    bool gone = false;
  };
  std::set<Exchange*> exchanges;

  ~State() {
    g_main_loop_unref(loop);
    g_main_context_unref(context);
  }

  bool Listen(std::uint16_t requested) {
    server = soup_server_new("server-header", "wapgate ", nullptr);
    soup_server_add_handler(server, nullptr, &State::Handle, this, nullptr);
    GError* failure = nullptr;
    if (!soup_server_listen_local(server, requested, SOUP_SERVER_LISTEN_IPV4_ONLY, &failure)) {
      error = failure->message;
      g_error_free(failure);
      g_object_unref(server);
      server = nullptr;
      return false;
    }
    GSList* uris = soup_server_get_uris(server);
    port = static_cast<std::uint16_t>(g_uri_get_port(static_cast<GUri*>(uris->data)));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    sessions = std::make_unique<Sessions>(bounds, sessionOptions);
    return true;
  }

  void Stop() {
    sessions->CancelAll();
    bool waited = false;
    GSource* guard = g_timeout_source_new(kStopWaitMs);
    g_source_set_callback(
        guard,
        [](gpointer flag) {
          *static_cast<bool*>(flag) = true;
          return G_SOURCE_REMOVE;
        },
        &waited, nullptr);
    g_source_attach(guard, context);
    while (!sessions->Idle() && !waited) g_main_context_iteration(context, TRUE);
    g_source_destroy(guard);
    g_source_unref(guard);
    for (Exchange* exchange : exchanges) Release(exchange);
    exchanges.clear();
    soup_server_disconnect(server);
    g_object_unref(server);
    sessions.reset();
  }

  static void Release(Exchange* exchange) {
    g_signal_handler_disconnect(exchange->message, exchange->finishedHandler);
    g_object_unref(exchange->message);
    delete exchange;
  }

  static void Handle(SoupServer*, SoupServerMessage* message, const char*, GHashTable*,
                     gpointer data) {
    auto* self = static_cast<State*>(data);
    GUri* uri = soup_server_message_get_uri(message);
    // Both raw: the address after /dir/ reaches the origin exactly as the page wrote it.
    const std::string_view path = g_uri_get_path(uri);
    const char* query = g_uri_get_query(uri);
    if (!self->sessions->Admits(message)) {
      RespondError(message, SOUP_STATUS_FORBIDDEN, {"拒绝服务", "这个网关只为启动它的程序服务。"},
                   {});
      return;
    }
    if (path == kLoginPath && soup_server_message_get_method(message) == "POST"sv) {
      self->Login(message);
      return;
    }
    // A WMLScript unit for the page's script runtime, else a page.
    const bool script = path.starts_with(kScriptPath);
    if (!path.starts_with(kGatewayPath) && !script) {
      RespondError(message, SOUP_STATUS_NOT_FOUND,
                   {"找不到", "网关只认 /dir/ 后面跟着 WAP 地址的网址。"}, path);
      return;
    }
    const std::string method = soup_server_message_get_method(message);
    const std::string typed =
        std::string(path.substr(script ? kScriptPath.size() : kGatewayPath.size())) +
        (query != nullptr ? std::string("?") + query : "");
    if (script && method != "GET") {
      RespondScriptError(message, {"不支持", "脚本只能用 GET 取得。"}, typed);
      return;
    }
    if (method != "GET" && method != "POST") {
      RespondError(message, SOUP_STATUS_METHOD_NOT_ALLOWED,
                   {"不支持", "网关只接受 GET 和 POST 请求。"}, typed);
      return;
    }
    OriginRequest request;
    request.method = method;
    request.address = OriginAddress(typed);
    if (request.address.empty()) {
      const FetchFailure failure{"地址无效", "网关只取 http 和 https 地址。"};
      script ? RespondScriptError(message, failure, typed)
             : RespondError(message, SOUP_STATUS_OK, failure, typed);
      return;
    }
    SoupMessageHeaders* headers = soup_server_message_get_request_headers(message);
    if (const char* referer = soup_message_headers_get_one(headers, "Referer")) {
      request.referrer = ReferrerOf(referer);
    }
    if (std::optional<OriginAnswer> demo = DemoAnswer(request.address)) {
      demo->referrer = request.referrer;
      script ? RespondWithScript(message, *demo, self->scripts) : RespondWithAnswer(message, *demo);
      return;
    }
    if (method == "POST") {
      const char* type = soup_message_headers_get_content_type(headers, nullptr);
      request.contentType = type != nullptr ? type : "";
      GBytes* body = soup_message_body_flatten(soup_server_message_get_request_body(message));
      gsize size = 0;
      const auto* bytes = static_cast<const char*>(g_bytes_get_data(body, &size));
      request.body.assign(bytes != nullptr ? bytes : "", size);
      g_bytes_unref(body);
    }
    self->Forward(message, std::move(request), self->sessions->For(message), script);
  }

  // The answer of a login card: the password goes to the session, and the browser back to the
  // address that asked for it, which the origin now gets with the password.
  void Login(SoupServerMessage* message) {
    BrowserSession& session = sessions->For(message);
    SoupMessageHeaders* headers = soup_server_message_get_request_headers(message);
    const char* type = soup_message_headers_get_content_type(headers, nullptr);
    GHashTable* fields = nullptr;
    if (type != nullptr && g_ascii_strcasecmp(type, "application/x-www-form-urlencoded") == 0) {
      GBytes* body = soup_message_body_flatten(soup_server_message_get_request_body(message));
      gsize size = 0;
      const auto* bytes = static_cast<const char*>(g_bytes_get_data(body, &size));
      fields = soup_form_decode(std::string(bytes != nullptr ? bytes : "", size).c_str());
      g_bytes_unref(body);
    }
    auto field = [&](const char* name) {
      const char* value =
          fields != nullptr ? static_cast<const char*>(g_hash_table_lookup(fields, name)) : nullptr;
      return std::string(value != nullptr ? value : "");
    };
    const std::optional<Challenge> challenge = session.TakeLogin(field("login"));
    if (!challenge) {
      RespondError(message, SOUP_STATUS_OK, {"登录已过期", "请重新打开要登录的地址。"}, {});
    } else {
      Password& password = session.passwords[challenge->realm];
      password.user = field("user");
      password.password = field("password");
      const std::string location = std::string(kGatewayPath) + challenge->address;
      soup_server_message_set_redirect(message, SOUP_STATUS_SEE_OTHER, location.c_str());
    }
    if (fields != nullptr) g_hash_table_destroy(fields);
    soup_message_headers_replace(soup_server_message_get_response_headers(message), "Cache-Control",
                                 "no-store");
  }

  // What a challenge the session had no password for gives: the login card, or after too many
  // passwords turned down an error card, and the next try starts a new count.
  void RespondToChallenge(SoupServerMessage* message, BrowserSession& session,
                          const Challenge& challenge) {
    if (challenge.refusals >= kMaxRefusals) {
      session.passwords.erase(challenge.realm);
      RespondError(message, SOUP_STATUS_OK,
                   {"登录失败", "用户名或密码连续 " + std::to_string(kMaxRefusals) + " 次不对。"},
                   challenge.address);
    } else {
      Respond(message, SOUP_STATUS_OK, kHtmlType,
              LoginPage(challenge, session.AddLogin(challenge)));
    }
    soup_message_headers_replace(soup_server_message_get_response_headers(message), "Cache-Control",
                                 "no-store");
  }

  void Forward(SoupServerMessage* message, OriginRequest request, BrowserSession& session,
               bool script) {
    auto* exchange = new Exchange{.message = g_object_ref(message), .finishedHandler = 0};
    exchange->finishedHandler = g_signal_connect_swapped(
        message, "finished", G_CALLBACK(+[](Exchange* gone) { gone->gone = true; }), exchange);
    exchanges.insert(exchange);
    soup_server_message_pause(message);
    const std::string address = request.address;
    session.fetcher->Fetch(
        std::move(request), [this, exchange, address, &session, script](FetchOutcome outcome) {
          exchanges.erase(exchange);
          if (!exchange->gone) {
            if (script && outcome.answer) {
              RespondWithScript(exchange->message, *outcome.answer, scripts);
            } else if (script) {
              RespondScriptError(exchange->message, outcome.failure, address);
            } else if (outcome.answer) {
              RespondWithAnswer(exchange->message, *outcome.answer);
            } else if (outcome.challenge) {
              RespondToChallenge(exchange->message, session, *outcome.challenge);
            } else {
              RespondError(exchange->message, SOUP_STATUS_OK, outcome.failure, address);
            }
            soup_server_message_unpause(exchange->message);
          }
          Release(exchange);
        });
  }
};

Server::Server(std::uint16_t port, const Bounds& bounds, const SessionOptions& sessions,
               const ScriptSupport& scripts)
    : state_(std::make_unique<State>()) {
  state_->bounds = bounds;
  state_->sessionOptions = sessions;
  state_->scripts = scripts;
  std::mutex mutex;
  std::condition_variable started;
  bool ready = false;
  // Only the state outlives the constructor; the locals it waits on are gone once it returns.
  state_->thread = std::thread([&, state = state_.get()] {
    g_main_context_push_thread_default(state->context);
    const bool listening = state->Listen(port);
    {
      std::lock_guard lock(mutex);
      ready = true;
      started.notify_one();
    }
    if (listening) {
      g_main_loop_run(state->loop);
      state->Stop();
    }
    g_main_context_pop_thread_default(state->context);
  });
  std::unique_lock lock(mutex);
  started.wait(lock, [&] { return ready; });
}

Server::~Server() {
  if (state_->port != 0) {
    g_main_context_invoke(
        state_->context,
        [](gpointer loop) {
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          return G_SOURCE_REMOVE;
        },
        state_->loop);
  }
  state_->thread.join();
}

std::uint16_t Server::port() const { return state_->port; }

const std::string& Server::error() const { return state_->error; }

}  // namespace gateway
