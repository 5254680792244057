// Big outputs through the host: above 4,000,000 render pixels the main
// program reads the displacement from the inertia field, low-passed once per
// frame on the field grid; below, it runs the same nine taps itself. Both
// must give the same picture.
#include "tests/motion_e2e/MotionE2E.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace motione2e {
namespace {

// The field grid follows the viewport at set-up, not RESIZE: instances made
// 4001 x 200 get a 480 x 24 grid and cheap warm-up frames, then one frame at
// the big size runs on the same fields. A wide output makes any mix-up of
// the filter's aspect show.
constexpr int kSetUpWidth = 4001;
constexpr int kSetUpHeight = 200;
constexpr int kPictureWidth = 240;
constexpr int kPictureHeight = 12;
constexpr int kWarmUpFrames = 10;

Image Disc(int frame) {
  return DiscPicture(kPictureWidth, kPictureHeight, 70.0 + 0.25 * frame, kPictureHeight / 2.0, 4.0, 200, 3.0);
}

// Linear filtering with clamp to edge, as GL samples the field targets.
std::array<double, 2> SampleDisplacement(const FieldCapture& field, double u, double v) {
  const double x = u * field.width - 0.5, y = v * field.height - 0.5;
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const double fx = x - x0, fy = y - y0;
  auto texel = [&](int tx, int ty) {
    return field.At(std::clamp(tx, 0, field.width - 1), std::clamp(ty, 0, field.height - 1));
  };
  std::array<double, 2> result{};
  for (std::size_t c = 0; c < 2; ++c) {
    const std::size_t channel = c + 2;  // displacement lives in b, a
    const double bottom = texel(x0, y0)[channel] * (1 - fx) + texel(x0 + 1, y0)[channel] * fx;
    const double top = texel(x0, y0 + 1)[channel] * (1 - fx) + texel(x0 + 1, y0 + 1)[channel] * fx;
    result[c] = bottom * (1 - fy) + top * fy;
  }
  return result;
}

// Nine golden-angle taps, the centre weighted twice, radius in picture
// heights, every tap clamped to the picture.
std::array<double, 2> LowPassedDisplacement(const FieldCapture& physics, double u, double v, double aspYX) {
  std::array<double, 2> sum{};
  for (int k = 0; k < 9; ++k) {
    const double angle = 2.39996 * k, radius = k == 0 ? 0.0 : 0.04 * std::sqrt(k / 8.0);
    const auto d = SampleDisplacement(physics, std::clamp(u + std::cos(angle) * radius * aspYX, 0.0, 1.0),
                                      std::clamp(v + std::sin(angle) * radius, 0.0, 1.0));
    const double weight = k == 0 ? 2.0 : 1.0;
    sum[0] += weight * d[0];
    sum[1] += weight * d[1];
  }
  return {sum[0] / 10.0, sum[1] / 10.0};
}

Image BottomRows(const Image& image, int rows) {
  Image result(image.width, rows);
  std::memcpy(result.pixels.data(), image.pixels.data(), result.pixels.size());
  return result;
}

class BigOutput : public ProbeTest {
 protected:
  std::unique_ptr<ffglhost::PluginInstance> WarmedUp() {
    auto instance = std::make_unique<ffglhost::PluginInstance>(*library_, HostGL(), kSetUpWidth, kSetUpHeight);
    instance->SetParameterText("Scope", "Person");
    instance->SetParameter("Edge_Smooth", 0.0f);
    instance->SetParameter("Inertia", 2.0f);
    instance->SetParameterText("Render_Scale", "Full");
    for (int frame = 0; frame < kWarmUpFrames; ++frame) Frame(*instance, Disc(frame), frame);
    return instance;
  }
};

TEST_F(BigOutput, InertiaFieldAndInlineFilterGiveTheSamePicture) {
  auto big = WarmedUp();
  auto small = WarmedUp();
  big->Resize(4001, 1000);   // 4,001,000 render pixels
  small->Resize(4001, 999);  // 3,996,999: the same columns, one row fewer

  const Image bigOutput = Frame(*big, Disc(kWarmUpFrames), kWarmUpFrames);
  EXPECT_EQ(probe_->MainInertiaPre(), 1.0f);
  const FieldCapture physics = probe_->Read(ProbeAccess::kPhysics);
  const FieldCapture inertiaField = probe_->Read(ProbeAccess::kMainUnit15);
  ASSERT_EQ(inertiaField.width, 480);
  ASSERT_EQ(inertiaField.height, 24);

  // The field the main pass read is this frame's displacement, low-passed
  // with the host viewport's aspect.
  double largest = 0.0, worst = 0.0;
  for (int y = 0; y < inertiaField.height; ++y)
    for (int x = 0; x < inertiaField.width; ++x) {
      const auto expected = LowPassedDisplacement(physics, (x + 0.5) / 480.0, (y + 0.5) / 24.0, 1000.0 / 4001.0);
      for (std::size_t c = 0; c < 2; ++c) {
        largest = std::max(largest, std::fabs(expected[c]));
        worst = std::max(worst, std::fabs(inertiaField.At(x, y)[c] - expected[c]));
      }
    }
  EXPECT_GT(largest, 0.005) << "the displacement must leave the dead zone for the comparison to mean anything";
  EXPECT_LT(worst, 2e-4);

  const Image smallOutput = Frame(*small, Disc(kWarmUpFrames), kWarmUpFrames);
  EXPECT_EQ(probe_->MainInertiaPre(), 0.0f);
  EXPECT_EQ(probe_->Read(ProbeAccess::kMainUnit15).width, 0) << "no inertia field bound below the limit";
  EXPECT_EQ(probe_->Read(ProbeAccess::kPhysics).texels, physics.texels) << "both instances saw the same fields";

  EXPECT_TRUE(kyvitest::ImagesNear(BottomRows(bigOutput, 999), smallOutput, 8));
}

}  // namespace
}  // namespace motione2e
