/*
 * Compiles a pass's program, gives each declared sampler its unit in declaration order, and
 * resolves the declared uniforms into the inline UniformSet; Release empties all three together.
 */
#include "fx/gpu/PassProgram.h"

#include "ffgl/Log.h"

namespace fx {

bool PassProgram::Compile(std::string_view fragmentSource, std::initializer_list<const char*> samplers,
                          std::initializer_list<const char*> uniforms, std::string_view vertexSource) {
  // Releasing first means a failed compile leaves nothing kept.
  Release();
  if (samplers.size() > kMaxSamplers || uniforms.size() > kMaxUniforms) {
    ffgl::LogMessage("Fragment Shader error: a pass declares more samplers or uniforms than a pass program holds\n");
    return false;
  }
  if (!CompilePassProgram(program_, fragmentSource, vertexSource)) return false;
  // Sampler i gets unit i, matching the units Draw binds through units::PassInput.
  GLint unit = 0;
  for (const char* sampler : samplers) program_.SetSamplerUnit(sampler, unit++);
  samplerCount_ = samplers.size();
  uniforms_.Resolve(program_, uniforms);
  return true;
}

void PassProgram::Release() {
  program_.Release();
  samplerCount_ = 0;
  uniforms_.Reset();
}

}  // namespace fx
