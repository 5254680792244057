/*
 * Measures one instance's frames for the performance log. FrameStart re-checks the process-wide
 * scan every 3 s, notes the CPU start and stamps a GPU begin into a ring of four timestamp-query
 * pairs. FrameEnd stamps the matching end, adds the CPU time and, once the window is due, appends
 * its line and starts another. Finished GPU pairs are read on later frames only once available, so
 * no frame waits. Queries are made on the first logged frame and made again after ReleaseGL.
 */
#include "fx/diagnostics/PerfLog.h"

#include "fx/diagnostics/PerfScan.h"
#include "fx/diagnostics/SteadyClock.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace fx {
namespace {

// Seconds between perf checks and between log lines, then the name column's width and the line
// buffer's size with its terminator included.
constexpr double kCheckInterval = 3.0;
constexpr double kLogInterval = 5.0;
constexpr std::size_t kLongestName = 16;
constexpr std::size_t kLongestLine = 512;

// Into a buffer, so writing a line allocates nothing; answers its length.
std::size_t FormatPerfLine(char (&line)[kLongestLine], const char* when, const std::string& name, int width,
                           int height, float renderScale, double elapsedSeconds, const PerfWindow& window) {
  // Frames per second over the window: 300 frames in 5.01 s gives 59.9, and the caller floors the
  // elapsed time at 1 ms. A window without GPU results shows -1 as its mean. The CPU mean of an
  // empty window is 0 rather than a division by zero.
  const double fps = static_cast<double>(window.cpuCount) / elapsedSeconds;
  const double gpuMean = window.gpuCount > 0 ? window.gpuSum / window.gpuCount : -1.0;
  const double cpuMean = window.cpuSum / std::max(window.cpuCount, 1);
  const int length = std::snprintf(
      line, kLongestLine,
      "%s  %-16.16s  %5dx%-5d scale %3.0f%%  %5.1f fps  gpu %6.2f ms (max %6.2f)  cpu %5.2f ms (max %5.2f)\n",
      when, name.c_str(), width, height, static_cast<double>(renderScale) * 100.0, fps, gpuMean, window.gpuMax,
      cpuMean, window.cpuMax);
  // snprintf answers the length it wanted, so a longer line is clamped to the 511 characters the
  // buffer really holds, and an encoding error writes nothing.
  if (length < 0) return 0;
  return std::min<std::size_t>(static_cast<std::size_t>(length), kLongestLine - 1);
}

}  // namespace

PerfLog::PerfLog(std::string_view pluginName) : name_(pluginName.substr(0, kLongestName)) {}

PerfLog::~PerfLog() { ReleaseGL(); }

void PerfLog::StartWindow(double now) {
  nextLog_ = now + kLogInterval;
  windowStart_ = now;
  window_ = {};
}

void PerfLog::FrameStart() {
  const double now = DiagnosticsSeconds();
  // nextCheck_ starts at 0, so the first frame always checks.
  if (now >= nextCheck_) {
    nextCheck_ = now + kCheckInterval;
    const PerfScanResult& scan = ScanForPerfLog(now);
    // Made again only when the folder changes, so frames allocate nothing.
    if (logFolder_ != scan.folder || logPath_.empty()) {
      logFolder_ = scan.folder;
      logPath_ = logFolder_ + "perf.log";
    }
    if (!scan.perfOn) {
      enabled_ = false;
      return;
    }
    // Turning on starts a fresh window, so sums left from before logging stopped are dropped.
    if (!enabled_) {
      StartWindow(now);
      enabled_ = true;
    }
  } else if (!enabled_) {
    return;
  }

  frameStart_ = now;
  if (!queriesMade_) {
    GLuint names[2 * kSlots] = {};
    glGenQueries(2 * kSlots, names);
    for (int i = 0; i < 2 * kSlots; ++i) queries_[i] = ffgl::Query::Wrap(names[i]);
    std::fill(std::begin(pending_), std::end(pending_), false);
    slot_ = 0;
    queriesMade_ = true;
  }
  CollectFinishedSlots();
  // Only a free slot gets a begin stamp. When all four slots are still in flight, slot_ points at
  // a pending one, and FrameEnd, seeing the same flag, leaves this frame untimed on the GPU.
  if (!pending_[slot_]) glQueryCounter(queries_[2 * slot_].Name(), GL_TIMESTAMP);
}

void PerfLog::CollectFinishedSlots() {
  for (int slot = 0; slot < kSlots; ++slot) {
    if (!pending_[slot]) continue;
    GLint available = GL_FALSE;
    glGetQueryObjectiv(queries_[2 * slot + 1].Name(), GL_QUERY_RESULT_AVAILABLE, &available);
    if (available == GL_FALSE) continue;
    GLuint64 begin = 0, end = 0;
    glGetQueryObjectui64v(queries_[2 * slot].Name(), GL_QUERY_RESULT, &begin);
    glGetQueryObjectui64v(queries_[2 * slot + 1].Name(), GL_QUERY_RESULT, &end);
    // Cleared before the order check, so a pair that measures nothing still frees its slot.
    pending_[slot] = false;
    if (end <= begin) continue;  // a pair out of order measures nothing
    const double ms = static_cast<double>(end - begin) / 1e6;
    ++window_.gpuCount;
    window_.gpuSum += ms;
    window_.gpuMax = std::max(window_.gpuMax, ms);
  }
}

void PerfLog::FrameEnd(int width, int height, float renderScale) {
  if (!enabled_) return;
  const double now = DiagnosticsSeconds();
  // queriesMade_ is false here when ReleaseGL ran since FrameStart, and then no end stamp is
  // written.
  if (queriesMade_ && !pending_[slot_]) {
    glQueryCounter(queries_[2 * slot_ + 1].Name(), GL_TIMESTAMP);
    pending_[slot_] = true;
    slot_ = (slot_ + 1) % kSlots;
  }
  const double ms = (now - frameStart_) * 1000.0;
  ++window_.cpuCount;
  window_.cpuSum += ms;
  window_.cpuMax = std::max(window_.cpuMax, ms);
  // The window closes at the first frame end at or after nextLog_, so it spans at least 5 s.
  if (now < nextLog_) return;
  WriteLine(now, width, height, renderScale);
  StartWindow(now);
}

void PerfLog::WriteLine(double now, int width, int height, float renderScale) {
  std::FILE* file = platform::OpenForAppend(logPath_);
  if (!file) return;
  char when[32] = "";
  std::tm local{};
  if (platform::LocalTimeNow(local)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
  char line[kLongestLine];
  const std::size_t length = FormatPerfLine(line, when, name_, width, height, renderScale,
                                            std::max(now - windowStart_, 0.001), window_);
  std::fwrite(line, 1, length, file);
  std::fclose(file);
}

void PerfLog::ReleaseGL() {
  for (ffgl::Query& query : queries_) query.Release();
  std::fill(std::begin(pending_), std::end(pending_), false);
  queriesMade_ = false;
  slot_ = 0;
}

std::string FormatPerfLine(std::string_view when, std::string_view name, int width, int height,
                           float renderScale, double elapsedSeconds, const PerfWindow& window) {
  char line[kLongestLine];
  // Copies the views so the formatter gets terminated text, and cuts the name to 16 characters as
  // the constructor does.
  const std::size_t length = FormatPerfLine(line, std::string(when).c_str(), std::string(name.substr(0, kLongestName)),
                                            width, height, renderScale, elapsedSeconds, window);
  return std::string(line, length);
}

}  // namespace fx
