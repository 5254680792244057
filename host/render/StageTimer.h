// Clocks for measuring where a render's time goes.
#pragma once

#include <ctime>

namespace ffglrender {

// CLOCK_MONOTONIC for wall time; CLOCK_THREAD_CPUTIME_ID or
// CLOCK_PROCESS_CPUTIME_ID for CPU time.
inline double ClockSeconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Adds the time of its scope to a total, when there is one: wall time, or
// with CLOCK_THREAD_CPUTIME_ID the CPU time of the calling thread.
class BusyTimer {
 public:
  explicit BusyTimer(double* total, clockid_t clock = CLOCK_MONOTONIC)
      : total_(total), clock_(clock), start_(total ? ClockSeconds(clock) : 0.0) {}
  ~BusyTimer() {
    if (total_) *total_ += ClockSeconds(clock_) - start_;
  }
  BusyTimer(const BusyTimer&) = delete;
  BusyTimer& operator=(const BusyTimer&) = delete;

 private:
  double* total_;
  clockid_t clock_;
  double start_;
};

}  // namespace ffglrender
