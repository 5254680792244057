// Reads rendered frames back from the GPU without waiting for them: each
// frame is copied into one of a few pixel buffer objects, and a frame is
// mapped only once the later ones are under way, by when the copy has long
// finished. Needs the GL context current in every call; the buffers are
// deleted only while it is current (see GLObjects.h). Leaves the pixel-pack
// buffer binding at 0.
#pragma once

#include "host/GLObjects.h"
#include "host/Image.h"

#include <vector>

namespace ffglrender {

class PboReadback {
 public:
  // Frames of `depth` (as the framebuffer holds them), `inFlight` buffers
  // (2 or 3 is plenty).
  PboReadback(int width, int height, ffglhost::SampleDepth depth, int inFlight);

  // Starts copying the colour of `framebuffer` (bound for reading here).
  // Call only when not Full().
  void Start(GLuint framebuffer);
  bool Full() const { return pending_ == buffers_.size(); }
  bool Empty() const { return pending_ == 0; }
  // Copies the oldest started frame into `out` (resized to fit; bottom row
  // first, premultiplied as rendered). Throws ffglhost::HostError when the
  // buffer cannot be mapped.
  void Finish(ffglhost::Image& out);

 private:
  int width_, height_;
  ffglhost::SampleDepth depth_;
  std::vector<ffglhost::Buffer> buffers_;
  std::size_t next_ = 0, pending_ = 0;
};

}  // namespace ffglrender
