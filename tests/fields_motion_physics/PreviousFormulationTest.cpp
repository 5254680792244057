// The mask blurs and the reveal history against their previous
// formulations (test-only shaders in reference/, kept as they were), on
// the same inputs: the blurs now fetch the small Gaussian's taps in
// linear-filtered pairs, the reveal tests each texel's change once and
// counts the 3 x 3 neighbourhood from those stored changes. Pictures must stay
// within one 8-bit level. The coarse motion step now reads each signal's
// central differences, stored once per texel, instead of sampling the
// signal either side of every tap; its moves must stay within rounding.
#include "tests/fields_motion_physics/FieldPassFixture.h"
#include "fields_motion_physics_tests_glsl.h"
#include "ffgl/GLObject.h"
#include "fx/fields/MaskField.h"
#include "fx/fields/RevealHistory.h"
#include "fx/gpu/FrameGeometry.h"
#include "fx/gpu/Pass.h"
#include "fx/gpu/PingPong.h"
#include "fx/gpu/RenderTarget.h"
#include "kyvi_fx_glsl.h"

#include <cmath>
#include <cstdint>
#include <span>

namespace {

using namespace fieldtest;

constexpr float kOneLevel = 1.0f / 255.0f;

// A small deterministic generator, so failures repeat.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed) {}
  float Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<float>(state_ >> 8) / 16777216.0f;
  }

 private:
  std::uint32_t state_;
};

struct Difference {
  float worst = 0.0f;
  int x = -1, y = -1, channel = -1;
};

Difference Compare(const Picture& a, const Picture& b, std::initializer_list<int> channels) {
  Difference d;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      for (const int c : channels) {
        const float diff = std::fabs(a.At(x, y)[static_cast<std::size_t>(c)] - b.At(x, y)[static_cast<std::size_t>(c)]);
        if (diff > d.worst) d = {diff, x, y, c};
      }
  return d;
}

class PreviousFormulationTest : public FieldPassTest {};

// Coverage with hard-edged blocks, single texels and a soft ramp, so every
// tap's weight shows, and a picture that touches every edge.
Picture MaskInput(int width, int height, std::uint32_t seed) {
  Noise noise(seed);
  Picture picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool block = ((x / 7) + (y / 5)) % 3 == 0;
      const float speck = noise.Next() < 0.05f ? 1.0f : 0.0f;
      const float ramp = static_cast<float>(x) / static_cast<float>(width - 1);
      const float alpha = std::fmin(1.0f, (block ? 1.0f : 0.0f) + speck + (y < 3 ? ramp : 0.0f));
      const float level = noise.Next();
      picture.At(x, y) = {level * alpha, level * alpha, level * alpha, alpha};
    }
  return picture;
}

