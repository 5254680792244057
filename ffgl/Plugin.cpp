/*
 * Drives a quick-start plugin through its GL life. Set-up compiles the wrapped main program,
 * builds the quad and resolves uniform locations before the subclass's Init(). Each frame checks
 * the inputs, runs Update(), sends the uniforms and calls Render(). Clean-up releases everything
 * before Clean().
 */
#include "ffgl/Plugin.h"

#include "ffgl/ShaderSources.h"

namespace ffglqs {

Plugin::Plugin() = default;

std::string Plugin::GetWrappedFragmentShader() const {
  return ffgl::WrapFragmentCode(Params(), fragmentCode_);
}

FFResult Plugin::InitGL(const FFGLViewportStruct* viewport) {
  if (!viewport) return FF_FAIL;
  SetViewport(*viewport);
  inputCheck_.Init();
  if (!shader_.Compile(ffgl::MainVertexShader(), GetWrappedFragmentShader())) return FF_FAIL;
  if (!quad_.Initialise()) return FF_FAIL;
  // Uniform locations exist only once the program is linked, so this must follow the compile.
  uniforms_.Resolve(shader_, Params(), kitSendsResolution_);
  return Init();
}

FFResult Plugin::ProcessOpenGL(ProcessOpenGLStruct* frame) {
  if (!frame || !shader_.IsReady() || !inputCheck_.Accepts(*frame, GetMinInputs(), GetMaxInputs()))
    return FF_FAIL;
  Update();
  shader_.Use();
  SendDefaultUniforms();
  SendParams();
  const FFResult result = Render(frame);
  // Unbinds the program so the host's context is not left using ours.
  glUseProgram(0);
  return result;
}

FFResult Plugin::DeInitGL() {
  shader_.Release();
  quad_.Release();
  uniforms_.Reset();
  inputCheck_.Release();
  Clean();
  return FF_SUCCESS;
}

ffgl::DefaultUniformValues Plugin::DefaultValues() const {
  const FFGLViewportStruct& viewport = GetViewport();
  return {clockTime,  clockDeltaTime, clockFrame, static_cast<float>(viewport.width),
          static_cast<float>(viewport.height), GetBpm(), GetBarPhase()};
}

void Plugin::SendDefaultUniforms() { uniforms_.SendDefaults(DefaultValues()); }

void Plugin::SendParams() { uniforms_.SendParams(Params()); }

Effect::Effect() {
  SetMinInputs(1);
  SetMaxInputs(1);
}

}  // namespace ffglqs
