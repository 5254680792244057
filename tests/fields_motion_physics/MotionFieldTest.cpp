// The motion field: thresholds that follow Motion_Sens, the warm-up, a
// history that spreads and fades by the per-frame decay factor, and the field
// set making it only for a reader.
#include "tests/fields_motion_physics/FieldPassFixture.h"
#include "fx/gpu/FrameGeometry.h"
#include "fx/fields/FieldSet.h"
#include "fx/fields/MotionField.h"

#include <algorithm>

namespace {

using namespace fieldtest;

constexpr int kColumns = 480;
constexpr int kRows = 16;

float Extreme(const Picture& picture, int channel, bool largest) {
  float result = picture.At(0, 0)[channel];
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      result = largest ? std::max(result, picture.At(x, y)[channel]) : std::min(result, picture.At(x, y)[channel]);
  return result;
}

class MotionFieldTest : public FieldPassTest {
 protected:
  void SetUp() override {
    FieldPassTest::SetUp();
    ASSERT_TRUE(motion_.Compile());
    ASSERT_TRUE(motion_.MakeTargets(kRows));
  }
  void TearDown() override {
    motion_.ReleaseGL();
    FieldPassTest::TearDown();
  }

  Picture Run(const InputTexture& input, float sens, float decay = 0.92f) {
    fx::FrameContext frame = FrameFor(kRows, input.Name());
    frame.quad = &Quad();
    Checked([&] { motion_.Run(frame, {sens, decay}); });
    return ReadTexture(motion_.NewestTexture());
  }

  fx::MotionField motion_;
};

TEST_F(MotionFieldTest, RawMotionRisesBetweenTheThresholdsOfTheSensitivity) {
  // Lower and upper threshold of the luma change for each Motion_Sens.
  struct Case {
    float sens, lower, upper;
  };
  const Case cases[] = {{0.0f, 0.14f, 0.37f}, {0.6f, 0.0632f, 0.178f}, {1.0f, 0.012f, 0.05f}};
  const InputTexture black(Picture(kColumns, kRows, Grey(0.0f)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sens);
    ASSERT_TRUE(motion_.MakeTargets(kRows));
    // Three bands: just below the lower threshold, half way, just above the upper.
    const float changes[3] = {c.lower - 0.004f, 0.5f * (c.lower + c.upper), c.upper + 0.004f};
    const InputTexture bands(Picture::From(kColumns, kRows, [&](int x, int) { return Grey(changes[x / 160]); }));
    Run(black, c.sens);
    Run(black, c.sens);
    const Picture field = Run(bands, c.sens);
    const float expectedRaw[3] = {0.0f, 0.5f, 1.0f};
    for (int band = 0; band < 3; ++band) {
      const Rgba& texel = field.At(80 + 160 * band, kRows / 2);
      EXPECT_NEAR(texel[1], expectedRaw[band], 2e-3f) << "band " << band;
      EXPECT_NEAR(texel[0], expectedRaw[band], 2e-3f) << "history takes the raw motion";
      EXPECT_NEAR(texel[2], changes[band], 1e-3f) << "luma kept for the next frame";
      EXPECT_EQ(texel[3], 1.0f);
    }
  }
}

TEST_F(MotionFieldTest, NoRawMotionUntilTwoRunsAfterTheTargetsAreMade) {
  const InputTexture black(Picture(kColumns, kRows, Grey(0.0f)));
  const InputTexture white(Picture(kColumns, kRows, Grey(1.0f)));
  for (int making = 0; making < 2; ++making) {
    SCOPED_TRACE(making);
    // Every run sees the whole picture change.
    const Picture first = Run(white, 1.0f);
    const Picture second = Run(black, 1.0f);
    const Picture third = Run(white, 1.0f);
    for (const Picture* early : {&first, &second}) {
      EXPECT_EQ(Extreme(*early, 1, true), 0.0f);
      EXPECT_EQ(Extreme(*early, 0, true), 0.0f);
    }
    EXPECT_EQ(Extreme(third, 1, false), 1.0f);
    ASSERT_TRUE(motion_.MakeTargets(kRows));
  }
}

TEST_F(MotionFieldTest, HistorySpreadsToTheFourNeighboursAndFadesByTheDecayFactor) {
  struct Case {
    float motionDecay, previousStep, factor;
  };
  // Frame-rate independent: two frames at 60 fps fade as much as one at 30;
  // the fade never stops altogether.
  const Case cases[] = {{0.92f, 1.0f / 60.0f, 0.92f}, {0.92f, 1.0f / 30.0f, 0.8464f}, {1.5f, 1.0f / 60.0f, 0.999f}};
  const InputTexture black(Picture(kColumns, kRows, Grey(0.0f)));
  const InputTexture block(Picture::From(kColumns, kRows, [](int x, int y) {
    return Grey(x >= 200 && x < 220 && y >= 5 && y < 10 ? 1.0f : 0.0f);
  }));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.motionDecay);
    const float decay = fx::DecayFactor(c.motionDecay, c.previousStep);
    EXPECT_NEAR(decay, c.factor, 1e-5f);
    ASSERT_TRUE(motion_.MakeTargets(kRows));
    Run(black, 0.6f, decay);
    Run(black, 0.6f, decay);
    Picture previous = Run(block, 0.6f, decay);
    ASSERT_EQ(previous.At(210, 7)[0], 1.0f);
    // The block stands still from here on: only the history remains.
    for (int still = 0; still < 2; ++still) {
      const Picture field = Run(block, 0.6f, decay);
      for (int y = 0; y < kRows; ++y) {
        for (int x = 0; x < kColumns; ++x) {
          const float nb = 0.25f * (previous.Clamped(x + 1, y)[0] + previous.Clamped(x - 1, y)[0] +
                                    previous.Clamped(x, y + 1)[0] + previous.Clamped(x, y - 1)[0]);
          const float expected = 0.5f * (previous.At(x, y)[0] + nb) * c.factor;
          ASSERT_NEAR(field.At(x, y)[0], expected, 1e-3f) << x << ", " << y;
          ASSERT_EQ(field.At(x, y)[1], 0.0f) << x << ", " << y;
        }
      }
      previous = field;
    }
  }
}


