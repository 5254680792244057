#include "fx/core/FXBase.h"

#include "ScopedBindings.h"
#include "fx/core/CommonParams.h"
#include "fx/core/ShaderAssembly.h"

#include <algorithm>

FXBase::FXBase() {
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

  genericInertia_ = fx::UsesGenericInertia(effectSource);
  SetFragmentShader(fx::AssembleMainProgram(effectSource, studio3D, frameworkMotion_));
  if (stateEnabled_) stateFragmentCode_ = fx::AssembleStateVariant(effectSource);
  if (preEnabled_) preFragmentCode_ = fx::AssemblePreVariant(effectSource);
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

FFResult FXBase::Init() { return FF_SUCCESS; }

FFResult FXBase::Render(ProcessOpenGLStruct* frame) {
  if (!frame || frame->numInputTextures == 0 || !frame->inputTextures || !frame->inputTextures[0])
    return FF_FAIL;
  const FFGLTextureStruct& input = *frame->inputTextures[0];
  if (input.Width == 0 || input.Height == 0 || input.HardwareWidth == 0 || input.HardwareHeight == 0)
    return FF_FAIL;
  ffgl::ShaderProgram& program = MainShader();
  program.Set("maxUV", std::min(1.0f, static_cast<float>(input.Width) / static_cast<float>(input.HardwareWidth)),
              std::min(1.0f, static_cast<float>(input.Height) / static_cast<float>(input.HardwareHeight)));
  program.SetInt("inputTexture", 0);
  ffglex::Scoped2DTextureBinding inputBinding(input.Handle, GL_TEXTURE0);
  onBeforeMainDraw();
  Quad().Draw();
  onAfterMainDraw();
  return FF_SUCCESS;
}

void FXBase::Clean() {}
