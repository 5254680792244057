/*
 * Keeps a ring of pixel-pack buffers for reading back frames. Start issues a glReadPixels into the
 * buffer at next_ and advances next_. Finish maps the oldest unfinished read, which sits pending_
 * slots behind next_, and copies it out. Callers keep pending_ between 0 and the buffer count by
 * checking Full and Empty.
 */
#include "host/render/PboReadback.h"

#include "host/HostError.h"

#include <algorithm>
#include <cstring>

namespace ffglrender {

PboReadback::PboReadback(int width, int height, ffglhost::SampleDepth depth, int inFlight)
    : width_(width), height_(height), depth_(depth) {
  // The product is computed in GLsizeiptr width because of the cast on the first operand.
  const auto bytes = static_cast<GLsizeiptr>(ffglhost::BytesPerPixel(depth)) * width * height;
  // At least one buffer is made, even when inFlight is zero or negative.
  for (int i = 0; i < std::max(inFlight, 1); ++i) {
    buffers_.push_back(ffglhost::MakeBuffer());
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers_.back().Name());
    glBufferData(GL_PIXEL_PACK_BUFFER, bytes, nullptr, GL_STREAM_READ);
  }
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}

void PboReadback::Start(GLuint framebuffer) {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers_[next_].Name());
  // Alignment 1 packs the rows with no padding, which matches the tight memcpy in Finish.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, ffglhost::DataType(depth_), nullptr);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  next_ = (next_ + 1) % buffers_.size();
  ++pending_;
}

void PboReadback::Finish(ffglhost::Image& out) {
  // For example, with 3 buffers, next_ 1 and pending_ 2, this gives (1+3-2)%3 = 2: the buffer
  // started two calls ago.
  const std::size_t oldest = (next_ + buffers_.size() - pending_) % buffers_.size();
  out.Reshape(width_, height_, depth_);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers_[oldest].Name());
  const void* mapped = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(out.pixels.size()), GL_MAP_READ_BIT);
  if (!mapped) {
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    throw ffglhost::HostError("cannot map a read-back buffer");
  }
  std::memcpy(out.pixels.data(), mapped, out.pixels.size());
  glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  --pending_;
}

}  // namespace ffglrender
