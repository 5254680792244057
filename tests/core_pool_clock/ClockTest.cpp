// The plugin clock in both modes, driven with chosen host and wall times, and
// the bar clock's wrap counting.
#include "fx/core/Clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The clock's wall readings are whole nanoseconds, so one second is 10^9 of them; as an int64_t it
// keeps products such as 1700000000 * kSecond (about 1.7e18) inside range.
constexpr std::int64_t kSecond = 1000000000;

// Each host time drives one Update in the mode that follows host time; time and deltaTime are what
// the clock must report after the last of them.
struct DemoCase {
  const char* name;
  std::vector<double> hostTimes;  // one update each
  float time, deltaTime;          // after the last update
};
// Google Test prints a failing parameter through this overload; printing only the name keeps the
// report short.
void PrintTo(const DemoCase& c, std::ostream* out) { *out << c.name; }

class DemoClockTest : public testing::TestWithParam<DemoCase> {};

// Frame counts every Update, including those whose time is held, so it must equal the number of
// host times fed in.
TEST_P(DemoClockTest, FollowsHostTime) {
  const DemoCase& c = GetParam();
  // The wall reading must not matter in this mode: give it nonsense.
  fx::PluginClock clock(5 * kSecond);
  // Passing true selects the mode that follows host time; the wall reading of minus 123 s lies
  // before the 5 s start and so would show up at once if it were used.
  for (double hostTime : c.hostTimes) clock.Update(hostTime, true, -123 * kSecond);
  EXPECT_FLOAT_EQ(clock.Time(), c.time);
  EXPECT_FLOAT_EQ(clock.DeltaTime(), c.deltaTime);
  EXPECT_EQ(clock.Frame(), static_cast<int>(c.hostTimes.size()));
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Worked readings: 4100.5 wraps to 4.5; a first step of 3 s is capped at 0.25; 10 to 20 also steps
// 0.25; 4095.9 to 4096.1 reads 0.1 and steps zero rather than 0.2; a NaN or an infinity keeps 10
// and steps zero, and a later 10.125 steps 0.125 from the held 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, DemoClockTest,
    testing::Values(
        DemoCase{"WrapsEvery4096Seconds", {4096.0 + 4.5}, 4.5f, 0.25f},
        DemoCase{"FirstFrameStepIsCapped", {3.0}, 3.0f, 0.25f},
        DemoCase{"SmallStepPassesThrough", {10.0, 10.125}, 10.125f, 0.125f},
        DemoCase{"JumpForwardIsCapped", {10.0, 20.0}, 20.0f, 0.25f},
        DemoCase{"GoingBackStepsZero", {20.0, 10.0}, 10.0f, 0.0f},
        DemoCase{"StandingStillStepsZero", {7.0, 7.0}, 7.0f, 0.0f},
        DemoCase{"WrapStepsZero", {4095.9, 4096.1}, static_cast<float>(std::fmod(4096.1, 4096.0)), 0.0f},
        DemoCase{"NaNHoldsTime", {10.0, kNaN}, 10.0f, 0.0f},
        DemoCase{"InfinityHoldsTime", {10.0, kInf, -kInf}, 10.0f, 0.0f},
        DemoCase{"RecoversAfterNaN", {10.0, kNaN, 10.125}, 10.125f, 0.125f}),
    [](const testing::TestParamInfo<DemoCase>& tested) { return std::string(tested.param.name); });

// With false the host time is ignored, and the time is the wall reading minus the start: 90.5e9 ns
// after the start reads 90.5 s.
TEST(PluginClockTest, NormalModeIsTheWallClockAgeOfTheInstance) {
  const std::int64_t start = 1700000000 * kSecond;  // an ordinary wall-clock reading
  fx::PluginClock clock(start);
  EXPECT_EQ(clock.Frame(), 0);

  clock.Update(999.0, false, start + 90 * kSecond + kSecond / 2);  // host time ignored
  EXPECT_FLOAT_EQ(clock.Time(), 90.5f);
  EXPECT_FLOAT_EQ(clock.DeltaTime(), 90.5f);  // the first frame's step is the whole age
  EXPECT_EQ(clock.Frame(), 1);

  clock.Update(999.0, false, start + 91 * kSecond);
  EXPECT_FLOAT_EQ(clock.Time(), 91.0f);
  EXPECT_FLOAT_EQ(clock.DeltaTime(), 0.5f);

  // The computer's clock set back a minute: time follows it, unclamped.
  clock.Update(999.0, false, start + 31 * kSecond);
  EXPECT_FLOAT_EQ(clock.Time(), 31.0f);
  // The step is 31 minus the previous 91, with no clamp.
  EXPECT_FLOAT_EQ(clock.DeltaTime(), -60.0f);
  EXPECT_EQ(clock.Frame(), 3);
}

