// The motion field on the field grid: per texel a fading motion history (r),
// this frame's raw motion (g) and the luma the next frame compares with (b).
#pragma once

#include "fx/gpu/FrameContext.h"
#include "fx/gpu/TemporalPass.h"

namespace fx {

struct MotionInputs {
  float sensitivity = 0.0f;  // the Motion_Sens parameter
  float decay = 0.0f;        // per-frame factor (DecayFactor), not the raw parameter
};

class MotionField {
 public:
  bool Compile();
  // Makes and clears both members and restarts the warm-up.
  bool MakeTargets(int rows);
  void ReleaseTargets() { pass_.ReleaseTargets(); }
  void ReleaseGL() { pass_.ReleaseGL(); }
  bool HasTargets() const { return pass_.HasTargets(); }
  // Clears both members and restarts the warm-up, as new targets would be.
  void Restart() { pass_.Clear(); }

  // The context's current input and the newest member → other member;
  // flips, steps the warm-up.
  void Run(const FrameContext& frame, const MotionInputs& inputs);
  GLuint NewestTexture() const { return pass_.NewestTexture(); }
  // Whether Run() draws, and the texture it writes (newest after it).
  bool CanRun() const { return pass_.CanRun(); }
  GLuint NextTexture() const { return pass_.NextTexture(); }

 private:
  TemporalPass pass_;
};

}  // namespace fx
