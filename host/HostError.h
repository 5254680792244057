// The one exception the host library throws: its message is a single line a
// user can act on, ready to print after "error: ".
#pragma once

#include <stdexcept>
#include <string>

namespace ffglhost {

class HostError : public std::runtime_error {
 public:
  explicit HostError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace ffglhost
