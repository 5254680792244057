// Studio 3D on the demo figure through the host: the key light comes from the
// upper left, so the figure's left half is lit and its right half shaded,
// and the shadow falls down and to the right; with Studio 3D off neither
// shows. The effect's Mix is 0, so the picture under the lighting is the
// figure itself and "off" must give back the input.
#include "host/DemoClip.h"
#include "host/Host.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "tests/support/TestSupport.h"

#include <cstdlib>

namespace {

using ffglhost::Image;

constexpr int kWidth = 320, kHeight = 180;
// The figure stands still from 2.5 s to 3 s; the frames before settle the
// temporal smoothing of the mask.
constexpr double kStill = 2.9;

Image Render(ffglhost::Host& host, const ffglhost::PluginLibrary& library, float studio3D) {
  ffglhost::PluginInstance instance(library, host, kWidth, kHeight);
  instance.SetParameterText("Scope", "Person");
  instance.SetParameter("Mix", 0.0f);
  instance.SetParameter("Studio_3D", studio3D);
  Image out;
  for (int frame = -8; frame <= 0; ++frame) {
    ffglhost::FrameSettings settings;
    settings.time = kStill + frame / 30.0;
    const ffglhost::FrameResult result = instance.Process(ffglhost::DemoFrame(settings.time, kWidth, kHeight), settings);
    EXPECT_TRUE(result.Succeeded()) << "frame " << frame;
    EXPECT_TRUE(result.report.Clean()) << result.report.Summary();
    out = result.output;
  }
  return out;
}

double Brightness(const ffglhost::Rgba8& p) { return (0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]) / 255.0; }
bool Opaque(const Image& picture, int x, int y) {
  return x >= 0 && y >= 0 && x < picture.width && y < picture.height && picture.At(x, y)[3] == 255;
}

struct Looks {
  double leftHalf = 0, rightHalf = 0;  // mean brightness of the figure's halves
  double shadowSide = 0, otherSide = 0;  // mean alpha just outside the figure
};

// The figure is the input's opaque pixels, split at their mean column. The
// shadow side is the transparent ground whose point 6 pixels up and to the
// left lies on the figure (where a shadow cast down and to the right lands);
// the other side is its mirror, up and to the right.
Looks Measure(const Image& input, const Image& output) {
  double sumX = 0;
  int count = 0;
  for (int y = 0; y < input.height; ++y)
    for (int x = 0; x < input.width; ++x)
      if (Opaque(input, x, y)) sumX += x, ++count;
  const double centre = sumX / count;
  Looks looks;
  int left = 0, right = 0, shadowSide = 0, otherSide = 0;
  for (int y = 0; y < input.height; ++y)
    for (int x = 0; x < input.width; ++x) {
      const auto out = output.At(x, y);
      if (Opaque(input, x, y)) {
        (x < centre ? looks.leftHalf : looks.rightHalf) += Brightness(out);
        ++(x < centre ? left : right);
      } else if (input.At(x, y)[3] == 0) {
        if (Opaque(input, x - 6, y + 6) && !Opaque(input, x + 6, y + 6)) looks.shadowSide += out[3] / 255.0, ++shadowSide;
        if (Opaque(input, x + 6, y + 6) && !Opaque(input, x - 6, y + 6)) looks.otherSide += out[3] / 255.0, ++otherSide;
      }
    }
  looks.leftHalf /= left;
  looks.rightHalf /= right;
  looks.shadowSide /= shadowSide;
  looks.otherSide /= otherSide;
  return looks;
}

TEST(Studio3DThroughTheHost, LightsTheSideFacingTheKeyAndCastsAShadowAwayFromIt) {
  setenv("FX_DEMO_CLOCK", "1", 1);
  ffglhost::Host host;
  ffglhost::PluginLibrary library(kyvitest::QuorvelinPath());
  const Image input = ffglhost::DemoFrame(kStill, kWidth, kHeight);
  const Image off = Render(host, library, 0.0f);
  const Image on = Render(host, library, 1.0f);

  // Off: the picture passes through (up to rounding where it is nearly
  // transparent), so there is neither light nor shadow to see.
  EXPECT_TRUE(kyvitest::ImagesNear(off, input, 4));

  const Looks flat = Measure(input, off), lit = Measure(input, on);
  // The halves differ in the picture itself, so lighting is judged against it.
  EXPECT_GT(lit.leftHalf / lit.rightHalf, 1.08 * flat.leftHalf / flat.rightHalf)
      << "the key side is not lit: halves " << lit.leftHalf << " / " << lit.rightHalf << ", off " << flat.leftHalf
      << " / " << flat.rightHalf;
  EXPECT_GT(lit.shadowSide, 0.2);
  EXPECT_GT(lit.shadowSide, 2 * lit.otherSide) << "the shadow does not fall down and to the right";
  EXPECT_LT(flat.shadowSide, 0.01);
}

}  // namespace
