// The guarded built-ins, output guards, colour helpers and coordinates, drawn
// on the GPU and compared with values worked out by hand.
#include "tests/shaders/LibraryProbe.h"

#include <cmath>

namespace shadertest {
namespace {

constexpr float kPi = 3.14159265f;

// The probes call the plain names: assembly routes them to the guarded forms.
TEST(LibraryMath, GuardedBuiltInsStayFiniteAndKeepOrdinaryResults) {
  const auto out = RunProbe(R"(
vec4 probe(int i) {
  if (i == 0) return vec4(pow(-2.0, 2.0), pow(4.0, 0.5), sqrt(-4.0), sqrt(9.0));
  if (i == 1) return vec4(log(0.0), log2(8.0), log(-1.0), log2(vec3(0.0)).x);
  if (i == 2) return vec4(atan(0.0, 0.0), atan(1.0, 0.0), atan(1.0), atan(-1.0, -1.0));
  if (i == 3) return vec4(normalize(vec3(0.0)), normalize(vec2(0.0)).x);
  if (i == 4) return vec4(normalize(vec2(3.0, 4.0)), normalize(vec4(0.0)).xy);
  if (i == 5) return vec4(smoothstep(0.5, 0.5, 0.4), smoothstep(0.5, 0.5, 0.5),
                          smoothstep(0.0, 1.0, 0.25), smoothstep(1.0, 0.0, 0.25));
  if (i == 6) return vec4(smoothstep(0.2, 0.2, vec3(0.1, 0.2, 0.3)),
                          smoothstep(vec2(0.0, 1.0), vec2(1.0, 1.0), vec2(0.5, 0.9)).y);
  return smoothstep(vec4(0.0, 0.0, 1.0, 1.0), vec4(2.0, 4.0, 1.0, 1.0), vec4(1.0, 1.0, 1.0, 0.5));
})",
                            8);
  ASSERT_EQ(out.size(), 8u);
  const float logTiny = std::log(1e-30f);
  const Vec4 expected[] = {
      {0.0f, 2.0f, 0.0f, 3.0f},
      {logTiny, 3.0f, logTiny, std::log2(1e-30f)},
      {0.0f, kPi / 2, kPi / 4, -3 * kPi / 4},
      {0.0f, 0.0f, 1.0f, 0.0f},  // a zero 3D vector faces the viewer; 2D gives zero
      {0.6f, 0.8f, 0.0f, 0.0f},
      {0.0f, 1.0f, 0.15625f, 0.84375f},  // equal edges step at the edge
      {0.0f, 1.0f, 1.0f, 0.0f},
      {0.5f, 0.15625f, 1.0f, 0.0f}};
  for (std::size_t i = 0; i < out.size(); ++i) ExpectNear(out[i], expected[i], 1e-4f, "case " + std::to_string(i));
}

TEST(LibraryMath, OutputGuardsGiveValidPremultipliedColour) {
  const auto out = RunProbe(R"(
uniform float testZero;
vec4 probe(int i) {
  float nan = testZero / testZero;
  float inf = 1.0 / testZero;
  if (i == 0) return safePM(vec4(1.2, 0.5, 0.3, 0.4));
  if (i == 1) return safePM(vec4(0.2, nan, 0.1, 1.0));
  if (i == 2) return safePM(vec4(0.2, 0.1, inf, 1.0));
  if (i == 3) return safePM(vec4(-0.5, 0.3, 2.0, 1.5));
  if (i == 4) return outPM(vec3(2.0, -1.0, 0.5), 1.5);
  if (i == 5) return outPM(vec3(0.5, 0.25, 1.0), 0.5);
  if (i == 6) return over(vec4(0.2, 0.1, 0.0, 0.5), vec4(0.4, 0.4, 0.4, 0.8));
  vec3 col = vec3(0.9);
  float alpha = 0.0;
  vec4 hud = vec4(0.25, 0.25, 0.25, 0.5);
  if (i == 8) { col = vec3(1.0, 0.0, 0.0); alpha = 1.0; hud = vec4(0.0, 0.5, 0.0, 0.5); }
  if (i == 9) { col = vec3(0.7); hud = vec4(0.0); }
  hudOver(col, alpha, hud);
  return vec4(col, alpha);
})",
                            10);
  ASSERT_EQ(out.size(), 10u);
  const Vec4 expected[] = {
      {0.4f, 0.4f, 0.3f, 0.4f},  // no channel above alpha
      {0.0f, 0.0f, 0.0f, 0.0f},  // NaN: transparent black
      {0.0f, 0.0f, 0.0f, 0.0f},  // infinity: transparent black
      {0.0f, 0.3f, 1.0f, 1.0f},
      {1.0f, 0.0f, 0.5f, 1.0f},
      {0.25f, 0.125f, 0.5f, 0.5f},
      {0.4f, 0.3f, 0.2f, 0.9f},
      {0.5f, 0.5f, 0.5f, 0.5f},  // overlay onto nothing keeps its own colour
      {0.5f, 0.5f, 0.0f, 1.0f},
      {0.7f, 0.7f, 0.7f, 0.0f}};  // no coverage at all: colour left alone
  for (std::size_t i = 0; i < out.size(); ++i) ExpectNear(out[i], expected[i], 1e-5f, "case " + std::to_string(i));
}

