#include "fx/fields/MotionField.h"

#include "fx/gpu/FrameGeometry.h"
#include "kyvi_fx_glsl.h"

namespace fx {

namespace {
enum Uniform : std::size_t { kMaxUV, kFieldTexel, kSens, kDecay, kWarm };
}  // namespace

bool MotionField::Compile() {
  return pass_.Compile(fieldsglsl::motion, {"inputTexture", "prevTex", "restartTex"},
                       {"maxUV", "fieldTexel", "sens", "decay", "warm"}, kWarm);
}

bool MotionField::MakeTargets(int rows) {
  return pass_.Make(kFieldColumns, static_cast<GLuint>(rows), GL_RGBA16F);
}

void MotionField::Run(const FrameContext& frame, const MotionInputs& inputs) {
  // A pair that could not be made is never drawn into; the next ensure step
  // makes it again.
  if (!CanRun()) return;
  pass_.Run(frame, frame.currentInput, [&](PassProgram& program) {
    program.Set2f(kMaxUV, frame.maxUVx, frame.maxUVy);
    program.Set2f(kFieldTexel, frame.texelX, frame.texelY);
    program.Set1f(kSens, inputs.sensitivity);
    program.Set1f(kDecay, inputs.decay);
  });
}

}  // namespace fx
