/*
 * Builds the fixtures and synthetic pictures that the motion tests push through the host.
 * ProbeTest::SetUp opens the field probe's path both as a plugin library and through ProbeAccess.
 * PersonProbe creates instances from that library, so SetUp must run first. The picture helpers
 * draw a hard-edged bar, a soft-rimmed disc and a pannable noise texture. MaxDifference and
 * FieldColumn compare the outputs and map picture columns to field columns.
 */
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
  // Both ranges are clamped, so a bar partly off the picture, for example x0 = -5, draws only its
  // visible columns.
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
      // A pixel centre exactly at the radius gets 0.5 coverage; with rim 4 the cover runs from 1
      // at radius - 2 down to 0 at radius + 2.
      const double cover = std::clamp((radius - distance) / rim + 0.5, 0.0, 1.0);
      const auto alpha = static_cast<std::uint8_t>(std::lround(cover * 255.0));
      // The colour is scaled by the cover as well as the alpha, which keeps the disc
      // premultiplied.
      const auto colour = static_cast<std::uint8_t>(std::lround(cover * grey));
      image.Set(x, y, {colour, colour, colour, alpha});
    }
  return image;
}

namespace {

// Alternating xorshifts and multiplies spread every input bit, so neighbouring lattice points get
// unrelated values.
std::uint32_t Mix(std::uint32_t h) {
  h ^= h >> 16;
  h *= 0x7feb352dU;
  h ^= h >> 15;
  h *= 0x846ca68bU;
  h ^= h >> 16;
  return h;
}

double Lattice(int seed, int x, int y) {
  const std::uint32_t h = Mix(static_cast<std::uint32_t>(seed) * 0x9e3779b9U ^
                              Mix(static_cast<std::uint32_t>(x) * 0x85ebca6bU ^ static_cast<std::uint32_t>(y)));
  // Dividing by 2^32 keeps the result in [0, 1).
  return static_cast<double>(h) / 4294967296.0;
}

double ValueNoise(int seed, double x, double y) {
  const double fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  // Smoothstep gives zero slope at lattice points, so cell borders show no creases.
  auto smooth = [](double t) { return t * t * (3.0 - 2.0 * t); };
  const double tx = smooth(x - fx), ty = smooth(y - fy);
  const double bottom = Lattice(seed, ix, iy) + (Lattice(seed, ix + 1, iy) - Lattice(seed, ix, iy)) * tx;
  const double top = Lattice(seed, ix, iy + 1) + (Lattice(seed, ix + 1, iy + 1) - Lattice(seed, ix, iy + 1)) * tx;
  return bottom + (top - bottom) * ty;
}

}  // namespace

double TextureAt(int seed, double x, double y) {
  double sum = 0.0, weights = 0.0, scale = 48.0, weight = 1.0;
  // The scales are 48, 24, 12, 6 and 3; each octave has its own lattice seed.
  for (int octave = 0; octave < 5; ++octave) {
    sum += weight * ValueNoise(seed * 7 + octave, x / scale, y / scale);
    weights += weight;
    scale *= 0.5;
    weight *= 0.6;
  }
  // Dividing by the summed weights keeps the result within 0..1.
  return sum / weights;
}

Image TexturedPicture(int width, int height, int seed, int offsetX, int offsetY) {
  Image image(width, height);
  // Each channel's tint lies between 0.8 and 1.0.
  const double tint[3] = {0.8 + 0.2 * Lattice(seed, 1, 0), 0.8 + 0.2 * Lattice(seed, 2, 0),
                          0.8 + 0.2 * Lattice(seed, 3, 0)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double value = TextureAt(seed, x + offsetX, y + offsetY);
      Rgba8 colour{0, 0, 0, 255};
      for (std::size_t c = 0; c < 3; ++c)
        colour[c] = static_cast<std::uint8_t>(std::lround(std::clamp(value * tint[c], 0.0, 1.0) * 255.0));
      image.Set(x, y, colour);
    }
  return image;
}

int MaxDifference(const Image& a, const Image& b) {
  int worst = 0;
  // Only the shared prefix of the two byte arrays is compared.
  for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
    worst = std::max(worst, std::abs(int(a.pixels[i]) - int(b.pixels[i])));
  return worst;
}

int FieldColumn(int x, int pictureWidth) {
  // The pixel centre is mapped to the 480-wide grid; for width 160 and x = 10, 10.5 * 3 = 31.5
  // gives column 31.
  return static_cast<int>((x + 0.5) * 480.0 / pictureWidth);
}

}  // namespace motione2e
