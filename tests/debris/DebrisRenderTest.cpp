// The debris picture: the effect alone when no piece lives, light pieces
// glowing behind or in front of the body, digital pieces on their grid and
// dropping out, tiles keeping the picture of their piece's birth, the fast
// render (tile lists, each piece's tighter bound, the material's own
// program) drawing exactly what the reference loop over every piece draws,
// also from a smaller effect picture, and all of it landing in the host's
// viewport wherever that lies in its framebuffer.
#include "tests/debris/DebrisFixture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace debristest;

constexpr int kFragment = 0, kLight = 6, kDigital = 9;
constexpr float kAspect = 64.0f / 36.0f;

float Quantised(float c) { return std::round(std::clamp(c, 0.0f, 1.0f) * 255.0f) / 255.0f; }

int PixelsDiffering(const Picture& a, const Picture& b, float tolerance) {
  int count = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      for (int c = 0; c < 4; ++c)
        if (std::fabs(a.At(x, y)[c] - b.At(x, y)[c]) > tolerance) {
          ++count;
          break;
        }
  return count;
}

using DebrisRender = DebrisTest;

TEST_F(DebrisRender, WithNoLivePieceTheOutputIsTheEffectMadeValidPremultiplied) {
  // Exact 8-bit values; some texels carry more colour than alpha, as no
  // valid picture does.
  const Picture effect = Picture::From(kWidth, kHeight, [](int x, int y) {
    const float a = static_cast<float>(4 * x) / 255.0f;
    return Rgba{204.0f / 255.0f, static_cast<float>((y * x) % 200) / 255.0f, 77.0f / 255.0f, a};
  });
  PrepareWith(effect);
  std::array<Piece, 96> pieces{};
  // Dead pieces, one resting near the floor: no body, no shadow.
  pieces[3] = {.x = 0.5f, .y = 0.04f, .life = 0.0f, .size = 0.05f, .lifeScale = 1.0f};
  pieces[4] = {.x = 0.3f, .y = 0.5f, .life = -0.2f, .size = 0.05f, .lifeScale = 1.0f};
  WritePieces(pieces);
  RenderOnly();
  const Picture out = Output();
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const Rgba& e = effect.At(x, y);
      const float a = Quantised(e[3]);
      for (int c = 0; c < 3; ++c)
        ASSERT_NEAR(out.At(x, y)[c], std::min(Quantised(e[c]), a), 1e-5f) << x << "," << y << " c" << c;
      ASSERT_NEAR(out.At(x, y)[3], a, 1e-5f);
    }
}

struct GlowCase {
  const char* what;
  float effectGrey;
  float effectAlpha;
  float z;
  bool shows;
};

TEST_F(DebrisRender, ALightPieceGlowsThroughTheEffectsTransparencyOrInFrontWhenFlyingAtTheCamera) {
  constexpr GlowCase cases[] = {
      {"behind an opaque effect", 0.4f, 1.0f, 0.0f, false},
      {"just short of the front layer", 0.4f, 1.0f, -0.04f, false},
      {"flying at the camera", 0.4f, 1.0f, -0.5f, true},
      {"behind a transparent effect", 0.0f, 0.0f, 0.0f, true},
  };
  for (const GlowCase& c : cases) {
    SetRow(kLight);
    const Picture effect = Uniform(kWidth, kHeight, {c.effectGrey, c.effectGrey, c.effectGrey, c.effectAlpha});
    PrepareWith(effect);
    std::array<Piece, 96> pieces{};
    pieces[0] = {.x = 0.5f, .y = 0.5f, .life = 1.0f, .size = 0.15f, .lifeScale = 1.0f, .z = c.z};
    WritePieces(pieces);
    RenderOnly();
    const Picture out = Output();
    const Rgba centre = out.At(kWidth / 2, kHeight / 2);
    const float grey = Quantised(c.effectGrey);
    if (c.shows) {
      EXPECT_GT(centre[0], grey + 0.2f) << c.what;
      EXPECT_GT(centre[3], 0.2f) << c.what;
    } else {
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(centre[k], grey, 1e-5f) << c.what;
      EXPECT_EQ(PixelsDiffering(out, effect, 0.5f / 255.0f + 1e-5f), 0) << c.what;
    }
  }
}

