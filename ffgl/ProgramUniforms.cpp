#include "ProgramUniforms.h"

namespace ffgl {

void ProgramUniforms::Resolve(ShaderProgram& program, const ParamTable& params) {
  Reset();
  if (!program.IsReady()) return;
  defaults_ = {program.Location("time"), program.Location("deltaTime"), program.Location("frame"),
               program.Location("resolution"), program.Location("bpm"), program.Location("phase")};
  params_.reserve(params.size());
  for (const auto& param : params) params_.push_back(program.Location(param->GetName()));
}

void ProgramUniforms::Reset() {
  defaults_ = {};
  params_.clear();
}

void ProgramUniforms::SendDefaults(const DefaultUniformValues& values) const {
  const Defaults& at = defaults_;
  if (at.time >= 0) glUniform1f(at.time, values.time);
  if (at.deltaTime >= 0) glUniform1f(at.deltaTime, values.deltaTime);
  if (at.frame >= 0) glUniform1i(at.frame, values.frame);
  if (at.resolution >= 0) glUniform2f(at.resolution, values.resolutionX, values.resolutionY);
  if (at.bpm >= 0) glUniform1f(at.bpm, values.bpm);
  if (at.phase >= 0) glUniform1f(at.phase, values.phase);
}

void ProgramUniforms::SendParams(const ParamTable& params) const {
  for (std::size_t i = 0; i < params.size() && i < params_.size(); ++i)
    if (params_[i] >= 0) glUniform1f(params_[i], params[i]->GetValue());
}

}  // namespace ffgl
