// The time base an instance's shaders see: the plugin clock (time, deltaTime,
// frame) and the bar clock (whole host bars counted plus the bar phase).
// Plain classes fed with the readings they need, so every path can be driven
// with chosen times.
#pragma once

#include <cstdint>

namespace fx {

// The computer's wall clock in nanoseconds since the Unix epoch. Wall time,
// not a steady clock: the plugin clock is the wall-clock age of an instance,
// so setting the computer's clock moves it too.
std::int64_t WallClockNanoseconds();

// Whether the plugin clock follows the host's time instead of the wall clock:
// true when FX_DEMO_CLOCK exists, whatever its value. Read on the first call
// and never again in the process.
bool DemoClockEnabled();

class PluginClock {
 public:
  explicit PluginClock(std::int64_t startNanoseconds) : start_(startNanoseconds) {}

  // Once per host frame, before anything is drawn. The host time is only used
  // when demoClock is on; the wall reading only when it is off.
  void Update(double hostTimeSeconds, bool demoClock, std::int64_t nowNanoseconds);

  float Time() const { return time_; }
  float DeltaTime() const { return deltaTime_; }
  int Frame() const { return frame_; }

 private:
  void FollowWallClock(std::int64_t nowNanoseconds);
  void FollowHostTime(double hostTimeSeconds);

  std::int64_t start_;
  float time_ = 0.0f;
  float deltaTime_ = 0.0f;
  float previousTime_ = 0.0f;
  int frame_ = 0;
};

// Host bars elapsed, fractional: a counter of phase wraps plus the phase.
class BarClock {
 public:
  // Counts a bar when the phase falls by more than half a bar since the last
  // update (the host's phase wrapped, or it rewound mid-bar), then returns
  // counter + phase.
  float Update(float phase);
  // counter + phase without counting: what passes that run before the frame's
  // update see.
  float Peek(float phase) const;

 private:
  float bars_ = 0.0f;
  float lastPhase_ = 0.0f;
};

}  // namespace fx
