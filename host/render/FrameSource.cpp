/*
 * Fill turns a frame number into a time from the plan and takes that time's picture from one of
 * three places: the demo clip drawn straight into the picture, the demo clip drawn into demo_ at 8
 * bits and changed to the render's depth, or the reader. Once the reader first has no picture,
 * inputEnded_ stays set, so every later frame takes the held picture and the end is reported once.
 */
#include "host/render/FrameSource.h"

#include "host/HostError.h"
#include "host/DemoClip.h"
#include "host/MediaReader.h"
#include "host/render/RenderPlan.h"

#include <cstdio>
#include <string>

namespace ffglrender {
namespace {

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", seconds);
  return text;
}

}  // namespace

bool FrameSource::Fill(int frame, ffglhost::Image& picture) {
  // Start 2 s, offset 10, frame 5 at 25 fps: 2 + 15 / 25 = 2.6 s.
  const double time = plan_.start + (plan_.offset + frame) / plan_.fps;
  if (!reader_ && plan_.depth == ffglhost::SampleDepth::k8) {
    ffglhost::DrawDemoFrame(time, plan_.width, plan_.height, picture);
    return true;
  }
  if (!reader_) {
    ffglhost::DrawDemoFrame(time, plan_.width, plan_.height, demo_);
    ffglhost::ChangeDepth(demo_, plan_.depth, picture);
    return true;
  }
  // Decoded straight into the picture handed on.
  if (!inputEnded_ && reader_->PictureAt(time, plan_.width, plan_.height, picture, plan_.depth)) return true;
  if (!inputEnded_) {
    inputEnded_ = true;
    if (frame == 0)
      throw ffglhost::HostError("--start " + Seconds(time) + " is at or past the end of " + plan_.input + " (" +
                                Seconds(reader_->EndSeconds().value_or(0.0)) + ")");
    if (plan_.untilInputEnds) return false;
    std::fprintf(stderr, "ffgl-render: warning: %s ends after %d frame%s; its last picture is held for the other %d\n",
                 plan_.input.c_str(), frame, frame == 1 ? "" : "s", plan_.frames - frame);
  }
  reader_->HeldPicture(plan_.width, plan_.height, picture, plan_.depth);
  return true;
}

}  // namespace ffglrender
