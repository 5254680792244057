// One shape for the program of a framework pass: its fragment source, the
// samplers it reads and the uniforms it takes, declared together where the
// pass compiles. Sampler i reads texture unit PassInput(i) (set once, after
// linking); uniform locations are looked up once, at link, and read by the
// uniform's position in the declaration (an enum of the pass's own).
//
// Compile() fails (false, with the shader log already written and nothing
// kept) when the source does not build or declares more than the fixed
// number of samplers or uniforms. A declared uniform the compiler optimised
// away has location -1, which GL ignores on upload. The caps fit the largest
// pass (the debris simulation); a program holds its locations inline, so a
// draw needs no allocation.
#pragma once

#include "ffgl/ShaderProgram.h"
#include "fx/gpu/Pass.h"
#include "fx/gpu/TextureUnits.h"
#include "fx/gpu/UniformSet.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string_view>
#include <utility>

namespace fx {

class PassProgram {
 public:
  static constexpr std::size_t kMaxSamplers = 8;
  static constexpr std::size_t kMaxUniforms = UniformSet::kMaxUniforms;
  static_assert(kMaxSamplers <= units::kHighest + 1, "pass inputs stay on the units a frame restores");

  // A program whose vertex shader makes its vertices itself passes that
  // shader as vertexSource (it reads no attribute; samplers and uniforms
  // declared here may be read in either stage) and draws GeneratedVertices.
  bool Compile(std::string_view fragmentSource, std::initializer_list<const char*> samplers,
               std::initializer_list<const char*> uniforms, std::string_view vertexSource = {});
  void Release();
  bool IsReady() const { return program_.IsReady(); }
  const ffgl::ShaderProgram& Program() const { return program_; }

  // Location of the uniform declared at `index`; -1 past the declared ones.
  GLint operator[](std::size_t index) const { return uniforms_[index]; }

  // Value uploads for the uniform declared at `index`, with this program
  // current (inside a Draw's uniform setter), as UniformSet sends them: a
  // value equal to the one the uniform last received from here makes no GL
  // call. Past the declared uniforms, or for one the compiler removed, nothing.
  void Set1f(std::size_t index, float x) { uniforms_.Set1f(index, x); }
  void Set2f(std::size_t index, float x, float y) { uniforms_.Set2f(index, x, y); }
  void Set1i(std::size_t index, int x) { uniforms_.Set1i(index, x); }

  // DrawPass with textures[i] on the unit of declared sampler i; textures
  // past the declared samplers are ignored.
  template <typename SetUniforms>
  void Draw(const RenderTarget& target, std::initializer_list<GLuint> textures, const ffgl::ScreenQuad& quad,
            SetUniforms&& setUniforms) const {
    Draw(target.Framebuffer(), WholeOf(target), textures, quad, std::forward<SetUniforms>(setUniforms));
  }

  // The same into any framebuffer (one writing several colour attachments,
  // the host's) over `viewport`, with DrawPass's bindings in and out of a
  // frame: outside one the caller's framebuffers come back and the units are
  // emptied. The shape is the quad or, for a program with its own vertex
  // shader, the GeneratedVertices it places.
  template <typename Shape, typename SetUniforms>
  void Draw(GLuint framebuffer, const Viewport& viewport, std::initializer_list<GLuint> textures,
            const Shape& shape, SetUniforms&& setUniforms) const {
    std::array<PassTexture, kMaxSamplers> inputs{};
    std::size_t count = 0;
    for (GLuint texture : textures) {
      if (count == samplerCount_) break;
      inputs[count] = {units::PassInput(static_cast<GLuint>(count)), texture};
      ++count;
    }
    DrawPass(framebuffer, viewport, program_, std::span<const PassTexture>(inputs.data(), count), shape,
             std::forward<SetUniforms>(setUniforms));
  }

 private:
  ffgl::ShaderProgram program_;
  std::size_t samplerCount_ = 0;
  UniformSet uniforms_;
};

}  // namespace fx
