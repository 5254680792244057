// The effect's own feedback buffer: a pair of half-float textures the state
// variant renders from the latest one into the other, one or more times per
// frame, each pass reading the one before. Output is kept within [0, 65000]
// by the variant itself.
//
// After a pause of more than 1 s, a jump back in time or a new size the pair
// is cleared and the step is 1/60 s. A pair that cannot be made leaves the
// state without a size: nothing is drawn or bound, and the next frame tries
// again.
#pragma once

#include "fx/gpu/FrameContext.h"
#include "fx/gpu/PingPong.h"
#include "fx/memory/VariantProgram.h"

#include <string_view>

namespace fx {

class StatePass {
 public:
  bool Compile(std::string_view fragmentCode, const ffgl::ParamTable& params);
  // Releases the program and pair, forgets the last state time.
  void Release();

  // preTexture 0 when the pre-pass has nothing this frame. Leaves the
  // viewport at the state size when it drew.
  void Run(const FrameContext& ctx, float scale, int passes, GLuint preTexture, Size preSize);

  Size CurrentSize() const { return size_; }
  GLuint LatestTexture() const { return size_.width > 0 ? pair_.Newest().Texture() : 0; }
  float StepSeconds() const { return stateDt_; }

 private:
  VariantProgram program_;
  PingPongPair pair_;
  Size size_{0, 0};
  double lastTime_ = -1.0;
  float stateDt_ = 1.0f / 60.0f;
};

}  // namespace fx
