#include "fx/memory/PrePass.h"

#include "fx/core/Pass.h"
#include "fx/memory/MemoryGeometry.h"
#include "fx/memory/MemoryUnits.h"

namespace fx {

bool PrePass::Compile(std::string_view fragmentCode, const std::vector<std::shared_ptr<ffglqs::Param>>& params) {
  if (!program_.Compile(fragmentCode, params)) return false;
  ffgl::ShaderProgram& program = program_.Program();
  SetSamplerUnit(program, "inputTexture", static_cast<GLint>(memoryunits::kInput));
  SetSamplerUnit(program, "maskField", static_cast<GLint>(memoryunits::kMaskField));
  SetSamplerUnit(program, "motionField", static_cast<GLint>(memoryunits::kMotionField));
  SetSamplerUnit(program, "physField", static_cast<GLint>(memoryunits::kPhysField));
  at_ = {program.Location("maxUV"), program.Location("fieldTexel"), program.Location("beatClock"),
         program.Location("preTexel")};
  return true;
}

void PrePass::Release() {
  program_.Release();
  at_ = {};
  target_.Release();
  size_ = {0, 0};
}

void PrePass::Run(const MemoryFrame& frame, float scale, int pixelCap, Size fixedSize,
                  const ffgl::ScreenQuad& quad) {
  if (!program_.IsReady()) return;
  const Size wanted = PreSize(frame.renderSize, frame.unflooredRenderHeight, scale, pixelCap, fixedSize);
  if (wanted != size_ || !target_.IsValid()) {
    target_.Release();
    const GLenum format = HasFixedSize(fixedSize) ? GL_RGBA32F : GL_RGBA16F;
    const bool made =
        target_.Create(static_cast<GLuint>(wanted.width), static_cast<GLuint>(wanted.height), format);
    size_ = made ? wanted : Size{0, 0};
  }
  if (size_.width <= 0) return;

  namespace unit = memoryunits;
  DrawPass(target_, program_.Program(),
           {{unit::kInput, frame.currentInput},
            {unit::kMaskField, frame.maskField},
            {unit::kMotionField, frame.motionField},
            {unit::kPhysField, frame.physField}},
           quad, [&] {
             program_.SendKitUniforms(frame.kit, static_cast<float>(frame.renderSize.width),
                                      static_cast<float>(frame.renderSize.height), frame.params);
             glUniform2f(at_.maxUV, frame.maxUVx, frame.maxUVy);
             glUniform2f(at_.fieldTexel, frame.fieldTexelX, frame.fieldTexelY);
             glUniform1f(at_.beatClock, frame.beatClock);
             glUniform2f(at_.preTexel, 1.0f / static_cast<float>(size_.width),
                         1.0f / static_cast<float>(size_.height));
           });
  frame.RestoreViewport();
}

}  // namespace fx
