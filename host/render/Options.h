// The command line of ffgl-render, parsed and checked before anything is
// loaded or written.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace ffglrender {

// A command line that cannot be understood; exits with status 2.
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

struct Options {
  std::optional<std::string> plugin;
  std::optional<std::string> input;
  std::optional<std::string> output;
  std::optional<std::pair<int, int>> size;
  std::optional<int> frames;
  std::optional<double> fps;
  double start = 0.0;
  std::vector<std::pair<std::string, std::string>> settings;  // --set NAME=VALUE, in order
  bool listParams = false;
  bool help = false;
  bool noArguments = false;  // the plain demo render
};

// Arguments without the program name. Accepts "--name value" and "--name=value".
Options ParseOptions(const std::vector<std::string>& arguments);

const char* UsageText();

}  // namespace ffglrender
