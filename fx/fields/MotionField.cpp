#include "fx/fields/MotionField.h"

#include "fx/gpu/FrameGeometry.h"
#include "kyvi_fx_glsl.h"

namespace fx {

namespace {
enum Uniform : std::size_t { kMaxUV, kFieldTexel, kSens, kDecay, kWarm };
}  // namespace

bool MotionField::Compile() {
  return program_.Compile(fieldsglsl::motion, {"inputTexture", "prevTex", "restartTex"},
                          {"maxUV", "fieldTexel", "sens", "decay", "warm"});
}

bool MotionField::MakeTargets(int rows) {
  warmUp_.Restart();
  return pair_.Make(kFieldColumns, static_cast<GLuint>(rows), GL_RGBA16F);
}

void MotionField::ReleaseTargets() { pair_.Release(); }

void MotionField::Restart() {
  warmUp_.Restart();
  if (!HasTargets()) return;
  pair_.Newest().Clear();
  pair_.Other().Clear();
}

void MotionField::ReleaseGL() {
  ReleaseTargets();
  program_.Release();
}

// The pair is made whole or not at all.
bool MotionField::HasTargets() const { return pair_.First().IsValid(); }

void MotionField::Run(const FrameContext& frame, const MotionInputs& inputs) {
  // A pair that could not be made is never drawn into; the next ensure step
  // makes it again.
  if (!CanRun()) return;
  program_.Draw(pair_.Other(), {frame.currentInput, pair_.Newest().Texture(), frame.restartState}, *frame.quad, [&] {
    program_.Set2f(kMaxUV, frame.maxUVx, frame.maxUVy);
    program_.Set2f(kFieldTexel, frame.texelX, frame.texelY);
    program_.Set1f(kSens, inputs.sensitivity);
    program_.Set1f(kDecay, inputs.decay);
    program_.Set1f(kWarm, warmUp_.Warm());
  });
  pair_.Flip();
  warmUp_.Step();
}

}  // namespace fx
