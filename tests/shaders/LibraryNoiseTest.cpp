// Hashes and noise: ranges over a wide spread of inputs, determinism, and the
// formulas themselves against an independent CPU evaluation.
#include "tests/shaders/LibraryProbe.h"

#include <algorithm>
#include <cmath>

namespace shadertest {
namespace {

// ---- CPU versions, in float like the GPU (the hashes amplify rounding, so
// they are compared with a tolerance that still tells swizzles apart).
float Fract(float x) { return x - std::floor(x); }

float Hash11(float p) {
  p = Fract(p * 0.1031f);
  p *= p + 33.33f;
  p *= p + p;
  return Fract(p);
}

std::array<float, 3> Mixed(float px, float py, std::array<float, 3> k, std::array<int, 3> order) {
  std::array<float, 3> p3 = {Fract(px * k[0]), Fract(py * k[1]), Fract(px * k[2])};
  const float d = p3[0] * (p3[order[0]] + 33.33f) + p3[1] * (p3[order[1]] + 33.33f) + p3[2] * (p3[order[2]] + 33.33f);
  for (float& v : p3) v += d;
  return p3;
}

float Hash21(float x, float y) {
  const auto p = Mixed(x, y, {0.1031f, 0.1031f, 0.1031f}, {1, 2, 0});
  return Fract((p[0] + p[1]) * p[2]);
}

std::array<float, 2> Hash22(float x, float y) {
  const auto p = Mixed(x, y, {0.1031f, 0.1030f, 0.0973f}, {1, 2, 0});
  return {Fract((p[0] + p[1]) * p[2]), Fract((p[0] + p[2]) * p[1])};
}

// Mixed in y, x, z order, unlike Hash22.
std::array<float, 3> Hash32(float x, float y) {
  const auto p = Mixed(x, y, {0.1031f, 0.1030f, 0.0973f}, {1, 0, 2});
  return {Fract((p[0] + p[1]) * p[2]), Fract((p[0] + p[2]) * p[1]), Fract((p[1] + p[2]) * p[0])};
}

float ValueNoise(float x, float y) {
  const float ix = std::floor(x), iy = std::floor(y);
  const float fx = x - ix, fy = y - iy;
  const float ux = fx * fx * (3 - 2 * fx), uy = fy * fy * (3 - 2 * fy);
  const float a = Hash21(ix, iy), b = Hash21(ix + 1, iy), c = Hash21(ix, iy + 1), d = Hash21(ix + 1, iy + 1);
  const float bottom = a + (b - a) * ux, top = c + (d - c) * ux;
  return bottom + (top - bottom) * uy;
}

// 3D simplex noise, mod-289 form, written out per corner. In float like the
// GPU: the lattice arithmetic leans on float rounding (the 1/7 constant lies
// just above 1/7, so j * n never floors a multiple of 7 down), and double
// would pick other gradients at some corners.
float Mod289(float x) { return x - std::floor(x * (1.0f / 289.0f)) * 289.0f; }
float Permute(float x) { return Mod289((x * 34.0f + 1.0f) * x); }

float SimplexNoise(float vx, float vy, float vz) {
  const float v[3] = {vx, vy, vz};
  const float skew = (vx + vy + vz) * (1.0f / 3.0f);
  float i[3], x0[3];
  for (int a = 0; a < 3; ++a) i[a] = std::floor(v[a] + skew);
  const float unskew = (i[0] + i[1] + i[2]) * (1.0f / 6.0f);
  for (int a = 0; a < 3; ++a) x0[a] = v[a] - i[a] + unskew;
  // Corner order: axis a comes before axis b when x0[a] >= x0[b].
  const float g[3] = {x0[0] >= x0[1] ? 1.0f : 0.0f, x0[1] >= x0[2] ? 1.0f : 0.0f, x0[2] >= x0[0] ? 1.0f : 0.0f};
  const float l[3] = {1 - g[0], 1 - g[1], 1 - g[2]};
  const float i1[3] = {std::min(g[0], l[2]), std::min(g[1], l[0]), std::min(g[2], l[1])};
  const float i2[3] = {std::max(g[0], l[2]), std::max(g[1], l[0]), std::max(g[2], l[1])};
  const float* between[2] = {i1, i2};
  float sum = 0.0f;
  for (int k = 0; k < 4; ++k) {
    float o[3], xk[3];
    for (int a = 0; a < 3; ++a) {
      o[a] = k == 0 ? 0.0f : k == 3 ? 1.0f : between[k - 1][a];
      xk[a] = x0[a] - o[a] + static_cast<float>(k) / 6.0f;
    }
    const float p = Permute(Permute(Permute(Mod289(i[2]) + o[2]) + Mod289(i[1]) + o[1]) + Mod289(i[0]) + o[0]);
    const float n = 0.142857142857f;
    const float j = p - 49.0f * std::floor(p * n * n);
    const float xr = std::floor(j * n), yr = std::floor(j - 7.0f * xr);
    float gx = xr * 2.0f * n + (0.5f * n - 1.0f), gy = yr * 2.0f * n + (0.5f * n - 1.0f);
    const float h = 1.0f - std::abs(gx) - std::abs(gy);
    if (h <= 0.0f) {  // fold the lower half of the octahedron back up
      gx -= std::floor(gx) * 2.0f + 1.0f;
      gy -= std::floor(gy) * 2.0f + 1.0f;
    }
    const float norm = 1.79284291400159f - 0.85373472095314f * (gx * gx + gy * gy + h * h);
    const float m = std::max(0.6f - (xk[0] * xk[0] + xk[1] * xk[1] + xk[2] * xk[2]), 0.0f);
    sum += m * m * m * m * norm * (gx * xk[0] + gy * xk[1] + h * xk[2]);
  }
  return 42.0f * sum;
}

// Points spread over a wide range, negative and large included.
constexpr const char* kSpread = R"(
vec2 spread(int i) {
  vec2 cell = vec2(float(i % 32), float(i / 32)) - 16.0;
  return cell * cell * sign(cell) * 7.31 + vec2(0.173, -0.419);
}
)";

// Each point is hashed twice, at pixels 1024 apart: a hash that depended on
// where it is drawn, and not only on its argument, would differ.
TEST(LibraryNoise, HashesLieInUnitRangeAndDependOnlyOnTheirArgument) {
  const std::string cases = std::string(kSpread) + R"(
vec4 probe(int i) {
  vec2 p = spread(i % 1024);
  return vec4(hash11(p.x - p.y), hash21(p), hash22(p).y, hash32(p).z);
})";
  const auto both = RunProbe(cases, 2048);
  ASSERT_EQ(both.size(), 2048u);
  const std::vector<Vec4> first(both.begin(), both.begin() + 1024), second(both.begin() + 1024, both.end());
  EXPECT_EQ(first, second) << "the same point hashed at another pixel";
  for (int c = 0; c < 4; ++c) {
    float lowest = 1.0f, highest = 0.0f, sum = 0.0f;
    for (const Vec4& v : first) {
      lowest = std::min(lowest, v[c]);
      highest = std::max(highest, v[c]);
      sum += v[c];
    }
    EXPECT_GE(lowest, 0.0f) << "hash " << c;
    EXPECT_LT(highest, 1.0f) << "hash " << c;
    EXPECT_NEAR(sum / 1024.0f, 0.5f, 0.05f) << "hash " << c << " is not spread over its range";
  }
}

