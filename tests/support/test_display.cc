#include "tests/support/test_display.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace tests {
namespace {

pid_t server = 0;

void StopOwnDisplay() {
  if (server <= 0) return;
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  server = 0;
}

}  // namespace

bool StartOwnDisplay() {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return false;
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child < 0) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    return false;
  }
  if (child == 0) {
    // The display dies with the test program, however that ends.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(1);
    close(pipeFds[0]);
    const std::string fd = std::to_string(pipeFds[1]);
    // -displayfd: the server picks a free display number itself and writes it to the pipe, so
    // programs started at the same moment never race for one.
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
           "tcp", "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeFds[1]);
  std::string number;
  pollfd ready{.fd = pipeFds[0], .events = POLLIN, .revents = 0};
  // Bounded: a server that does not come up within 20 s leaves the program on the given display.
  while (number.find('\n') == std::string::npos && poll(&ready, 1, 20000) > 0) {
    char buffer[16];
    const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    number.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipeFds[0]);
  if (number.find('\n') == std::string::npos) {
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    return false;
  }
  number.erase(number.find('\n'));
  server = child;
  setenv("DISPLAY", (":" + number).c_str(), 1);
  std::atexit(StopOwnDisplay);
  return true;
}

}  // namespace tests
