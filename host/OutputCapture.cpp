#include "OutputCapture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace ffglhost {

OutputCapture::OutputCapture(int fd) : fd_(fd) {
  std::fflush(fd == STDERR_FILENO ? stderr : stdout);
  char name[] = "/tmp/ffglhost-output-XXXXXX";
  captureFd_ = mkstemp(name);
  if (captureFd_ < 0) return;  // nothing captured, output goes where it went
  unlink(name);
  savedFd_ = dup(fd_);
  if (savedFd_ < 0 || dup2(captureFd_, fd_) < 0) {
    if (savedFd_ >= 0) close(savedFd_);
    close(captureFd_);
    savedFd_ = captureFd_ = -1;
  }
}

OutputCapture::~OutputCapture() {
  Restore();
  if (captureFd_ >= 0) close(captureFd_);
}

void OutputCapture::Restore() {
  if (savedFd_ < 0) return;
  std::fflush(fd_ == STDERR_FILENO ? stderr : stdout);
  dup2(savedFd_, fd_);
  close(savedFd_);
  savedFd_ = -1;
}

std::string OutputCapture::Finish() {
  Restore();
  std::string text;
  if (captureFd_ < 0) return text;
  lseek(captureFd_, 0, SEEK_SET);
  char buffer[4096];
  for (ssize_t n; (n = read(captureFd_, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  close(captureFd_);
  captureFd_ = -1;
  return text;
}

}  // namespace ffglhost
