/*
 * Draws the pre variant once per frame into its own target. Run picks either a per-column table or
 * a scaled texture from the configuration, remakes the target when the wanted size changes, and
 * draws the input and field textures through the variant at the render-size resolution. A failed
 * make leaves the size at zero, so Texture returns 0 and the state pass and Bind skip it.
 */
#include "fx/memory/PrePass.h"

#include "fx/gpu/Pass.h"
#include "fx/gpu/TextureUnits.h"
#include "fx/memory/MemoryGeometry.h"

namespace fx {

bool PrePass::Compile(std::string_view fragmentCode, const ffgl::ParamTable& params) {
  return program_.Compile(fragmentCode, params);
}

void PrePass::Release() {
  program_.Release();
  target_.Release();
  size_ = {0, 0};
}

void PrePass::Run(const FrameContext& ctx, const MemoryConfig& config) {
  if (!program_.IsReady()) return;
  // Any positive row count selects the table, which ignores the scale, pixel cap and fixed size.
  const bool columns = config.preColumnRows > 0;
  const float unflooredHeight = UnflooredRenderHeight(ctx.hostViewport.height, ctx.renderScale);
  const Size wanted = columns ? PreColumnsSize(ctx.renderSize, config.preColumnRows)
                              : PreSize(ctx.renderSize, unflooredHeight, config.preScale, config.prePixelCap,
                                        config.preFixedSize);
  // Only a new size or an invalid target triggers a remake; the format is chosen only then.
  if (wanted != size_ || !target_.IsValid()) {
    target_.Release();
    const GLenum format = columns || HasFixedSize(config.preFixedSize) ? GL_RGBA32F : GL_RGBA16F;
    const bool made =
        target_.Create(static_cast<GLuint>(wanted.width), static_cast<GLuint>(wanted.height), format);
    // A failed make zeroes the size, so the draw below is skipped. The next frame retries because
    // the size no longer matches the wanted one.
    size_ = made ? wanted : Size{0, 0};
  }
  if (size_.width <= 0) return;

  // A table is drawn with the render's viewport: the same quad over the same
  // window columns gives each column the very uv the main pass computes.
  const Viewport viewport = columns ? Viewport{0, 0, ctx.renderSize.width, ctx.renderSize.height} : WholeOf(target_);
  const PassTexture textures[] = {{units::kInput, ctx.currentInput},
                                  {units::kMaskField, ctx.maskField},
                                  {units::kMotionField, ctx.motionField},
                                  {units::kPhysField, ctx.physField}};
  DrawPass(target_.Framebuffer(), viewport, program_.Program(), textures, *ctx.quad, [&] {
    // Its resolution is the render size, whatever the pre size.
    program_.SendFrameUniforms(ctx, static_cast<float>(ctx.renderSize.width),
                               static_cast<float>(ctx.renderSize.height));
    FrameUniforms& block = program_.Frame();
    block.Set2f(kRenderPixel, ctx.renderPixelX, ctx.renderPixelY);
    // preTexel follows the target, so the variant can step one pre cell while its resolution stays
    // that of the render.
    block.Set2f(kPreTexel, 1.0f / static_cast<float>(size_.width), 1.0f / static_cast<float>(size_.height));
  });
}

}  // namespace fx
