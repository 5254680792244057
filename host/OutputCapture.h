// Catches what a plugin writes to standard output or standard error (its
// shader compile log) while the host makes a call, by pointing the file
// descriptor at a temporary file for the scope. A temporary file, not a
// pipe: a long log cannot fill a pipe and stall the plugin.
#pragma once

#include <string>

namespace ffglhost {

class OutputCapture {
 public:
  // fd: 1 for standard output, 2 for standard error.
  explicit OutputCapture(int fd);
  ~OutputCapture();  // restores the descriptor if Finish() was not called
  OutputCapture(const OutputCapture&) = delete;
  OutputCapture& operator=(const OutputCapture&) = delete;

  // Restores the descriptor and returns everything written meanwhile.
  std::string Finish();

 private:
  void Restore();
  int fd_;
  int savedFd_ = -1;
  int captureFd_ = -1;
};

}  // namespace ffglhost
