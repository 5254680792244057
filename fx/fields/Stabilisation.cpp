/*
 * Drives two TemporalPass objects that steady values over frames: the input one at the picture's
 * own size in RGBA8, and the field one on the 480-column grid in RGBA16F. The field one also owns
 * a second program, built from the same shader source with FX_FROM_PICTURE defined, which
 * TemporalPass runs against its own targets through RunWith. Each Run sets only amin; warm is
 * handed to the pass by its position.
 */
#include "fx/fields/Stabilisation.h"

#include "fx/gpu/FrameGeometry.h"
#include "fx/shaders/ShaderLibrary.h"
#include "kyvi_fx_glsl.h"

namespace fx {

namespace {
// Both passes take the same uniforms, in this order; the field pass built
// from the picture takes two more.
enum Uniform : std::size_t { kAmin, kWarm, kMaxUV, kFieldTexel };
}  // namespace

bool InputStabilisation::Compile() {
  return pass_.Compile(fieldsglsl::stabilise_input, {"inputTexture", "prevTex", "restartTex"}, {"amin", "warm"},
                       kWarm);
}

void InputStabilisation::ReleaseGL() {
  ReleaseTargets();
  pass_.ReleaseGL();
}

InputStabilisation::Targets InputStabilisation::EnsureTargets(GLuint width, GLuint height) {
  // Keeping the same size with targets in place keeps the history: 1920x1080 twice gives Ready,
  // then 1280x720 gives Remade.
  if (width == width_ && height == height_ && pass_.HasTargets()) return Targets::Ready;
  if (!pass_.Make(width, height, GL_RGBA8)) {
    // Zeroing the recorded size makes the next call try Make again, even when the old size is
    // asked for.
    width_ = height_ = 0;
    return Targets::Failed;
  }
  width_ = width;
  height_ = height;
  return Targets::Remade;
}

void InputStabilisation::ReleaseTargets() {
  pass_.ReleaseTargets();
  width_ = height_ = 0;
}

void InputStabilisation::Run(const FrameContext& ctx, float amin) {
  pass_.Run(ctx, ctx.hostInput, [&](PassProgram& program) { program.Set1f(kAmin, amin); });
}

bool FieldStabilisation::Compile() {
  // The && skips the picture variant when the plain shader fails; the variant's four uniform names
  // line up with kAmin through kFieldTexel.
  return pass_.Compile(fieldsglsl::stabilise_field, {"curTex", "prevTex", "restartTex"}, {"amin", "warm"}, kWarm) &&
         fromPicture_.Compile(
             shaders::PassShaderWithNeeds("stabilise_field.glsl", fieldsglsl::stabilise_field,
                                          "#define FX_FROM_PICTURE 1\n")
                 .text,
             {"curTex", "prevTex", "restartTex"}, {"amin", "warm", "maxUV", "fieldTexel"});
}

void FieldStabilisation::ReleaseGL() {
  pass_.ReleaseGL();
  fromPicture_.Release();
}

bool FieldStabilisation::MakeTargets(int rows) {
  return pass_.Make(kFieldColumns, static_cast<GLuint>(rows), GL_RGBA16F);
}

void FieldStabilisation::Run(const FrameContext& ctx, GLuint rawMaskField, float amin) {
  pass_.Run(ctx, rawMaskField, [&](PassProgram& program) { program.Set1f(kAmin, amin); });
}

void FieldStabilisation::RunFromPicture(const FrameContext& ctx, float amin) {
  pass_.RunWith(fromPicture_, kWarm, ctx, ctx.currentInput, [&](PassProgram& program) {
    program.Set1f(kAmin, amin);
    program.Set2f(kMaxUV, ctx.maxUVx, ctx.maxUVy);
    program.Set2f(kFieldTexel, ctx.texelX, ctx.texelY);
  });
}

}  // namespace fx
