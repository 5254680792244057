#include "ffgl/InputCheck.h"

#include <algorithm>

namespace ffgl {

void InputCheck::Init() {
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  largestSide_ = largest > 0 ? static_cast<FFUInt32>(largest) : 0u;
  lastHandles_.fill(0);
}

void InputCheck::Release() {
  largestSide_ = 0;
  lastHandles_.fill(0);
}

bool InputCheck::Accepts(const ProcessOpenGLStruct& frame, FFUInt32 minInputs, FFUInt32 maxInputs) {
  if (frame.numInputTextures < minInputs) return false;
  const FFUInt32 count = std::min(frame.numInputTextures, maxInputs);
  if (count == 0) return true;
  if (!frame.inputTextures) return false;
  for (FFUInt32 i = 0; i < count; ++i) {
    // Inputs past the tracked ones (no effect of ours has them) are asked
    // of GL on every frame.
    GLuint untracked = 0;
    GLuint& lastHandle = i < kTrackedInputs ? lastHandles_[i] : untracked;
    if (!AcceptsTexture(frame.inputTextures[i], lastHandle)) return false;
  }
  return true;
}

bool InputCheck::AcceptsTexture(const FFGLTextureStruct* texture, GLuint& lastHandle) const {
  if (!texture) return false;
  if (texture->Width == 0 || texture->Height == 0 || texture->HardwareWidth == 0 || texture->HardwareHeight == 0)
    return false;
  if (texture->HardwareWidth > largestSide_ || texture->HardwareHeight > largestSide_) return false;
  if (texture->Handle == 0) return false;
  if (texture->Handle == lastHandle) return true;
  // A name GL never made, or one already deleted, is no texture: binding it
  // would raise GL_INVALID_OPERATION in the host's context.
  if (glIsTexture(texture->Handle) != GL_TRUE) return false;
  lastHandle = texture->Handle;
  return true;
}

}  // namespace ffgl
