#include "fx/fields/PhysicsField.h"

#include "fx/gpu/FrameGeometry.h"
#include "fx/gpu/Pass.h"
#include "kyvi_fx_glsl.h"

namespace fx {

bool PhysicsField::CompilePhysics() {
  if (!CompilePassProgram(physicsProgram_, fieldsglsl::physics)) return false;
  SetSamplerUnit(physicsProgram_, "fieldTex", 0);
  SetSamplerUnit(physicsProgram_, "physTex", 1);
  SetSamplerUnit(physicsProgram_, "physVTex", 2);
  at_.fieldTexel = physicsProgram_.Location("fieldTexel");
  at_.dt = physicsProgram_.Location("dt");
  at_.warm = physicsProgram_.Location("warm");
  at_.inertia = physicsProgram_.Location("inertia");
  at_.stage = physicsProgram_.Location("stage");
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
  const auto height = static_cast<GLuint>(rows);
  for (RenderTarget* target : {&phys_[0], &phys_[1], &spring_[0], &spring_[1]}) {
    if (!target->Create(kFieldColumns, height, GL_RGBA16F)) {
      ReleaseTargets();
      return false;
    }
    target->Clear();
  }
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

void PhysicsField::ReleaseTargets() {
  for (RenderTarget* target : {&phys_[0], &phys_[1], &spring_[0], &spring_[1], &inertiaField_})
    target->Release();
}

void PhysicsField::ReleaseGL() {
  ReleaseTargets();
  physicsProgram_.Release();
  inertiaProgram_.Release();
}

bool PhysicsField::HasTargets() const {
  return phys_[0].IsValid() && phys_[1].IsValid() && spring_[0].IsValid() && spring_[1].IsValid();
}

void PhysicsField::Run(const FrameContext& frame, GLuint stabilisedMask, float frameStep, float inertia,
                       const ffgl::ScreenQuad& quad) {
  // Targets that could not be made are never drawn into.
  if (!HasTargets() || !physicsProgram_.IsReady()) return;
  const int other = 1 - newest_;
  DrawStage(spring_[other], 0.0f, frame, stabilisedMask, frameStep, inertia, quad);
  DrawStage(phys_[other], 1.0f, frame, stabilisedMask, frameStep, inertia, quad);
  newest_ = other;
  warmUp_.Step();
}

void PhysicsField::DrawStage(const RenderTarget& target, float stage, const FrameContext& frame,
                             GLuint stabilisedMask, float frameStep, float inertia,
                             const ffgl::ScreenQuad& quad) {
  DrawPass(target, physicsProgram_,
           {{0, stabilisedMask}, {1, phys_[newest_].Texture()}, {2, spring_[newest_].Texture()}}, quad, [&] {
    glUniform2f(at_.fieldTexel, frame.texelX, frame.texelY);
    glUniform1f(at_.dt, frameStep);
    glUniform1f(at_.warm, warmUp_.Warm());
    glUniform1f(at_.inertia, inertia);
    glUniform1f(at_.stage, stage);
  });
}

void PhysicsField::RunInertia(const FrameContext& /*frame*/, float aspYX, const ffgl::ScreenQuad& quad) {
  if (!inertiaField_.IsValid() || !phys_[newest_].IsValid() || !inertiaProgram_.IsReady()) return;
  DrawPass(inertiaField_, inertiaProgram_, {{0, phys_[newest_].Texture()}}, quad,
           [&] { glUniform1f(aspYXAt_, aspYX); });
}

}  // namespace fx
