// Parameter values as consumers read them: option values that could index
// outside the labels read as the first label; refused values change nothing.
#include "ffgl/Params.h"
#include "fx/core/CommonParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using ffglqs::ParamOption;
using ffglqs::ParamRange;

TEST(ParamOption, ReadsOnlyIndicesInsideItsLabels) {
  // Twelve labels give valid indices 0 to 11.
  auto material = ParamOption::Create("Material", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "Digital"});
  struct Case {
    float stored;
    unsigned index;
  } cases[] = {{11.0f, 11},  {12.0f, 0},  {11.6f, 0},   {10.6f, 11}, {-0.4f, 0}, {-1.0f, 0},
               {0.49f, 0},   {0.5f, 1},   {1e30f, 0},   {std::numeric_limits<float>::infinity(), 0}};
  for (const Case& c : cases) {
    if (std::isfinite(c.stored)) {
      ASSERT_TRUE(material->SetValue(c.stored));
    }
    EXPECT_EQ(material->GetIndex(), c.index) << c.stored;
    // GetValue gives back the index read, not the float that was stored.
    EXPECT_EQ(material->GetValue(), static_cast<float>(c.index)) << c.stored;
  }
  // The last state is index 0, so the display text is the first label.
  EXPECT_EQ(material->GetDisplayText(), "a");
}

TEST(ParamOption, DefaultOutsideTheLabelsFallsBackToTheFirst) {
  // A default of 5 is past the two labels and reads as 0. Asking for element 2 gives nullptr.
  auto option = ParamOption::Create("X", {"one", "two"}, 5);
  EXPECT_EQ(option->GetDefault(), 0.0f);
  EXPECT_EQ(option->GetElementName(2), nullptr);
}

TEST(Param, RefusedValuesKeepThePreviousOne) {
  auto lines = ParamRange::Create("Lines", 70.0f, {10.0f, 250.0f});
  ASSERT_TRUE(lines->SetValue(120.0f));
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()}) {
    // Each of NaN, +inf and −inf is refused, and 120 stays in place.
    EXPECT_FALSE(lines->SetValue(bad));
    EXPECT_EQ(lines->GetValue(), 120.0f);
  }
  auto scope = ParamOption::Create("Scope", {"Full Frame", "Person"});
  ASSERT_TRUE(scope->SetValue(1.0f));
  EXPECT_FALSE(scope->SetValue(std::numeric_limits<float>::quiet_NaN()));
  EXPECT_EQ(scope->GetIndex(), 1u);
}

TEST(ParamRange, FiniteValuesOutsideTheRangeAreStoredClamped) {
  auto lines = ParamRange::Create("Lines", 70.0f, {10.0f, 250.0f});
  struct Case {
    float sent, stored;
  } cases[] = {{120.0f, 120.0f}, {10.0f, 10.0f},  {250.0f, 250.0f}, {5.0f, 10.0f},
               {-1e30f, 10.0f},  {251.0f, 250.0f}, {3.4e38f, 250.0f}, {0.0f, 10.0f}};
  for (const Case& c : cases) {
    EXPECT_TRUE(lines->SetValue(c.sent)) << c.sent;
    EXPECT_EQ(lines->GetValue(), c.stored) << c.sent;
  }
  EXPECT_EQ(lines->GetDisplayText(), "10");
}

TEST(CommonParams, MaskPresetsChooseScopeAndSourceDefaults) {
  struct Case {
    int preset;
    unsigned scope, source;
  } cases[] = {{0, 1, 0}, {1, 1, 1}, {2, 0, 0}, {7, 1, 0}, {-1, 1, 0}};
  for (const Case& c : cases) {
    const fx::ParamList params = fx::MakeCommonParams(true, true, c.preset);
    EXPECT_EQ(params[params.size() - 4]->GetName(), "Scope");
    EXPECT_EQ(params[params.size() - 4]->GetDefault(), static_cast<float>(c.scope)) << c.preset;
    EXPECT_EQ(params[params.size() - 3]->GetDefault(), static_cast<float>(c.source)) << c.preset;
  }
}

