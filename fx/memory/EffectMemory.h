// The effect memory services an effect may switch on before set-up: the state
// pass (its own feedback buffer), the echo history (past input frames) and the
// pre-pass (a smaller texture of the effect's smooth, expensive part). Each is
// off by default; with all three off nothing is compiled, made or drawn and
// the main program's memory samplers stay unbound.
//
// Lifecycle: Configure before set-up; Init at GL set-up (false when a program
// fails to build, which fails the set-up); per frame RunEchoCapture,
// RunPrePass and RunStatePasses in that order, then BindMain / UnbindMain
// around the main draw; Release at GL clean-up, after which the next frame
// starts afresh. A texture that cannot be made skips that service's pass and
// binding for the frame; the next frame tries again.
#pragma once

#include "ScreenQuad.h"
#include "ShaderProgram.h"
#include "fx/memory/EchoHistory.h"
#include "fx/memory/MemoryFrame.h"
#include "fx/memory/MemoryGeometry.h"
#include "fx/memory/PrePass.h"
#include "fx/memory/StatePass.h"

#include <string_view>

namespace fx {

struct MemoryConfig {
  bool state = false;
  float stateScale = 1.0f;  // of the host viewport
  int statePasses = 1;      // per frame
  int echoFrames = 0;       // 0 (off) to 4
  float echoScale = 0.5f;   // of the host viewport
  float echoInterval = 0.1f;  // seconds between captures
  bool pre = false;
  float preScale = 0.5f;    // of the render size
  int prePixelCap = kDefaultPrePixelCap;
  Size preFixedSize{0, 0};  // 0 x 0: follow the render size

  bool AnyOn() const { return state || echoFrames > 0 || pre; }
};

class EffectMemory {
 public:
  // Passes are raised to at least 1, echo frames clamped to 0..4.
  void Configure(const MemoryConfig& config);
  const MemoryConfig& Config() const { return config_; }

  // Builds, in this order and only for the services that are on, the state
  // variant, the pre variant and the copy-scaled program, then points the
  // main program's memory samplers at their units. The variant codes are the
  // assembled fragment codes, wrapped here like the main program's.
  bool Init(std::string_view stateFragmentCode, std::string_view preFragmentCode,
            const std::vector<std::shared_ptr<ffglqs::Param>>& params, ffgl::ShaderProgram& mainProgram);
  void Release();

  // Each restores the host viewport when it drew.
  void RunEchoCapture(const MemoryFrame& frame, const ffgl::ScreenQuad& quad);
  void RunPrePass(const MemoryFrame& frame, const ffgl::ScreenQuad& quad);
  void RunStatePasses(const MemoryFrame& frame, const ffgl::ScreenQuad& quad);

  // The main program must be current. Binds the memory textures of the
  // services in use and sets their uniforms; UnbindMain empties the units
  // again and leaves unit 0 active.
  void BindMain() const;
  void UnbindMain() const;

  Size StateSize() const { return state_.CurrentSize(); }
  Size EchoSize() const { return echo_.CurrentSize(); }
  Size PreSize() const { return pre_.CurrentSize(); }

 private:
  bool StateInUse() const { return config_.state && state_.CurrentSize().width > 0; }
  bool EchoInUse() const { return config_.echoFrames > 0 && echo_.CurrentSize().width > 0; }
  bool PreInUse() const { return config_.pre && pre_.CurrentSize().width > 0; }

  MemoryConfig config_;
  StatePass state_;
  PrePass pre_;
  EchoHistory echo_;
  struct {
    GLint stateTexel = -1, stateDt = -1, echoAge = -1, echoCount = -1, preTexel = -1;
  } main_;
};

}  // namespace fx
