// A small GPU harness for shader tests: one headless GL 4.1 core context per
// test process, float textures from CPU data, and programs drawn into an
// RGBA32F target and read back.
#pragma once

#include "ffgl/GL.h"
#include "ffgl/Params.h"
#include "ffgl/ShaderProgram.h"
#include "fx/gpu/Pass.h"
#include "fx/gpu/TextureUnits.h"

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace shadertest {

using Vec4 = std::array<float, 4>;

// Makes the process's context current (Mesa capped at GL 4.1 / GLSL 4.10)
// and loads the entry points; throws when there is no GL.
void EnsureGL();

// Float parameters by name; the wrapped program declares one uniform each.
std::vector<std::shared_ptr<ffglqs::Param>> MakeParams(const std::vector<std::string>& names);

// An RGBA32F texture with linear filtering and clamp to edge, rows bottom-up.
class Texture {
 public:
  Texture(int width, int height, const std::vector<Vec4>& texels);
  Texture(int width, int height, Vec4 fill);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  GLuint Id() const { return id_; }

 private:
  GLuint id_ = 0;
};

struct Image {
  int width = 0;
  int height = 0;
  std::vector<Vec4> texels;  // rows bottom-up
  const Vec4& At(int x, int y) const { return texels[static_cast<std::size_t>(y * width + x)]; }
};

// A texture on a unit for one draw.
using Binding = fx::PassTexture;

// A program made of the kit's vertex shader and a wrapped fragment code.
class Program {
 public:
  // Wraps the fragment code with the kit's header and the parameter uniforms
  // and compiles it; Ready() tells whether that worked.
  Program(const std::vector<std::string>& paramNames, std::string_view fragmentCode);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool Ready() const { return program_.IsReady(); }
  ffgl::ShaderProgram& Gl() { return program_; }

  // Draws a full-screen quad into a width x height RGBA32F target with the
  // textures bound, after every sampler is given the framework's unit, maxUV
  // (1, 1), resolution the target size and setUniforms has run.
  Image Render(int width, int height, std::initializer_list<Binding> textures,
               const std::function<void(ffgl::ShaderProgram&)>& setUniforms = {});

 private:
  ffgl::ShaderProgram program_;
};

// The framework's texture units of the effect program's samplers: the
// plugin's own table, so a test binds where the frame binds.
constexpr GLuint kInputUnit = fx::units::kInput;
constexpr GLuint kMaskFieldUnit = fx::units::kMaskField;
constexpr GLuint kMotionFieldUnit = fx::units::kMotionField;
constexpr GLuint kPreUnit = fx::units::kPre;
constexpr GLuint kPhysFieldUnit = fx::units::kPhysField;
constexpr GLuint kRevealUnit = fx::units::kRevealField;
constexpr GLuint kStateUnit = fx::units::kState;
constexpr GLuint kEchoUnit0 = fx::units::kEcho0;
constexpr GLuint kInertiaUnit = fx::units::kInertiaField;

}  // namespace shadertest
