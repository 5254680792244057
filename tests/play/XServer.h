// A virtual X server (Xvfb) for the length of a test suite: started on a
// free display number it chooses itself, DISPLAY pointed at it, stopped and
// DISPLAY restored at the end. Start fails the test when Xvfb cannot run.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace kyvitest {

class XServer {
 public:
  XServer() = default;
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // Empty on success, else why it failed.
  std::string Start(const std::string& xvfbPath);
  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
  std::optional<std::string> previousDisplay_;
};

}  // namespace kyvitest
