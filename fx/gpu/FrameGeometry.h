// The sizes and factors a frame is computed with, as plain functions of the
// host's values so they can be checked without GL.
#pragma once

#include <cstdint>

namespace fx {

struct Size {
  int width;
  int height;
  bool operator==(const Size&) const = default;
};

// Render_Scale option index → scale. "Auto" (0) renders at most a 4K UHD area
// and never reduces by less than 8 percent.
float RenderScale(unsigned renderScaleIndex, int viewportWidth, int viewportHeight);
inline bool IsScaled(float scale) { return scale < 0.999f; }
// Each side max(16, round(side × scale)).
Size RenderSize(int viewportWidth, int viewportHeight, float scale);

// The analysis grid: 480 columns, rows following the aspect of the viewport
// given at GL set-up, at least 16 and at most 960 (twice the columns; taller
// layers get texels taller than wide).
inline constexpr int kFieldColumns = 480;
inline constexpr int kFieldMaxRows = 2 * kFieldColumns;
inline constexpr float kFieldTexelX = 0.0020833334f;
int FieldGridRows(std::uint32_t viewportWidth, std::uint32_t viewportHeight);
// A field texel's height over its width on that viewport's picture: 1
// (exactly, for the usual shapes) where the rows follow the aspect, up to 2
// past the cap, below 1 on layers too wide for the 16 rows; 1 for an empty
// viewport.
float FieldTexelAspect(std::uint32_t viewportWidth, std::uint32_t viewportHeight);

// Clamped time between frames: 1/60 s when time stands still, runs backwards
// or there was no previous frame; otherwise within [1/240, 1/15] s.
float FrameStep(double lastFrameTime, double now);

// Low-passing the inertia displacement once per frame pays off above 4
// million render pixels.
bool IsBigOutput(bool genericInertia, Size renderSize);

// Frame-rate independent per-frame factors: base^(60 × previous frame step).
float KeepFactor(float edgeSmooth, float previousFrameStep);
float DecayFactor(float motionDecay, float previousFrameStep);

}  // namespace fx