// The whole field set, frame by frame: Quorvelin's case, an effect that
// does not read the motion field, so it is made only while debris could.
class MotionFieldReaderTest : public FieldPassTest {};

TEST_F(MotionFieldReaderTest, IsMadeOnlyForAReaderAndStartsAfreshWhenOneComesBack) {
  fx::FieldSet fields;
  fields.Configure(true, false, false);
  ASSERT_TRUE(fields.Init());
  ASSERT_TRUE(fields.EnsureTargets(kRows));
  // An opaque grey picture whose left half flips between dark and light
  // every frame: motion there, none on the right.
  const Picture dark = Picture::From(kColumns, kRows, [](int x, int) { return Grey(x < kColumns / 2 ? 0.1f : 0.5f); });
  const Picture light = Picture::From(kColumns, kRows, [](int x, int) { return Grey(x < kColumns / 2 ? 0.9f : 0.5f); });
  InputTexture input(dark);
  int frameIndex = 0;
  // One frame with or without a reader; the motion field it leaves.
  const auto frame = [&](bool debris) {
    input.Upload(frameIndex % 2 ? light : dark);
    fx::FrameContext ctx = FrameFor(kRows, input.Name());
    ctx.hostInput = input.Name();
    ctx.quad = &Quad();
    ctx.frameworkMotion = true;
    ctx.hostTime = frameIndex / 30.0;
    ctx.params.scope = 0.0f;  // Full Frame: no input stabilisation in between
    ctx.params.material = debris ? 3.0f : 0.0f;
    ctx.params.debris = 1.0f;
    ++frameIndex;
    Checked([&] {
      fields.Prepare(ctx).WriteInto(ctx);
      fields.RunStab(ctx);
      fields.RunFields(ctx);
    });
    return ReadTexture(ctx.motionField);
  };

  // No reader: never drawn, the field stays as made (cleared).
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Extreme(frame(false), 0, true), 0.0f) << "frame " << i;
  // Debris reads it: after the warm-up the flipping half shows motion.
  Picture moving = frame(true);
  for (int i = 0; i < 4; ++i) moving = frame(true);
  EXPECT_GT(moving.At(kColumns / 4, kRows / 2)[0], 0.5f);
  EXPECT_EQ(moving.At(3 * kColumns / 4, kRows / 2)[1], 0.0f);
  // Gone for a frame and back: the stale history is cleared and the pass
  // warms up again, so the first frame back shows no motion at all.
  frame(false);
  const Picture back = frame(true);
  EXPECT_EQ(Extreme(back, 0, true), 0.0f);
  EXPECT_EQ(Extreme(back, 1, true), 0.0f);
  fields.Release();
}

}  // namespace
