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

 private:
  GLuint vertexArray_ = 0;
  GLuint vertexBuffer_ = 0;
};

}  // namespace ffgl
