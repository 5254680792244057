// Reading the framework's inputs: the picture, the person mask, the mask
// field and its gradient, the physics field and the memory textures.
#include "tests/shaders/LibraryProbe.h"

namespace shadertest {
namespace {

// uv of the centre of texel (x, y) in a width x height texture.
std::string TexelCentre(int x, int y, int width, int height) {
  return "vec2(" + std::to_string((x + 0.5) / width) + ", " + std::to_string((y + 0.5) / height) + ")";
}

TEST(LibraryInput, InputReadsClampToThePictureAndUnpremultiplySafely) {
  // 2 x 2 picture: bottom row opaque red, half-covered grey; top row
  // transparent, opaque blue (the top-left corner is (0, 1)).
  const Texture picture(2, 2, {{1, 0, 0, 1}, {0.2f, 0.1f, 0.05f, 0.5f}, {0, 0, 0, 0}, {0, 0, 1, 1}});
  const auto out = RunProbe(R"(
vec4 probe(int i) {
  if (i == 0) return srcPM(vec2(-0.5, 1.7)) - srcPM(vec2(0.0, 1.0)) + vec4(0.5);
  if (i == 1) return srcPM(vec2(0.0, 1.0));
  if (i == 2) return vec4(srcRGB(vec2(0.25, 0.75)), 1.0);
  if (i == 3) return vec4(srcRGB(vec2(0.75, 0.25)), 1.0);
  return srcPM(vec2(3.0, -2.0));
})",
                            5, {{kInputUnit, picture.Id()}});
  ASSERT_EQ(out.size(), 5u);
  ExpectNear(out[0], {0.5f, 0.5f, 0.5f, 0.5f}, 1e-6f, "outside reads the nearest edge");
  ExpectNear(out[1], {0, 0, 0, 0}, 1e-6f, "top-left corner");
  ExpectNear(out[2], {0, 0, 0, 1}, 1e-6f, "transparent is black");
  ExpectNear(out[3], {0.4f, 0.2f, 0.1f, 1}, 1e-6f, "straight colour");
  ExpectNear(out[4], {0.2f, 0.1f, 0.05f, 0.5f}, 1e-6f, "bottom-right corner");
}

struct MaskSetting {
  float scope, source, key;
  Vec4 expected;  // maskAt over the four texels of the keyed picture
};

TEST(LibraryInput, PersonMaskFollowsScopeSourceAndKey) {
  // Straight lumas 0.46, 0.54, 0.5 (grey, alpha 0.5) and a white texel with
  // alpha just below 1e-4.
  const Texture picture(4, 1, {{0.46f, 0.46f, 0.46f, 1}, {0.27f, 0.27f, 0.27f, 0.5f}, {0.5f, 0.5f, 0.5f, 1},
                               {0.00005f, 0.00005f, 0.00005f, 0.00005f}});
  const MaskSetting settings[] = {
      {0, 1, 0.5f, {1, 1, 1, 1}},                    // full frame: everything, whatever the source
      {1, 1, 0.5f, {0, 1, 0.5f, 0}},                 // luma key at 0.5, +-0.04
      {1, 0, 0.5f, {1, 0.5f, 1, 0.00005f}},          // alpha
      {1, 1, 0.02f, {1, 1, 1, 0}},                   // uncovered stays out even under a low key
  };
  for (const MaskSetting& s : settings) {
    const auto out = RunProbe("vec4 probe(int i) { return vec4(maskAt(" + TexelCentre(0, 0, 4, 1) + "), maskAt(" +
                                  TexelCentre(1, 0, 4, 1) + "), maskAt(" + TexelCentre(2, 0, 4, 1) + "), maskAt(" +
                                  TexelCentre(3, 0, 4, 1) + ")); }",
                              1, {{kInputUnit, picture.Id()}}, [&](ffgl::ShaderProgram& p) {
                                p.Set("Scope", s.scope);
                                p.Set("Mask_Source", s.source);
                                p.Set("Luma_Key", s.key);
                              });
    ASSERT_EQ(out.size(), 1u);
    ExpectNear(out[0], s.expected, 1e-4f,
               "scope " + std::to_string(s.scope) + " source " + std::to_string(s.source) + " key " +
                   std::to_string(s.key));
  }
}

TEST(LibraryInput, FieldGradientPerChannelWithClampedIndex) {
  // Each channel a plane over the 8 x 8 grid (per texel): r 0.1 x, g 0.05 y,
  // b 0.02 x + 0.03 y, a 0.04 x - 0.02 y + 0.5. Taps 1.5 texels off a texel
  // centre land on texel edges, where linear filtering is exact.
  std::vector<Vec4> texels;
  for (float y = 0; y < 8; ++y)
    for (float x = 0; x < 8; ++x) texels.push_back({0.1f * x, 0.05f * y, 0.02f * x + 0.03f * y, 0.04f * x - 0.02f * y + 0.5f});
  const Texture maskField(8, 8, texels);
  const std::string at = TexelCentre(3, 4, 8, 8);
  const auto out = RunProbe(
      "vec4 probe(int i) {\n"
      "  if (i == 0) return vec4(fieldGrad(" + at + ", 0), fieldGrad(" + at + ", 1));\n"
      "  if (i == 1) return vec4(fieldGrad(" + at + ", 2), fieldGrad(" + at + ", 3));\n"
      "  if (i == 2) return vec4(fieldGrad(" + at + ", 7), fieldGrad(" + at + ", -2));\n"
      "  return field(" + at + ");\n}",
      4, {{kMaskFieldUnit, maskField.Id()}}, [](ffgl::ShaderProgram& p) { p.Set("fieldTexel", 0.125f, 0.125f); });
  ASSERT_EQ(out.size(), 4u);
  // Per uv unit: 8 texels per unit.
  ExpectNear(out[0], {0.8f, 0.0f, 0.0f, 0.4f}, 1e-4f, "channels 0 and 1");
  ExpectNear(out[1], {0.16f, 0.24f, 0.32f, -0.16f}, 1e-4f, "channels 2 and 3");
  ExpectNear(out[2], {0.32f, -0.16f, 0.8f, 0.0f}, 1e-4f, "indices past either end clamp to 3 and 0");
  ExpectNear(out[3], texels[4 * 8 + 3], 1e-6f, "field");
}

TEST(LibraryInput, FieldGradientWithoutTexelSizeIsZeroNotNaN) {
  const Texture maskField(4, 4, Vec4{0.5f, 0.5f, 0.5f, 0.5f});
  const auto out = RunProbe("vec4 probe(int i) { return vec4(fieldGrad(vec2(0.5), 2), 0.0, 1.0); }", 1,
                            {{kMaskFieldUnit, maskField.Id()}});
  ASSERT_EQ(out.size(), 1u);
  ExpectNear(out[0], {0, 0, 0, 1}, 0.0f, "unset fieldTexel");
}

TEST(LibraryInput, PhysicsAndMotionAccessors) {
  const Texture phys(4, 4, Vec4{0.1f, -0.2f, 0.03f, 0.04f});
  const Texture motion(4, 4, Vec4{0.7f, 0.6f, 0.5f, 1.0f});
  const auto out = RunProbe(R"(
vec4 probe(int i) {
  if (i == 0) return vec4(bodyVel(vec2(0.3, 2.0)), inertiaD(vec2(-1.0, 0.5)));
  if (i == 1) return vec4(bodyVelP(vec2(0.5)), inertiaP(vec2(0.5)));
  return motionAt(vec2(0.5, 0.5));
})",
                            3, {{kPhysFieldUnit, phys.Id()}, {kMotionFieldUnit, motion.Id()}},
                            [](ffgl::ShaderProgram& p) {
                              p.Set("resolution", 200.0f, 100.0f);
                              p.Set("Inertia", 1.5f);
                            });
  ASSERT_EQ(out.size(), 3u);
  ExpectNear(out[0], {0.1f, -0.2f, 0.03f, 0.04f}, 1e-6f, "uv units");
  // P units: x scaled by the aspect 2; velocity by 1.6, displacement by Inertia.
  ExpectNear(out[1], {0.32f, -0.32f, 0.09f, 0.06f}, 1e-6f, "P units");
  ExpectNear(out[2], {0.7f, 0.6f, 0.5f, 1.0f}, 1e-6f, "motion");
}

