// GPU time of the physics group alone (everything PhysicsField::Run draws in
// one frame) on the field grid of a 640 x 360 and a 1920 x 1080 output, fed
// a soft disc that moves 4 field texels per frame, at Inertia 1 and 2 (above
// 1 the spring also reads the body-scale acceleration). Each iteration is one
// Run followed by glFinish, so the time is the work of that frame on this
// machine's renderer.
#include "host/GLContext.h"
#include "host/HostGL.h"
#include "ffgl/ScreenQuad.h"
#include "fx/fields/PhysicsField.h"
#include "fx/gpu/FrameContext.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kColumns = 480;

// A mask field as the stabilisation leaves it: g the soft mask, a the luma.
std::vector<float> Disc(int rows, float centreX, float centreY, float radius) {
  std::vector<float> texels(static_cast<std::size_t>(kColumns) * rows * 4);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < kColumns; ++x) {
      const float r = std::hypot(static_cast<float>(x) - centreX, static_cast<float>(y) - centreY);
      const float mask = std::fmin(1.0f, std::fmax(0.0f, (radius - r) / 4.0f + 0.5f));
      float* t = &texels[(static_cast<std::size_t>(y) * kColumns + x) * 4];
      t[0] = t[1] = t[2] = mask;
      t[3] = 0.5f * mask;
    }
  return texels;
}

void PhysicsGroup(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const float inertia = static_cast<float>(state.range(1));
  ffglhost::GLContext context;
  ffglhost::LoadHostGL();
  ffgl::ScreenQuad quad;
  fx::PhysicsField physics;
  if (!quad.Initialise() || !physics.CompilePhysics() || !physics.MakeTargets(rows, false)) {
    state.SkipWithError("could not set up the physics field");
    return;
  }
  // A few positions of the disc, uploaded in turn: the upload is outside
  // the timed part.
  constexpr int kPositions = 8;
  std::vector<std::vector<float>> frames;
  for (int i = 0; i < kPositions; ++i)
    frames.push_back(Disc(rows, 200.0f + 4.0f * static_cast<float>(i), static_cast<float>(rows) * 0.5f, static_cast<float>(rows) * 0.3f));
  GLuint mask = 0;
  glGenTextures(1, &mask);
  glBindTexture(GL_TEXTURE_2D, mask);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, kColumns, rows, 0, GL_RGBA, GL_FLOAT, frames[0].data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  fx::FrameContext field;
  field.rows = rows;
  field.texelX = 1.0f / kColumns;
  field.texelY = 1.0f / static_cast<float>(rows);
  field.maskField = mask;
  field.frameStep = 1.0f / 60.0f;
  field.params.inertia = inertia;
  field.quad = &quad;
  int frame = 0;
  const auto upload = [&] {
    glBindTexture(GL_TEXTURE_2D, mask);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kColumns, rows, GL_RGBA, GL_FLOAT,
                    frames[static_cast<std::size_t>(frame++ % kPositions)].data());
    glBindTexture(GL_TEXTURE_2D, 0);
    glFinish();
  };
  for (int warm = 0; warm < 4; ++warm) {
    upload();
    physics.Run(field);
  }
  for (auto _ : state) {
    state.PauseTiming();
    upload();
    state.ResumeTiming();
    physics.Run(field);
    glFinish();
  }
  glDeleteTextures(1, &mask);
  physics.ReleaseGL();
  quad.Release();
}

}  // namespace

// 270 rows: a 640 x 360 or 1920 x 1080 output (the grid is 480 wide either
// way); Inertia 1 and 2.
BENCHMARK(PhysicsGroup)->Args({270, 1})->Args({270, 2})->Unit(benchmark::kMillisecond)->UseRealTime();