// wapgate: the gateway alone, for browsers other than the program that embeds it.
#include <glib-unix.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gateway/gateway_server.h"

namespace {

constexpr const char* kUsage =
    "Usage: wapgate [--port N]\n"
    "Runs the WAP-to-web gateway on 127.0.0.1 until interrupted.\n"
    "A browser opens http://127.0.0.1:N/dir/<wap address>.\n"
    "Each browser's cookies and passwords are kept in memory while it runs.\n"
    "\n"
    "  --port N   listen on port N (default 0: a free port, printed at start)\n"
    "  --help     print this text\n";

// The port in `text`; -1 when it is not a number from 0 to 65535.
long ParsePort(const char* text) {
  char* end = nullptr;
  const long port = std::strtol(text, &end, 10);
  if (*text == '\0' || *end != '\0' || port < 0 || port > 65535) return -1;
  return port;
}

}  // namespace

int main(int argc, char** argv) {
  long port = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc && (port = ParsePort(argv[++i])) >= 0) {
      continue;
    }
    std::fputs(kUsage, stderr);
    return 2;
  }
  // Each browser has its own cookies and passwords, kept for as long as wapgate runs.
  const gateway::Server server(static_cast<std::uint16_t>(port), gateway::Bounds{},
                               gateway::SessionOptions{.perClient = true});
  if (server.port() == 0) {
    std::fprintf(stderr, "wapgate: cannot listen on 127.0.0.1:%ld: %s\n", port,
                 server.error().c_str());
    return 1;
  }
  std::printf("wapgate: http://127.0.0.1:%u/dir/\n", server.port());
  std::fflush(stdout);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  const auto quit = [](gpointer data) {
    g_main_loop_quit(static_cast<GMainLoop*>(data));
    return G_SOURCE_REMOVE;
  };
  g_unix_signal_add(SIGINT, quit, loop);
  g_unix_signal_add(SIGTERM, quit, loop);
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
  return 0;
}
