/*
 * Keeps one scan result for the whole process in function-local state and re-scans the environment
 * and the marker files only when due. Each folder's marker path is built once, together with the
 * folder list.
 */
#include "fx/diagnostics/PerfScan.h"

#include "platform/Platform.h"

namespace fx {
namespace {

constexpr double kScanInterval = 3.0;
constexpr double kLongestWaitAhead = 10.0;

struct Folder {
  std::string path;    // ends in a separator
  std::string marker;  // path + "perf_on", made once so scans allocate nothing
};

struct ScanState {
  PerfScanResult result;
  double nextScan = 0.0;
  std::vector<Folder> folders;
  std::vector<std::string> paths;
};

ScanState& State() {
  static ScanState state;
  return state;
}

void EnsureFolders(ScanState& state) {
  if (!state.folders.empty()) return;
  state.paths = platform::KyvFXFolders();
  for (const std::string& path : state.paths) state.folders.push_back({path, path + "perf_on"});
}

}  // namespace

const PerfScanResult& ScanForPerfLog(double now) {
  ScanState& state = State();
  // Answers the cached result unless a scan is due. A next scan more than 10 s ahead means the
  // clock went back: nextScan 100 at now 85 gives 15, so it re-scans.
  if (now < state.nextScan && state.nextScan - now <= kLongestWaitAhead) return state.result;
  state.nextScan = now + kScanInterval;
  EnsureFolders(state);
  state.result.perfOn = platform::Environment("FX_PERF").has_value();
  bool marked = false;
  for (const Folder& folder : state.folders) {
    if (!platform::PathExists(folder.marker)) continue;
    state.result.perfOn = true;
    state.result.folder = folder.path;
    marked = true;
    break;
  }
  // With FX_PERF alone the first folder is used; with logging off the folder is cleared.
  if (!marked) {
    if (state.result.perfOn && !state.folders.empty())
      state.result.folder = state.folders.front().path;
    else
      state.result.folder.clear();
  }
  return state.result;
}

const std::vector<std::string>& PerfLogFolders() {
  ScanState& state = State();
  EnsureFolders(state);
  return state.paths;
}

void ResetPerfScan() { State() = ScanState{}; }

}  // namespace fx
