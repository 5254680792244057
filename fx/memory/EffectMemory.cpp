#include "fx/memory/EffectMemory.h"

#include "fx/gpu/Pass.h"
#include "fx/gpu/TextureUnits.h"

#include <algorithm>
#include <cmath>

namespace fx {

void EffectMemory::Configure(const MemoryConfig& config) {
  config_ = config;
  config_.statePasses = std::max(1, config.statePasses);
  config_.echoCount = std::clamp(config.echoCount, 0, EchoHistory::kMaxFrames);
}

bool EffectMemory::Init(const SubsystemSetup& setup) {
  if (!setup.paramTable) return false;
  const ffgl::ParamTable& params = *setup.paramTable;
  if (config_.stateEnabled && !state_.Compile(config_.stateFragmentCode, params)) return false;
  if (config_.preEnabled && !pre_.Compile(config_.preFragmentCode, params)) return false;
  if (config_.echoCount > 0 && !echo_.Compile()) return false;

  return true;
}

void EffectMemory::Release() {
  state_.Release();
  pre_.Release();
  echo_.Release();
}

void EffectMemory::RunHistory(const FrameContext& ctx) {
  if (config_.echoCount <= 0) return;
  // NaN without the effect's own "Delay".
  const float* delay = std::isnan(ctx.params.delay) ? nullptr : &ctx.params.delay;
  const float interval = EchoInterval(delay, config_.echoInterval);
  echo_.Run(ctx, config_.echoCount, config_.echoScale, interval);
}

void EffectMemory::RunPre(const FrameContext& ctx) {
  if (!config_.preEnabled) return;
  pre_.Run(ctx, config_);
}

void EffectMemory::RunState(const FrameContext& ctx) {
  if (!config_.stateEnabled) return;
  state_.Run(ctx, config_.stateScale, config_.statePasses, PreInUse() ? pre_.Texture() : 0u, pre_.CurrentSize());
}

void EffectMemory::Bind(FrameUniforms& main) const {
  // A unit whose service is off holds no texture, so an effect that reads it
  // anyway gets the fixed empty read instead of whatever an earlier pass of
  // the frame left there (the frame's bindings are tracked, not reset per pass).
  if (!StateInUse()) BindTexture(units::kState, 0);
  if (!EchoInUse())
    for (int echo = 0; echo < EchoHistory::kMaxFrames; ++echo) BindTexture(units::kEcho0 + static_cast<GLuint>(echo), 0);
  if (!PreInUse()) BindTexture(units::kPre, 0);
  if (StateInUse()) {
    const Size size = state_.CurrentSize();
    BindTexture(units::kState, state_.LatestTexture());
    main.Set2f(kStateTexel, 1.0f / static_cast<float>(size.width), 1.0f / static_cast<float>(size.height));
    main.Set1f(kStateDt, state_.StepSeconds());
  }
  if (EchoInUse()) {
    for (int echo = 0; echo < EchoHistory::kMaxFrames; ++echo)
      BindTexture(units::kEcho0 + static_cast<GLuint>(echo), echo_.EchoTexture(echo));
    const auto& ages = echo_.Ages();
    main.Set4f(kEchoAge, ages[0], ages[1], ages[2], ages[3]);
    main.Set1i(kEchoCount, config_.echoCount);
  }
  if (PreInUse()) {
    const Size size = pre_.CurrentSize();
    BindTexture(units::kPre, pre_.Texture());
    main.Set2f(kPreTexel, 1.0f / static_cast<float>(size.width), 1.0f / static_cast<float>(size.height));
  }
  // Inside a frame the tracked bindings put unit 0 back at the frame's end; a
  // raw switch here would leave them believing another unit is active.
  if (!InFrame() && (config_.stateEnabled || config_.echoCount > 0 || config_.preEnabled)) glActiveTexture(GL_TEXTURE0);
}

}  // namespace fx
