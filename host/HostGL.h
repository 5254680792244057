// The host's own OpenGL entry points. The host loads them itself (through
// GLEW) rather than trusting a plugin to have done it.
#pragma once

#include <GL/glew.h>

namespace ffglhost {

// Loads the entry points for the current context; throws HostError when the
// ones the host draws with are missing. Leaves no error flag behind.
void LoadHostGL();

// Clears every pending glGetError flag; returns how many there were.
int DrainGLErrors();

// "GL_INVALID_OPERATION" and friends; the number in hex otherwise.
const char* GLErrorName(GLenum error);

}  // namespace ffglhost