TEST(CommonParams, MotionAndStudioSwitchesDecideWhatIsAdded) {
  // Turning motion off removes 4 parameters (15 → 11). Turning studio off removes 1 (15 → 14), and
  // Debris then sits at index 4.
  EXPECT_EQ(fx::MakeCommonParams(true, true, 2).size(), 15u);
  EXPECT_EQ(fx::MakeCommonParams(false, true, 2).size(), 11u);
  const fx::ParamList flat = fx::MakeCommonParams(true, false, 2);
  ASSERT_EQ(flat.size(), 14u);
  EXPECT_EQ(flat[4]->GetName(), "Debris");  // everything after Studio_3D moves up one
}

// One table gives the host's parameters and the frame's values: what the
// instance has is read, everything else keeps the table default.
TEST(CommonParams, TheFrameReadsEachParameterTheInstanceHasAndDefaultsTheRest) {
  fx::ParamList params = fx::MakeCommonParams(false, false, 0);
  // Delay is added by hand. ReadFrameParams finds it by name and reads its default of 0.3.
  params.push_back(ParamRange::Create("Delay", 0.3f, {0.0f, 2.0f}));
  auto set = [&](const char* name, float value) {
    for (const auto& param : params) {
      if (param->GetName() == name) {
        ASSERT_TRUE(param->SetValue(value)) << name;
      }
    }
  };
  set("Collide", 0.25f);
  set("Ground", 0.0f);
  set("Material", 10.0f);
  set("Luma_Key", 0.5f);
  const fx::FrameParams values = fx::ReadFrameParams(fx::FindFrameworkParams(params));
  EXPECT_FLOAT_EQ(values.collide, 0.25f);
  EXPECT_FLOAT_EQ(values.ground, 0.0f);
  EXPECT_FLOAT_EQ(values.material, 10.0f);
  EXPECT_FLOAT_EQ(values.lumaKey, 0.5f);
  EXPECT_FLOAT_EQ(values.delay, 0.3f);
  EXPECT_FLOAT_EQ(values.debris, 0.35f);  // the host's default, unchanged
  // Without framework motion its parameters keep their defaults.
  EXPECT_FLOAT_EQ(values.motionSens, 0.6f);
  EXPECT_FLOAT_EQ(values.motionDecay, 0.92f);

  // With no parameters, delay reads as NaN, while inertia and edgeSmooth have numeric defaults.
  const fx::FrameParams none = fx::ReadFrameParams({});
  EXPECT_TRUE(std::isnan(none.delay));
  EXPECT_FLOAT_EQ(none.inertia, 1.0f);
  EXPECT_FLOAT_EQ(none.edgeSmooth, 0.8f);
}

TEST(CommonParams, OnlyAnExactMotionSensTurnsFrameworkMotionOff) {
  auto named = [](const char* name) { return fx::ParamList{ParamRange::Create(name, 0.0f, {0.0f, 1.0f})}; };
  // The name must match exactly: a lower-case spelling or a longer name still leaves framework
  // motion on, and so does an empty list.
  EXPECT_FALSE(fx::WantsFrameworkMotion(named("Motion_Sens")));
  EXPECT_TRUE(fx::WantsFrameworkMotion(named("motion_sens")));
  EXPECT_TRUE(fx::WantsFrameworkMotion(named("Motion_Sensitivity")));
  EXPECT_TRUE(fx::WantsFrameworkMotion({}));
}

TEST(CommonParams, AutoMaterialAndDisplayNames) {
  EXPECT_EQ(fx::ClampAutoMaterial(-3), 0);
  // Material indices are clamped into 0..9, matching the 10 material rows.
  EXPECT_EQ(fx::ClampAutoMaterial(12), 9);  // ten materials
  EXPECT_EQ(fx::kMaterialRows, 10);
  EXPECT_EQ(fx::ClampAutoMaterial(6), 6);
  EXPECT_EQ(fx::DisplayNameFor("Render_Scale"), "Render Scale");
  EXPECT_EQ(fx::DisplayNameFor("Lines"), "Lines");
  // Each underscore becomes one space, including doubled and trailing ones.
  EXPECT_EQ(fx::DisplayNameFor("a__b_"), "a  b ");
}

}  // namespace
