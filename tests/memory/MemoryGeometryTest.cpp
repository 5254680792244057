// The sizes and timing rules of the memory services, without GL. Expected
// sizes are worked out by hand from the rules: round, floor of 8, then one
// shrink factor for both sides (truncated) above the pixel cap.
#include "fx/memory/MemoryGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using fx::Size;

struct MemorySizeCase {
  int width, height;
  float scale;
  Size expected;
};

const MemorySizeCase kMemorySizes[] = {
    {64, 48, 0.5f, {32, 24}},
    {1920, 1080, 0.5f, {960, 540}},
    {10, 10, 0.5f, {8, 8}},              // 5 x 5 raised to the floor
    {1920, 1080, 1.0f, {1920, 1080}},    // exactly the cap stays
    {3840, 2160, 1.0f, {1920, 1080}},    // four times the cap: halved
    {3000, 2000, 1.0f, {1763, 1175}},    // factor 0.58788: 1763.6 x 1175.8
    {30000, 100, 1.0f, {24941, 83}},     // factor 0.83138
    {16, 4000, 0.5f, {8, 2000}},
};

TEST(MemoryGeometry, EchoAndStateSizesFollowTheViewportUpToAFullHdArea) {
  for (const MemorySizeCase& c : kMemorySizes) {
    const Size size = fx::MemorySize(c.width, c.height, c.scale);
    EXPECT_EQ(size, c.expected) << c.width << " x " << c.height << " at " << c.scale << " gave " << size.width
                                << " x " << size.height;
    EXPECT_LE(static_cast<double>(size.width) * size.height, 1920.0 * 1080.0);
  }
}

struct PreSizeCase {
  Size render;
  float unflooredHeight;
  float scale;
  int cap;
  Size fixed;
  Size expected;
};

const PreSizeCase kPreSizes[] = {
    {{1920, 1080}, 1080.0f, 0.5f, 1036800, {0, 0}, {1280, 720}},   // raised to 720 lines
    {{3840, 2160}, 2160.0f, 0.5f, 1036800, {0, 0}, {1357, 763}},   // 1920 x 1080 over the cap
    {{3840, 2160}, 2160.0f, 0.25f, 1036800, {0, 0}, {1280, 720}},  // 540 lines raised to 720
    {{800, 600}, 600.0f, 0.5f, 1036800, {0, 0}, {800, 600}},       // short renders at full size
    {{1280, 720}, 720.0f, 0.5f, 1036800, {0, 0}, {1280, 720}},     // 720 lines is not tall
    {{320, 240}, 240.0f, 2.0f, 1036800, {0, 0}, {640, 480}},       // scales above 1 are kept
    {{100, 16}, 10.0f, 0.5f, 1036800, {0, 0}, {100, 16}},          // judged before the floor of 16
    {{320, 240}, 240.0f, 1.0f, 100, {0, 0}, {73, 55}},             // cap never below 4096
    {{1920, 1080}, 1080.0f, 0.5f, 1036800, {7, 5}, {7, 5}},        // a fixed size wins
    {{800, 600}, 600.0f, 0.5f, 1036800, {0, 5}, {800, 600}},       // half a fixed size is none
};

TEST(MemoryGeometry, AColumnTableIsAsWideAsTheRenderAndAtLeastOneRowHigh) {
  EXPECT_EQ(fx::PreColumnsSize({1920, 1080}, 256), (Size{1920, 256}));
  EXPECT_EQ(fx::PreColumnsSize({16, 16}, 0), (Size{16, 1}));
}

TEST(MemoryGeometry, PrePassSizeKeepsEnoughLinesThenHonoursThePixelCap) {
  for (const PreSizeCase& c : kPreSizes) {
    const Size size = fx::PreSize(c.render, c.unflooredHeight, c.scale, c.cap, c.fixed);
    EXPECT_EQ(size, c.expected) << c.render.width << " x " << c.render.height << " at " << c.scale << " gave "
                                << size.width << " x " << size.height;
  }
}

TEST(MemoryGeometry, EchoRefillsWhenNewNeverCapturedAfterAJumpBackOrAPause) {
  struct Case {
    bool justMade;
    double last, now;
    bool refill;
  } const cases[] = {
      {true, 1.0, 1.04, true},     {false, -1.0, 0.0, true},  {false, 1.0, 0.9, true},
      {false, 1.0, 2.5001, true},  {false, 1.0, 2.5, false},  {false, 1.0, 1.04, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fx::EchoRefillDue(c.justMade, c.last, c.now), c.refill) << c.last << " -> " << c.now;
}

TEST(MemoryGeometry, EchoIntervalComesFromDelayWithAFloorElseFromTheConfiguration) {
  const float zero = 0.0f, long_ = 0.3f, tiny = 0.01f;
  EXPECT_FLOAT_EQ(fx::EchoInterval(nullptr, 0.1f), 0.1f);
  EXPECT_FLOAT_EQ(fx::EchoInterval(&zero, 0.1f), 0.02f);
  EXPECT_FLOAT_EQ(fx::EchoInterval(&tiny, 0.1f), 0.02f);
  EXPECT_FLOAT_EQ(fx::EchoInterval(&long_, 0.1f), 0.3f);
}

TEST(MemoryGeometry, EchoesAreBoundNewestFirstAndRepeatTheOldest) {
  struct Case {
    int writeIndex, frames;
    int slots[4];
  } const cases[] = {
      {0, 1, {0, 0, 0, 0}}, {2, 3, {1, 0, 2, 2}}, {0, 3, {2, 1, 0, 0}},
      {1, 4, {0, 3, 2, 1}}, {1, 2, {0, 1, 1, 1}},
  };
  for (const Case& c : cases)
    for (int echo = 0; echo < 4; ++echo)
      EXPECT_EQ(fx::EchoSlot(c.writeIndex, echo, c.frames), c.slots[echo])
          << "write index " << c.writeIndex << ", " << c.frames << " frames, echo " << echo;
}

TEST(MemoryGeometry, StateResetsAfterPausesAndJumpsBackAndOtherwiseStepsWithinLimits) {
  EXPECT_TRUE(fx::StateResetDue(true, 1.0, 1.02));
  EXPECT_TRUE(fx::StateResetDue(false, -1.0, 0.0));
  EXPECT_TRUE(fx::StateResetDue(false, 1.0, 0.99));
  EXPECT_TRUE(fx::StateResetDue(false, 1.0, 2.001));
  EXPECT_FALSE(fx::StateResetDue(false, 1.0, 2.0));
  EXPECT_FALSE(fx::StateResetDue(false, 1.0, 1.0));

  EXPECT_FLOAT_EQ(fx::StateStep(1.0, 1.04), 0.04f);
  EXPECT_FLOAT_EQ(fx::StateStep(1.0, 1.0), 1.0f / 240.0f);
  EXPECT_FLOAT_EQ(fx::StateStep(1.0, 1.001), 1.0f / 240.0f);
  EXPECT_FLOAT_EQ(fx::StateStep(1.0, 1.5), 1.0f / 15.0f);
}

}  // namespace
