// The host-visible controls every effect of the family gets for the
// framework's services, appended after the effect's own parameters, and
// reading them back once per frame.
#pragma once

#include "ffgl/Params.h"
#include "fx/gpu/FrameParams.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fx {

using ParamList = std::vector<std::shared_ptr<ffglqs::Param>>;

// Framework motion (motion field, reveal and their four parameters) is on
// unless the effect has its own parameter named exactly "Motion_Sens".
bool WantsFrameworkMotion(const ParamList& effectParams);

struct MaskDefaults {
  unsigned scope;       // 0 "Full Frame", 1 "Person"
  unsigned maskSource;  // 0 "Alpha (KyvAlpha)", 1 "Luma Key"
};
MaskDefaults MaskPresetDefaults(int maskPreset);

// Row of the debris material table used when Material is "Auto".
int ClampAutoMaterial(int autoMaterial);

// The common parameters in host order, made from the table of framework
// parameters (fx/gpu/FrameParams.h).
ParamList MakeCommonParams(bool frameworkMotion, bool studio3D, int maskPreset);

// The instance's parameter for each row of the table (null where it has
// none), found by name once after set-up so frames look nothing up.
using FrameworkParamRefs = std::array<const ffglqs::Param*, kFrameworkParamCount>;
FrameworkParamRefs FindFrameworkParams(const ParamList& params);
// This frame's values: each row the instance has, the table default for
// the others.
FrameParams ReadFrameParams(const FrameworkParamRefs& refs);

// What a host shows for a parameter: the name with underscores as spaces.
std::string DisplayNameFor(std::string_view name);

}  // namespace fx
