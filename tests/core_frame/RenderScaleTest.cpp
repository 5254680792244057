// Render scale through the headless host: a full-size frame is pinned to the
// exact pictures it has always drawn, and a reduced scale draws the same
// lines, only softer.
#include "host/render/DemoClip.h"
#include "tests/support/HostFixture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using ffglhost::Image;

class RenderScale : public kyvitest::HostTest {
 protected:
  static void SetUpTestSuite() {
    // The studio light's edge drifts with the plugin clock: following host
    // time makes every frame reproducible.
    setenv("FX_DEMO_CLOCK", "1", 1);
    HostTest::SetUpTestSuite();
  }
};

std::uint64_t Fnv1a(const Image& image) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const std::uint8_t byte : image.pixels) {
    hash ^= byte;
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string Hex(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%016" PRIx64, value);
  return text;
}

// Pictures drawn at full size (Full, or Auto at or below a 4K area, which
// renders every pixel) must not move by a single level when the scaled path
// changes: each case's checksum is that of the pictures drawn before render
// scale learnt to keep the look.
TEST_F(RenderScale, FullSizeFramesKeepTheirExactPictures) {
  struct Case {
    const char* name;
    int width, height;
    std::vector<std::pair<const char*, const char*>> settings;
    int frames;  // the demo clip from 1 s at 30 fps; the last frame is checked
    std::uint64_t checksum;
  };
  const Case cases[] = {
      {"Full, defaults", 160, 90, {{"Render_Scale", "Full"}}, 1, 0x7b20ac6118797cfa},
      {"Auto, thin lines lifted high, coloured", 192, 108,
       {{"Lines", "120"}, {"Line", "0"}, {"Height", "1"}, {"Hue", "0.6"}, {"Saturation", "0.7"}}, 1, 0x82508ccf07788442},
      {"Auto, few thick lines, Volume 3D, Mix 0.7", 128, 96,
       {{"Lines", "40"}, {"Line", "1"}, {"Height", "0.8"}, {"Volume_3D", "0.6"}, {"Mix", "0.7"}}, 1, 0x0baf87619416c67c},
      {"Full, person, motion reveal, studio 3D, debris", 160, 90,
       {{"Render_Scale", "Full"}, {"Scope", "Person"}, {"Motion_Mode", "Motion"}, {"Motion", "0.5"},
        {"Studio_3D", "0.8"}, {"Material", "Sparks"}, {"Debris", "1"}},
       10, 0x0bf5ec1329f3c49e},
  };
  ffglhost::PluginLibrary library(kyvitest::QuorvelinPath());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ffglhost::PluginInstance instance(library, HostGL(), c.width, c.height);
    for (const auto& [name, value] : c.settings) instance.SetParameterText(name, value);
    Image output;
    for (int frame = 0; frame < c.frames; ++frame) {
      const double time = 1.0 + frame / 30.0;
      output = Frame(instance, ffglrender::DemoFrame(time, c.width, c.height), time);
    }
    EXPECT_EQ(Hex(Fnv1a(output)), Hex(c.checksum));
  }
}

}  // namespace
