#include "fx/fields/MaskField.h"

#include "fx/gpu/FrameGeometry.h"
#include "fx/gpu/Pass.h"
#include "kyvi_fx_glsl.h"

namespace fx {

bool MaskField::CompileMaskProgram() {
  if (!CompilePassProgram(maskProgram_, fieldsglsl::mask)) return false;
  SetSamplerUnit(maskProgram_, "inputTexture", 0);
  mask_.maxUV = maskProgram_.Location("maxUV");
  mask_.fieldTexel = maskProgram_.Location("fieldTexel");
  mask_.maskMode = maskProgram_.Location("maskMode");
  mask_.lumaKey = maskProgram_.Location("lumaKey");
  return true;
}

bool MaskField::CompileBlurProgram() {
  if (!CompilePassProgram(blurProgram_, fieldsglsl::blur)) return false;
  SetSamplerUnit(blurProgram_, "src", 0);
  blur_.dir = blurProgram_.Location("dir");
  blur_.passIndex = blurProgram_.Location("passIndex");
  return true;
}

bool MaskField::MakeTargets(int rows) {
  ReleaseTargets();
  const auto height = static_cast<GLuint>(rows);
  if (raw_.Create(kFieldColumns, height, GL_RGBA16F) && scratch_.Create(kFieldColumns, height, GL_RGBA16F))
    return true;
  ReleaseTargets();
  return false;
}

void MaskField::ReleaseTargets() {
  raw_.Release();
  scratch_.Release();
}

void MaskField::ReleaseGL() {
  ReleaseTargets();
  maskProgram_.Release();
  blurProgram_.Release();
}

void MaskField::Run(const FrameContext& frame, float maskMode, float lumaKey, const ffgl::ScreenQuad& quad) {
  DrawPass(raw_, maskProgram_, {{0, frame.currentInput}}, quad, [&] {
    glUniform2f(mask_.maxUV, frame.maxUVx, frame.maxUVy);
    glUniform2f(mask_.fieldTexel, frame.texelX, frame.texelY);
    glUniform1f(mask_.maskMode, maskMode);
    glUniform1f(mask_.lumaKey, lumaKey);
  });
  DrawPass(scratch_, blurProgram_, {{0, raw_.Texture()}}, quad, [&] {
    glUniform2f(blur_.dir, kFieldTexelX, 0.0f);
    glUniform1f(blur_.passIndex, 0.0f);
  });
  DrawPass(raw_, blurProgram_, {{0, scratch_.Texture()}}, quad, [&] {
    glUniform2f(blur_.dir, 0.0f, frame.texelY);
    glUniform1f(blur_.passIndex, 1.0f);
  });
}

float MaskModeFor(float scope, float maskSource) { return scope < 0.5f ? 2.0f : maskSource; }

}  // namespace fx