TEST_F(DebrisRender, DigitalPiecesSnapToAGridOfTheirOwnSizeAndDropOutForWholeFifteenthsOfASecond) {
  SetRow(kDigital);
  const Picture effect = Uniform(kWidth, kHeight, {0, 0, 0, 0});
  constexpr int index = 7;
  constexpr float size = 0.1f;  // grid step q = size at full life
  // Cells are q wide in picture space (x times aspect).
  auto renderAt = [&](float cellX, float clock) {
    PrepareWith(effect);
    std::array<Piece, 96> pieces{};
    pieces[index] = {.x = cellX * size / kAspect, .y = 0.525f, .life = 1.0f, .size = size, .phase = 3.0f,
                     .lifeScale = 1.0f};
    WritePieces(pieces);
    FillAtlas(Uniform(384, 256, {0.9f, 0.6f, 0.3f, 1.0f}));
    debris_.SetClockForTest(clock);
    RenderOnly();
    return Output();
  };
  int shownSlot = -1, droppedSlot = -1;
  for (int slot = 0; slot < 400 && (shownSlot < 0 || droppedSlot < 0); ++slot) {
    const float h = H21(static_cast<float>(index), static_cast<float>(slot));
    if (h > 0.3f && shownSlot < 0) shownSlot = slot;
    if (h < 0.12f && droppedSlot < 0) droppedSlot = slot;
  }
  ASSERT_GE(shownSlot, 0);
  ASSERT_GE(droppedSlot, 0);
  const float shown = (static_cast<float>(shownSlot) + 0.5f) / 15.0f;
  const float dropped = (static_cast<float>(droppedSlot) + 0.5f) / 15.0f;

  const Picture mid = renderAt(8.5f, shown);
  EXPECT_GT(PixelsDiffering(mid, effect, 0.01f), 20);
  // Anywhere in the same cell the piece is drawn on the same spot.
  EXPECT_EQ(PixelsDiffering(renderAt(8.2f, shown), mid, 1e-6f), 0);
  EXPECT_EQ(PixelsDiffering(renderAt(8.8f, shown), mid, 1e-6f), 0);
  // One cell on, it moves.
  EXPECT_GT(PixelsDiffering(renderAt(9.5f, shown), mid, 0.01f), 5);
  // In a dropped slot it is not drawn at all.
  EXPECT_EQ(PixelsDiffering(renderAt(8.5f, dropped), effect, 1e-6f), 0);
}

TEST_F(DebrisRender, ATileKeepsThePictureOfItsPiecesBirthFrame) {
  SetFields(Uniform(kFieldWidth, kFieldHeight, {1.0f, 0.0f, 0, 0}),
            Uniform(kFieldWidth, kFieldHeight, {0.0f, 0.5f, 0.5f, 0.5f}));
  SetRow(kFragment);
  frame_.params.debris = 0.4f;
  PrepareWith(Uniform(kWidth, kHeight, {1, 0, 0, 1}));
  RunFrame();
  const auto first = ReadPieces();
  PrepareWith(Uniform(kWidth, kHeight, {0, 0, 1, 1}));
  RunFrame();
  const auto second = ReadPieces();
  const Picture atlas = fieldtest::ReadTexture(debris_.AtlasTexture());
  int red = 0, blue = 0;
  for (int i = 0; i < 96; ++i) {
    const Rgba centre = atlas.At(32 * (i % 12) + 16, 32 * (i / 12) + 16);
    const Rgba corner = atlas.At(32 * (i % 12) + 2, 32 * (i / 12) + 29);
    const auto k = static_cast<std::size_t>(i);
    Rgba expected{0, 0, 0, 0};
    if (first[k].spawned == 1.0f) {
      expected = {1, 0, 0, 1};
      ++red;
    } else if (second[k].spawned == 1.0f) {
      expected = {0, 0, 1, 1};
      ++blue;
    }
    for (int c = 0; c < 4; ++c) {
      EXPECT_NEAR(centre[c], expected[c], 1e-6f) << "piece " << i;
      EXPECT_NEAR(corner[c], expected[c], 1e-6f) << "piece " << i;
    }
  }
  EXPECT_GT(red, 5);
  EXPECT_GT(blue, 5);
}

// An effect picture of squares, some transparent, with a gradient.
Picture Checkers(int width, int height) {
  return Picture::From(width, height, [=](int x, int y) {
    const float a = (8 * x / width + 6 * y / height) % 2 == 0 ? 0.0f : 0.8f;
    return Rgba{0.6f * a, 0.4f * a, static_cast<float>(y) / static_cast<float>(height) * a, a};
  });
}

struct EqualityCase {
  int effectWidth, effectHeight;  // the render size; the output is 200 x 120
  std::vector<int> rows;
};

