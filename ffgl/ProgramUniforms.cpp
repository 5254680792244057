/*
 * Caches the uniform locations of one program and the values last sent to it, so each frame calls
 * glUniform only for values that changed. Resolve runs at set-up and does nothing unless the
 * program is ready. Each send starts with Claim, which forgets every cached value when
 * ClaimUniforms(seen_) returns false, so the next send writes them all.
 */
#include "ffgl/ProgramUniforms.h"

#include <limits>

namespace ffgl {
namespace {
constexpr float kNothingSent = std::numeric_limits<float>::quiet_NaN();
}  // namespace

void ProgramUniforms::Resolve(ShaderProgram& program, const ParamTable& params, bool sendsResolution) {
  Reset();
  if (!program.IsReady()) return;
  program_ = &program;
  // Resolution stays at -1 when the subclass sends it itself, so SendDefaults never touches it.
  defaults_ = {program.Location("time"), program.Location("deltaTime"), program.Location("frame"),
               sendsResolution ? program.Location("resolution") : -1, program.Location("bpm"),
               program.Location("phase")};
  params_.reserve(params.size());
  for (const auto& param : params) params_.push_back(program.Location(param->GetName()));
  // NaN marks "nothing sent yet": because NaN equals nothing, the first SetFloat for each slot
  // always calls glUniform.
  sentParams_.assign(params_.size(), kNothingSent);
}

void ProgramUniforms::Reset() {
  program_ = nullptr;
  seen_ = 0;
  defaults_ = {};
  params_.clear();
  sentParams_.clear();
  sentFrameValid_ = false;
}

void ProgramUniforms::Claim() {
  if (!program_ || program_->ClaimUniforms(seen_)) return;
  sentDefaults_ = {kNothingSent, kNothingSent, 0, 0.0f, 0.0f, kNothingSent, kNothingSent};
  sentFrameValid_ = false;
  for (float& sent : sentParams_) sent = kNothingSent;
}

// NaN never equals itself, so a NaN value is always sent.
void ProgramUniforms::SetFloat(GLint at, float value, float& sent) {
  if (at < 0 || value == sent) return;
  glUniform1f(at, value);
  sent = value;
}

void ProgramUniforms::SendDefaults(const DefaultUniformValues& values) {
  Claim();
  const Defaults& at = defaults_;
  SetFloat(at.time, values.time, sentDefaults_.time);
  SetFloat(at.deltaTime, values.deltaTime, sentDefaults_.deltaTime);
  // The frame counter is an int, which has no NaN, so a separate flag records whether it was sent.
  if (at.frame >= 0 && (!sentFrameValid_ || values.frame != sentDefaults_.frame)) {
    glUniform1i(at.frame, values.frame);
    sentDefaults_.frame = values.frame;
    sentFrameValid_ = true;
  }
  // Resolution is written on every call, with no cache.
  if (at.resolution >= 0) glUniform2f(at.resolution, values.resolutionX, values.resolutionY);
  SetFloat(at.bpm, values.bpm, sentDefaults_.bpm);
  SetFloat(at.phase, values.phase, sentDefaults_.phase);
}

void ProgramUniforms::SendParams(const ParamTable& params) {
  Claim();
  for (std::size_t i = 0; i < params.size() && i < params_.size(); ++i)
    SetFloat(params_[i], params[i]->GetValue(), sentParams_[i]);
}

}  // namespace ffgl
