// The input records of a frame, checked before the frame makes any GL call,
// so that a host's mistake fails the frame (FF_FAIL) instead of leaving a GL
// error in the host's context or drawing from nothing.
//
// A frame is refused when it has fewer inputs than the effect needs, a
// record is missing, any size is zero, an allocation is larger than GL's
// largest texture (GL would refuse every copy of it), or a handle names no
// texture. Handles are asked of GL (glIsTexture) only when they differ from
// the last accepted frame's, so steady frames cost no GL call at all; a
// texture the host deletes while still handing over its name is not seen.
#pragma once

#include "ffgl/FFGLTypes.h"
#include "ffgl/GL.h"

#include <array>

namespace ffgl {

class InputCheck {
 public:
  // At GL set-up: reads GL_MAX_TEXTURE_SIZE (the only time) and forgets the
  // handles seen so far.
  void Init();
  // At GL clean-up. Until the next Init() every frame is refused.
  void Release();

  // minInputs: records the effect cannot draw without; inputs past
  // maxInputs are not read by the effect and not checked.
  bool Accepts(const ProcessOpenGLStruct& frame, FFUInt32 minInputs, FFUInt32 maxInputs);

 private:
  static constexpr FFUInt32 kTrackedInputs = 4;
  bool AcceptsTexture(const FFGLTextureStruct* texture, GLuint& lastHandle) const;

  FFUInt32 largestSide_ = 0;  // 0 until Init()
  std::array<GLuint, kTrackedInputs> lastHandles_{};
};

}  // namespace ffgl
