// Instances of the Kyvi Quorvelin library made and driven through raw
// plugMain calls, as a host makes them, on a headless OpenGL context.
#include "host/GLContext.h"
#include "tests/plugin/RawPlugin.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <limits>

namespace {

class QuorvelinInstances : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { context_ = new ffglhost::GLContext(); }
  static void TearDownTestSuite() {
    delete context_;
    context_ = nullptr;
  }
  void SetUp() override {
    context_->MakeCurrent();
    plugin_ = std::make_unique<RawPlugin>(kyvitest::QuorvelinPath());
    ASSERT_EQ(plugin_->Uint(ffcode::INITIALISE_V2, 0u), FF_SUCCESS);
  }
  void TearDown() override { plugin_->Uint(ffcode::DEINITIALISE, 0u); }

  void* Instantiate(FFUInt32 width = 64, FFUInt32 height = 36) const {
    const FFGLViewportStruct viewport{0, 0, width, height};
    return plugin_->Call(ffcode::INSTANTIATE_GL, &viewport).PointerValue;
  }
  float Value(void* instance, FFUInt32 index) const { return plugin_->Float(ffcode::GET_PARAMETER, index, instance); }

  static ffglhost::GLContext* context_;
  std::unique_ptr<RawPlugin> plugin_;
};
ffglhost::GLContext* QuorvelinInstances::context_ = nullptr;

TEST_F(QuorvelinInstances, TwoInstancesKeepTheirOwnValues) {
  void* first = Instantiate();
  void* second = Instantiate();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(first, second);
  EXPECT_EQ(Value(first, 0), 70.0f);  // defaults come from the prototype
  ASSERT_EQ(plugin_->SetParameter(first, 0, 120.0f), FF_SUCCESS);
  EXPECT_EQ(Value(first, 0), 120.0f);
  EXPECT_EQ(Value(second, 0), 70.0f);
  EXPECT_EQ(plugin_->Uint(ffcode::DEINSTANTIATE_GL, 0u, first), FF_SUCCESS);
  // A deleted instance is unknown from then on; the other one carries on.
  EXPECT_EQ(plugin_->Uint(ffcode::GET_PARAMETER, 0u, first), FF_FAIL);
  EXPECT_EQ(plugin_->Uint(ffcode::DEINSTANTIATE_GL, 0u, first), FF_FAIL);
  EXPECT_EQ(Value(second, 0), 70.0f);
  EXPECT_EQ(plugin_->Uint(ffcode::DEINSTANTIATE_GL, 0u, second), FF_SUCCESS);
}

TEST_F(QuorvelinInstances, RefusedValuesLeaveThePreviousInPlace) {
  void* instance = Instantiate();
  ASSERT_NE(instance, nullptr);
  ASSERT_EQ(plugin_->SetParameter(instance, 1, 0.25f), FF_SUCCESS);
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    EXPECT_EQ(plugin_->SetParameter(instance, 1, bad), FF_FAIL);
  EXPECT_EQ(plugin_->SetParameter(instance, 22, 1.0f), FF_FAIL);
  EXPECT_EQ(Value(instance, 1), 0.25f);
  // An option past its labels is stored but reads as the first label.
  ASSERT_EQ(plugin_->SetParameter(instance, 15, 11.0f), FF_SUCCESS);
  EXPECT_EQ(Value(instance, 15), 11.0f);  // "Digital"
  ASSERT_EQ(plugin_->SetParameter(instance, 15, 12.0f), FF_SUCCESS);
  EXPECT_EQ(Value(instance, 15), 0.0f);
  plugin_->Uint(ffcode::DEINSTANTIATE_GL, 0u, instance);
}

// A host (or a saved set) may send any finite number; shaders and the host's
// display must only ever see values inside the declared range.
TEST_F(QuorvelinInstances, OutOfRangeValuesAreClampedToTheDeclaredRange) {
  void* instance = Instantiate();
  ASSERT_NE(instance, nullptr);
  struct Case {
    FFUInt32 index;  // Lines 10..250, Edge_Smooth 0..1, Inertia 0..2
    float sent, readBack;
  } cases[] = {{0, 5.0f, 10.0f}, {0, 1e9f, 250.0f}, {16, 215.0f, 1.0f}, {16, -0.5f, 0.0f}, {17, 2.5f, 2.0f}};
  for (const Case& c : cases) {
    EXPECT_EQ(plugin_->SetParameter(instance, c.index, c.sent), FF_SUCCESS) << c.index << " " << c.sent;
    EXPECT_EQ(Value(instance, c.index), c.readBack) << c.index << " " << c.sent;
  }
  EXPECT_STREQ(plugin_->Text(ffcode::GET_PARAMETER_DISPLAY, 17, instance), "2");
  plugin_->Uint(ffcode::DEINSTANTIATE_GL, 0u, instance);
}