TEST(LibraryMath, ColourRampsHexAndCoordinates) {
  const auto out = RunProbe(R"(
vec4 probe(int i) {
  vec3 a = vec3(1.0, 0.0, 0.0);
  vec3 b = vec3(0.0, 1.0, 0.0);
  vec3 c = vec3(0.0, 0.0, 1.0);
  vec3 d = vec3(1.0, 1.0, 1.0);
  if (i == 0) return vec4(grad4(-3.0, a, b, c, d), 0.0);
  if (i == 1) return vec4(grad4(5.0, a, b, c, d), 0.0);
  if (i == 2) return vec4(grad4(0.5, a, b, c, d), 0.0);
  if (i == 3) return vec4(grad4(0.25, a, b, c, d), 0.0);
  if (i == 4) return vec4(hex(0xFF8000), 0.0);
  if (i == 5) return vec4(hex(0x123456), luma(vec3(1.0, 0.5, 0.25)));
  if (i == 6) return vec4(rot2(PI * 0.5) * vec2(1.0, 0.0), rot2(0.3) * vec2(0.0, 2.0));
  if (i == 7) return vec4(ASPECT(), PX(), toP(vec2(0.5, 0.25)));
  return vec4(toUV(toP(vec2(0.3, 0.7))), TAU / PI, 0.0);
})",
                            9, {}, [](ffgl::ShaderProgram& p) { p.Set("resolution", 640.0f, 360.0f); });
  ASSERT_EQ(out.size(), 9u);
  const float aspect = 640.0f / 360.0f;
  const Vec4 expected[] = {
      {1.0f, 0.0f, 0.0f, 0.0f},
      {1.0f, 1.0f, 1.0f, 0.0f},
      {0.0f, 0.5f, 0.5f, 0.0f},
      {0.25f, 0.75f, 0.0f, 0.0f},
      {1.0f, 128.0f / 255, 0.0f, 0.0f},
      {0x12 / 255.0f, 0x34 / 255.0f, 0x56 / 255.0f, 0.299f + 0.5f * 0.587f + 0.25f * 0.114f},
      {0.0f, 1.0f, -2.0f * std::sin(0.3f), 2.0f * std::cos(0.3f)},  // counter-clockwise
      {aspect, 1.0f / 360, 0.5f * aspect, 0.25f},
      {0.3f, 0.7f, 2.0f, 0.0f}};
  for (std::size_t i = 0; i < out.size(); ++i) ExpectNear(out[i], expected[i], 1e-5f, "case " + std::to_string(i));
}

// A zero-height viewport must not divide by zero.
TEST(LibraryMath, CoordinatesSurviveAZeroHeight) {
  const auto out = RunProbe("vec4 probe(int i) { return vec4(ASPECT(), PX(), toUV(vec2(1.0, 0.5))); }", 1, {},
                            [](ffgl::ShaderProgram& p) { p.Set("resolution", 64.0f, 0.0f); });
  ASSERT_EQ(out.size(), 1u);
  ExpectNear(out[0], {64.0f, 1.0f, 1.0f / 64, 0.5f}, 1e-6f, "zero height");
}

// Pixel-sized measures are in output pixels: a program drawn at half size
// (resolution 320 x 180, render pixel 2) measures like one drawn at full
// size (640 x 360). A band's soft edge widens by the render pixel's
// footprint beyond one output pixel, a band thinner than 1.1 render pixels
// at half strength is moved out to that, and nothing changes at full size,
// for an unset render pixel (0, as in programs that never set it) or a
// render larger than its output.
TEST(LibraryMath, PixelMeasuresAreInOutputPixelsAtAnyRenderScale) {
  struct Case {
    const char* name;
    float resolution[2];
    float renderPixel[2];
    Vec4 sizes;                   // renderPixelSize().y, outputResolution(), 1 / PX()
    Vec4 edges;                   // bandEdges(1.0, 1.6), bandEdges(0.4, 1.0)
  };
  const Case cases[] = {
      {"full size", {640, 360}, {1, 1}, {1, 640, 360, 360}, {1.0f, 1.6f, 0.4f, 1.0f}},
      {"unset", {640, 360}, {0, 0}, {1, 640, 360, 360}, {1.0f, 1.6f, 0.4f, 1.0f}},
      {"render larger than the output", {32, 16}, {0.5f, 0.5f}, {1, 32, 16, 16}, {1.0f, 1.6f, 0.4f, 1.0f}},
      // grow 0.5; the thin band's half-strength radius 0.7 moves out to 1.1.
      {"50 %", {320, 180}, {2, 2}, {2, 640, 360, 360}, {0.5f, 2.1f, 0.3f, 1.9f}},
      // grow 1/6; 0.55 x 4/3 = 0.7333 moves the thin band out by 1/30.
      {"75 %", {480, 270}, {4.0f / 3, 4.0f / 3}, {4.0f / 3, 640, 360, 360},
       {1.0f - 1.0f / 6, 1.6f + 1.0f / 6, 0.4f - 1.0f / 6 + 1.0f / 30, 1.0f + 1.0f / 6 + 1.0f / 30}},
  };
  for (const Case& c : cases) {
    const auto out = RunProbe(R"(
vec4 probe(int i) {
  if (i == 0) return vec4(renderPixelSize().y, outputResolution(), 1.0 / PX());
  return vec4(bandEdges(1.0, 1.6), bandEdges(0.4, 1.0));
})",
                              2, {}, [&](ffgl::ShaderProgram& p) {
                                p.Set("resolution", c.resolution[0], c.resolution[1]);
                                if (c.renderPixel[0] > 0) p.Set("renderPixel", c.renderPixel[0], c.renderPixel[1]);
                              });
    ASSERT_EQ(out.size(), 2u);
    ExpectNear(out[0], c.sizes, 1e-3f, std::string(c.name) + ", sizes");
    ExpectNear(out[1], c.edges, 1e-5f, std::string(c.name) + ", band edges");
  }
}

}  // namespace
}  // namespace shadertest
