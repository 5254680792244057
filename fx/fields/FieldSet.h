// All analysis passes of a frame, owned together: the cut detector, input
// stabilisation and the reveal history (the stab group), then the mask
// field with its blurs, field stabilisation, motion and physics on the field
// grid (the fields group). The cut detector runs first: every pass after it
// that carries state from frame to frame restarts through the state it
// writes, at set-up and at a cut alike. FXBase holds one and calls it in
// this order each frame:
//   EnsureTargets(rows)  - false: the frame fails (nothing drawn)
//   Prepare(ctx)         - decides the frame's passes, makes what they need
//                          and fills the context's textures and frame steps
//   RunStab(ctx), RunFields(ctx)
// Compile failures at Init() fail the GL set-up; a lazily compiled program
// that fails (reveal history) only skips its pass until Release().
#pragma once

#include "fx/fields/CutDetector.h"
#include "fx/fields/MaskField.h"
#include "fx/fields/MotionField.h"
#include "fx/fields/PhysicsField.h"
#include "fx/fields/RevealHistory.h"
#include "fx/fields/Stabilisation.h"
#include "fx/gpu/FrameContext.h"

namespace fx {

class FieldSet {
 public:
  // From setup(), before any GL. motionRead: the effect reads the motion
  // field; otherwise it is made only on frames whose debris may read it.
  void Configure(bool frameworkMotion, bool genericInertia, bool motionRead);
  // Compiles the field programs in their fixed order; false on the first failure.
  bool Init();
  // Every program and target, the recorded sizes and the carried flags.
  void Release();

  // Makes the field-grid targets when the grid changed or they are missing;
  // a partial failure releases everything and records no grid. A re-made
  // grid restarts the frame-step clock.
  bool EnsureTargets(int rows);
  // Reads the context's geometry and parameters, steps the frame-step clock
  // and fills currentInput, the field textures, frameStep and previousStep.
  // Makes the stabilisation and reveal targets when needed (no drawing but
  // their clears).
  void Prepare(FrameContext& ctx);
  // True when it drew (the viewport is then left at a target's size).
  bool RunStab(const FrameContext& ctx);
  // Whether RunStab draws this frame (known once Prepare has run).
  bool StabPlanned() const { return plan_.cuts || plan_.stabilise; }
  // Leaves the viewport at the field grid's size.
  void RunFields(const FrameContext& ctx);

  int Rows() const { return rows_; }
  float FrameStep() const { return frameStep_; }

 private:
  struct Plan {
    bool cuts = false;
    bool stabilise = false;
    bool reveal = false;
    GLuint stabWidth = 0, stabHeight = 0;
    float keep = 0.0f;
    float decay = 0.0f;
    bool motion = false;
    bool restartMotion = false;
    bool inertia = false;
  };
  void PlanStab(FrameContext& ctx);
  void ReleaseTargets();

  bool frameworkMotion_ = false;
  bool genericInertia_ = false;
  bool motionRead_ = false;
  bool motionSkipped_ = false;  // its history is stale: it restarts when next made

  CutDetector cuts_;
  MaskField mask_;
  FieldStabilisation fieldStabilisation_;
  InputStabilisation inputStabilisation_;
  MotionField motion_;
  RevealHistory reveal_;
  PhysicsField physics_;

  Plan plan_;
  int rows_ = 0;  // grid the field targets were made for
  bool stabilisationRanLastFrame_ = false;
  bool revealRanLastFrame_ = false;
  double lastFrameTime_ = -1.0;
  float frameStep_ = 1.0f / 60.0f;
};

}  // namespace fx
