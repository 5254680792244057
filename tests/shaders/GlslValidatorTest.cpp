// Offline check of the assembled programs with the reference GLSL front end,
// as GLSL 4.10 core fragment shaders: it refuses constructs newer versions
// or lenient drivers would let through (scalar swizzles, initialiser lists,
// implicit int-to-float returns...).
#include "tests/shaders/EffectParams.h"
#include "tests/shaders/GpuFixture.h"
#include "ffgl/ShaderSources.h"
#include "effects/quorvelin/QuorvelinSource.h"
#include "fx/core/ShaderAssembly.h"
#include "fx/debris/Debris.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace shadertest {
namespace {

// status holds pclose's result, or -1 when the validator could not be started; output holds
// everything it printed, with stderr merged in.
struct Outcome {
  int status;
  std::string output;
};

// The stage comes from the file's extension: ".frag" or ".vert".
Outcome Validate(const std::string& name, const std::string& source, const char* stage = ".frag") {
  // The directory is named after the process id so that test processes running at the same time
  // never write the same file; it is removed again before returning.
  const auto dir = std::filesystem::temp_directory_path() / ("kyvi-glslang-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // glslangValidator picks the shader stage from the file extension, so the stage argument must be
  // ".frag" or ".vert".
  const auto file = dir / (name + stage);
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the validator reads it.
  std::ofstream(file) << source;
  // The "2>&1" sends the validator's diagnostics into the pipe as well, so a failure message shows
  // up in output.
  const std::string command = std::string(KYVI_GLSLANG_VALIDATOR) + " " + file.string() + " 2>&1";
  // If popen fails, status stays -1, so every EXPECT_EQ(status, 0) below fails instead of passing
  // silently.
  Outcome outcome{-1, {}};
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) outcome.output.append(buffer, n);
    // pclose returns the command's wait status, which is 0 only when the validator exited with 0.
    outcome.status = pclose(pipe);
  }
  std::filesystem::remove_all(dir);
  return outcome;
}

// Wraps the code the same way Program does, with one uniform for each Quorvelin parameter, so the
// validator sees the header and uniforms that a test draw would compile.
std::string Wrapped(const std::string& fragmentCode) {
  return ffgl::WrapFragmentCode(MakeParams(kQuorvelinParams), fragmentCode);
}

TEST(GlslValidator, IsInstalled) {
  ASSERT_TRUE(std::filesystem::exists(KYVI_GLSLANG_VALIDATOR))
      << "glslangValidator not found (scripts/install-deps.sh installs glslang-tools)";
}

// The memory effect is checked in three forms, its main program and its state and pre variants,
// because each is assembled differently from the same source.
TEST(GlslValidator, AcceptsAssembledProgramsAsGlsl410) {
  ASSERT_TRUE(std::filesystem::exists(KYVI_GLSLANG_VALIDATOR));
  const std::pair<std::string, std::string> programs[] = {
      {"quorvelin_main", Wrapped(fx::AssembleMainProgram(quorvelin::EffectSource(), true, true))},
      {"memory_main", Wrapped(fx::AssembleMainProgram(kMemoryEffectSource, false, false))},
      {"memory_state", Wrapped(fx::AssembleStateVariant(kMemoryEffectSource))},
      {"memory_pre", Wrapped(fx::AssemblePreVariant(kMemoryEffectSource))}};
  for (const auto& [name, source] : programs) {
    // rfind at position 0 is a starts-with test: the version line must come first for the file to
    // be checked as GLSL 4.10.
    ASSERT_EQ(source.rfind("#version 410 core\n", 0), 0u);
    const Outcome outcome = Validate(name, source);
    EXPECT_EQ(outcome.status, 0) << name << ":\n" << outcome.output;
  }
}

TEST(GlslValidator, AcceptsTheDebrisProgramsAsGlsl410) {
  ASSERT_TRUE(std::filesystem::exists(KYVI_GLSLANG_VALIDATOR));
  std::vector<std::pair<std::string, std::string>> programs;
  const auto passes = fx::DebrisPassSources();
  const char* names[] = {"debris_sim", "debris_atlas", "debris_bounds", "debris_tiles", "debris_copy"};
  // Each pass source is labelled with the name at the same index of names.
  for (std::size_t pass = 0; pass < passes.size(); ++pass) programs.emplace_back(names[pass], passes[pass]);
  // Every shape with every switch on, and each material's own program.
  for (int shape = 0; shape < 9; ++shape)
    programs.emplace_back("debris_render_" + std::to_string(shape), fx::DebrisRenderSource(shape));
  // Each material row builds its own render program from its shape and its switches, so every
  // combination the table uses gets checked.
  for (std::size_t row = 0; row < fx::MaterialTable().size(); ++row) {
    const fx::MaterialRow& material = fx::MaterialTable()[row];
    programs.emplace_back("debris_render_row" + std::to_string(row),
                          fx::DebrisRenderSource(material.mShape, fx::SwitchesOf(material)));
  }
  for (const auto& [name, source] : programs) {
    ASSERT_EQ(source.rfind("#version 410 core\n", 0), 0u);
    const Outcome outcome = Validate(name, source);
    EXPECT_EQ(outcome.status, 0) << name << ":\n" << outcome.output;
  }
  // Both forms of the tile vertex shader are checked, with the ".vert" stage.
  for (const bool copy : {false, true}) {
    const std::string vertex = fx::DebrisTileVertexSource(copy);
    ASSERT_EQ(vertex.rfind("#version 410 core\n", 0), 0u);
    const Outcome outcome = Validate(copy ? "debris_copy_vertex" : "debris_render_vertex", vertex, ".vert");
    EXPECT_EQ(outcome.status, 0) << outcome.output;
  }
}

// The check has teeth: a construct GLSL 4.10 lacks is refused.
TEST(GlslValidator, RefusesAScalarSwizzle) {
  ASSERT_TRUE(std::filesystem::exists(KYVI_GLSLANG_VALIDATOR));
  // f.xxx swizzles a scalar, which GLSL 4.10 does not allow, so the validator must exit with a
  // nonzero status.
  const std::string source = "void main() { float f = 1.0; fragColor = vec4(f.xxx, 1.0); }";
  EXPECT_NE(Validate("scalar_swizzle", Wrapped(fx::AssembleMainProgram(source, false, false))).status, 0);
}

}  // namespace
}  // namespace shadertest
