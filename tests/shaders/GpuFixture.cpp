/*
 * Runs shader code on a real GPU for tests. One GL 4.1 core context is made the first time
 * EnsureGL is called and kept for the whole process; Texture and Program call EnsureGL before
 * touching GL, so either may come first. Program compiles the kit's vertex shader with the wrapped
 * fragment code. Render draws into a fresh float target, reads the texels back into an Image, and
 * throws if any GL error happened during the draw.
 */
#include "tests/shaders/GpuFixture.h"

#include "host/GLContext.h"
#include "ffgl/GLLoader.h"
#include "ffgl/ScreenQuad.h"
#include "ffgl/ShaderSources.h"
#include "fx/gpu/RenderTarget.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace shadertest {

void EnsureGL() {
  // The static is initialised only once; if the lambda throws, initialisation is tried again on
  // the next call.
  static const std::unique_ptr<ffglhost::GLContext> context = [] {
    // Mesa offers a 4.1 core context only when asked to, before GL starts.
    setenv("MESA_GL_VERSION_OVERRIDE", "4.1", 0);
    // Passing 0 as the overwrite flag keeps any value already set in the environment.
    setenv("MESA_GLSL_VERSION_OVERRIDE", "410", 0);
    auto made = std::make_unique<ffglhost::GLContext>();
    // The entry points are loaded only after the context exists; if they cannot be loaded, this
    // throws.
    if (!ffgl::EnsureGLLoaded()) throw std::runtime_error("GL entry points could not be loaded");
    return made;
  }();
  // The context is made current on every call, not only the first.
  context->MakeCurrent();
}

std::vector<std::shared_ptr<ffglqs::Param>> MakeParams(const std::vector<std::string>& names) {
  std::vector<std::shared_ptr<ffglqs::Param>> params;
  // Each parameter has the range 0 to 1 and starts at 0.
  for (const auto& name : names) params.push_back(ffglqs::ParamRange::Create(name, 0.0f, {0.0f, 1.0f}));
  return params;
}

namespace {

GLuint UploadTexture(int width, int height, const float* rgba) {
  EnsureGL();  // textures are often made before the first program
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  // rgba must hold width x height x 4 floats, rows bottom-up; as a 32-bit float texture it keeps
  // values below 0 and above 1.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, rgba);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  return id;
}

// Each main sampler is set to its unit from the shared table, the same units as the constants in
// the header.
void SetSamplerUnits(ffgl::ShaderProgram& program) {
  for (const fx::units::Sampler& sampler : fx::units::kMainSamplers)
    program.SetInt(sampler.name, static_cast<int>(sampler.unit));
}

}  // namespace

// texels must not be empty and must hold width x height entries, bottom row first.
Texture::Texture(int width, int height, const std::vector<Vec4>& texels)
    : id_(UploadTexture(width, height, texels.front().data())) {}

// A 4 x 4 fill, for example, uploads 16 copies of the same texel.
Texture::Texture(int width, int height, Vec4 fill)
    : Texture(width, height, std::vector<Vec4>(static_cast<std::size_t>(width * height), fill)) {}

Texture::~Texture() { glDeleteTextures(1, &id_); }

Program::Program(const std::vector<std::string>& paramNames, std::string_view fragmentCode) {
  EnsureGL();
  // A failed compile does not throw; Ready() reports false instead.
  program_.Compile(ffgl::MainVertexShader(), ffgl::WrapFragmentCode(MakeParams(paramNames), fragmentCode));
}

Program::~Program() { program_.Release(); }

Image Program::Render(int width, int height, std::initializer_list<Binding> textures,
                      const std::function<void(ffgl::ShaderProgram&)>& setUniforms) {
  fx::RenderTarget target;
  ffgl::ScreenQuad quad;
  if (!target.Create(static_cast<GLuint>(width), static_cast<GLuint>(height), GL_RGBA32F) ||
      !quad.Initialise())
    throw std::runtime_error("render target or quad could not be made");
  // Clears any errors left over from earlier calls, so the check at the end only sees errors from
  // this draw.
  while (glGetError() != GL_NO_ERROR) {
  }
  // maxUV and resolution are set before setUniforms runs, so a test can override them, as the
  // tests that set resolution 640 x 360 do.
  fx::DrawPass(target, program_, textures, quad, [&] {
    SetSamplerUnits(program_);
    program_.Set("maxUV", 1.0f, 1.0f);
    program_.Set("resolution", static_cast<float>(width), static_cast<float>(height));
    if (setUniforms) setUniforms(program_);
  });
  Image image{width, height, std::vector<Vec4>(static_cast<std::size_t>(width * height))};
  glBindTexture(GL_TEXTURE_2D, target.Texture());
  // The read fills the image bottom row first, in the same order as the target's rows.
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, image.texels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  quad.Release();
  target.Release();
  // A uniform set with the wrong type or a bad binding is a GL error that
  // silently keeps old values; no test may pass over one.
  if (const GLenum error = glGetError(); error != GL_NO_ERROR)
    throw std::runtime_error("GL error " + std::to_string(error) + " while rendering");
  return image;
}

}  // namespace shadertest
