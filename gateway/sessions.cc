#include "gateway/sessions.h"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace gateway {
namespace {

// The gateway's cookie is HttpOnly: no script in a page reads or sets it; SameSite=Strict: a page
// of another site that sends the browser here does not ride on the session. Origins' Set-Cookie
// headers never reach the browser, so no origin can set it.
constexpr std::size_t kTokenBytes = 16;
// Login cards on show in one session; the oldest goes first.
constexpr std::size_t kMaxLogins = 16;

// Random hex from the system's random source; empty when it gives none.
std::string RandomToken() {
  unsigned char bytes[kTokenBytes];
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) return {};
  std::string token;
  for (unsigned char byte : bytes) {
    constexpr char kDigits[] = "0123456789abcdef";
    token += kDigits[byte >> 4];
    token += kDigits[byte & 0xf];
  }
  return token;
}

// The jar file made ready for the jar to write in place: its folder 0700, itself 0600 before the
// first cookie is written. False when either cannot be made.
bool PrepareJarFile(const std::string& file) {
  gchar* folder = g_path_get_dirname(file.c_str());
  const bool folderReady = g_mkdir_with_parents(folder, 0700) == 0 && g_chmod(folder, 0700) == 0;
  g_free(folder);
  if (!folderReady) return false;
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  const bool fileReady = fchmod(fd, 0600) == 0;
  close(fd);
  return fileReady;
}

SoupCookieJar* NewJar(const std::string& file) {
  if (!file.empty() && PrepareJarFile(file)) return soup_cookie_jar_text_new(file.c_str(), FALSE);
  return soup_cookie_jar_new();
}

// The gateway's cookie as the browser sent it; empty when it sent none.
std::string ClientToken(SoupServerMessage* message) {
  const char* header =
      soup_message_headers_get_one(soup_server_message_get_request_headers(message), "Cookie");
  if (header == nullptr) return {};
  GHashTable* cookies = soup_header_parse_semi_param_list(header);
  const auto* token = static_cast<const char*>(g_hash_table_lookup(cookies, kClientCookie.data()));
  std::string result = token != nullptr ? token : "";
  soup_header_free_param_list(cookies);
  return result;
}

}  // namespace

std::string DefaultJarFile() {
  gchar* file =
      g_build_filename(g_get_user_data_dir(), "zelvanowap", "gateway", "cookies.txt", nullptr);
  std::string result = file;
  g_free(file);
  return result;
}

BrowserSession::BrowserSession(const Bounds& bounds, const std::string& jarFile)
    : jar(NewJar(jarFile)), fetcher(std::make_unique<OriginFetcher>(bounds, jar, &passwords)) {}

BrowserSession::~BrowserSession() {
  fetcher.reset();
  g_object_unref(jar);
}

std::string BrowserSession::AddLogin(const Challenge& challenge) {
  if (logins.size() >= kMaxLogins) logins.erase(logins.begin());
  std::string id = RandomToken();
  if (!id.empty()) logins[id] = challenge;
  return id;
}

std::optional<Challenge> BrowserSession::TakeLogin(const std::string& id) {
  auto found = logins.find(id);
  if (id.empty() || found == logins.end()) return std::nullopt;
  Challenge challenge = std::move(found->second);
  logins.erase(found);
  return challenge;
}

Sessions::Sessions(const Bounds& bounds, const SessionOptions& options)
    : bounds_(bounds), options_(options) {
  if (!options_.perClient) shared_ = std::make_unique<BrowserSession>(bounds_, options_.jarFile);
}

BrowserSession& Sessions::For(SoupServerMessage* message) {
  if (shared_) return *shared_;
  const std::string token = ClientToken(message);
  auto known = std::find_if(clients_.begin(), clients_.end(),
                            [&](const auto& client) { return client.first == token; });
  if (!token.empty() && known != clients_.end()) {
    clients_.splice(clients_.begin(), clients_, known);
    return *clients_.front().second;
  }
  // A cookie the gateway did not give, or gave before a restart, is never taken over.
  const std::string fresh = RandomToken();
  if (clients_.size() >= kMaxClients) {
    auto idle = std::find_if(clients_.rbegin(), clients_.rend(),
                             [](const auto& client) { return client.second->fetcher->Idle(); });
    if (idle != clients_.rend()) clients_.erase(std::next(idle).base());
  }
  clients_.emplace_front(fresh, std::make_unique<BrowserSession>(bounds_, std::string()));
  if (!fresh.empty()) {
    const std::string cookie =
        std::string(kClientCookie) + "=" + fresh + "; Path=/; HttpOnly; SameSite=Strict";
    soup_message_headers_append(soup_server_message_get_response_headers(message), "Set-Cookie",
                                cookie.c_str());
  }
  return *clients_.front().second;
}

bool Sessions::Admits(SoupServerMessage* message) const {
  return options_.onlyClient.empty() || ClientToken(message) == options_.onlyClient;
}

std::string NewClientToken() { return RandomToken(); }

void Sessions::CancelAll() {
  if (shared_) shared_->fetcher->CancelAll();
  for (auto& client : clients_) client.second->fetcher->CancelAll();
}

bool Sessions::Idle() const {
  if (shared_) return shared_->fetcher->Idle();
  return std::all_of(clients_.begin(), clients_.end(),
                     [](const auto& client) { return client.second->fetcher->Idle(); });
}

}  // namespace gateway
