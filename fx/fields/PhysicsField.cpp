#include "fx/fields/PhysicsField.h"

#include "fx/gpu/FrameGeometry.h"
#include "fx/gpu/Pass.h"
#include "kyvi_fx_glsl.h"

namespace fx {
namespace {

// The coarse level is a quarter of the field grid each way.
constexpr int kCoarseFactor = 4;

GLuint CoarseColumns() { return static_cast<GLuint>(kFieldColumns / kCoarseFactor); }
GLuint CoarseRows(int rows) { return static_cast<GLuint>((rows + kCoarseFactor - 1) / kCoarseFactor); }

}  // namespace

bool PhysicsField::CompilePhysics() {
  if (!CompilePassProgram(physicsProgram_, fieldsglsl::physics)) return false;
  SetSamplerUnit(physicsProgram_, "fieldTex", 0);
  SetSamplerUnit(physicsProgram_, "physTex", 1);
  SetSamplerUnit(physicsProgram_, "physVTex", 2);
  SetSamplerUnit(physicsProgram_, "coarseTex", 3);
  SetSamplerUnit(physicsProgram_, "gradTex", 4);
  at_.fieldTexel = physicsProgram_.Location("fieldTexel");
  at_.dt = physicsProgram_.Location("dt");
  at_.warm = physicsProgram_.Location("warm");
  at_.inertia = physicsProgram_.Location("inertia");

  if (!CompilePassProgram(gradientProgram_, fieldsglsl::physics_gradient)) return false;
  SetSamplerUnit(gradientProgram_, "fieldTex", 0);
  gradientFieldTexelAt_ = gradientProgram_.Location("fieldTexel");

  if (!CompilePassProgram(levelProgram_, fieldsglsl::physics_level)) return false;
  SetSamplerUnit(levelProgram_, "fieldTex", 0);
  SetSamplerUnit(levelProgram_, "physVTex", 1);
  levelFieldTexelAt_ = levelProgram_.Location("fieldTexel");

  if (!CompilePassProgram(levelGradientProgram_, fieldsglsl::physics_level_gradient)) return false;
  SetSamplerUnit(levelGradientProgram_, "levelTex", 0);
  levelChannelAt_ = levelGradientProgram_.Location("channel");

  if (!CompilePassProgram(coarseProgram_, fieldsglsl::physics_coarse)) return false;
  SetSamplerUnit(coarseProgram_, "nowTex", 0);
  SetSamplerUnit(coarseProgram_, "beforeTex", 1);
  SetSamplerUnit(coarseProgram_, "guessTex", 2);
  coarseAt_.levelTexel = coarseProgram_.Location("levelTexel");
  coarseAt_.texelRatio = coarseProgram_.Location("texelRatio");
  coarseAt_.useGuess = coarseProgram_.Location("useGuess");
  return true;
}

bool PhysicsField::CompileInertia() {
  if (!CompilePassProgram(inertiaProgram_, fieldsglsl::inertia)) return false;
  SetSamplerUnit(inertiaProgram_, "physTex", 0);
  aspYXAt_ = inertiaProgram_.Location("aspYX");
  return true;
}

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
  // The gradient and coarse targets are written whole before every read.
  // Full floats: the temporal difference of a slow move is a few units of
  // the signal's last half-float bit.
  if (!gradient_.Create(kFieldColumns, height, GL_RGBA32F)) {
    ReleaseTargets();
    return false;
  }
  for (RenderTarget* target : {&level_, &coarse_[0], &coarse_[1]}) {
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
  if (!MakePairFramebuffers()) {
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

bool PhysicsField::MakePairFramebuffers() {
  for (int i = 0; i < 2; ++i) {
    pairFramebuffer_[i] = ffgl::Framebuffer::Generate();
    if (!pairFramebuffer_[i]) return false;
    GLenum status = GL_FRAMEBUFFER_UNSUPPORTED;
    {
      ScopedFramebufferBinding binding(pairFramebuffer_[i].Name());
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, phys_[i].Texture(), 0);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, spring_[i].Texture(), 0);
      const GLenum buffers[] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
      glDrawBuffers(2, buffers);  // framebuffer state, kept with it
      status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    }
    if (status != GL_FRAMEBUFFER_COMPLETE) return false;
  }
  return true;
}

void PhysicsField::ReleaseTargets() {
  for (ffgl::Framebuffer& framebuffer : pairFramebuffer_) framebuffer.Release();
  for (RenderTarget* target :
       {&phys_[0], &phys_[1], &spring_[0], &spring_[1], &gradient_, &level_, &levelNow_, &levelBefore_,
        &coarse_[0], &coarse_[1], &inertiaField_})
    target->Release();
  rows_ = 0;
}

void PhysicsField::ReleaseGL() {
  ReleaseTargets();
  physicsProgram_.Release();
  gradientProgram_.Release();
  levelProgram_.Release();
  levelGradientProgram_.Release();
  coarseProgram_.Release();
  inertiaProgram_.Release();
}

bool PhysicsField::HasTargets() const {
  return phys_[0].IsValid() && phys_[1].IsValid() && spring_[0].IsValid() && spring_[1].IsValid() &&
         gradient_.IsValid() && level_.IsValid() && levelNow_.IsValid() && levelBefore_.IsValid() &&
         coarse_[0].IsValid() && coarse_[1].IsValid() && pairFramebuffer_[0] &&
         pairFramebuffer_[1];
}

bool PhysicsField::CanRun() const {
  return HasTargets() && physicsProgram_.IsReady() && gradientProgram_.IsReady() && levelProgram_.IsReady() &&
         levelGradientProgram_.IsReady() && coarseProgram_.IsReady();
}

void PhysicsField::Run(const FrameContext& frame, GLuint stabilisedMask, float frameStep, float inertia,
                       const ffgl::ScreenQuad& quad) {
  // Targets that could not be made are never drawn into.
  if (!CanRun()) return;
  const int other = 1 - newest_;
  Solve(other, frame, stabilisedMask, frameStep, inertia, quad);
  newest_ = other;
  warmUp_.Step();
}

void PhysicsField::Solve(int into, const FrameContext& frame, GLuint stabilisedMask, float frameStep,
                         float inertia, const ffgl::ScreenQuad& quad) {
  DrawPass(gradient_, gradientProgram_, {{0, stabilisedMask}}, quad,
           [&] { glUniform2f(gradientFieldTexelAt_, frame.texelX, frame.texelY); });
  DrawPass(level_, levelProgram_, {{0, stabilisedMask}, {1, spring_[newest_].Texture()}}, quad,
           [&] { glUniform2f(levelFieldTexelAt_, frame.texelX, frame.texelY); });

  // This frame's and the previous frame's signal, each with its central
  // differences, read by both coarse steps.
  for (int channel = 0; channel < 2; ++channel)
    DrawPass(channel == 0 ? levelNow_ : levelBefore_, levelGradientProgram_, {{0, level_.Texture()}}, quad,
             [&] { glUniform1i(levelChannelAt_, channel); });

  const float coarseColumns = static_cast<float>(level_.Width());
  const float coarseRows = static_cast<float>(level_.Height());
  const float ratioX = static_cast<float>(kFieldColumns) / coarseColumns;
  const float ratioY = static_cast<float>(rows_) / coarseRows;
  // Two steps: the second starts from the first one's move.
  for (int step = 0; step < 2; ++step) {
    const GLuint guess = step == 0 ? 0 : coarse_[0].Texture();
    DrawPass(coarse_[step], coarseProgram_, {{0, levelNow_.Texture()}, {1, levelBefore_.Texture()}, {2, guess}}, quad,
             [&] {
      glUniform2f(coarseAt_.levelTexel, 1.0f / coarseColumns, 1.0f / coarseRows);
      glUniform2f(coarseAt_.texelRatio, ratioX, ratioY);
      glUniform1f(coarseAt_.useGuess, step == 0 ? 0.0f : 1.0f);
    });
  }

  // Both members of the pair at once, through the same tracked bindings as
  // DrawPass (outside a frame the helpers make their GL calls directly, so
  // the caller's framebuffer is put back here).
  const bool inFrame = InFrame();
  GLint previousDraw = 0, previousRead = 0;
  if (!inFrame) {
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousDraw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
  }
  BindFramebuffer(pairFramebuffer_[into].Name());
  SetViewport(0, 0, static_cast<GLsizei>(phys_[into].Width()), static_cast<GLsizei>(phys_[into].Height()));
  UseProgram(physicsProgram_.GetGLID());
  const GLuint inputs[] = {stabilisedMask, phys_[newest_].Texture(), spring_[newest_].Texture(),
                           coarse_[1].Texture(), gradient_.Texture()};
  for (GLuint unit = 0; unit < 5; ++unit) BindTexture(unit, inputs[unit]);
  glUniform2f(at_.fieldTexel, frame.texelX, frame.texelY);
  glUniform1f(at_.dt, frameStep);
  glUniform1f(at_.warm, warmUp_.Warm());
  glUniform1f(at_.inertia, inertia);
  DrawQuad(quad);
  if (inFrame) return;
  for (GLuint unit = 0; unit < 5; ++unit) BindTexture(unit, 0);
  BindTexture(0, 0);
  UseProgram(0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previousDraw));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
}

void PhysicsField::RunInertia(const FrameContext& /*frame*/, float aspYX, const ffgl::ScreenQuad& quad) {
  if (!inertiaField_.IsValid() || !phys_[newest_].IsValid() || !inertiaProgram_.IsReady()) return;
  DrawPass(inertiaField_, inertiaProgram_, {{0, phys_[newest_].Texture()}}, quad,
           [&] { glUniform1f(aspYXAt_, aspYX); });
}

}  // namespace fx
