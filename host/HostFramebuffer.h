// The framebuffer the host hands a plugin to draw into: one RGBA8 colour
// texture of the layer's size.
#pragma once

#include "host/GLObjects.h"
#include "host/Image.h"

#include <array>

namespace ffglhost {

class HostFramebuffer {
 public:
  // Throws HostError when the driver cannot make a complete framebuffer.
  HostFramebuffer(int width, int height);

  GLuint Name() const { return framebuffer_.Name(); }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // Binds it for draw and read, sets the viewport to it and clears it.
  void BindAndClear(const std::array<float, 4>& clearColour) const;
  // Reads the whole picture back (bottom row first). Binds it for reading.
  Image Read() const;

 private:
  int width_;
  int height_;
  Texture colour_;
  Framebuffer framebuffer_;
};

}  // namespace ffglhost
