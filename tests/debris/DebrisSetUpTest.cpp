// Debris set-up: when it refuses, the build-failed latch, the textures made
// and cleared once and kept across resizes, and the debris clock and counter.
#include "tests/debris/DebrisFixture.h"

#include <cmath>

namespace {

using namespace debristest;

using DebrisSetUp = DebrisTest;

// A zero or negative width or height is refused before any state texture is made.
TEST_F(DebrisSetUp, RefusesSizesThatAreNotPositiveAndMakesNothing) {
  for (const fx::Size size : {fx::Size{0, 36}, fx::Size{64, 0}, fx::Size{-4, 36}}) {
    EXPECT_FALSE(debris_.SetUp(size));
    EXPECT_FALSE(debris_.HasStateTextures());
  }
}

TEST_F(DebrisSetUp, AFailedBuildKeepsDebrisOffUntilReleased) {
  // Makes the next program build fail, which sets the latch and leaves no simulation program.
  debris_.BreakProgramsForTest();
  EXPECT_FALSE(debris_.SetUp({kWidth, kHeight}));
  EXPECT_TRUE(debris_.BuildFailed());
  EXPECT_EQ(debris_.SimulationProgram(), 0u);
  // The programs would build now; the latch holds anyway.
  EXPECT_FALSE(debris_.SetUp({kWidth, kHeight}));
  // Only Release clears the latch; after it, set-up succeeds without a GL error.
  debris_.Release();
  EXPECT_FALSE(debris_.BuildFailed());
  EXPECT_TRUE(debris_.SetUp({kWidth, kHeight}));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DebrisSetUp, StartsWithAllSlotsFreeAndATransparentAtlas) {
  ASSERT_TRUE(debris_.SetUp({kWidth, kHeight}));
  // Four state textures, each a single row of 96 zeroed texels, one per piece.
  for (int k = 0; k < 4; ++k) {
    const Picture state = fieldtest::ReadTexture(debris_.StateTexture(k));
    ASSERT_EQ(state.Width(), 96);
    ASSERT_EQ(state.Height(), 1);
    for (int i = 0; i < 96; ++i)
      for (float v : state.At(i, 0)) EXPECT_EQ(v, 0.0f) << k << " " << i;
  }
  const Picture atlas = fieldtest::ReadTexture(debris_.AtlasTexture());
  ASSERT_EQ(atlas.Width(), 384);
  ASSERT_EQ(atlas.Height(), 256);
  // Samples every seventh row and fifth column of the 384 x 256 atlas for zero alpha.
  for (int y = 0; y < 256; y += 7)
    for (int x = 0; x < 384; x += 5) EXPECT_EQ(atlas.At(x, y)[3], 0.0f);
}

TEST_F(DebrisSetUp, PiecesSurviveAResizeAndTheStoredSizeFollowsIt) {
  ASSERT_TRUE(debris_.SetUp({kWidth, kHeight}));
  std::array<Piece, 96> pieces{};
  // Only piece 17 is written, and only x, life and z are checked after the resize.
  pieces[17] = {.x = 0.25f, .y = 0.75f, .vx = 0.1f, .life = 0.5f, .size = 0.02f, .z = 0.3f};
  WritePieces(pieces);
  // A second SetUp at another size resizes the target but keeps the state textures and their
  // contents.
  ASSERT_TRUE(debris_.SetUp({100, 40}));
  EXPECT_EQ(debris_.StoredSize(), (fx::Size{100, 40}));
  EXPECT_EQ(debris_.Target().Width(), 100u);
  const auto read = ReadPieces();
  EXPECT_EQ(read[17].x, 0.25f);
  EXPECT_EQ(read[17].life, 0.5f);
  EXPECT_EQ(read[17].z, 0.3f);
}

TEST_F(DebrisSetUp, TheClockAndCounterAdvanceOnlyOnDebrisFramesAndTheClockWrapsAt4096) {
  frame_.frameStep = 0.05f;
  // Without a successful set-up this frame nothing runs.
  RunFrame();
  EXPECT_EQ(debris_.FrameCounter(), 0u);
  EXPECT_EQ(debris_.Clock(), 0.0f);

  PrepareWith(Uniform(kWidth, kHeight, {0, 0, 0, 0}));
  RunFrame();
  EXPECT_EQ(debris_.FrameCounter(), 1u);
  EXPECT_FLOAT_EQ(debris_.Clock(), 0.05f);
  RunFrame();  // one set-up, one frame
  EXPECT_EQ(debris_.FrameCounter(), 1u);

  // 4095.98 plus the 0.05 step is 4096.03, which wraps to about 0.03.
  debris_.SetClockForTest(4095.98f);
  PrepareWith(Uniform(kWidth, kHeight, {0, 0, 0, 0}));
  RunFrame();
  EXPECT_NEAR(debris_.Clock(), 0.03f, 1e-3f);
  EXPECT_EQ(debris_.FrameCounter(), 2u);
}

}  // namespace
