// The Quorvelin look: the assembled main program drawn with the textures the
// frame pipeline binds (a mask field that is 1 everywhere, a still physics
// field), compared with a CPU evaluation of the look and with what the lines
// must look like.
#include "tests/shaders/EffectParams.h"
#include "tests/shaders/LibraryProbe.h"
#include "effects/quorvelin/QuorvelinSource.h"
#include "fx/core/ShaderAssembly.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>

namespace shadertest {
namespace {

constexpr int kWidth = 16;
// 70 lines give slots of 5.7 pixels, so lines fall at every phase against the
// pixel grid; 0.075 of the height is a whole 30 pixels.
constexpr int kHeight = 400;

using Params = std::map<std::string, float>;

// The host's defaults for this effect ("Full Frame", alpha source).
Params Defaults() {
  return {{"Lines", 70},         {"Height", 0.5f},     {"Line", 0.4f},      {"Hue", 0},
          {"Saturation", 0},     {"Volume_3D", 0},     {"Mix", 1},          {"Motion_Mode", 0},
          {"Motion", 1},         {"Motion_Sens", 0.6f}, {"Motion_Decay", 0.92f}, {"Studio_3D", 0},
          {"Debris", 0.35f},     {"Collide", 1},       {"Ground", 1},       {"Material", 0},
          {"Edge_Smooth", 0.8f}, {"Inertia", 1},       {"Scope", 0},        {"Mask_Source", 0},
          {"Luma_Key", 0.12f},   {"Render_Scale", 0}};
}

Params With(Params p, std::initializer_list<std::pair<const std::string, float>> changes) {
  for (const auto& [name, value] : changes) p[name] = value;
  return p;
}

// Inputs that vary along x only, premultiplied: one texel per pixel.
using Picture = std::vector<Vec4>;
Picture Flat(Vec4 texel) { return Picture(kWidth, texel); }
Picture Ramp(float alpha) {
  Picture row;
  for (int x = 0; x < kWidth; ++x) {
    const float v = static_cast<float>(x) / (kWidth - 1);
    row.push_back({v * alpha, v * alpha, v * alpha, alpha});
  }
  return row;
}

// Rows of the same picture, top to bottom, kWidth texels each.
std::vector<Vec4> Repeat(const Picture& row, int height) {
  std::vector<Vec4> texels;
  for (int y = 0; y < height; ++y) texels.insert(texels.end(), row.begin(), row.end());
  return texels;
}

// Draws at width x height; the input is kWidth texels wide. renderPixel is
// the size of one drawn pixel in output pixels ({0, 0}: left unset).
Image DrawSource(std::string_view source, const std::vector<Vec4>& texels, const Params& params, int height,
                 int width = kWidth, std::array<float, 2> renderPixel = {0, 0}) {
  const Texture input(kWidth, static_cast<int>(texels.size()) / kWidth, texels);
  const Texture maskField(8, 8, Vec4{1, 1, 1, 1});
  const Texture physField(8, 8, Vec4{0, 0, 0, 0});
  Program program(kQuorvelinParams, fx::AssembleMainProgram(source, true, true));
  EXPECT_TRUE(program.Ready());
  if (!program.Ready()) return {};
  return program.Render(width, height,
                        {{kInputUnit, input.Id()}, {kMaskFieldUnit, maskField.Id()}, {kPhysFieldUnit, physField.Id()}},
                        [&](ffgl::ShaderProgram& p) {
                          for (const auto& [name, value] : params) p.Set(name, value);
                          p.Set("fieldTexel", 1.0f / 480, 1.0f / 270);
                          p.Set("fxInertiaPre", 0.0f);
                          if (renderPixel[0] > 0) p.Set("renderPixel", renderPixel[0], renderPixel[1]);
                        });
}

Image Draw(const Picture& row, const Params& params) {
  return DrawSource(quorvelin::EffectSource(), Repeat(row, kHeight), params, kHeight);
}

// ---- The look on the CPU, in double, from its description.
double Smooth(double a, double b, double x) {
  const double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

std::array<double, 3> LineColour(double hue, double saturation) {
  const double h = hue - std::floor(hue);
  std::array<double, 3> c{};
  const double offsets[3] = {0.0, 2.0 / 3.0, 1.0 / 3.0};
  for (int i = 0; i < 3; ++i) {
    const double k = h + offsets[i];
    const double p = std::abs((k - std::floor(k)) * 6 - 3);
    c[i] = 1 + (std::clamp(p - 1, 0.0, 1.0) - 1) * saturation;
  }
  return c;
}

Image Expected(const Picture& row, const Params& params) {
  const auto param = [&](const char* name) { return static_cast<double>(params.at(name)); };
  const double n = param("Lines"), mix = param("Mix"), line = param("Line");
  const auto colour = LineColour(param("Hue"), param("Saturation"));
  Image image{kWidth, kHeight, {}};
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const Vec4& in = row[x];
      const double a = in[3];
      const double straight[3] = {a > 1e-4 ? in[0] / a : 0, a > 1e-4 ? in[1] / a : 0, a > 1e-4 ? in[2] / a : 0};
      const double brightness = 0.299 * straight[0] + 0.587 * straight[1] + 0.114 * straight[2];
      // Every line rests at its slot centre and is lifted by the brightness
      // below it (the picture is the same at every height).
      const double v = (y + 0.5) / kHeight;
      double best = 0;
      const int own = static_cast<int>(std::floor(v * n));
      for (int slot = own - 9; slot <= own + 1; ++slot) {
        const double lifted = (slot + 0.5) / n + param("Height") * 0.15 * brightness;
        const double d = std::abs(v - lifted) * kHeight;
        best = std::max(best, 1 - Smooth(0.4 + 1.5 * line, 1.0 + 1.5 * line, d));
      }
      const double alpha = a + (std::max(a, best) - a) * mix;
      Vec4 out{};
      for (int c = 0; c < 3; ++c)
        out[c] = static_cast<float>((straight[c] + (std::clamp(colour[c] * best, 0.0, 1.0) - straight[c]) * mix) * alpha);
      out[3] = static_cast<float>(alpha);
      image.texels.push_back(out);
    }
  }
  return image;
}

void ExpectImagesNear(const Image& actual, const Image& expected, float tolerance, const std::string& label) {
  ASSERT_EQ(actual.texels.size(), expected.texels.size()) << label;
  int failures = 0;
  for (int y = 0; y < actual.height && failures < 5; ++y)
    for (int x = 0; x < actual.width && failures < 5; ++x)
      for (int c = 0; c < 4; ++c)
        if (std::abs(actual.At(x, y)[c] - expected.At(x, y)[c]) > tolerance) {
          ADD_FAILURE() << label << ": pixel (" << x << ", " << y << ") channel " << c << " is "
                        << actual.At(x, y)[c] << ", expected " << expected.At(x, y)[c];
          ++failures;
        }
}

struct LookCase {
  const char* name;
  Picture input;
  Params params;
};

class Look : public testing::TestWithParam<LookCase> {};

TEST_P(Look, MatchesTheCpuEvaluation) {
  const LookCase& c = GetParam();
  ExpectImagesNear(Draw(c.input, c.params), Expected(c.input, c.params), 2e-3f, c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Quorvelin, Look,
    testing::Values(LookCase{"black", Flat({0, 0, 0, 1}), Defaults()},
                    LookCase{"white", Flat({1, 1, 1, 1}), Defaults()},
                    LookCase{"ramp", Ramp(1), Defaults()},
                    LookCase{"rampHighAndThick", Ramp(1), With(Defaults(), {{"Height", 1}, {"Line", 1}, {"Lines", 40}})},
                    LookCase{"colouredHalfCovered", Ramp(0.5f), With(Defaults(), {{"Hue", 0.3f}, {"Saturation", 0.8f}})},
                    LookCase{"halfMix", Ramp(0.5f), With(Defaults(), {{"Mix", 0.5f}, {"Hue", 0.6f}, {"Saturation", 1}})}),
    [](const testing::TestParamInfo<LookCase>& test) { return std::string(test.param.name); });

// Rows of one column whose red is above one half, as runs [first, last].
std::vector<std::pair<int, int>> LitRuns(const Image& image, int x) {
  std::vector<std::pair<int, int>> runs;
  for (int y = 0; y < image.height; ++y) {
    if (image.At(x, y)[0] <= 0.5f) continue;
    if (!runs.empty() && runs.back().second == y - 1)
      runs.back().second = y;
    else
      runs.emplace_back(y, y);
  }
  return runs;
}

TEST(Quorvelin, BlackInputShowsSeventyEvenLinesAtSlotCentres) {
  const Image image = Draw(Flat({0, 0, 0, 1}), Defaults());
  ASSERT_EQ(image.height, kHeight);
  for (int x = 0; x < kWidth; ++x) {
    const auto runs = LitRuns(image, x);
    ASSERT_EQ(runs.size(), 70u) << "column " << x;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      const auto [first, last] = runs[i];
      EXPECT_GE(last - first + 1, 2) << "line " << i;
      EXPECT_LE(last - first + 1, 3) << "line " << i;
      const double centre = (first + last + 1) / 2.0, slotCentre = (static_cast<double>(i) + 0.5) * kHeight / 70.0;
      EXPECT_NEAR(centre, slotCentre, 0.5) << "line " << i;
    }
  }
  // White lines, opaque black between them.
  const Vec4 between = image.At(3, 0), on = image.At(3, 2);
  EXPECT_EQ(between, (Vec4{0, 0, 0, 1}));
  EXPECT_EQ(on, (Vec4{1, 1, 1, 1}));
}

TEST(Quorvelin, WhiteLiftsEveryLineBy0075OfTheHeight) {
  const Image black = Draw(Flat({0, 0, 0, 1}), Defaults());
  const Image white = Draw(Flat({1, 1, 1, 1}), Defaults());
  const int lift = static_cast<int>(std::lround(0.075 * kHeight));
  ASSERT_EQ(white.height, kHeight);
  for (int y = lift; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      ASSERT_NEAR(white.At(x, y)[0], black.At(x, y - lift)[0], 1e-3f) << "(" << x << ", " << y << ")";
}

TEST(Quorvelin, HeightZeroGivesStraightLinesWhateverThePicture) {
  const Image black = Draw(Flat({0, 0, 0, 1}), Defaults());
  const Image ramp = Draw(Ramp(1), With(Defaults(), {{"Height", 0}}));
  ExpectImagesNear(ramp, black, 1e-5f, "ramp at Height 0");
}

TEST(Quorvelin, SaturationZeroIsWhiteWhateverTheHueAndHueWraps) {
  const Image white = Draw(Flat({0, 0, 0, 1}), Defaults());
  for (float hue : {0.3f, 0.7f})
    ExpectImagesNear(Draw(Flat({0, 0, 0, 1}), With(Defaults(), {{"Hue", hue}})), white, 1e-6f,
                     "hue " + std::to_string(hue));
  const Image hue0 = Draw(Flat({0, 0, 0, 1}), With(Defaults(), {{"Saturation", 1}}));
  ExpectImagesNear(Draw(Flat({0, 0, 0, 1}), With(Defaults(), {{"Saturation", 1}, {"Hue", 1}})), hue0, 1e-6f,
                   "hue 1 against hue 0");
  EXPECT_EQ(hue0.At(0, 2), (Vec4{1, 0, 0, 1})) << "hue 0 is red";
}

TEST(Quorvelin, MixZeroReturnsTheInput) {
  const Picture input = Ramp(0.5f);
  const Image out = Draw(input, With(Defaults(), {{"Mix", 0}, {"Height", 1}, {"Saturation", 1}}));
  ASSERT_EQ(out.height, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) ExpectNear(out.At(x, y), input[x], 1e-6f, "(" + std::to_string(x) + ", " + std::to_string(y) + ")");
}

// The look as first written: every pixel visits all eleven candidate slots.
// The effect skips the slots whose line cannot reach the pixel; for any
// picture whose colour does not exceed its alpha the result must not change
// by a single bit.
std::string EveryCandidateSource() {
  const std::string source(quorvelin::EffectSource());
  const std::string_view end = "// ---------------------------------------------------------------- end Orvo helpers\n";
  const std::size_t helpersEnd = source.find(end);
  EXPECT_NE(helpersEnd, std::string::npos);
  return source.substr(0, helpersEnd + end.size()) + R"(
void main()
{
    SETUP
    float n = max(Lines, 1.0);
    float yi = floor(uv.y * n);
    float best = 0.0;
    for (int k = -1; k <= 9; k++) {
        float y0 = (yi - float(k) + 0.5) / n;
        float yl = y0 + Height * 0.15 * LU(vec2(uv.x, y0));
        float d = abs(uv.y - yl) * resolution.y;
        best = max(best, 1.0 - smoothstep(0.4 + 1.5 * Line, 1.0 + 1.5 * Line, d));
    }
    best *= smoothstep(0.02, 0.25, field(uv).b);
    fragColor = finish(hueRGB(Hue, Saturation) * best, max(a, best), uv);
}
)";
}

TEST(Quorvelin, VisitingOnlyTheSlotsThatCanReachAPixelDrawsTheSamePicture) {
  const std::string everyCandidate = EveryCandidateSource();
  // Bands of bright rows over dark ones: where a slot's own line is lifted
  // away, the unlifted line of the slot above is the nearest one.
  const auto bands = [](int height) {
    std::vector<Vec4> texels;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const float v = (y / 3) % 2 == 0 ? 0.0f : static_cast<float>(x + 1) / kWidth;
        texels.push_back({v, v, v, 1});
      }
    return texels;
  };
  struct Case {
    const char* name;
    std::vector<Vec4> input;
    Params params;
    int height;
  };
  const Case cases[] = {
      {"defaults on a ramp", Repeat(Ramp(1), kHeight), Defaults(), kHeight},
      {"white at full height, many lines (cut off)", Repeat(Flat({1, 1, 1, 1}), kHeight),
       With(Defaults(), {{"Height", 1}, {"Lines", 250}}), kHeight},
      {"few thick lines", Repeat(Ramp(1), kHeight), With(Defaults(), {{"Lines", 10}, {"Line", 1}, {"Height", 0.8f}}), kHeight},
      {"half-covered ramp, thin lines", Repeat(Ramp(0.5f), kHeight), With(Defaults(), {{"Line", 0}, {"Lines", 120}}), kHeight},
      {"height zero", Repeat(Ramp(1), kHeight), With(Defaults(), {{"Height", 0}}), kHeight},
      {"bands, slots narrower than a line's reach", bands(kHeight), With(Defaults(), {{"Lines", 200}, {"Height", 0.2f}}), kHeight},
      {"bands, slots wider than a line's reach", bands(kHeight), With(Defaults(), {{"Lines", 60}, {"Height", 0.2f}}), kHeight},
  };
  for (const Case& c : cases) {
    const Image bounded = DrawSource(quorvelin::EffectSource(), c.input, c.params, c.height);
    const Image full = DrawSource(everyCandidate, c.input, c.params, c.height);
    ExpectImagesNear(bounded, full, 0.0f, c.name);
  }
}

