// Shared by the motion tests: one headless host for the whole program, frames
// that must succeed cleanly, and moving pictures whose motion per frame is
// known exactly.
#pragma once

#include "tests/support/FieldProbeAccess.h"
#include "tests/support/HostFixture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace motione2e {

using ffglhost::Image;
using ffglhost::Rgba8;

constexpr double kFrameSeconds = 1.0 / 60.0;

class HostTest : public kyvitest::HostTest {
 protected:
  // One frame at host time frame / 60 s that must succeed and leave the
  // host's GL state as it was.
  static Image Frame(ffglhost::PluginInstance& instance, const Image& input, int frame) {
    return kyvitest::HostTest::Frame(instance, input, frame * kFrameSeconds);
  }
};

// The field probe loaded, with its captures readable.
class ProbeTest : public HostTest {
 protected:
  void SetUp() override;
  // A probe instance that treats the keyed picture as a person, with fields
  // that follow the picture at once (no edge smoothing), at this Inertia.
  std::unique_ptr<ffglhost::PluginInstance> PersonProbe(int width, int height, float inertia);
  std::unique_ptr<ffglhost::PluginLibrary> library_;
  std::unique_ptr<ProbeAccess> probe_;
};

// Opaque background with a white bar over rows [0, barRows), columns
// [x0, x0 + barWidth).
Image BarPicture(int width, int height, int x0, int barWidth, int barRows, std::uint8_t background);

// A grey disc on transparency, premultiplied, its rim a linear ramp `rim`
// pixels wide, so that sub-pixel positions move it smoothly.
Image DiscPicture(int width, int height, double centreX, double centreY, double radius, std::uint8_t grey,
                  double rim = 1.0);

// A point of an endless textured plane: value noise over five octaves, from
// blobs some 48 pixels wide down to a grain of 3, in 0..1. Each seed is
// another, unrelated plane.
double TextureAt(int seed, double x, double y);

// An opaque picture cut from plane `seed`: pixel (x, y) shows the plane at
// (x + offsetX, y + offsetY), so a moving offset is a camera pan. Tinted by
// the seed, so unrelated planes differ in colour too.
Image TexturedPicture(int width, int height, int seed, int offsetX = 0, int offsetY = 0);

// The largest difference of any channel of any pixel.
int MaxDifference(const Image& a, const Image& b);

// Field texel column (480 across) at the middle of picture column x.
int FieldColumn(int x, int pictureWidth);

}  // namespace motione2e
