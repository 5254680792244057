// Render scale through the headless host: a full-size frame is pinned to the
// exact pictures it has always drawn (to the bit where the processor rounds
// as the pins' did, within rounding of stored copies everywhere), and a
// reduced scale draws the same lines, only softer.
#include "host/DemoClip.h"
#include "host/MediaReader.h"
#include "host/PngFile.h"
#include "tests/support/HostFixture.h"
#include "tests/support/PictureMeasures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using ffglhost::Image;

// Full-size frames (Full, or Auto at or below a 4K area, which renders every
// pixel) of the demo clip from 1 s at 30 fps; the last frame is checked.
struct FullSizeCase {
  const char* name;
  const char* reference;  // the picture in reference/
  int width, height;
  std::vector<std::pair<const char*, const char*>> settings;
  int frames;
  std::uint64_t checksum;  // of the pictures drawn before render scale learnt to keep the look
};

class RenderScale : public kyvitest::HostTest {
 protected:
  static void SetUpTestSuite() {
    // The studio light's edge drifts with the plugin clock: following host
    // time makes every frame reproducible.
    setenv("FX_DEMO_CLOCK", "1", 1);
    HostTest::SetUpTestSuite();
  }

  static Image DrawFullSize(ffglhost::PluginLibrary& library, const FullSizeCase& c) {
    ffglhost::PluginInstance instance(library, HostGL(), c.width, c.height);
    for (const auto& [name, value] : c.settings) instance.SetParameterText(name, value);
    Image output;
    for (int frame = 0; frame < c.frames; ++frame) {
      const double time = 1.0 + frame / 30.0;
      output = Frame(instance, ffglhost::DemoFrame(time, c.width, c.height), time);
    }
    return output;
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

// The software renderer the checksums below were taken on. Its shaders are
// compiled for the processor at hand, and one with other vector or fused
// multiply-add units may round a few edge pixels a level the other way: the
// exact pins hold only where the arithmetic is the same.
bool SameArithmeticAsThePins(const std::string& renderer) {
  if (renderer.find("llvmpipe (LLVM 15.0.6, 256 bits)") == std::string::npos) return false;
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && __builtin_cpu_supports("avx512f");
}

const std::vector<FullSizeCase>& FullSizeCases() {
  static const std::vector<FullSizeCase> cases = {
      {"Full, defaults", "full_defaults.png", 160, 90, {{"Render_Scale", "Full"}}, 1, 0x7b20ac6118797cfa},
      {"Auto, thin lines lifted high, coloured", "auto_thin_coloured.png", 192, 108,
       {{"Lines", "120"}, {"Line", "0"}, {"Height", "1"}, {"Hue", "0.6"}, {"Saturation", "0.7"}}, 1, 0x82508ccf07788442},
      {"Auto, few thick lines, Volume 3D, Mix 0.7", "auto_volume3d_mix.png", 128, 96,
       {{"Lines", "40"}, {"Line", "1"}, {"Height", "0.8"}, {"Volume_3D", "0.6"}, {"Mix", "0.7"}}, 1, 0xf07bad6fa09f81c9},
      {"Full, person, motion reveal, studio 3D, debris", "full_person_motion_studio_debris.png", 160, 90,
       {{"Render_Scale", "Full"}, {"Scope", "Person"}, {"Motion_Mode", "Motion"}, {"Motion", "0.5"},
        {"Studio_3D", "0.8"}, {"Material", "Sparks"}, {"Debris", "1"}},
       10, 0x6226279f20bc515d},
  };
  return cases;
}

// Where the arithmetic is the pins', full-size pictures must not move by a
// single level when the scaled path changes.
TEST_F(RenderScale, FullSizeFramesKeepTheirExactPictures) {
  if (!SameArithmeticAsThePins(HostGL().Renderer()))
    GTEST_SKIP() << "checksums were taken on llvmpipe (LLVM 15.0.6, 256 bits) with AVX-512 and FMA; this is "
                 << HostGL().Renderer() << " (the stored pictures below check every machine)";
  ffglhost::PluginLibrary library(kyvitest::QuorvelinPath());
  for (const FullSizeCase& c : FullSizeCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Hex(Fnv1a(DrawFullSize(library, c))), Hex(c.checksum));
  }
}

// The same pictures on any processor, against stored copies of the pinned
// ones (premultiplied pictures pass through a PNG's straight alpha and back
// exactly at 8 bits). Another processor's shaders round differently:
// measured with llvmpipe held to SSE4.1, to AVX and to 128-bit vectors, at
// most 4 levels in any channel and 0.13 % of the pixels differ at all (only
// in the ten-frame debris case). The limits leave room above that; a change
// of the look moves whole lines or shades by far more. (llvmpipe held to
// SSE2 alone, as on processors from before 2008, moves a few line edges by
// a pixel and lets the debris drift; this check does not hold there.) With
// KYVI_UPDATE_REFERENCES set the pictures are written into the source tree
// instead: take them where the pins hold.
constexpr int kReferenceLevels = 8;
constexpr double kReferenceShare = 0.01;

TEST_F(RenderScale, FullSizeFramesStayWithinRoundingOfTheirStoredPictures) {
  ffglhost::PluginLibrary library(kyvitest::QuorvelinPath());
  for (const FullSizeCase& c : FullSizeCases()) {
    SCOPED_TRACE(c.name);
    const Image output = DrawFullSize(library, c);
    const std::string path = std::string(KYVI_REFERENCE_DIR) + "/" + c.reference;
    if (std::getenv("KYVI_UPDATE_REFERENCES")) {
      std::FILE* file = std::fopen(path.c_str(), "wb");
      ASSERT_NE(file, nullptr) << path;
      ffglhost::WritePng(file, output, path);
      std::fclose(file);
      continue;
    }
    ffglhost::MediaReader reader(path);
    const Image stored = reader.PictureAt(0.0, c.width, c.height).value_or(Image());
    ASSERT_EQ(stored.width, c.width) << path;
    ASSERT_EQ(stored.height, c.height) << path;
    EXPECT_TRUE(kyvitest::ImagesNear(output, stored, kReferenceLevels));
    const double share = static_cast<double>(kyvitest::DifferingPixels(output, stored, 0)) / (c.width * c.height);
    EXPECT_LT(share, kReferenceShare) << "share of pixels that differ at all";
  }
}

// Thin lines on a known picture: black, 70 lines over 400 rows, so lines fall
// at every phase of the render rows. At each scale every column must still
// cross 70 separate lines, and the bright share must stay near 70 lines of
// 2.6 pixels at half strength (inner + outer edge at Line 0.4) over 400 rows,
// whether the frame is drawn offscreen or into the debris target (debris on,
// nothing breaking off a full-frame scope).
TEST_F(RenderScale, ReducedScalesDrawTheSameLinesOnlySofter) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> settings;
  };
  const Case cases[] = {
      {"Full", {{"Render_Scale", "Full"}}},
      {"75%", {{"Render_Scale", "75%"}}},
      {"50%", {{"Render_Scale", "50%"}}},
      {"50%, debris target", {{"Render_Scale", "50%"}, {"Material", "Sparks"}, {"Debris", "1"}}},
  };
  constexpr int kWidth = 48, kHeight = 400;
  const double expectedShare = 70 * 2.6 / kHeight;
  ffglhost::PluginLibrary library(kyvitest::QuorvelinPath());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ffglhost::PluginInstance instance(library, HostGL(), kWidth, kHeight);
    for (const auto& [name, value] : c.settings) instance.SetParameterText(name, value);
    const Image output = Frame(instance, Image(kWidth, kHeight, {0, 0, 0, 255}));
    for (int x = 0; x < kWidth; ++x) ASSERT_EQ(kyvitest::LinesInColumn(output, x), 70) << "column " << x;
    EXPECT_NEAR(kyvitest::BrightShare(output) / expectedShare, 1.0, 0.2);
  }
}

