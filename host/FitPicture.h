// Fits a premultiplied picture inside a frame size, keeping its shape,
// centred on transparency. Scaling premultiplied colour keeps soft edges
// free of dark or bright fringes. Throws HostError when FFmpeg
// cannot make a scaler for the sizes.
#pragma once

#include "host/FFmpegUtil.h"
#include "host/Image.h"

namespace ffglhost {

// Fits picture after picture, keeping its scaler and its scratch picture:
// once a size has been seen, fitting into a picture of the frame size
// allocates nothing.
class PictureFitter {
 public:
  // `out` becomes width x height at `depth` (reused when it is that
  // already), whatever the picture's own depth.
  void Fit(const Image& picture, int width, int height, Image& out,
           SampleDepth depth = SampleDepth::k8);

 private:
  bool Scale(const Image& picture, int fitWidth, int fitHeight, SampleDepth depth);
  SwsPtr scaler_;
  int fromWidth_ = 0, fromHeight_ = 0, toWidth_ = 0, toHeight_ = 0;
  SampleDepth fromDepth_ = SampleDepth::k8, toDepth_ = SampleDepth::k8;
  Image fitted_;
};

}  // namespace ffglhost
