// How long the GPU spent between two points of the frame, measured with
// timestamp queries (which, unlike elapsed-time queries, cannot collide with
// a plugin timing its own passes) and read a few frames later, never waiting
// for the GPU.
#pragma once

#include <GL/glew.h>

#include <array>
#include <optional>

namespace ffglplay {

class GpuTimer {
 public:
  // With the context current; owns its queries until destroyed (the context
  // still current then).
  GpuTimer();
  ~GpuTimer();
  GpuTimer(const GpuTimer&) = delete;
  GpuTimer& operator=(const GpuTimer&) = delete;

  void Begin();
  void End();
  // The newest finished measure, in milliseconds; null until one is.
  std::optional<double> LatestMs();

 private:
  static constexpr int kFrames = 4;
  std::array<GLuint, 2 * kFrames> queries_{};
  std::array<bool, kFrames> issued_{};
  int next_ = 0;
  std::optional<double> latest_;
};

}  // namespace ffglplay
