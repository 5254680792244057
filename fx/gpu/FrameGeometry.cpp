#include "fx/gpu/FrameGeometry.h"

#include <algorithm>
#include <cmath>

namespace fx {

float RenderScale(unsigned renderScaleIndex, int viewportWidth, int viewportHeight) {
  switch (renderScaleIndex) {
    case 1: return 1.0f;
    case 2: return 0.75f;
    case 3: return 0.5f;
    default: break;
  }
  const double area = static_cast<double>(viewportWidth) * static_cast<double>(viewportHeight);
  if (!(area > 1.0)) return 1.0f;
  const double f = std::sqrt(8294400.0 / area);  // 3840 x 2160
  return f < 0.92 ? static_cast<float>(f) : 1.0f;
}

Size RenderSize(int viewportWidth, int viewportHeight, float scale) {
  // Single precision on purpose: the sizes must match what the shaders see.
  const auto side = [scale](int length) {
    return std::max(16, static_cast<int>(std::round(static_cast<float>(length) * scale)));
  };
  return {side(viewportWidth), side(viewportHeight)};
}

int FieldGridRows(std::uint32_t viewportWidth, std::uint32_t viewportHeight) {
  const double width = std::max(1.0, static_cast<double>(viewportWidth));
  const double height = std::max(1.0, static_cast<double>(viewportHeight));
  const double rows = std::round(kFieldColumns * height / width);
  // A thin layer (an LED strip is 16 x 1080) would otherwise ask for tens of
  // thousands of rows: hundreds of megabytes and many times a square layer's
  // frame cost for a picture with little to analyse. Past 1:2 the texel
  // grows taller than wide instead; every pass reads its size from the
  // frame's field texel, never assuming it square.
  return static_cast<int>(std::clamp(rows, 16.0, static_cast<double>(kFieldMaxRows)));
}

float FieldTexelAspect(std::uint32_t viewportWidth, std::uint32_t viewportHeight) {
  if (viewportWidth == 0 || viewportHeight == 0) return 1.0f;
  const double rows = FieldGridRows(viewportWidth, viewportHeight);
  return static_cast<float>(static_cast<double>(viewportHeight) * kFieldColumns /
                            (static_cast<double>(viewportWidth) * rows));
}

float FrameStep(double lastFrameTime, double now) {
  constexpr float kStill = 1.0f / 60.0f;
  if (!std::isfinite(now) || lastFrameTime < 0.0 || !(lastFrameTime < now)) return kStill;
  return std::clamp(static_cast<float>(now - lastFrameTime), 1.0f / 240.0f, 1.0f / 15.0f);
}

bool IsBigOutput(bool genericInertia, Size renderSize) {
  return genericInertia &&
         static_cast<std::int64_t>(renderSize.width) * renderSize.height > 4000000;
}

namespace {
float PerFrameFactor(float base, float previousFrameStep) {
  const float exponent = 60.0f * previousFrameStep;
  return static_cast<float>(std::pow(static_cast<double>(base), static_cast<double>(exponent)));
}
}  // namespace

float KeepFactor(float edgeSmooth, float previousFrameStep) {
  return PerFrameFactor(0.9f * edgeSmooth, previousFrameStep);
}

float DecayFactor(float motionDecay, float previousFrameStep) {
  return PerFrameFactor(std::clamp(motionDecay, 0.0f, 0.999f), previousFrameStep);
}

}  // namespace fx
