// The reveal history: a texel moves only when most of its neighbourhood
// changed, both warm-ups gate it, and the trail blurs and fades.
#include "tests/fields_motion_physics/FieldPassFixture.h"
#include "fx/gpu/FrameGeometry.h"
#include "fx/fields/MotionField.h"
#include "fx/fields/RevealHistory.h"

#include <utility>
#include <vector>

namespace {

using namespace fieldtest;

constexpr int kSize = 16;
constexpr float kRgba8 = 1.0f / 255.0f;

class RevealHistoryTest : public FieldPassTest {
 protected:
  void SetUp() override {
    FieldPassTest::SetUp();
    ASSERT_TRUE(reveal_.Prepare(kSize, kSize));
  }
  void TearDown() override {
    reveal_.ReleaseGL();
    FieldPassTest::TearDown();
  }

  // Runs one pass with `now` as the newest stabilised frame and `before` as the previous one, then
  // reads back the newest texture. In these tests channel 0 holds the trail and channel 1 the raw
  // motion. A warm counter of 0 means the stabilised input is already warm.
  Picture Run(const InputTexture& now, const InputTexture& before, float sens = 0.6f, float decay = 0.92f,
              int stabilisedWarmCounter = 0) {
    Checked([&] {
      reveal_.Run({.newestStabilised = now.Name(),
                   .previousStabilised = before.Name(),
                   .width = kSize,
                   .height = kSize,
                   .motionSens = sens,
                   .decay = decay,
                   .stabilisedInputWarmCounter = stabilisedWarmCounter},
                  Quad());
    });
    return ReadTexture(reveal_.NewestTexture());
  }

  // Two runs after (re)making or restarting never count motion.
  void WarmUp() {
    const InputTexture still(Picture(kSize, kSize, Grey(0.0f)));
    Run(still, still);
    Run(still, still);
  }

  fx::RevealHistory reveal_;
};

// The four changes straddle the threshold by 0.004, so a small error in the threshold turns one of
// the expected 0 or 1 results around.
TEST_F(RevealHistoryTest, ATexelMovesWhenItsChangeReachesTheThreshold) {
  struct Case {
    float sens, threshold;
  };
  // The thresholds fall linearly with sensitivity, as 0.14 - 0.11 * sens. For example, 0.6 gives
  // 0.14 - 0.066 = 0.074.
  const Case cases[] = {{0.0f, 0.14f}, {0.6f, 0.074f}, {1.0f, 0.03f}};
  const InputTexture opaqueBlack(Picture(kSize, kSize, Grey(0.0f)));
  const InputTexture transparent(Picture(kSize, kSize, {0.0f, 0.0f, 0.0f, 0.0f}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sens);
    // Restarting and warming up before each sensitivity means earlier cases cannot leave a trail
    // or a warm state behind.
    reveal_.Restart();
    WarmUp();
    // Luma changes, and coverage changes that count at 0.8 of their size.
    struct Change {
      const InputTexture* before;
      Rgba now;
      float raw;
    };
    // A coverage change counts at 0.8 of its size. At sens 0.6, an alpha of 0.078 counts as
    // 0.0624, below 0.074. An alpha of 0.0965 counts as 0.0772, which reaches it.
    const Change changes[] = {
        {&opaqueBlack, Grey(c.threshold - 0.004f), 0.0f},
        {&opaqueBlack, Grey(c.threshold + 0.004f), 1.0f},
        {&transparent, {0.0f, 0.0f, 0.0f, c.threshold + 0.004f}, 0.0f},
        {&transparent, {0.0f, 0.0f, 0.0f, c.threshold / 0.8f + 0.004f}, 1.0f},
    };
    for (const Change& change : changes) {
      const InputTexture now(Picture(kSize, kSize, change.now));
      // An exact comparison is possible because the whole picture changes uniformly. Every
      // neighbour of the centre changed, so the raw value is exactly 0 or 1.
      EXPECT_EQ(Run(now, *change.before, c.sens).At(kSize / 2, kSize / 2)[1], change.raw)
          << "luma " << change.now[0] << ", alpha " << change.now[3];
    }
  }
}

TEST_F(RevealHistoryTest, OneChangedTexelIsMotionOnTheFieldGridButNotAReveal) {
  constexpr int kRows = 16;
  fx::MotionField motion;
  ASSERT_TRUE(motion.Compile());
  ASSERT_TRUE(motion.MakeTargets(kRows));
  Picture picture(480, kRows, Grey(0.0f));
  const InputTexture black(picture);
  picture.At(240, 8) = Grey(1.0f);
  const InputTexture oneTexel(picture);
  // The first two runs are motionless warm-up, so only the third run, with the single white texel,
  // can report motion.
  for (const InputTexture* input : {&black, &black, &oneTexel}) {
    fx::FrameContext frame = FrameFor(kRows, input->Name());
    frame.quad = &Quad();
    Checked([&] { motion.Run(frame, {0.6f, 0.92f}); });
  }
  // On the motion field grid, that lone texel alone counts as full motion.
  EXPECT_NEAR(ReadTexture(motion.NewestTexture()).At(240, 8)[1], 1.0f, 1e-3f);
  motion.ReleaseGL();

  // The 3 x 3 neighbourhood must mostly have changed: three changed points
  // lift the centre above 0, five reach 1.
  const std::vector<std::pair<int, int>> shapes[] = {
      {{0, 0}},
      {{-1, 0}, {0, 0}, {1, 0}},
      {{-1, 0}, {0, 0}, {1, 0}, {0, -1}, {0, 1}},
  };
  const InputTexture before(Picture(kSize, kSize, Grey(0.0f)));
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.size());
    Picture changed(kSize, kSize, Grey(0.0f));
    for (const auto& [dx, dy] : shape) changed.At(8 + dx, 8 + dy) = Grey(1.0f);
    reveal_.Restart();
    WarmUp();
    const Picture field = Run(InputTexture(changed), before);
    // Border texels are skipped, so every checked texel has a complete 3 x 3 neighbourhood inside
    // the picture.
    for (int y = 1; y < kSize - 1; ++y) {
      for (int x = 1; x < kSize - 1; ++x) {
        float n = 0.0f;
        for (int j = -1; j <= 1; ++j)
          for (int i = -1; i <= 1; ++i) n += changed.At(x + i, y + j)[0];
        // Here n is the number of changed texels in the 3 x 3 window. One gives smoothstep 0.
        // Three gives t = 0.2, so 0.104. Five reaches 1.
        ASSERT_NEAR(field.At(x, y)[1], Smoothstep(2.5f, 5.0f, n), kRgba8) << x << ", " << y;
      }
    }
  }
}

