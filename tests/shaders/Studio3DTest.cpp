// Studio-3D lighting on the GPU against a CPU evaluation of its lighting
// model, on mask fields simple enough to work out: flat, sloped planes and a
// level wide mask.
#include "tests/shaders/LibraryProbe.h"

#include <algorithm>
#include <cmath>

namespace shadertest {
namespace {

struct V3 {
  double x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator*(V3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
V3 operator*(V3 a, V3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Unit(V3 a) { return a * (1.0 / std::sqrt(Dot(a, a))); }
V3 Mix(V3 a, V3 b, double t) { return a * (1 - t) + b * t; }
double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
double Smooth(double a, double b, double x) {
  const double t = Clamp01((x - a) / (b - a));
  return t * t * (3 - 2 * t);
}
Vec4 ToVec4(V3 c, double a) {
  return {static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z), static_cast<float>(a)};
}

// Volume lighting of straight colour col at a point where the field is F and
// its central differences over two texels are dB (wide), dG (soft), dR (mask)
// and dA (luma), for amount 1.
V3 Volume(V3 col, Vec4 F, V3 dR, V3 dG, V3 dB, V3 dA) {
  const V3 gB = dB * 0.65 + dG * 0.35;
  const V3 gL = F[0] >= 0.2 ? dA : V3{0, 0, 0};
  const V3 g = gB * 7.0 + dR * 1.2 + gL * 1.8;
  const V3 N = Unit({-g.x, -g.y, 1.0});
  const V3 Ld = Unit({-0.45, 0.55, 0.7});
  const V3 H = Unit(Ld + V3{0, 0, 1});
  const double dif = (0.3 + Clamp01(Dot(N, Ld))) / (0.3 + Ld.z);
  const double rim = std::pow(1 - Clamp01(N.z), 1.6);
  const double spc = std::max(std::pow(Clamp01(Dot(N, H)), 40.0) - std::pow(H.z, 40.0), 0.0);
  const double ao = F[2] > 0.98 ? 1.0 : Smooth(0, 0.6, F[2]) * 0.45 + 0.55;
  const V3 lit = col * (dif * ao) + (col * 0.6 + V3{0.4, 0.4, 0.4}) * (rim * 0.7) + V3{1, 1, 1} * (spc * 0.55);
  return Mix(col, lit, Smooth(0.02, 0.25, F[0] + F[1] * 0.5));
}

// The lit body of make3DPM where the field is flat and fully keyed: the
// normal faces the viewer, so the Fresnel rim term vanishes, and nothing is
// occluded. For straight colour c, relief and body velocity (uv per second).
V3 LitFlatBody(V3 c, double relief, double bvx, double bvy) {
  const V3 N{0, 0, 1};
  const V3 Lk = Unit({-0.45 - bvx * 1.6 * 0.5, 0.62 - bvy * 1.6 * 0.5, 0.62});
  const V3 Lf = Unit({0.5, -0.3, 0.8});
  const V3 Hk = Unit(Lk + V3{0, 0, 1});
  const double dk = std::max(Dot(N, Lk), 0.0), df = std::max(Dot(N, Lf), 0.0);
  const double coat = std::pow(Hk.z, 110.0), broad = std::pow(Hk.z, 14.0);
  const V3 light = V3{1.0, 0.96, 0.9} * dk + V3{0.75, 0.85, 1.0} * (df * 0.28) + V3{0.4, 0.4, 0.4};
  V3 lit = c * light + V3{1.0, 0.97, 0.92} * (coat * 0.95 + broad * 0.18);
  lit = {1 - std::exp(-lit.x * 1.7), 1 - std::exp(-lit.y * 1.7), 1 - std::exp(-lit.z * 1.7)};
  const double y = Dot(lit, {0.299, 0.587, 0.114});
  lit = V3{y, y, y} + (lit + V3{-y, -y, -y}) * 1.18;
  return Mix(c, lit, Clamp01(relief * 1.1));
}

const Vec4 kKeyed = {1.0f, 1.0f, 1.0f, 0.3f};  // a flat, fully keyed mask field

TEST(Studio3D, FlatFullyKeyedInputKeepsItsLook) {
  const Texture maskField(4, 4, kKeyed);
  const auto out = RunProbe(R"(
vec4 probe(int i) {
  vec2 uv = vec2(0.4, 0.6);
  vec4 fx = vec4(0.6, 0.3, 0.15, 1.0);
  if (i == 0) return vec4(vol3D(vec3(0.2, 0.5, 0.9), uv, 1.0), 1.0);
  if (i == 1) return vol3DPM(vec4(0.1, 0.2, 0.3, 0.5), uv, 0.7);
  if (i == 2) return make3DPM(fx, uv, 0.0, 0.6, 0.7);
  return make3DPM(fx, uv, 0.0, 1.0, 1.0);
})",
                            4, {{kMaskFieldUnit, maskField.Id()}},
                            [](ffgl::ShaderProgram& p) { p.Set("fieldTexel", 1.0f / 480, 1.0f / 270); });
  ASSERT_EQ(out.size(), 4u);
  ExpectNear(out[0], {0.2f, 0.5f, 0.9f, 1.0f}, 1e-5f, "vol3D");
  ExpectNear(out[1], {0.1f, 0.2f, 0.3f, 0.5f}, 1e-5f, "vol3DPM");
  // Unlit: no edge tube far from the tube's level, no shadow under opaque output.
  ExpectNear(out[2], {0.6f, 0.3f, 0.15f, 1.0f}, 1e-5f, "make3DPM without relief");
  ExpectNear(out[3], {0.6f, 0.3f, 0.15f, 1.0f}, 1e-5f, "make3DPM with full edge and shadow");
}

TEST(Studio3D, VolumeLightsASlopedBodyAndLeavesOthersAlone) {
  // 16 x 16 field, per texel (x, y): r 1, g 0.5 + 0.01 y, b 0.3 + 0.02 x,
  // a 0.2 + 0.01 x. With fieldTexel 1/16 the taps two texels away from a
  // texel centre are texel centres too.
  std::vector<Vec4> texels;
  for (float y = 0; y < 16; ++y)
    for (float x = 0; x < 16; ++x) texels.push_back({1.0f, 0.5f + 0.01f * y, 0.3f + 0.02f * x, 0.2f + 0.01f * x});
  const Texture maskField(16, 16, texels);
  const Texture empty(4, 4, Vec4{0, 0, 0, 0});
  const std::string cases = R"(
vec4 probe(int i) {
  vec2 uv = vec2(8.5, 8.5) / 16.0;
  vec3 col = vec3(0.5, 0.4, 0.3);
  if (i == 0) return vec4(vol3D(col, uv, 1.0), 1.0);
  if (i == 1) return vec4(vol3D(col, uv, 0.5), 1.0);
  return vec4(vol3D(col, uv, 0.001), 1.0);
})";
  const auto set = [](ffgl::ShaderProgram& p) { p.Set("fieldTexel", 1.0f / 16, 1.0f / 16); };
  const auto out = RunProbe(cases, 3, {{kMaskFieldUnit, maskField.Id()}}, set);
  ASSERT_EQ(out.size(), 3u);
  const V3 col{0.5, 0.4, 0.3};
  const Vec4 F = texels[8 * 16 + 8];
  const V3 lit = Volume(col, F, {0, 0, 0}, {0, 0.04, 0}, {0.08, 0, 0}, {0.04, 0, 0});
  ExpectNear(out[0], ToVec4(lit, 1), 2e-4f, "amount 1");
  ExpectNear(out[1], ToVec4(Mix(col, lit, 0.5), 1), 2e-4f, "amount 0.5");
  ExpectNear(out[2], {0.5f, 0.4f, 0.3f, 1.0f}, 0.0f, "amount 0.001 or less: unchanged");
  // Away from the person nothing is lit, whatever the amount.
  const auto away = RunProbe(cases, 1, {{kMaskFieldUnit, empty.Id()}}, set);
  ASSERT_EQ(away.size(), 1u);
  ExpectNear(away[0], {0.5f, 0.4f, 0.3f, 1.0f}, 1e-6f, "outside the person");
}

TEST(Studio3D, FinishLightsTheBodyWithAKeyThatFollowsMotion) {
  const Texture maskField(4, 4, kKeyed);
  const Texture still(4, 4, Vec4{0, 0, 0, 0});
  const Texture movingRight(4, 4, Vec4{0.5f, 0, 0, 0});
  const std::string cases = R"(
vec4 probe(int i) {
  vec2 uv = vec2(0.5);
  if (i == 0) return make3DPM(vec4(0.6, 0.3, 0.15, 1.0), uv, 0.9, 0.6, 0.7);
  if (i == 1) return make3DPM(vec4(0.2, 0.2, 0.4, 0.5), uv, 0.5, 0.0, 0.7);
  return make3DPM(vec4(0.0), uv, 0.9, 0.0, 1.0);
})";
  const auto set = [](ffgl::ShaderProgram& p) { p.Set("fieldTexel", 1.0f / 480, 1.0f / 270); };
  const V3 c0{0.6, 0.3, 0.15}, c1{0.4, 0.4, 0.8};
  struct Motion {
    const Texture& phys;
    double vx;
  };
  for (const Motion& m : {Motion{still, 0.0}, Motion{movingRight, 0.5}}) {
    const auto out = RunProbe(cases, 3, {{kMaskFieldUnit, maskField.Id()}, {kPhysFieldUnit, m.phys.Id()}}, set);
    ASSERT_EQ(out.size(), 3u);
    const std::string label = "body velocity " + std::to_string(m.vx);
    ExpectNear(out[0], ToVec4(LitFlatBody(c0, 0.9, m.vx, 0), 1.0), 2e-4f, label + ", opaque");
    // Half covered: the lit body, then the shadow (0.9 of the mask, times
    // 0.7) fills half of what is left.
    const double shadowAlpha = std::min(0.9 * 0.7, 0.9) * 0.5;
    ExpectNear(out[1], ToVec4(LitFlatBody(c1, 0.5, m.vx, 0) * 0.5, 0.5 + shadowAlpha * 0.5), 2e-4f,
               label + ", half covered");
    ExpectNear(out[2], {0, 0, 0, 0.9f}, 1e-5f, label + ", nothing drawn: the shadow at its cap");
  }
}

TEST(Studio3D, EdgeTube) {
  // A wide mask level at the tube's centre for inset 0.35 (0.57).
  const Texture level(4, 4, Vec4{1.0f, 1.0f, 0.57f, 0.3f});
  const auto out = RunProbe(R"(
vec4 probe(int i) {
  vec2 uv = vec2(0.5);
  vec3 c0 = vec3(0.1, 0.2, 0.3);
  vec3 c1 = vec3(0.5, 0.6, 0.9);
  if (i == 0) return rimTube3(uv, 0.0, c0, c1, vec3(1.0), 0.9, 0.35, 0.55);
  if (i == 1) return rimTube3(uv, 0.001, c0, c1, vec3(1.0), 0.9, 0.35, 0.55);
  return rimTube3(uv, 0.6, c0, c1, vec3(1.0), 0.9, 0.35, 0.0);
})",
                            3, {{kMaskFieldUnit, level.Id()}},
                            [](ffgl::ShaderProgram& p) { p.Set("fieldTexel", 1.0f / 480, 1.0f / 270); });
  ASSERT_EQ(out.size(), 3u);
  ExpectNear(out[0], {0, 0, 0, 0}, 0.0f, "width 0");
  ExpectNear(out[1], {0, 0, 0, 0}, 0.0f, "width 0.001");
  // On the level line the tube faces the viewer: N = (0, 0, 1).
  const V3 Ld = Unit({-0.4, 0.6, 0.7});
  const double df = Ld.z, sp = std::pow(Ld.z, 20.0 + 60.0 * 0.9);
  const V3 col = Mix({0.1, 0.2, 0.3}, {0.5, 0.6, 0.9}, df) * (0.45 + 0.7 * df) + V3{1, 1, 1} * (sp * 1.3);
  ExpectNear(out[2], ToVec4(col, 1.0), 2e-4f, "on the level line");
}

// Lumps read the aspect from the resolution: a zero height must not turn the
// tube into NaN.
TEST(Studio3D, EdgeTubeSurvivesAZeroHeight) {
  const Texture level(4, 4, Vec4{1.0f, 1.0f, 0.57f, 0.3f});
  const auto out = RunProbe(
      "vec4 probe(int i) { vec4 t = rimTube3(vec2(0.3, 0.5), 0.6, vec3(0.2), vec3(0.8), vec3(1.0), 0.5, 0.35, 0.9);"
      " return any(isnan(t)) || any(isinf(t)) ? vec4(-1.0) : t; }",
      1, {{kMaskFieldUnit, level.Id()}}, [](ffgl::ShaderProgram& p) {
        p.Set("fieldTexel", 1.0f / 480, 1.0f / 270);
        p.Set("resolution", 640.0f, 0.0f);
      });
  ASSERT_EQ(out.size(), 1u);
  EXPECT_GE(out[0][3], 0.0f);
  EXPECT_LE(out[0][3], 1.0f);
}

}  // namespace
}  // namespace shadertest