TEST_F(PreviousFormulationTest, MaskBlursMatchTheTapByTapBlursWithinOneLevel) {
  struct Case {
    int rows;
    float maskMode;  // 0 coverage from alpha, 1 luma key, 2 everything counts (no blur passes run)
    std::uint32_t seed;
  };
  const Case cases[] = {{40, 0.0f, 1u}, {64, 1.0f, 7u}, {17, 0.0f, 99u}, {23, 2.0f, 5u}};
  ffgl::ShaderProgram mask, blur;
  ASSERT_TRUE(fx::CompilePassProgram(mask, fieldsglsl::mask));
  ASSERT_TRUE(fx::CompilePassProgram(blur, refglsl::reference_blur));
  fx::SetSamplerUnit(mask, "inputTexture", 0);
  fx::SetSamplerUnit(blur, "src", 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    const InputTexture input(MaskInput(fx::kFieldColumns, c.rows, c.seed));
    const fx::FrameContext frame = FrameFor(c.rows, input.Name());

    fx::MaskField field;
    ASSERT_TRUE(field.CompileMaskProgram() && field.CompileBlurProgram());
    ASSERT_TRUE(field.MakeTargets(c.rows));
    Checked([&] { field.Run(frame, c.maskMode, 0.3f, Quad()); });
    const Picture now = ReadTexture(field.Raw().Texture());
    field.ReleaseGL();

    // The previous formulation: the same mask pass, then the tap-by-tap blurs.
    fx::RenderTarget raw, scratch;
    ASSERT_TRUE(raw.Create(fx::kFieldColumns, static_cast<GLuint>(c.rows), GL_RGBA16F));
    ASSERT_TRUE(scratch.Create(fx::kFieldColumns, static_cast<GLuint>(c.rows), GL_RGBA16F));
    Checked([&] {
      fx::DrawPass(raw, mask, {{0, input.Name()}}, Quad(), [&] {
        glUniform2f(mask.Location("maxUV"), 1.0f, 1.0f);
        glUniform2f(mask.Location("fieldTexel"), frame.texelX, frame.texelY);
        glUniform1f(mask.Location("maskMode"), c.maskMode);
        glUniform1f(mask.Location("lumaKey"), 0.3f);
      });
      fx::DrawPass(scratch, blur, {{0, raw.Texture()}}, Quad(), [&] {
        glUniform2f(blur.Location("dir"), frame.texelX, 0.0f);
        glUniform1f(blur.Location("passIndex"), 0.0f);
      });
      fx::DrawPass(raw, blur, {{0, scratch.Texture()}}, Quad(), [&] {
        glUniform2f(blur.Location("dir"), 0.0f, frame.texelY);
        glUniform1f(blur.Location("passIndex"), 1.0f);
      });
    });
    const Picture before = ReadTexture(raw.Texture());
    // The blurs must have something to blur, or the comparison proves nothing.
    ASSERT_GT(Compare(before, Picture(fx::kFieldColumns, c.rows), {1, 2}).worst, 0.2f);

    const Difference d = Compare(now, before, {0, 1, 2, 3});
    EXPECT_LE(d.worst, kOneLevel) << "at " << d.x << ", " << d.y << " channel " << d.channel;
    raw.Release();
    scratch.Release();
  }
  mask.Release();
  blur.Release();
}

// Stabilised input as the frame stores it (8 bits): a grey picture with a
// moving block, flickering texels and changes of coverage along the edges.
Picture RevealInput(int width, int height, int frame) {
  Noise noise(static_cast<std::uint32_t>(1000 + frame));
  return Picture::From(width, height, [&](int x, int y) {
    const bool block = x >= 3 + 2 * frame && x < 12 + 2 * frame && y >= 4 && y < 13;
    const float flicker = noise.Next() < 0.15f ? noise.Next() * 0.3f : 0.0f;
    const float level = std::fmin(1.0f, 0.2f + (block ? 0.5f : 0.0f) + flicker);
    const float alpha = (x == 0 || y == height - 1) && frame % 2 == 1 ? 0.5f : 1.0f;
    return Rgba{level, level, level, alpha};
  });
}