TEST_F(RevealHistoryTest, MotionCountsOnlyOnceThisPassAndTheStabilisedInputAreWarm) {
  const InputTexture black(Picture(kSize, kSize, Grey(0.0f)));
  const InputTexture white(Picture(kSize, kSize, Grey(1.0f)));
  const auto rawAfter = [&](int stabilisedWarmCounter) {
    return Run(white, black, 0.6f, 0.92f, stabilisedWarmCounter).At(4, 4)[1];
  };
  // The pass's own warm-up blocks the first two runs after making.
  EXPECT_EQ(rawAfter(0), 0.0f) << "first run after making";
  EXPECT_EQ(rawAfter(0), 0.0f) << "second run after making";
  // A stabilised warm counter of 2 or 1 still blocks motion. Only 0 lets it count.
  EXPECT_EQ(rawAfter(2), 0.0f) << "stabilised input just made";
  EXPECT_EQ(rawAfter(1), 0.0f) << "stabilised input one run old";
  EXPECT_EQ(rawAfter(0), 1.0f);

  reveal_.Restart();
  EXPECT_EQ(rawAfter(0), 0.0f) << "first run after a restart";
  EXPECT_EQ(rawAfter(0), 0.0f) << "second run after a restart";
  EXPECT_EQ(rawAfter(0), 1.0f);

  // Dropped with the stabilised input: nothing to bind until prepared again,
  // then an empty trail and a fresh warm-up.
  reveal_.DropTargets();
  // After DropTargets there is no texture to bind, so its name reads 0.
  EXPECT_EQ(reveal_.NewestTexture(), 0u);
  ASSERT_TRUE(reveal_.Prepare(kSize, kSize));
  // Preparing again starts from a cleared trail.
  EXPECT_EQ(ReadTexture(reveal_.NewestTexture()).At(4, 4)[0], 0.0f);
  EXPECT_EQ(rawAfter(0), 0.0f);
}

TEST_F(RevealHistoryTest, APairOfAnotherSizeIsMadeAgain) {
  const InputTexture black(Picture(kSize, kSize, Grey(0.0f)));
  const InputTexture white(Picture(kSize, kSize, Grey(1.0f)));
  WarmUp();
  ASSERT_EQ(Run(white, black).At(4, 4)[0], 1.0f);
  // Preparing at another size remakes the pair instead of keeping the old textures.
  ASSERT_TRUE(reveal_.Prepare(kSize * 2, kSize));
  const Picture remade = ReadTexture(reveal_.NewestTexture());
  EXPECT_EQ(remade.Width(), kSize * 2);
  EXPECT_EQ(remade.At(4, 4)[0], 0.0f) << "the old trail does not carry over";
  // A remade pair starts its two-run warm-up again.
  EXPECT_EQ(reveal_.WarmCounter(), 2);
}

TEST_F(RevealHistoryTest, TrailBlursTwoTexelsOutAndFades) {
  const float decay = fx::DecayFactor(0.92f, 1.0f / 30.0f);
  const InputTexture black(Picture(kSize, kSize, Grey(0.0f)));
  // The square covers x 5 to 9 and y 6 to 10, so its centre (7, 8) sits two texels inside every
  // edge.
  const InputTexture square(Picture::From(kSize, kSize, [](int x, int y) {
    return Grey(x >= 5 && x < 10 && y >= 6 && y < 11 ? 1.0f : 0.0f);
  }));
  WarmUp();
  Picture previous = Run(square, black, 0.6f, decay);
  ASSERT_EQ(previous.At(7, 8)[0], 1.0f);
  // Standing still: no raw motion, the trail alone goes on.
  for (int still = 0; still < 3; ++still) {
    const Picture field = Run(square, square, 0.6f, decay);
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        // The blur weighs the centre at 0.5 and the four texels two away at 0.125 each, which sums
        // to 1. Texels near the edges read clamped coordinates.
        const float blurred = 0.5f * previous.At(x, y)[0] +
                              0.125f * (previous.Clamped(x + 2, y)[0] + previous.Clamped(x - 2, y)[0] +
                                        previous.Clamped(x, y + 2)[0] + previous.Clamped(x, y - 2)[0]);
        // The expected fade per run is 0.8464, which is 0.92 squared.
        ASSERT_NEAR(field.At(x, y)[0], blurred * 0.8464f, kRgba8) << x << ", " << y;
        // Identical frames never produce raw motion.
        ASSERT_EQ(field.At(x, y)[1], 0.0f);
      }
    }
    previous = field;
  }
}

}  // namespace
