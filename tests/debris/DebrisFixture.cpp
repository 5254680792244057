/*
 * Runs one debris instance on the GPU against hand-made inputs. SetUp builds a default
 * FrameContext, zeroed physics and mask fields, and an output target whose framebuffer and
 * viewport act as the host's. A test then calls PrepareWith to size the debris and upload an
 * effect picture, WritePieces or FillAtlas to seed its textures, and RunFrame, SimulateOnly or
 * RenderOnly to run it. ReadPieces and Output read the results back, and H21 and SeedOf give CPU
 * values to compare against.
 */
#include "tests/debris/DebrisFixture.h"

#include "host/GLStateSnapshot.h"

#include <cmath>

namespace debristest {

namespace {

// Fractional part in [0, 1), also for negative x: Fract(-0.25) is 0.75.
float Fract(float x) { return x - std::floor(x); }

}  // namespace

// Scales each coordinate and keeps its fractional part, adds a shared cross term to both, then
// returns the fractional part of their product, so the result lies in [0, 1); H21(0, 0) gives 0.
float H21(float x, float y) {
  float px = Fract(x * 123.34f);
  float py = Fract(y * 456.21f);
  const float d = px * (px + 45.32f) + py * (py + 45.32f);
  px += d;
  py += d;
  return Fract(px * py);
}

// Frame numbers wrap at 9973, so SeedOf(1) is 1.61803 and SeedOf(9973) is 1.0 again.
float SeedOf(unsigned frame) { return static_cast<float>(frame % 9973u) * 0.61803f + 1.0f; }

Picture Uniform(int width, int height, Rgba colour) { return Picture(width, height, colour); }

void DebrisTest::SetUp() {
  FieldPassTest::SetUp();
  frame_ = fx::FrameContext{};
  frame_.hostViewport.width = kWidth;
  frame_.hostViewport.height = kHeight;
  frame_.frameStep = 1.0f / 60.0f;
  frame_.params.debris = 0.0f;
  frame_.params.inertia = 1.0f;
  frame_.params.collide = 1.0f;
  frame_.params.ground = 1.0f;
  SetRow(0);
  frame_.quad = &Quad();
  SetFields(Uniform(kFieldWidth, kFieldHeight, {0, 0, 0, 0}), Uniform(kFieldWidth, kFieldHeight, {0, 0, 0, 0}));
  MakeOutput(kWidth, kHeight);
}

// Frees the debris, the output and the field textures before the base fixture's own teardown runs.
void DebrisTest::TearDown() {
  debris_.Release();
  if (output_) output_->Release();
  phys_.reset();
  mask_.reset();
  FieldPassTest::TearDown();
}

void DebrisTest::MakeOutput(int width, int height, GLenum format) {
  // Frees the previous target before a new one replaces it. The viewport is reset to cover all of
  // it, so a test that wants an offset viewport must set it afterwards.
  if (output_) output_->Release();
  output_.emplace();
  ASSERT_TRUE(output_->Create(static_cast<GLuint>(width), static_cast<GLuint>(height), format));
  output_->Clear();
  frame_.hostFramebuffer = output_->Framebuffer();
  frame_.hostViewport.x = 0;
  frame_.hostViewport.y = 0;
  frame_.hostViewport.width = width;
  frame_.hostViewport.height = height;
}

void DebrisTest::SetFields(const Picture& phys, const Picture& mask) {
  phys_.emplace(phys, GL_RGBA16F);
  mask_.emplace(mask, GL_RGBA16F);
  // The frame keeps only texture names, so phys_ and mask_ must stay alive while it is used.
  frame_.physField = phys_->Name();
  frame_.maskField = mask_->Name();
}

void DebrisTest::PrepareWith(const Picture& effect, int width, int height) {
  ASSERT_TRUE(debris_.SetUp({width, height}, Row()));
  ASSERT_EQ(effect.Width(), width);
  glBindTexture(GL_TEXTURE_2D, debris_.Target().Texture());
  // Uploads width x height float texels from the effect into the texture that SetUp has just
  // sized.
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_FLOAT, effect.Data());
  glBindTexture(GL_TEXTURE_2D, 0);
}

void DebrisTest::RunFrame() {
  const fx::Viewport& viewport = frame_.hostViewport;
  fx::ScopedFramebufferBinding host(output_->Framebuffer());
  glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
  Checked([&] { debris_.Run(frame_); });
}

void DebrisTest::SimulateOnly() {
  Checked([&] { debris_.Simulate(frame_); });
}

void DebrisTest::RenderOnly() {
  fx::ScopedFramebufferBinding host(output_->Framebuffer());
  glViewport(frame_.hostViewport.x, frame_.hostViewport.y, frame_.hostViewport.width, frame_.hostViewport.height);
  Checked([&] { debris_.Render(frame_); });
}

void DebrisTest::FillAtlas(const Picture& atlas) {
  glBindTexture(GL_TEXTURE_2D, debris_.AtlasTexture());
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, atlas.Width(), atlas.Height(), GL_RGBA, GL_FLOAT, atlas.Data());
  glBindTexture(GL_TEXTURE_2D, 0);
}

void DebrisTest::WritePieces(const std::array<Piece, fx::Debris::kPieces>& pieces) {
  // State texture k holds channel group k of every piece, one texel per piece in a kPieces x 1
  // row; for example, a piece's life goes to the red channel of its texel in texture 1.
  for (int k = 0; k < 4; ++k) {
    Picture state(fx::Debris::kPieces, 1);
    for (int i = 0; i < fx::Debris::kPieces; ++i) {
      const Piece& p = pieces[static_cast<std::size_t>(i)];
      const Rgba texel[4] = {{p.x, p.y, p.vx, p.vy},
                             {p.life, p.gravity, p.angle, p.spin},
                             {p.size, p.phase, p.spawned, p.lifeScale},
                             {p.z, p.vz, p.tilt, p.tiltSpeed}};
      state.At(i, 0) = texel[k];
    }
    glBindTexture(GL_TEXTURE_2D, debris_.StateTexture(k));
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, fx::Debris::kPieces, 1, GL_RGBA, GL_FLOAT, state.Data());
  }
  glBindTexture(GL_TEXTURE_2D, 0);
}

std::array<Piece, fx::Debris::kPieces> DebrisTest::ReadPieces() const {
  Picture s[4] = {fieldtest::ReadTexture(debris_.StateTexture(0)), fieldtest::ReadTexture(debris_.StateTexture(1)),
                  fieldtest::ReadTexture(debris_.StateTexture(2)), fieldtest::ReadTexture(debris_.StateTexture(3))};
  std::array<Piece, fx::Debris::kPieces> pieces{};
  for (int i = 0; i < fx::Debris::kPieces; ++i) {
    const Rgba &a = s[0].At(i, 0), &b = s[1].At(i, 0), &c = s[2].At(i, 0), &d = s[3].At(i, 0);
    // Unpacks in Piece's field order, the inverse of the layout WritePieces uses.
    pieces[static_cast<std::size_t>(i)] = {a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3],
                                           c[0], c[1], c[2], c[3], d[0], d[1], d[2], d[3]};
  }
  return pieces;
}

}  // namespace debristest
