#include "tests/debris/DebrisFixture.h"

#include "host/GLStateSnapshot.h"

#include <cmath>

namespace debristest {

namespace {

float Fract(float x) { return x - std::floor(x); }

}  // namespace

float H21(float x, float y) {
  float px = Fract(x * 123.34f);
  float py = Fract(y * 456.21f);
  const float d = px * (px + 45.32f) + py * (py + 45.32f);
  px += d;
  py += d;
  return Fract(px * py);
}

float SeedOf(unsigned frame) { return static_cast<float>(frame % 9973u) * 0.61803f + 1.0f; }

Picture Uniform(int width, int height, Rgba colour) { return Picture(width, height, colour); }

void DebrisTest::SetUp() {
  FieldPassTest::SetUp();
  frame_ = fx::DebrisFrame{};
  frame_.viewport[2] = kWidth;
  frame_.viewport[3] = kHeight;
  frame_.amount = 0.0f;
  SetFields(Uniform(kFieldWidth, kFieldHeight, {0, 0, 0, 0}), Uniform(kFieldWidth, kFieldHeight, {0, 0, 0, 0}));
  MakeOutput(kWidth, kHeight);
}

void DebrisTest::TearDown() {
  debris_.Release();
  if (output_) output_->Release();
  phys_.reset();
  mask_.reset();
  FieldPassTest::TearDown();
}

void DebrisTest::MakeOutput(int width, int height, GLenum format) {
  if (output_) output_->Release();
  output_.emplace();
  ASSERT_TRUE(output_->Create(static_cast<GLuint>(width), static_cast<GLuint>(height), format));
  output_->Clear();
  frame_.framebuffer = output_->Framebuffer();
  frame_.viewport[0] = 0;
  frame_.viewport[1] = 0;
  frame_.viewport[2] = width;
  frame_.viewport[3] = height;
}

void DebrisTest::SetFields(const Picture& phys, const Picture& mask) {
  phys_.emplace(phys, GL_RGBA16F);
  mask_.emplace(mask, GL_RGBA16F);
  frame_.physTex = phys_->Name();
  frame_.fieldTex = mask_->Name();
}

void DebrisTest::PrepareWith(const Picture& effect, int width, int height) {
  ASSERT_TRUE(debris_.SetUp({width, height}, frame_.row));
  ASSERT_EQ(effect.Width(), width);
  glBindTexture(GL_TEXTURE_2D, debris_.Target().Texture());
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_FLOAT, effect.Data());
  glBindTexture(GL_TEXTURE_2D, 0);
}

void DebrisTest::RunFrame(std::optional<fx::DebrisFrame> frame) {
  const fx::DebrisFrame& used = frame ? *frame : frame_;
  fx::ScopedFramebufferBinding host(output_->Framebuffer());
  glViewport(used.viewport[0], used.viewport[1], used.viewport[2], used.viewport[3]);
  Checked([&] { debris_.Run(used, Quad()); });
}

void DebrisTest::SimulateOnly() {
  Checked([&] { debris_.Simulate(frame_, Quad()); });
}

void DebrisTest::RenderOnly() {
  fx::ScopedFramebufferBinding host(output_->Framebuffer());
  glViewport(frame_.viewport[0], frame_.viewport[1], frame_.viewport[2], frame_.viewport[3]);
  Checked([&] { debris_.Render(frame_, Quad()); });
}

void DebrisTest::FillAtlas(const Picture& atlas) {
  glBindTexture(GL_TEXTURE_2D, debris_.AtlasTexture());
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, atlas.Width(), atlas.Height(), GL_RGBA, GL_FLOAT, atlas.Data());
  glBindTexture(GL_TEXTURE_2D, 0);
}

void DebrisTest::WritePieces(const std::array<Piece, fx::Debris::kPieces>& pieces) {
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
    pieces[static_cast<std::size_t>(i)] = {a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3],
                                           c[0], c[1], c[2], c[3], d[0], d[1], d[2], d[3]};
  }
  return pieces;
}

}  // namespace debristest
