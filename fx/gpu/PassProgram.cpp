#include "fx/gpu/PassProgram.h"

#include "ffgl/Log.h"

namespace fx {

bool PassProgram::Compile(std::string_view fragmentSource, std::initializer_list<const char*> samplers,
                          std::initializer_list<const char*> uniforms) {
  Release();
  if (samplers.size() > kMaxSamplers || uniforms.size() > kMaxUniforms) {
    ffgl::LogMessage("Fragment Shader error: a pass declares more samplers or uniforms than a pass program holds\n");
    return false;
  }
  if (!CompilePassProgram(program_, fragmentSource)) return false;
  GLint unit = 0;
  for (const char* sampler : samplers) SetSamplerUnit(program_, sampler, unit++);
  samplerCount_ = samplers.size();
  std::size_t index = 0;
  for (const char* uniform : uniforms) locations_[index++] = program_.Location(uniform);
  return true;
}

void PassProgram::Release() {
  program_.Release();
  samplerCount_ = 0;
  locations_.fill(-1);
}

}  // namespace fx
