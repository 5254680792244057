// Studio-3D lighting on real shapes: ramps in x and y, a dome and a ring as
// mask fields, so that every gradient-driven term (relief, normal, key, fill,
// Fresnel, clear coat, wrapped rim, the edge tube's slope and tint, both
// shadow offsets) is exercised where it is large, against an independent CPU
// evaluation of the lighting.
#include "tests/shaders/LibraryProbe.h"
#include "tests/shaders/Studio3DModel.h"

#include <algorithm>
#include <cmath>

namespace shadertest {
namespace {

using studio3d::FinishTerms;
using studio3d::Scene;
using studio3d::TexelGrid;
using studio3d::TubeTerms;
using studio3d::V3;
using studio3d::VolumeTerms;

constexpr int kFieldSize = 64;  // field texel 1/64 in uv
constexpr float kTime = 2.5f;

double Clamp01(double x) { return std::clamp(x, 0.0, 1.0); }
Vec4 F4(double r, double g, double b, double a) {
  return {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), static_cast<float>(a)};
}

// Mask fields: r mask, g soft, b wide, a luma. The ramps are steep enough to
// tilt the normal by some 60 degrees at full relief. A normal points down the
// slope, out of the body; these face the key light (left and up), so the
// mask rises to the right and falls upwards.
Vec4 RampX(double u, double) {
  const double d = u - 0.5;
  return F4(Clamp01(0.5 + 5 * d), Clamp01(0.5 + 3 * d), Clamp01(0.5 + 4 * d), 0.3 + 0.4 * u);
}
Vec4 RampY(double, double v) {
  const double d = v - 0.5;
  return F4(Clamp01(0.5 - 5 * d), Clamp01(0.5 - 3 * d), Clamp01(0.5 - 4 * d), 0.6 - 0.4 * v);
}
// A paraboloid: the wide mask 0 at radius 0.3, the soft one at 0.25; the
// luma leans steeply in x so that it dominates the relief on the crown.
Vec4 Dome(double u, double v) {
  const double q2 = (u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5);
  return F4(Clamp01(4 * (1 - std::sqrt(q2) / 0.3)), Clamp01(1 - q2 / 0.0625), Clamp01(1 - q2 / 0.09),
            0.5 + 2 * (u - 0.5));
}
// A ring of radius 0.28 around the centre.
Vec4 Ring(double u, double v) {
  const double d = std::hypot(u - 0.5, v - 0.5) - 0.28;
  const double wide = std::exp(-(d / 0.08) * (d / 0.08)), soft = std::exp(-(d / 0.06) * (d / 0.06));
  return F4(Clamp01((wide - 0.3) * 2), soft, wide, 0.4);
}
// The input picture: opaque, red rising steeply in x around the dome's edge
// tube on its right, so the tube's tint shows where it was read.
Vec4 Picture(double u, double v) { return F4(Clamp01(0.5 + 6 * (u - 0.7)), v, 0.5, 1); }

enum class Shape { kRampX, kRampY, kDome, kRing };
enum class Function { kFinish, kVolume, kTube };

struct Terms {
  FinishTerms finish;
  VolumeTerms volume;
  TubeTerms tube;
};

struct ShapeCase {
  const char* name;
  Shape shape;
  Function function;
  double u, v;
  Vec4 colour;  // make3DPM: the premultiplied effect output; vol3D: straight colour
  Vec4 args;    // make3DPM: relief, edge, shadow; vol3D: amount; rimTube3: width, gloss, inset, lumpy
  double bodyVelX, bodyVelY;
  // The term this case is for, and how large it must be at the case's point.
  double (*term)(const Terms&);
  double atLeast;
};

double Tilt(const V3& n) { return 1 - n.z; }

const ShapeCase kCases[] = {
    {"relief tilts the normal towards the key on a slope in x", Shape::kRampX, Function::kFinish, 0.52, 0.5,
     {0.6f, 0.3f, 0.15f, 1}, {0.9f, 0, 0, 0}, 0, 0,
     [](const Terms& t) { return Tilt(t.finish.normal) * t.finish.keyDiffuse; }, 0.3},
    {"the key swings against a body moving right", Shape::kRampX, Function::kFinish, 0.52, 0.5,
     {0.6f, 0.3f, 0.15f, 1}, {0.9f, 0, 0, 0}, 0.5, 0,
     [](const Terms& t) { return -t.finish.key.x; }, 0.65},
    {"relief tilts the normal towards the key on a slope in y", Shape::kRampY, Function::kFinish, 0.5, 0.48,
     {0.2f, 0.5f, 0.7f, 1}, {0.9f, 0, 0, 0}, 0, 0,
     [](const Terms& t) { return Tilt(t.finish.normal) * t.finish.keyDiffuse; }, 0.3},
    {"the key swings against a body moving down", Shape::kRampY, Function::kFinish, 0.5, 0.48,
     {0.2f, 0.5f, 0.7f, 1}, {0.9f, 0, 0, 0}, 0, -0.5,
     [](const Terms& t) { return t.finish.key.y; }, 0.75},
    {"luma relief on the dome's crown", Shape::kDome, Function::kFinish, 0.5, 0.5,
     {0.5f, 0.5f, 0.5f, 1}, {1, 0, 0, 0}, 0, 0,
     [](const Terms& t) { return -t.finish.normal.x; }, 0.2},
    {"clear coat where the dome faces the key's half vector", Shape::kDome, Function::kFinish, 0.497, 0.536,
     {0.3f, 0.4f, 0.8f, 1}, {0.9f, 0, 0, 0}, 0, 0,
     [](const Terms& t) { return t.finish.coat; }, 0.5},
    {"Fresnel and wrapped rim on the dome's right flank", Shape::kDome, Function::kFinish, 0.70, 0.5,
     {0.8f, 0.2f, 0.1f, 1}, {1, 0, 0, 0}, 0, 0,
     [](const Terms& t) { return t.finish.fresnel * t.finish.wrapRim; }, 0.15},
    {"fill light on the ring's lower right", Shape::kRing, Function::kFinish, 0.5 + 0.3 * 0.857, 0.5 - 0.3 * 0.514,
     {0.4f, 0.6f, 0.3f, 1}, {0.9f, 0, 0, 0}, 0, 0,
     [](const Terms& t) { return t.finish.fill; }, 0.8},
    {"drop and contact shadows read up and to the left, slope in x", Shape::kRampX, Function::kFinish, 0.5, 0.5,
     {0, 0, 0, 0}, {0.9f, 0, 1, 0}, 0, 0,
     [](const Terms& t) { return std::min(t.finish.dropShadow, t.finish.contactShadow); }, 0.4},
    {"drop and contact shadows read up and to the left, slope in y", Shape::kRampY, Function::kFinish, 0.5, 0.5,
     {0, 0, 0, 0}, {0.9f, 0, 1, 0}, 0, 0,
     [](const Terms& t) { return std::min(t.finish.dropShadow, t.finish.contactShadow); }, 0.4},
    {"edge tube tinted by the picture further inside the dome", Shape::kDome, Function::kFinish, 0.697, 0.5,
     {0.02f, 0.02f, 0.02f, 0.1f}, {0.9f, 1, 0, 0}, 0, 0,
     [](const Terms& t) { return t.finish.tube[3]; }, 0.5},
    {"edge tube slope across a ramp in x", Shape::kRampX, Function::kTube, 0.51, 0.5,
     {0, 0, 0, 0}, {0.6f, 0.9f, 0.35f, 0}, 0, 0,
     [](const Terms& t) { return std::fabs(t.tube.normal.x); }, 0.5},
    {"edge tube slope across a ramp in y", Shape::kRampY, Function::kTube, 0.5, 0.49,
     {0, 0, 0, 0}, {0.6f, 0.3f, 0.35f, 0}, 0, 0,
     [](const Terms& t) { return std::fabs(t.tube.normal.y); }, 0.5},
    {"lumpy edge tube on the ring", Shape::kRing, Function::kTube, 0.5 - 0.34 * 0.6, 0.5 - 0.34 * 0.8,
     {0, 0, 0, 0}, {0.8f, 0.5f, 0.35f, 1}, 0, 0,
     [](const Terms& t) { return std::fabs(t.tube.lumps); }, 0.1},
    {"volume lighting of a ramp in x: body, silhouette and luma relief", Shape::kRampX, Function::kVolume, 0.52,
     0.5, {0.5f, 0.4f, 0.3f, 1}, {1, 0, 0, 0}, 0, 0,
     [](const Terms& t) { return Tilt(t.volume.normal); }, 0.3},
    {"volume rim and specular on the ring's inner wall", Shape::kRing, Function::kVolume, 0.5 + 0.2 * 0.6,
     0.5 - 0.2 * 0.8, {0.3f, 0.6f, 0.4f, 1}, {1, 0, 0, 0}, 0, 0,
     [](const Terms& t) { return t.volume.rim; }, 0.2},
    {"volume specular where the dome faces the light's half vector", Shape::kDome, Function::kVolume, 0.48, 0.52,
     {0.3f, 0.6f, 0.4f, 1}, {1, 0, 0, 0}, 0, 0,
     [](const Terms& t) { return t.volume.specular; }, 0.3},
};

constexpr const char* kShapeProbe = R"(
uniform float caseFunction;  // 0 make3DPM, 1 vol3D, 2 rimTube3
uniform vec2 caseAt;
uniform vec4 caseColour;
uniform vec4 caseArgs;
vec4 probe(int i) {
  // The edge tube's lump noise at this point, for the CPU evaluation.
  if (i == 1) return vec4(fbm2(caseAt * vec2(ASPECT(), 1.0) * 7.0 + vec2(0.0, time * 0.1)));
  if (caseFunction < 0.5) return make3DPM(caseColour, caseAt, caseArgs.x, caseArgs.y, caseArgs.z);
  if (caseFunction < 1.5) return vec4(vol3D(caseColour.rgb, caseAt, caseArgs.x), 1.0);
  return rimTube3(caseAt, caseArgs.x, vec3(0.1, 0.2, 0.3), vec3(0.5, 0.6, 0.9), vec3(1.0, 0.9, 0.8),
                  caseArgs.y, caseArgs.z, caseArgs.w);
})";

