// An independent CPU evaluation of the studio-3D lighting, in double
// precision, over float textures sampled the way GL samples them (bilinear,
// clamped to the edge). Each evaluation also returns the intermediate terms,
// so a test can show that its case reaches the term it is meant to check.
#pragma once

#include "tests/shaders/GpuFixture.h"

#include <functional>

namespace shadertest::studio3d {

struct V3 {
  double x = 0, y = 0, z = 0;
};

// A texture's texels on the CPU, bottom row first.
struct TexelGrid {
  int width = 0;
  int height = 0;
  std::vector<Vec4> texels;

  // Texel (x, y) from f(u, v) at each texel's centre.
  static TexelGrid FromFunction(int width, int height, const std::function<Vec4(double u, double v)>& f);
  // Linear filtering with clamp to edge at uv, after clamping uv to [0, 1]
  // as the library's accessors do.
  std::array<double, 4> Sample(double u, double v) const;
};

// What the library sees: the mask field, the input picture, a body velocity
// that is the same everywhere, one field texel in uv, and fbm2 at the
// fragment's lump position (the noise is checked on its own elsewhere).
struct Scene {
  const TexelGrid* field = nullptr;
  const TexelGrid* input = nullptr;
  double bodyVelX = 0, bodyVelY = 0;
  double texelU = 0, texelV = 0;
  double lumpNoise = 0.5;
};

struct TubeTerms {
  double lumps = 0;               // nz
  double w = 0;                   // coverage before the smoothstep
  double slopeX = 0, slopeY = 0;  // cross-section slope wx, wy
  V3 normal;
  double diffuse = 0, specular = 0, fresnel = 0;
};

struct VolumeTerms {
  V3 normal;
  double diffuse = 0, rim = 0, specular = 0, occlusion = 0;
};

struct FinishTerms {
  V3 normal;
  V3 key;  // key light direction
  double keyDiffuse = 0, fill = 0, wrapRim = 0, fresnel = 0, coat = 0, broad = 0, occlusion = 0;
  double dropShadow = 0, contactShadow = 0;  // before their weights
  std::array<double, 4> tube{};              // the edge tube, premultiplied
  TubeTerms tubeTerms;
  V3 tint;
};

Vec4 RimTube(const Scene& s, double u, double v, double width, V3 c0, V3 c1, V3 hi, double gloss, double inset,
             double lumpy, TubeTerms* terms = nullptr);
// vol3D; the result's alpha is 1.
Vec4 Volume(const Scene& s, V3 col, double u, double v, double amount, VolumeTerms* terms = nullptr);
Vec4 Finish(const Scene& s, Vec4 fx, double u, double v, double relief, double edge, double shadow,
            FinishTerms* terms = nullptr);

}  // namespace shadertest::studio3d
