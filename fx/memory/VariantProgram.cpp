/*
 * Compiles an effect's variant with the kit's wrapping, then resolves its parameter and frame
 * uniforms and points each main sampler at its unit once. From then on, each frame needs only
 * SendFrameUniforms.
 */
#include "fx/memory/VariantProgram.h"

#include "ffgl/ShaderSources.h"
#include "fx/gpu/TextureUnits.h"

namespace fx {

bool VariantProgram::Compile(std::string_view fragmentCode, const ffgl::ParamTable& params) {
  if (!program_.Compile(ffgl::MainVertexShader(), ffgl::WrapFragmentCode(params, fragmentCode))) return false;
  // Resolution is left out of the kit's uniforms because the frame block sends it with the
  // caller's size.
  uniforms_.Resolve(program_, params, /*sendsResolution=*/false);
  frame_.Resolve(program_);
  for (const units::Sampler& sampler : units::kMainSamplers)
    program_.SetSamplerUnit(sampler.name, static_cast<GLint>(sampler.unit));
  return true;
}

void VariantProgram::Release() {
  program_.Release();
  uniforms_.Reset();
  frame_.Reset();
}

void VariantProgram::SendFrameUniforms(const FrameContext& ctx, float resolutionX, float resolutionY) {
  uniforms_.SendDefaults(ctx.kit);
  // Without a parameter table, only the defaults and the frame block go out.
  if (ctx.paramTable) uniforms_.SendParams(*ctx.paramTable);
  frame_.SendFrame(ctx, resolutionX, resolutionY);
}

}  // namespace fx
