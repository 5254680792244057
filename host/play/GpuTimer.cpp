#include "host/play/GpuTimer.h"

namespace ffglplay {

GpuTimer::GpuTimer() { glGenQueries(static_cast<GLsizei>(queries_.size()), queries_.data()); }

GpuTimer::~GpuTimer() { glDeleteQueries(static_cast<GLsizei>(queries_.size()), queries_.data()); }

void GpuTimer::Begin() {
  // The slot about to be reused is the oldest: collect it first if it is in.
  (void)LatestMs();
  glQueryCounter(queries_[2 * next_], GL_TIMESTAMP);
}

void GpuTimer::End() {
  glQueryCounter(queries_[2 * next_ + 1], GL_TIMESTAMP);
  issued_[next_] = true;
  next_ = (next_ + 1) % kFrames;
}

std::optional<double> GpuTimer::LatestMs() {
  // Oldest first, so the newest finished one is kept.
  for (int k = 0; k < kFrames; ++k) {
    const int slot = (next_ + k) % kFrames;
    if (!issued_[slot]) continue;
    GLint available = 0;
    glGetQueryObjectiv(queries_[2 * slot + 1], GL_QUERY_RESULT_AVAILABLE, &available);
    if (!available) continue;
    GLuint64 begin = 0, end = 0;
    glGetQueryObjectui64v(queries_[2 * slot], GL_QUERY_RESULT, &begin);
    glGetQueryObjectui64v(queries_[2 * slot + 1], GL_QUERY_RESULT, &end);
    issued_[slot] = false;
    if (end >= begin) latest_ = static_cast<double>(end - begin) / 1e6;
  }
  return latest_;
}

}  // namespace ffglplay
