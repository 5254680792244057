#include "ffgl/GLLoader.h"

#include "ffgl/GL.h"

namespace ffgl {
namespace {

enum class LoaderState { NotTried, Loaded, Failed };
LoaderState state = LoaderState::NotTried;

// The entry points the plugin cannot work without: programs, vertex arrays,
// framebuffers, and (timer) queries.
bool EntryPointsUsable() {
  return glCreateProgram && glUseProgram && glGenVertexArrays && glBindVertexArray &&
         glGenFramebuffers && glFramebufferTexture2D && glCheckFramebufferStatus &&
         glBlitFramebuffer && glGenQueries && glBeginQuery && glQueryCounter &&
         glGetQueryObjectui64v;
}

}  // namespace

bool EnsureGLLoaded() {
  if (state != LoaderState::NotTried) return state == LoaderState::Loaded;
  glewExperimental = GL_TRUE;
  (void)glewInit();
  // GLEW also initialises its window-system part and reports an error when
  // that is not the one in use: on Linux with an EGL context it finds no GLX
  // display, although every core entry point was loaded. What the plugin
  // needs is the core entry points, so that is what decides.
  const bool usable = EntryPointsUsable();
  state = usable ? LoaderState::Loaded : LoaderState::Failed;
  if (usable) {
    // glewInit can leave an error flag behind (core profiles reject its
    // extension-string query); it must not reach the host.
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
    }
  }
  return usable;
}

}  // namespace ffgl
