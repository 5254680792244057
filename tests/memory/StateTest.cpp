// The state pass through the host: a feedback trail, several passes per
// frame each reading the last, the step it is given, resets after pauses and
// jumps back in time, and the clamp of its output.
#include "tests/memory/MemoryHostFixture.h"

#include <cmath>

namespace memorytest {
namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// Transparent, with an opaque white bar over columns [x0, x0 + 8).
Image Bar(int x0) {
  Image image(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = x0; x < x0 + 8; ++x) image.Set(x, y, {255, 255, 255, 255});
  return image;
}

const Image kGrey = kyvitest::SolidImage(kWidth, kHeight, {60, 60, 60, 255});

class StateTest : public MemoryHostTest {};

TEST_F(StateTest, AMovingBarLeavesATrailThatHalvesEveryFrame) {
  ProbeSession probe(HostGL(), kProbeTrail, kWidth, kHeight);
  probe.instance.SetParameter("Fade", 0.5f);
  probe.instance.SetParameter("Show", 1.0f);  // the main program shows the state
  Image output;
  for (int frame = 0; frame < 3; ++frame) output = Frame(probe.instance, Bar(8 * frame), frame / 60.0);

  const MemoryCapture state = probe.access.State();
  ASSERT_EQ(state.width, kWidth);
  ASSERT_EQ(state.height, kHeight);
  EXPECT_EQ(state.format, GL_RGBA16F);
  // Bar now over 16..23, one frame ago 8..15, two frames ago 0..7.
  const struct {
    int column;
    float state;
    int shown;
  } expected[] = {{20, 1.0f, 255}, {12, 0.5f, 128}, {4, 0.25f, 64}, {40, 0.0f, 0}};
  for (const auto& e : expected) {
    for (int channel = 0; channel < 4; ++channel)
      EXPECT_FLOAT_EQ(state.At(e.column, 24)[channel], e.state) << "column " << e.column;
    EXPECT_NEAR(output.At(e.column, 24)[0], e.shown, 1) << "column " << e.column;
    EXPECT_NEAR(output.At(e.column, 24)[3], e.shown, 1) << "column " << e.column;
  }
}

TEST_F(StateTest, EveryPassOfAFrameReadsThePassBeforeIt) {
  const struct {
    const char* probe;
    int passes;
  } cases[] = {{kProbeTrail, 1}, {kProbeTrail3, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.passes);
    ProbeSession probe(HostGL(), c.probe, kWidth, kHeight);
    probe.instance.SetParameter("Mode", 1.0f);  // counter: r + 1, stateDt, stateIter, a + 0.5
    for (int frame = 0; frame < 3; ++frame) {
      Frame(probe.instance, kGrey, 0.04 * frame);
      const MemoryCapture state = probe.access.State();
      ASSERT_FALSE(state.Empty());
      const float dt = frame == 0 ? 1.0f / 60.0f : 0.04f;
      const auto texel = state.At(10, 30);
      EXPECT_EQ(texel[0], static_cast<float>(c.passes * (frame + 1))) << "frame " << frame;
      EXPECT_NEAR(texel[1], dt, HalfStep(dt)) << "frame " << frame;
      EXPECT_EQ(texel[2], static_cast<float>(c.passes - 1)) << "frame " << frame;
      EXPECT_EQ(texel[3], 0.5f * static_cast<float>(c.passes * (frame + 1))) << "frame " << frame;
      EXPECT_FLOAT_EQ(probe.access.StateDt(), dt) << "frame " << frame;
      EXPECT_FLOAT_EQ(probe.access.StateTexel()[0], 1.0f / kWidth);
      EXPECT_FLOAT_EQ(probe.access.StateTexel()[1], 1.0f / kHeight);
    }
  }
}

TEST_F(StateTest, PausesOverASecondAndJumpsBackClearTheStateAndStepASixtieth) {
  const struct {
    double gap;
    bool reset;
    float dt;
  } cases[] = {{2.0, true, 1.0f / 60.0f},
               {-0.5, true, 1.0f / 60.0f},
               {0.99, false, 1.0f / 15.0f},
               {0.3, false, 1.0f / 15.0f},
               {0.001, false, 1.0f / 240.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gap);
    ProbeSession probe(HostGL(), kProbeTrail3, kWidth, kHeight);
    probe.instance.SetParameter("Mode", 1.0f);
    for (int frame = 0; frame < 3; ++frame) Frame(probe.instance, kGrey, 10.0 + 0.04 * frame);
    Frame(probe.instance, kGrey, 10.08 + c.gap);
    const auto texel = probe.access.State().At(33, 7);
    EXPECT_EQ(texel[0], c.reset ? 3.0f : 12.0f);
    EXPECT_NEAR(texel[1], c.dt, HalfStep(c.dt));
    EXPECT_FLOAT_EQ(probe.access.StateDt(), c.dt);
  }
}

TEST_F(StateTest, StateOfALargeViewportIsCappedAtAFullHdArea) {
  // 2560 x 1440 is 16/9 of the cap: both sides shrink by 3/4.
  ProbeSession probe(HostGL(), kProbeTrail, 2560, 1440);
  Frame(probe.instance, kyvitest::SolidImage(2560, 1440, {60, 60, 60, 255}), 0.0);
  const MemoryCapture state = probe.access.State();
  EXPECT_NEAR(state.width, 1920, 1);
  EXPECT_NEAR(state.height, 1080, 1);
  EXPECT_LE(state.width * state.height, 1920 * 1080);
  EXPECT_FLOAT_EQ(probe.access.StateTexel()[0], 1.0f / static_cast<float>(state.width));
}

TEST_F(StateTest, StateOutputIsClampedToZeroAnd65000) {
  ProbeSession probe(HostGL(), kProbeTrail, kWidth, kHeight);
  probe.instance.SetParameter("Mode", 2.0f);  // writes (-1e6, 1e6, 0.25, 7e4)
  Frame(probe.instance, kGrey, 0.0);
  const auto texel = probe.access.State().At(0, 0);
  EXPECT_EQ(texel[0], 0.0f);
  EXPECT_EQ(texel[1], AsHalf(65000.0f));
  EXPECT_EQ(texel[2], 0.25f);
  EXPECT_EQ(texel[3], AsHalf(65000.0f));
}

TEST_F(StateTest, StatePassSeesTheViewportSizeItsTexelAndThePrePass) {
  // Mode 3: the state writes (resolution, stateTexel x 1000), at half scale
  // too: the state follows the host viewport, not the render size.
  {
    ProbeSession probe(HostGL(), kProbeTrail, kWidth, kHeight);
    probe.instance.SetParameter("Mode", 3.0f);
    probe.instance.SetParameter("Render_Scale", 3.0f);  // 50 %
    Frame(probe.instance, kGrey, 0.0);
    const auto texel = probe.access.State().At(5, 5);
    EXPECT_EQ(texel[0], 64.0f);
    EXPECT_EQ(texel[1], 48.0f);
    EXPECT_NEAR(texel[2], 1000.0f / 64.0f, HalfStep(1000.0f / 64.0f));
    EXPECT_NEAR(texel[3], 1000.0f / 48.0f, HalfStep(1000.0f / 48.0f));
  }
  // Mode 4: the state copies the pre-pass cell under it, a 7 x 5 grid whose
  // cells hold their own centre, and the pre texel.
  ProbeSession probe(HostGL(), kProbeAll, kWidth, kHeight);
  probe.instance.SetParameter("Mode", 4.0f);
  Frame(probe.instance, kGrey, 0.0);
  const MemoryCapture state = probe.access.State();
  for (const int x : {0, 9, 10, 31, 63})
    for (const int y : {0, 9, 10, 47}) {
      const float cellX = std::floor((static_cast<float>(x) + 0.5f) / kWidth * 7.0f);
      const float cellY = std::floor((static_cast<float>(y) + 0.5f) / kHeight * 5.0f);
      const auto texel = state.At(x, y);
      EXPECT_NEAR(texel[0], (cellX + 0.5f) / 7.0f, HalfStep((cellX + 0.5f) / 7.0f)) << x << ", " << y;
      EXPECT_NEAR(texel[1], (cellY + 0.5f) / 5.0f, HalfStep((cellY + 0.5f) / 5.0f)) << x << ", " << y;
      EXPECT_NEAR(texel[2], 1000.0f / 7.0f, HalfStep(1000.0f / 7.0f));
      EXPECT_EQ(texel[3], 200.0f);
    }
}

}  // namespace
}  // namespace memorytest
