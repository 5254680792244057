// The debris simulation: spawning and its rejection rules, the four state
// textures describing one state, drips, inherited velocity, leaving the
// frame, the frame sides and the floor.
#include "tests/debris/DebrisFixture.h"

#include <cmath>

namespace {

using namespace debristest;

// Material rows used here; SetRow stores each one as row + 2.
constexpr int kFragment = 0, kWater = 3, kLight = 6, kSandDust = 8;
constexpr float kStep = 1.0f / 60.0f;

// A body edge everywhere (large blur 0.5) moving at the given velocity, under
// an opaque effect: every candidate point is acceptable.
class DebrisSimulation : public DebrisTest {
 protected:
  // The physics field moves at (vx, vy), the mask has large blur 0.5 everywhere, and the effect's
  // colour is premultiplied by effectAlpha.
  void MovingEdgeEverywhere(float vx, float vy, float effectAlpha = 1.0f) {
    SetFields(Uniform(kFieldWidth, kFieldHeight, {vx, vy, 0, 0}),
              Uniform(kFieldWidth, kFieldHeight, {0.0f, 0.5f, 0.5f, 0.5f}));
    effect_ = Uniform(kWidth, kHeight, {0.3f * effectAlpha, 0.2f * effectAlpha, 0.1f * effectAlpha, effectAlpha});
  }
  void Frame() {
    // Prepares again before every frame, because one set-up allows only one debris frame.
    PrepareWith(effect_);
    RunFrame();
  }
  Picture effect_ = Uniform(kWidth, kHeight, {0.3f, 0.2f, 0.1f, 1.0f});
};

TEST_F(DebrisSimulation, SandDustAtFullAmountSpawnsInEachFreeSlotWithProbability095AtTheFirstCandidate) {
  MovingEdgeEverywhere(1.0f, 0.0f);
  SetRow(kSandDust);
  frame_.params.debris = 1.0f;
  Frame();
  const auto pieces = ReadPieces();
  // This is the first debris frame, so the seed is SeedOf(1) = 1.61803.
  const float seed = SeedOf(1);
  int expected = 0, spawned = 0, atFirstCandidate = 0;
  for (int i = 0; i < 96; ++i) {
    const float fi = static_cast<float>(i);
    // A free slot tries to spawn when its hash with the seed is below 0.95; at least 85 of the 96
    // slots are expected to try.
    const bool tries = H21(fi, seed) < 0.95f;
    expected += tries;
    const Piece& p = pieces[static_cast<std::size_t>(i)];
    if (p.spawned != 1.0f) continue;
    ++spawned;
    // Candidate 0 is accepted: the piece is born there.
    const float qx = H21(1.37f * fi, 1.1f * seed), qy = H21(fi, 1.7f * seed + 3.0f);
    // Within 2e-3 on each axis counts as born at candidate 0; up to two spawned pieces may lie
    // elsewhere.
    atFirstCandidate += std::fabs(p.x - qx) < 2e-3f && std::fabs(p.y - qy) < 2e-3f;
  }
  EXPECT_GE(expected, 85);
  EXPECT_NEAR(spawned, expected, 1);
  EXPECT_GE(atFirstCandidate, spawned - 2);
}

struct RejectCase {
  const char* what;
  float effectAlpha;
  float largeBlur;
  float motion;  // < 0: no motion field
  bool spawns;
};

TEST_F(DebrisSimulation, CandidatesNeedAnOpaqueEffectASilhouetteAndMotion) {
  // The thresholds lie between the cases: effect alpha above 0.55, large blur below 0.9, and a
  // motion value between 0.25 and 0.35. A negative motion means no motion field at all.
  constexpr RejectCase cases[] = {
      {"everything in place", 1.0f, 0.5f, -1.0f, true},
      {"effect not opaque enough", 0.55f, 0.5f, -1.0f, false},
      {"far from the silhouette", 1.0f, 0.9f, -1.0f, false},
      {"motion field still", 1.0f, 0.5f, 0.25f, false},
      {"motion field moving", 1.0f, 0.5f, 0.35f, true},
  };
  for (const RejectCase& c : cases) {
    // Released for each case so the state starts empty.
    debris_.Release();
    MovingEdgeEverywhere(1.0f, 0.0f, c.effectAlpha);
    SetFields(Uniform(kFieldWidth, kFieldHeight, {1.0f, 0.0f, 0, 0}),
              Uniform(kFieldWidth, kFieldHeight, {0.0f, 0.5f, c.largeBlur, 0.5f}));
    fieldtest::InputTexture motion(Uniform(kFieldWidth, kFieldHeight, {c.motion, 0, 0, 0}), GL_RGBA16F);
    frame_.motionField = c.motion < 0.0f ? 0u : motion.Name();
    SetRow(kFragment);
    frame_.params.debris = 1.0f;
    Frame();
    int spawned = 0;
    for (const Piece& p : ReadPieces()) spawned += p.life > 0.0f;
    EXPECT_EQ(spawned > 0, c.spawns) << c.what << ": " << spawned;
    // Cleared because motion is destroyed at the end of this iteration, and the frame holds only
    // its name.
    frame_.motionField = 0;
  }
}

TEST_F(DebrisSimulation, TheFourStateTexturesDescribeTheSamePiecesAfterEveryFrame) {
  MovingEdgeEverywhere(0.6f, 0.3f);
  SetRow(kFragment);
  frame_.params.debris = 0.5f;
  // 0.023 is the middle of the 0.012 to 0.034 size range; live pieces stay within three times it.
  const float sMid = (0.012f + 0.034f) / 2.0f;
  int births = 0;
  for (int n = 0; n < 12; ++n) {
    Frame();
    for (const Piece& p : ReadPieces()) {
      if (p.spawned == 1.0f) {
        ++births;
        // Every texture shows the birth: full life, at the body, flat, unturned.
        EXPECT_EQ(p.life, 1.0f);
        EXPECT_EQ(p.z, 0.0f);
        EXPECT_EQ(p.angle, 0.0f);
        EXPECT_EQ(p.tilt, 0.0f);
        EXPECT_GE(p.x, 0.0f);
        EXPECT_LE(p.x, 1.0f);
        EXPECT_GE(p.size, 0.4f * 0.012f - 1e-6f);
        EXPECT_LE(p.size, 2.0f * 0.034f + 1e-6f);
        EXPECT_GE(p.lifeScale, 0.6f - 1e-5f);
        EXPECT_LE(p.lifeScale, 1.4f + 1e-5f);
        EXPECT_GE(p.gravity, 0.02f - 1e-6f);  // Fragment drifts
        EXPECT_LE(p.gravity, 0.14f + 1e-6f);
      }
      if (p.life > 0.0f) {
        // A live piece has been born in all four textures.
        EXPECT_GT(p.size, 0.0f);
        EXPECT_GE(p.lifeScale, 0.6f - 1e-5f);
        EXPECT_LT(p.life, 1.0f + 1e-6f);
        EXPECT_LE(std::fabs(p.size / sMid), 3.0f);
      } else {
        EXPECT_EQ(p.life, 0.0f);  // stored as max(life, 0)
      }
    }
  }
  EXPECT_GT(births, 20);
}

struct StillCase {
  int row;
  bool downwardEdges;  // large blur rising upwards: outward normals point down
  bool drips;
};

TEST_F(DebrisSimulation, AStillBodySpawnsNothingButDripsOnDownwardEdgesForWaterAndViscous) {
  // Fragment never drips, and water drips only on downward edges; row 4 is expected to drip there
  // too.
  constexpr StillCase cases[] = {{kFragment, true, false}, {kWater, false, false}, {kWater, true, true},
                                 {4, true, true}};
  for (const StillCase& c : cases) {
    debris_.Release();
    // With downward edges, the large blur rises from about 0.3 at the bottom row to 0.7 at the
    // top; otherwise it is 0.5 everywhere. The physics field is zero, so the body is still.
    const Picture mask = Picture::From(kFieldWidth, kFieldHeight, [&](int, int y) {
      const float v = (static_cast<float>(y) + 0.5f) / kFieldHeight;
      const float b = c.downwardEdges ? 0.3f + 0.4f * v : 0.5f;
      return Rgba{0.0f, 0.5f, b, 0.5f};
    });
    SetFields(Uniform(kFieldWidth, kFieldHeight, {0, 0, 0, 0}), mask);
    SetRow(c.row);
    frame_.params.debris = 1.0f;
    int drips = 0, others = 0;
    for (int n = 0; n < 20; ++n) {
      Frame();
      for (const Piece& p : ReadPieces()) {
        if (p.spawned != 1.0f) continue;
        // A drip is born with no velocity except -0.05 downward; any other birth fails the case.
        const bool drip = p.vx == 0.0f && p.vy == -0.05f && p.vz == 0.0f;
        drips += drip;
        others += !drip;
      }
    }
    EXPECT_EQ(others, 0) << c.row;
    EXPECT_EQ(drips > 0, c.drips) << c.row << ": " << drips;
  }
}

TEST_F(DebrisSimulation, InertiaZeroGivesNewPiecesOnlyTheSmallRandomVelocity) {
  MovingEdgeEverywhere(1.0f, 0.0f);
  SetRow(kFragment);
  frame_.params.debris = 1.0f;
  for (const float inertia : {0.0f, 1.0f}) {
    // Each inertia value starts from released, empty state.
    debris_.Release();
    frame_.params.inertia = inertia;
    Frame();
    int born = 0, flying = 0;
    float sumVx = 0.0f;
    for (const Piece& p : ReadPieces()) {
      if (p.spawned != 1.0f) continue;
      ++born;
      sumVx += p.vx;
      flying += p.vz != 0.0f;
      if (inertia == 0.0f) {
        // (h - 0.5) x 0.14 x (0.5 + strong), light pieces flung up to 1/sqrt(0.4) harder.
        EXPECT_EQ(p.vz, 0.0f);
        // 0.105 is 0.5 x 0.14 x 1.5, the largest small random velocity with strong at 1; x is also
        // divided by the 64/36 aspect.
        EXPECT_LE(std::fabs(p.vx), 0.105f / (64.0f / 36.0f) / std::sqrt(0.4f) + 1e-4f);
        EXPECT_LE(std::fabs(p.vy), 0.105f / std::sqrt(0.4f) + 1e-4f);
      }
    }
    ASSERT_GT(born, 20);
    if (inertia == 1.0f) {
      // The body's 1.6 uv/s, twice over (Fragment inherits 2), give or take mass.
      EXPECT_GT(sumVx / static_cast<float>(born), 1.5f);
      EXPECT_GT(flying, born / 2);
    }
  }
}

struct ExitCase {
  const char* what;
  int row;
  float x, y, vx, vy;
  bool alive;
  float xAfter;  // < -1: not checked
};

TEST_F(DebrisSimulation, APiecePastTheFrameDiesUnlessTheSidesStopItFirst) {
  // Sizes at the middle of each row, so the drag time is the row's own.
  constexpr ExitCase cases[] = {
      {"right, no collisions", kLight, 1.15f, 0.5f, 6.0f, 0.0f, false, -2.0f},
      {"right, sides stop it", kFragment, 1.15f, 0.5f, 6.0f, 0.0f, true, 1.0f},
      {"left, no collisions", kLight, -0.15f, 0.5f, -6.0f, 0.0f, false, -2.0f},
      {"left, sides stop it", kFragment, -0.15f, 0.5f, -6.0f, 0.0f, true, 0.0f},
      {"top, within 0.35", kLight, 0.5f, 1.3f, 0.0f, 2.0f, true, -2.0f},
      {"top, past 0.35", kFragment, 0.5f, 1.3f, 0.0f, 4.0f, false, -2.0f},
      {"bottom, no floor for weightless", kFragment, 0.5f, -0.15f, 0.0f, -6.0f, false, -2.0f},
  };
  for (const ExitCase& c : cases) {
    debris_.Release();
    SetRow(c.row);
    PrepareWith(Uniform(kWidth, kHeight, {0, 0, 0, 0}));
    const float size = c.row == kLight ? 0.011f : 0.023f;
    std::array<Piece, 96> pieces{};
    // Only piece 5 is alive, with life 0.9, already past the frame edge at the case's position and
    // velocity.
    pieces[5] = {.x = c.x, .y = c.y, .vx = c.vx, .vy = c.vy, .life = 0.9f, .size = size, .lifeScale = 1.0f};
    WritePieces(pieces);
    RunFrame();
    const Piece p = ReadPieces()[5];
    // Above the top a piece lives while within 0.35 of it: at y 1.3 moving up at 2 it survives,
    // and at 4 it passes the limit.
    EXPECT_EQ(p.life > 0.0f, c.alive) << c.what << " x " << p.x << " y " << p.y;
    if (c.xAfter > -1.0f) {
      // When the sides stop it, x is clamped exactly to 1.0 or 0.0 and the velocity changes sign.
      EXPECT_EQ(p.x, c.xAfter) << c.what;
      EXPECT_LT(p.vx * c.vx, 0.0f) << c.what << ": bounced back";
    }
  }
}

struct FloorCase {
  int row;
  float gravity, collide, ground;
  bool held;
};

TEST_F(DebrisSimulation, TheFloorHoldsOnlyPiecesWithGravityAbove005WhenGroundAndCollisionsAreOn) {
  // Ground 0.4 lets the piece through and 0.6 holds it, so the ground switch lies between them;
  // gravity 0.04 and Light pieces fall through.
  constexpr FloorCase cases[] = {
      {kFragment, 4.0f, 1.0f, 1.0f, true},  {kFragment, 0.04f, 1.0f, 1.0f, false},
      {kFragment, 4.0f, 1.0f, 0.4f, false}, {kFragment, 4.0f, 1.0f, 0.6f, true},
      {kFragment, 4.0f, 0.0f, 1.0f, false}, {kLight, 4.0f, 1.0f, 1.0f, false},
  };
  for (const FloorCase& c : cases) {
    debris_.Release();
    SetRow(c.row);
    frame_.params.collide = c.collide;
    frame_.params.ground = c.ground;
    PrepareWith(Uniform(kWidth, kHeight, {0, 0, 0, 0}));
    std::array<Piece, 96> pieces{};
    // Piece 40 starts at y 0.045, moving down at 1, just above the floor.
    pieces[40] = {.x = 0.5f, .y = 0.045f, .vy = -1.0f, .life = 0.9f, .gravity = c.gravity, .size = 0.023f,
                  .lifeScale = 1.0f};
    WritePieces(pieces);
    RunFrame();
    const Piece p = ReadPieces()[40];
    // The floor is 0.03 plus half the size: 0.03 + 0.0115 = 0.0415. A piece that falls through
    // must end below 0.0365.
    const float floorY = 0.03f + 0.5f * 0.023f;
    if (c.held) {
      EXPECT_FLOAT_EQ(p.y, floorY) << c.row << " g " << c.gravity;
      EXPECT_GE(p.vy, 0.0f);
    } else {
      EXPECT_LT(p.y, floorY - 0.005f) << c.row << " g " << c.gravity << " ground " << c.ground;
    }
  }
}

}  // namespace
