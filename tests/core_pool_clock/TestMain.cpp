// Mesa's llvmpipe offers a 4.1 core context only when asked to, and the demo
// clock switch must exist before anything reads it: both are set before any
// test runs.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  setenv("MESA_GL_VERSION_OVERRIDE", "4.1", 1);
  setenv("MESA_GLSL_VERSION_OVERRIDE", "410", 1);
  // Present but empty: the switch is about existence, not value.
  setenv("FX_DEMO_CLOCK", "", 1);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