TEST_F(QuorvelinInstances, DisplayTextIsShortAndTerminated) {
  void* instance = Instantiate();
  ASSERT_NE(instance, nullptr);
  ASSERT_EQ(plugin_->SetParameter(instance, 19, 0.0f), FF_SUCCESS);  // "Alpha (KyvAlpha)": 16 characters
  const char* text = plugin_->Text(ffcode::GET_PARAMETER_DISPLAY, 19, instance);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "Alpha (KyvAlpha");
  EXPECT_STREQ(plugin_->Text(ffcode::GET_PARAMETER_DISPLAY, 0, instance), "70");
  EXPECT_EQ(plugin_->Text(ffcode::GET_PARAMETER_DISPLAY, 22, instance), nullptr);
  plugin_->Uint(ffcode::DEINSTANTIATE_GL, 0u, instance);
}

TEST_F(QuorvelinInstances, ResizeTimeAndBeatAreTakenAndCheckedOnTheInstance) {
  void* instance = Instantiate();
  ASSERT_NE(instance, nullptr);
  const FFGLViewportStruct viewport{0, 0, 128, 72};
  EXPECT_EQ(plugin_->Uint(ffcode::RESIZE, &viewport, instance), FF_SUCCESS);
  // A size with no pixels is refused.
  for (const FFGLViewportStruct empty : {FFGLViewportStruct{0, 0, 0, 72}, FFGLViewportStruct{0, 0, 128, 0}})
    EXPECT_EQ(plugin_->Uint(ffcode::RESIZE, &empty, instance), FF_FAIL) << empty.width << "x" << empty.height;
  const double seconds = 12.5, notANumber = std::nan("");
  EXPECT_EQ(plugin_->Uint(ffcode::SET_TIME, &seconds, instance), FF_SUCCESS);
  EXPECT_EQ(plugin_->Uint(ffcode::SET_TIME, &notANumber, instance), FF_FAIL);
  const SetBeatinfoStruct beat{128.0f, 0.5f}, badBeat{std::numeric_limits<float>::infinity(), 0.5f};
  EXPECT_EQ(plugin_->Uint(ffcode::SET_BEATINFO, &beat, instance), FF_SUCCESS);
  EXPECT_EQ(plugin_->Uint(ffcode::SET_BEATINFO, &badBeat, instance), FF_FAIL);
  EXPECT_EQ(plugin_->Uint(ffcode::GET_INPUT_STATUS, 0u, instance), 1u);
  EXPECT_EQ(plugin_->Uint(ffcode::GET_INPUT_STATUS, 1u, instance), FF_FAIL);
  EXPECT_EQ(plugin_->Uint(ffcode::ENABLE_PLUGIN_CAP, ffcap::SET_TIME, instance), FF_SUCCESS);
  EXPECT_EQ(plugin_->Uint(ffcode::ENABLE_PLUGIN_CAP, ffcap::TOP_LEFT_TEXTURE_ORIENTATION, instance), FF_FAIL);
  plugin_->Uint(ffcode::DEINSTANTIATE_GL, 0u, instance);
}

// The GL loader is initialised once per process and a failure is final, so
// this runs in a child process of its own: the first instantiation happens
// with no GL context current, and even a real context later cannot help.
TEST(GLLoader, AFailureIsRememberedForTheProcess) {
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    int code = 0;
    {
      RawPlugin plugin(kyvitest::QuorvelinPath());
      const FFGLViewportStruct viewport{0, 0, 32, 32};
      if (plugin.Uint(ffcode::INSTANTIATE_GL, &viewport) != FF_FAIL) code = 1;
      ffglhost::GLContext context;
      if (plugin.Uint(ffcode::INSTANTIATE_GL, &viewport) != FF_FAIL) code = 2;
    }
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: made an instance without GL, 2: tried the loader again";
}

}  // namespace
