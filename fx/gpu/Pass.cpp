/*
 * Builds pass programs from a fragment source joined with the library files it needs, over the
 * shared pass vertex shader when no vertex source is given.
 */
#include "fx/gpu/Pass.h"

#include "ffgl/Log.h"
#include "fx/shaders/ShaderLibrary.h"
#include "kyvi_fx_glsl.h"

#include <string>

namespace fx {

bool CompilePassProgram(ffgl::ShaderProgram& program, std::string_view fragmentSource,
                        std::string_view vertexSource) {
  const shaders::JoinedGlsl joined = shaders::PassShaderWithNeeds("pass shader", fragmentSource);
  // A failed join is logged and stops the build before any GL compile.
  if (!joined.Ok()) {
    ffgl::LogMessage("Fragment Shader error: " + joined.error);
    return false;
  }
  return program.Compile(vertexSource.empty() ? fxglsl::pass_vertex : vertexSource, joined.text);
}

std::string_view PlainCopyFragmentShader() { return fxglsl::plain_copy; }

}  // namespace fx
