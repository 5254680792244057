#include "Plugin.h"

#include "ShaderSources.h"

namespace ffglqs {

Plugin::Plugin() = default;

std::string Plugin::GetWrappedFragmentShader() const {
  return ffgl::WrapFragmentCode(Params(), fragmentCode_);
}

FFResult Plugin::InitGL(const FFGLViewportStruct* viewport) {
  if (!viewport) return FF_FAIL;
  SetViewport(*viewport);
  if (!shader_.Compile(ffgl::MainVertexShader(), GetWrappedFragmentShader())) return FF_FAIL;
  if (!quad_.Initialise()) return FF_FAIL;
  defaultLocations_ = {shader_.Location("time"),       shader_.Location("deltaTime"),
                       shader_.Location("frame"),      shader_.Location("resolution"),
                       shader_.Location("bpm"),        shader_.Location("phase")};
  paramLocations_.clear();
  for (const auto& param : Params()) paramLocations_.push_back(shader_.Location(param->GetName()));
  return Init();
}

FFResult Plugin::ProcessOpenGL(ProcessOpenGLStruct* frame) {
  if (!shader_.IsReady()) return FF_FAIL;
  Update();
  shader_.Use();
  SendDefaultUniforms();
  SendParams();
  const FFResult result = Render(frame);
  glUseProgram(0);
  return result;
}

FFResult Plugin::DeInitGL() {
  shader_.Release();
  quad_.Release();
  paramLocations_.clear();
  Clean();
  return FF_SUCCESS;
}

void Plugin::SendDefaultUniforms() {
  const FFGLViewportStruct& viewport = GetViewport();
  const DefaultLocations& at = defaultLocations_;
  if (at.time >= 0) glUniform1f(at.time, clockTime);
  if (at.deltaTime >= 0) glUniform1f(at.deltaTime, clockDeltaTime);
  if (at.frame >= 0) glUniform1i(at.frame, clockFrame);
  if (at.resolution >= 0)
    glUniform2f(at.resolution, static_cast<float>(viewport.width), static_cast<float>(viewport.height));
  if (at.bpm >= 0) glUniform1f(at.bpm, GetBpm());
  if (at.phase >= 0) glUniform1f(at.phase, GetBarPhase());
}

void Plugin::SendParams() {
  const auto& params = Params();
  for (std::size_t i = 0; i < params.size() && i < paramLocations_.size(); ++i)
    if (paramLocations_[i] >= 0) glUniform1f(paramLocations_[i], params[i]->GetValue());
}

Effect::Effect() {
  SetMinInputs(1);
  SetMaxInputs(1);
}

}  // namespace ffglqs
