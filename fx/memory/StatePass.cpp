#include "fx/memory/StatePass.h"

#include "fx/gpu/Pass.h"
#include "fx/gpu/TextureUnits.h"
#include "fx/memory/MemoryGeometry.h"

#include <initializer_list>

namespace fx {

bool StatePass::Compile(std::string_view fragmentCode, const ffgl::ParamTable& params) {
  return program_.Compile(fragmentCode, params);
}

void StatePass::Release() {
  program_.Release();
  pair_.Release();
  size_ = {0, 0};
  lastTime_ = -1.0;
  stateDt_ = 1.0f / 60.0f;
}

void StatePass::Run(const FrameContext& ctx, float scale, int passes, GLuint preTexture, Size preSize) {
  if (!program_.IsReady()) return;
  const Size wanted = MemorySize(ctx.hostViewport.width, ctx.hostViewport.height, scale);
  bool justMade = false;
  if (wanted != size_ || !pair_.First().IsValid()) {
    // Made pairs start cleared.
    const bool made = pair_.Make(static_cast<GLuint>(wanted.width), static_cast<GLuint>(wanted.height),
                                 GL_RGBA16F);
    size_ = made ? wanted : Size{0, 0};
    justMade = true;
  }
  if (StateResetDue(justMade, lastTime_, ctx.hostTime)) {
    stateDt_ = 1.0f / 60.0f;
    // A pair just made starts cleared. Clearing through the buffer itself
    // leaves the clear colour alone, so nothing of the host's has to be read
    // back; the frame puts the host's framebuffer back after the group.
    if (size_.width > 0 && !justMade) {
      static constexpr GLfloat kZero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
      for (const RenderTarget* target : {&pair_.Newest(), &pair_.Other()}) {
        BindFramebuffer(target->Framebuffer());
        glClearBufferfv(GL_COLOR, 0, kZero);
      }
    }
  } else {
    stateDt_ = StateStep(lastTime_, ctx.hostTime);
  }
  lastTime_ = ctx.hostTime;
  if (size_.width <= 0) return;

  const float texelX = 1.0f / static_cast<float>(size_.width);
  const float texelY = 1.0f / static_cast<float>(size_.height);
  const bool withPre = preTexture != 0 && preSize.width > 0 && preSize.height > 0;
  for (int pass = 0; pass < passes; ++pass) {
    DrawPass(pair_.Other(), program_.Program(),
             {{units::kInput, ctx.currentInput},
              {units::kMaskField, ctx.maskField},
              {units::kMotionField, ctx.motionField},
              {units::kPre, withPre ? preTexture : 0u},
              {units::kPhysField, ctx.physField},
              {units::kState, pair_.Newest().Texture()}},
             *ctx.quad, [&] {
               // Its resolution is the output's own size, so renderPixel is
               // left unset: the library reads that as one output pixel.
               program_.SendFrameUniforms(ctx, static_cast<float>(ctx.hostViewport.width),
                                          static_cast<float>(ctx.hostViewport.height));
               FrameUniforms& block = program_.Frame();
               block.Set1i(kStateIter, pass);
               block.Set2f(kStateTexel, texelX, texelY);
               block.Set1f(kStateDt, stateDt_);
               if (withPre)
                 block.Set2f(kPreTexel, 1.0f / static_cast<float>(preSize.width),
                             1.0f / static_cast<float>(preSize.height));
             });
    pair_.Flip();
  }
}

}  // namespace fx
