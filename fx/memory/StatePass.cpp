#include "fx/memory/StatePass.h"

#include "fx/core/Pass.h"
#include "fx/memory/MemoryGeometry.h"
#include "fx/memory/MemoryUnits.h"

namespace fx {

bool StatePass::Compile(std::string_view fragmentCode, const std::vector<std::shared_ptr<ffglqs::Param>>& params) {
  if (!program_.Compile(fragmentCode, params)) return false;
  ffgl::ShaderProgram& program = program_.Program();
  SetSamplerUnit(program, "inputTexture", static_cast<GLint>(memoryunits::kInput));
  SetSamplerUnit(program, "maskField", static_cast<GLint>(memoryunits::kMaskField));
  SetSamplerUnit(program, "motionField", static_cast<GLint>(memoryunits::kMotionField));
  SetSamplerUnit(program, "preTex", static_cast<GLint>(memoryunits::kPre));
  SetSamplerUnit(program, "physField", static_cast<GLint>(memoryunits::kPhysField));
  SetSamplerUnit(program, "stateTex", static_cast<GLint>(memoryunits::kState));
  at_ = {program.Location("maxUV"),     program.Location("fieldTexel"), program.Location("beatClock"),
         program.Location("stateIter"), program.Location("stateTexel"), program.Location("stateDt"),
         program.Location("preTexel")};
  return true;
}

void StatePass::Release() {
  program_.Release();
  at_ = {};
  pair_.Release();
  size_ = {0, 0};
  lastTime_ = -1.0;
  stateDt_ = 1.0f / 60.0f;
}

void StatePass::Run(const MemoryFrame& frame, float scale, int passes, GLuint preTexture, Size preSize,
                    const ffgl::ScreenQuad& quad) {
  if (!program_.IsReady()) return;
  const Size wanted = MemorySize(frame.ViewportWidth(), frame.ViewportHeight(), scale);
  bool justMade = false;
  if (wanted != size_ || !pair_.First().IsValid()) {
    // Made pairs start cleared.
    const bool made = pair_.Make(static_cast<GLuint>(wanted.width), static_cast<GLuint>(wanted.height),
                                 GL_RGBA16F);
    size_ = made ? wanted : Size{0, 0};
    justMade = true;
  }
  if (StateResetDue(justMade, lastTime_, frame.now)) {
    stateDt_ = 1.0f / 60.0f;
    if (size_.width > 0 && !justMade) {
      pair_.Newest().Clear();
      pair_.Other().Clear();
    }
  } else {
    stateDt_ = StateStep(lastTime_, frame.now);
  }
  lastTime_ = frame.now;
  if (size_.width <= 0) return;

  namespace unit = memoryunits;
  const float texelX = 1.0f / static_cast<float>(size_.width);
  const float texelY = 1.0f / static_cast<float>(size_.height);
  const bool withPre = preTexture != 0 && preSize.width > 0 && preSize.height > 0;
  for (int pass = 0; pass < passes; ++pass) {
    DrawPass(pair_.Other(), program_.Program(),
             {{unit::kInput, frame.currentInput},
              {unit::kMaskField, frame.maskField},
              {unit::kMotionField, frame.motionField},
              {unit::kPre, withPre ? preTexture : 0u},
              {unit::kPhysField, frame.physField},
              {unit::kState, pair_.Newest().Texture()}},
             quad, [&] {
               glUniform1i(at_.stateIter, pass);
               program_.SendKitUniforms(frame.kit, static_cast<float>(frame.ViewportWidth()),
                                        static_cast<float>(frame.ViewportHeight()), frame.params);
               glUniform2f(at_.maxUV, frame.maxUVx, frame.maxUVy);
               glUniform2f(at_.fieldTexel, frame.fieldTexelX, frame.fieldTexelY);
               glUniform1f(at_.beatClock, frame.beatClock);
               glUniform2f(at_.stateTexel, texelX, texelY);
               glUniform1f(at_.stateDt, stateDt_);
               if (withPre)
                 glUniform2f(at_.preTexel, 1.0f / static_cast<float>(preSize.width),
                             1.0f / static_cast<float>(preSize.height));
             });
    pair_.Flip();
  }
  frame.RestoreViewport();
}

}  // namespace fx
