/*
 * Draws the bar on standard error using a carriage return and the erase-to-end-of-line escape, so
 * each draw overwrites the one before. Clear erases the bar, and both Finish and the destructor
 * call it. Timing starts when the object is constructed.
 */
#include "host/render/Progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace ffglrender {
namespace {

// Whole seconds as m:ss.
long Minutes(double seconds) { return static_cast<long>(seconds + 0.5) / 60; }
// Seconds are rounded to the nearest whole one before splitting, so 89.6 s shows as 1:30.
long SecondsOfMinute(double seconds) { return static_cast<long>(seconds + 0.5) % 60; }

}  // namespace

Progress::Progress(int totalFrames, bool show)
    : total_(std::max(totalFrames, 1)), enabled_(show && isatty(STDERR_FILENO) == 1) {}

void Progress::Finish() {
  Clear();
  enabled_ = false;
}

Progress::~Progress() { Clear(); }

double Progress::ElapsedSeconds() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

void Progress::FrameDone(int framesDone) {
  if (!enabled_) return;
  const Clock::time_point now = Clock::now();
  const double elapsed = std::chrono::duration<double>(now - start_).count();
  // Short renders finish before a bar would help.
  if (elapsed < 0.5 || now - lastDraw_ < std::chrono::milliseconds(100)) return;
  lastDraw_ = now;
  Draw(before_ + framesDone, elapsed);
}

void Progress::Draw(int framesDone, double elapsed) {
  constexpr int kWidth = 30;
  // An estimated total can be passed; the bar then stays full.
  total_ = std::max(total_, framesDone);
  // For example, 45 of 120 frames fill 30*45/120 = 11 cells.
  const int filled = kWidth * framesDone / total_;
  const double fps = framesDone / elapsed;
  // Time left is the frames remaining divided by the average rate so far.
  const double left = fps > 0.0 ? (total_ - framesDone) / fps : 0.0;
  // Drawn while frames are rendered, so without allocating.
  char bar[kWidth + 1];
  for (int i = 0; i < kWidth; ++i) bar[i] = i < filled ? '#' : '.';
  bar[kWidth] = '\0';
  std::fprintf(stderr, "\r[%s] %d/%d frames  %.1f fps  %ld:%02ld left \033[K", bar, framesDone, total_, fps,
               Minutes(left), SecondsOfMinute(left));
  std::fflush(stderr);
  drawn_ = true;
}

void Progress::Clear() {
  if (!drawn_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  drawn_ = false;
}

}  // namespace ffglrender
