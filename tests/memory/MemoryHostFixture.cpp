/*
 * Defines the probe library paths from build-time macros and the session that loads one probe,
 * makes an instance and opens its readback, then zeroes "Inertia". It also models half-float
 * storage: HalfStep gives the grid spacing around a value, and AsHalf rounds onto that grid.
 */
#include "tests/memory/MemoryHostFixture.h"

#include <algorithm>
#include <cmath>

namespace memorytest {

const char* const kProbeNone = KYVI_MEMORY_PROBE_NONE;
const char* const kProbeTrail = KYVI_MEMORY_PROBE_TRAIL;
const char* const kProbeTrail3 = KYVI_MEMORY_PROBE_TRAIL3;
const char* const kProbeEcho1 = KYVI_MEMORY_PROBE_ECHO1;
const char* const kProbeEcho3 = KYVI_MEMORY_PROBE_ECHO3;
const char* const kProbePre = KYVI_MEMORY_PROBE_PRE;
const char* const kProbeAll = KYVI_MEMORY_PROBE_ALL;
const char* const kProbeBroken = KYVI_MEMORY_PROBE_BROKEN;
const char* const kProbeColumns = KYVI_MEMORY_PROBE_COLUMNS;

ProbeSession::ProbeSession(ffglhost::Host& host, const std::string& path, int width, int height)
    : library(path), instance(library, host, width, height), access(path) {
  instance.SetParameter("Inertia", 0.0f);
}

// frexp gives x = m * 2^e with m in [0.5, 1), so eleven significant bits are 2^(e - 11) apart; for
// 31.25, e = 5 and the step is 2^-6.
float HalfStep(float x) {
  int exponent = 0;
  std::frexp(x, &exponent);
  // Eleven significant bits; below the smallest normal the spacing stays 2^-24.
  return std::ldexp(1.0f, std::max(exponent, -13) - 11);
}

float AsHalf(float x) {
  if (x == 0.0f || !std::isfinite(x)) return x;
  const float step = HalfStep(x);
  // Zero and non-finite values pass unchanged; for 65000, the step is 2^5 and 2031.25 steps round
  // to 64992.
  return std::nearbyint(x / step) * step;
}

}  // namespace memorytest
