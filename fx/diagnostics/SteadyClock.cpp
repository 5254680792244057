/*
 * Sends every diagnostics reading through one replaceable function pointer, by default the steady
 * clock's count converted from nanoseconds to seconds.
 */
#include "fx/diagnostics/SteadyClock.h"

#include <chrono>

namespace fx {
namespace {

double SystemSteadySeconds() {
  using namespace std::chrono;
  const auto nanosecondsNow = duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
  return static_cast<double>(nanosecondsNow) / 1e9;
}

SecondsSource source = &SystemSteadySeconds;

}  // namespace

double DiagnosticsSeconds() { return source(); }

void SetDiagnosticsSecondsSource(SecondsSource replacement) {
  source = replacement ? replacement : &SystemSteadySeconds;
}

}  // namespace fx
