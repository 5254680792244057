// Scoped GL bindings that put things back the way a host expects them.
#pragma once

#include "ffgl/GL.h"

namespace ffglex {

// Binds a 2D texture on a unit for a scope; at the end the unit is left with
// no texture and the active unit is back to 0.
class Scoped2DTextureBinding {
 public:
  explicit Scoped2DTextureBinding(GLuint texture, GLenum unit = GL_TEXTURE0) : unit_(unit) {
    glActiveTexture(unit_);
    glBindTexture(GL_TEXTURE_2D, texture);
  }
  ~Scoped2DTextureBinding() {
    glActiveTexture(unit_);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
  }
  Scoped2DTextureBinding(const Scoped2DTextureBinding&) = delete;
  Scoped2DTextureBinding& operator=(const Scoped2DTextureBinding&) = delete;

 private:
  GLenum unit_;
};

}  // namespace ffglex
