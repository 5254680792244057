// Careless host calls: every one answers a failure (or the documented neutral
// answer), changes nothing and never crashes.
#include "tests/plugin/RawPlugin.h"

#include <gtest/gtest.h>

namespace {

// Each test gets its own RawPlugin loaded from KYVI_PLUGIN_PATH. SetUp stops the test unless
// INITIALISE_V2 succeeds, so every bad call below reaches an initialised plugin. TearDown
// deinitialises without checking the answer.
class BadHostCalls : public ::testing::Test {
 protected:
  RawPlugin plugin{KYVI_PLUGIN_PATH};
  void SetUp() override { ASSERT_EQ(plugin.Uint(ffcode::INITIALISE_V2, 0u), FF_SUCCESS); }
  void TearDown() override { plugin.Uint(ffcode::DEINITIALISE, 0u); }
};

TEST_F(BadHostCalls, NullPointersFail) {
  int someInstance = 0;  // never a live instance: the pointer check must come first or not matter
  for (FFUInt32 code : {ffcode::GET_RANGE, ffcode::GET_PARAM_DISPLAY_NAME, ffcode::GET_PARAM_GROUP,
                        ffcode::GET_PARAMETER_ELEMENT_VALUE, ffcode::INSTANTIATE_GL}) {
    EXPECT_EQ(plugin.Uint(code, nullptr), FF_FAIL) << code;
  }
  // This code answers with a pointer, not a status, so its refusal shows as a null PointerValue.
  EXPECT_EQ(plugin.Call(ffcode::GET_PARAMETER_ELEMENT_NAME, nullptr).PointerValue, nullptr);
  for (FFUInt32 code : {ffcode::SET_PARAMETER, ffcode::PROCESS_OPENGL, ffcode::SET_TIME, ffcode::RESIZE,
                        ffcode::SET_BEATINFO, ffcode::SET_HOSTINFO, ffcode::GET_PARAMETER_EVENTS}) {
    EXPECT_EQ(plugin.Uint(code, nullptr, &someInstance), FF_FAIL) << code;
  }
  char buffer[8] = {};
  // The capacity of 8 is valid and only the address is null, so the plugin must check the pointer
  // itself and not just the size.
  GetStringStruct nullAddress{0, nullptr, 8};
  EXPECT_EQ(plugin.Uint(ffcode::GET_PARAM_DISPLAY_NAME, &nullAddress), FF_FAIL);
  (void)buffer;
}

TEST_F(BadHostCalls, UnknownAndRetiredCodesFail) {
  // A spread of small codes, 99, 1000 and the largest FFUInt32, none of which may be answered with
  // anything but FF_FAIL.
  for (FFUInt32 code : {1u, 3u, 11u, 12u, 14u, 24u, 30u, 52u, 99u, 1000u, 0xFFFFFFFFu})
    EXPECT_EQ(plugin.Uint(code, 0u), FF_FAIL) << code;
}

TEST_F(BadHostCalls, IndicesPastTheTableFail) {
  // The indices run from just past the table up to the largest FFUInt32, so an index that would
  // wrap in arithmetic is also covered.
  for (FFUInt32 index : {22u, 23u, 1000u, 0xFFFFFFFFu}) {
    EXPECT_EQ(plugin.Text(ffcode::GET_PARAMETER_NAME, index), nullptr);
    EXPECT_EQ(plugin.Uint(ffcode::GET_PARAMETER_DEFAULT, index), FF_FAIL);
    EXPECT_EQ(plugin.Uint(ffcode::GET_PARAMETER_TYPE, index), FF_FAIL);
    EXPECT_EQ(plugin.Uint(ffcode::GET_NUM_PARAMETER_ELEMENTS, index), FF_FAIL);
    EXPECT_EQ(plugin.Uint(ffcode::GET_PARAMETER_VISIBILITY, index), FF_FAIL);
    // Both bounds start at 7.0, so the check on min shows that a refused query writes nothing into
    // the struct.
    GetRangeStruct range{index, 7.0f, 7.0f};
    EXPECT_EQ(plugin.Uint(ffcode::GET_RANGE, &range), FF_FAIL);
    EXPECT_EQ(range.min, 7.0f);
    char buffer[16] = {};
    // The zeroed buffer and a size of 15 leave room for a terminator, so the empty string checked
    // afterwards proves that nothing was copied.
    GetStringStruct name{index, buffer, 15};
    EXPECT_EQ(plugin.Uint(ffcode::GET_PARAM_DISPLAY_NAME, &name), FF_FAIL);
    EXPECT_STREQ(buffer, "");
  }
  GetParameterElementNameStruct pastLabels{15, 12};  // Material has 12 labels
  EXPECT_EQ(plugin.Call(ffcode::GET_PARAMETER_ELEMENT_NAME, &pastLabels).PointerValue, nullptr);
  EXPECT_EQ(plugin.Uint(ffcode::GET_PARAMETER_ELEMENT_VALUE, &pastLabels), FF_FAIL);
  GetParameterElementNameStruct notAnOption{0, 0};  // Lines is a ranged parameter
  EXPECT_EQ(plugin.Call(ffcode::GET_PARAMETER_ELEMENT_NAME, &notAnOption).PointerValue, nullptr);
}

TEST_F(BadHostCalls, MissingOrUnknownInstancesFail) {
  int stranger = 0;
  const double seconds = 1.0;
  const FFGLViewportStruct viewport{0, 0, 64, 64};
  // Both a null instance and a pointer to a local int that the plugin never handed out must be
  // refused.
  for (void* instance : {static_cast<void*>(nullptr), static_cast<void*>(&stranger)}) {
    EXPECT_EQ(plugin.Uint(ffcode::GET_PARAMETER, 0u, instance), FF_FAIL);
    EXPECT_EQ(plugin.SetParameter(instance, 0, 1.0f), FF_FAIL);
    EXPECT_EQ(plugin.Call(ffcode::GET_PARAMETER_DISPLAY, 0u, instance).PointerValue, nullptr);
    EXPECT_EQ(plugin.Uint(ffcode::SET_TIME, &seconds, instance), FF_FAIL);
    EXPECT_EQ(plugin.Uint(ffcode::RESIZE, &viewport, instance), FF_FAIL);
    EXPECT_EQ(plugin.Uint(ffcode::DEINSTANTIATE_GL, 0u, instance), FF_FAIL);
    EXPECT_EQ(plugin.Uint(ffcode::GET_INPUT_STATUS, 0u, instance), FF_FAIL);
    EXPECT_EQ(plugin.Uint(ffcode::CONNECT, 0u, instance), FF_FAIL);
  }
  // Table queries that take an optional instance refuse a stranger too.
  EXPECT_EQ(plugin.Uint(ffcode::GET_NUM_PARAMETER_ELEMENTS, 15u, &stranger), FF_FAIL);
  EXPECT_EQ(plugin.DisplayName(0, &stranger), "<fail>");
}

TEST_F(BadHostCalls, OtherQueriesGiveNeutralAnswers) {
  EXPECT_EQ(plugin.Call(ffcode::GET_PLUGIN_SHORT_NAME, 0u).PointerValue, nullptr);
  GetThumbnailStruct thumbnail{0, 0, nullptr};
  EXPECT_EQ(plugin.Uint(ffcode::GET_THUMBNAIL, &thumbnail), FF_FAIL);
  // Here the neutral answer is a count of 0, not FF_FAIL.
  EXPECT_EQ(plugin.Uint(ffcode::GET_NUM_ELEMENT_SEPARATORS, 0u), 0u);
  // Only the first byte is '?' and the rest are zero. Copying even the terminator of an empty text
  // would overwrite it, so the check that follows tells copying nothing apart from copying an
  // empty string.
  char group[8] = {'?'};
  GetStringStruct groupRequest{0, group, 7};
  EXPECT_EQ(plugin.Uint(ffcode::GET_PARAM_GROUP, &groupRequest), FF_SUCCESS);
  EXPECT_EQ(group[0], '?');  // the empty group text copies nothing
}

}  // namespace
