// One frame of the framework: analysis passes on the field grid, the
// effect's main program at the render scale, and the copy to the host.
#include "fx/core/FXBase.h"

#include "fx/core/Pass.h"
#include "fx/core/RenderTarget.h"

#include <algorithm>
#include <optional>

// The values Render reads once per frame and hands by const reference to each group runner, so
// every pass of the frame sees the same parameter reads and the same host viewport.
struct FXBase::FrameValues {
  GLuint hostInput = 0;
  GLint hostViewport[4] = {0, 0, 0, 0};
  float renderScale = 1.0f;
  fx::Size renderSize{16, 16};
  bool bigOutput = false;
  float scope = 0.0f;
  float edgeSmooth = 0.0f;
  float keep = 0.0f;
  float motionSens = 0.0f;
  float decay = 0.0f;
  bool revealActive = false;
};

namespace {

// Only the first input texture counts; a missing frame, pointer or texture, or any zero picture or
// allocation size, makes Render fail the frame before any pass runs.
bool HasUsableInput(const ProcessOpenGLStruct* frame) {
  if (!frame || frame->numInputTextures == 0 || !frame->inputTextures || !frame->inputTextures[0])
    return false;
  const FFGLTextureStruct& input = *frame->inputTextures[0];
  // A zero-sized picture or allocation has nothing to read from.
  return input.Width != 0 && input.Height != 0 && input.HardwareWidth != 0 && input.HardwareHeight != 0;
}

// The part of the allocated texture the picture fills, capped at 1: a 1920-wide picture in a
// 2048-wide allocation gives 0.9375. HasUsableInput has already ruled out a zero allocation.
float ShareOf(FFUInt32 picture, FFUInt32 allocated) {
  return std::min(1.0f, static_cast<float>(picture) / static_cast<float>(allocated));
}

// The passes leave the viewport at their own target sizes; this puts the host's back before
// anything that draws at host size.
void RestoreViewport(const GLint (&viewport)[4]) {
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

}  // namespace

FFResult FXBase::Render(ProcessOpenGLStruct* frame) {
  if (!HasUsableInput(frame)) return FF_FAIL;
  const FFGLTextureStruct& input = *frame->inputTextures[0];
  // The grid rows come from the set-up viewport, not the current one, so a resize never rebuilds
  // the field targets.
  const int rows = fx::FieldGridRows(setupViewport_.width, setupViewport_.height);
  if (!EnsureFieldTargets(rows)) return FF_FAIL;

  FrameValues values;
  values.hostInput = input.Handle;
  const float maskSource = Read(params_.maskSource, 0.0f);
  values.scope = Read(params_.scope, 0.0f);
  const float lumaKey = Read(params_.lumaKey, 0.12f);
  // Read before any pass changes the viewport; every later restore and the render size depend on
  // this copy.
  glGetIntegerv(GL_VIEWPORT, values.hostViewport);
  const int width = values.hostViewport[2], height = values.hostViewport[3];
  values.renderScale = fx::RenderScale(static_cast<unsigned>(Read(params_.renderScale, 0.0f)), width, height);
  values.renderSize = fx::RenderSize(width, height, values.renderScale);
  values.bigOutput = fx::IsBigOutput(genericInertia_, values.renderSize);

  // frameStep_ here is still last frame's step; RunFieldsGroup measures this frame's step only
  // after the mask, stabilisation and motion passes have used the old one.
  field_ = {rows, fx::kFieldTexelX, 1.0f / static_cast<float>(rows), ShareOf(input.Width, input.HardwareWidth),
            ShareOf(input.Height, input.HardwareHeight), input.Handle, frameStep_};

  BeginGroup(PassGroup::Stab);
  values.edgeSmooth = Read(params_.edgeSmooth, 0.0f);
  values.keep = fx::KeepFactor(values.edgeSmooth, frameStep_);
  values.motionSens = Read(params_.motionSens, 0.6f);
  values.decay = fx::DecayFactor(Read(params_.motionDecay, 0.92f), frameStep_);
  // Reveal needs all three: framework motion chosen at set-up, motion mode above 0.5 and a motion
  // amount above 0.001.
  values.revealActive = frameworkMotion_ && Read(params_.motionMode, 0.0f) > 0.5f &&
                        Read(params_.motion, 0.0f) > 0.001f;
  RunStabGroup(input, values);

  BeginGroup(PassGroup::Fields);
  mask_.Run(field_, fx::MaskModeFor(values.scope, maskSource), lumaKey, Quad());
  RunFieldsGroup(values);

  // Effect memory (echo history, pre-pass, state) is off unless an effect
  // enables it; its groups keep their place in the frame.
  BeginGroup(PassGroup::Hist);
  BeginGroup(PassGroup::Pre);
  BeginGroup(PassGroup::State);

  BeginGroup(PassGroup::Main);
  // Chosen before the main pass because it decides the main pass's framebuffer and viewport; the
  // blit runs only when the main pass went offscreen.
  const bool offscreen = ChooseOffscreenTarget(values);
  RunMainPass(values, offscreen);

  BeginGroup(PassGroup::Blit);
  if (offscreen) RunBlit(values);

  BeginGroup(PassGroup::Debris);
  EndFrame(values.renderSize, values.renderScale);
  return FF_SUCCESS;
}

void FXBase::RunStabGroup(const FFGLTextureStruct& input, const FrameValues& values) {
  // Stabilisation runs when the scope is at least 0.5 with edge smoothing above 0.001, or whenever
  // reveal is active. An off frame clears both flags so that the next run restarts.
  const bool runs = (values.scope >= 0.5f && values.edgeSmooth > 0.001f) || values.revealActive;
  if (!runs) {
    stabilisationRanLastFrame_ = false;
    revealRanLastFrame_ = false;
    return;
  }
  // Stabilisation resuming after an off frame restarts both histories; reveal turning on while
  // stabilisation kept running restarts reveal alone.
  if (!stabilisationRanLastFrame_) {
    inputStabilisation_.Restart();
    reveal_.Restart();
  }
  if (values.revealActive && !revealRanLastFrame_) reveal_.Restart();
  stabilisationRanLastFrame_ = true;
  revealRanLastFrame_ = values.revealActive;

  // The copy covers the whole allocation so the picture's share stays valid;
  // when scaled it never costs more than the main pass.
  GLuint width = std::max<GLuint>(1, input.HardwareWidth);
  // The copy is never smaller than 1 by 1. When scaled it is also clipped to the render size: a
  // 2048x1152 allocation at a 960x540 render gives 960x540.
  GLuint height = std::max<GLuint>(1, input.HardwareHeight);
  if (fx::IsScaled(values.renderScale)) {
    width = std::min(width, static_cast<GLuint>(values.renderSize.width));
    height = std::min(height, static_cast<GLuint>(values.renderSize.height));
  }
  const auto targets = inputStabilisation_.EnsureTargets(width, height);
  // Any result other than Ready drops reveal's targets so they are remade at the new size; Failed
  // also skips the rest of the group.
  if (targets != fx::InputStabilisation::Targets::Ready) reveal_.DropTargets();
  if (targets == fx::InputStabilisation::Targets::Failed) return;

  const bool reveal = values.revealActive && reveal_.Prepare(width, height);
  inputStabilisation_.Run(values.hostInput, 1.0f - values.keep, Quad());
  // From here on, later passes and the main pass's unit 0 read the stabilised copy instead of the
  // host texture.
  field_.currentInput = inputStabilisation_.NewestTexture();
  if (reveal)
    reveal_.Run(inputStabilisation_.NewestTexture(), inputStabilisation_.PreviousTexture(), width, height,
                values.motionSens, values.decay, inputStabilisation_.WarmCounter(), Quad());
  RestoreViewport(values.hostViewport);
}

void FXBase::RunFieldsGroup(const FrameValues& values) {
  // With smoothing on, the minimum blend is 1 - keep (keep 0.8 gives 0.2); with smoothing off it
  // is 1.
  const float fieldAmin = values.edgeSmooth > 0.001f ? 1.0f - values.keep : 1.0f;
  fieldStabilisation_.Run(mask_.Raw().Texture(), fieldAmin, Quad());
  if (frameworkMotion_) motion_.Run(field_, values.motionSens, values.decay, Quad());

  // The passes above used the previous frame's step; physics uses this one.
  const double now = GetHostTime();
  frameStep_ = fx::FrameStep(lastFrameTime_, now);
  lastFrameTime_ = now;

  const float inertia = Read(params_.inertia, 1.0f);
  physics_.Run(field_, fieldStabilisation_.NewestTexture(), frameStep_, inertia, Quad());
  if (values.bigOutput && inertia > 0.0f && physics_.HasInertiaField()) {
    // Height over width, with the width held at 1 or more: a 1920x1080 viewport gives 0.5625.
    const float aspYX = static_cast<float>(values.hostViewport[3]) /
                        static_cast<float>(std::max(values.hostViewport[2], 1));
    physics_.RunInertia(field_, aspYX, Quad());
  }
  RestoreViewport(values.hostViewport);
  // The hook runs after the viewport restore, when every field texture holds this frame's result.
  onFieldsDone();
}

bool FXBase::ChooseOffscreenTarget(const FrameValues& values) {
  // Debris would take the main pass into its own target; without debris
  // resources the choice is between the offscreen target and the host's.
  if (!fx::IsScaled(values.renderScale)) return false;
  // The copy program is compiled on the first scaled frame. A failure is remembered, so later
  // frames draw at full scale instead of retrying; Clean clears the flag.
  if (!plainCopy_.IsReady() && !plainCopyFailed_) {
    if (fx::CompilePassProgram(plainCopy_, fx::PlainCopyFragmentShader()))
      fx::SetSamplerUnit(plainCopy_, "src", 0);
    else
      plainCopyFailed_ = true;
  }
  // offscreenSize_ is non-zero only while an offscreen target was acquired this frame, which is
  // what OffscreenSize() reports.
  if (plainCopy_.IsReady() &&
      fx::AcquirePooledTarget(offscreen_, values.renderSize.width, values.renderSize.height)) {
    offscreenSize_ = values.renderSize;
    return true;
  }
  offscreenSize_ = {0, 0};
  return false;
}

void FXBase::RunMainPass(const FrameValues& values, bool offscreen) {
  // Keeps the offscreen framebuffer bound for the whole main pass, hooks included, until the
  // function returns; without an offscreen target nothing is rebound.
  std::optional<fx::ScopedFramebufferBinding> binding;
  if (offscreen) {
    offscreen_->target.Clear();
    binding.emplace(offscreen_->target.Framebuffer());
    glViewport(0, 0, offscreenSize_.width, offscreenSize_.height);
  }
  MainShader().Use();
  glUniform2f(main_.maxUV, field_.maxUVx, field_.maxUVy);
  glUniform2f(main_.fieldTexel, field_.texelX, field_.texelY);
  // Resolution is written only for the offscreen size.
  if (offscreen)
    glUniform2f(main_.resolution, static_cast<float>(offscreenSize_.width),
                static_cast<float>(offscreenSize_.height));
  glUniform1f(main_.beatClock, barClock_.Update(GetBarPhase()));
  if (genericInertia_) glUniform1f(main_.fxInertiaPre, values.bigOutput ? 1.0f : 0.0f);
  // Units with nothing to show are bound to no texture, never left pointing
  // at whatever an earlier pass used.
  glUniform1i(main_.revealField, 6);
  glUniform1i(main_.inertiaField, 15);

  const GLuint revealTexture = frameworkMotion_ ? reveal_.NewestTexture() : 0;
  const GLuint inertiaTexture = genericInertia_ && values.bigOutput ? physics_.InertiaTexture() : 0;
  const fx::PassTexture textures[] = {{0, field_.currentInput},
                                      {1, fieldStabilisation_.NewestTexture()},
                                      {3, frameworkMotion_ ? motion_.NewestTexture() : 0u},
                                      {5, physics_.PhysTexture()},
                                      {6, revealTexture},
                                      {15, inertiaTexture}};
  for (const fx::PassTexture& texture : textures) {
    glActiveTexture(GL_TEXTURE0 + texture.unit);
    glBindTexture(GL_TEXTURE_2D, texture.texture);
  }
  onBeforeMainDraw();
  Quad().Draw();
  onAfterMainDraw();
  // Every unit the main pass used is unbound afterwards, so later passes do not see this frame's
  // textures on them.
  for (const fx::PassTexture& texture : textures) {
    glActiveTexture(GL_TEXTURE0 + texture.unit);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  glActiveTexture(GL_TEXTURE0);
}

// Back at the host viewport, this draws the offscreen texture with the plain copy program into the
// framebuffer bound once the main pass's binding has gone.
void FXBase::RunBlit(const FrameValues& values) {
  RestoreViewport(values.hostViewport);
  plainCopy_.Use();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, offscreen_->target.Texture());
  Quad().Draw();
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
}
