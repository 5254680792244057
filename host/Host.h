// The host's GL side: a headless OpenGL 4.1 core context made current, the
// host's own entry points loaded and an error log installed on the context.
// Plugin instances draw in it; one process may hold several Hosts.
#pragma once

#include "host/GLContext.h"
#include "host/GLDebugLog.h"

#include <string>
#include <utility>
#include <vector>

namespace ffglhost {

class Host {
 public:
  // Throws std::runtime_error (HostError for GL problems) when no context
  // can be made.
  Host();
  // Drives plugins in a context made elsewhere (a window's), which must
  // outlive the Host. Linux only.
  explicit Host(GLContext::Borrowed borrowed) : context_(std::move(borrowed)) { Prepare(); }
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  void MakeCurrent() const { context_.MakeCurrent(); }
  const GLContext& Context() const { return context_; }
  std::string Renderer() const { return context_.Renderer(); }
  // Every GL error raised in this context since the last call.
  std::vector<std::string> TakeGLErrors() { return log_.Take(); }
  bool HasDebugCallback() const { return log_.UsesCallback(); }

 private:
  void Prepare();  // with the context current
  GLContext context_;
  GLDebugLog log_;
};

}  // namespace ffglhost
