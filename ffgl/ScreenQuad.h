// The full-screen quad every pass draws: two triangles, position at attribute
// 0 and uv at attribute 1, uv (0, 0) at the bottom left.
#pragma once

#include "ffgl/GL.h"
#include "ffgl/GLObject.h"

namespace ffgl {

class ScreenQuad {
 public:
  // The vertex array and buffer are owners: released (or the destructor run)
  // with the context that made them current they are deleted, in any other
  // context or with none their names are only dropped.
  ScreenQuad() = default;
  ScreenQuad(const ScreenQuad&) = delete;
  ScreenQuad& operator=(const ScreenQuad&) = delete;

  // False, with nothing kept, when GL gives no names.
  bool Initialise();
  // Draws and leaves vertex array 0 bound.
  void Draw() const;
  void Release();
  bool IsReady() const { return static_cast<bool>(vertexArray_); }
  // For callers that keep the vertex array bound across several draws.
  GLuint VertexArrayName() const { return vertexArray_.Name(); }
  static constexpr GLsizei kVertexCount = 6;

 private:
  VertexArray vertexArray_;
  Buffer vertexBuffer_;
};

}  // namespace ffgl
