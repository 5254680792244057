// Header-only helpers for tests that read texts: shader sources and what
// the kit logs to the host. Header-only so that test programs without the
// shared test support library can use them too.
#pragma once

#include "ffgl/Log.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace kyvitest {

// How often `what` occurs in `text`, overlapping occurrences included.
inline std::size_t Count(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Everything the kit logs to the host while it lives, in order; the host's
// log function is taken away again at the end of the scope.
class HostLogCapture {
 public:
  HostLogCapture() {
    Text().clear();
    ffgl::SetHostLogFunction(&Keep);
  }
  ~HostLogCapture() { ffgl::SetHostLogFunction(nullptr); }
  HostLogCapture(const HostLogCapture&) = delete;
  HostLogCapture& operator=(const HostLogCapture&) = delete;

  const std::string& Log() const { return Text(); }

 private:
  static std::string& Text() {
    static std::string text;
    return text;
  }
  static void Keep(char* line) { Text() += line; }
};

}  // namespace kyvitest
