/*
 * Builds the mask field on the field grid each frame. The mask pass writes the unblurred field and
 * its coverage through one two-target framebuffer. The horizontal blur turns that coverage into a
 * small and a large blur, and the vertical blur joins both blurs with the unblurred field into
 * raw_. In mode 2 the mask pass writes raw_ directly and both blurs are skipped. All targets are
 * made together, and any failure releases every one of them.
 */
#include "fx/fields/MaskField.h"

#include "fx/gpu/FrameGeometry.h"
#include "fx/shaders/ShaderLibrary.h"
#include "kyvi_fx_glsl.h"

#include <initializer_list>
#include <string>

namespace fx {

namespace {
// Indices follow the uniform names given to Compile below, so the two lists must stay in the same
// order.
enum MaskUniform : std::size_t { kMaxUV, kFieldTexel, kMaskMode, kLumaKey };
enum BlurUniform : std::size_t { kDir };
}  // namespace

bool MaskField::CompileMaskProgram() {
  return maskProgram_.Compile(fieldsglsl::mask, {"inputTexture"}, {"maxUV", "fieldTexel", "maskMode", "lumaKey"});
}

bool MaskField::CompileBlurProgram() {
  // The vertical blur is the same source compiled with FX_VERTICAL defined.
  const std::string vertical =
      shaders::PassShaderWithNeeds("blur.glsl", fieldsglsl::blur, "#define FX_VERTICAL 1\n").text;
  return blurProgram_.Compile(fieldsglsl::blur, {"coverageTex"}, {"dir"}) &&
         blurVerticalProgram_.Compile(vertical, {"smallTex", "largeTex", "fieldTex"}, {"dir"});
}

bool MaskField::MakeTargets(int rows) {
  ReleaseTargets();
  const auto height = static_cast<GLuint>(rows);
  // raw_ and unblurred_ hold four half-float channels; the coverage and the two horizontal blurs
  // hold one channel each.
  bool made = raw_.Create(kFieldColumns, height, GL_RGBA16F) && unblurred_.Create(kFieldColumns, height, GL_RGBA16F);
  for (RenderTarget* target : {&coverage_, &smallAcross_, &largeAcross_})
    made = made && target->Create(kFieldColumns, height, GL_R16F);
  // The framebuffers are built only once every target exists.
  if (made) {
    maskFramebuffer_ = TwoTargetFramebuffer(unblurred_, coverage_);
    acrossFramebuffer_ = TwoTargetFramebuffer(smallAcross_, largeAcross_);
  }
  if (HasTargets()) return true;
  // A partial failure leaves nothing allocated.
  ReleaseTargets();
  return false;
}

bool MaskField::HasTargets() const { return raw_.IsValid() && maskFramebuffer_ && acrossFramebuffer_; }

void MaskField::ReleaseTargets() {
  maskFramebuffer_.Release();
  acrossFramebuffer_.Release();
  for (RenderTarget* target : {&raw_, &unblurred_, &coverage_, &smallAcross_, &largeAcross_}) target->Release();
}

void MaskField::ReleaseGL() {
  ReleaseTargets();
  maskProgram_.Release();
  blurProgram_.Release();
  blurVerticalProgram_.Release();
}

void MaskField::Run(const FrameContext& frame, float maskMode, float lumaKey, const ffgl::ScreenQuad& quad) {
  if (!HasTargets()) return;
  const auto setMaskUniforms = [&] {
    maskProgram_.Set2f(kMaxUV, frame.maxUVx, frame.maxUVy);
    maskProgram_.Set2f(kFieldTexel, frame.texelX, frame.texelY);
    maskProgram_.Set1f(kMaskMode, maskMode);
    maskProgram_.Set1f(kLumaKey, lumaKey);
  };
  // Everything counts: the coverage is 1 everywhere, and so are its blurs,
  // which the mask pass writes itself.
  if (maskMode > 1.5f) {
    // Straight into raw_ without using the two-target framebuffer, so the blur targets stay
    // untouched.
    maskProgram_.Draw(raw_, {frame.currentInput}, quad, setMaskUniforms);
    return;
  }
  maskProgram_.Draw(maskFramebuffer_.Name(), WholeOf(unblurred_), {frame.currentInput}, quad, setMaskUniforms);
  // One draw writes smallAcross_ at colour 0 and largeAcross_ at colour 1, stepping kFieldTexelX
  // across.
  blurProgram_.Draw(acrossFramebuffer_.Name(), WholeOf(smallAcross_), {coverage_.Texture()}, quad,
                    [&] { blurProgram_.Set2f(kDir, kFieldTexelX, 0.0f); });
  // Reads both blurs and the unblurred field, stepping one field texel down, and writes the
  // finished field.
  blurVerticalProgram_.Draw(raw_, {smallAcross_.Texture(), largeAcross_.Texture(), unblurred_.Texture()}, quad,
                            [&] { blurVerticalProgram_.Set2f(kDir, 0.0f, frame.texelY); });
}

// For example, scope 0.3 gives 2 whatever the source is, while scope 1 passes maskSource through.
float MaskModeFor(float scope, float maskSource) { return scope < 0.5f ? 2.0f : maskSource; }

}  // namespace fx
