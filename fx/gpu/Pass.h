// What every framework pass shares: the pass vertex shader (uv 0..1 over the
// whole target) and one way of drawing a full-screen pass into a target that
// leaves the framebuffers, textures and program as it found them.
#pragma once

#include "ffgl/GL.h"
#include "ffgl/ScreenQuad.h"
#include "ffgl/ShaderProgram.h"
#include "fx/gpu/Bindings.h"
#include "fx/gpu/RenderTarget.h"

#include <initializer_list>
#include <span>
#include <string_view>
#include <utility>

namespace fx {

// Compiles a pass's fragment shader with the library files its needs line
// names, over the pass vertex shader or, when given, its own. False, with
// the reason logged, when a need cannot be met or the program does not build.
bool CompilePassProgram(ffgl::ShaderProgram& program, std::string_view fragmentSource,
                        std::string_view vertexSource = {});
std::string_view PlainCopyFragmentShader();

// The viewport that covers the whole target.
inline Viewport WholeOf(const RenderTarget& target) {
  return {0, 0, static_cast<GLint>(target.Width()), static_cast<GLint>(target.Height())};
}

struct PassTexture {
  GLuint unit;     // texture unit index, 0-based
  GLuint texture;  // 0 binds nothing
};

// What a pass draws: the full-screen quad, or vertices its own vertex
// shader makes.
inline void DrawShape(const ffgl::ScreenQuad& quad) { DrawQuad(quad); }
inline void DrawShape(const GeneratedVertices& vertices) { DrawGenerated(vertices); }

// Binds the framebuffer, sets the viewport, makes the program current,
// binds the textures, runs setUniforms and draws the shape: the quad, or
// vertices the program's own vertex shader makes (GeneratedVertices).
// Inside a frame only what differs is bound and nothing is undone: the frame
// puts the host's bindings back after each group and at its end. Outside a
// frame it then unbinds the textures (active unit back to 0), makes program
// 0 current and restores the caller's draw and read framebuffers. Either way
// the viewport is left as set here.
template <typename Shape, typename SetUniforms>
void DrawPass(GLuint framebuffer, const Viewport& viewport, const ffgl::ShaderProgram& program,
              std::span<const PassTexture> textures, const Shape& shape, SetUniforms&& setUniforms) {
  if (InFrame()) {
    BindFramebuffer(framebuffer);
    SetViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    UseProgram(program.GetGLID());
    for (const PassTexture& input : textures) BindTexture(input.unit, input.texture);
    setUniforms();
    DrawShape(shape);
    return;
  }
  ScopedFramebufferBinding binding(framebuffer);
  glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
  program.Use();
  for (const PassTexture& input : textures) {
    glActiveTexture(GL_TEXTURE0 + input.unit);
    glBindTexture(GL_TEXTURE_2D, input.texture);
  }
  setUniforms();
  DrawShape(shape);
  for (const PassTexture& input : textures) {
    glActiveTexture(GL_TEXTURE0 + input.unit);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  glActiveTexture(GL_TEXTURE0);
  glUseProgram(0);
}

// The whole of the target, its viewport left at the target's size.
template <typename SetUniforms>
void DrawPass(const RenderTarget& target, const ffgl::ShaderProgram& program, std::span<const PassTexture> textures,
              const ffgl::ScreenQuad& quad, SetUniforms&& setUniforms) {
  DrawPass(target.Framebuffer(), WholeOf(target), program, textures, quad, std::forward<SetUniforms>(setUniforms));
}

template <typename SetUniforms>
void DrawPass(const RenderTarget& target, const ffgl::ShaderProgram& program,
              std::initializer_list<PassTexture> textures, const ffgl::ScreenQuad& quad,
              SetUniforms&& setUniforms) {
  DrawPass(target, program, std::span<const PassTexture>(textures.begin(), textures.size()), quad,
           std::forward<SetUniforms>(setUniforms));
}

// Sets a sampler uniform to its unit once, after linking (programs keep it).
inline void SetSamplerUnit(ffgl::ShaderProgram& program, std::string_view sampler, GLint unit) {
  program.SetSamplerUnit(sampler, unit);
}

}  // namespace fx
