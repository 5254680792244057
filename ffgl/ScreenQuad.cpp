/*
 * Builds and draws the kit's full-screen quad. Initialise uploads six vertices and records their
 * layout in a vertex array, Draw binds that array for one triangle draw, and Release frees the
 * buffer, then the array. Initialise must succeed before Draw does anything.
 */
#include "ffgl/ScreenQuad.h"

namespace ffgl {
namespace {
// x, y, u, v for two counter-clockwise triangles covering clip space.
constexpr GLfloat kVertices[] = {
    -1.0f, -1.0f, 0.0f, 0.0f,  1.0f, -1.0f, 1.0f, 0.0f,  1.0f, 1.0f, 1.0f, 1.0f,
    -1.0f, -1.0f, 0.0f, 0.0f,  1.0f, 1.0f,  1.0f, 1.0f,  -1.0f, 1.0f, 0.0f, 1.0f,
};
// Four floats per vertex make a 16-byte stride, with position at offset 0 and uv at offset 8.
constexpr GLsizei kStride = 4 * sizeof(GLfloat);
}  // namespace

bool ScreenQuad::Initialise() {
  Release();
  // The host's vertex array and array buffer are saved here and bound again at the end, so set-up
  // leaves them as it found them.
  GLint previousArray = 0, previousBuffer = 0;
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousArray);
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previousBuffer);

  vertexArray_ = VertexArray::Generate();
  vertexBuffer_ = Buffer::Generate();
  if (!vertexArray_ || !vertexBuffer_) {
    Release();
    return false;
  }
  glBindVertexArray(vertexArray_.Name());
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_.Name());
  glBufferData(GL_ARRAY_BUFFER, sizeof kVertices, kVertices, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, kStride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, kStride,
                        reinterpret_cast<const void*>(2 * sizeof(GLfloat)));

  glBindVertexArray(static_cast<GLuint>(previousArray));
  glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(previousBuffer));
  return true;
}

void ScreenQuad::Draw() const {
  if (!vertexArray_) return;
  glBindVertexArray(vertexArray_.Name());
  glDrawArrays(GL_TRIANGLES, 0, kVertexCount);
  glBindVertexArray(0);
}

void ScreenQuad::Release() {
  vertexBuffer_.Release();
  vertexArray_.Release();
}

}  // namespace ffgl