// The offscreen picture reaches the host through linear filtering: an effect
// that measures nothing in pixels (the probe passes its input through) draws
// at 50 % of 128 x 128 exactly what it draws at 64 x 64, scaled up. The
// input repeats each texel of a 64 x 64 pattern 2 x 2, so the 64 x 64 render
// samples it without blending.
TEST_F(RenderScale, HalfScaleEqualsFullAtHalfSizeUpsampled) {
  ffglhost::PluginLibrary library(kyvitest::FieldProbePath());
  ffglhost::PluginInstance atHalfSize(library, HostGL(), 64, 64);
  ffglhost::PluginInstance scaled(library, HostGL(), 128, 128);
  atHalfSize.SetParameterText("Render_Scale", "Full");
  scaled.SetParameterText("Render_Scale", "50%");
  const Image pattern = kyvitest::PatternImage(64, 64);
  Image doubled(128, 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) doubled.Set(x, y, pattern.At(x / 2, y / 2));
  const Image small = Frame(atHalfSize, pattern);
  const Image big = Frame(scaled, doubled);

  // Linear filtering of the 64 x 64 picture at each 128 x 128 pixel centre.
  Image expected(128, 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      const double sx = std::clamp((x + 0.5) / 2.0 - 0.5, 0.0, 63.0);
      const double sy = std::clamp((y + 0.5) / 2.0 - 0.5, 0.0, 63.0);
      const int x0 = static_cast<int>(sx), y0 = static_cast<int>(sy);
      const int x1 = std::min(x0 + 1, 63), y1 = std::min(y0 + 1, 63);
      const double fx = sx - x0, fy = sy - y0;
      ffglhost::Rgba8 out{};
      for (std::size_t c = 0; c < 4; ++c) {
        const double top = small.At(x0, y1)[c] * (1 - fx) + small.At(x1, y1)[c] * fx;
        const double bottom = small.At(x0, y0)[c] * (1 - fx) + small.At(x1, y0)[c] * fx;
        out[c] = static_cast<std::uint8_t>(std::lround(bottom * (1 - fy) + top * fy));
      }
      expected.Set(x, y, out);
    }
  EXPECT_TRUE(kyvitest::ImagesNear(big, expected, 3));
}

}  // namespace
