#include "DemoClip.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace ffglrender {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct Vec {
  double x, y;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(Vec a, double s) { return {a.x * s, a.y * s}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }

double Smooth(double t) {
  t = std::clamp(t, 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

// One body part: a capsule between two points, with its colour.
struct Part {
  Vec a, b;
  double radius;
  std::array<double, 3> colour;
};

double CapsuleDistance(Vec p, const Part& part) {
  const Vec ab = part.b - part.a, ap = p - part.a;
  const double length2 = Dot(ab, ab);
  const double t = length2 > 0.0 ? std::clamp(Dot(ap, ab) / length2, 0.0, 1.0) : 0.0;
  const Vec d = ap - ab * t;
  return std::sqrt(Dot(d, d)) - part.radius;
}

// Where the figure is at time t: horizontal position (0..1 of the width),
// walking speed (for the gait), facing (1 right, -1 left, in between while
// turning) and lean.
struct Pose {
  double x;
  double stride;  // gait phase in radians
  double swing;   // 0 standing, 1 full stride
  double facing;
  double lean;
};

Pose PoseAt(double t) {
  Pose pose{};
  // 0-2.2 s: walk in and slow down; 2.2-3 s: stand; 3-4 s: turn round;
  // 4-6 s: walk off to the left, speeding up.
  const double in = Smooth(t / 2.2);
  const double out = std::pow(std::clamp((t - 4.0) / 2.0, 0.0, 1.0), 2.0);
  pose.x = 0.12 + 0.42 * (1.0 - (1.0 - in) * (1.0 - in)) - 0.5 * out;
  const double speedIn = t < 2.2 ? 1.0 - t / 2.2 : 0.0;
  const double speedOut = t > 4.0 ? std::min(1.0, (t - 4.0) / 1.2) : 0.0;
  pose.swing = std::max(speedIn, speedOut);
  pose.stride = t < 3.0 ? t * 7.0 : (t - 4.0) * 8.0;
  pose.facing = std::cos(kPi * Smooth(t - 3.0));
  // Leaning into the walk and back when stopping gives inertia to see.
  pose.lean = 0.10 * speedIn * pose.facing - 0.06 * std::sin(kPi * std::clamp((t - 1.6) / 0.9, 0.0, 1.0)) +
              0.10 * speedOut * pose.facing;
  return pose;
}

// The figure in its own units: feet at y = 0, head top near y = 1, facing +x.
std::vector<Part> Skeleton(const Pose& pose, bool back) {
  const double s = pose.swing;
  const double legA = 0.45 * s * std::sin(pose.stride), legB = -legA;
  const double armA = -0.5 * s * std::sin(pose.stride) + 0.08, armB = 0.5 * s * std::sin(pose.stride) + 0.08;
  const auto limb = [](Vec root, double angle, double length) {
    return root + Vec{std::sin(angle) * length, -std::cos(angle) * length};
  };
  const std::array<double, 3> skin{0.93, 0.74, 0.60};
  const std::array<double, 3> shirt = back ? std::array<double, 3>{0.55, 0.16, 0.12} : std::array<double, 3>{0.95, 0.36, 0.18};
  const std::array<double, 3> trousers{0.16, 0.26, 0.62};
  const std::array<double, 3> dark{0.10, 0.12, 0.22};
  const Vec hip{0.0, 0.46}, shoulder{0.0, 0.76};
  const Vec kneeA = limb(hip, legA, 0.23), kneeB = limb(hip, legB, 0.23);
  const Vec footA = limb(kneeA, legA - 0.35 * s * std::max(0.0, -std::cos(pose.stride)), 0.23);
  const Vec footB = limb(kneeB, legB - 0.35 * s * std::max(0.0, std::cos(pose.stride)), 0.23);
  const Vec elbowA = limb(shoulder, armA, 0.17), elbowB = limb(shoulder, armB, 0.17);
  return {
      {hip, kneeB, 0.055, dark},          {kneeB, footB, 0.05, dark},
      {shoulder, elbowB, 0.045, shirt},   {elbowB, limb(elbowB, armB + 0.4, 0.16), 0.04, skin},
      {hip, kneeA, 0.058, trousers},      {kneeA, footA, 0.052, trousers},
      {footA, footA + Vec{0.07, 0.0}, 0.03, dark},
      {{0.0, 0.50}, {0.0, 0.74}, 0.105, shirt},
      {{-0.04, 0.47}, {0.04, 0.47}, 0.09, trousers},
      {{0.0, 0.79}, {0.0, 0.84}, 0.04, skin},
      {{0.0, 0.91}, {0.01, 0.91}, 0.075, back ? std::array<double, 3>{0.25, 0.15, 0.08} : skin},
      {shoulder, elbowA, 0.047, shirt},   {elbowA, limb(elbowA, armA + 0.4, 0.16), 0.042, skin},
  };
}

// Turns and leans the figure: mirrored and squeezed as it turns round,
// tilted about the feet.
std::vector<Part> Placed(std::vector<Part> parts, const Pose& pose) {
  const double c = std::cos(pose.lean), s = std::sin(pose.lean);
  const auto place = [&](Vec p) {
    p.x *= pose.facing;
    return Vec{p.x * c + p.y * s, -p.x * s + p.y * c};
  };
  for (Part& part : parts) {
    part.a = place(part.a);
    part.b = place(part.b);
  }
  return parts;
}

}  // namespace

ffglhost::Image DemoFrame(double seconds, int width, int height) {
  ffglhost::Image image(width, height);
  const double t = std::fmod(std::max(seconds, 0.0), kDemoClipSeconds);
  const Pose pose = PoseAt(t);
  const std::vector<Part> parts = Placed(Skeleton(pose, pose.facing < 0.0), pose);
  const double unit = 0.78 * height;  // figure height in pixels
  const Vec feet{pose.x * width, 0.08 * height};
  const double edge = 1.6 / unit;  // soft edge half-width: 1.6 pixels
  const int x0 = std::max(0, static_cast<int>(feet.x - 0.6 * unit)), x1 = std::min(width, static_cast<int>(feet.x + 0.6 * unit));
  const int y1 = std::min(height, static_cast<int>(feet.y + 1.1 * unit));
  // Each part's box, grown by its radius and the soft edge: a part outside
  // it is too far to colour or soften the pixel, so it is not measured.
  struct Box {
    double x0, y0, x1, y1;
  };
  std::vector<Box> boxes;
  for (const Part& part : parts) {
    const double r = part.radius + edge + 1e-9;
    boxes.push_back({std::min(part.a.x, part.b.x) - r, std::min(part.a.y, part.b.y) - r, std::max(part.a.x, part.b.x) + r,
                     std::max(part.a.y, part.b.y) + r});
  }
  for (int y = 0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const Vec p{(x + 0.5 - feet.x) / unit, (y + 0.5 - feet.y) / unit};
      // Parts are listed back to front: the front-most part covering the
      // pixel gives its colour; at the soft edge, the nearest part does.
      double nearest = 1e9;
      const Part* closest = nullptr;
      const Part* front = nullptr;
      for (std::size_t i = 0; i < parts.size(); ++i) {
        const Box& box = boxes[i];
        if (p.x < box.x0 || p.x > box.x1 || p.y < box.y0 || p.y > box.y1) continue;
        const Part& part = parts[i];
        const double d = CapsuleDistance(p, part);
        if (d < nearest) nearest = d, closest = &part;
        if (d < 0.0) front = &part;
      }
      const Part* top = front ? front : closest;
      const double alpha = Smooth(0.5 - nearest / (2.0 * edge));
      if (alpha <= 0.0 || !top) continue;
      // Light from the upper left, so shapes read as round.
      const double shade = std::clamp(0.8 + 0.5 * (p.y - 0.5) * 0.6 - 0.25 * std::fabs(p.x) / 0.15, 0.45, 1.1);
      ffglhost::Rgba8 pixel{};
      for (int c = 0; c < 3; ++c)
        pixel[c] = static_cast<std::uint8_t>(std::lround(std::clamp(top->colour[c] * shade, 0.0, 1.0) * alpha * 255.0));
      pixel[3] = static_cast<std::uint8_t>(std::lround(alpha * 255.0));
      image.Set(x, y, pixel);
    }
  return image;
}

}  // namespace ffglrender
