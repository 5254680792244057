// The monotonic clock the diagnostics measure with, in seconds. A test may
// put its own source in its place to move time without sleeping.
#pragma once

namespace fx {

using SecondsSource = double (*)();

// Steady (monotonic) time in seconds from an arbitrary start.
double DiagnosticsSeconds();

// Replaces the clock for every later reading in this process; null puts the
// system's steady clock back.
void SetDiagnosticsSecondsSource(SecondsSource source);

}  // namespace fx
