// Which OpenGL a context runs on, for both platforms' contexts: the calls are
// core OpenGL 1.1, so they need no loader.
#include "host/GLContext.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif
#include <GL/gl.h>

#include <string>

namespace ffglhost {

std::string GLContext::Renderer() const {
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  return std::string(renderer ? renderer : "?") + " / " + (version ? version : "?");
}

}  // namespace ffglhost
