// The full-screen quad every pass draws: two triangles, position at attribute
// 0 and uv at attribute 1, uv (0, 0) at the bottom left.
#pragma once

#include "GL.h"

namespace ffgl {

class ScreenQuad {
 public:
  ScreenQuad() = default;
  ~ScreenQuad() = default;  // GL objects go with Release(), in their context
  ScreenQuad(const ScreenQuad&) = delete;
  ScreenQuad& operator=(const ScreenQuad&) = delete;

  bool Initialise();
  // Draws and leaves vertex array 0 bound.
  void Draw() const;
  void Release();
  bool IsReady() const { return vertexArray_ != 0; }
  // For callers that keep the vertex array bound across several draws.
  GLuint VertexArrayName() const { return vertexArray_; }
  static constexpr GLsizei kVertexCount = 6;

 private:
  GLuint vertexArray_ = 0;
  GLuint vertexBuffer_ = 0;
};

}  // namespace ffgl
