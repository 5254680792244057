#include "tests/motion_e2e/MotionE2E.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace motione2e {

void ProbeTest::SetUp() {
  library_ = std::make_unique<ffglhost::PluginLibrary>(kyvitest::FieldProbePath());
  probe_ = std::make_unique<ProbeAccess>(kyvitest::FieldProbePath());
}

std::unique_ptr<ffglhost::PluginInstance> ProbeTest::PersonProbe(int width, int height, float inertia) {
  auto instance = std::make_unique<ffglhost::PluginInstance>(*library_, HostGL(), width, height);
  instance->SetParameterText("Scope", "Person");
  instance->SetParameter("Edge_Smooth", 0.0f);
  instance->SetParameter("Inertia", inertia);
  return instance;
}

Image BarPicture(int width, int height, int x0, int barWidth, int barRows, std::uint8_t background) {
  Image image(width, height, {background, background, background, 255});
  for (int y = 0; y < std::min(barRows, height); ++y)
    for (int x = std::max(0, x0); x < std::min(width, x0 + barWidth); ++x) image.Set(x, y, {255, 255, 255, 255});
  return image;
}

Image DiscPicture(int width, int height, double centreX, double centreY, double radius, std::uint8_t grey,
                  double rim) {
  Image image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double distance = std::hypot(x + 0.5 - centreX, y + 0.5 - centreY);
      const double cover = std::clamp((radius - distance) / rim + 0.5, 0.0, 1.0);
      const auto alpha = static_cast<std::uint8_t>(std::lround(cover * 255.0));
      const auto colour = static_cast<std::uint8_t>(std::lround(cover * grey));
      image.Set(x, y, {colour, colour, colour, alpha});
    }
  return image;
}

int MaxDifference(const Image& a, const Image& b) {
  int worst = 0;
  for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
    worst = std::max(worst, std::abs(int(a.pixels[i]) - int(b.pixels[i])));
  return worst;
}

int FieldColumn(int x, int pictureWidth) {
  return static_cast<int>((x + 0.5) * 480.0 / pictureWidth);
}

}  // namespace motione2e
