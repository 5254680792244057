// Sizes and timing rules of the effect memory services, as plain functions of
// the frame's values so they can be checked without GL. None of them fails:
// every size is at least 8 x 8.
#pragma once

#include "fx/gpu/FrameGeometry.h"

namespace fx {

// Echo frames and state textures never exceed a full-HD area.
inline constexpr double kMemoryPixelCap = 1920.0 * 1080.0;
inline constexpr int kMemoryMinSide = 8;

// The render height before its floor of 16, rounded like the render size.
float UnflooredRenderHeight(int viewportHeight, float renderScale);

// Each side round(side x scale), at least 8; above the cap both sides shrink
// by one factor (truncated, at least 8 again).
Size MemorySize(int viewportWidth, int viewportHeight, float scale);

// The pre-pass texture for a render size. unflooredRenderHeight is the render
// height before its floor of 16. Tall renders keep at least 720 lines, renders
// up to 720 lines are drawn at full size, then the pixel cap (never below
// 4096) applies. A fixed size with both sides above 0 replaces the result.
Size PreSize(Size renderSize, float unflooredRenderHeight, float scale, int pixelCap, Size fixedSize);
inline bool HasFixedSize(Size fixed) { return fixed.width > 0 && fixed.height > 0; }
// A per-column pre table: the render's width, `rows` high (at least 1).
Size PreColumnsSize(Size renderSize, int rows);

// The echo history refills every slot when it was just made, has never
// captured, time went backwards since the last capture, or more than 1.5 s
// passed since it.
bool EchoRefillDue(bool justMade, double lastCapture, double now);

// Seconds between captures: an effect's "Delay" value (at least 0.02 s) when
// it has one, else the configured interval.
float EchoInterval(const float* delayValue, float configuredInterval);

// Slot holding echo i (0 newest): echoes past the last kept frame repeat the
// oldest. frames is 1..4, writeIndex the slot written next.
int EchoSlot(int writeIndex, int echo, int frames);

// The state restarts (cleared, step 1/60) when just made, on its first frame,
// when time went backwards or after a pause of more than 1 s.
bool StateResetDue(bool justMade, double lastStateTime, double now);
// The state step otherwise: the gap clamped to [1/240, 1/15] s.
float StateStep(double lastStateTime, double now);

}  // namespace fx
