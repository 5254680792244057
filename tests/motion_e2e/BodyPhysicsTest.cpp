// The physics field on bodies that move as people do, several pixels per
// frame, through the host at 640 x 360 and 60 frames per second, seen by the
// field probe: the measured velocity over the body, and the displacement
// under steady motion, a start and a stop.
#include "tests/motion_e2e/MotionE2E.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace motione2e {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

// A keyed, premultiplied grey shape on transparency: a disc of radius 30 or
// an upright bar 40 x 200, centred at (x, y), with a 2-pixel soft rim.
enum class Shape { kDisc, kBar };

Image Body(Shape shape, double x, double y) {
  if (shape == Shape::kDisc) return DiscPicture(kWidth, kHeight, x, y, 30.0, 200, 2.0);
  Image image(kWidth, kHeight);
  for (int py = 0; py < kHeight; ++py)
    for (int px = 0; px < kWidth; ++px) {
      const double dx = 20.0 - std::fabs(px + 0.5 - x), dy = 100.0 - std::fabs(py + 0.5 - y);
      const double cover = std::clamp(std::min(dx, dy) / 2.0 + 0.5, 0.0, 1.0);
      const auto alpha = static_cast<std::uint8_t>(std::lround(cover * 255.0));
      const auto colour = static_cast<std::uint8_t>(std::lround(cover * 200.0));
      image.Set(px, py, {colour, colour, colour, alpha});
    }
  return image;
}

// Mean of the field's channels (first, first + 1) over the body (mask field
// channel g above 0.5).
std::array<double, 2> BodyMean(const FieldCapture& field, const FieldCapture& mask, int first) {
  double sx = 0.0, sy = 0.0;
  int count = 0;
  for (int y = 0; y < field.height; ++y)
    for (int x = 0; x < field.width; ++x) {
      if (mask.At(x, y)[1] <= 0.5f) continue;
      sx += field.At(x, y)[first];
      sy += field.At(x, y)[first + 1];
      ++count;
    }
  return count > 0 ? std::array<double, 2>{sx / count, sy / count} : std::array<double, 2>{0.0, 0.0};
}

class BodyPhysics : public ProbeTest {
 protected:
  struct Run {
    std::vector<std::array<double, 2>> velocity, displacement;  // body means per frame
  };

  // position(frame) gives the body's centre in pixels.
  template <typename Position>
  Run Move(Shape shape, Position position, int frames, float inertia = 1.0f) {
    const auto probe = PersonProbe(kWidth, kHeight, inertia);
    ffglhost::PluginInstance& instance = *probe;
    Run run;
    for (int frame = 0; frame < frames; ++frame) {
      const auto [x, y] = position(frame);
      Frame(instance, Body(shape, x, y), frame);
      const FieldCapture physics = probe_->Read(ProbeAccess::kPhysics);
      const FieldCapture mask = probe_->Read(ProbeAccess::kMask);
      run.velocity.push_back(BodyMean(physics, mask, 0));
      run.displacement.push_back(BodyMean(physics, mask, 2));
    }
    return run;
  }
};

TEST_F(BodyPhysics, TheBodyMeanVelocityIsTheTrueOneUpToEightPixelsPerFrame) {
  struct Case {
    Shape shape;
    double dx, dy;  // pixels per frame
  };
  const Case cases[] = {{Shape::kDisc, 1.0, 0.0},  {Shape::kDisc, 4.0, 0.0}, {Shape::kDisc, 8.0, 0.0},
                        {Shape::kDisc, -4.0, 3.0}, {Shape::kBar, 4.0, 0.0},  {Shape::kBar, -8.0, 0.0}};
  constexpr int kFrames = 16;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.shape == Shape::kDisc ? "disc " : "bar ") << c.dx << ", " << c.dy);
    const double startX = c.dx >= 0.0 ? 120.0 : 520.0, startY = c.dy >= 0.0 ? 130.0 : 230.0;
    const Run run = Move(c.shape, [&](int f) { return std::array<double, 2>{startX + c.dx * f, startY + c.dy * f}; },
                         kFrames);
    // uv per second; the picture's rows are stored bottom first, so a move
    // down the rows is a move down in uv as well.
    const double trueX = c.dx * 60.0 / kWidth, trueY = c.dy * 60.0 / kHeight;
    const double speed = std::hypot(trueX, trueY);
    const auto [vx, vy] = run.velocity.back();
    EXPECT_LT(std::hypot(vx - trueX, vy - trueY), 0.15 * speed) << "measured " << vx << ", " << vy
                                                                 << " against " << trueX << ", " << trueY;
  }
}

// Damping ratio 0.35 at 1.6 Hz: each swing is exp(-pi z / sqrt(1 - z^2)) of
// the one before, about 0.31.
const double kSwingRatio = std::exp(-std::numbers::pi * 0.35 / std::sqrt(1.0 - 0.35 * 0.35));

TEST_F(BodyPhysics, UnderSteadyMotionTheDisplacementRingsDownToRest) {
  constexpr int kFrames = 90;
  const Run run = Move(Shape::kDisc, [](int f) { return std::array<double, 2>{60.0 + 4.0 * f, 180.0}; }, kFrames);
  std::vector<double> d;
  for (const auto& mean : run.displacement) d.push_back(mean[0]);
  // The start leaves the body behind: a lag against the motion first.
  const auto lag = std::min_element(d.begin(), d.begin() + 30);
  EXPECT_LT(*lag, -0.004);
  // Then it swings past rest and back, each swing smaller by about the
  // damping's ratio, and settles.
  const auto swing = std::max_element(lag, d.end());
  EXPECT_GT(*swing, 0.0);
  EXPECT_NEAR(*swing / -*lag, kSwingRatio, 0.12);
  std::printf("body-mean displacement after 90 frames of steady motion: %.6f, %.6f uv\n", d.back(),
              run.displacement.back()[1]);
  EXPECT_LT(std::fabs(d.back()), 0.003);
  EXPECT_LT(std::fabs(run.displacement.back()[1]), 0.003);
}

constexpr int kStopFrame = 60;

TEST_F(BodyPhysics, AStopAfterSteadyMotionOvershootsAndRingsDown) {
  constexpr int kFrames = 120;
  const Run run = Move(Shape::kDisc,
                       [](int f) { return std::array<double, 2>{60.0 + 4.0 * std::min(f, kStopFrame), 180.0}; }, kFrames);
  std::vector<double> d;
  for (const auto& mean : run.displacement) d.push_back(mean[0]);
  EXPECT_LT(std::fabs(d[kStopFrame]), 0.003) << "at rest before the stop";
  const auto overshoot = std::max_element(d.begin() + kStopFrame, d.end());
  EXPECT_GT(*overshoot, 0.004) << "the body's riders run on past the stop";
  const auto back = std::min_element(overshoot, d.end());
  EXPECT_LT(*back, 0.0);
  EXPECT_NEAR(-*back / *overshoot, kSwingRatio, 0.12);
  EXPECT_LT(std::fabs(d.back()), 0.1 * *overshoot);
}

}  // namespace
}  // namespace motione2e
