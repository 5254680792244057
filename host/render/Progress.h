// Progress of a render on standard error: a bar with frames per second and
// time left, redrawn in place at most ten times a second, shown only when
// standard error is a terminal and the render takes more than a moment.
#pragma once

#include <chrono>

namespace ffglrender {

class Progress {
 public:
  // `totalFrames` may be an estimate; `show` false keeps it silent.
  explicit Progress(int totalFrames, bool show = true);
  ~Progress();  // clears the bar
  void FrameDone(int framesDone);
  // For a job of several renders: frames done before the current one, added
  // to what FrameDone is told.
  void SetFramesBefore(int frames) { before_ = frames; }
  // Clears the bar for good, so that what follows starts on a clean line.
  void Finish();
  double ElapsedSeconds() const;

 private:
  void Draw(int framesDone, double elapsed);
  void Clear();
  using Clock = std::chrono::steady_clock;
  int total_;
  int before_ = 0;
  bool enabled_;
  bool drawn_ = false;
  Clock::time_point start_ = Clock::now();
  Clock::time_point lastDraw_ = start_;
};

}  // namespace ffglrender
