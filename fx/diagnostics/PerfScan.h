// The process-wide half of the performance log: whether logging is on and in
// which folder. Logging is on when the environment variable FX_PERF exists
// or a marker file "perf_on" sits in one of the KyvFX folders; the folder is
// the first one holding the marker, else (FX_PERF alone) the first folder of
// the list, else empty (the host's working folder).
//
// Scans at most once per 3 s for the whole process, however many instances
// ask; a clock that jumps back more than 10 s forces a new scan. No lock: the
// host makes one plugin call at a time.
#pragma once

#include <string>
#include <vector>

namespace fx {

struct PerfScanResult {
  bool perfOn = false;
  std::string folder;  // ends in a separator, or empty
};

// Re-scans when due at `nowSeconds` (a diagnostics clock reading), then
// answers the latest result.
const PerfScanResult& ScanForPerfLog(double nowSeconds);

// The KyvFX folder list as the scans use it: built on first use, and again
// on any later use while it is empty.
const std::vector<std::string>& PerfLogFolders();

// Forgets the scan result, its timing and the folder list, so the next scan
// starts from the current environment and file system.
void ResetPerfScan();

}  // namespace fx
