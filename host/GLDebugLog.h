// Records every OpenGL error raised in one context: through the debug output
// callback where the driver offers it (KHR_debug), and by polling glGetError
// so that an error flag a plugin leaves set is never missed.
#pragma once

#include <string>
#include <vector>

namespace ffglhost {

class GLDebugLog {
 public:
  GLDebugLog() = default;
  ~GLDebugLog();
  GLDebugLog(const GLDebugLog&) = delete;
  GLDebugLog& operator=(const GLDebugLog&) = delete;

  // Installs the callback on the current context (once).
  void Install();
  bool UsesCallback() const { return callbackInstalled_; }

  // The errors seen since the last call, after polling the error flag.
  std::vector<std::string> Take();

  // Called by the driver.
  void Record(std::string message) { messages_.push_back(std::move(message)); }

 private:
  bool callbackInstalled_ = false;
  std::vector<std::string> messages_;
};

}  // namespace ffglhost
