// Cost of the debris group (simulation, atlas, each piece's extent, tile
// lists, the copy of the effect and the render over the tiles that hold
// pieces) next to the cost of the Quorvelin main pass at the same size, on
// this machine's OpenGL. Each iteration ends with glFinish, so the times are
// GPU work. The ratio debris / main is the figure to watch: with all 96
// pieces alive (Fragment, and Gas Fire, whose large pieces fill many tiles),
// and with no piece alive and none spawning (a still body), the common
// case. The full-loop variant, the reference render, shows what the tile
// lists, the pieces' bounds and the materials' own programs save.
// Each case also reports cpu_ms, the process's CPU time per iteration: the
// software renderer's threads run in the process, so on llvmpipe that is
// the work done, and it holds steady when other programs share the cores.
#include "host/Host.h"
#include "host/HostGL.h"
#include "ffgl/ScreenQuad.h"
#include "ffgl/ShaderProgram.h"
#include "ffgl/ShaderSources.h"
#include "effects/quorvelin/Orvo_Quorvelin.h"
#include "fx/gpu/RenderTarget.h"
#include "fx/gpu/TextureUnits.h"
#include "fx/debris/Debris.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

double ProcessCpuMilliseconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) * 1e-3;
  };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Sums the process CPU time of the timed stretches and reports it per iteration.
class CpuCounter {
 public:
  void Start() { start_ = ProcessCpuMilliseconds(); }
  void Stop() { total_ += ProcessCpuMilliseconds() - start_; }
  void Report(benchmark::State& state) const {
    if (state.iterations() > 0)
      state.counters["cpu_ms"] = total_ / static_cast<double>(state.iterations());
  }

 private:
  double start_ = 0.0;
  double total_ = 0.0;
};

struct Gpu {
  ffglhost::Host host;
  ffgl::ScreenQuad quad;
  Gpu() {
    ffglhost::LoadHostGL();
    quad.Initialise();
  }
};

Gpu& TheGpu() {
  static Gpu gpu;
  return gpu;
}

float Hash(int i, int salt) {
  const double v = std::sin(static_cast<double>(i) * 12.9898 + static_cast<double>(salt) * 78.233) * 43758.5453;
  return static_cast<float>(v - std::floor(v));
}

GLuint MakeTexture(int width, int height, GLenum format, const std::vector<float>& texels) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, GL_RGBA, GL_FLOAT, texels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

// A body in the middle of the picture: effect opaque there, mask 1, large
// blur falling off around it.
std::vector<float> BodyPicture(int width, int height) {
  std::vector<float> texels(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const float dx = (static_cast<float>(x) / static_cast<float>(width) - 0.5f) * 1.7f;
      const float dy = static_cast<float>(y) / static_cast<float>(height) - 0.5f;
      const float inside = std::sqrt(dx * dx + dy * dy) < 0.3f ? 1.0f : 0.0f;
      float* t = &texels[(static_cast<std::size_t>(y) * width + x) * 4];
      t[0] = 0.6f * inside;
      t[1] = 0.4f * inside;
      t[2] = 0.5f * inside;
      t[3] = inside;
    }
  return texels;
}

int LivePieces(const fx::Debris& debris) {
  std::vector<float> life(96 * 4);
  glBindTexture(GL_TEXTURE_2D, debris.StateTexture(1));
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, life.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  int live = 0;
  for (int i = 0; i < 96; ++i) live += life[static_cast<std::size_t>(i * 4)] > 0.0f ? 1 : 0;
  return live;
}

