// Installing the agent into a view, and finding the document of a browser's window.
#include "platform/page_agent.h"

#include <sys/random.h>

#include <cstdio>
#include <string>

#include "platform/late_bound/page_channel.h"
#include "platform/late_bound/process_channel.h"
#include "platform/late_bound/request.h"
#include "platform/native_windows.h"

namespace platform {
namespace {

constexpr char kAgentResource[] = "/zelvanowap/platform/late_bound/page_agent.js";

// Event names between the agent and its page-world helper carry this, so that a page cannot
// forge them. New for every run of the program.
const std::string& RunSecret() {
  static const std::string secret = [] {
    unsigned char bytes[16] = {};
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
      g_error("page agent: no random bytes for the run's secret");
    }
    std::string hex = "zw";
    char digits[3];
    for (unsigned char b : bytes) {
      std::snprintf(digits, sizeof digits, "%02x", b);
      hex += digits;
    }
    return hex;
  }();
  return secret;
}

const std::string& AgentSource() {
  static const std::string source = [] {
    GBytes* bytes = g_resources_lookup_data(kAgentResource, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    if (bytes == nullptr) g_error("page agent: resource %s is missing", kAgentResource);
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    std::string text(data, size);
    g_bytes_unref(bytes);
    return text;
  }();
  return source;
}

// The agent's source called in one of its roles.
std::string AgentScript(std::string_view role) {
  std::string script = AgentSource();
  script += '(';
  detail::AppendJsonString(script, role);
  script += ',';
  detail::AppendJsonString(script, RunSecret());
  script += ',';
  detail::AppendJsonString(script, detail::kEpochMessage);
  script += ");";
  return script;
}

void AddScript(WebKitUserContentManager* manager, const std::string& source, const char* world) {
  WebKitUserScript* script =
      world == nullptr
          ? webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr)
          : webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                             nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

}  // namespace

void PrepareWebContext(WebKitWebContext* context) {
  detail::PrepareWebContext(context != nullptr ? context : webkit_web_context_get_default());
}

void InstallPageAgent(WebKitWebView* view) {
  if (view == nullptr || detail::PageChannel::OfView(view)) return;
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
  AddScript(manager, AgentScript("page"), nullptr);
  AddScript(manager, AgentScript("agent"), detail::kAgentWorld);
  webkit_user_content_manager_register_script_message_handler_in_world(
      manager, detail::kEpochMessage, detail::kAgentWorld);
  detail::PageChannel::Attach(view);
}

DispatchObject PageDocument(WebKitWebView* view) {
  auto channel = view == nullptr ? nullptr : detail::PageChannel::OfView(view);
  return channel ? channel->Document() : DispatchObject();
}

namespace {

std::shared_ptr<detail::PageChannel> ChannelOfHandle(WindowHandle documentWindow) {
  GtkWidget* widget = WidgetOfHandle(documentWindow);
  if (widget == nullptr || !WEBKIT_IS_WEB_VIEW(widget)) return nullptr;
  return detail::PageChannel::OfView(WEBKIT_WEB_VIEW(widget));
}

}  // namespace

DispatchObject BrowserDocument(WindowHandle documentWindow) {
  auto channel = ChannelOfHandle(documentWindow);
  return channel ? channel->Document() : DispatchObject();
}

DispatchObject BrowserDocumentWithItems(WindowHandle documentWindow,
                                        std::span<const CollectRequest> requests,
                                        std::vector<std::vector<CollectedItem>>& collected) {
  collected.assign(requests.size(), {});
  auto reply = detail::Request(ChannelOfHandle(documentWindow), "attach")
                   .Field("requests")
                   .Collections(requests)
                   .Send();
  if (!reply) return {};
  // [document, collections]
  detail::JsonReader reader = reply->Result();
  if (!reader.BeginArray() || !reader.NextInArray()) return {};
  DispatchObject document = reply->channel->Adopt(reply->serial, reader.Number().value_or(0));
  if (document.IsEmpty() || !reader.NextInArray()) return {};
  collected = detail::CollectedOf(*reply, reader, requests);
  return document;
}

}  // namespace platform