TEST_F(PreviousFormulationTest, RevealHistoryMatchesTheNineTapTestFrameAfterFrame) {
  struct Case {
    int width, height;
    float sens, decay;
  };
  const Case cases[] = {{24, 18, 0.6f, 0.92f}, {31, 9, 1.0f, 0.8f}, {16, 16, 0.0f, 0.97f}};
  ffgl::ShaderProgram reference;
  ASSERT_TRUE(fx::CompilePassProgram(reference, refglsl::reference_motion_history));
  fx::SetSamplerUnit(reference, "curTex", 0);
  fx::SetSamplerUnit(reference, "prevTex", 1);
  fx::SetSamplerUnit(reference, "histTex", 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const auto width = static_cast<GLuint>(c.width), height = static_cast<GLuint>(c.height);
    fx::RevealHistory reveal;
    ASSERT_TRUE(reveal.Prepare(width, height));
    fx::PingPongPair pair;
    ASSERT_TRUE(pair.Make(width, height, GL_RGBA8));

    InputTexture previous(RevealInput(c.width, c.height, 0), GL_RGBA8);
    bool sawMotion = false, sawTrail = false;
    for (int frame = 1; frame <= 6; ++frame) {
      SCOPED_TRACE(frame);
      const InputTexture now(RevealInput(c.width, c.height, frame), GL_RGBA8);
      // The stabilised input is one run old on the first frame here.
      const int stabilisedWarm = frame == 1 ? 1 : 0;
      Checked([&] {
        reveal.Run({.newestStabilised = now.Name(),
                    .previousStabilised = previous.Name(),
                    .width = width,
                    .height = height,
                    .motionSens = c.sens,
                    .decay = c.decay,
                    .stabilisedInputWarmCounter = stabilisedWarm},
                   Quad());
      });
      // The previous pass warmed up after two runs, and with the input.
      const float warm = frame > 2 && stabilisedWarm == 0 ? 1.0f : 0.0f;
      Checked([&] {
        fx::DrawPass(pair.Other(), reference, {{0, now.Name()}, {1, previous.Name()}, {2, pair.Newest().Texture()}},
                     Quad(), [&] {
                       glUniform2f(reference.Location("texel"), 1.0f / static_cast<float>(c.width),
                                   1.0f / static_cast<float>(c.height));
                       glUniform1f(reference.Location("thr"), 0.14f - 0.11f * c.sens);
                       glUniform1f(reference.Location("decay"), c.decay);
                       glUniform1f(reference.Location("warm"), warm);
                     });
      });
      pair.Flip();
      const Picture after = ReadTexture(reveal.NewestTexture());
      const Picture expected = ReadTexture(pair.Newest().Texture());
      const Difference d = Compare(after, expected, {0, 1, 2, 3});
      EXPECT_LE(d.worst, kOneLevel) << "at " << d.x << ", " << d.y << " channel " << d.channel;
      for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
          const float raw = expected.At(x, y)[1];
          sawMotion = sawMotion || (raw > 0.0f && raw < 1.0f);
          sawTrail = sawTrail || expected.At(x, y)[0] > raw + 0.1f;
        }
      previous.Upload(RevealInput(c.width, c.height, frame));
    }
    // Partial counts and a fading trail were both on show.
    EXPECT_TRUE(sawMotion);
    EXPECT_TRUE(sawTrail);
    reveal.ReleaseGL();
    pair.Release();
  }
  reference.Release();
}

// A coarse level as the level pass leaves it: this frame's signal (r) and
// the previous one (g), a soft body moved by (1.3, -0.7) texels, a lone
// vertical edge, and noise, with structure right up to every border so the
// taps that fall outside the level are exercised.
Picture CoarseLevel(int width, int height, std::uint32_t seed) {
  Noise noise(seed);
  const auto signal = [&](float x, float y) {
    const float bx = x - 0.4f * static_cast<float>(width), by = y - 0.5f * static_cast<float>(height);
    const float body = std::exp(-(bx * bx + by * by) / 18.0f);
    const float edge = x > 0.8f * static_cast<float>(width) ? 0.6f : 0.0f;
    const float border = (x < 1.0f || y > static_cast<float>(height) - 2.0f) ? 0.3f : 0.0f;
    return body + edge + border;
  };
  return Picture::From(width, height, [&](int x, int y) {
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const float now = signal(fx, fy) + 0.05f * noise.Next();
    const float before = signal(fx + 1.3f, fy - 0.7f) + 0.05f * noise.Next();
    return Rgba{now, before, 0.0f, 1.0f};
  });
}

