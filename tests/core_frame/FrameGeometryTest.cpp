// The sizes and factors a frame runs with, worked out by hand.
#include "fx/gpu/FrameGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(RenderScale, AutoCapsTheRenderAtA4kArea) {
  struct Case {
    int width, height;
    float scale;
    fx::Size size;
  } cases[] = {
      {1920, 1080, 1.0f, {1920, 1080}},
      {3840, 2160, 1.0f, {3840, 2160}},
      {4096, 2304, 1.0f, {4096, 2304}},  // f = 0.9375 is not below 0.92
      {7680, 4320, 0.5f, {3840, 2160}},
      {1, 1, 1.0f, {16, 16}},
      {0, 0, 1.0f, {16, 16}},
  };
  for (const Case& c : cases) {
    const float scale = fx::RenderScale(0, c.width, c.height);
    EXPECT_FLOAT_EQ(scale, c.scale) << c.width << "x" << c.height;
    EXPECT_EQ(fx::RenderSize(c.width, c.height, scale), c.size) << c.width << "x" << c.height;
  }
  EXPECT_TRUE(fx::IsScaled(fx::RenderScale(0, 7680, 4320)));
  EXPECT_FALSE(fx::IsScaled(fx::RenderScale(0, 4096, 2304)));
}

TEST(RenderScale, FixedChoices) {
  EXPECT_EQ(fx::RenderScale(1, 7680, 4320), 1.0f);
  EXPECT_EQ(fx::RenderScale(2, 100, 100), 0.75f);
  EXPECT_EQ(fx::RenderScale(3, 100, 100), 0.5f);
  EXPECT_EQ(fx::RenderSize(101, 20, 0.5f), (fx::Size{51, 16}));  // half away from zero, 16 minimum
}

TEST(FieldGrid, RowsFollowTheSetUpAspect) {
  EXPECT_EQ(fx::FieldGridRows(1920, 1080), 270);
  EXPECT_EQ(fx::FieldGridRows(1080, 1920), 853);
  EXPECT_EQ(fx::FieldGridRows(4000, 100), 16);
  EXPECT_EQ(fx::FieldGridRows(0, 0), 480);
}

// Layers taller than 1:2 stop at twice the columns; the texel is then taller
// than it is wide on the picture.
TEST(FieldGrid, RowsStopAtTwiceTheColumnsOnTallLayers) {
  EXPECT_EQ(fx::FieldGridRows(540, 1080), 960);  // exactly 1:2
  EXPECT_EQ(fx::FieldGridRows(539, 1080), 960);  // 961.8 before the cap
  EXPECT_EQ(fx::FieldGridRows(16, 1080), 960);   // an LED strip: 32400 before the cap
  EXPECT_EQ(fx::FieldGridRows(8, 4000), 960);
  EXPECT_EQ(fx::FieldGridRows(1, 0xFFFFFFFFu), 960);
}

TEST(FieldGrid, TexelsAreSquareOnThePictureUntilTheRowsRunOut) {
  EXPECT_EQ(fx::FieldTexelAspect(1920, 1080), 1.0f);
  EXPECT_EQ(fx::FieldTexelAspect(640, 360), 1.0f);
  EXPECT_EQ(fx::FieldTexelAspect(1080, 1920), 1920.0f * 480.0f / (1080.0f * 853.0f));  // rows rounded
  EXPECT_EQ(fx::FieldTexelAspect(540, 1080), 1.0f);      // 960 rows exactly
  EXPECT_EQ(fx::FieldTexelAspect(270, 1080), 2.0f);      // 1920 rows wanted, 960 given
  EXPECT_EQ(fx::FieldTexelAspect(1920, 16), 0.25f);      // 4 rows wanted, 16 given
  EXPECT_EQ(fx::FieldTexelAspect(0, 1080), 1.0f);
}

TEST(FrameStep, IsClampedAndStillWhenTimeDoesNotAdvance) {
  constexpr float kStill = 1.0f / 60.0f;
  EXPECT_FLOAT_EQ(fx::FrameStep(-1.0, 5.0), kStill);          // no previous frame
  EXPECT_FLOAT_EQ(fx::FrameStep(5.0, 5.0), kStill);           // same host time
  EXPECT_FLOAT_EQ(fx::FrameStep(6.0, 5.0), kStill);           // time going back
  EXPECT_FLOAT_EQ(fx::FrameStep(5.0, 6.0), 1.0f / 15.0f);     // a one-second gap
  EXPECT_FLOAT_EQ(fx::FrameStep(5.0, 5.001), 1.0f / 240.0f);  // 1 ms
  EXPECT_FLOAT_EQ(fx::FrameStep(5.0, 5.0 + 1.0 / 30.0), 1.0f / 30.0f);
  EXPECT_FLOAT_EQ(fx::FrameStep(5.0, NAN), kStill);
}

TEST(FrameFactors, KeepAndDecayAreFrameRateIndependent) {
  EXPECT_NEAR(fx::KeepFactor(0.8f, 1.0f / 60.0f), 0.72f, 1e-6f);
  EXPECT_NEAR(fx::KeepFactor(0.8f, 1.0f / 30.0f), 0.72f * 0.72f, 1e-6f);
  EXPECT_NEAR(fx::KeepFactor(1.0f, 1.0f / 60.0f), 0.9f, 1e-6f);
  EXPECT_EQ(fx::KeepFactor(0.0f, 1.0f / 60.0f), 0.0f);
  EXPECT_NEAR(fx::DecayFactor(0.92f, 1.0f / 60.0f), 0.92f, 1e-6f);
  EXPECT_NEAR(fx::DecayFactor(0.92f, 1.0f / 30.0f), 0.92f * 0.92f, 1e-6f);
  EXPECT_NEAR(fx::DecayFactor(2.0f, 1.0f / 60.0f), 0.999f, 1e-6f);
}

TEST(BigOutput, StartsAboveFourMillionRenderPixels) {
  EXPECT_FALSE(fx::IsBigOutput(true, {2000, 2000}));
  EXPECT_TRUE(fx::IsBigOutput(true, {2001, 2000}));
  EXPECT_FALSE(fx::IsBigOutput(false, {4000, 4000}));
}

}  // namespace
