// The effect memory services an effect may switch on before set-up: the state
// pass (its own feedback buffer), the echo history (past input frames) and the
// pre-pass (a smaller texture of the effect's smooth, expensive part). Each is
// off by default; with all three off nothing is compiled, made or drawn and
// the main program's memory samplers stay unbound.
//
// Lifecycle: Configure before set-up; Init at GL set-up (false when a program
// fails to build, which fails the set-up); per frame RunHistory, RunPre and
// RunState in that order, then Bind in the main pass; Release at GL clean-up,
// after which the next frame starts afresh. A texture that cannot be made
// skips that service's pass and binding for the frame; the next frame tries
// again. The passes leave the framebuffer and viewport for the frame to put
// back after each group.
#pragma once

#include "ffgl/Params.h"
#include "fx/gpu/FrameContext.h"
#include "fx/gpu/FrameUniforms.h"
#include "fx/gpu/Subsystem.h"
#include "fx/memory/EchoHistory.h"
#include "fx/memory/MemoryGeometry.h"
#include "fx/memory/PrePass.h"
#include "fx/memory/StatePass.h"

namespace fx {

class EffectMemory {
 public:
  // Passes are raised to at least 1, echo frames clamped to 0..4.
  void Configure(const MemoryConfig& config);
  const MemoryConfig& Config() const { return config_; }

  // Builds, in this order and only for the services that are on, the state
  // variant, the pre variant and the copy-scaled program. The effect's
  // "Delay" parameter, when it has one, comes in the frame's parameters and
  // is the echo interval.
  bool Init(const SubsystemSetup& setup);
  void Release();

  void RunHistory(const FrameContext& ctx);
  void RunPre(const FrameContext& ctx);
  void RunState(const FrameContext& ctx);
  // Whether the effect uses each service at all (when it does, its pass may
  // still skip a frame).
  bool HasHistory() const { return config_.echoCount > 0; }
  bool HasPre() const { return config_.preEnabled; }
  bool HasState() const { return config_.stateEnabled; }

  // With the main program current: binds the textures of the services in
  // use on their units and sends their uniforms through the main program's
  // frame block. The frame empties the units after the draw.
  void Bind(FrameUniforms& main) const;

  Size StateSize() const { return state_.CurrentSize(); }
  Size EchoSize() const { return echo_.CurrentSize(); }
  Size PreSize() const { return pre_.CurrentSize(); }

 private:
  bool StateInUse() const { return config_.stateEnabled && state_.CurrentSize().width > 0; }
  bool EchoInUse() const { return config_.echoCount > 0 && echo_.CurrentSize().width > 0; }
  bool PreInUse() const { return config_.preEnabled && pre_.CurrentSize().width > 0; }

  MemoryConfig config_;
  StatePass state_;
  PrePass pre_;
  EchoHistory echo_;
};

}  // namespace fx
