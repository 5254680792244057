// The framework's parameters, described once: name, range, default, option
// labels, which effects get it and where its value lands in FrameParams.
// The host-visible parameter list (fx/core/CommonParams), the per-frame
// values (FrameParams), their defaults and the subsystems all read this
// table, so a parameter is added, renamed or given a new default in one
// place. Everything here is constant and needs no GL.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <span>
#include <string_view>

namespace fx {

// The values one frame is computed with, read once per frame. A frame
// starts from DefaultFrameParams(), so a parameter the instance does not
// have keeps its table default (the zeros here are only a value before
// that): "Delay", the effect's own, is NaN without one.
struct FrameParams {
  float motionMode = 0.0f;
  float motion = 0.0f;
  float motionSens = 0.0f;
  float motionDecay = 0.0f;
  float debris = 0.0f;
  float collide = 0.0f;
  float ground = 0.0f;
  float material = 0.0f;
  float edgeSmooth = 0.0f;
  float inertia = 0.0f;
  float scope = 0.0f;
  float maskSource = 0.0f;
  float lumaKey = 0.0f;
  float renderScale = 0.0f;
  float delay = 0.0f;  // seconds between echo captures
};

// Which instances have the parameter.
enum class ParamGroup {
  Motion,    // with framework motion (no "Motion_Sens" of the effect's own)
  Studio3D,  // with studio 3D
  Always,    // every instance
  Effect,    // the effect's own, read when it has one (never added here)
};

struct ValueRange {
  float min = 0.0f, max = 1.0f;
};

struct FrameworkParam {
  std::string_view name;
  ParamGroup group;
  float defaultValue = 0.0f;                  // an option's: its index
  ValueRange range;                           // a range's; an option's labels give its own
  std::span<const std::string_view> options;  // empty: a range
  float FrameParams::*field = nullptr;        // null: read by the programs only, as a uniform
};

inline constexpr std::string_view kMotionModeLabels[] = {"No Motion", "Motion"};
// "None", "Auto", then the debris material table's rows in its order.
inline constexpr std::string_view kMaterialLabels[] = {"None",   "Auto",      "Fragment", "Solid",
                                                       "Leaf Paper", "Water", "Viscous", "Gas Fire",
                                                       "Light",  "Sparks",    "Sand Dust", "Digital"};
inline constexpr std::string_view kScopeLabels[] = {"Full Frame", "Person"};
inline constexpr std::string_view kMaskSourceLabels[] = {"Alpha (KyvAlpha)", "Luma Key"};
inline constexpr std::string_view kRenderScaleLabels[] = {"Auto", "Full", "75%", "50%"};

// In host order (after the effect's own parameters). The Scope and
// Mask_Source defaults here are mask preset 0's; a preset replaces them.
inline constexpr FrameworkParam kFrameworkParams[] = {
    {"Motion_Mode", ParamGroup::Motion, 0.0f, {}, kMotionModeLabels, &FrameParams::motionMode},
    {"Motion", ParamGroup::Motion, 1.0f, {0.0f, 1.0f}, {}, &FrameParams::motion},
    {"Motion_Sens", ParamGroup::Motion, 0.6f, {0.0f, 1.0f}, {}, &FrameParams::motionSens},
    {"Motion_Decay", ParamGroup::Motion, 0.92f, {0.0f, 0.99f}, {}, &FrameParams::motionDecay},
    {"Studio_3D", ParamGroup::Studio3D, 0.0f, {0.0f, 1.0f}, {}, nullptr},
    {"Debris", ParamGroup::Always, 0.35f, {0.0f, 1.0f}, {}, &FrameParams::debris},
    {"Collide", ParamGroup::Always, 1.0f, {0.0f, 1.0f}, {}, &FrameParams::collide},
    {"Ground", ParamGroup::Always, 1.0f, {0.0f, 1.0f}, {}, &FrameParams::ground},
    {"Material", ParamGroup::Always, 0.0f, {}, kMaterialLabels, &FrameParams::material},
    {"Edge_Smooth", ParamGroup::Always, 0.8f, {0.0f, 1.0f}, {}, &FrameParams::edgeSmooth},
    {"Inertia", ParamGroup::Always, 1.0f, {0.0f, 2.0f}, {}, &FrameParams::inertia},
    {"Scope", ParamGroup::Always, 1.0f, {}, kScopeLabels, &FrameParams::scope},
    {"Mask_Source", ParamGroup::Always, 0.0f, {}, kMaskSourceLabels, &FrameParams::maskSource},
    {"Luma_Key", ParamGroup::Always, 0.12f, {0.0f, 1.0f}, {}, &FrameParams::lumaKey},
    {"Render_Scale", ParamGroup::Always, 0.0f, {}, kRenderScaleLabels, &FrameParams::renderScale},
    {"Delay", ParamGroup::Effect, std::numeric_limits<float>::quiet_NaN(), {}, {}, &FrameParams::delay},
};
inline constexpr std::size_t kFrameworkParamCount = std::size(kFrameworkParams);

// Debris runs only with a material (a finite value that does not round to
// "None") and an amount above 0.001. Read by debris and by the passes that
// make what debris reads.
inline bool DebrisWanted(float materialValue, float amount) {
  return std::isfinite(materialValue) && std::round(std::clamp(materialValue, -1000.0f, 1000.0f)) != 0.0f &&
         amount > 0.001f;
}

// The rows of the debris material table: every material label but "None"
// and "Auto".
inline constexpr int kMaterialRows = static_cast<int>(std::size(kMaterialLabels)) - 2;

// Every table parameter at its default.
constexpr FrameParams DefaultFrameParams() {
  FrameParams values;
  for (const FrameworkParam& param : kFrameworkParams)
    if (param.field) values.*param.field = param.defaultValue;
  return values;
}

}  // namespace fx
