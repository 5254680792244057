#include "host/HostGL.h"

#include "host/HostError.h"

namespace ffglhost {

void LoadHostGL() {
  glewExperimental = GL_TRUE;
  // glewInit also probes the window-system layer and complains when that is
  // not GLX (we run on EGL), even though every core entry point loaded; the
  // entry points themselves decide.
  (void)glewInit();
  const bool usable = glGenFramebuffers && glBindFramebuffer && glFramebufferTexture2D &&
                      glCheckFramebufferStatus && glGenVertexArrays && glBindVertexArray &&
                      glUseProgram && glActiveTexture && glGetStringi && glGetIntegeri_v;
  DrainGLErrors();
  if (!usable) throw HostError("the OpenGL driver lacks the framebuffer and vertex array functions the host needs");
}

int DrainGLErrors() {
  int count = 0;
  // Bounded: a lost context can report an error forever.
  while (count < 64 && glGetError() != GL_NO_ERROR) ++count;
  return count;
}

const char* GLErrorName(GLenum error) {
  switch (error) {
    case GL_NO_ERROR: return "GL_NO_ERROR";
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    case GL_STACK_OVERFLOW: return "GL_STACK_OVERFLOW";
    case GL_STACK_UNDERFLOW: return "GL_STACK_UNDERFLOW";
    default: return "unknown GL error";
  }
}

}  // namespace ffglhost
