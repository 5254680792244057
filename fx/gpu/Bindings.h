// The bindings passes change (framebuffer, viewport, program, 2D textures
// per unit, vertex array), tracked while a frame runs so that a pass binds
// only what differs from what is bound, and the host's state is put back
// once per pass group and once at the frame's end instead of after every
// pass.
//
// Outside a frame every helper simply makes its GL call (tests, set-up).
// Inside one, code that changes these bindings with raw GL must call
// ForgetBindings() afterwards, or a later bind may be skipped wrongly.
// Anything else a pass changes (blending, clear colour) it restores itself.
//
// Process-wide and without a lock: the host makes one plugin call at a time
// and a frame never spans calls.
#pragma once

#include "ffgl/GL.h"
#include "ffgl/ScreenQuad.h"
#include "fx/gpu/FrameContext.h"

namespace fx {

// At the start of a frame, with what the host has bound: its framebuffer
// (draw and read), its viewport, and the program current now.
void BeginFrameBindings(GLuint hostFramebuffer, const Viewport& hostViewport, GLuint currentProgram);
// The host's framebuffer and viewport, where the frame changed them.
void RestoreHostTarget();
// Host framebuffer and viewport, no texture on any unit the frame bound,
// unit 0 active, vertex array 0. The program is left to the caller (the kit
// makes program 0 current after every frame). Ends tracking.
void EndFrameBindings();
bool InFrame();
// Everything counts as unknown: the next bind of each kind is made.
void ForgetBindings();

void BindFramebuffer(GLuint framebuffer);  // GL_FRAMEBUFFER: draw and read
void SetViewport(GLint x, GLint y, GLsizei width, GLsizei height);
void UseProgram(GLuint program);
void BindTexture(GLuint unit, GLuint texture);  // GL_TEXTURE_2D on that unit
// Draws the quad; inside a frame its vertex array stays bound until the end.
void DrawQuad(const ffgl::ScreenQuad& quad);
// Vertices a vertex shader makes from gl_VertexID alone: `count` of them,
// drawn as triangles from a vertex array with no attributes.
struct GeneratedVertices {
  GLuint vertexArray = 0;
  GLsizei count = 0;
};
// Draws them (nothing without a vertex array or vertices); inside a frame
// the vertex array stays bound until the end, outside one 0 is bound after.
void DrawGenerated(const GeneratedVertices& vertices);
// Raw GL just bound and unbound a texture on the active unit (making a
// texture does): that unit now holds none.
void NoteActiveUnitEmptied();

}  // namespace fx
