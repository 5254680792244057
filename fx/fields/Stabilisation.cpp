#include "fx/fields/Stabilisation.h"

#include "fx/gpu/FrameGeometry.h"
#include "fx/gpu/Pass.h"
#include "kyvi_fx_glsl.h"

namespace fx {

bool InputStabilisation::Compile() {
  if (!CompilePassProgram(program_, fieldsglsl::stabilise_input)) return false;
  SetSamplerUnit(program_, "inputTexture", 0);
  SetSamplerUnit(program_, "prevTex", 1);
  aminAt_ = program_.Location("amin");
  warmAt_ = program_.Location("warm");
  return true;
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

void InputStabilisation::Run(GLuint hostInput, float amin, const ffgl::ScreenQuad& quad) {
  DrawPass(pair_.Other(), program_, {{0, hostInput}, {1, pair_.Newest().Texture()}}, quad, [&] {
    glUniform1f(aminAt_, amin);
    glUniform1f(warmAt_, warmUp_.Warm());
  });
  pair_.Flip();
  warmUp_.Step();
}

bool FieldStabilisation::Compile() {
  if (!CompilePassProgram(program_, fieldsglsl::stabilise_field)) return false;
  SetSamplerUnit(program_, "curTex", 0);
  SetSamplerUnit(program_, "prevTex", 1);
  aminAt_ = program_.Location("amin");
  warmAt_ = program_.Location("warm");
  return true;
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

void FieldStabilisation::Run(GLuint rawMaskField, float amin, const ffgl::ScreenQuad& quad) {
  DrawPass(pair_.Other(), program_, {{0, rawMaskField}, {1, pair_.Newest().Texture()}}, quad, [&] {
    glUniform1f(aminAt_, amin);
    glUniform1f(warmAt_, warmUp_.Warm());
  });
  pair_.Flip();
  warmUp_.Step();
}

}  // namespace fx
