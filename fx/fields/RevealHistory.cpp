#include "fx/fields/RevealHistory.h"

#include "fx/gpu/Pass.h"
#include "kyvi_fx_glsl.h"

namespace fx {

bool RevealHistory::Prepare(GLuint width, GLuint height) {
  return EnsureProgram() && EnsureTargets(width, height);
}

bool RevealHistory::EnsureProgram() {
  if (program_.IsReady()) return true;
  if (compileFailed_) return false;
  if (!CompilePassProgram(program_, fieldsglsl::motion_history)) {
    compileFailed_ = true;
    return false;
  }
  SetSamplerUnit(program_, "curTex", 0);
  SetSamplerUnit(program_, "prevTex", 1);
  SetSamplerUnit(program_, "histTex", 2);
  at_.texel = program_.Location("texel");
  at_.thr = program_.Location("thr");
  at_.decay = program_.Location("decay");
  at_.warm = program_.Location("warm");
  return true;
}

bool RevealHistory::EnsureTargets(GLuint width, GLuint height) {
  const RenderTarget& first = pair_.First();
  // Another size can only be left over from an earlier stabilisation size;
  // the trail it holds belongs to that picture, so it is made again too.
  if (first.IsValid() && first.Width() == width && first.Height() == height) return true;
  warmUp_.Restart();
  return pair_.Make(width, height, GL_RGBA8);
}

void RevealHistory::DropTargets() {
  pair_.Release();
  warmUp_.Restart();
}

void RevealHistory::Run(GLuint newestStabilised, GLuint previousStabilised, GLuint width, GLuint height,
                        float motionSens, float decay, int stabilisedInputWarmCounter,
                        const ffgl::ScreenQuad& quad) {
  if (!pair_.First().IsValid() || !program_.IsReady() || width == 0 || height == 0) return;
  const float warm = warmUp_.Counter() <= 0 && stabilisedInputWarmCounter <= 0 ? 1.0f : 0.0f;
  const GLuint history = pair_.Newest().Texture();
  DrawPass(pair_.Other(), program_, {{0, newestStabilised}, {1, previousStabilised}, {2, history}}, quad, [&] {
    glUniform2f(at_.texel, 1.0f / static_cast<float>(width), 1.0f / static_cast<float>(height));
    glUniform1f(at_.thr, 0.14f - 0.11f * motionSens);
    glUniform1f(at_.decay, decay);
    glUniform1f(at_.warm, warm);
  });
  pair_.Flip();
  warmUp_.Step();
}

GLuint RevealHistory::NewestTexture() const {
  const RenderTarget& newest = pair_.Newest();
  return newest.IsValid() ? newest.Texture() : 0;
}

GLuint RevealHistory::NextTexture() const {
  const RenderTarget& other = pair_.Other();
  return other.IsValid() ? other.Texture() : 0;
}

void RevealHistory::ReleaseGL() {
  DropTargets();
  program_.Release();
  compileFailed_ = false;
}

}  // namespace fx