TEST_F(PreviousFormulationTest, CoarseMotionStepsMatchSamplingTheSignalAroundEveryTap) {
  struct Case {
    int width, height;
    float guessX, guessY;  // field texels per frame
  };
  const Case cases[] = {{30, 17, 0.0f, 0.0f}, {30, 17, -4.0f, 2.5f}, {12, 9, 6.0f, -3.0f}};
  ffgl::ShaderProgram gradient, coarse, reference;
  ASSERT_TRUE(fx::CompilePassProgram(gradient, fieldsglsl::physics_level_gradient));
  ASSERT_TRUE(fx::CompilePassProgram(coarse, fieldsglsl::physics_coarse));
  ASSERT_TRUE(fx::CompilePassProgram(reference, refglsl::reference_physics_coarse));
  fx::SetSamplerUnit(gradient, "levelTex", 0);
  fx::SetSamplerUnit(coarse, "nowTex", 0);
  fx::SetSamplerUnit(coarse, "beforeTex", 1);
  fx::SetSamplerUnit(coarse, "guessTex", 2);
  fx::SetSamplerUnit(reference, "levelTex", 0);
  fx::SetSamplerUnit(reference, "guessTex", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " guess " << c.guessX << ", " << c.guessY);
    const auto width = static_cast<GLuint>(c.width), height = static_cast<GLuint>(c.height);
    const InputTexture level(CoarseLevel(c.width, c.height, 5u), GL_RGBA16F);
    const InputTexture guess(Picture(c.width, c.height, {c.guessX, c.guessY, 0.0f, 0.0f}));
    const float useGuess = c.guessX != 0.0f || c.guessY != 0.0f ? 1.0f : 0.0f;
    fx::RenderTarget now, before, moved, expected;
    ASSERT_TRUE(now.Create(width, height, GL_RGBA32F) && before.Create(width, height, GL_RGBA32F));
    ASSERT_TRUE(moved.Create(width, height, GL_RGBA32F) && expected.Create(width, height, GL_RGBA32F));
    const auto stepUniforms = [&](ffgl::ShaderProgram& program) {
      glUniform2f(program.Location("levelTexel"), 1.0f / static_cast<float>(c.width),
                  1.0f / static_cast<float>(c.height));
      glUniform2f(program.Location("texelRatio"), 4.0f, 3.9f);
      glUniform1f(program.Location("useGuess"), useGuess);
    };
    Checked([&] {
      // One draw writes both signals' differences: this frame's at colour
      // 0, the previous frame's at colour 1.
      const ffgl::Framebuffer both = ffgl::Framebuffer::Generate();
      {
        fx::ScopedFramebufferBinding binding(both.Name());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, now.Texture(), 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, before.Texture(), 0);
        const GLenum buffers[] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
        glDrawBuffers(2, buffers);
      }
      const fx::PassTexture input{0, level.Name()};
      fx::DrawPass(both.Name(), fx::WholeOf(now), gradient, std::span<const fx::PassTexture>(&input, 1), Quad(), [] {});
      fx::DrawPass(moved, coarse, {{0, now.Texture()}, {1, before.Texture()}, {2, guess.Name()}}, Quad(),
                   [&] { stepUniforms(coarse); });
      fx::DrawPass(expected, reference, {{0, level.Name()}, {1, guess.Name()}}, Quad(),
                   [&] { stepUniforms(reference); });
    });
    const Picture got = ReadTexture(moved.Texture());
    const Picture want = ReadTexture(expected.Texture());
    // The case must move and be confident somewhere, or it proves nothing.
    float largestMove = 0.0f, largestConfidence = 0.0f;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const Rgba& w = want.At(x, y);
        largestMove = std::fmax(largestMove, std::fabs(w[0] - c.guessX) + std::fabs(w[1] - c.guessY));
        largestConfidence = std::fmax(largestConfidence, w[2]);
      }
    EXPECT_GT(largestMove, 0.5f);
    EXPECT_GT(largestConfidence, 0.5f);
    // Moves in field texels, confidences in 0..1: only rounding apart.
    const Difference d = Compare(got, want, {0, 1, 2, 3});
    EXPECT_LE(d.worst, 1e-4f) << "at " << d.x << ", " << d.y << " channel " << d.channel;
    for (fx::RenderTarget* target : {&now, &before, &moved, &expected}) target->Release();
  }
  gradient.Release();
  coarse.Release();
  reference.Release();
}

}  // namespace
