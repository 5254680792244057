/*
 * Pure size and timing rules for the memory services. Sizes round each side, floor it at 8 and
 * shrink both sides together when the area exceeds a cap. The echo and state helpers decide from
 * host times alone when to refill or reset, and which slot or step to use.
 */
#include "fx/memory/MemoryGeometry.h"

#include <algorithm>
#include <cmath>

namespace fx {
namespace {

// Rounds to nearest before the floor: 100.4 becomes 100, and 3.2 becomes 8 from the floor.
int Side(double value) { return std::max(kMemoryMinSide, static_cast<int>(std::lround(value))); }

// Both sides shrink by one factor so the area fits; truncation keeps the
// result at or under the cap.
Size Capped(Size size, double cap) {
  const double area = static_cast<double>(size.width) * static_cast<double>(size.height);
  if (area <= cap) return size;
  // Example: 3840 x 2160 against the full-HD cap gives an area ratio of 4 and a factor of 0.5, so
  // 1920 x 1080.
  const double factor = 1.0 / std::sqrt(area / cap);
  return {std::max(kMemoryMinSide, static_cast<int>(size.width * factor)),
          std::max(kMemoryMinSide, static_cast<int>(size.height * factor))};
}

}  // namespace

float UnflooredRenderHeight(int viewportHeight, float renderScale) {
  return std::round(static_cast<float>(viewportHeight) * renderScale);
}

Size MemorySize(int viewportWidth, int viewportHeight, float scale) {
  const Size size{Side(static_cast<double>(viewportWidth) * scale), Side(static_cast<double>(viewportHeight) * scale)};
  return Capped(size, kMemoryPixelCap);
}

Size PreSize(Size renderSize, float unflooredRenderHeight, float scale, int pixelCap, Size fixedSize) {
  if (HasFixedSize(fixedSize)) return fixedSize;
  float s = scale;
  const float height = static_cast<float>(renderSize.height);
  // The 720 test uses the unfloored height, while the scale is derived from the floored one.
  // Example: a 1920 x 1080 render at scale 0.5 would give 540 lines, so s becomes 720/1080 and the
  // result is 1280 x 720. A 480-line render at scale 0.5 is drawn at full size instead. A scale
  // above 1 is kept in both branches.
  if (unflooredRenderHeight > 720.0f) {
    if (height * s < 720.0f) s = 720.0f / height;
  } else if (s < 1.0f) {
    s = 1.0f;
  }
  const Size size{Side(static_cast<double>(s * static_cast<float>(renderSize.width))),
                  Side(static_cast<double>(s * height))};
  // The cap never drops below 4096 pixels, so a zero or tiny pixelCap still leaves about a 64 x 64
  // area.
  return Capped(size, std::max(4096.0, static_cast<double>(pixelCap)));
}

Size PreColumnsSize(Size renderSize, int rows) { return {renderSize.width, std::max(1, rows)}; }

bool EchoRefillDue(bool justMade, double lastCapture, double now) {
  // A gap of exactly 1.5 s still counts as continuous.
  return justMade || lastCapture < 0.0 || now < lastCapture || now - lastCapture > 1.5;
}

float EchoInterval(const float* delayValue, float configuredInterval) {
  return delayValue ? std::max(*delayValue, 0.02f) : configuredInterval;
}

int EchoSlot(int writeIndex, int echo, int frames) {
  if (frames <= 0) return 0;
  // The echo index is capped at frames - 1. C++ % keeps the sign of a negative left side, hence
  // the correction below.
  const int slot = (writeIndex - 1 - std::min(echo, frames - 1)) % frames;
  return slot < 0 ? slot + frames : slot;
}

bool StateResetDue(bool justMade, double lastStateTime, double now) {
  const double gap = now - lastStateTime;
  // A gap of exactly 1 s continues without a reset.
  return justMade || lastStateTime < 0.0 || gap < 0.0 || gap > 1.0;
}

float StateStep(double lastStateTime, double now) {
  // Example: a 0.2 s gap steps 1/15 s, and a 1 ms gap steps 1/240 s.
  return std::clamp(static_cast<float>(now - lastStateTime), 1.0f / 240.0f, 1.0f / 15.0f);
}

}  // namespace fx
