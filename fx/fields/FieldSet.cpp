#include "fx/fields/FieldSet.h"

#include "fx/gpu/FrameGeometry.h"

#include <algorithm>
#include <cmath>

namespace fx {

void FieldSet::Configure(bool frameworkMotion, bool genericInertia, bool motionRead) {
  frameworkMotion_ = frameworkMotion;
  genericInertia_ = genericInertia;
  motionRead_ = motionRead;
}

// In this order; the first failure fails the set-up. The reveal history's
// program is compiled when first needed.
bool FieldSet::Init() {
  if (!mask_.CompileMaskProgram() || !mask_.CompileBlurProgram()) return false;
  if (frameworkMotion_ && !motion_.Compile()) return false;
  if (!physics_.CompilePhysics()) return false;
  if (!inputStabilisation_.Compile() || !fieldStabilisation_.Compile()) return false;
  if (genericInertia_ && !physics_.CompileInertia()) return false;
  return cuts_.Compile();
}

void FieldSet::Release() {
  ReleaseTargets();
  cuts_.ReleaseGL();
  mask_.ReleaseGL();
  fieldStabilisation_.ReleaseGL();
  inputStabilisation_.ReleaseGL();
  motion_.ReleaseGL();
  reveal_.ReleaseGL();
  physics_.ReleaseGL();
  stabilisationRanLastFrame_ = false;
  revealRanLastFrame_ = false;
  plan_ = {};
}

// Re-made together whenever the grid changes or the mask targets are
// missing, so no pass ever runs on a missing target. The cut detector's
// come new with them, so the first frame restarts every temporal pass.
bool FieldSet::EnsureTargets(int rows) {
  if (rows_ == rows && mask_.HasTargets()) return true;
  ReleaseTargets();
  const bool made = mask_.MakeTargets(rows) && fieldStabilisation_.MakeTargets(rows) &&
                    (!frameworkMotion_ || motion_.MakeTargets(rows)) &&
                    physics_.MakeTargets(rows, genericInertia_) && cuts_.MakeTargets(rows);
  if (!made) {
    ReleaseTargets();
    return false;
  }
  rows_ = rows;
  lastFrameTime_ = -1.0;
  return true;
}

void FieldSet::ReleaseTargets() {
  cuts_.ReleaseTargets();
  mask_.ReleaseTargets();
  fieldStabilisation_.ReleaseTargets();
  motion_.ReleaseTargets();
  physics_.ReleaseTargets();
  rows_ = 0;
}

void FieldSet::FrameFields::WriteInto(FrameContext& ctx) const {
  ctx.frameStep = frameStep;
  ctx.previousStep = previousStep;
  ctx.restartState = restartState;
  ctx.currentInput = currentInput;
  ctx.maskField = maskField;
  ctx.motionField = motionField;
  ctx.physField = physField;
  ctx.revealField = revealField;
  ctx.inertiaField = inertiaField;
}

FieldSet::FrameFields FieldSet::Prepare(const FrameContext& ctx) {
  FrameFields fields;
  // The stabilisation and motion passes run on the previous frame's step;
  // physics and everything after the fields on this one. Host time does not
  // change within a call, so both are known before any pass.
  fields.previousStep = frameStep_;
  frameStep_ = fx::FrameStep(lastFrameTime_, ctx.hostTime);
  lastFrameTime_ = ctx.hostTime;
  fields.frameStep = frameStep_;

  plan_ = {};
  // Decided first and read by every temporal pass of the frame.
  plan_.cuts = cuts_.CanRun();
  fields.restartState = plan_.cuts ? cuts_.NextStateTexture() : cuts_.StateTexture();
  plan_.keep = KeepFactor(ctx.params.edgeSmooth, fields.previousStep);
  plan_.decay = DecayFactor(ctx.params.motionDecay, fields.previousStep);
  fields.currentInput = PlanStab(ctx);

  // Each pass below writes the other member of its pair, which is the
  // newest once it has run.
  fields.maskField = fieldStabilisation_.NextTexture();
  // Nothing but the effect and the debris reads the motion field (debris
  // runs with any material but None, whose value rounds to 0, and some
  // amount); a frame no reader can see skips it, and its history restarts
  // when it is next made.
  const bool motionWanted = motionRead_ || DebrisWanted(ctx.params.material, ctx.params.debris);
  plan_.motion = frameworkMotion_ && motion_.CanRun() && motionWanted;
  plan_.restartMotion = plan_.motion && motionSkipped_;
  motionSkipped_ = frameworkMotion_ && !plan_.motion;
  fields.motionField = !frameworkMotion_ ? 0u : plan_.motion ? motion_.NextTexture() : motion_.NewestTexture();
  fields.physField = physics_.CanRun() ? physics_.NextPhysTexture() : physics_.PhysTexture();
  fields.revealField = !frameworkMotion_ ? 0u : plan_.reveal ? reveal_.NextTexture() : reveal_.NewestTexture();
  plan_.inertia = ctx.bigOutput && ctx.params.inertia > 0.0f && physics_.HasInertiaField();
  fields.inertiaField = genericInertia_ && ctx.bigOutput ? physics_.InertiaTexture() : 0u;
  return fields;
}

GLuint FieldSet::PlanStab(const FrameContext& ctx) {
  const FrameParams& params = ctx.params;
  const bool revealActive = frameworkMotion_ && params.motionMode > 0.5f && params.motion > 0.001f;
  const bool runs = (params.scope >= 0.5f && params.edgeSmooth > 0.001f) || revealActive;
  if (!runs) {
    stabilisationRanLastFrame_ = false;
    revealRanLastFrame_ = false;
    return ctx.hostInput;
  }
  if (!stabilisationRanLastFrame_) {
    inputStabilisation_.Restart();
    reveal_.Restart();
  }
  if (revealActive && !revealRanLastFrame_) reveal_.Restart();
  stabilisationRanLastFrame_ = true;
  revealRanLastFrame_ = revealActive;

  // The copy covers the whole allocation so the picture's share stays valid;
  // when scaled it never costs more than the main pass.
  GLuint width = std::max<GLuint>(1, ctx.inputHardwareWidth);
  GLuint height = std::max<GLuint>(1, ctx.inputHardwareHeight);
  if (ctx.scaled) {
    width = std::min(width, static_cast<GLuint>(ctx.renderSize.width));
    height = std::min(height, static_cast<GLuint>(ctx.renderSize.height));
  }
  const auto targets = inputStabilisation_.EnsureTargets(width, height);
  if (targets != InputStabilisation::Targets::Ready) reveal_.DropTargets();
  if (targets == InputStabilisation::Targets::Failed) return ctx.hostInput;

  plan_.stabilise = true;
  plan_.reveal = revealActive && reveal_.Prepare(width, height);
  plan_.stabWidth = width;
  plan_.stabHeight = height;
  return inputStabilisation_.NextTexture();
}

bool FieldSet::RunStab(const FrameContext& ctx) {
  if (plan_.cuts) cuts_.Run(ctx);
  if (!plan_.stabilise) return plan_.cuts;
  inputStabilisation_.Run(ctx, 1.0f - plan_.keep);
  if (plan_.reveal)
    reveal_.Run({.newestStabilised = inputStabilisation_.NewestTexture(),
                 .previousStabilised = inputStabilisation_.PreviousTexture(),
                 .width = plan_.stabWidth,
                 .height = plan_.stabHeight,
                 .motionSens = ctx.params.motionSens,
                 .decay = plan_.decay,
                 .stabilisedInputWarmCounter = inputStabilisation_.WarmCounter(),
                 .restartState = ctx.restartState},
                *ctx.quad);
  return true;
}

void FieldSet::RunFields(const FrameContext& ctx) {
  const ffgl::ScreenQuad& quad = *ctx.quad;
  const float maskMode = MaskModeFor(ctx.params.scope, ctx.params.maskSource);
  const float fieldAmin = ctx.params.edgeSmooth > 0.001f ? 1.0f - plan_.keep : 1.0f;
  // Where everything counts the mask has nothing to blur, and the field
  // stabilisation reduces the picture itself.
  if (maskMode > 1.5f) {
    fieldStabilisation_.RunFromPicture(ctx, fieldAmin);
  } else {
    mask_.Run(ctx, maskMode, ctx.params.lumaKey, quad);
    fieldStabilisation_.Run(ctx, mask_.Raw().Texture(), fieldAmin);
  }
  if (plan_.restartMotion) motion_.Restart();
  if (plan_.motion) motion_.Run(ctx, {ctx.params.motionSens, plan_.decay});
  physics_.Run(ctx);
  if (plan_.inertia) physics_.RunInertia(ctx);
}

}  // namespace fx
