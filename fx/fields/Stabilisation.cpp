#include "fx/fields/Stabilisation.h"

#include "fx/gpu/FrameGeometry.h"
#include "kyvi_fx_glsl.h"

namespace fx {

namespace {
// Both passes take the same uniforms, in this order.
enum Uniform : std::size_t { kAmin, kWarm };
}  // namespace

bool InputStabilisation::Compile() {
  return program_.Compile(fieldsglsl::stabilise_input, {"inputTexture", "prevTex", "restartTex"}, {"amin", "warm"});
}

void InputStabilisation::ReleaseGL() {
  ReleaseTargets();
  program_.Release();
}

InputStabilisation::Targets InputStabilisation::EnsureTargets(GLuint width, GLuint height) {
  if (width == width_ && height == height_ && pair_.First().IsValid()) return Targets::Ready;
  warmUp_.Restart();
  if (!pair_.Make(width, height, GL_RGBA8)) {
    width_ = height_ = 0;
    return Targets::Failed;
  }
  width_ = width;
  height_ = height;
  return Targets::Remade;
}

void InputStabilisation::ReleaseTargets() {
  pair_.Release();
  width_ = height_ = 0;
}

void InputStabilisation::Run(const FrameContext& ctx, float amin) {
  program_.Draw(pair_.Other(), {ctx.hostInput, pair_.Newest().Texture(), ctx.restartState}, *ctx.quad, [&] {
    program_.Set1f(kAmin, amin);
    program_.Set1f(kWarm, warmUp_.Warm());
  });
  pair_.Flip();
  warmUp_.Step();
}

bool FieldStabilisation::Compile() {
  return program_.Compile(fieldsglsl::stabilise_field, {"curTex", "prevTex", "restartTex"}, {"amin", "warm"});
}

bool FieldStabilisation::MakeTargets(int rows) {
  warmUp_.Restart();
  return pair_.Make(kFieldColumns, static_cast<GLuint>(rows), GL_RGBA16F);
}

void FieldStabilisation::ReleaseTargets() { pair_.Release(); }

void FieldStabilisation::ReleaseGL() {
  ReleaseTargets();
  program_.Release();
}

void FieldStabilisation::Run(const FrameContext& ctx, GLuint rawMaskField, float amin) {
  program_.Draw(pair_.Other(), {rawMaskField, pair_.Newest().Texture(), ctx.restartState}, *ctx.quad, [&] {
    program_.Set1f(kAmin, amin);
    program_.Set1f(kWarm, warmUp_.Warm());
  });
  pair_.Flip();
  warmUp_.Step();
}

}  // namespace fx
