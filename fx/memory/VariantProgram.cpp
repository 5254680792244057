#include "fx/memory/VariantProgram.h"

#include "ffgl/ShaderSources.h"
#include "fx/gpu/Pass.h"
#include "fx/gpu/TextureUnits.h"

namespace fx {

bool VariantProgram::Compile(std::string_view fragmentCode, const ffgl::ParamTable& params) {
  if (!program_.Compile(ffgl::MainVertexShader(), ffgl::WrapFragmentCode(params, fragmentCode))) return false;
  uniforms_.Resolve(program_, params);
  for (const units::Sampler& sampler : units::kMainSamplers)
    SetSamplerUnit(program_, sampler.name, static_cast<GLint>(sampler.unit));
  return true;
}

void VariantProgram::Release() {
  program_.Release();
  uniforms_.Reset();
}

void VariantProgram::SendKitUniforms(const FrameContext& ctx, float resolutionX, float resolutionY) {
  ffgl::DefaultUniformValues kit = ctx.kit;
  kit.resolutionX = resolutionX;
  kit.resolutionY = resolutionY;
  uniforms_.SendDefaults(kit);
  if (ctx.paramTable) uniforms_.SendParams(*ctx.paramTable);
}

}  // namespace fx
