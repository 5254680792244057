// The framebuffer the host hands a plugin to draw into: one colour texture
// of the layer's size, RGBA8, or RGBA16 where more than 8 bits a channel
// must come through.
#pragma once

#include "host/GLObjects.h"
#include "host/Image.h"

#include <array>

namespace ffglhost {

class HostFramebuffer {
 public:
  // Throws HostError when the driver cannot make a complete framebuffer.
  HostFramebuffer(int width, int height, SampleDepth depth = SampleDepth::k8);

  GLuint Name() const { return framebuffer_.Name(); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  SampleDepth Depth() const { return depth_; }

  // Binds it for draw and read, sets the viewport to it and clears it.
  void BindAndClear(const std::array<float, 4>& clearColour) const;
  // Reads the whole picture back (bottom row first) at the framebuffer's
  // depth. Binds it for reading.
  Image Read() const;

 private:
  int width_;
  int height_;
  SampleDepth depth_;
  Texture colour_;
  Framebuffer framebuffer_;
};

}  // namespace ffglhost
