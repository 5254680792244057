// Loads the OpenGL entry points with GLEW once per process. A failure is
// remembered: every later attempt fails without trying again.
#pragma once

namespace ffgl {

// Needs a current GL context on the first call.
bool EnsureGLLoaded();

}  // namespace ffgl
