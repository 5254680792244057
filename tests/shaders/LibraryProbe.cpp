/*
 * Builds a probe's fragment code by appending an fxPre entry that calls probe with the pixel
 * column, assembles it as the pre variant, then compiles it and draws a one-row target, returning
 * its texels.
 */
#include "tests/shaders/LibraryProbe.h"

#include "fx/core/ShaderAssembly.h"

#include <gtest/gtest.h>

namespace shadertest {

std::string ProbeFragmentCode(std::string_view cases) {
  std::string source(cases);
  // gl_FragCoord.x is a pixel centre, 3.5 for column 3, so int() truncates it to case 3.
  source += "\nvec4 fxPre(vec2 uv) { return probe(int(gl_FragCoord.x)); }\nvoid main() {}\n";
  return fx::AssemblePreVariant(source);
}

std::vector<Vec4> RunProbe(std::string_view cases, int count, std::initializer_list<Binding> textures,
                           const std::function<void(ffgl::ShaderProgram&)>& setUniforms) {
  Program program(kLibraryParams, ProbeFragmentCode(cases));
  EXPECT_TRUE(program.Ready()) << "the probe program did not build";
  // An empty result lets callers that assert on the size stop there.
  if (!program.Ready()) return {};
  return program.Render(count, 1, textures, setUniforms).texels;
}

}  // namespace shadertest
