// The web extension: runs inside every web process and answers the program's late-bound calls on
// the process's main loop, by running the request in the page agent's isolated world. The channel
// is one end of a socket pair that the program hands over when the process starts, so it needs
// nothing from the file system or the network and works inside the sandbox.
#include <gio/gunixfdlist.h>
#include <glib-unix.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/web_extension/channel_wire.h"

namespace {

using platform::wire::Header;

struct Extension {
  WebKitWebExtension* extension = nullptr;
  WebKitScriptWorld* world = nullptr;
  int fd = -1;
  std::string in;
  std::vector<std::uint64_t> pages;  // announced once the channel is open
};
Extension* self = nullptr;

void Send(const std::string& data) {
  std::size_t done = 0;
  while (self->fd >= 0 && done < data.size()) {
    ssize_t n = send(self->fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd wait{self->fd, POLLOUT, 0};
      poll(&wait, 1, -1);
      continue;
    }
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

void AnnouncePage(std::uint64_t page) {
  std::string frame;
  platform::wire::AppendFrame(frame, platform::wire::kPage, platform::wire::kAnswered, page, 0, {});
  Send(frame);
}

// Runs a request in the agent's world of the page's main frame, for the document shown now:
// `code` evaluated as script, or for kAgentRequest handed to the agent's run method (`method`
// run, or else another of its methods without argument).
platform::wire::Status Evaluate(std::uint64_t pageId, std::uint8_t kind, const char* method,
                                std::string_view code, std::string& out) {
  WebKitWebPage* page = webkit_web_extension_get_page(self->extension, pageId);
  if (page == nullptr) return platform::wire::kNoPage;
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  WebKitFrame* frame = webkit_web_page_get_main_frame(page);
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (frame == nullptr) return platform::wire::kNoPage;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, self->world);
  if (context == nullptr) return platform::wire::kNoPage;
  JSCValue* value = nullptr;
  if (kind == platform::wire::kAgentRequest) {
    JSCValue* agent = jsc_context_get_value(context, platform::wire::kAgentGlobal);
    if (agent != nullptr && jsc_value_is_object(agent)) {
      value = std::string_view(method) == platform::wire::kRunMethod
                  ? jsc_value_object_invoke_method(agent, method, G_TYPE_STRING,
                                                   std::string(code).c_str(), G_TYPE_NONE)
                  : jsc_value_object_invoke_method(agent, method, G_TYPE_NONE);
    }
    if (agent != nullptr) g_object_unref(agent);
  } else {
    value = jsc_context_evaluate(context, code.data(), static_cast<gssize>(code.size()));
  }
  platform::wire::Status status = platform::wire::kAnswered;
  if (jsc_context_get_exception(context) != nullptr) {
    jsc_context_clear_exception(context);
    status = platform::wire::kThrew;
  } else if (value != nullptr && !jsc_value_is_undefined(value)) {
    char* text = jsc_value_to_string(value);
    if (text != nullptr) out = text;
    g_free(text);
  }
  if (value != nullptr) g_object_unref(value);
  g_object_unref(context);
  return status;
}

gboolean OnReadable(gint fd, GIOCondition, gpointer) {
  char buffer[65536];
  for (;;) {
    ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) {
      self->in.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    // The program went away.
    close(fd);
    self->fd = -1;
    return G_SOURCE_REMOVE;
  }
  std::size_t offset = 0;
  Header header;
  std::string_view payload;
  std::string replies;
  while (platform::wire::TakeFrame(self->in, offset, header, payload)) {
    if (header.kind != platform::wire::kRequest && header.kind != platform::wire::kAgentRequest) {
      continue;
    }
    std::string answer;
    platform::wire::Status status =
        Evaluate(header.page, header.kind, platform::wire::kRunMethod, payload, answer);
    while (status == platform::wire::kAnswered && answer.size() == 1 &&
           answer[0] == platform::wire::kMoreMark) {
      // Told at once, so that the program's wait goes on.
      std::string working;
      platform::wire::AppendFrame(working, platform::wire::kWorking, status, header.page,
                                  header.serial, {});
      Send(working);
      answer.clear();
      status = Evaluate(header.page, platform::wire::kAgentRequest, platform::wire::kMoreMethod, {},
                        answer);
    }
    platform::wire::AppendFrame(replies, platform::wire::kReply, status, header.page, header.serial,
                                answer);
  }
  self->in.erase(0, offset);
  if (!replies.empty()) Send(replies);
  return G_SOURCE_CONTINUE;
}

void OnChannelHandedOver(GObject* source, GAsyncResult* result, gpointer) {
  WebKitUserMessage* reply = webkit_web_extension_send_message_to_context_finish(
      WEBKIT_WEB_EXTENSION(source), result, nullptr);
  if (reply == nullptr) return;
  GUnixFDList* list = webkit_user_message_get_fd_list(reply);
  int fd = list != nullptr && g_unix_fd_list_get_length(list) > 0
               ? g_unix_fd_list_get(list, 0, nullptr)
               : -1;
  g_object_unref(reply);
  if (fd < 0) return;
  self->fd = fd;
  g_unix_fd_add(fd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), OnReadable, nullptr);
  for (std::uint64_t page : self->pages) AnnouncePage(page);
  self->pages.clear();
  self->pages.shrink_to_fit();
}

void OnPageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  const std::uint64_t id = webkit_web_page_get_id(page);
  if (self->fd >= 0) {
    AnnouncePage(id);
  } else {
    self->pages.push_back(id);
  }
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(
    WebKitWebExtension* extension, const GVariant* data) {
  const char* world = nullptr;
  if (!g_variant_lookup(const_cast<GVariant*>(data), platform::wire::kWorldKey, "&s", &world)) {
    return;
  }
  self = new Extension;
  self->extension = extension;
  self->world = webkit_script_world_new_with_name(world);
  g_signal_connect(extension, "page-created", G_CALLBACK(OnPageCreated), nullptr);
  webkit_web_extension_send_message_to_context(
      extension, webkit_user_message_new(platform::wire::kOpenMessage, nullptr), nullptr,
      OnChannelHandedOver, nullptr);
}
