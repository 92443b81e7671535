#include "platform/late_bound/process_channel.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <glib-unix.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/late_bound/input_hold.h"
#include "platform/late_bound/page_channel.h"
#include "platform/web_extension/channel_wire.h"

namespace platform::detail {
namespace {

using Clock = std::chrono::steady_clock;

constexpr char kPreparedKey[] = "zw-channel-prepared";
constexpr char kModuleName[] = "libzelvanowap-web-extension.so";
// The wait polls the socket in slices this long and lets the main context run between them: a
// page that asks the program something in the middle of a request (an alert) is answered within
// a slice instead of deadlocking the two processes.
constexpr int kSliceMs = 10;
constexpr auto kSpin = std::chrono::microseconds(100);

struct Connection {
  int fd = -1;
  guint watch = 0;
  std::string in;
};

struct Waiter {
  Connection* connection = nullptr;
  Clock::time_point heard;  // the last sign that the process works on the request
  bool done = false;
  bool answered = false;
  std::string text;
  std::function<void()> onLateAnswer;  // set once the caller gave up
};

std::vector<std::unique_ptr<Connection>> connections;
std::unordered_map<std::uint64_t, Connection*> pageOwners;
std::unordered_map<std::uint64_t, std::shared_ptr<Waiter>> waiters;
std::uint64_t lastSerial = 0;

void Finish(std::uint64_t serial, bool answered, std::string_view text) {
  auto found = waiters.find(serial);
  if (found == waiters.end()) return;
  std::shared_ptr<Waiter> waiter = std::move(found->second);
  waiters.erase(found);
  if (waiter->onLateAnswer) {
    waiter->onLateAnswer();
    return;
  }
  waiter->done = true;
  waiter->answered = answered;
  waiter->text.assign(text);
}

void Close(Connection* connection) {
  if (connection->watch != 0) g_source_remove(connection->watch);
  close(connection->fd);
  std::erase_if(pageOwners, [connection](const auto& entry) { return entry.second == connection; });
  std::vector<std::uint64_t> orphans;
  for (const auto& [serial, waiter] : waiters) {
    if (waiter->connection == connection) orphans.push_back(serial);
  }
  for (std::uint64_t serial : orphans) Finish(serial, false, {});
  std::erase_if(connections, [connection](const auto& owned) { return owned.get() == connection; });
}

// Takes in what the socket holds and handles every whole frame; false when the process is gone
// (the connection is closed then).
bool ReadAvailable(Connection* connection) {
  char buffer[65536];
  for (;;) {
    ssize_t n = recv(connection->fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) {
      connection->in.append(buffer, static_cast<std::size_t>(n));
      if (static_cast<std::size_t>(n) < sizeof buffer) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    Close(connection);
    return false;
  }
  std::size_t offset = 0;
  wire::Header header;
  std::string_view payload;
  while (wire::TakeFrame(connection->in, offset, header, payload)) {
    if (header.kind == wire::kPage) {
      pageOwners[header.page] = connection;
    } else if (header.kind == wire::kReply) {
      Finish(header.serial, header.status == wire::kAnswered, payload);
    } else if (header.kind == wire::kWorking) {
      auto found = waiters.find(header.serial);
      if (found != waiters.end()) found->second->heard = Clock::now();
    }
  }
  connection->in.erase(0, offset);
  return true;
}

gboolean OnReadable(gint, GIOCondition, gpointer data) {
  // At the end of the stream Close removes this source itself.
  ReadAvailable(static_cast<Connection*>(data));
  return G_SOURCE_CONTINUE;
}

// A new web process asks for its end of a fresh socket pair.
gboolean OnContextMessage(WebKitWebContext*, WebKitUserMessage* message, gpointer) {
  if (g_strcmp0(webkit_user_message_get_name(message), wire::kOpenMessage) != 0) return FALSE;
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return FALSE;
  fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
  auto connection = std::make_unique<Connection>();
  connection->fd = ends[0];
  connection->watch =
      g_unix_fd_add(ends[0], static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), OnReadable,
                    connection.get());
  connections.push_back(std::move(connection));
  GUnixFDList* list = g_unix_fd_list_new();
  g_unix_fd_list_append(list, ends[1], nullptr);
  close(ends[1]);
  webkit_user_message_send_reply(
      message, webkit_user_message_new_with_fd_list(wire::kOpenMessage, nullptr, list));
  g_object_unref(list);
  return TRUE;
}

int MillisecondsLeft(Clock::time_point deadline) {
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::max<decltype(left)>(left, 0));
}

// Runs what the main context has ready, without blocking.
void RunPending() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

// The connection of the page `*view` shows, waiting for the process's notice within the bound.
Connection* ConnectionOf(WebKitWebView* const* view, Clock::time_point deadline) {
  for (;;) {
    if (*view == nullptr) return nullptr;
    auto found = pageOwners.find(webkit_web_view_get_page_id(*view));
    if (found != pageOwners.end()) return found->second;
    const int left = MillisecondsLeft(deadline);
    if (left == 0) return nullptr;
    // The notice comes through the connections' sources on the main context.
    guint timer = g_timeout_add(
        std::min(left, kSliceMs), [](gpointer) { return G_SOURCE_REMOVE; }, nullptr);
    g_main_context_iteration(nullptr, TRUE);
    g_source_remove(timer);
  }
}

bool SendAll(int fd, const std::string& data, Clock::time_point deadline) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const int left = MillisecondsLeft(deadline);
      pollfd wait{fd, POLLOUT, 0};
      if (left == 0 || poll(&wait, 1, left) <= 0) return false;
      continue;
    }
    return false;
  }
  return true;
}

}  // namespace

