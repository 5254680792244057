#include "fx/core/CommonParams.h"

#include <algorithm>

namespace fx {

using ffglqs::ParamOption;
using ffglqs::ParamRange;

bool WantsFrameworkMotion(const ParamList& effectParams) {
  return std::none_of(effectParams.begin(), effectParams.end(),
                      [](const auto& param) { return param->GetName() == "Motion_Sens"; });
}

MaskDefaults MaskPresetDefaults(int maskPreset) {
  switch (maskPreset) {
    case 1: return {1, 1};
    case 2: return {0, 0};
    default: return {1, 0};
  }
}

int ClampAutoMaterial(int autoMaterial) { return std::clamp(autoMaterial, 0, 9); }

ParamList MakeCommonParams(bool frameworkMotion, bool studio3D, int maskPreset) {
  ParamList params;
  if (frameworkMotion) {
    params.push_back(ParamOption::Create("Motion_Mode", {"No Motion", "Motion"}, 0));
    params.push_back(ParamRange::Create("Motion", 1.0f, {0.0f, 1.0f}));
    params.push_back(ParamRange::Create("Motion_Sens", 0.6f, {0.0f, 1.0f}));
    params.push_back(ParamRange::Create("Motion_Decay", 0.92f, {0.0f, 0.99f}));
  }
  if (studio3D) params.push_back(ParamRange::Create("Studio_3D", 0.0f, {0.0f, 1.0f}));
  params.push_back(ParamRange::Create("Debris", 0.35f, {0.0f, 1.0f}));
  params.push_back(ParamRange::Create("Collide", 1.0f, {0.0f, 1.0f}));
  params.push_back(ParamRange::Create("Ground", 1.0f, {0.0f, 1.0f}));
  params.push_back(ParamOption::Create(
      "Material",
      {"None", "Auto", "Fragment", "Solid", "Leaf Paper", "Water", "Viscous", "Gas Fire", "Light",
       "Sparks", "Sand Dust", "Digital"},
      0));
  params.push_back(ParamRange::Create("Edge_Smooth", 0.8f, {0.0f, 1.0f}));
  params.push_back(ParamRange::Create("Inertia", 1.0f, {0.0f, 2.0f}));
  const MaskDefaults mask = MaskPresetDefaults(maskPreset);
  params.push_back(ParamOption::Create("Scope", {"Full Frame", "Person"}, mask.scope));
  params.push_back(ParamOption::Create("Mask_Source", {"Alpha (KyvAlpha)", "Luma Key"}, mask.maskSource));
  params.push_back(ParamRange::Create("Luma_Key", 0.12f, {0.0f, 1.0f}));
  params.push_back(ParamOption::Create("Render_Scale", {"Auto", "Full", "75%", "50%"}, 0));
  return params;
}

std::string DisplayNameFor(std::string_view name) {
  std::string display(name);
  std::replace(display.begin(), display.end(), '_', ' ');
  return display;
}

}  // namespace fx
