#include "fx/fields/MotionField.h"

#include "fx/gpu/FrameGeometry.h"
#include "fx/gpu/Pass.h"
#include "kyvi_fx_glsl.h"

namespace fx {

bool MotionField::Compile() {
  if (!CompilePassProgram(program_, fieldsglsl::motion)) return false;
  SetSamplerUnit(program_, "inputTexture", 0);
  SetSamplerUnit(program_, "prevTex", 1);
  at_.maxUV = program_.Location("maxUV");
  at_.fieldTexel = program_.Location("fieldTexel");
  at_.sens = program_.Location("sens");
  at_.decay = program_.Location("decay");
  at_.warm = program_.Location("warm");
  return true;
}

bool MotionField::MakeTargets(int rows) {
  warmUp_.Restart();
  return pair_.Make(kFieldColumns, static_cast<GLuint>(rows), GL_RGBA16F);
}

void MotionField::ReleaseTargets() { pair_.Release(); }

void MotionField::ReleaseGL() {
  ReleaseTargets();
  program_.Release();
}

// The pair is made whole or not at all.
bool MotionField::HasTargets() const { return pair_.First().IsValid(); }

void MotionField::Run(const FrameContext& frame, float motionSens, float decay, const ffgl::ScreenQuad& quad) {
  // A pair that could not be made is never drawn into; the next ensure step
  // makes it again.
  if (!CanRun()) return;
  DrawPass(pair_.Other(), program_, {{0, frame.currentInput}, {1, pair_.Newest().Texture()}}, quad, [&] {
    glUniform2f(at_.maxUV, frame.maxUVx, frame.maxUVy);
    glUniform2f(at_.fieldTexel, frame.texelX, frame.texelY);
    glUniform1f(at_.sens, motionSens);
    glUniform1f(at_.decay, decay);
    glUniform1f(at_.warm, warmUp_.Warm());
  });
  pair_.Flip();
  warmUp_.Step();
}

}  // namespace fx
