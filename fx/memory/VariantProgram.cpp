#include "fx/memory/VariantProgram.h"

#include "ShaderSources.h"

namespace fx {

bool VariantProgram::Compile(std::string_view fragmentCode,
                             const std::vector<std::shared_ptr<ffglqs::Param>>& params) {
  if (!program_.Compile(ffgl::MainVertexShader(), ffgl::WrapFragmentCode(params, fragmentCode))) return false;
  at_ = {program_.Location("time"),       program_.Location("deltaTime"), program_.Location("frame"),
         program_.Location("resolution"), program_.Location("bpm"),       program_.Location("phase")};
  paramAt_.clear();
  for (const auto& param : params) paramAt_.push_back(program_.Location(param->GetName()));
  return true;
}

void VariantProgram::Release() {
  program_.Release();
  paramAt_.clear();
  at_ = {};
}

void VariantProgram::SendKitUniforms(const KitUniformValues& kit, float resolutionX, float resolutionY,
                                     const std::vector<std::shared_ptr<ffglqs::Param>>* params) const {
  if (at_.time >= 0) glUniform1f(at_.time, kit.time);
  if (at_.deltaTime >= 0) glUniform1f(at_.deltaTime, kit.deltaTime);
  if (at_.frame >= 0) glUniform1i(at_.frame, kit.frame);
  if (at_.resolution >= 0) glUniform2f(at_.resolution, resolutionX, resolutionY);
  if (at_.bpm >= 0) glUniform1f(at_.bpm, kit.bpm);
  if (at_.phase >= 0) glUniform1f(at_.phase, kit.phase);
  if (!params) return;
  for (std::size_t i = 0; i < params->size() && i < paramAt_.size(); ++i)
    if (paramAt_[i] >= 0) glUniform1f(paramAt_[i], (*params)[i]->GetValue());
}

}  // namespace fx
