// Debris passes on a real OpenGL 4.1 core context: hand-made fields, piece
// states written straight into the state textures, a host-like framebuffer
// the picture goes to, and the hash the pieces use worked out on the CPU.
#pragma once

#include "tests/fields_motion_physics/FieldPassFixture.h"
#include "fx/gpu/RenderTarget.h"
#include "fx/debris/Debris.h"

#include <array>
#include <optional>

namespace debristest {

using fieldtest::Picture;
using fieldtest::Rgba;

// The debris hash in 32-bit floats.
float H21(float x, float y);
// The frame seed after the n-th debris frame.
float SeedOf(unsigned frame);

// One piece, as the four state textures hold it.
struct Piece {
  float x = 0.5f, y = 0.5f, vx = 0.0f, vy = 0.0f;
  float life = 0.0f, gravity = 0.0f, angle = 0.0f, spin = 0.0f;
  float size = 0.0f, phase = 0.0f, spawned = 0.0f, lifeScale = 1.0f;
  float z = 0.0f, vz = 0.0f, tilt = 0.0f, tiltSpeed = 0.0f;
};

class DebrisTest : public fieldtest::FieldPassTest {
 protected:
  static constexpr int kWidth = 64;
  static constexpr int kHeight = 36;
  static constexpr int kFieldWidth = 48;
  static constexpr int kFieldHeight = 27;

  void SetUp() override;
  void TearDown() override;

  // Prepare at the render size, then the effect picture into the debris target.
  void PrepareWith(const Picture& effect, int width = kWidth, int height = kHeight);
  // A whole debris frame into the host-like framebuffer, state checked.
  void RunFrame();
  // The frame draws material row `row` ("Material" names it).
  void SetRow(int row) { frame_.params.material = static_cast<float>(row + 2); }
  int Row() const { return fx::ResolveMaterialRow(frame_.params.material, 0); }
  void SimulateOnly();
  void RenderOnly();

  void FillAtlas(const Picture& atlas);
  void WritePieces(const std::array<Piece, fx::Debris::kPieces>& pieces);
  std::array<Piece, fx::Debris::kPieces> ReadPieces() const;
  Picture Output() const { return fieldtest::ReadTexture(output_->Texture()); }
  // A new host-like framebuffer, cleared, and the viewport over all of it.
  void MakeOutput(int width, int height, GLenum format = GL_RGBA32F);

  // Fields: physics (rg velocity) and mask (r mask, g small, b large blur).
  void SetFields(const Picture& phys, const Picture& mask);

  fx::Debris debris_;
  // The frame debris reads: fields, step, parameters, the host's target.
  fx::FrameContext frame_;
  std::optional<fieldtest::InputTexture> phys_;
  std::optional<fieldtest::InputTexture> mask_;
  std::optional<fx::RenderTarget> output_;
};

Picture Uniform(int width, int height, Rgba colour);

}  // namespace debristest
