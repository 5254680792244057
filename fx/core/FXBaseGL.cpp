// GL set-up and clean-up of the framework, and the field targets that follow
// the analysis grid.
#include "fx/core/FXBase.h"

#include "fx/core/Pass.h"

FFResult FXBase::Init() {
  setupViewport_ = GetViewport();
  ResolveMainLocations();
  return CompileFieldPrograms() ? FF_SUCCESS : FF_FAIL;
}

// In this order; the first failure fails the set-up. Programs only some
// frames need (reveal history, plain copy) are compiled when first needed.
bool FXBase::CompileFieldPrograms() {
  if (!mask_.CompileMaskProgram() || !mask_.CompileBlurProgram()) return false;
  if (frameworkMotion_ && !motion_.Compile()) return false;
  if (!physics_.CompilePhysics()) return false;
  if (!inputStabilisation_.Compile() || !fieldStabilisation_.Compile()) return false;
  if (genericInertia_ && !physics_.CompileInertia()) return false;
  return true;
}

void FXBase::ResolveMainLocations() {
  ffgl::ShaderProgram& program = MainShader();
  main_ = {program.Location("maxUV"),        program.Location("fieldTexel"),
           program.Location("resolution"),   program.Location("beatClock"),
           program.Location("fxInertiaPre"), program.Location("revealField"),
           program.Location("inertiaField")};
  fx::SetSamplerUnit(program, "inputTexture", 0);
  fx::SetSamplerUnit(program, "maskField", 1);
  fx::SetSamplerUnit(program, "motionField", 3);
  fx::SetSamplerUnit(program, "physField", 5);
}

void FXBase::Clean() {
  ReleaseFieldTargets();
  mask_.ReleaseGL();
  fieldStabilisation_.ReleaseGL();
  inputStabilisation_.ReleaseGL();
  motion_.ReleaseGL();
  reveal_.ReleaseGL();
  physics_.ReleaseGL();
  plainCopy_.Release();
  plainCopyFailed_ = false;
  fx::ReleasePooledTarget(offscreen_);
  offscreenSize_ = {0, 0};
  stabilisationRanLastFrame_ = false;
  revealRanLastFrame_ = false;
  main_ = {};
}

// Re-made together whenever the grid changes or the mask targets are
// missing. A partial failure releases everything and records no grid, so
// the next frame starts again from scratch and no pass ever runs on a
// missing target.
bool FXBase::EnsureFieldTargets(int rows) {
  if (fieldGridRows_ == rows && mask_.HasTargets()) return true;
  ReleaseFieldTargets();
  const bool made = mask_.MakeTargets(rows) && fieldStabilisation_.MakeTargets(rows) &&
                    (!frameworkMotion_ || motion_.MakeTargets(rows)) &&
                    physics_.MakeTargets(rows, genericInertia_);
  if (!made) {
    ReleaseFieldTargets();
    return false;
  }
  fieldGridRows_ = rows;
  lastFrameTime_ = -1.0;
  return true;
}

void FXBase::ReleaseFieldTargets() {
  mask_.ReleaseTargets();
  fieldStabilisation_.ReleaseTargets();
  motion_.ReleaseTargets();
  physics_.ReleaseTargets();
  fieldGridRows_ = 0;
}
