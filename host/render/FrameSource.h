// The picture of each frame of a render: the demo clip drawn at the frame's
// time, or the input picture showing at that time, fitted into the frame,
// at the render's depth.
#pragma once

#include "host/Image.h"

namespace ffglhost {
class MediaReader;
}

namespace ffglrender {
struct Plan;

class FrameSource {
 public:
  // `reader` null: the demo clip. Both must outlive the source.
  FrameSource(const Plan& plan, ffglhost::MediaReader* reader) : plan_(plan), reader_(reader) {}

  // Fills `picture` (reused when it has the frame's size already) with
  // frame `frame`'s picture. False when the render ends before this frame:
  // the input has ended and no more frames were asked for. When more were
  // asked for, the last picture is held, with one warning. Throws
  // ffglhost::HostError when the input ends before the first frame.
  bool Fill(int frame, ffglhost::Image& picture);

 private:
  const Plan& plan_;
  ffglhost::MediaReader* reader_;
  bool inputEnded_ = false;
  ffglhost::Image demo_;  // the demo clip's 8-bit picture, for a 16-bit render
};

}  // namespace ffglrender
