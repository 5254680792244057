// The effect's pre variant drawn once per frame into a smaller half-float
// texture (full float at a fixed size, for per-cell data read unfiltered),
// which the state passes and the main program then sample.
//
// A texture that cannot be made leaves the pass without a size: it is skipped,
// nothing is bound, and the next frame tries again.
#pragma once

#include "fx/gpu/FrameContext.h"
#include "fx/gpu/RenderTarget.h"
#include "fx/memory/VariantProgram.h"

#include <string_view>

namespace fx {

class PrePass {
 public:
  bool Compile(std::string_view fragmentCode, const ffgl::ParamTable& params);
  void Release();

  // Leaves the viewport at the pre size when it drew.
  void Run(const FrameContext& ctx, float scale, int pixelCap, Size fixedSize);

  Size CurrentSize() const { return size_; }
  GLuint Texture() const { return size_.width > 0 ? target_.Texture() : 0; }

 private:
  VariantProgram program_;
  RenderTarget target_;
  Size size_{0, 0};
};

}  // namespace fx
