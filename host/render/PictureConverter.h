// Decoded video frames to premultiplied RGBA8, bottom row first, honouring
// the colour matrix (BT.601, BT.709, BT.2020, ...), the range (limited or
// full) and the chroma siting each frame declares. Chroma is interpolated
// to full resolution, so sharp colour edges are not blocky. A frame that
// declares no matrix is taken as BT.709 from 720 lines up and BT.601 below,
// as players do.
#pragma once

#include "host/render/FFmpegUtil.h"
#include "host/Image.h"

namespace ffglrender {

class PictureConverter {
 public:
  // Throws ffglhost::HostError for a pixel format FFmpeg cannot convert.
  void Convert(const AVFrame& frame, ffglhost::Image& out);

 private:
  void Prepare(const AVFrame& frame);
  SwsPtr context_;
  int width_ = 0, height_ = 0, format_ = -1, space_ = -1, range_ = -1, siting_ = -1;
};

}  // namespace ffglrender
