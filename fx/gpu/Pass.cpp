#include "fx/gpu/Pass.h"

#include "kyvi_fx_glsl.h"

namespace fx {

bool CompilePassProgram(ffgl::ShaderProgram& program, std::string_view fragmentSource) {
  return program.Compile(fxglsl::pass_vertex, fragmentSource);
}

std::string_view PlainCopyFragmentShader() { return fxglsl::plain_copy; }

void SetSamplerUnit(ffgl::ShaderProgram& program, std::string_view sampler, GLint unit) {
  const GLint location = program.Location(sampler);
  if (location < 0) return;
  GLint previous = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
  program.Use();
  glUniform1i(location, unit);
  glUseProgram(static_cast<GLuint>(previous));
}

}  // namespace fx
