// The effect's pre variant drawn once per frame into a smaller half-float
// texture (full float at a fixed size, for per-cell data read unfiltered),
// or into a per-column table as wide as the render (full float, drawn with
// the render's viewport so its columns see the main pass's uv), which the
// state passes and the main program then sample.
//
// A texture that cannot be made leaves the pass without a size: it is skipped,
// nothing is bound, and the next frame tries again.
#pragma once

#include "fx/gpu/FrameContext.h"
#include "fx/gpu/RenderTarget.h"
#include "fx/gpu/Subsystem.h"
#include "fx/memory/VariantProgram.h"

#include <string_view>

namespace fx {

class PrePass {
 public:
  bool Compile(std::string_view fragmentCode, const ffgl::ParamTable& params);
  void Release();

  // Sized by the configuration's pre settings; leaves the viewport as it
  // drew when it drew.
  void Run(const FrameContext& ctx, const MemoryConfig& config);

  Size CurrentSize() const { return size_; }
  GLuint Texture() const { return size_.width > 0 ? target_.Texture() : 0; }

 private:
  VariantProgram program_;
  RenderTarget target_;
  Size size_{0, 0};
};

}  // namespace fx