TEST(LibraryInput, MemoryCellsAndEchoes) {
  // 3 x 2 texels numbered 1..6 in red, bottom row first.
  std::vector<Vec4> cells;
  for (int n = 1; n <= 6; ++n) cells.push_back({static_cast<float>(n), 0, 0, 1});
  const Texture state(3, 2, cells);
  const Texture pre(3, 2, cells);
  const Texture echo0(2, 2, Vec4{0.1f, 0, 0, 1}), echo1(2, 2, Vec4{0.2f, 0, 0, 1}),
      echo2(2, 2, Vec4{0.3f, 0, 0, 1}), echo3(2, 2, Vec4{0.4f, 0, 0, 1});
  const auto out = RunProbe(R"(
vec4 probe(int i) {
  if (i == 0) return vec4(stateCell(vec2(1.0)).r, stateCell(vec2(0.0)).r, stateCell(vec2(0.5)).r, stateCell(vec2(1.2, -0.3)).r);
  if (i == 1) return vec4(preCell(vec2(1.0)).r, preCell(vec2(0.0)).r, preCell(vec2(0.5)).r, preCell(vec2(0.34, 0.99)).r);
  if (i == 2) return vec4(echoAt(0, vec2(0.5)).r, echoAt(1, vec2(0.5)).r, echoAt(2, vec2(0.5)).r, echoAt(3, vec2(0.5)).r);
  return vec4(echoAt(7, vec2(0.5)).r, echoAt(-1, vec2(0.5)).r, stateAt(vec2(1.5)).r, preAt(vec2(-1.0)).r);
})",
                            4,
                            {{kStateUnit, state.Id()},
                             {kPreUnit, pre.Id()},
                             {kEchoUnit0, echo0.Id()},
                             {kEchoUnit0 + 1, echo1.Id()},
                             {kEchoUnit0 + 2, echo2.Id()},
                             {kEchoUnit0 + 3, echo3.Id()}});
  ASSERT_EQ(out.size(), 4u);
  ExpectNear(out[0], {6, 1, 5, 3}, 0.0f, "stateCell: the last texel at (1, 1), never one past it");
  ExpectNear(out[1], {6, 1, 5, 5}, 0.0f, "preCell");
  ExpectNear(out[2], {0.1f, 0.2f, 0.3f, 0.4f}, 1e-6f, "echoes newest first");
  ExpectNear(out[3], {0.4f, 0.4f, 6, 1}, 1e-6f, "other indices read the oldest; filtered reads clamp");
}

}  // namespace
}  // namespace shadertest
