// The physics field: warm-up, a measured body velocity, its decay on a still
// picture, the spring it drives, and the inertia low-pass.
#include "tests/fields_motion_physics/FieldPassFixture.h"
#include "fx/fields/PhysicsField.h"
#include "fx/gpu/FrameGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace {

using namespace fieldtest;

constexpr int kColumns = 480;
constexpr float kStep = 1.0f / 60.0f;
// One field texel per frame across at 60 frames per second, in uv per second.
constexpr float kTexelPerFrameX = 60.0f / kColumns;

// Mask fields as the stabilisation leaves them: g the soft mask, a the luma.
Picture Disc(int rows, float centreX, float centreY) {
  return Picture::From(kColumns, rows, [&](int x, int y) {
    const float r = std::hypot(static_cast<float>(x) - centreX, static_cast<float>(y) - centreY);
    const float mask = 1.0f - Smoothstep(2.0f, 10.0f, r);
    return Rgba{mask, mask, mask, 0.5f * mask};
  });
}

// Vertical stripes with structure everywhere, so every texel sees the same
// motion; the mask swings around `middle`.
Picture Stripes(int rows, float shift, float middle = 0.5f, float swing = 0.4f, float period = 24.0f) {
  return Picture::From(kColumns, rows, [&](int x, int) {
    const float phase = 2.0f * std::numbers::pi_v<float> * (static_cast<float>(x) - shift) / period;
    const float mask = middle + swing * std::sin(phase);
    return Rgba{mask, mask, mask, 0.5f * mask};
  });
}

// Stripes that are body everywhere (mask 0.55 to 0.95) and narrow enough
// that every texel's neighbourhood has an edge to track, so that the body's
// motion is measured and drives the spring at every texel alike.
Picture BodyStripes(int rows, float shift) { return Stripes(rows, shift, 0.75f, 0.2f, 12.0f); }

Picture Uniform(int rows, float mask) { return Picture(kColumns, rows, {mask, mask, mask, 0.5f * mask}); }

float MaxMagnitude(const Picture& picture, int firstChannel = 0, int lastChannel = 3) {
  float result = 0.0f;
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      for (int c = firstChannel; c <= lastChannel; ++c) result = std::max(result, std::fabs(picture.At(x, y)[c]));
  return result;
}

float MeanVelocityX(const Picture& picture, int fromX, int toX) {
  double sum = 0.0;
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = fromX; x < toX; ++x) sum += picture.At(x, y)[0];
  return static_cast<float>(sum / ((toX - fromX) * picture.Height()));
}

class PhysicsFieldTest : public FieldPassTest {
 protected:
  void SetUp() override {
    FieldPassTest::SetUp();
    ASSERT_TRUE(physics_.CompilePhysics());
    ASSERT_TRUE(physics_.CompileInertia());
  }
  void TearDown() override {
    physics_.ReleaseGL();
    FieldPassTest::TearDown();
  }

  Picture Step(const InputTexture& mask, int rows, float inertia = 1.0f, float step = kStep) {
    fx::FrameContext frame = FrameFor(rows, 0);
    frame.maskField = mask.Name();
    frame.frameStep = step;
    frame.params.inertia = inertia;
    frame.quad = &Quad();
    Checked([&] { physics_.Run(frame); });
    return ReadTexture(physics_.PhysTexture());
  }

  fx::PhysicsField physics_;
};

TEST_F(PhysicsFieldTest, TheFirstTwoFramesAfterMakingWriteNoMotion) {
  constexpr int rows = 32;
  InputTexture mask(Disc(rows, 60.0f, 16.0f), GL_RGBA16F);
  int frame = 0;
  for (int making = 0; making < 2; ++making) {
    SCOPED_TRACE(making);
    ASSERT_TRUE(physics_.MakeTargets(rows, false));
    EXPECT_TRUE(physics_.HasTargets());
    EXPECT_FALSE(physics_.HasInertiaField());
    // The disc keeps moving through the re-making: the fresh pair must not
    // read the jump from nothing to the disc as motion.
    for (int early = 0; early < 2; ++early, ++frame) {
      mask.Upload(Disc(rows, 60.0f + static_cast<float>(frame), 16.0f));
      EXPECT_EQ(MaxMagnitude(Step(mask, rows)), 0.0f) << "run " << early;
    }
    mask.Upload(Disc(rows, 60.0f + static_cast<float>(frame++), 16.0f));
    EXPECT_GT(MaxMagnitude(Step(mask, rows)), 0.01f) << "warm from the third run";
  }
}

