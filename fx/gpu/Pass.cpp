#include "fx/gpu/Pass.h"

#include "kyvi_fx_glsl.h"

namespace fx {

bool CompilePassProgram(ffgl::ShaderProgram& program, std::string_view fragmentSource) {
  return program.Compile(fxglsl::pass_vertex, fragmentSource);
}

std::string_view PlainCopyFragmentShader() { return fxglsl::plain_copy; }

void BindFramebuffer(GLuint framebuffer) { glBindFramebuffer(GL_FRAMEBUFFER, framebuffer); }

void SetViewport(GLint x, GLint y, GLsizei width, GLsizei height) { glViewport(x, y, width, height); }

void UseProgram(GLuint program) { glUseProgram(program); }

void BindTexture(GLuint unit, GLuint texture) {
  glActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(GL_TEXTURE_2D, texture);
}

void DrawQuad(const ffgl::ScreenQuad& quad) { quad.Draw(); }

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
