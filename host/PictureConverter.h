// Decoded video frames to premultiplied RGBA, bottom row first, upright,
// honouring the colour matrix (BT.601, BT.709, BT.2020, ...), the range
// (limited or full) and the chroma siting each frame declares. Chroma is
// interpolated to full resolution, so sharp colour edges are not blocky. A
// frame that declares no matrix is taken as BT.709 from 720 lines up and
// BT.601 below, as players do. Frames of more than 8 bits a channel become
// 16-bit pictures, so that none of their levels is lost.
#pragma once

#include "host/FFmpegUtil.h"
#include "host/Image.h"

namespace ffglhost {

class PictureConverter {
 public:
  // Clockwise quarter turns that make the stream's pictures upright, as its
  // display matrix says (phones store portrait video lying on its side).
  void SetQuarterTurns(int turns) { turns_ = ((turns % 4) + 4) % 4; }
  // `out` is reshaped to fit (its memory reused when it fits already).
  // Throws HostError for a pixel format FFmpeg cannot convert.
  void Convert(const AVFrame& frame, Image& out);
  // True for pixel formats of more than 8 bits a channel.
  static bool IsDeep(int pixelFormat);

 private:
  void Prepare(const AVFrame& frame);
  void Decode(const AVFrame& frame, Image& out);
  SwsPtr context_;
  int width_ = 0, height_ = 0, format_ = -1, space_ = -1, range_ = -1, siting_ = -1;
  int turns_ = 0;
  Image lying_;  // the picture as stored, before turning it upright
};

// `in` turned clockwise by `turns` quarter turns into `out` (reshaped).
void TurnPicture(const Image& in, int turns, Image& out);

}  // namespace ffglhost