const char* WebExtensionDirectory() {
  static const std::string directory = [] {
    // The build tree's, then the one beside an installed program (wherever its prefix was
    // moved), then the one beside the installed library that holds this code (for programs
    // built against the package), then the configured prefix's.
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    Dl_info library{};
    dladdr(reinterpret_cast<void*>(&WebExtensionDirectory), &library);
    const std::filesystem::path libraryDir =
        library.dli_fname == nullptr ? std::filesystem::path()
                                     : std::filesystem::path(library.dli_fname).parent_path();
    const std::filesystem::path candidates[] = {
        ZW_WEB_EXTENSION_BUILD_DIR,
        program.parent_path().parent_path() / ZW_WEB_EXTENSION_RELATIVE_DIR,
        libraryDir / "zelvanowap" / "web-extensions",
        ZW_WEB_EXTENSION_INSTALL_DIR,
    };
    for (const auto& candidate : candidates) {
      if (std::filesystem::exists(candidate / kModuleName, error)) return candidate.string();
    }
    g_warning("page agent: the web extension %s is neither in %s nor in %s", kModuleName,
              ZW_WEB_EXTENSION_BUILD_DIR, ZW_WEB_EXTENSION_INSTALL_DIR);
    return std::string(ZW_WEB_EXTENSION_INSTALL_DIR);
  }();
  return directory.c_str();
}

void ForgetView(WebKitWebView* view) { pageOwners.erase(webkit_web_view_get_page_id(view)); }

void PrepareWebContext(WebKitWebContext* context) {
  if (context == nullptr || g_object_get_data(G_OBJECT(context), kPreparedKey) != nullptr) return;
  g_object_set_data(G_OBJECT(context), kPreparedKey, GINT_TO_POINTER(1));
  // A page that takes over its web process finds no more of the user's files than it needs.
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  webkit_web_context_set_web_extensions_directory(context, WebExtensionDirectory());
  GVariantDict data;
  g_variant_dict_init(&data, nullptr);
  g_variant_dict_insert(&data, wire::kWorldKey, "s", kAgentWorld);
  webkit_web_context_set_web_extensions_initialization_user_data(context,
                                                                 g_variant_dict_end(&data));
  g_signal_connect(context, "user-message-received", G_CALLBACK(OnContextMessage), nullptr);
}

AgentOutcome CallAgent(WebKitWebView* const* view, std::string_view code, bool isRequest,
                       int boundMs, std::string& answer, std::function<void()> onLateAnswer) {
  const auto bound = std::chrono::milliseconds(boundMs);
  Clock::time_point deadline = Clock::now() + bound;
  InputHold hold;
  Connection* connection = ConnectionOf(view, deadline);
  if (connection == nullptr)
    return *view == nullptr ? AgentOutcome::Failed : AgentOutcome::TimedOut;
  const std::uint64_t serial = ++lastSerial;
  std::string frame;
  wire::AppendFrame(frame, isRequest ? wire::kAgentRequest : wire::kRequest, wire::kAnswered,
                    webkit_web_view_get_page_id(*view), serial, code);
  auto waiter = std::make_shared<Waiter>();
  waiter->connection = connection;
  waiter->heard = Clock::now();
  waiters.emplace(serial, waiter);
  if (!SendAll(connection->fd, frame, deadline)) {
    waiters.erase(serial);
    return AgentOutcome::Failed;
  }
  const int fd = connection->fd;
  while (!waiter->done && *view != nullptr) {
    pollfd wait{fd, POLLIN, 0};
    // A process that tells it is still working gets the bound again from then on.
    deadline = std::max(deadline, waiter->heard + bound);
    const int left = MillisecondsLeft(deadline);
    if (left == 0) break;
    // An answer mostly comes within tens of microseconds: looking for it a short while costs
    // less than the wake-up from a sleeping poll (about halves a round trip here).
    int ready = 0;
    for (const auto until = Clock::now() + kSpin; ready == 0 && Clock::now() < until;) {
      ready = poll(&wait, 1, 0);
    }
    if (ready == 0) ready = poll(&wait, 1, std::min(left, kSliceMs));
    // The connection may have closed while the main context ran; its waiters are finished then.
    auto open = std::find_if(connections.begin(), connections.end(),
                             [connection](const auto& owned) { return owned.get() == connection; });
    if (open == connections.end()) break;
    if (ready > 0) {
      ReadAvailable(connection);
    } else {
      RunPending();
    }
  }
  if (waiter->done) {
    if (!waiter->answered) return AgentOutcome::Failed;
    answer = std::move(waiter->text);
    return AgentOutcome::Answered;
  }
  auto pending = waiters.find(serial);
  if (pending == waiters.end()) return AgentOutcome::Failed;  // the process went away
  if (*view == nullptr) {
    waiters.erase(pending);
    return AgentOutcome::Failed;
  }
  waiter->onLateAnswer = std::move(onLateAnswer);
  return AgentOutcome::TimedOut;
}

}  // namespace platform::detail
