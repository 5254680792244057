// The one main of the Google Benchmark programs: the software renderer is
// asked for the OpenGL 4.1 core profile the plugin needs before any context
// is made.
#include <benchmark/benchmark.h>

#include <cstdlib>

int main(int argc, char** argv) {
  setenv("MESA_GL_VERSION_OVERRIDE", "4.1", 1);
  setenv("MESA_GLSL_VERSION_OVERRIDE", "410", 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
