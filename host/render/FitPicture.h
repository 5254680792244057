// Fits a premultiplied picture inside a frame size, keeping its shape,
// centred on transparency. Scaling premultiplied colour keeps soft edges
// free of dark or bright fringes. Throws ffglhost::HostError when FFmpeg
// cannot make a scaler for the sizes.
#pragma once

#include "host/render/FFmpegUtil.h"
#include "host/Image.h"

namespace ffglrender {

// Fits picture after picture, keeping its scaler and its scratch picture:
// once a size has been seen, fitting into a picture of the frame size
// allocates nothing.
class PictureFitter {
 public:
  // `out` becomes width x height (reused when it is that size already).
  void Fit(const ffglhost::Image& picture, int width, int height, ffglhost::Image& out);

 private:
  SwsPtr scaler_;
  int fromWidth_ = 0, fromHeight_ = 0, toWidth_ = 0, toHeight_ = 0;
  ffglhost::Image fitted_;
};

}  // namespace ffglrender
