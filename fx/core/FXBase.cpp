#include "fx/core/FXBase.h"

#include "fx/core/CommonParams.h"
#include "fx/core/ShaderAssembly.h"

#include <algorithm>

FXBase::FXBase() : clock_(fx::WallClockNanoseconds()) {
  SetMinInputs(1);
  SetMaxInputs(1);
}

FXBase::~FXBase() = default;

void FXBase::setup(std::string_view effectSource, bool studio3D, int autoMaterial, int maskPreset) {
  autoMaterial_ = fx::ClampAutoMaterial(autoMaterial);
  studio3D_ = studio3D;
  frameworkMotion_ = fx::WantsFrameworkMotion(Params());
  for (auto& param : fx::MakeCommonParams(frameworkMotion_, studio3D, maskPreset))
    AddParam(std::move(param));
  for (const auto& param : Params()) param->SetDisplayName(fx::DisplayNameFor(param->GetName()));
  ResolveCommonParams();

  genericInertia_ = fx::UsesGenericInertia(effectSource);
  SetFragmentShader(fx::AssembleMainProgram(effectSource, studio3D, frameworkMotion_));
  if (stateEnabled_) stateFragmentCode_ = fx::AssembleStateVariant(effectSource);
  if (preEnabled_) preFragmentCode_ = fx::AssemblePreVariant(effectSource);
}

// The table is fixed after setup, so the framework's own parameters are found
// by name once rather than every frame.
void FXBase::ResolveCommonParams() {
  auto find = [this](const char* name) -> const ffglqs::Param* { return GetParam(name).get(); };
  params_ = {find("Motion_Mode"), find("Motion"),   find("Motion_Sens"), find("Motion_Decay"),
             find("Debris"),      find("Material"), find("Edge_Smooth"), find("Inertia"),
             find("Scope"),       find("Mask_Source"), find("Luma_Key"), find("Render_Scale")};
}

float FXBase::Read(const ffglqs::Param* param, float fallback) {
  return param ? param->GetValue() : fallback;
}

void FXBase::EnableState(float scale, int passesPerFrame) {
  stateEnabled_ = true;
  stateScale_ = scale;
  statePasses_ = std::max(1, passesPerFrame);
}

void FXBase::EnablePre(float scale) {
  preEnabled_ = true;
  preScale_ = scale;
}

void FXBase::EnableHistory(int frames, float scale, float intervalSeconds) {
  echoCount_ = std::clamp(frames, 0, 4);
  echoScale_ = scale;
  echoInterval_ = intervalSeconds;
}

void FXBase::Update() {
  clock_.Update(GetHostTime(), fx::DemoClockEnabled(), fx::WallClockNanoseconds());
  clockTime = clock_.Time();
  clockDeltaTime = clock_.DeltaTime();
  clockFrame = clock_.Frame();
}