// The picture as the frame's blit shows a smaller render: linear filtering
// at every output pixel centre, clamped at the edges.
Image Upsampled(const Image& small, int width, int height) {
  const auto at = [&](double s, int size) {
    const double t = std::clamp(s, 0.0, size - 1.0);
    const int i = std::min(static_cast<int>(t), size - 2);
    return std::pair{i, t - i};
  };
  Image big{width, height, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const auto [x0, fx] = at((x + 0.5) * small.width / width - 0.5, small.width);
      const auto [y0, fy] = at((y + 0.5) * small.height / height - 0.5, small.height);
      Vec4 out{};
      for (int c = 0; c < 4; ++c) {
        const double bottom = small.At(x0, y0)[c] * (1 - fx) + small.At(x0 + 1, y0)[c] * fx;
        const double top = small.At(x0, y0 + 1)[c] * (1 - fx) + small.At(x0 + 1, y0 + 1)[c] * fx;
        out[c] = static_cast<float>(bottom * (1 - fy) + top * fy);
      }
      big.texels.push_back(out);
    }
  return big;
}

// Black input, 70 lines over 400 output rows, drawn at a reduced render
// scale and scaled up. Measured in output pixels the lines keep their place
// and thickness and only grow soft edges: each column still crosses 70
// separate lines, and the bright share is 70 lines times the width a line
// has at half strength over 400 rows. That width is inner + outer edge,
// 1.4 + 3 x Line pixels, but never less than 1.1 render pixels: at 50 % a
// hairline is drawn 2.2 output pixels wide rather than fading whenever it
// falls between two render rows. Drawn in render pixels instead, a line at
// 50 % is twice as thick and the lines run into each other.
TEST(Quorvelin, ReducedRenderScalesDrawTheSameLinesOnlySofter) {
  struct Case {
    const char* name;
    float scale;
    float line;
    double halfStrengthWidth;  // output pixels
  };
  const Case cases[] = {
      {"Full", 1.0f, 0.4f, 2.6},        {"75 %", 0.75f, 0.4f, 2.6},      {"50 %", 0.5f, 0.4f, 2.6},
      {"75 %, hairlines", 0.75f, 0.0f, 1.4667}, {"50 %, hairlines", 0.5f, 0.0f, 2.2},
  };
  const std::vector<Vec4> black = Repeat(Flat({0, 0, 0, 1}), kHeight);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int width = static_cast<int>(std::lround(kWidth * c.scale));
    const int height = static_cast<int>(std::lround(kHeight * c.scale));
    const Image small =
        DrawSource(quorvelin::EffectSource(), black, With(Defaults(), {{"Line", c.line}}), height, width,
                   {static_cast<float>(kWidth) / static_cast<float>(width),
                    static_cast<float>(kHeight) / static_cast<float>(height)});
    ASSERT_EQ(small.height, height);
    const Image shown = Upsampled(small, kWidth, kHeight);
    long bright = 0;
    for (int x = 0; x < kWidth; ++x) {
      const auto runs = LitRuns(shown, x);
      EXPECT_EQ(runs.size(), 70u) << "column " << x;
      for (const auto& [first, last] : runs) bright += last - first + 1;
    }
    const double share = static_cast<double>(bright) / (kWidth * kHeight);
    EXPECT_NEAR(share / (70 * c.halfStrengthWidth / kHeight), 1.0, 0.2) << "bright share " << share;
  }
}

TEST(Quorvelin, ColourBeyondItsAlphaLiftsNoHigherThanFullBrightness) {
  // Straight brightness 2 (colour twice its alpha) against straight white at
  // the same alpha: with Mix 1 the input's own colour does not show, so the
  // two pictures differ (beyond the rounding of the blend) only if the lines
  // rise differently.
  const Image over = Draw(Flat({1, 1, 1, 0.5f}), Defaults());
  const Image white = Draw(Flat({0.5f, 0.5f, 0.5f, 0.5f}), Defaults());
  ExpectImagesNear(over, white, 1e-6f, "colour twice its alpha");
}

}  // namespace
}  // namespace shadertest
