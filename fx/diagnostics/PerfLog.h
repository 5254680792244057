// The performance log of one instance: CPU time and GPU time of whole
// frames, frame rate, output size and render scale, appended every 5 s as
// one line to "perf.log" in the folder the process-wide scan chose:
//   2026-12-13 18:30:05  Kyvi Quorvelin     1920x1080  scale  75%   59.9 fps  gpu   3.21 ms (max   4.02)  cpu  1.10 ms (max  2.31)
// A window with no GPU result prints the GPU mean as -1.00 and its maximum
// as 0.00.
//
// Whether the instance logs is re-decided every 3 s (FX_PERF, or a marker
// file; see PerfScan.h); turning on starts a fresh window. Off, a frame costs
// one clock reading. The GPU side never waits: timestamps go into a ring of
// four query pairs and are read only once available; when all four are still
// in flight the frame is not timed on the GPU. A log file that cannot be
// opened is skipped for that window and measuring goes on.
#pragma once

#include "ffgl/GL.h"
#include "ffgl/GLObject.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace fx {

// One window's figures.
struct PerfWindow {
  double cpuSum = 0.0, cpuMax = 0.0;  // milliseconds
  double gpuSum = 0.0, gpuMax = 0.0;  // milliseconds
  std::int32_t cpuCount = 0;          // frames measured on the CPU
  std::int32_t gpuCount = 0;          // GPU timestamp pairs read
};

class PerfLog {
 public:
  // The name printed in every line, cut to 16 characters.
  explicit PerfLog(std::string_view pluginName);
  ~PerfLog();
  PerfLog(const PerfLog&) = delete;
  PerfLog& operator=(const PerfLog&) = delete;

  // Once per frame, after the host viewport is read: the perf check, then
  // (when logging) the frame's start time and GPU begin timestamp.
  void FrameStart();
  // After the frame's last pass: GPU end timestamp, CPU time, and the line
  // when one is due. Size is the host viewport's; scale is the render scale.
  void FrameEnd(int width, int height, float renderScale);
  // GL clean-up: deletes the timestamp queries (only in the context that
  // made them; elsewhere the names are dropped). Logging stays on; the next
  // frame makes new queries and unread results are lost.
  void ReleaseGL();

  bool Enabled() const { return enabled_; }
  bool QueriesMade() const { return queriesMade_; }
  const std::string& LogFolder() const { return logFolder_; }
  const PerfWindow& Window() const { return window_; }

 private:
  static constexpr int kSlots = 4;
  void StartWindow(double now);
  void CollectFinishedSlots();
  void WriteLine(double now, int width, int height, float renderScale);

  std::string name_;
  bool enabled_ = false;
  bool queriesMade_ = false;
  ffgl::Query queries_[2 * kSlots];  // slot s: begin 2s, end 2s + 1
  bool pending_[kSlots] = {};
  int slot_ = 0;
  double nextCheck_ = 0.0;
  double nextLog_ = 0.0;
  double windowStart_ = 0.0;
  double frameStart_ = 0.0;
  PerfWindow window_;
  std::string logFolder_;
  std::string logPath_;  // logFolder_ + "perf.log"
};

// One log line, newline included. A GPU count of 0 prints the GPU mean as
// -1.00. `when` is the local time text.
std::string FormatPerfLine(std::string_view when, std::string_view name, int width, int height,
                           float renderScale, double elapsedSeconds, const PerfWindow& window);

}  // namespace fx
