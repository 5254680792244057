#include "fx/fields/PhysicsField.h"

#include "fx/gpu/FrameGeometry.h"
#include "fx/gpu/Pass.h"
#include "fx/shaders/ShaderLibrary.h"
#include "kyvi_fx_glsl.h"

#include <algorithm>
#include <initializer_list>
#include <string>

namespace fx {
namespace {

// Uniforms of each pass, in the order its Compile declares them.
enum PhysicsUniform : std::size_t { kPhysFieldTexel, kDt, kWarm, kTexelAspect, kPhysInertia };
enum DriveUniform : std::size_t { kDriveFieldTexel };
enum SpringUniform : std::size_t { kSpringDt, kSpringWarm, kInertia };
enum LevelUniform : std::size_t { kLevelFieldTexel };
enum CoarseUniform : std::size_t { kLevelTexel, kTexelRatio, kUseGuess };
enum InertiaUniform : std::size_t { kAspYX };

// The coarse level is a quarter of the field grid each way.
constexpr int kCoarseFactor = 4;

GLuint CoarseColumns() { return static_cast<GLuint>(kFieldColumns / kCoarseFactor); }
GLuint CoarseRows(int rows) { return static_cast<GLuint>((rows + kCoarseFactor - 1) / kCoarseFactor); }

// The physics pass built to step the spring itself; empty (and so failing to
// build) if its needs cannot be joined.
std::string SteppingPhysicsSource() {
  return shaders::PassShaderWithNeeds("physics.glsl", fieldsglsl::physics, "#define FX_STEP_SPRING 1\n").text;
}

}  // namespace

bool PhysicsField::CompilePhysics() {
  return physicsProgram_.Compile(fieldsglsl::physics,
                                 {"fieldTex", "physTex", "physVTex", "coarseTex", "gradTex", "signalBeforeTex",
                                  "restartTex"},
                                 {"fieldTexel", "dt", "warm", "texelAspect"}) &&
         physicsSpringProgram_.Compile(SteppingPhysicsSource(),
                                       {"fieldTex", "physTex", "physVTex", "coarseTex", "gradTex",
                                        "signalBeforeTex", "restartTex"},
                                       {"fieldTexel", "dt", "warm", "texelAspect", "inertia"}) &&
         driveProgram_.Compile(fieldsglsl::physics_drive, {"motionTex", "fieldTex"}, {"fieldTexel"}) &&
         springProgram_.Compile(fieldsglsl::physics_spring,
                                {"fieldTex", "motionTex", "stateTex", "driveTex", "restartTex"},
                                {"dt", "warm", "inertia"}) &&
         gradientProgram_.Compile(fieldsglsl::physics_gradient, {"fieldTex"}, {}) &&
         levelProgram_.Compile(fieldsglsl::physics_level, {"signalTex", "signalBeforeTex"}, {"fieldTexel"}) &&
         levelGradientProgram_.Compile(fieldsglsl::physics_level_gradient, {"levelTex"}, {}) &&
         coarseProgram_.Compile(fieldsglsl::physics_coarse, {"nowTex", "beforeTex", "guessTex"},
                                {"levelTexel", "texelRatio", "useGuess"});
}

bool PhysicsField::CompileInertia() { return inertiaProgram_.Compile(fieldsglsl::inertia, {"physTex"}, {"aspYX"}); }

bool PhysicsField::MakeTargets(int rows, bool withInertiaField) {
  ReleaseTargets();
  warmUp_.Restart();
  newest_ = 0;
  if (rows <= 0) return false;
  const auto height = static_cast<GLuint>(rows);
  for (RenderTarget* target : {&phys_[0], &phys_[1], &spring_[0], &spring_[1]}) {
    if (!target->Create(kFieldColumns, height, GL_RGBA16F)) {
      ReleaseTargets();
      return false;
    }
    target->Clear();
  }
  for (RenderTarget* target : {&signal_[0], &signal_[1]}) {
    if (!target->Create(kFieldColumns, height, GL_R32F)) {
      ReleaseTargets();
      return false;
    }
    target->Clear();
  }
  // The gradient and coarse targets are written whole before every read.
  // Full floats: the temporal difference of a slow move is a few units of
  // the signal's last half-float bit.
  for (RenderTarget* target : {&gradient_, &motion_, &state_}) {
    if (!target->Create(kFieldColumns, height, GL_RGBA32F)) {
      ReleaseTargets();
      return false;
    }
  }
  for (RenderTarget* target : {&level_, &coarse_[0], &coarse_[1], &drive_}) {
    if (!target->Create(CoarseColumns(), CoarseRows(rows), GL_RGBA16F)) {
      ReleaseTargets();
      return false;
    }
  }
  for (RenderTarget* target : {&levelNow_, &levelBefore_}) {
    if (!target->Create(CoarseColumns(), CoarseRows(rows), GL_RGBA32F)) {
      ReleaseTargets();
      return false;
    }
  }
  if (!MakeTwoTargetFramebuffers()) {
    ReleaseTargets();
    return false;
  }
  rows_ = rows;
  if (!withInertiaField) return true;
  if (!inertiaField_.Create(kFieldColumns, height, GL_RGBA16F)) {
    ReleaseTargets();
    return false;
  }
  // Every use overwrites it whole; cleared anyway so that no read can ever
  // see undefined memory.
  inertiaField_.Clear();
  return true;
}

bool PhysicsField::MakeTwoTargetFramebuffers() {
  for (int i = 0; i < 2; ++i) {
    pairFramebuffer_[i] = TwoTargetFramebuffer(phys_[i], spring_[i]);
    gradientFramebuffer_[i] = TwoTargetFramebuffer(gradient_, signal_[i]);
    if (!pairFramebuffer_[i] || !gradientFramebuffer_[i]) return false;
  }
  levelFramebuffer_ = TwoTargetFramebuffer(levelNow_, levelBefore_);
  motionFramebuffer_ = TwoTargetFramebuffer(motion_, state_);
  return levelFramebuffer_ && motionFramebuffer_;
}

void PhysicsField::ReleaseTargets() {
  for (ffgl::Framebuffer& framebuffer : pairFramebuffer_) framebuffer.Release();
  for (ffgl::Framebuffer& framebuffer : gradientFramebuffer_) framebuffer.Release();
  levelFramebuffer_.Release();
  motionFramebuffer_.Release();
  for (RenderTarget* target :
       {&phys_[0], &phys_[1], &spring_[0], &spring_[1], &gradient_, &signal_[0], &signal_[1], &level_, &levelNow_,
        &levelBefore_, &coarse_[0], &coarse_[1], &motion_, &state_, &drive_, &inertiaField_})
    target->Release();
  rows_ = 0;
}

void PhysicsField::ReleaseGL() {
  ReleaseTargets();
  physicsProgram_.Release();
  physicsSpringProgram_.Release();
  driveProgram_.Release();
  springProgram_.Release();
  gradientProgram_.Release();
  levelProgram_.Release();
  levelGradientProgram_.Release();
  coarseProgram_.Release();
  inertiaProgram_.Release();
}

bool PhysicsField::HasTargets() const {
  return phys_[0].IsValid() && phys_[1].IsValid() && spring_[0].IsValid() && spring_[1].IsValid() &&
         gradient_.IsValid() && signal_[0].IsValid() && signal_[1].IsValid() && level_.IsValid() &&
         levelNow_.IsValid() && levelBefore_.IsValid() &&
         coarse_[0].IsValid() && coarse_[1].IsValid() && motion_.IsValid() && state_.IsValid() && drive_.IsValid() &&
         pairFramebuffer_[0] && pairFramebuffer_[1] && gradientFramebuffer_[0] && gradientFramebuffer_[1] &&
         levelFramebuffer_ && motionFramebuffer_;
}

bool PhysicsField::CanRun() const {
  return HasTargets() && physicsProgram_.IsReady() && physicsSpringProgram_.IsReady() && driveProgram_.IsReady() &&
         springProgram_.IsReady() &&
         gradientProgram_.IsReady() && levelProgram_.IsReady() && levelGradientProgram_.IsReady() &&
         coarseProgram_.IsReady();
}

void PhysicsField::Run(const FrameContext& ctx) {
  // Targets that could not be made are never drawn into.
  if (!CanRun() || !ctx.quad) return;
  const int other = 1 - newest_;
  Solve(other, ctx, ctx.maskField, ctx.frameStep, ctx.params.inertia, *ctx.quad);
  newest_ = other;
  warmUp_.Step();
}

void PhysicsField::Solve(int into, const FrameContext& frame, GLuint stabilisedMask, float frameStep,
                         float inertia, const ffgl::ScreenQuad& quad) {
  // This frame's signal goes where this frame's pair does; the newest is
  // the previous frame's.
  gradientProgram_.Draw(gradientFramebuffer_[into].Name(), WholeOf(gradient_), {stabilisedMask}, quad, [] {});
  const GLuint signalBefore = signal_[newest_].Texture();
  levelProgram_.Draw(level_, {signal_[into].Texture(), signalBefore}, quad,
                     [&] { levelProgram_.Set2f(kLevelFieldTexel, frame.texelX, frame.texelY); });

  // This frame's and the previous frame's signal, each with its central
  // differences, read by both coarse steps: both written by one draw.
  levelGradientProgram_.Draw(levelFramebuffer_.Name(), WholeOf(levelNow_), {level_.Texture()}, quad, [] {});

  const float coarseColumns = static_cast<float>(level_.Width());
  const float coarseRows = static_cast<float>(level_.Height());
  const float ratioX = static_cast<float>(kFieldColumns) / coarseColumns;
  const float ratioY = static_cast<float>(rows_) / coarseRows;
  // Two steps: the second starts from the first one's move.
  for (int step = 0; step < 2; ++step) {
    const GLuint guess = step == 0 ? 0 : coarse_[0].Texture();
    coarseProgram_.Draw(coarse_[step], {levelNow_.Texture(), levelBefore_.Texture(), guess}, quad, [&] {
      coarseProgram_.Set2f(kLevelTexel, 1.0f / coarseColumns, 1.0f / coarseRows);
      coarseProgram_.Set2f(kTexelRatio, ratioX, ratioY);
      coarseProgram_.Set1f(kUseGuess, step == 0 ? 0.0f : 1.0f);
    });
  }

  // Up to Inertia 1 the spring is driven by each piece's own acceleration,
  // which the solve has in hand: it steps the spring itself and writes both
  // members of the pair at once, as the two passes below would.
  const std::initializer_list<GLuint> solveInputs = {stabilisedMask,           phys_[newest_].Texture(),
                                                      spring_[newest_].Texture(), coarse_[1].Texture(),
                                                      gradient_.Texture(),      signalBefore,
                                                      frame.restartState};
  if (inertia <= 1.0f) {
    physicsSpringProgram_.Draw(pairFramebuffer_[into].Name(), WholeOf(phys_[into]), solveInputs, quad, [&] {
      physicsSpringProgram_.Set2f(kPhysFieldTexel, frame.texelX, frame.texelY);
      physicsSpringProgram_.Set1f(kDt, frameStep);
      physicsSpringProgram_.Set1f(kWarm, warmUp_.Warm());
      physicsSpringProgram_.Set1f(kTexelAspect, frame.texelAspect);
      physicsSpringProgram_.Set1f(kPhysInertia, inertia);
    });
    return;
  }
  // Everything but the spring's step, into both of its targets at once.
  physicsProgram_.Draw(motionFramebuffer_.Name(), WholeOf(motion_), solveInputs, quad, [&] {
                         physicsProgram_.Set2f(kPhysFieldTexel, frame.texelX, frame.texelY);
                         physicsProgram_.Set1f(kDt, frameStep);
                         physicsProgram_.Set1f(kWarm, warmUp_.Warm());
                         physicsProgram_.Set1f(kTexelAspect, frame.texelAspect);
                       });
  driveProgram_.Draw(drive_, {motion_.Texture(), stabilisedMask}, quad,
                       [&] { driveProgram_.Set2f(kDriveFieldTexel, frame.texelX, frame.texelY); });
  // Both members of the pair at once: physTex and physVTex are the two
  // colour attachments of the pair's framebuffer.
  springProgram_.Draw(pairFramebuffer_[into].Name(), WholeOf(phys_[into]),
                      {stabilisedMask, motion_.Texture(), state_.Texture(), drive_.Texture(), frame.restartState},
                      quad, [&] {
                        springProgram_.Set1f(kSpringDt, frameStep);
                        springProgram_.Set1f(kSpringWarm, warmUp_.Warm());
                        springProgram_.Set1f(kInertia, inertia);
                      });
}

void PhysicsField::RunInertia(const FrameContext& ctx) {
  if (!inertiaField_.IsValid() || !phys_[newest_].IsValid() || !inertiaProgram_.IsReady() || !ctx.quad) return;
  const float aspYX =
      static_cast<float>(ctx.hostViewport.height) / static_cast<float>(std::max(ctx.hostViewport.width, 1));
  inertiaProgram_.Draw(inertiaField_, {phys_[newest_].Texture()}, *ctx.quad,
                       [&] { inertiaProgram_.Set1f(kAspYX, aspYX); });
}

}  // namespace fx