TEST_F(PhysicsFieldTest, AMovingDiscHasItsVelocityInside) {
  constexpr int rows = 32;
  struct Case {
    float dx, dy;      // field texels per frame
    float leastShare;  // of the true speed
  };
  // The estimate works in field texels, which are square on the picture, so
  // a vertical move is measured as well as a horizontal one even on this
  // grid, fifteen times wider than tall.
  const Case cases[] = {{1.0f, 0.0f, 0.9f}, {-1.0f, 0.0f, 0.9f}, {0.0f, 0.75f, 0.85f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
    ASSERT_TRUE(physics_.MakeTargets(rows, false));
    const float startX = 240.0f, startY = 13.0f;
    InputTexture mask(Disc(rows, startX, startY), GL_RGBA16F);
    Picture field(kColumns, rows);
    float x = startX, y = startY;
    for (int frame = 0; frame < 12; ++frame) {
      x = startX + c.dx * static_cast<float>(frame);
      y = startY + c.dy * static_cast<float>(frame);
      mask.Upload(Disc(rows, x, y));
      field = Step(mask, rows);
    }
    const Rgba& centre = field.At(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    EXPECT_NEAR(centre[0] / kTexelPerFrameX, c.dx, c.dx == 0.0f ? 0.02f : 0.1f * std::fabs(c.dx));
    EXPECT_NEAR(centre[1] * static_cast<float>(rows) / 60.0f, c.dy, c.dy == 0.0f ? 0.02f : 0.15f * c.dy);
    // Velocity in uv per second, as the readers take it.
    const float expectedX = c.dx * kTexelPerFrameX;
    const float expectedY = c.dy * 60.0f / static_cast<float>(rows);
    for (const auto& [measured, expected] : {std::pair{centre[0], expectedX}, std::pair{centre[1], expectedY}}) {
      if (expected != 0.0f) {
        EXPECT_GE(measured / expected, c.leastShare);
        EXPECT_LE(measured / expected, 1.05f);
      }
    }
    // Far from the disc nothing moves.
    EXPECT_EQ(field.At(static_cast<int>(x) + 150, 5)[0], 0.0f);
  }
}

TEST_F(PhysicsFieldTest, OnALayerTooTallForTheRowsTheNoiseGateCountsAMoveByItsSizeOnThePicture) {
  constexpr int rows = 960;  // the most a grid has
  constexpr float dy = 0.3f;  // texel rows per frame
  struct Case {
    int viewportWidth, viewportHeight;
    bool passes;
  };
  // At 60 frames a second the move is 18 texel heights a second, inside the
  // gate's ramp (12 to 32 texel widths). On square texels (a 480 x 960
  // layer) that is 18 widths, mostly held back; on a layer twice as tall for
  // the same rows each texel is two widths tall, so the move is 36 widths,
  // past it.
  const Case cases[] = {{480, 960, false}, {240, 960, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.viewportWidth << "x" << c.viewportHeight);
    ASSERT_TRUE(physics_.MakeTargets(rows, false));
    const float startX = 240.0f, startY = 400.0f;
    InputTexture mask(Disc(rows, startX, startY), GL_RGBA16F);
    fx::FrameContext frame = FrameFor(rows, 0);
    frame.texelAspect = fx::FieldTexelAspect(static_cast<std::uint32_t>(c.viewportWidth),
                                             static_cast<std::uint32_t>(c.viewportHeight));
    frame.maskField = mask.Name();
    frame.frameStep = kStep;
    frame.params.inertia = 1.0f;
    frame.quad = &Quad();
    Picture field(kColumns, rows);
    float y = startY;
    for (int step = 0; step < 12; ++step) {
      y = startY + dy * static_cast<float>(step);
      mask.Upload(Disc(rows, startX, y));
      Checked([&] { physics_.Run(frame); });
      field = ReadTexture(physics_.PhysTexture());
    }
    const float share = field.At(240, static_cast<int>(std::lround(y)))[1] / (dy * 60.0f / static_cast<float>(rows));
    // Held back, the estimate still follows in part through the coarse
    // level; passed, it takes the whole move.
    if (c.passes) {
      EXPECT_GE(share, 0.8f);
    } else {
      EXPECT_LE(share, 0.7f);
    }
  }
}

TEST_F(PhysicsFieldTest, AStillBodyMeasuresNoMotion) {
  constexpr int rows = 32;
  ASSERT_TRUE(physics_.MakeTargets(rows, true));
  const InputTexture mask(Disc(rows, 240.0f, 16.0f), GL_RGBA16F);
  for (int frame = 0; frame < 5; ++frame) EXPECT_EQ(MaxMagnitude(Step(mask, rows)), 0.0f) << "frame " << frame;
}

TEST_F(PhysicsFieldTest, OnAStillPictureTheVelocityFadesFasterOutsideTheBody) {
  constexpr int rows = 16;
  struct Case {
    float mask, step, keep;
  };
  const Case cases[] = {
      {1.0f, kStep, std::exp(-kStep * 1.5f)},                // inside the body
      {0.0f, kStep, std::exp(-kStep * 4.0f)},                // empty space
      {1.0f, 1.0f / 30.0f, std::exp(-1.5f / 30.0f)},         // a slower frame rate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mask << ", " << c.step);
    ASSERT_TRUE(physics_.MakeTargets(rows, false));
    InputTexture mask(Stripes(rows, 0.0f), GL_RGBA16F);
    for (int frame = 1; frame < 8; ++frame) {
      mask.Upload(Stripes(rows, static_cast<float>(frame)));
      Step(mask, rows, 1.0f, c.step);
    }
    // Nothing left to track: no structure, so no new measurement.
    mask.Upload(Uniform(rows, c.mask));
    float previous = MeanVelocityX(ReadTexture(physics_.PhysTexture()), 120, 360);
    ASSERT_GT(previous, 0.02f);
    for (int still = 0; still < 4; ++still) {
      const float mean = MeanVelocityX(Step(mask, rows, 1.0f, c.step), 120, 360);
      EXPECT_NEAR(mean / previous, c.keep, 2e-3f) << "still frame " << still;
      previous = mean;
    }
  }
}

// The spring, integrated on the CPU from the velocities the pass wrote, with
// the stored values rounded to half floats as the targets store them.
struct Spring {
  float u = 0.0f, d = 0.0f, lastVelocity = 0.0f;
  void Step(float velocity, float inertia, float dt) {
    const float k = 101.0f;
    const float damping = 2.0f * 0.35f * std::sqrt(k);
    const float acc = std::clamp((velocity - lastVelocity) / dt, -6.0f, 6.0f);
    const float sv = u + (-k * d - damping * u - 3.0f * inertia * acc) * dt;
    d = AsHalf(std::clamp(d + sv * dt, -0.08f, 0.08f));
    u = AsHalf(sv);
    lastVelocity = velocity;
  }
};

TEST_F(PhysicsFieldTest, ASpringDrivenByAStartAndAStopOvershootsAndRingsDown) {
  constexpr int rows = 16;
  constexpr int kStart = 2, kStop = 16;
  // Above Inertia 1 the spring leans on the body-scale acceleration, which on
  // these stripes, moving alike everywhere, is the acceleration of each texel.
  for (const float inertia : {1.0f, 0.0f, 2.0f}) {
    const int frames = inertia > 0.0f ? 90 : kStop + 10;
    SCOPED_TRACE(inertia);
    ASSERT_TRUE(physics_.MakeTargets(rows, false));
    InputTexture mask(BodyStripes(rows, 0.0f), GL_RGBA16F);
    Spring spring;
    std::vector<float> displacement;
    float shift = 0.0f;
    for (int frame = 0; frame < frames; ++frame) {
      if (frame >= kStart && frame < kStop) shift += 1.0f;
      mask.Upload(BodyStripes(rows, shift));
      const Rgba centre = Step(mask, rows, inertia).At(kColumns / 2, rows / 2);
      if (frame >= 2) spring.Step(centre[0], inertia, kStep);  // after the two warm-up runs
      // The pass reads the spring where the body was and smooths it over a
      // few texels, which the stripes' small differences in measured speed
      // reach: a few percent of the swing (4e-4 of some 8e-3 here, most of
      // it where the start and the stop change the speed; twice that where
      // Inertia 2 drives twice as hard), far less than a change of the
      // constants makes over the ring-down.
      ASSERT_NEAR(centre[2], spring.d, 4e-4f * std::max(inertia, 1.0f) + 0.05f * std::fabs(spring.d))
          << "frame " << frame;
      EXPECT_EQ(centre[3], 0.0f);
      displacement.push_back(centre[2]);
    }
    if (inertia == 0.0f) {
      EXPECT_EQ(MaxMagnitude(ReadTexture(physics_.PhysTexture()), 2, 3), 0.0f) << "an undriven spring stays at rest";
      continue;
    }
    // Lags behind the start, swings past rest after the stop, then settles.
    const auto moving = displacement.begin() + kStart;
    const auto stopped = displacement.begin() + kStop;
    const float lag = *std::min_element(moving, stopped);
    const auto overshoot = std::max_element(stopped, displacement.end());
    EXPECT_LT(lag, -0.004f);
    EXPECT_GT(*overshoot, 0.004f);
    const float ringing = *std::min_element(overshoot, displacement.end());
    EXPECT_LT(ringing, 0.0f) << "swings back past rest";
    EXPECT_LT(-ringing, 0.5f * *overshoot) << "each swing smaller";
    EXPECT_LT(std::fabs(displacement.back()), 0.05f * *overshoot);
  }
}

// Bilinear sampling with clamp to edge, as the targets filter.
Rgba Sample(const Picture& picture, float u, float v) {
  const float x = u * static_cast<float>(picture.Width()) - 0.5f;
  const float y = v * static_cast<float>(picture.Height()) - 0.5f;
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  Rgba result{};
  for (int c = 0; c < 4; ++c) {
    const float bottom = (1.0f - fx) * picture.Clamped(x0, y0)[c] + fx * picture.Clamped(x0 + 1, y0)[c];
    const float top = (1.0f - fx) * picture.Clamped(x0, y0 + 1)[c] + fx * picture.Clamped(x0 + 1, y0 + 1)[c];
    result[c] = (1.0f - fy) * bottom + fy * top;
  }
  return result;
}

TEST_F(PhysicsFieldTest, TheInertiaFieldIsTheNineTapLowPassOfTheDisplacement) {
  constexpr int rows = 32;
  ASSERT_TRUE(physics_.MakeTargets(rows, true));
  ASSERT_TRUE(physics_.HasInertiaField());
  InputTexture mask(Disc(rows, 200.0f, 16.0f), GL_RGBA16F);
  for (int frame = 0; frame < 8; ++frame) {
    mask.Upload(Disc(rows, 200.0f + 2.0f * static_cast<float>(frame), 16.0f));
    Step(mask, rows, 2.0f);
  }
  const Picture phys = ReadTexture(physics_.PhysTexture());
  ASSERT_GT(MaxMagnitude(phys, 2, 3), 0.01f) << "a displacement that varies across the grid";
  // The host viewport's height over its width: 1080 / 1920, 1, 1920 / 1080.
  for (const fx::Viewport viewport : {fx::Viewport{0, 0, 1920, 1080}, {0, 0, 100, 100}, {0, 0, 1080, 1920}}) {
    const float aspYX = static_cast<float>(viewport.height) / static_cast<float>(viewport.width);
    SCOPED_TRACE(aspYX);
    fx::FrameContext frame = FrameFor(rows, 0);
    frame.hostViewport = viewport;
    frame.quad = &Quad();
    Checked([&] { physics_.RunInertia(frame); });
    const Picture inertia = ReadTexture(physics_.InertiaTexture());
    float worst = 0.0f;
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < kColumns; ++x) {
        const float u = (static_cast<float>(x) + 0.5f) / kColumns;
        const float v = (static_cast<float>(y) + 0.5f) / rows;
        float sx = 0.0f, sy = 0.0f;
        for (int k = 0; k < 9; ++k) {
          const float angle = 2.39996f * static_cast<float>(k);
          const float radius = k == 0 ? 0.0f : 0.04f * std::sqrt(static_cast<float>(k) / 8.0f);
          const float weight = k == 0 ? 2.0f : 1.0f;
          const Rgba tap = Sample(phys, std::clamp(u + std::cos(angle) * radius * aspYX, 0.0f, 1.0f),
                                  std::clamp(v + std::sin(angle) * radius, 0.0f, 1.0f));
          sx += weight * tap[2];
          sy += weight * tap[3];
        }
        const Rgba& got = inertia.At(x, y);
        worst = std::max({worst, std::fabs(got[0] - sx / 10.0f), std::fabs(got[1] - sy / 10.0f)});
        ASSERT_EQ(got[2], 0.0f);
        ASSERT_EQ(got[3], 1.0f);
      }
    }
    // Well under what a small change of the filter makes (a tap 5 % off in
    // x moves it by 3e-3 here); the rest is the sampler's own rounding.
    EXPECT_LT(worst, 2e-4f);
  }
}

}  // namespace
