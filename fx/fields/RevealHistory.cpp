#include "fx/fields/RevealHistory.h"

#include "fx/gpu/Pass.h"
#include "kyvi_fx_glsl.h"

namespace fx {

bool RevealHistory::Prepare(GLuint width, GLuint height) {
  return EnsureProgram() && EnsureTargets(width, height);
}

bool RevealHistory::EnsureProgram() {
  if (program_.IsReady() && changeProgram_.IsReady()) return true;
  if (compileFailed_) return false;
  if (!CompilePassProgram(changeProgram_, fieldsglsl::motion_change) ||
      !CompilePassProgram(program_, fieldsglsl::motion_history)) {
    changeProgram_.Release();
    program_.Release();
    compileFailed_ = true;
    return false;
  }
  SetSamplerUnit(changeProgram_, "curTex", 0);
  SetSamplerUnit(changeProgram_, "prevTex", 1);
  thrAt_ = changeProgram_.Location("thr");
  SetSamplerUnit(program_, "changeTex", 0);
  SetSamplerUnit(program_, "histTex", 1);
  at_.texel = program_.Location("texel");
  at_.decay = program_.Location("decay");
  at_.warm = program_.Location("warm");
  return true;
}

bool RevealHistory::EnsureTargets(GLuint width, GLuint height) {
  const RenderTarget& first = pair_.First();
  // Another size can only be left over from an earlier stabilisation size;
  // the trail it holds belongs to that picture, so it is made again too.
  if (first.IsValid() && first.Width() == width && first.Height() == height && change_.IsValid()) return true;
  warmUp_.Restart();
  change_.Release();
  // Half float: the history pass's filtered fetches return exact halves and
  // quarters of the 0/1 changes.
  if (pair_.Make(width, height, GL_RGBA8) && change_.Create(width, height, GL_R16F)) return true;
  DropTargets();
  return false;
}

void RevealHistory::DropTargets() {
  pair_.Release();
  change_.Release();
  warmUp_.Restart();
}

void RevealHistory::Run(const RevealInputs& in, const ffgl::ScreenQuad& quad) {
  if (!pair_.First().IsValid() || !change_.IsValid() || !program_.IsReady() || in.width == 0 || in.height == 0)
    return;
  const float warm = warmUp_.Counter() <= 0 && in.stabilisedInputWarmCounter <= 0 ? 1.0f : 0.0f;
  DrawPass(change_, changeProgram_, {{0, in.newestStabilised}, {1, in.previousStabilised}}, quad,
           [&] { glUniform1f(thrAt_, 0.14f - 0.11f * in.motionSens); });
  const GLuint history = pair_.Newest().Texture();
  DrawPass(pair_.Other(), program_, {{0, change_.Texture()}, {1, history}}, quad, [&] {
    glUniform2f(at_.texel, 1.0f / static_cast<float>(in.width), 1.0f / static_cast<float>(in.height));
    glUniform1f(at_.decay, in.decay);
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
  changeProgram_.Release();
  program_.Release();
  compileFailed_ = false;
}

}  // namespace fx
