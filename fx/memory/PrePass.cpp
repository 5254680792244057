#include "fx/memory/PrePass.h"

#include "fx/gpu/Pass.h"
#include "fx/gpu/TextureUnits.h"
#include "fx/memory/MemoryGeometry.h"

namespace fx {

bool PrePass::Compile(std::string_view fragmentCode, const ffgl::ParamTable& params) {
  if (!program_.Compile(fragmentCode, params)) return false;
  ffgl::ShaderProgram& program = program_.Program();
  at_ = {program.Location("maxUV"), program.Location("fieldTexel"), program.Location("beatClock"),
         program.Location("preTexel"), program.Location("renderPixel")};
  return true;
}

void PrePass::Release() {
  program_.Release();
  at_ = {};
  target_.Release();
  size_ = {0, 0};
}

void PrePass::Run(const FrameContext& ctx, float scale, int pixelCap, Size fixedSize) {
  if (!program_.IsReady()) return;
  const float unflooredHeight = UnflooredRenderHeight(ctx.hostViewport.height, ctx.renderScale);
  const Size wanted = PreSize(ctx.renderSize, unflooredHeight, scale, pixelCap, fixedSize);
  if (wanted != size_ || !target_.IsValid()) {
    target_.Release();
    const GLenum format = HasFixedSize(fixedSize) ? GL_RGBA32F : GL_RGBA16F;
    const bool made =
        target_.Create(static_cast<GLuint>(wanted.width), static_cast<GLuint>(wanted.height), format);
    size_ = made ? wanted : Size{0, 0};
  }
  if (size_.width <= 0) return;

  DrawPass(target_, program_.Program(),
           {{units::kInput, ctx.currentInput},
            {units::kMaskField, ctx.maskField},
            {units::kMotionField, ctx.motionField},
            {units::kPhysField, ctx.physField}},
           *ctx.quad, [&] {
             program_.SendKitUniforms(ctx, static_cast<float>(ctx.renderSize.width),
                                      static_cast<float>(ctx.renderSize.height));
             glUniform2f(at_.maxUV, ctx.maxUVx, ctx.maxUVy);
             glUniform2f(at_.fieldTexel, ctx.texelX, ctx.texelY);
             glUniform1f(at_.beatClock, ctx.beatClock);
             // Its resolution is the render size, whatever the pre size.
             glUniform2f(at_.renderPixel, ctx.renderPixelX, ctx.renderPixelY);
             glUniform2f(at_.preTexel, 1.0f / static_cast<float>(size_.width),
                         1.0f / static_cast<float>(size_.height));
           });
}

}  // namespace fx
