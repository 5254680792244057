#include "host/DemoClip.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace ffglhost {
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

constexpr std::size_t kParts = 13;
using Parts = std::array<Part, kParts>;

// The figure in its own units: feet at y = 0, head top near y = 1, facing +x.
Parts Skeleton(const Pose& pose, bool back) {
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
  return {{
      {hip, kneeB, 0.055, dark},          {kneeB, footB, 0.05, dark},
      {shoulder, elbowB, 0.045, shirt},   {elbowB, limb(elbowB, armB + 0.4, 0.16), 0.04, skin},
      {hip, kneeA, 0.058, trousers},      {kneeA, footA, 0.052, trousers},
      {footA, footA + Vec{0.07, 0.0}, 0.03, dark},
      {{0.0, 0.50}, {0.0, 0.74}, 0.105, shirt},
      {{-0.04, 0.47}, {0.04, 0.47}, 0.09, trousers},
      {{0.0, 0.79}, {0.0, 0.84}, 0.04, skin},
      {{0.0, 0.91}, {0.01, 0.91}, 0.075, back ? std::array<double, 3>{0.25, 0.15, 0.08} : skin},
      {shoulder, elbowA, 0.047, shirt},   {elbowA, limb(elbowA, armA + 0.4, 0.16), 0.042, skin},
  }};
}

// Turns and leans the figure: mirrored and squeezed as it turns round,
// tilted about the feet.
void Place(Parts& parts, const Pose& pose) {
  const double c = std::cos(pose.lean), s = std::sin(pose.lean);
  const auto place = [&](Vec p) {
    p.x *= pose.facing;
    return Vec{p.x * c + p.y * s, -p.x * s + p.y * c};
  };
  for (Part& part : parts) {
    part.a = place(part.a);
    part.b = place(part.b);
  }
}

// A part's box in figure units, grown by its radius and the soft edge: a
// part outside it is too far to colour or soften the pixel. `first` and
// `last` bound, in whole pixels and with a pixel to spare, the columns
// whose centres can fall inside it.
struct Box {
  double x0, y0, x1, y1;
  int first, last;
};

}  // namespace

void DrawDemoFrame(double seconds, int width, int height, Image& out) {
  out.Reshape(width, height, SampleDepth::k8);
  std::fill(out.pixels.begin(), out.pixels.end(), std::uint8_t{0});
  const double t = std::fmod(std::max(seconds, 0.0), kDemoClipSeconds);
  const Pose pose = PoseAt(t);
  Parts parts = Skeleton(pose, pose.facing < 0.0);
  Place(parts, pose);
  const double unit = 0.78 * height;  // figure height in pixels
  const Vec feet{pose.x * width, 0.08 * height};
  const double edge = 1.6 / unit;  // soft edge half-width: 1.6 pixels
  const int x0 = std::max(0, static_cast<int>(feet.x - 0.6 * unit)), x1 = std::min(width, static_cast<int>(feet.x + 0.6 * unit));
  const int y1 = std::min(height, static_cast<int>(feet.y + 1.1 * unit));
  std::array<Box, kParts> boxes;
  for (std::size_t i = 0; i < kParts; ++i) {
    const Part& part = parts[i];
    const double r = part.radius + edge + 1e-9;
    Box& box = boxes[i];
    box = {std::min(part.a.x, part.b.x) - r, std::min(part.a.y, part.b.y) - r, std::max(part.a.x, part.b.x) + r,
           std::max(part.a.y, part.b.y) + r, 0, -1};
    // Column x has its centre at figure x (x + 0.5 - feet.x) / unit.
    const double from = std::floor(box.x0 * unit + feet.x - 0.5) - 1.0, to = std::ceil(box.x1 * unit + feet.x - 0.5) + 1.0;
    box.first = static_cast<int>(std::clamp(from, static_cast<double>(x0), static_cast<double>(x1)));
    box.last = static_cast<int>(std::clamp(to, static_cast<double>(x0) - 1.0, static_cast<double>(x1) - 1.0));
  }
  // Row by row, only the parts whose boxes the row crosses, and on each row
  // only the columns their boxes span: most of the figure's surroundings are
  // empty and cost nothing. Each pixel sees exactly the parts the full test
  // would let through, in the same order, so the picture is the same.
  std::array<std::size_t, kParts> active{};
  for (int y = 0; y < y1; ++y) {
    const double py = (y + 0.5 - feet.y) / unit;
    std::size_t count = 0;
    int rowFirst = x1, rowLast = x0 - 1;
    for (std::size_t i = 0; i < kParts; ++i) {
      const Box& box = boxes[i];
      if (py < box.y0 || py > box.y1 || box.first > box.last) continue;
      active[count++] = i;
      rowFirst = std::min(rowFirst, box.first);
      rowLast = std::max(rowLast, box.last);
    }
    std::uint8_t* row = out.Row(y);
    for (int x = rowFirst; x <= rowLast; ++x) {
      const Vec p{(x + 0.5 - feet.x) / unit, py};
      // Parts are listed back to front: the front-most part covering the
      // pixel gives its colour; at the soft edge, the nearest part does.
      double nearest = 1e9;
      const Part* closest = nullptr;
      const Part* front = nullptr;
      for (std::size_t k = 0; k < count; ++k) {
        const Box& box = boxes[active[k]];
        if (x < box.first || x > box.last || p.x < box.x0 || p.x > box.x1) continue;
        const Part& part = parts[active[k]];
        const double d = CapsuleDistance(p, part);
        if (d < nearest) nearest = d, closest = &part;
        if (d < 0.0) front = &part;
      }
      const Part* top = front ? front : closest;
      const double alpha = Smooth(0.5 - nearest / (2.0 * edge));
      if (alpha <= 0.0 || !top) continue;
      // Light from the upper left, so shapes read as round.
      const double shade = std::clamp(0.8 + 0.5 * (p.y - 0.5) * 0.6 - 0.25 * std::fabs(p.x) / 0.15, 0.45, 1.1);
      std::uint8_t* pixel = row + static_cast<std::ptrdiff_t>(x) * 4;
      for (int c = 0; c < 3; ++c)
        pixel[c] = static_cast<std::uint8_t>(std::lround(std::clamp(top->colour[c] * shade, 0.0, 1.0) * alpha * 255.0));
      pixel[3] = static_cast<std::uint8_t>(std::lround(alpha * 255.0));
    }
  }
}

Image DemoFrame(double seconds, int width, int height) {
  Image image;
  DrawDemoFrame(seconds, width, height, image);
  return image;
}

}  // namespace ffglhost
