// The "Material" option and its table: which row a value names, and that the
// row's constants, scaled by "Collide" and "Ground", reach both programs.
#include "tests/debris/DebrisFixture.h"
#include "fx/debris/Materials.h"

#include <cmath>
#include <limits>
#include <string>

namespace {

using namespace debristest;

struct RowCase {
  float value;
  int autoMaterial;
  int row;  // -1: no debris
};

constexpr RowCase kRowCases[] = {
    {0.0f, 6, -1},   {0.49f, 6, -1},  // "None"
    {1.0f, 6, 6},    {1.0f, 0, 0},    {1.4f, 3, 3},  // "Auto" is the effect's own row
    {2.0f, 6, 0},    {10.0f, 6, 8},   {11.0f, 6, 9},  // "Fragment", "Sand Dust", "Digital"
    {1.5f, 6, 0},    {2.5f, 6, 1},    // halves round away from zero
    {40.0f, 6, 9},   {-7.0f, 6, 0},   // rows clamped to the table
};

TEST(DebrisMaterials, AnOptionValueNamesTheRowOfItsNearestIndex) {
  for (const RowCase& c : kRowCases)
    EXPECT_EQ(fx::ResolveMaterialRow(c.value, c.autoMaterial), c.row) << c.value << " auto " << c.autoMaterial;
  EXPECT_EQ(fx::ResolveMaterialRow(std::numeric_limits<float>::quiet_NaN(), 6), -1);
  EXPECT_EQ(fx::ResolveMaterialRow(std::numeric_limits<float>::infinity(), 6), -1);
}

TEST(DebrisMaterials, DebrisIsWantedOnlyWithAMaterialAndAnAmountAboveOneThousandth) {
  EXPECT_TRUE(fx::DebrisWanted(2.0f, 0.0011f));
  EXPECT_FALSE(fx::DebrisWanted(2.0f, 0.001f));
  EXPECT_FALSE(fx::DebrisWanted(0.0f, 1.0f));
  EXPECT_FALSE(fx::DebrisWanted(2.0f, std::numeric_limits<float>::quiet_NaN()));
}

// The table as published, one line per constant across the ten materials
// (Fragment .. Digital), the other way round from the code's rows.
struct Column {
  const char* name;
  bool simulation;  // else render
  float values[10];
};

constexpr Column kColumns[] = {
    {"mG", true, {0.03f, 4.9f, 4.9f, 4.9f, 4.9f, -0.9f, 0, 2.2f, 4.9f, 3}},
    {"mTau", true, {0.3f, 2.5f, 0.09f, 1.5f, 0.9f, 0.45f, 0.35f, 0.7f, 0.22f, 0.6f}},
    {"mInherit", true, {2, 1.2f, 1.4f, 1.3f, 0.9f, 0.8f, 0.7f, 1.6f, 1.1f, 1}},
    {"mPop", true, {0.13f, 0.35f, 0.2f, 0.45f, 0.15f, 0.1f, 0.08f, 0.3f, 0.15f, 0.12f}},
    {"mSpin", true, {3.5f, 6, 1.5f, 0, 0, 0.8f, 0, 0, 0, 0}},
    {"mFlutA", false, {0, 0, 0.28f, 0, 0, 0, 0, 0, 0, 0}},
    {"mFlutW", false, {0, 0, 5, 0, 0, 0, 0, 0, 0, 0}},
    {"mStretch", false, {0, 0, 0, 0.12f, 0.25f, 0, 0, 0.35f, 0.05f, 0}},
    {"mExpand", false, {0, 0, 0, 0, 0, 2.2f, 0, 0, 0, 0}},
    {"mTwinkle", false, {0, 0, 0, 0, 0, 0, 1, 0.3f, 0, 0}},
    {"mAdditive", false, {0, 0, 0, 0, 0, 0.5f, 1, 1, 0, 0}},
    {"mLife", true, {1.8f, 2.2f, 3, 1.4f, 1.6f, 2, 1, 0.9f, 1.6f, 1.2f}},
    {"mLife", false, {1.8f, 2.2f, 3, 1.4f, 1.6f, 2, 1, 0.9f, 1.6f, 1.2f}},
    {"mSizeMin", true, {0.012f, 0.012f, 0.016f, 0.004f, 0.008f, 0.02f, 0.006f, 0.004f, 0.003f, 0.008f}},
    {"mSizeMax", true, {0.034f, 0.03f, 0.032f, 0.012f, 0.022f, 0.045f, 0.016f, 0.01f, 0.007f, 0.02f}},
    {"mSpawn", true, {1, 1, 1, 2.2f, 1, 1.2f, 1.6f, 2, 3, 1.2f}},
    {"mDrip", true, {0, 0, 0, 1, 1, 0, 0, 0, 0, 0}},
    {"mQuant", false, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
    {"mTurb", true, {0, 0, 0, 0, 0, 0.25f, 0.05f, 0, 0.02f, 0}},
    {"mSizeBy", true, {0.3f, 1, 0.5f, -1, -0.5f, 1, 0, -0.3f, 0, 0.5f}},
    {"mRest", true, {0.25f, 0.45f, 0.1f, 0.05f, 0, 0, 0, 0.5f, 0.2f, 0.3f}},
    {"mFric", true, {0.4f, 0.3f, 0.6f, 0.25f, 0.9f, 0.05f, 0, 0.2f, 0.5f, 0.3f}},
};
constexpr int kShapes[10] = {0, 1, 2, 3, 3, 4, 5, 6, 7, 8};
constexpr float kCollide[10] = {1, 1, 1, 1, 1, 1, 0, 1, 1, 1};

float UniformValue(GLuint program, const char* name) {
  const GLint location = glGetUniformLocation(program, name);
  EXPECT_GE(location, 0) << name;
  float value = std::numeric_limits<float>::quiet_NaN();
  glGetUniformfv(program, location, &value);
  return value;
}

using DebrisMaterialUniforms = DebrisTest;

TEST_F(DebrisMaterialUniforms, EveryRowsConstantsReachTheSimulationAndRenderPrograms) {
  for (int row = 0; row < 10; ++row) {
    SetRow(row);
    frame_.params.collide = 1.0f;
    frame_.params.ground = 1.0f;
    PrepareWith(Uniform(kWidth, kHeight, {0, 0, 0, 0}));
    RunFrame();
    for (const Column& column : kColumns) {
      if (column.simulation) {
        EXPECT_FLOAT_EQ(UniformValue(debris_.SimulationProgram(), column.name), column.values[row])
            << column.name << " row " << row;
        continue;
      }
      // The picture's constants go to the render and to the pass that bounds
      // each piece's extent; each program holds only what its shape reads
      // (the glowing share only gas), so every one must reach at least one.
      int holders = 0;
      for (const GLuint program : {debris_.RenderProgram(), debris_.BoundsProgram()}) {
        if (glGetUniformLocation(program, column.name) < 0) continue;
        ++holders;
        EXPECT_FLOAT_EQ(UniformValue(program, column.name), column.values[row]) << column.name << " row " << row;
      }
      const bool unused = std::string(column.name) == "mAdditive" && kShapes[row] != 4;
      EXPECT_EQ(holders > 0, !unused) << column.name << " row " << row;
    }
    EXPECT_FLOAT_EQ(UniformValue(debris_.SimulationProgram(), "mCollide"), kCollide[row]) << row;
    // Shapes that never light like an object do not read it.
    const GLint shapeAt = glGetUniformLocation(debris_.RenderProgram(), "mShape");
    if (shapeAt >= 0) {
      GLint shape = -1;
      glGetUniformiv(debris_.RenderProgram(), shapeAt, &shape);
      EXPECT_EQ(shape, kShapes[row]) << row;
    }
  }
}

struct ScaleCase {
  int row;
  float collide;
  float ground;
  float mCollide;
  float mFloor;
};

TEST_F(DebrisMaterialUniforms, CollideScalesTheRowsCollisionAndGroundIsTheFloorSwitchUnscaled) {
  constexpr ScaleCase cases[] = {
      {1, 0.5f, 1.0f, 0.5f, 1.0f},  // Solid at half collision
      {1, 1.0f, 0.4f, 1.0f, 0.4f},  // no floor
      {1, 1.0f, 0.6f, 1.0f, 0.6f},  // floor
      {6, 1.0f, 1.0f, 0.0f, 1.0f},  // Light never collides, whatever Collide says
  };
  for (const ScaleCase& c : cases) {
    SetRow(c.row);
    frame_.params.collide = c.collide;
    frame_.params.ground = c.ground;
    PrepareWith(Uniform(kWidth, kHeight, {0, 0, 0, 0}));
    RunFrame();
    EXPECT_FLOAT_EQ(UniformValue(debris_.SimulationProgram(), "mCollide"), c.mCollide);
    EXPECT_FLOAT_EQ(UniformValue(debris_.SimulationProgram(), "mFloor"), c.mFloor);
  }
}

}  // namespace

namespace {

using namespace debristest;

// The frame's own path: Configure as FXBase calls it, then Prepare and Run
// with a frame context.
TEST_F(DebrisMaterialUniforms, TheFrameTakesAutoFromTheEffectAndCollideAndGroundFromItsParameters) {
  debris_.Configure({1});  // "Auto" is Solid here

  fx::FrameContext ctx;
  ctx.params.collide = 0.5f;
  ctx.params.ground = 0.4f;
  ctx.hostFramebuffer = output_->Framebuffer();
  ctx.hostViewport = {0, 0, kWidth, kHeight};
  ctx.renderSize = {kWidth, kHeight};
  ctx.physField = frame_.physField;
  ctx.maskField = frame_.maskField;
  ctx.params.material = 1.0f;
  ctx.params.debris = 0.5f;
  ctx.quad = &Quad();
  const fx::RenderTarget* target = debris_.Prepare(ctx);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->Width(), static_cast<GLuint>(kWidth));
  {
    fx::ScopedFramebufferBinding host(output_->Framebuffer());
    Checked([&] { debris_.Run(ctx); });
  }
  EXPECT_FLOAT_EQ(UniformValue(debris_.SimulationProgram(), "mG"), 4.9f);
  EXPECT_FLOAT_EQ(UniformValue(debris_.SimulationProgram(), "mTau"), 2.5f);
  EXPECT_FLOAT_EQ(UniformValue(debris_.SimulationProgram(), "mCollide"), 0.5f);
  EXPECT_FLOAT_EQ(UniformValue(debris_.SimulationProgram(), "mFloor"), 0.4f);
  EXPECT_FLOAT_EQ(UniformValue(debris_.SimulationProgram(), "amount"), 0.5f);

  // "None", or an amount of 0.001, answers no target.
  ctx.params.material = 0.0f;
  EXPECT_EQ(debris_.Prepare(ctx), nullptr);
  ctx.params.material = 3.0f;
  ctx.params.debris = 0.001f;
  EXPECT_EQ(debris_.Prepare(ctx), nullptr);
}

}  // namespace
