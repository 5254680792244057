#include "host/OutputCapture.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#endif
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace ffglhost {
namespace {

// A read-write file that disappears when closed; -1 when none can be made.
int OpenScratchFile() {
#ifdef _WIN32
  wchar_t folder[MAX_PATH + 1] = {};
  wchar_t name[MAX_PATH + 1] = {};
  if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"ffh", 0, name) == 0) return -1;
  return _wopen(name, _O_RDWR | _O_BINARY | _O_TEMPORARY | _O_TRUNC, _S_IREAD | _S_IWRITE);
#else
  char name[] = "/tmp/ffglhost-output-XXXXXX";
  const int fd = mkstemp(name);
  if (fd >= 0) unlink(name);
  return fd;
#endif
}

}  // namespace

OutputCapture::OutputCapture(int fd) : fd_(fd) {
  std::fflush(fd == STDERR_FILENO ? stderr : stdout);
  captureFd_ = OpenScratchFile();
  if (captureFd_ < 0) return;  // nothing captured, output goes where it went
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
