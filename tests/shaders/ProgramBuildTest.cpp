// Assembled programs as the kit compiles them, on real OpenGL 4.1 core.
#include "tests/shaders/EffectParams.h"
#include "tests/shaders/GpuFixture.h"
#include "effects/quorvelin/QuorvelinSource.h"
#include "fx/core/ShaderAssembly.h"

#include <gtest/gtest.h>

namespace shadertest {
namespace {

TEST(ProgramBuild, QuorvelinMainProgramAndMemoryVariantsLink) {
  EXPECT_TRUE(Program(kQuorvelinParams, fx::AssembleMainProgram(quorvelin::EffectSource(), true, true)).Ready());
  EXPECT_TRUE(Program(kQuorvelinParams, fx::AssembleMainProgram(kMemoryEffectSource, false, false)).Ready());
  EXPECT_TRUE(Program(kQuorvelinParams, fx::AssembleStateVariant(kMemoryEffectSource)).Ready());
  EXPECT_TRUE(Program(kQuorvelinParams, fx::AssemblePreVariant(kMemoryEffectSource)).Ready());
}

// Assembly never fails; a source without "void main()" shows up when the
// program is built, through the kit's log.
TEST(ProgramBuild, SourceWithoutMainFailsToLinkWithLoggedMessage) {
  EnsureGL();
  testing::internal::CaptureStdout();
  const bool ready =
      Program(kQuorvelinParams, fx::AssembleMainProgram("void effect() { fragColor = vec4(1.0); }", true, true))
          .Ready();
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(ready);
  EXPECT_EQ(log.rfind("Fragment Shader error: ", 0), 0u) << log;
  EXPECT_NE(log.find("fxMainKyv"), std::string::npos) << log;
}

}  // namespace
}  // namespace shadertest
