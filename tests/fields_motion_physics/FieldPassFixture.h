// The analysis passes on a real OpenGL 4.1 core context: hand-made float
// input textures, read-backs as float RGBA, and checks that every case ends
// with no GL error and the GL state it found.
#pragma once

#include "host/GLContext.h"
#include "host/GLObjects.h"
#include "host/GLStateSnapshot.h"
#include "ffgl/ScreenQuad.h"
#include "fx/gpu/FrameContext.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace fieldtest {

using Rgba = std::array<float, 4>;

// A picture of floats, row 0 at the bottom (as GL stores it).
class Picture {
 public:
  Picture(int width, int height, Rgba fill = {0.0f, 0.0f, 0.0f, 0.0f});
  static Picture From(int width, int height, const std::function<Rgba(int x, int y)>& colour);

  int Width() const { return width_; }
  int Height() const { return height_; }
  Rgba& At(int x, int y) { return texels_[Index(x, y)]; }
  const Rgba& At(int x, int y) const { return texels_[Index(x, y)]; }
  // Clamped to the edge, as the targets sample.
  const Rgba& Clamped(int x, int y) const;
  const float* Data() const { return texels_.front().data(); }
  float* Data() { return texels_.front().data(); }

 private:
  std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * width_ + x; }
  int width_;
  int height_;
  std::vector<Rgba> texels_;
};

// An input texture with linear filtering and clamp to edge, like the host's
// and the framework's; float formats keep hand-made values exact.
class InputTexture {
 public:
  explicit InputTexture(const Picture& picture, GLenum internalFormat = GL_RGBA32F);
  void Upload(const Picture& picture);
  GLuint Name() const { return texture_.Name(); }

 private:
  ffglhost::Texture texture_;
};

Picture ReadTexture(GLuint texture);

// The grey an opaque picture shows with this luma (the weights sum to 1).
inline Rgba Grey(float luma) { return {luma, luma, luma, 1.0f}; }

fx::FrameContext FrameFor(int rows, GLuint currentInput);

float Smoothstep(float edge0, float edge1, float x);
// The value a half-float target stores for x.
float AsHalf(float x);

class FieldPassTest : public testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Runs a pass and checks it handed back the GL state it found; passes
  // leave the viewport at their target's size by design (the frame puts the
  // host's back once per group), so only that is put back first.
  void Checked(const std::function<void()>& pass);

  static const ffgl::ScreenQuad& Quad() { return *quad_; }

 private:
  static std::unique_ptr<ffglhost::GLContext> context_;
  static std::unique_ptr<ffgl::ScreenQuad> quad_;
};

}  // namespace fieldtest
