// What every framework pass shares: the pass vertex shader (uv 0..1 over the
// whole target) and one way of drawing a full-screen pass into a target that
// leaves the framebuffers, textures and program as it found them.
#pragma once

#include "GL.h"
#include "ScreenQuad.h"
#include "ShaderProgram.h"
#include "fx/gpu/RenderTarget.h"

#include <initializer_list>
#include <string_view>

namespace fx {

bool CompilePassProgram(ffgl::ShaderProgram& program, std::string_view fragmentSource);
std::string_view PlainCopyFragmentShader();

struct PassTexture {
  GLuint unit;     // texture unit index, 0-based
  GLuint texture;  // 0 binds nothing
};

// Binds the target, sets the viewport to its size, makes the program
// current, binds the textures, runs setUniforms, draws the quad, then unbinds
// the textures (active unit back to 0), makes program 0 current and restores
// the framebuffers. The viewport is left at the target's size: callers
// restore the host viewport after each group of offscreen passes.
template <typename SetUniforms>
void DrawPass(const RenderTarget& target, const ffgl::ShaderProgram& program,
              std::initializer_list<PassTexture> textures, const ffgl::ScreenQuad& quad,
              SetUniforms&& setUniforms) {
  ScopedFramebufferBinding binding(target.Framebuffer());
  glViewport(0, 0, static_cast<GLsizei>(target.Width()), static_cast<GLsizei>(target.Height()));
  program.Use();
  for (const PassTexture& input : textures) {
    glActiveTexture(GL_TEXTURE0 + input.unit);
    glBindTexture(GL_TEXTURE_2D, input.texture);
  }
  setUniforms();
  quad.Draw();
  for (const PassTexture& input : textures) {
    glActiveTexture(GL_TEXTURE0 + input.unit);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  glActiveTexture(GL_TEXTURE0);
  glUseProgram(0);
}

// The four kinds of binding a pass changes, for code that draws outside
// DrawPass (a composite into the host framebuffer, a main-pass Bind). Use
// these rather than raw GL for them: inside a frame they skip what is
// already bound, and the frame puts the host's bindings back after each
// group. Anything else a pass changes (blending, clear colour) it restores
// itself.
void BindFramebuffer(GLuint framebuffer);  // GL_FRAMEBUFFER: draw and read
void SetViewport(GLint x, GLint y, GLsizei width, GLsizei height);
void UseProgram(GLuint program);
void BindTexture(GLuint unit, GLuint texture);  // GL_TEXTURE_2D on that unit
void DrawQuad(const ffgl::ScreenQuad& quad);

// Sets a sampler uniform to its unit once, after linking (programs keep it).
void SetSamplerUnit(ffgl::ShaderProgram& program, std::string_view sampler, GLint unit);

}  // namespace fx
