/*
 * Builds the framework's common parameters from the table of framework parameters and reads them
 * back each frame. MakeCommonParams keeps rows by group, takes the mask defaults from the preset
 * and makes one parameter per kept row. FindFrameworkParams pairs each row with the instance's
 * parameter of the same name. ReadFrameParams then copies each paired value through the row's
 * member pointer into FrameParams.
 */
#include "fx/core/CommonParams.h"


#include <algorithm>

namespace fx {

using ffglqs::ParamOption;
using ffglqs::ParamRange;

bool WantsFrameworkMotion(const ParamList& effectParams) {
  return std::none_of(effectParams.begin(), effectParams.end(),
                      [](const auto& param) { return param->GetName() == "Motion_Sens"; });
}

// Preset 1 gives Person scope with Luma Key, preset 2 gives Full Frame with Alpha, and any other
// value gives Person with Alpha.
MaskDefaults MaskPresetDefaults(int maskPreset) {
  switch (maskPreset) {
    case 1: return {1, 1};
    case 2: return {0, 0};
    default: return {1, 0};
  }
}

// For example, -3 becomes row 0, and a value past the table becomes its last row.
int ClampAutoMaterial(int autoMaterial) { return std::clamp(autoMaterial, 0, kMaterialRows - 1); }

namespace {

bool Added(ParamGroup group, bool frameworkMotion, bool studio3D) {
  switch (group) {
    case ParamGroup::Motion: return frameworkMotion;
    case ParamGroup::Studio3D: return studio3D;
    case ParamGroup::Always: return true;
    case ParamGroup::Effect: return false;
  }
  // Reached only for a value outside the named cases, and such a row is left out.
  return false;
}

std::shared_ptr<ffglqs::Param> Make(const FrameworkParam& param, float defaultValue) {
  const std::string name(param.name);
  // A row without option labels becomes a range. Any other row becomes an option list whose
  // default is the default value truncated to an index, so 1.0 picks the second label.
  if (param.options.empty()) return ParamRange::Create(name, defaultValue, {param.range.min, param.range.max});
  std::vector<std::string> labels(param.options.begin(), param.options.end());
  return ParamOption::Create(name, std::move(labels), static_cast<unsigned>(defaultValue));
}

}  // namespace

ParamList MakeCommonParams(bool frameworkMotion, bool studio3D, int maskPreset) {
  const MaskDefaults mask = MaskPresetDefaults(maskPreset);
  ParamList params;
  for (const FrameworkParam& param : kFrameworkParams) {
    if (!Added(param.group, frameworkMotion, studio3D)) continue;
    float defaultValue = param.defaultValue;
    if (param.field == &FrameParams::scope) defaultValue = static_cast<float>(mask.scope);
    if (param.field == &FrameParams::maskSource) defaultValue = static_cast<float>(mask.maskSource);
    params.push_back(Make(param, defaultValue));
  }
  return params;
}

FrameworkParamRefs FindFrameworkParams(const ParamList& params) {
  // Rows without a matching parameter stay null, and when two parameters share a name the first
  // one in the list wins.
  FrameworkParamRefs refs{};
  for (std::size_t row = 0; row < kFrameworkParamCount; ++row)
    for (const auto& param : params)
      if (param->GetName() == kFrameworkParams[row].name) {
        refs[row] = param.get();
        break;
      }
  return refs;
}

FrameParams ReadFrameParams(const FrameworkParamRefs& refs) {
  FrameParams values = DefaultFrameParams();
  for (std::size_t row = 0; row < kFrameworkParamCount; ++row)
    if (refs[row] && kFrameworkParams[row].field) values.*kFrameworkParams[row].field = refs[row]->GetValue();
  return values;
}

std::string DisplayNameFor(std::string_view name) {
  std::string display(name);
  std::replace(display.begin(), display.end(), '_', ' ');
  return display;
}

}  // namespace fx