// alive: all 96 pieces alive around a moving body; else every slot free
// and the body still, so that none spawns either.
void DebrisGroup(benchmark::State& state, int row, bool tiles, bool alive = true) {
  Gpu& gpu = TheGpu();
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  fx::Debris debris;
  debris.SetTileCulling(tiles);
  if (!debris.SetUp({width, height})) {
    state.SkipWithError("debris set-up failed");
    return;
  }
  const std::vector<float> body = BodyPicture(width, height);
  glBindTexture(GL_TEXTURE_2D, debris.Target().Texture());
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_FLOAT, body.data());
  const GLuint field = MakeTexture(480, 270, GL_RGBA16F, BodyPicture(480, 270));
  const GLuint phys = MakeTexture(480, 270, GL_RGBA16F, std::vector<float>(480 * 270 * 4, alive ? 0.3f : 0.0f));
  fx::RenderTarget host;
  host.Create(static_cast<GLuint>(width), static_cast<GLuint>(height), GL_RGBA8);

  // All 96 alive, around the body, flying outwards.
  const fx::MaterialRow& material = fx::MaterialTable()[static_cast<std::size_t>(row)];
  std::vector<float> pieces[4];
  for (auto& texels : pieces) texels.resize(96 * 4);
  for (int i = 0; i < 96; ++i) {
    const float angle = 6.2832f * Hash(i, 1), radius = 0.15f + 0.3f * Hash(i, 2);
    const float size = material.mSizeMin + (material.mSizeMax - material.mSizeMin) * Hash(i, 3);
    const float values[4][4] = {
        {0.5f + radius * std::cos(angle) / 1.78f, 0.5f + radius * std::sin(angle), 0.4f * std::cos(angle),
         0.4f * std::sin(angle)},
        {alive ? 0.3f + 0.7f * Hash(i, 4) : 0.0f, material.mG, 0.0f, 1.0f},
        {size, 97.0f * Hash(i, 5), 0.0f, 1.0f},
        {-0.3f + 0.6f * Hash(i, 6), 0.0f, 0.0f, 0.5f}};
    for (int k = 0; k < 4; ++k)
      for (int c = 0; c < 4; ++c) pieces[k][static_cast<std::size_t>(i * 4 + c)] = values[k][c];
  }

  fx::FrameContext frame;
  frame.physField = phys;
  frame.maskField = field;
  frame.params.debris = 1.0f;
  frame.params.inertia = 1.0f;
  frame.params.collide = 1.0f;
  frame.params.ground = 1.0f;
  frame.params.material = static_cast<float>(row + 2);  // "None" and "Auto" come first
  frame.hostFramebuffer = host.Framebuffer();
  frame.hostViewport = {0, 0, width, height};
  frame.quad = &gpu.quad;
  // The first frame builds the programs' machine code; it is not timed.
  bool warm = false;
  CpuCounter cpu;
  for (auto _ : state) {
    state.PauseTiming();
    if (!warm) {
      debris.SetUp({width, height});
      glBindFramebuffer(GL_FRAMEBUFFER, host.Framebuffer());
      debris.Run(frame);
      glFinish();
      warm = true;
      if (!alive && LivePieces(debris) != 0) {
        state.SkipWithError("pieces spawned in the case without pieces");
        break;
      }
    }
    for (int k = 0; k < 4; ++k) {
      glBindTexture(GL_TEXTURE_2D, debris.StateTexture(k));
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 96, 1, GL_RGBA, GL_FLOAT, pieces[k].data());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    debris.SetUp({width, height});
    glFinish();
    state.ResumeTiming();
    cpu.Start();
    glBindFramebuffer(GL_FRAMEBUFFER, host.Framebuffer());
    glViewport(0, 0, width, height);
    debris.Run(frame);
    glFinish();
    cpu.Stop();
  }
  cpu.Report(state);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  host.Release();
  glDeleteTextures(1, &field);
  glDeleteTextures(1, &phys);
  debris.Release();
}

// The Quorvelin main program as the effect builds it, with every parameter
// at the effect's default and Scope "Person", drawn once over the picture.
void MainPass(benchmark::State& state) {
  Gpu& gpu = TheGpu();
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  const Orvo_Quorvelin effect;  // no GL work until the host sets it up
  ffgl::ShaderProgram program;
  if (!program.Compile(ffgl::MainVertexShader(), effect.GetWrappedFragmentShader())) {
    state.SkipWithError("main program failed to build");
    return;
  }
  const GLuint input = MakeTexture(width, height, GL_RGBA8, BodyPicture(width, height));
  const GLuint field = MakeTexture(480, 270, GL_RGBA16F, BodyPicture(480, 270));
  fx::RenderTarget target;
  target.Create(static_cast<GLuint>(width), static_cast<GLuint>(height), GL_RGBA8);
  program.Use();
  for (FFUInt32 index = 0; index < effect.GetNumParams(); ++index) {
    const ffglqs::Param* param = effect.GetParam(index);
    program.Set(param->GetName(), param->GetValue());
  }
  program.Set("Scope", 1.0f);
  program.Set("maxUV", 1.0f, 1.0f);
  program.Set("resolution", static_cast<float>(width), static_cast<float>(height));
  program.Set("fieldTexel", 1.0f / 480.0f, 1.0f / 270.0f);
  for (const fx::units::Sampler& sampler : fx::units::kMainSamplers) {
    const GLint location = program.Location(sampler.name);
    if (location >= 0) glUniform1i(location, static_cast<GLint>(sampler.unit));
  }
  // The picture on the input, the body on the fields.
  const GLuint units[] = {fx::units::kInput, fx::units::kMaskField, fx::units::kMotionField,
                          fx::units::kPhysField};
  for (const GLuint unit : units) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, unit == fx::units::kInput ? input : field);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, target.Framebuffer());
  glViewport(0, 0, width, height);
  gpu.quad.Draw();  // builds the program's machine code; not timed
  glFinish();
  CpuCounter cpu;
  for (auto _ : state) {
    cpu.Start();
    gpu.quad.Draw();
    glFinish();
    cpu.Stop();
  }
  cpu.Report(state);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  for (const GLuint unit : units) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  glActiveTexture(GL_TEXTURE0);
  glUseProgram(0);
  target.Release();
  glDeleteTextures(1, &input);
  glDeleteTextures(1, &field);
  program.Release();
}

}  // namespace

BENCHMARK(MainPass)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(DebrisGroup, fragment_tiles, 0, true)
    ->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(DebrisGroup, gas_fire_tiles, 5, true)
    ->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();
// The fixed cost: every slot free.
BENCHMARK_CAPTURE(DebrisGroup, no_pieces, 0, true, false)
    ->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(DebrisGroup, fragment_full_loop, 0, false)
    ->Args({1280, 720})->Unit(benchmark::kMillisecond)->UseRealTime();
