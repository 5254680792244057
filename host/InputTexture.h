// The texture a host hands a plugin as its input: premultiplied RGBA8 (or
// RGBA16 for a 16-bit picture) with linear filtering, possibly allocated
// larger than the picture (as hosts round sizes up). The picture sits in the bottom-left corner; the rest is
// filled with an opaque marker colour so that a plugin reading outside the
// picture shows it plainly.
#pragma once

#include "ffgl/FFGLTypes.h"
#include "host/GLObjects.h"
#include "host/Image.h"

namespace ffglhost {

inline constexpr Rgba8 kPaddingColour = {255, 0, 255, 255};

class InputTexture {
 public:
  InputTexture() = default;

  // Uploads the picture into a texture of at least hardwareWidth x
  // hardwareHeight (0 = the picture's size). Reuses the texture when the
  // allocation is unchanged. Leaves unit 0's 2D binding at 0.
  void Upload(const Image& picture, int hardwareWidth = 0, int hardwareHeight = 0);

  // The record a plugin receives.
  FFGLTextureStruct Record() const;
  GLuint Name() const { return texture_.Name(); }

 private:
  void Allocate(int width, int height, SampleDepth depth);
  Texture texture_;
  int width_ = 0, height_ = 0;                  // the picture
  int allocatedWidth_ = 0, allocatedHeight_ = 0;  // the texture
  SampleDepth depth_ = SampleDepth::k8;
};

}  // namespace ffglhost
