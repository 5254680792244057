// Shared by the memory tests: the host fixture, memory probes loaded with
// their captures readable, and the value a half-float texture stores.
#pragma once

#include "tests/support/HostFixture.h"
#include "tests/memory/MemoryProbeAccess.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace memorytest {

using ffglhost::Image;
using ffglhost::Rgba8;

// The built probes: which memory services each switches on.
extern const char* const kProbeNone;    // none
extern const char* const kProbeTrail;   // state, one pass per frame
extern const char* const kProbeTrail3;  // state, three passes per frame
extern const char* const kProbeEcho1;   // one echo frame, interval 0.1 s
extern const char* const kProbeEcho3;   // three echo frames, a "Delay" parameter
extern const char* const kProbePre;     // pre-pass at scale 0.5
extern const char* const kProbeAll;     // state, two echo frames, pre-pass fixed at 7 x 5
extern const char* const kProbeColumns;  // pre-pass as a column table 5 rows high
extern const char* const kProbeBroken;  // state whose variant does not build

using MemoryHostTest = kyvitest::HostTest;

// A probe library, one instance of it, and its captures. The wrapper's own
// displacement is switched off (Inertia 0) so moving pictures reach the main
// program unmoved.
struct ProbeSession {
  ProbeSession(ffglhost::Host& host, const std::string& path, int width, int height);
  ffglhost::PluginLibrary library;
  ffglhost::PluginInstance instance;
  MemoryProbeAccess access;
};

// The value a half-float texture stores for x, rounded to nearest.
float AsHalf(float x);
// Drivers may round to nearest or towards zero when they store half floats:
// a stored x is within one step of the half-float grid around x.
float HalfStep(float x);

}  // namespace memorytest
