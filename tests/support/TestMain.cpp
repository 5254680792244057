// The main of every GPU test program. Mesa is capped at OpenGL 4.1 and GLSL
// 4.10 before any GL library reads its settings, so nothing newer than the
// plugin's target can slip through a test.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  setenv("MESA_GL_VERSION_OVERRIDE", "4.1", 1);
  setenv("MESA_GLSL_VERSION_OVERRIDE", "410", 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
