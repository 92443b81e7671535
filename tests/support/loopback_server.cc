#include "tests/support/loopback_server.h"

#include <libsoup/soup.h>

#include <condition_variable>
#include <functional>
#include <list>
#include <thread>

namespace tests {

struct LoopbackServer::State {
  mutable std::mutex mutex;
  // Served in turn; the last one stays for every later request.
  std::map<std::string, std::vector<Response>> routes;
  std::vector<RecordedRequest> requests;
  SoupServer* server = nullptr;
  std::uint16_t port = 0;
  GMainContext* context = nullptr;  // of the own thread, else null
  GMainLoop* loop = nullptr;
  std::thread thread;
  struct Account {
    std::string user;
    std::string password;
  };
  std::list<Account> accounts;  // what the auth domains ask for, alive as long as they are

  // Runs `work` where the server runs and waits for it.
  void RunHere(const std::function<void()>& work) {
    if (context == nullptr) {
      work();
      return;
    }
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    struct Call {
      const std::function<void()>* work;
      std::mutex* mutex;
      std::condition_variable* signal;
      bool* done;
    } call{&work, &doneMutex, &doneSignal, &done};
    g_main_context_invoke(
        context,
        [](gpointer data) -> gboolean {
          auto* call = static_cast<Call*>(data);
          (*call->work)();
          std::lock_guard lock(*call->mutex);
          *call->done = true;
          call->signal->notify_one();
          return G_SOURCE_REMOVE;
        },
        &call);
    std::unique_lock lock(doneMutex);
    doneSignal.wait(lock, [&] { return done; });
  }

  void Start() {
    server = soup_server_new(nullptr, nullptr);
    soup_server_add_handler(server, nullptr, &State::Handle, this, nullptr);
    GError* error = nullptr;
    if (!soup_server_listen_local(server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
      g_error("loopback server: %s", error->message);
    }
    GSList* uris = soup_server_get_uris(server);
    port = static_cast<std::uint16_t>(g_uri_get_port(static_cast<GUri*>(uris->data)));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }

  void Stop() {
    soup_server_disconnect(server);
    g_object_unref(server);
    server = nullptr;
  }

  static void Handle(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*,
                     gpointer data) {
    auto* self = static_cast<State*>(data);
    RecordedRequest request;
    request.method = soup_server_message_get_method(msg);
    request.path = path;
    GUri* uri = soup_server_message_get_uri(msg);
    const char* rawPath = g_uri_get_path(uri);
    const char* query = g_uri_get_query(uri);
    request.query = query ? query : "";
    request.target = std::string(rawPath ? rawPath : "") + (query ? std::string("?") + query : "");
    request.httpVersion =
        soup_server_message_get_http_version(msg) == SOUP_HTTP_1_0 ? "HTTP/1.0" : "HTTP/1.1";
    soup_message_headers_foreach(
        soup_server_message_get_request_headers(msg),
        [](const char* name, const char* value, gpointer headers) {
          (*static_cast<std::map<std::string, std::string>*>(headers))[name] = value;
        },
        &request.headers);
    GBytes* body = soup_message_body_flatten(soup_server_message_get_request_body(msg));
    gsize size = 0;
    const auto* bytes = static_cast<const char*>(g_bytes_get_data(body, &size));
    request.body.assign(bytes != nullptr ? bytes : "", size);
    g_bytes_unref(body);

    Response response{.status = 404, .contentType = "text/html", .body = "<h1>Not found</h1>"};
    {
      std::lock_guard lock(self->mutex);
      self->requests.push_back(request);
      if (auto found = self->routes.find(request.path); found != self->routes.end()) {
        std::vector<Response>& turns = found->second;
        response = turns.front();
        if (turns.size() > 1) turns.erase(turns.begin());
      }
    }
    if (response.neverAnswer) {
      soup_server_message_pause(msg);
      return;
    }
    if (response.delayMs == 0) {
      Answer(msg, response);
      return;
    }
    soup_server_message_pause(msg);
    struct Delayed {
      SoupServerMessage* msg;
      Response response;
    };
    GSource* timer = g_timeout_source_new(response.delayMs);
    g_source_set_callback(
        timer,
        [](gpointer data) -> gboolean {
          auto* delayed = static_cast<Delayed*>(data);
          soup_server_message_unpause(delayed->msg);
          Answer(delayed->msg, delayed->response);
          return G_SOURCE_REMOVE;
        },
        new Delayed{msg, std::move(response)},
        [](gpointer data) { delete static_cast<Delayed*>(data); });
    g_source_attach(timer, self->context);
    g_source_unref(timer);
  }

  static void Answer(SoupServerMessage* msg, const Response& response) {
    if (!response.raw.empty()) {
      GIOStream* stream = soup_server_message_steal_connection(msg);
      if (stream == nullptr) return;
      g_output_stream_write_all(g_io_stream_get_output_stream(stream), response.raw.data(),
                                response.raw.size(), nullptr, nullptr, nullptr);
      g_io_stream_close(stream, nullptr, nullptr);
      g_object_unref(stream);
      return;
    }
    soup_server_message_set_status(msg, response.status, nullptr);
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(msg);
    soup_message_headers_replace(headers, "Cache-Control", "no-store");
    for (const auto& [name, value] : response.headers) {
      soup_message_headers_replace(headers, name.c_str(), value.c_str());
    }
    soup_server_message_set_response(msg, response.contentType.c_str(), SOUP_MEMORY_COPY,
                                     response.body.data(), response.body.size());
  }
};

std::uint16_t ClosedLoopbackPort() {
  GSocket* socket =
      g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr);
  GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
  g_socket_bind(socket, address, FALSE, nullptr);
  GSocketAddress* bound = g_socket_get_local_address(socket, nullptr);
  const auto port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
  g_object_unref(bound);
  g_object_unref(address);
  g_object_unref(loopback);
  g_socket_close(socket, nullptr);
  g_object_unref(socket);
  return port;
}

LoopbackServer::LoopbackServer(Threading threading) : state_(std::make_unique<State>()) {
  if (threading == Threading::MainContext) {
    state_->Start();
    return;
  }
  state_->context = g_main_context_new();
  state_->loop = g_main_loop_new(state_->context, FALSE);
  std::mutex startMutex;
  std::condition_variable started;
  bool ready = false;
  state_->thread = std::thread([&, state = state_.get()] {
    g_main_context_push_thread_default(state->context);
    state->Start();
    {
      // Notified under the lock: once the constructor sees `ready` it returns and the
      // condition variable, a local of it, is gone.
      std::lock_guard lock(startMutex);
      ready = true;
      started.notify_one();
    }
    g_main_loop_run(state->loop);
    state->Stop();
    g_main_context_pop_thread_default(state->context);
  });
  std::unique_lock lock(startMutex);
  started.wait(lock, [&] { return ready; });
}

LoopbackServer::~LoopbackServer() {
  if (state_->context == nullptr) {
    state_->Stop();
    return;
  }
  g_main_context_invoke(
      state_->context,
      [](gpointer loop) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
      },
      state_->loop);
  state_->thread.join();
  g_main_loop_unref(state_->loop);
  g_main_context_unref(state_->context);
}

