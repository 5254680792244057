// Catches what a plugin writes to standard output (its shader compile log)
// while the host makes a call, by pointing file descriptor 1 at a temporary
// file for the scope. A temporary file, not a pipe: a long log cannot fill a
// pipe and stall the plugin.
#pragma once

#include <string>

namespace ffglhost {

class StdoutCapture {
 public:
  StdoutCapture();
  ~StdoutCapture();  // restores standard output if Finish() was not called
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;

  // Restores standard output and returns everything written meanwhile.
  std::string Finish();

 private:
  void Restore();
  int savedFd_ = -1;
  int captureFd_ = -1;
};

}  // namespace ffglhost
