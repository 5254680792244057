// The framework's main() around an effect: inertia displacement of the
// effect's coordinate, the studio-3D gate, the motion reveal and the final
// output guard.
#include "tests/shaders/EffectParams.h"
#include "tests/shaders/LibraryProbe.h"
#include "fx/core/ShaderAssembly.h"

#include <algorithm>
#include <map>

namespace shadertest {
namespace {

using Uniforms = std::map<std::string, float>;

// The values the three field textures are filled with; each texture is a flat 4x4, so every tap
// the wrapper takes of a field reads the same texel, and a default-built Fields leaves all three
// at zero.
struct Fields {
  Vec4 phys{0, 0, 0, 0};
  Vec4 reveal{0, 0, 0, 0};
  Vec4 inertia{0, 0, 0, 0};
};

// One pixel of the main program built around `effect`, drawn over an opaque
// blue-grey input and a flat, fully keyed mask field.
Vec4 DrawEffect(const std::string& effect, const Fields& fields, const Uniforms& uniforms) {
  // Opaque blue-grey input: this is the colour the motion reveal cases expect back where the input
  // shows through.
  const Texture input(4, 4, Vec4{0.2f, 0.4f, 0.6f, 1.0f});
  const Texture maskField(4, 4, Vec4{1, 1, 1, 0.3f});
  const Texture phys(4, 4, fields.phys), reveal(4, 4, fields.reveal), inertia(4, 4, fields.inertia);
  Program program(kQuorvelinParams, fx::AssembleMainProgram(effect, true, true));
  // A program that fails to assemble is recorded as a failure here, and the zero pixel returned
  // below lets each case still report under its own name through ExpectNear.
  EXPECT_TRUE(program.Ready());
  if (!program.Ready()) return {};
  // A 1 x 1 render, so texels.at(0) is the one pixel drawn.
  const Image image = program.Render(
      1, 1,
      {{kInputUnit, input.Id()},
       {kMaskFieldUnit, maskField.Id()},
       {kPhysFieldUnit, phys.Id()},
       {kRevealUnit, reveal.Id()},
       {kInertiaUnit, inertia.Id()}},
      [&](ffgl::ShaderProgram& p) {
        p.Set("fieldTexel", 1.0f / 480, 1.0f / 270);
        p.Set("resolution", 640.0f, 360.0f);
        // The case's uniforms are set after the fixed ones, so a case that names fieldTexel or
        // resolution overrides them.
        for (const auto& [name, value] : uniforms) p.Set(name, value);
      });
  return image.texels.at(0);
}

// Writes how far the framework moved its coordinate, around 0.5.
constexpr const char* kShowDisplacement = "void main() { fragColor = vec4(fxUV - fxUV0 + 0.5, 0.25, 1.0); }";

// One inertia case: the field values and uniforms to draw with, and the x shift the framework
// should apply to the effect's coordinate.
struct InertiaCase {
  const char* name;
  Fields fields;
  Uniforms uniforms;
  float shiftX;  // expected fxUV - fxUV0 along x
};

class Inertia : public testing::TestWithParam<InertiaCase> {};

// The cases expect the third channel of the physics field to push x the other way, scaled by
// Inertia: 0.01 at Inertia 2 gives -0.02, 0.001 falls in the dead zone, 0.1 at Inertia 1.5 stops
// at -0.03, and with fxInertiaPre set, the first channel of the inertia field (0.008) is used
// instead.
TEST_P(Inertia, MovesTheEffectCoordinateAgainstTheDisplacement) {
  const InertiaCase& c = GetParam();
  // kShowDisplacement writes the shift plus 0.5 into red, so -0.01 reads as 0.49; green stays 0.5
  // because no case moves y.
  ExpectNear(DrawEffect(kShowDisplacement, c.fields, c.uniforms), {0.5f + c.shiftX, 0.5f, 0.25f, 1.0f}, 2e-6f,
             c.name);
}

// A uniform displacement field: every one of the nine taps reads the same.
INSTANTIATE_TEST_SUITE_P(
    Wrapper, Inertia,
    testing::Values(InertiaCase{"still", {}, {{"Inertia", 1}}, 0.0f},
                    InertiaCase{"moving", {{0, 0, 0.01f, 0}}, {{"Inertia", 1}}, -0.01f},
                    InertiaCase{"scaledByInertia", {{0, 0, 0.01f, 0}}, {{"Inertia", 2}}, -0.02f},
                    InertiaCase{"inertiaOff", {{0, 0, 0.01f, 0}}, {{"Inertia", 0}}, 0.0f},
                    InertiaCase{"deadZone", {{0, 0, 0.001f, 0}}, {{"Inertia", 2}}, 0.0f},
                    InertiaCase{"capped", {{0, 0, 0.1f, 0}}, {{"Inertia", 1.5f}}, -0.03f},
                    // Big outputs: the low-passed field is read instead.
                    InertiaCase{"lowPassedField",
                                {{0, 0, 0.1f, 0}, {0, 0, 0, 0}, {0.008f, 0, 0, 1}},
                                {{"Inertia", 1}, {"fxInertiaPre", 1}},
                                -0.008f}),
    [](const testing::TestParamInfo<InertiaCase>& test) { return std::string(test.param.name); });

// A constant red effect, so any pixel that is not red is the input shown by the reveal.
constexpr const char* kRed = "void main() { fragColor = vec4(1.0, 0.0, 0.0, 1.0); }";

TEST(Wrapper, MotionRevealShowsTheInputWhereNothingMoves) {
  const Vec4 input{0.2f, 0.4f, 0.6f, 1.0f}, red{1, 0, 0, 1};
  const Vec4 half{0.6f, 0.2f, 0.3f, 1.0f};
  struct Case {
    const char* name;
    float mode, motion, revealed;
    Vec4 expected;
  };
  // halfReveal mixes red and the input equally: ((1 + 0.2) / 2, (0 + 0.4) / 2, (0 + 0.6) / 2) =
  // (0.6, 0.2, 0.3). The remaining cases keep the effect's red: Motion_Mode 0, a reveal field that
  // reads 1, or a Motion of 0.001.
  const Case cases[] = {{"noMotionMode", 0, 1, 0, red},     {"still", 1, 1, 0, input},
                        {"moving", 1, 1, 1, red},           {"halfReveal", 1, 0.5f, 0, half},
                        {"revealOff", 1, 0.001f, 0, red}};
  for (const Case& c : cases) {
    Fields fields;
    // The reveal field's red channel carries how revealed the pixel is; its alpha stays 1.
    fields.reveal = {c.revealed, 0, 0, 1};
    ExpectNear(DrawEffect(kRed, fields, {{"Motion_Mode", c.mode}, {"Motion", c.motion}}), c.expected, 1e-6f, c.name);
  }
}

// A Studio_3D of 0.001 must leave the colour exactly as drawn, while 1 must move the three colour
// channels by more than 0.05 in sum.
TEST(Wrapper, StudioLightingOnlyAboveTheThreshold) {
  const Vec4 flat = DrawEffect("void main() { fragColor = vec4(0.6, 0.3, 0.15, 1.0); }", {}, {{"Studio_3D", 0.001f}});
  ExpectNear(flat, {0.6f, 0.3f, 0.15f, 1.0f}, 1e-6f, "Studio_3D 0.001");
  const Vec4 lit = DrawEffect("void main() { fragColor = vec4(0.6, 0.3, 0.15, 1.0); }", {}, {{"Studio_3D", 1}});
  EXPECT_GT(std::abs(lit[0] - 0.6f) + std::abs(lit[1] - 0.3f) + std::abs(lit[2] - 0.15f), 0.05f);
}

TEST(Wrapper, HostAlwaysGetsValidPremultipliedColour) {
  // Red 2.0 over alpha 0.5 comes back as 0.5, so the host never receives a channel above alpha.
  ExpectNear(DrawEffect("void main() { fragColor = vec4(2.0, 0.5, 0.1, 0.5); }", {}, {}), {0.5f, 0.5f, 0.1f, 0.5f},
             1e-6f, "channel above alpha");
  // testZero is never set, so as a GLSL uniform it reads 0 and 0 / 0 is NaN; the guard must turn
  // this into exact zeros, hence the tolerance of 0.
  ExpectNear(DrawEffect("uniform float testZero;\nvoid main() { fragColor = vec4(testZero / testZero); }", {}, {}),
             {0, 0, 0, 0}, 0.0f, "NaN");
}

}  // namespace
}  // namespace shadertest