TEST(Studio3DShapes, EveryTermMatchesAnIndependentEvaluationWhereItIsLarge) {
  using Generator = Vec4 (*)(double, double);
  const Generator generators[] = {RampX, RampY, Dome, Ring};
  std::vector<TexelGrid> grids;
  std::vector<std::unique_ptr<Texture>> textures;
  for (Generator g : generators) {
    grids.push_back(TexelGrid::FromFunction(kFieldSize, kFieldSize, g));
    textures.push_back(std::make_unique<Texture>(kFieldSize, kFieldSize, grids.back().texels));
  }
  const TexelGrid pictureGrid = TexelGrid::FromFunction(kFieldSize, kFieldSize, Picture);
  const Texture picture(kFieldSize, kFieldSize, pictureGrid.texels);

  Program program(kLibraryParams, ProbeFragmentCode(kShapeProbe));
  ASSERT_TRUE(program.Ready());
  for (const ShapeCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto shape = static_cast<std::size_t>(c.shape);
    const Texture velocity(2, 2, F4(c.bodyVelX, c.bodyVelY, 0, 0));
    const Image out = program.Render(
        2, 1, {{kInputUnit, picture.Id()}, {kMaskFieldUnit, textures[shape]->Id()}, {kPhysFieldUnit, velocity.Id()}},
        [&](ffgl::ShaderProgram& p) {
          p.Set("fieldTexel", 1.0f / kFieldSize, 1.0f / kFieldSize);
          p.Set("resolution", 640.0f, 360.0f);
          p.Set("time", kTime);
          p.Set("caseFunction", static_cast<float>(c.function));
          p.Set("caseAt", static_cast<float>(c.u), static_cast<float>(c.v));
          p.Set("caseColour", c.colour[0], c.colour[1], c.colour[2], c.colour[3]);
          p.Set("caseArgs", c.args[0], c.args[1], c.args[2], c.args[3]);
        });
    const Scene scene{&grids[shape], &pictureGrid, c.bodyVelX, c.bodyVelY, 1.0 / kFieldSize, 1.0 / kFieldSize,
                      out.texels[1][0]};
    Terms terms;
    Vec4 expected{};
    const V3 col{c.colour[0], c.colour[1], c.colour[2]};
    switch (c.function) {
      case Function::kFinish:
        expected = studio3d::Finish(scene, c.colour, c.u, c.v, c.args[0], c.args[1], c.args[2], &terms.finish);
        break;
      case Function::kVolume: expected = studio3d::Volume(scene, col, c.u, c.v, c.args[0], &terms.volume); break;
      case Function::kTube:
        expected = studio3d::RimTube(scene, c.u, c.v, c.args[0], {0.1, 0.2, 0.3}, {0.5, 0.6, 0.9}, {1.0, 0.9, 0.8},
                                     c.args[1], c.args[2], c.args[3], &terms.tube);
        break;
    }
    EXPECT_GE(c.term(terms), c.atLeast) << "the case does not reach the term it is for";
    ExpectNear(out.texels[0], expected, 5e-4f, c.name);
  }
}

}  // namespace
}  // namespace shadertest
