// Runs GLSL against the common shader library: the case code defines
// `vec4 probe(int i)`, and case i is drawn at pixel column i of a one-row
// float target. The probe goes through the pre variant of shader assembly,
// so each probe also shows that the library builds in that variant.
#pragma once

#include "tests/shaders/GpuFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace shadertest {

// The parameter uniforms the library itself reads.
inline const std::vector<std::string> kLibraryParams = {"Scope", "Mask_Source", "Luma_Key", "Inertia"};

// The fragment code of a probe (for tests that need the program itself).
std::string ProbeFragmentCode(std::string_view cases);

// Compiles and draws the probe; fails the calling test (and returns nothing)
// when the program does not build.
std::vector<Vec4> RunProbe(std::string_view cases, int count, std::initializer_list<Binding> textures = {},
                           const std::function<void(ffgl::ShaderProgram&)>& setUniforms = {});

// Component-wise comparison with a label naming the case.
inline void ExpectNear(const Vec4& actual, const Vec4& expected, float tolerance, const std::string& label) {
  for (int c = 0; c < 4; ++c)
    EXPECT_NEAR(actual[c], expected[c], tolerance) << label << ", component " << c;
}

}  // namespace shadertest
