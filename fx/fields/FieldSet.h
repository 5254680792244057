// All analysis passes of a frame, owned together: the cut detector, input
// stabilisation and the reveal history (the stab group), then the mask
// field with its blurs, field stabilisation, motion and physics on the field
// grid (the fields group). The cut detector runs first: every pass after it
// that carries state from frame to frame restarts through the state it
// writes, at set-up and at a cut alike. FXBase holds one and calls it in
// this order each frame:
//   EnsureTargets(rows)  - false: the frame fails (nothing drawn)
//   Prepare(ctx)         - decides the frame's passes, makes what they need
//                          and answers the frame's textures and steps, which
//                          the context is built with (it reads the context
//                          built so far and never writes it)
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
  // What a frame's fields are, decided before any pass runs: each texture
  // names what the passes write this frame (FrameContext says what each is).
  struct FrameFields {
    float frameStep = 1.0f / 60.0f;
    float previousStep = 1.0f / 60.0f;
    GLuint restartState = 0;
    GLuint currentInput = 0;
    GLuint maskField = 0;
    GLuint motionField = 0;
    GLuint physField = 0;
    GLuint revealField = 0;
    GLuint inertiaField = 0;
    // Puts them into a context that is being built.
    void WriteInto(FrameContext& ctx) const;
  };
  // Reads the context's input, geometry, clocks and parameters (everything
  // but what it answers), steps the frame-step clock and plans the passes.
  // Makes the stabilisation and reveal targets when needed (no drawing but
  // their clears).
  FrameFields Prepare(const FrameContext& ctx);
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
  // The input every pass after stabilisation reads: the stabilised one when
  // that pass runs this frame, else the host's.
  GLuint PlanStab(const FrameContext& ctx);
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