void LoopbackServer::Route(const std::string& path, Response response) {
  RouteInTurn(path, {std::move(response)});
}

void LoopbackServer::RequirePassword(const std::string& prefix, const std::string& scheme,
                                     const std::string& realm, const std::string& user,
                                     const std::string& password) {
  state_->RunHere([&, state = state_.get()] {
    State::Account* account = &state->accounts.emplace_back(State::Account{user, password});
    SoupAuthDomain* domain = nullptr;
    if (scheme == "Digest") {
      domain = soup_auth_domain_digest_new("realm", realm.c_str(), nullptr);
      soup_auth_domain_digest_set_auth_callback(
          domain,
          [](SoupAuthDomain* domain, SoupServerMessage*, const char* name, gpointer data) {
            auto* account = static_cast<State::Account*>(data);
            if (account->user != name) return static_cast<char*>(nullptr);
            return soup_auth_domain_digest_encode_password(name, soup_auth_domain_get_realm(domain),
                                                           account->password.c_str());
          },
          account, nullptr);
    } else {
      domain = soup_auth_domain_basic_new("realm", realm.c_str(), nullptr);
      soup_auth_domain_basic_set_auth_callback(
          domain,
          [](SoupAuthDomain*, SoupServerMessage*, const char* name, const char* password,
             gpointer data) -> gboolean {
            auto* account = static_cast<State::Account*>(data);
            return account->user == name && account->password == password;
          },
          account, nullptr);
    }
    soup_auth_domain_add_path(domain, prefix.c_str());
    soup_server_add_auth_domain(state->server, domain);
    g_object_unref(domain);
  });
}

void LoopbackServer::RouteInTurn(const std::string& path, std::vector<Response> responses) {
  if (responses.empty()) return;
  std::lock_guard lock(state_->mutex);
  state_->routes[path] = std::move(responses);
}

std::uint16_t LoopbackServer::port() const { return state_->port; }

std::string LoopbackServer::host() const { return "127.0.0.1:" + std::to_string(state_->port); }

std::string LoopbackServer::Url(const std::string& path) const { return "http://" + host() + path; }

std::vector<RecordedRequest> LoopbackServer::requests() const {
  std::lock_guard lock(state_->mutex);
  return state_->requests;
}

std::size_t LoopbackServer::CountRequests(const std::string& path) const {
  std::lock_guard lock(state_->mutex);
  std::size_t count = 0;
  for (const auto& request : state_->requests) count += request.path == path;
  return count;
}

void LoopbackServer::ClearRequests() {
  std::lock_guard lock(state_->mutex);
  state_->requests.clear();
}

}  // namespace tests
