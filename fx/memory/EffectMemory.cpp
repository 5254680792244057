#include "fx/memory/EffectMemory.h"

#include "fx/core/Pass.h"
#include "fx/memory/MemoryUnits.h"

#include <algorithm>

namespace fx {

void EffectMemory::Configure(const MemoryConfig& config) {
  config_ = config;
  config_.statePasses = std::max(1, config.statePasses);
  config_.echoFrames = std::clamp(config.echoFrames, 0, EchoHistory::kMaxFrames);
}

bool EffectMemory::Init(std::string_view stateFragmentCode, std::string_view preFragmentCode,
                        const std::vector<std::shared_ptr<ffglqs::Param>>& params,
                        ffgl::ShaderProgram& mainProgram) {
  if (config_.state && !state_.Compile(stateFragmentCode, params)) return false;
  if (config_.pre && !pre_.Compile(preFragmentCode, params)) return false;
  if (config_.echoFrames > 0 && !echo_.Compile()) return false;
  if (!config_.AnyOn()) return true;

  namespace unit = memoryunits;
  SetSamplerUnit(mainProgram, "preTex", static_cast<GLint>(unit::kPre));
  SetSamplerUnit(mainProgram, "stateTex", static_cast<GLint>(unit::kState));
  SetSamplerUnit(mainProgram, "echoTex0", static_cast<GLint>(unit::kEcho0));
  SetSamplerUnit(mainProgram, "echoTex1", static_cast<GLint>(unit::kEcho0 + 1));
  SetSamplerUnit(mainProgram, "echoTex2", static_cast<GLint>(unit::kEcho0 + 2));
  SetSamplerUnit(mainProgram, "echoTex3", static_cast<GLint>(unit::kEcho0 + 3));
  main_ = {mainProgram.Location("stateTexel"), mainProgram.Location("stateDt"),
           mainProgram.Location("echoAge"), mainProgram.Location("echoCount"),
           mainProgram.Location("preTexel")};
  return true;
}

void EffectMemory::Release() {
  state_.Release();
  pre_.Release();
  echo_.Release();
  main_ = {};
}

void EffectMemory::RunEchoCapture(const MemoryFrame& frame, const ffgl::ScreenQuad& quad) {
  if (config_.echoFrames <= 0) return;
  const float interval = EchoInterval(frame.delay, config_.echoInterval);
  echo_.Run(frame, config_.echoFrames, config_.echoScale, interval, quad);
}

void EffectMemory::RunPrePass(const MemoryFrame& frame, const ffgl::ScreenQuad& quad) {
  if (!config_.pre) return;
  pre_.Run(frame, config_.preScale, config_.prePixelCap, config_.preFixedSize, quad);
}

void EffectMemory::RunStatePasses(const MemoryFrame& frame, const ffgl::ScreenQuad& quad) {
  if (!config_.state) return;
  state_.Run(frame, config_.stateScale, config_.statePasses, PreInUse() ? pre_.Texture() : 0u,
             pre_.CurrentSize(), quad);
}

void EffectMemory::BindMain() const {
  namespace unit = memoryunits;
  if (StateInUse()) {
    const Size size = state_.CurrentSize();
    glActiveTexture(GL_TEXTURE0 + unit::kState);
    glBindTexture(GL_TEXTURE_2D, state_.LatestTexture());
    glUniform2f(main_.stateTexel, 1.0f / static_cast<float>(size.width), 1.0f / static_cast<float>(size.height));
    glUniform1f(main_.stateDt, state_.StepSeconds());
  }
  if (EchoInUse()) {
    for (int echo = 0; echo < EchoHistory::kMaxFrames; ++echo) {
      glActiveTexture(GL_TEXTURE0 + unit::kEcho0 + static_cast<GLuint>(echo));
      glBindTexture(GL_TEXTURE_2D, echo_.EchoTexture(echo));
    }
    const auto& ages = echo_.Ages();
    glUniform4f(main_.echoAge, ages[0], ages[1], ages[2], ages[3]);
    glUniform1i(main_.echoCount, config_.echoFrames);
  }
  if (PreInUse()) {
    const Size size = pre_.CurrentSize();
    glActiveTexture(GL_TEXTURE0 + unit::kPre);
    glBindTexture(GL_TEXTURE_2D, pre_.Texture());
    glUniform2f(main_.preTexel, 1.0f / static_cast<float>(size.width), 1.0f / static_cast<float>(size.height));
  }
  glActiveTexture(GL_TEXTURE0);
}

void EffectMemory::UnbindMain() const {
  if (!config_.AnyOn()) return;
  namespace unit = memoryunits;
  const GLuint units[] = {unit::kPre, unit::kState, unit::kEcho0, unit::kEcho0 + 1, unit::kEcho0 + 2,
                          unit::kEcho0 + 3};
  for (const GLuint used : units) {
    glActiveTexture(GL_TEXTURE0 + used);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  glActiveTexture(GL_TEXTURE0);
}

}  // namespace fx
