#include "gateway/origin_fetch.h"

#include <libsoup/soup.h>

#include <set>

namespace gateway {
namespace {

// Paths and queries stay as sent: an address is never decoded on its way through.
constexpr auto kUriFlags = static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS);

constexpr gsize kReadChunk = 64 * 1024;

std::string TakeString(char* text) {
  std::string result = text != nullptr ? text : "";
  g_free(text);
  return result;
}

bool IsHttpScheme(const char* scheme) {
  return scheme != nullptr &&
         (g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0);
}

// Whether `address` starts with "scheme:"; "host:port" as users type it does not count.
bool HasScheme(std::string_view address) {
  const std::size_t colon = address.find_first_of(":/?#");
  if (colon == std::string_view::npos || colon == 0 || address[colon] != ':') return false;
  if (!g_ascii_isalpha(address[0])) return false;
  for (char c : address.substr(0, colon)) {
    if (!g_ascii_isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  const std::string_view rest = address.substr(colon + 1);
  const std::string_view port = rest.substr(0, rest.find_first_of("/?#"));
  if (port.empty()) return true;
  for (char c : port) {
    if (!g_ascii_isdigit(c)) return true;
  }
  return false;
}

// The absolute address for `uri` when it is an http or https address with a host, else empty.
std::string HttpAddress(GUri* uri) {
  if (uri == nullptr) return {};
  const char* host = g_uri_get_host(uri);
  std::string address;
  if (IsHttpScheme(g_uri_get_scheme(uri)) && host != nullptr && *host != '\0') {
    address = TakeString(g_uri_to_string(uri));
  }
  g_uri_unref(uri);
  return address;
}

std::string Seconds(std::chrono::seconds bound) { return std::to_string(bound.count()); }

}  // namespace

std::string OriginAddress(std::string_view typed) {
  std::string address(typed);
  if (!HasScheme(address)) address.insert(0, "http://");
  return HttpAddress(g_uri_parse(address.c_str(), kUriFlags, nullptr));
}

std::string ReferrerOf(std::string_view gatewayReferer) {
  GUri* uri = g_uri_parse(std::string(gatewayReferer).c_str(), kUriFlags, nullptr);
  if (uri == nullptr) return {};
  const std::string_view path = g_uri_get_path(uri);
  const char* query = g_uri_get_query(uri);
  std::string referrer;
  if (path.starts_with(kGatewayPath)) {
    referrer = OriginAddress(std::string(path.substr(kGatewayPath.size())) +
                             (query != nullptr ? std::string("?") + query : ""));
  }
  g_uri_unref(uri);
  return referrer;
}

struct OriginFetcher::State {
  Bounds bounds;
  SoupSession* session = nullptr;
  Passwords* passwords = nullptr;
  std::set<Job*> jobs;
};

// One fetch, from its request to its answer across redirects. It lives until its last
// asynchronous step has come back, even when its fetcher has gone.
struct OriginFetcher::Job {
  State* owner = nullptr;  // null once the fetcher has gone
  bool cancelled = false;
  bool timedOut = false;
  Bounds bounds;
  OriginRequest request;
  std::function<void(FetchOutcome)> done;
  GCancellable* cancellable = g_cancellable_new();
  GSource* deadline = nullptr;
  SoupMessage* message = nullptr;
  GInputStream* stream = nullptr;
  std::string body;
  std::set<std::string> visited;
  int redirects = 0;
  // The challenge of the message on its way, and whether a password of ours went with it.
  std::optional<Challenge> challenge;
  bool answered = false;

  ~Job() {
    if (deadline != nullptr) {
      g_source_destroy(deadline);
      g_source_unref(deadline);
    }
    DropStream();
    if (message != nullptr) g_object_unref(message);
    g_object_unref(cancellable);
  }

  void DropStream() {
    if (stream == nullptr) return;
    // A body stream closed at once waits for the rest of its message; closed in the background
    // it lets the connection go without blocking the gateway's thread.
    g_input_stream_close_async(stream, G_PRIORITY_DEFAULT, nullptr, nullptr, nullptr);
    g_object_unref(stream);
    stream = nullptr;
  }

  void Start() {
    deadline = g_timeout_source_new(static_cast<guint>(bounds.total.count() * 1000));
    g_source_set_callback(
        deadline,
        [](gpointer data) {
          auto* job = static_cast<Job*>(data);
          job->timedOut = true;
          g_cancellable_cancel(job->cancellable);
          return G_SOURCE_REMOVE;
        },
        this, nullptr);
    g_source_attach(deadline, g_main_context_get_thread_default());
    visited.insert(request.address);
    Send();
  }

  void Send() {
    if (message != nullptr) g_object_unref(message);
    message = soup_message_new(request.method.c_str(), request.address.c_str());
    if (message == nullptr) {
      Fail({"地址无效", "网关无法理解这个地址。"});
      return;
    }
    soup_message_set_flags(message, SOUP_MESSAGE_NO_REDIRECT);
    // The gateway is the browser: every fetch is a top-level visit of the origin's own site.
    GUri* uri = soup_message_get_uri(message);
    soup_message_set_first_party(message, uri);
    soup_message_set_site_for_cookies(message, uri);
    soup_message_set_is_top_level_navigation(message, TRUE);
    challenge.reset();
    answered = false;
    g_signal_connect(message, "authenticate", G_CALLBACK(&Job::OnAuthenticate), this);
    SoupMessageHeaders* headers = soup_message_get_request_headers(message);
    soup_message_headers_replace(headers, "Accept", std::string(kWapAccept).c_str());
    soup_message_headers_replace(headers, "Accept-Charset", "utf-8, gb2312, iso-8859-1, *;q=0.1");
    if (!request.referrer.empty()) {
      soup_message_headers_replace(headers, "Referer", request.referrer.c_str());
    }
    if (request.method == "POST") {
      GBytes* bytes = g_bytes_new(request.body.data(), request.body.size());
      soup_message_set_request_body_from_bytes(
          message, request.contentType.empty() ? nullptr : request.contentType.c_str(), bytes);
      g_bytes_unref(bytes);
    }
    soup_session_send_async(owner->session, message, G_PRIORITY_DEFAULT, cancellable, &Job::OnSent,
                            this);
  }

  // Answers a Basic or Digest challenge from the session's passwords; a password turned down is
  // dropped, so that the user is asked again.
  static gboolean OnAuthenticate(SoupMessage*, SoupAuth* auth, gboolean retrying, gpointer data) {
    auto* job = static_cast<Job*>(data);
    const std::string scheme = soup_auth_get_scheme_name(auth);
    if (job->owner == nullptr || job->owner->passwords == nullptr || soup_auth_is_for_proxy(auth) ||
        (scheme != "Basic" && scheme != "Digest")) {
      return FALSE;
    }
    const char* realm = soup_auth_get_realm(auth);
    Challenge challenge{.address = job->request.address,
                        .realm = {.authority = soup_auth_get_authority(auth),
                                  .realm = realm != nullptr ? realm : ""},
                        .scheme = scheme};
    Passwords& passwords = *job->owner->passwords;
    auto known = passwords.find(challenge.realm);
    if (known != passwords.end() && retrying) {
      challenge.refusals = ++known->second.refusals;
      known->second.user.clear();
      known->second.password.clear();
    } else if (known != passwords.end() && !known->second.user.empty()) {
      soup_auth_authenticate(auth, known->second.user.c_str(), known->second.password.c_str());
      job->answered = true;
      job->challenge = std::move(challenge);
      return TRUE;
    } else if (known != passwords.end()) {
      challenge.refusals = known->second.refusals;
    }
    // Not answered: the message ends with the 401, and the gateway asks the user.
    job->answered = false;
    job->challenge = std::move(challenge);
    return FALSE;
  }

  static void OnSent(GObject* session, GAsyncResult* result, gpointer data) {
    auto* job = static_cast<Job*>(data);
    GError* error = nullptr;
    job->stream = soup_session_send_finish(SOUP_SESSION(session), result, &error);
    if (job->cancelled) {
      g_clear_error(&error);
      job->End();
      return;
    }
    if (error != nullptr) {
      job->FailFor(error);
      return;
    }
    const guint status = soup_message_get_status(job->message);
    SoupMessageHeaders* headers = soup_message_get_response_headers(job->message);
    const char* location = soup_message_headers_get_one(headers, "Location");
    if (job->challenge && status != SOUP_STATUS_UNAUTHORIZED && job->answered &&
        job->owner != nullptr) {
      // The password went through: the next one turned down starts a new count.
      auto known = job->owner->passwords->find(job->challenge->realm);
      if (known != job->owner->passwords->end()) known->second.refusals = 0;
    }
    if (SOUP_STATUS_IS_REDIRECTION(status) && location != nullptr) {
      job->Redirect(status, location);
    } else if (status == SOUP_STATUS_UNAUTHORIZED && job->challenge && !job->answered) {
      job->challenge->address = job->request.address;
      job->Finish(FetchOutcome{.answer = std::nullopt,
                               .failure = {"需要登录", "网站要求输入用户名和密码。"},
                               .challenge = std::move(job->challenge)});
    } else if (!SOUP_STATUS_IS_SUCCESSFUL(status)) {
      const char* reason = soup_message_get_reason_phrase(job->message);
      job->Fail({"网站出错", "网站回答 HTTP " + std::to_string(status) +
                                 (reason != nullptr && *reason != '\0' ? std::string(" ") + reason
                                                                       : std::string()) +
                                 "。"});
    } else if (static_cast<std::uint64_t>(soup_message_headers_get_content_length(headers)) >
               job->bounds.maxAnswerBytes) {
      job->FailTooLarge();
    } else {
      job->ReadMore();
    }
  }

  void Redirect(guint status, const char* location) {
    GUri* next = g_uri_parse_relative(soup_message_get_uri(message), location, kUriFlags, nullptr);
    const std::string address = HttpAddress(next);
    if (address.empty()) {
      Fail({"地址无效", "网站转向了网关不能取的地址。"});
    } else if (!visited.insert(address).second) {
      Fail({"转向循环", "网站的转向回到了已经去过的地址。"});
    } else if (++redirects > bounds.maxRedirects) {
      Fail({"转向太多", "网站转向超过了 " + std::to_string(bounds.maxRedirects) + " 次。"});
    } else {
      // As browsers do: only 307 and 308 repeat a POST at the new address.
      if (status != SOUP_STATUS_TEMPORARY_REDIRECT && status != SOUP_STATUS_PERMANENT_REDIRECT) {
        request.method = "GET";
        request.body.clear();
        request.contentType.clear();
      }
      request.address = address;
      DropStream();
      Send();
    }
  }

  void ReadMore() {
    g_input_stream_read_bytes_async(stream, kReadChunk, G_PRIORITY_DEFAULT, cancellable,
                                    &Job::OnRead, this);
  }

  static void OnRead(GObject* stream, GAsyncResult* result, gpointer data) {
    auto* job = static_cast<Job*>(data);
    GError* error = nullptr;
    GBytes* bytes = g_input_stream_read_bytes_finish(G_INPUT_STREAM(stream), result, &error);
    if (job->cancelled || error != nullptr) {
      if (bytes != nullptr) g_bytes_unref(bytes);
      if (job->cancelled) {
        g_clear_error(&error);
        job->End();
      } else {
        job->FailFor(error);
      }
      return;
    }
    gsize size = 0;
    const auto* data_ = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    job->body.append(data_, size);
    g_bytes_unref(bytes);
    if (size == 0) {
      job->Succeed();
    } else if (job->body.size() > job->bounds.maxAnswerBytes) {
      job->FailTooLarge();
    } else {
      job->ReadMore();
    }
  }

  void Succeed() {
    FetchOutcome outcome;
    const char* type =
        soup_message_headers_get_one(soup_message_get_response_headers(message), "Content-Type");
    outcome.answer =
        OriginAnswer{.address = TakeString(g_uri_to_string(soup_message_get_uri(message))),
                     .contentType = type != nullptr ? type : "",
                     .body = std::move(body),
                     .referrer = request.referrer};
    Finish(std::move(outcome));
  }

  void FailFor(GError* error) {
    if (timedOut || g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
      Fail({"网站没有回答", "网站在 " + Seconds(bounds.total) + " 秒内没有回答。"});
    } else {
      Fail({"无法连接网站", std::string("无法取得这个地址：") + error->message});
    }
    g_error_free(error);
  }

  void FailTooLarge() {
    Fail({"内容太大",
          "网站的回答超过了 " + std::to_string(bounds.maxAnswerBytes / 1024) + " KB 的上限。"});
  }

  void Fail(FetchFailure failure) {
    Finish(FetchOutcome{.answer = std::nullopt, .failure = failure, .challenge = std::nullopt});
  }

  void Finish(FetchOutcome outcome) {
    auto callback = std::move(done);
    End();
    callback(std::move(outcome));
  }

  void End() {
    if (owner != nullptr) owner->jobs.erase(this);
    delete this;
  }
};

OriginFetcher::OriginFetcher(const Bounds& bounds, SoupCookieJar* jar, Passwords* passwords)
    : state_(std::make_unique<State>()) {
  state_->bounds = bounds;
  state_->passwords = passwords;
  state_->session =
      soup_session_new_with_options("user-agent", std::string(kWapUserAgent).c_str(), "timeout",
                                    static_cast<guint>(bounds.connect.count()), "accept-language",
                                    "zh-CN, zh, en;q=0.5", nullptr);
  if (jar != nullptr) soup_session_add_feature(state_->session, SOUP_SESSION_FEATURE(jar));
}

OriginFetcher::~OriginFetcher() {
  CancelAll();
  for (Job* job : state_->jobs) job->owner = nullptr;
  g_object_unref(state_->session);
}

void OriginFetcher::Fetch(OriginRequest request, std::function<void(FetchOutcome)> done) {
  auto* job = new Job;
  job->owner = state_.get();
  job->bounds = state_->bounds;
  job->request = std::move(request);
  job->done = std::move(done);
  state_->jobs.insert(job);
  job->Start();
}

void OriginFetcher::CancelAll() {
  for (Job* job : state_->jobs) {
    job->cancelled = true;
    g_cancellable_cancel(job->cancellable);
  }
}

bool OriginFetcher::Idle() const { return state_->jobs.empty(); }

}  // namespace gateway
