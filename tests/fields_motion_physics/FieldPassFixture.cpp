/*
 * Helpers for GPU pass tests. Picture keeps float RGBA texels row by row; InputTexture uploads one
 * into a float texture, and ReadTexture reads level 0 of a texture back through a temporary read
 * framebuffer. FieldPassTest creates one GL context and screen quad for the whole suite, makes the
 * context current and drains old errors before each case, and expects no error afterwards. Checked
 * compares GL state before and after a pass, and FrameFor, Smoothstep and AsHalf build the inputs
 * and the expected values the passes are compared against.
 */
#include "tests/fields_motion_physics/FieldPassFixture.h"

#include "host/HostGL.h"

#include <algorithm>
#include <cmath>

namespace fieldtest {

// The texel count is computed in size_t, so width times height is not first formed as an int.
Picture::Picture(int width, int height, Rgba fill)
    : width_(width), height_(height), texels_(static_cast<std::size_t>(width) * height, fill) {}

// y is the outer loop, so x varies fastest, matching the row-major Index layout.
Picture Picture::From(int width, int height, const std::function<Rgba(int x, int y)>& colour) {
  Picture picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.At(x, y) = colour(x, y);
  return picture;
}

// Out-of-range coordinates read the nearest edge texel: x = -1 reads column 0 and x = width reads
// column width-1, as neighbour sums at the border need.
const Rgba& Picture::Clamped(int x, int y) const {
  return At(std::clamp(x, 0, width_ - 1), std::clamp(y, 0, height_ - 1));
}

// Data goes up as GL_RGBA floats in the chosen internal format. MAX_LEVEL 0 makes level 0 the only
// level, and the 2D binding is left at 0 afterwards.
InputTexture::InputTexture(const Picture& picture, GLenum internalFormat) : texture_(ffglhost::MakeTexture()) {
  glBindTexture(GL_TEXTURE_2D, texture_.Name());
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), picture.Width(), picture.Height(), 0,
               GL_RGBA, GL_FLOAT, picture.Data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
}

// Replaces every texel in place, so the picture must match the size the texture was made with.
void InputTexture::Upload(const Picture& picture) {
  glBindTexture(GL_TEXTURE_2D, texture_.Name());
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, picture.Width(), picture.Height(), GL_RGBA, GL_FLOAT, picture.Data());
  glBindTexture(GL_TEXTURE_2D, 0);
}

Picture ReadTexture(GLuint texture) {
  GLint width = 0, height = 0;
  glBindTexture(GL_TEXTURE_2D, texture);
  // The size is taken from level 0 of the texture itself, so the picture matches whatever size the
  // pass's target has.
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  glBindTexture(GL_TEXTURE_2D, 0);
  Picture picture(width, height);
  ffglhost::Framebuffer framebuffer = ffglhost::MakeFramebuffer();
  GLint previous = 0;
  // The previous read framebuffer is saved here and bound again after the read, so the caller's
  // binding survives.
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer.Name());
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, picture.Data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
  return picture;
}

// texelX is 1/480, one column of a 480-wide field, while texelY follows the row count given.
fx::FrameContext FrameFor(int rows, GLuint currentInput) {
  fx::FrameContext frame;
  frame.rows = rows;
  frame.texelX = 0.0020833334f;
  frame.texelY = 1.0f / static_cast<float>(rows);
  frame.currentInput = currentInput;
  return frame;
}

float Smoothstep(float edge0, float edge1, float x) {
  // t is clamped to [0, 1] before the cubic 3t² − 2t³: x half way between the edges gives 0.5.
  const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

float AsHalf(float x) {
  if (x == 0.0f || !std::isfinite(x)) return x;
  int exponent = 0;
  // frexp gives x = m·2^e with m in [0.5, 1), so 1.0 gives e = 1 and a spacing of 2^-10.
  std::frexp(x, &exponent);
  // Eleven significant bits; below the smallest normal the spacing stays 2^-24.
  const float ulp = std::ldexp(1.0f, std::max(exponent, -13) - 11);
  return std::nearbyint(x / ulp) * ulp;
}

// Static, so one context and one quad serve every case of the suite.
std::unique_ptr<ffglhost::GLContext> FieldPassTest::context_;
std::unique_ptr<ffgl::ScreenQuad> FieldPassTest::quad_;

void FieldPassTest::SetUpTestSuite() {
  context_ = std::make_unique<ffglhost::GLContext>();
  ffglhost::LoadHostGL();
  quad_ = std::make_unique<ffgl::ScreenQuad>();
  ASSERT_TRUE(quad_->Initialise());
}

// The context is made current before the quad is released, so its GL objects are deleted in the
// context that owns them; the quad goes before the context.
void FieldPassTest::TearDownTestSuite() {
  context_->MakeCurrent();
  quad_->Release();
  quad_.reset();
  context_.reset();
}

void FieldPassTest::SetUp() {
  context_->MakeCurrent();
  // Stale errors are drained so that TearDown's no-error check blames only this case.
  ffglhost::DrainGLErrors();
}

void FieldPassTest::TearDown() {
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

void FieldPassTest::Checked(const std::function<void()>& pass) {
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  const auto before = ffglhost::GLStateSnapshot::Capture();
  pass();
  // The viewport is put back before the second snapshot, so the size a pass leaves is not reported
  // as a change.
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  const auto differences = before.DifferencesTo(ffglhost::GLStateSnapshot::Capture());
  EXPECT_TRUE(differences.empty()) << differences.front();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace fieldtest
