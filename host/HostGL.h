// The host's own OpenGL entry points. The host loads them itself (through
// GLEW) rather than trusting a plugin to have done it.
#pragma once

#include "host/Image.h"

#include <GL/glew.h>

namespace ffglhost {

// Loads the entry points for the current context; throws HostError when the
// ones the host draws with are missing. Leaves no error flag behind.
void LoadHostGL();

// Clears every pending glGetError flag; returns how many there were.
int DrainGLErrors();

// "GL_INVALID_OPERATION" and friends; the number in hex otherwise.
const char* GLErrorName(GLenum error);

// How pictures of a depth live in GL: the texture's internal format, and
// the data type of uploads and read-backs (always as GL_RGBA).
inline GLenum InternalFormat(SampleDepth depth) { return depth == SampleDepth::k16 ? GL_RGBA16 : GL_RGBA8; }
inline GLenum DataType(SampleDepth depth) { return depth == SampleDepth::k16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_BYTE; }

}  // namespace ffglhost
