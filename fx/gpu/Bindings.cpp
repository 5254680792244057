/*
 * Keeps one process-wide record of the GL bindings a frame has set, so that each helper makes its
 * GL call only when the recorded value differs. BeginFrameBindings seeds the record with the
 * host's framebuffer, viewport and program and marks every texture unit unknown. ForgetBindings
 * drops what is known after raw GL. EndFrameBindings puts the host target back, unbinds textures
 * the frame touched and clears the record. Outside a frame the record stays empty and every helper
 * calls GL each time.
 */
#include "fx/gpu/Bindings.h"

#include "fx/gpu/TextureUnits.h"

#include <array>

namespace fx {
namespace {

constexpr GLuint kUnknown = 0xFFFFFFFFu;     // as the host left it
// This is kept apart from kUnknown so that EndFrameBindings still unbinds a unit the frame bound
// before ForgetBindings, while untouched units keep the host's texture.
constexpr GLuint kMaybeBound = 0xFFFFFFFEu;  // bound by the frame, then forgotten

struct Tracked {
  bool inFrame = false;
  GLuint hostFramebuffer = 0;
  Viewport hostViewport;
  GLuint framebuffer = kUnknown;
  Viewport viewport;
  bool viewportKnown = false;
  GLuint program = kUnknown;
  GLuint activeUnit = kUnknown;
  std::array<GLuint, units::kHighest + 1> textures{};
  GLuint vertexArray = kUnknown;
};
Tracked state;

bool Same(const Viewport& a, GLint x, GLint y, GLsizei width, GLsizei height) {
  return a.x == x && a.y == y && a.width == width && a.height == height;
}

void ActivateUnit(GLuint unit) {
  // Outside a frame nothing is recorded, so the call is made every time.
  if (state.inFrame && state.activeUnit == unit) return;
  glActiveTexture(GL_TEXTURE0 + unit);
  if (state.inFrame) state.activeUnit = unit;
}

}  // namespace

void BeginFrameBindings(GLuint hostFramebuffer, const Viewport& hostViewport, GLuint currentProgram) {
  // The reset clears whatever a frame left unended; the array is then set to kUnknown, because its
  // zero default would read as an empty unit.
  state = {};
  state.textures.fill(kUnknown);
  state.inFrame = true;
  state.hostFramebuffer = hostFramebuffer;
  state.hostViewport = hostViewport;
  state.framebuffer = hostFramebuffer;
  state.viewport = hostViewport;
  state.viewportKnown = true;
  state.program = currentProgram;
}

void RestoreHostTarget() {
  BindFramebuffer(state.hostFramebuffer);
  const Viewport& v = state.hostViewport;
  SetViewport(v.x, v.y, v.width, v.height);
}

void EndFrameBindings() {
  if (!state.inFrame) return;
  RestoreHostTarget();
  // For example, with unit 0 holding texture 5, unit 1 at kUnknown and unit 2 at 0, only unit 0 is
  // activated and unbound.
  for (GLuint unit = 0; unit < state.textures.size(); ++unit) {
    if (state.textures[unit] == kUnknown || state.textures[unit] == 0) continue;
    ActivateUnit(unit);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  // After ForgetBindings the active unit is kUnknown, which also differs from 0, so unit 0 is made
  // active in that case too.
  if (state.activeUnit != 0) glActiveTexture(GL_TEXTURE0);
  if (state.vertexArray != 0) glBindVertexArray(0);
  state = {};
}

bool InFrame() { return state.inFrame; }

void ForgetBindings() {
  if (!state.inFrame) return;
  state.framebuffer = kUnknown;
  state.viewportKnown = false;
  state.program = kUnknown;
  state.activeUnit = kUnknown;
  // A texture the frame bound is forgotten as "maybe still bound": the end
  // still unbinds it. Units the frame never touched stay the host's.
  for (GLuint& texture : state.textures)
    if (texture != 0 && texture != kUnknown) texture = kMaybeBound;
  state.vertexArray = kUnknown;
}

void BindFramebuffer(GLuint framebuffer) {
  if (state.inFrame && state.framebuffer == framebuffer) return;
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  if (state.inFrame) state.framebuffer = framebuffer;
}

void SetViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
  if (state.inFrame && state.viewportKnown && Same(state.viewport, x, y, width, height)) return;
  glViewport(x, y, width, height);
  if (state.inFrame) {
    state.viewport = {x, y, width, height};
    state.viewportKnown = true;
  }
}

void UseProgram(GLuint program) {
  if (state.inFrame && state.program == program) return;
  glUseProgram(program);
  if (state.inFrame) state.program = program;
}

void BindTexture(GLuint unit, GLuint texture) {
  // Units past the tracked array are bound directly each time, but the active unit is still
  // recorded because glActiveTexture changed it.
  if (!state.inFrame || unit >= state.textures.size()) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    if (state.inFrame) state.activeUnit = unit;
    return;
  }
  if (state.textures[unit] == texture) return;
  ActivateUnit(unit);
  glBindTexture(GL_TEXTURE_2D, texture);
  state.textures[unit] = texture;
}

void DrawQuad(const ffgl::ScreenQuad& quad) {
  if (!state.inFrame) {
    quad.Draw();
    return;
  }
  const GLuint vertexArray = quad.VertexArrayName();
  // Inside a frame, a quad without a vertex array draws nothing.
  if (vertexArray == 0) return;
  if (state.vertexArray != vertexArray) {
    glBindVertexArray(vertexArray);
    state.vertexArray = vertexArray;
  }
  glDrawArrays(GL_TRIANGLES, 0, ffgl::ScreenQuad::kVertexCount);
}

void DrawGenerated(const GeneratedVertices& vertices) {
  if (vertices.vertexArray == 0 || vertices.count < 1) return;
  if (!state.inFrame) {
    glBindVertexArray(vertices.vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, vertices.count);
    glBindVertexArray(0);
    return;
  }
  if (state.vertexArray != vertices.vertexArray) {
    glBindVertexArray(vertices.vertexArray);
    state.vertexArray = vertices.vertexArray;
  }
  glDrawArrays(GL_TRIANGLES, 0, vertices.count);
}

void NoteActiveUnitEmptied() {
  if (!state.inFrame) return;
  // When the active unit is unknown, kUnknown fails the range check and nothing is recorded.
  if (state.activeUnit < state.textures.size()) state.textures[state.activeUnit] = 0;
}

}  // namespace fx
