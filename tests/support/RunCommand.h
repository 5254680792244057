// Runs a command as a child process (no shell: arguments go through as they
// are) and collects its exit status and output.
#pragma once

#include <string>
#include <vector>

namespace kyvitest {

struct CommandResult {
  int exitCode = -1;  // 128 + signal number when killed by a signal
  std::string out;    // standard output
  std::string err;    // standard error
};

CommandResult RunCommand(const std::vector<std::string>& arguments, const std::string& workingDir = "");

}  // namespace kyvitest