TEST(LibraryNoise, HashesAndValueNoiseFollowTheirFormulas) {
  constexpr int kPoints = 12;
  const auto out = RunProbe(R"(
vec2 point(int i) { return vec2(float(i) * 1.7 - 6.3, 4.9 - float(i) * 0.83); }
vec4 probe(int i) {
  vec2 p = point(i % 12);
  if (i < 12) return vec4(hash11(p.x), hash21(p), hash22(p));
  if (i < 24) return vec4(hash32(p), vnoise(p * 1.37));
  return vec4(fbm2(p), snoise(vec3(p, 0.61 * p.x - 0.2)), snoise(vec3(p.y, 2.3, p.x) * 0.7), 0.0);
})",
                            3 * kPoints);
  ASSERT_EQ(out.size(), static_cast<std::size_t>(3 * kPoints));
  for (int i = 0; i < kPoints; ++i) {
    const float x = static_cast<float>(i) * 1.7f - 6.3f, y = 4.9f - static_cast<float>(i) * 0.83f;
    const auto h22 = Hash22(x, y);
    const auto h32 = Hash32(x, y);
    const std::string at = "point " + std::to_string(i);
    ExpectNear(out[i], {Hash11(x), Hash21(x, y), h22[0], h22[1]}, 2e-3f, at);
    ExpectNear(out[kPoints + i], {h32[0], h32[1], h32[2], ValueNoise(x * 1.37f, y * 1.37f)}, 2e-3f, at);
    // fbm2: five octaves of value noise, rotated by 0.5 rad, scaled by 2.03
    // and shifted by 11.7 each time.
    float px = x, py = y, sum = 0.0f, weight = 0.5f;
    for (int octave = 0; octave < 5; ++octave) {
      sum += weight * ValueNoise(px, py);
      const float rx = std::cos(0.5f) * px - std::sin(0.5f) * py, ry = std::sin(0.5f) * px + std::cos(0.5f) * py;
      px = rx * 2.03f + 11.7f;
      py = ry * 2.03f + 11.7f;
      weight *= 0.5f;
    }
    const float s1 = SimplexNoise(x, y, 0.61f * x - 0.2f);
    const float s2 = SimplexNoise(y * 0.7f, 2.3f * 0.7f, x * 0.7f);
    ExpectNear(out[2 * kPoints + i], {sum / 0.96875f, s1, s2, 0.0f}, 2e-3f, at);
  }
}

TEST(LibraryNoise, NoisesStayInTheirRanges) {
  const std::string cases = std::string(kSpread) + R"(
vec4 probe(int i) {
  vec2 p = spread(i) * 0.013;
  return vec4(vnoise(p), fbm2(p), snoise(vec3(p, p.x - p.y)), fbm3(vec3(p.y, p.x, 0.5 * p.x)));
})";
  const auto out = RunProbe(cases, 1024);
  ASSERT_EQ(out.size(), 1024u);
  Vec4 lowest = {1e9f, 1e9f, 1e9f, 1e9f}, highest = {-1e9f, -1e9f, -1e9f, -1e9f};
  for (const Vec4& v : out)
    for (int c = 0; c < 4; ++c) {
      lowest[c] = std::min(lowest[c], v[c]);
      highest[c] = std::max(highest[c], v[c]);
    }
  EXPECT_GE(lowest[0], 0.0f);
  EXPECT_LT(highest[0], 1.0f);
  EXPECT_GE(lowest[1], 0.0f);
  EXPECT_LT(highest[1], 1.0f);
  // Simplex noise reaches about -1 to 1; its fractal sum is centred on 0.5.
  EXPECT_GE(lowest[2], -1.05f);
  EXPECT_LE(highest[2], 1.05f);
  EXPECT_LT(lowest[2], -0.3f);
  EXPECT_GT(highest[2], 0.3f);
  EXPECT_GE(lowest[3], 0.0f);
  EXPECT_LE(highest[3], 1.0f);
  EXPECT_LT(lowest[3], 0.4f);
  EXPECT_GT(highest[3], 0.6f);
}

}  // namespace
}  // namespace shadertest
