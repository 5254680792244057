#include "fx/gpu/PassProgram.h"

#include "ffgl/Log.h"

#include <bit>

namespace fx {

bool PassProgram::Compile(std::string_view fragmentSource, std::initializer_list<const char*> samplers,
                          std::initializer_list<const char*> uniforms, std::string_view vertexSource) {
  Release();
  if (samplers.size() > kMaxSamplers || uniforms.size() > kMaxUniforms) {
    ffgl::LogMessage("Fragment Shader error: a pass declares more samplers or uniforms than a pass program holds\n");
    return false;
  }
  if (!CompilePassProgram(program_, fragmentSource, vertexSource)) return false;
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
  sent_.fill({});
}

bool PassProgram::Changed(std::size_t index, int kind, std::uint32_t first, std::uint32_t second) {
  if (index >= kMaxUniforms || locations_[index] < 0) return false;
  // Identical sources share one GL program: when another user has sent
  // values since, nothing recorded here holds any more.
  if (!program_.ClaimUniforms(this)) sent_.fill({});
  Sent& sent = sent_[index];
  if (sent.kind == kind && sent.bits[0] == first && sent.bits[1] == second) return false;
  sent = {kind, {first, second}};
  return true;
}

void PassProgram::Set1f(std::size_t index, float x) {
  if (Changed(index, 1, std::bit_cast<std::uint32_t>(x), 0)) glUniform1f(locations_[index], x);
}

void PassProgram::Set2f(std::size_t index, float x, float y) {
  if (Changed(index, 2, std::bit_cast<std::uint32_t>(x), std::bit_cast<std::uint32_t>(y)))
    glUniform2f(locations_[index], x, y);
}

void PassProgram::Set1i(std::size_t index, int x) {
  if (Changed(index, 3, std::bit_cast<std::uint32_t>(x), 0)) glUniform1i(locations_[index], x);
}

}  // namespace fx
