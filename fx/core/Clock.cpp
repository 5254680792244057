#include "fx/core/Clock.h"

#include "platform/Platform.h"

#include <chrono>
#include <cmath>

namespace fx {
namespace {

// The demo clock repeats every 4096 s of host time, so single-precision time
// keeps millisecond resolution however long the host runs.
constexpr double kDemoPeriodSeconds = 4096.0;
// A host jump (seek, pause and resume) reads as at most a quarter second of
// motion in the demo clock.
constexpr float kLongestDemoStep = 0.25f;

}  // namespace

std::int64_t WallClockNanoseconds() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
}

bool DemoClockEnabled() {
  static const bool enabled = platform::Environment("FX_DEMO_CLOCK").has_value();
  return enabled;
}

void PluginClock::Update(double hostTimeSeconds, bool demoClock, std::int64_t nowNanoseconds) {
  // Counted in unsigned arithmetic so a process running for years wraps
  // instead of overflowing a signed integer.
  frame_ = static_cast<int>(static_cast<unsigned>(frame_) + 1u);
  if (demoClock)
    FollowHostTime(hostTimeSeconds);
  else
    FollowWallClock(nowNanoseconds);
}

void PluginClock::FollowWallClock(std::int64_t nowNanoseconds) {
  const double elapsed = static_cast<double>(nowNanoseconds - start_) / 1000000.0 / 1000.0;
  const float t = static_cast<float>(elapsed);
  deltaTime_ = t - previousTime_;  // negative when the computer's clock is set back
  previousTime_ = t;
  time_ = t;
}

void PluginClock::FollowHostTime(double hostTimeSeconds) {
  // A host time that is not a number would stick in the clock for good;
  // it counts as time standing still.
  const float t = std::isfinite(hostTimeSeconds)
                      ? static_cast<float>(std::fmod(hostTimeSeconds, kDemoPeriodSeconds))
                      : previousTime_;
  const float step = t - previousTime_;
  deltaTime_ = step > kLongestDemoStep ? kLongestDemoStep : (step > 0.0f ? step : 0.0f);
  previousTime_ = t;
  time_ = t;
}

float BarClock::Update(float phase) {
  // A phase that is not a number would stop wraps from ever being seen
  // again; it is ignored and the last good phase stands.
  if (!std::isfinite(phase)) return Peek(phase);
  if (phase < lastPhase_ - 0.5f) bars_ += 1.0f;
  lastPhase_ = phase;
  return bars_ + phase;
}

float BarClock::Peek(float phase) const {
  return bars_ + (std::isfinite(phase) ? phase : lastPhase_);
}

}  // namespace fx
