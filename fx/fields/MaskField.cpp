#include "fx/fields/MaskField.h"

#include "fx/gpu/FrameGeometry.h"
#include "kyvi_fx_glsl.h"

namespace fx {

namespace {
enum MaskUniform : std::size_t { kMaxUV, kFieldTexel, kMaskMode, kLumaKey };
enum BlurUniform : std::size_t { kDir, kPassIndex };
}  // namespace

bool MaskField::CompileMaskProgram() {
  return maskProgram_.Compile(fieldsglsl::mask, {"inputTexture"}, {"maxUV", "fieldTexel", "maskMode", "lumaKey"});
}

bool MaskField::CompileBlurProgram() { return blurProgram_.Compile(fieldsglsl::blur, {"src"}, {"dir", "passIndex"}); }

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
  maskProgram_.Draw(raw_, {frame.currentInput}, quad, [&] {
    maskProgram_.Set2f(kMaxUV, frame.maxUVx, frame.maxUVy);
    maskProgram_.Set2f(kFieldTexel, frame.texelX, frame.texelY);
    maskProgram_.Set1f(kMaskMode, maskMode);
    maskProgram_.Set1f(kLumaKey, lumaKey);
  });
  // Everything counts: the coverage is 1 everywhere, and so are its blurs,
  // which the mask pass has written already.
  if (maskMode > 1.5f) return;
  blurProgram_.Draw(scratch_, {raw_.Texture()}, quad, [&] {
    blurProgram_.Set2f(kDir, kFieldTexelX, 0.0f);
    blurProgram_.Set1f(kPassIndex, 0.0f);
  });
  blurProgram_.Draw(raw_, {scratch_.Texture()}, quad, [&] {
    blurProgram_.Set2f(kDir, 0.0f, frame.texelY);
    blurProgram_.Set1f(kPassIndex, 1.0f);
  });
}

float MaskModeFor(float scope, float maskSource) { return scope < 0.5f ? 2.0f : maskSource; }

}  // namespace fx
