/*
 * Evaluates the studio-3D lighting on the CPU in double precision, over texel grids sampled
 * bilinearly with clamping. Volume and Finish both read five field taps through TapsAt and turn
 * weighted gradients of the field's channels into a surface normal. Finish also un-premultiplies
 * its input, lights it, and calls RimTube for the edge tube. It then composites body, tube and
 * shadow with the premultiplied Over. Each function copies its intermediate terms to the optional
 * pointer; RimTube and Volume store defaults first, so an early return still leaves defined terms.
 */
#include "tests/shaders/Studio3DModel.h"

#include <algorithm>
#include <cmath>

namespace shadertest::studio3d {
namespace {

using D4 = std::array<double, 4>;

V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
V3 operator*(V3 a, V3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
V3 Splat(double k) { return {k, k, k}; }
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A zero vector gives non-finite components; NormalFrom's z of 1 keeps its inputs nonzero.
V3 Unit(V3 a) { return a * (1.0 / std::sqrt(Dot(a, a))); }
V3 Mix(V3 a, V3 b, double t) { return a * (1 - t) + b * t; }
double Clamp01(double x) { return std::clamp(x, 0.0, 1.0); }
// Hermite smoothstep; a must differ from b. Smooth(0, 0.15, 0.075): t = 0.5, result 0.5.
double Smooth(double a, double b, double x) {
  const double t = Clamp01((x - a) / (b - a));
  return t * t * (3 - 2 * t);
}
V3 Rgb(const D4& c) { return {c[0], c[1], c[2]}; }
Vec4 ToVec4(V3 c, double a) {
  return {static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z), static_cast<float>(a)};
}
// Premultiplied "over": top alpha 0.4 over opaque under gives alpha 0.4 + 1 * 0.6 = 1.
D4 Over(const D4& top, const D4& under) {
  D4 r{};
  for (int k = 0; k < 4; ++k) r[k] = top[k] + under[k] * (1 - top[3]);
  return r;
}

// The five field taps around uv, two texels apart.
struct Taps {
  D4 centre, x1, x0, y1, y0;
};
Taps TapsAt(const Scene& s, double u, double v) {
  // Two texels each way: with texels of 1/64 the taps lie 1/32 from uv.
  const double eu = s.texelU * 2, ev = s.texelV * 2;
  const TexelGrid& f = *s.field;
  return {f.Sample(u, v), f.Sample(u + eu, v), f.Sample(u - eu, v), f.Sample(u, v + ev), f.Sample(u, v - ev)};
}
// Inflated height 0.65 wide + 0.35 soft.
double Height(const D4& t) { return 0.65 * t[2] + 0.35 * t[1]; }
V3 BodyGradient(const Taps& t) { return {Height(t.x1) - Height(t.x0), Height(t.y1) - Height(t.y0), 0}; }
// Luma relief, on the person only.
V3 LumaGradient(const Taps& t) {
  // Channel 0 is the mask; the relief comes from channel 3 only where the mask reaches 0.2.
  return t.centre[0] >= 0.2 ? V3{t.x1[3] - t.x0[3], t.y1[3] - t.y0[3], 0} : V3{};
}
// The normal leans down the slope: gradient (0.5, 0, 0) gives about (-0.447, 0, 0.894).
V3 NormalFrom(V3 gradient) { return Unit({-gradient.x, -gradient.y, 1}); }

}  // namespace

// Row-major with y outer, so texel (x, y) sits at index y * width + x.
TexelGrid TexelGrid::FromFunction(int width, int height, const std::function<Vec4(double, double)>& f) {
  TexelGrid grid{width, height, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) grid.texels.push_back(f((x + 0.5) / width, (y + 0.5) / height));
  return grid;
}

std::array<double, 4> TexelGrid::Sample(double u, double v) const {
  // The half-texel shift puts texel centres on whole numbers: width 16 and u = 8.5 / 16 give tx =
  // 8 and ax = 0, so texel 8 is returned exactly.
  const double tx = Clamp01(u) * width - 0.5, ty = Clamp01(v) * height - 0.5;
  const double fx = std::floor(tx), fy = std::floor(ty);
  const double ax = tx - fx, ay = ty - fy;
  const auto at = [&](double x, double y) {
    // Clamping the indices gives clamp-to-edge: at u = 0, tx = -0.5, fx = -1, and both horizontal
    // taps read texel 0.
    const int ix = std::clamp(static_cast<int>(x), 0, width - 1), iy = std::clamp(static_cast<int>(y), 0, height - 1);
    return texels[static_cast<std::size_t>(iy * width + ix)];
  };
  const Vec4 a = at(fx, fy), b = at(fx + 1, fy), c = at(fx, fy + 1), d = at(fx + 1, fy + 1);
  D4 r{};
  for (int k = 0; k < 4; ++k)
    r[k] = (a[k] * (1 - ax) + b[k] * ax) * (1 - ay) + (c[k] * (1 - ax) + d[k] * ax) * ay;
  return r;
}

Vec4 RimTube(const Scene& s, double u, double v, double width, V3 c0, V3 c1, V3 hi, double gloss, double inset,
             double lumpy, TubeTerms* terms) {
  TubeTerms t;
  if (terms) *terms = t;
  if (width <= 0.001) return {0, 0, 0, 0};
  // hw is the tube's half-width in wide-mask units and cb its centre level: width 0.6 gives hw
  // 0.134, inset 0.35 gives cb 0.57.
  const double hw = 0.05 + 0.14 * width, cb = 0.5 + inset * 0.2;
  // lumpNoise 0.5 gives no lumps.
  const double nz = (s.lumpNoise - 0.5) * lumpy * 1.2;
  t.lumps = nz;
  const TexelGrid& f = *s.field;
  // w is 1 on the level cb and falls to 0 at a distance of hw from it, shifted by the lumps.
  t.w = 1 - std::fabs(f.Sample(u, v)[2] - cb) / hw + nz;
  // Written before the early return so a caller sees w and lumps even where the tube is absent.
  if (terms) *terms = t;
  if (t.w <= 0) return {0, 0, 0, 0};
  const double eu = s.texelU * 1.5, ev = s.texelV * 1.5;
  t.slopeX = std::fabs(f.Sample(u + eu, v)[2] - cb) - std::fabs(f.Sample(u - eu, v)[2] - cb);
  t.slopeY = std::fabs(f.Sample(u, v + ev)[2] - cb) - std::fabs(f.Sample(u, v - ev)[2] - cb);
  // The floor of 0.2 bounds the normal's tilt where w nears 0.
  const double profile = std::max(std::sqrt(Clamp01(t.w)), 0.2);
  t.normal = Unit({t.slopeX / hw * 5 / profile + nz * 0.6, t.slopeY / hw * 5 / profile + nz * 0.6, 1});
  const V3 light = Unit({-0.4, 0.6, 0.7});
  t.diffuse = std::max(Dot(t.normal, light), 0.0);
  // reflect(-L, N) = -L + 2 dot(N, L) N; its z is what the viewer sees.
  const V3 reflected = light * -1 + t.normal * (2 * Dot(t.normal, light));
  // Gloss 0.9 gives an exponent of 74.
  t.specular = std::pow(std::max(reflected.z, 0.0), 20 + 60 * gloss);
  t.fresnel = (1 - t.normal.z) * (1 - t.normal.z);
  const V3 col = Mix(c0, c1, t.diffuse) * (0.45 + 0.7 * t.diffuse) + hi * (t.specular * (0.4 + gloss)) +
                 c1 * (t.fresnel * 0.35);
  // Coverage is full once w reaches 0.15; the colour is premultiplied by it.
  const double coverage = Smooth(0, 0.15, t.w);
  if (terms) *terms = t;
  return ToVec4(col * coverage, coverage);
}

Vec4 Volume(const Scene& s, V3 col, double u, double v, double amount, VolumeTerms* terms) {
  VolumeTerms t;
  if (terms) *terms = t;
  if (amount <= 0.001) return ToVec4(col, 1);
  const Taps taps = TapsAt(s, u, v);
  const V3 silhouette{taps.x1[0] - taps.x0[0], taps.y1[0] - taps.y0[0], 0};
  t.normal = NormalFrom(BodyGradient(taps) * 7.0 + silhouette * 1.2 + LumaGradient(taps) * 1.8);
  const V3 light = Unit({-0.45, 0.55, 0.7});
  const V3 half = Unit(light + V3{0, 0, 1});
  // Normalised so that a normal facing the viewer gives exactly 1.
  t.diffuse = (0.3 + Clamp01(Dot(t.normal, light))) / (0.3 + light.z);
  t.rim = std::pow(1 - Clamp01(t.normal.z), 1.6);
  // Subtracting the flat value makes the highlight 0 for a normal facing the viewer, since then
  // N·H equals H.z.
  t.specular = std::max(std::pow(Clamp01(Dot(t.normal, half)), 40.0) - std::pow(half.z, 40.0), 0.0);
  const double wide = taps.centre[2];
  // A wide mask of 0 gives 0.55 and of 0.6 or more gives 1.
  t.occlusion = wide > 0.98 ? 1.0 : Smooth(0, 0.6, wide) * 0.45 + 0.55;
  const V3 lit = col * (t.diffuse * t.occlusion) + (col * 0.6 + Splat(0.4)) * (t.rim * 0.7) + Splat(t.specular * 0.55);
  if (terms) *terms = t;
  // Where mask and soft are 0 the weight is 0 and col comes back unchanged.
  return ToVec4(Mix(col, lit, amount * Smooth(0.02, 0.25, taps.centre[0] + taps.centre[1] * 0.5)), 1);
}

Vec4 Finish(const Scene& s, Vec4 fx, double u, double v, double relief, double edge, double shadow,
            FinishTerms* terms) {
  FinishTerms t;
  const Taps taps = TapsAt(s, u, v);
  t.normal = NormalFrom((BodyGradient(taps) * 7.5 + LumaGradient(taps) * 2.2) * relief);
  const V3 N = t.normal;

  // Alpha at or below 1e-4 is treated as black.
  const V3 c = fx[3] > 1e-4 ? V3{fx[0] / fx[3], fx[1] / fx[3], fx[2] / fx[3]} : V3{};
  const double cm = std::max({c.x, c.y, c.z});
  // The hue scales the largest channel to 1: (0.6, 0.3, 0.15) becomes (1, 0.5, 0.25).
  const V3 hue = cm > 1e-3 ? c * (1 / cm) : Splat(1);

  const double bvx = s.bodyVelX * 1.6, bvy = s.bodyVelY * 1.6;
  // The key swings against motion: bodyVelX 0.5 gives x -0.85 before normalising.
  t.key = Unit({-0.45 - bvx * 0.5, 0.62 - bvy * 0.5, 0.62});
  const V3 back = Unit({0.75, 0.25, -0.35}), fill = Unit({0.5, -0.3, 0.8}), view{0, 0, 1};
  t.keyDiffuse = std::max(Dot(N, t.key), 0.0);
  t.fill = std::max(Dot(N, fill), 0.0);
  t.wrapRim = Clamp01((Dot(N, back) + 0.55) / 1.55);
  t.fresnel = std::pow(1 - std::max(N.z, 0.0), 2.5);
  const double keyHalf = std::max(Dot(N, Unit(t.key + view)), 0.0);
  t.coat = std::pow(keyHalf, 110.0);
  t.broad = std::pow(keyHalf, 14.0);
  t.occlusion = 0.55 + 0.45 * Smooth(0.45, 0.92, taps.centre[2]);

  V3 lit = c * (V3{1.0, 0.96, 0.9} * t.keyDiffuse + V3{0.75, 0.85, 1.0} * (t.fill * 0.28) + Splat(0.4)) * t.occlusion +
           V3{1.0, 0.97, 0.92} * (t.coat * 0.95 + t.broad * 0.18) +
           Mix({0.65, 0.8, 1.0}, hue, 0.65) * (t.fresnel * t.wrapRim * 0.9);
  // The exponential curve keeps each channel below 1.
  lit = {1 - std::exp(-lit.x * 1.7), 1 - std::exp(-lit.y * 1.7), 1 - std::exp(-lit.z * 1.7)};
  const double y = Dot(lit, {0.299, 0.587, 0.114});
  lit = Splat(y) + (lit - Splat(y)) * 1.18;
  const V3 body = Mix(c, lit, Clamp01(relief * 1.1)) * fx[3];

  // The tube's tint: the effect's colour, or the input a little inside the
  // person (along the wide mask's gradient, which points inwards).
  const double gu = s.texelU * 1.5, gv = s.texelV * 1.5;
  const TexelGrid& f = *s.field;
  const double gx = (f.Sample(u + gu, v)[2] - f.Sample(u - gu, v)[2]) / (2 * gu);
  const double gy = (f.Sample(u, v + gv)[2] - f.Sample(u, v - gv)[2]) / (2 * gv);
  const double glen = std::sqrt(gx * gx + gy * gy);
  // A flat wide mask gives no offset; otherwise the tint is read 0.015 in uv along the gradient.
  const double iu = glen > 1e-3 ? gx / glen * 0.015 : 0, iv = glen > 1e-3 ? gy / glen * 0.015 : 0;
  const D4 inside = s.input->Sample(u + iu, v + iv);
  t.tint = fx[3] > 0.25 ? c : inside[3] > 1e-3 ? Rgb(inside) * (1 / inside[3]) : Splat(0.6);
  const Vec4 tube = RimTube(s, u, v, edge, t.tint * 0.3, t.tint * 1.15 + Splat(0.05), Splat(1), 0.9, 0.35, 0.55,
                            &t.tubeTerms);
  t.tube = {tube[0], tube[1], tube[2], tube[3]};
  const D4 res = Over(t.tube, {body.x, body.y, body.z, fx[3]});

  t.dropShadow = Smooth(0.05, 0.55, f.Sample(u - 0.02, v + 0.032)[2]);
  t.contactShadow = Smooth(0.3, 0.6, f.Sample(u - 0.004, v + 0.006)[2]);
  const double sh = t.dropShadow * 0.55 + t.contactShadow * 0.35;
  // The shadow fills only what the body and tube leave uncovered, with alpha capped at 0.9, so
  // opaque output gets none.
  const D4 out = Over(res, {0, 0, 0, std::clamp(sh * shadow, 0.0, 0.9) * (1 - res[3])});
  if (terms) *terms = t;
  return {static_cast<float>(out[0]), static_cast<float>(out[1]), static_cast<float>(out[2]),
          static_cast<float>(out[3])};
}

}  // namespace shadertest::studio3d