TEST_F(DebrisRender, TheTiledRenderEqualsTheLoopOverEveryPiece) {
  constexpr int width = 200, height = 120;  // tiles that do not divide the picture
  const Picture atlas = Picture::From(384, 256, [](int x, int y) {
    return Rgba{static_cast<float>(x % 32) / 31.0f, static_cast<float>(y % 32) / 31.0f, 0.5f, 1.0f};
  });
  std::array<Piece, 96> pieces{};
  for (int i = 0; i < 96; ++i) {
    const float fi = static_cast<float>(i);
    auto r = [&](float salt) { return H21(fi + 0.37f * salt, 11.0f + salt); };
    pieces[static_cast<std::size_t>(i)] = {
        .x = -0.1f + 1.2f * r(1), .y = i % 5 == 0 ? 0.02f + 0.2f * r(2) : r(2),
        .vx = 2.0f * (r(3) - 0.5f), .vy = 2.0f * (r(4) - 0.5f),
        .life = i % 11 == 0 ? 0.0f : 0.02f + r(5), .gravity = 1.0f, .angle = 6.0f * r(6), .spin = 0.0f,
        .size = 0.005f + 0.05f * r(7), .phase = 97.0f * r(8), .spawned = 0.0f, .lifeScale = 1.0f,
        .z = -0.9f + 2.5f * r(9), .vz = 0.0f, .tilt = 6.0f * r(10), .tiltSpeed = 0.0f};
  }
  MakeOutput(width, height, GL_RGBA8);
  // Every material at the output's size; a few from a picture of half the
  // size, as a reduced render scale draws it.
  const EqualityCase cases[] = {{width, height, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, {width / 2, height / 2, {0, 5, 9}}};
  for (const EqualityCase& c : cases)
    for (const int row : c.rows) {
      SCOPED_TRACE(testing::Message() << "row " << row << ", render " << c.effectWidth << " wide");
      SetRow(row);
      frame_.frameStep = 1.0f / 30.0f;
      const Picture effect = Checkers(c.effectWidth, c.effectHeight);
      PrepareWith(effect, c.effectWidth, c.effectHeight);
      FillAtlas(atlas);
      WritePieces(pieces);
      debris_.SetClockForTest(1.234f);
      debris_.SetTileCulling(true);
      RenderOnly();
      const Picture tiled = Output();
      debris_.SetTileCulling(false);
      RenderOnly();
      const Picture full = Output();
      EXPECT_EQ(PixelsDiffering(tiled, full, 0.0f), 0);
      EXPECT_GT(PixelsDiffering(full, Checkers(width, height), 2.0f / 255.0f), 200) << "pieces are drawn";
    }
}

TEST_F(DebrisRender, AViewportInsideALargerFramebufferGetsThePictureAndNothingAroundItChanges) {
  const Picture effect = Checkers(kWidth, kHeight);
  const Picture atlas = Uniform(384, 256, {0.9f, 0.6f, 0.3f, 1.0f});
  std::array<Piece, 96> one{};
  one[5] = {.x = 0.3f, .y = 0.4f, .life = 0.8f, .size = 0.08f, .lifeScale = 1.0f};
  std::array<Piece, 96> none{};
  for (const auto* pieces : {&one, &none}) {
    SCOPED_TRACE(pieces == &one ? "one piece" : "no piece");
    MakeOutput(kWidth, kHeight, GL_RGBA8);
    PrepareWith(effect);
    FillAtlas(atlas);
    WritePieces(*pieces);
    RenderOnly();
    const Picture alone = Output();

    // The same frame into the middle of a bigger framebuffer of grey.
    constexpr int left = 20, bottom = 12;
    constexpr float g = 128.0f / 255.0f;
    MakeOutput(kWidth + 36, kHeight + 24, GL_RGBA8);
    const float grey[4] = {g, g, g, 1.0f};
    glBindFramebuffer(GL_FRAMEBUFFER, output_->Framebuffer());
    glClearBufferfv(GL_COLOR, 0, grey);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    frame_.hostViewport.x = left;
    frame_.hostViewport.y = bottom;
    frame_.hostViewport.width = kWidth;
    frame_.hostViewport.height = kHeight;
    PrepareWith(effect);
    WritePieces(*pieces);
    RenderOnly();
    const Picture placed = Output();
    int wrong = 0;
    for (int y = 0; y < placed.Height(); ++y)
      for (int x = 0; x < placed.Width(); ++x) {
        const bool inside = x >= left && x < left + kWidth && y >= bottom && y < bottom + kHeight;
        const Rgba expected = inside ? alone.At(x - left, y - bottom) : Rgba{g, g, g, 1.0f};
        for (int k = 0; k < 4; ++k) wrong += std::fabs(placed.At(x, y)[k] - expected[k]) > 1e-6f ? 1 : 0;
      }
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
