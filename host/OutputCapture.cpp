#include "StdoutCapture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace ffglhost {

StdoutCapture::StdoutCapture() {
  std::fflush(stdout);
  char name[] = "/tmp/ffglhost-stdout-XXXXXX";
  captureFd_ = mkstemp(name);
  if (captureFd_ < 0) return;  // nothing captured, output goes where it went
  unlink(name);
  savedFd_ = dup(STDOUT_FILENO);
  if (savedFd_ < 0 || dup2(captureFd_, STDOUT_FILENO) < 0) {
    if (savedFd_ >= 0) close(savedFd_);
    close(captureFd_);
    savedFd_ = captureFd_ = -1;
  }
}

StdoutCapture::~StdoutCapture() {
  Restore();
  if (captureFd_ >= 0) close(captureFd_);
}

void StdoutCapture::Restore() {
  if (savedFd_ < 0) return;
  std::fflush(stdout);
  dup2(savedFd_, STDOUT_FILENO);
  close(savedFd_);
  savedFd_ = -1;
}

std::string StdoutCapture::Finish() {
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