TEST(PluginClockTest, WallClockIsTheCalendarClockNotASteadyOne) {
  // std::time counts whole seconds of calendar time; the 5 s margin covers truncation and a slow
  // run.
  const std::int64_t calendar = static_cast<std::int64_t>(std::time(nullptr)) * kSecond;
  EXPECT_LT(std::llabs(fx::WallClockNanoseconds() - calendar), 5 * kSecond);
}

// The switch keys on whether the variable exists at all, since an empty value still turns it on.
TEST(PluginClockTest, DemoSwitchFollowsExistenceAndIsReadOnce) {
  // The test program sets FX_DEMO_CLOCK to an empty value before any test.
  EXPECT_TRUE(fx::DemoClockEnabled());
  // Removing the variable after the first query changes nothing, so the setting is read once and
  // kept.
  unsetenv("FX_DEMO_CLOCK");
  EXPECT_TRUE(fx::DemoClockEnabled());
}

// One phase per Update, with the value Update must return after each.
struct BarCase {
  const char* name;
  std::vector<float> phases;
  std::vector<float> beatClock;  // after each update
};
void PrintTo(const BarCase& c, std::ostream* out) { *out << c.name; }

class BarClockTest : public testing::TestWithParam<BarCase> {};

// The sizes must match, or indexing beatClock could run past its end.
TEST_P(BarClockTest, CountsWrappedBars) {
  const BarCase& c = GetParam();
  fx::BarClock clock;
  ASSERT_EQ(c.phases.size(), c.beatClock.size());
  for (std::size_t i = 0; i < c.phases.size(); ++i)
    EXPECT_FLOAT_EQ(clock.Update(c.phases[i]), c.beatClock[i]) << "update " << i;
}

constexpr float kFloatNaN = std::numeric_limits<float>::quiet_NaN();

// A drop of more than half a bar counts a wrap: 0.95 to 0.02 drops 0.93 and returns 1.02. 0.9 to
// 0.5 drops 0.4 and exactly 0.5 is not more than half, so neither counts. A NaN returns the
// previous 0.9 and is skipped when the next phase is compared, so 0.9 to 0.1 still counts a wrap.
INSTANTIATE_TEST_SUITE_P(
    Cases, BarClockTest,
    testing::Values(
        BarCase{"NoBeatInformation", {0.0f, 0.0f}, {0.0f, 0.0f}},
        BarCase{"WrapCountsABar", {0.9f, 0.95f, 0.02f}, {0.9f, 0.95f, 1.02f}},
        BarCase{"HalfBarDropIsNoWrap", {0.9f, 0.5f}, {0.9f, 0.5f}},
        BarCase{"ExactlyHalfABarIsNoWrap", {0.75f, 0.25f}, {0.75f, 0.25f}},
        BarCase{"RewindMidBarCountsABar", {0.9f, 0.1f}, {0.9f, 1.1f}},
        BarCase{"SeveralBars", {0.8f, 0.1f, 0.7f, 0.05f, 0.6f}, {0.8f, 1.1f, 1.7f, 2.05f, 2.6f}},
        BarCase{"NaNPhaseIsIgnored", {0.9f, kFloatNaN, 0.1f}, {0.9f, 0.9f, 1.1f}}),
    [](const testing::TestParamInfo<BarCase>& tested) { return std::string(tested.param.name); });

// Peek adds the phase to the counter as it stands without counting a wrap, so before Update(0.02)
// it gives 0.02, and after that Update the counter of 1 gives 1.5 for 0.5.
TEST(BarClockPeekTest, SeesThePreviousCounterOnTheWrappingFrame) {
  fx::BarClock clock;
  clock.Update(0.95f);
  EXPECT_FLOAT_EQ(clock.Peek(0.02f), 0.02f);  // passes earlier in the frame
  EXPECT_FLOAT_EQ(clock.Peek(0.02f), 0.02f);  // peeking counts nothing
  EXPECT_FLOAT_EQ(clock.Update(0.02f), 1.02f);
  EXPECT_FLOAT_EQ(clock.Peek(0.5f), 1.5f);
}

}  // namespace
