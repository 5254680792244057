/*
 * Runs Xvfb in a forked child and learns the display number it picks by passing one end of a pipe
 * through -displayfd, then points DISPLAY at it. The destructor stops that child and puts DISPLAY
 * back as Start found it.
 */
#include "tests/play/XServer.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace kyvitest {

std::string XServer::Start(const std::string& xvfbPath) {
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  pid_ = fork();
  if (pid_ < 0) return "cannot fork";
  if (pid_ == 0) {
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    // Its own messages would only clutter the test's output.
    if (FILE* devnull = std::freopen("/dev/null", "w", stderr)) (void)devnull;
    execl(xvfbPath.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1280x1024x24",
          static_cast<char*>(nullptr));
    // Reached only when execl fails. The write end then closes with no newline sent, so the
    // parent's read loop ends and Start reports that Xvfb did not start.
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  pollfd waiting{fds[0], POLLIN, 0};
  // Xvfb writes the display number and a newline once it accepts clients.
  while (number.find('\n') == std::string::npos && poll(&waiting, 1, 20000) > 0) {
    char c[16];
    const ssize_t n = read(fds[0], c, sizeof c);
    // A zero read means the child closed the pipe, for example by exiting before writing a number.
    if (n <= 0) break;
    number.append(c, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) return "Xvfb did not start";
  number.resize(number.find('\n'));
  display_ = ":" + number;
  if (const char* previous = std::getenv("DISPLAY")) previousDisplay_ = previous;
  setenv("DISPLAY", display_.c_str(), 1);
  return "";
}

XServer::~XServer() {
  // The child is killed and reaped even when Start returned a failure after forking, since pid_ is
  // set by then.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  if (previousDisplay_) setenv("DISPLAY", previousDisplay_->c_str(), 1);
  else unsetenv("DISPLAY");
}

}  // namespace kyvitest
