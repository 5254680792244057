/*
 * Fit letterboxes a picture into width x height and keeps its aspect ratio. A picture of the exact
 * size is copied as it is. Any other size is scaled bicubically with swscale to the largest size
 * that fits, centred on transparent black, and each colour channel is held at or below alpha. The
 * scaler and the fitted_ buffer are rebuilt only when the source size or the fitted size changes,
 * so a run of frames of one size reuses them.
 */
#include "host/render/FitPicture.h"

#include "host/HostError.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ffglrender {

void PictureFitter::Fit(const ffglhost::Image& picture, int width, int height, ffglhost::Image& out) {
  if (picture.width == width && picture.height == height) {
    out = picture;  // copy assignment keeps out's memory when it is large enough
    return;
  }
  // 1920x1080 into 640x640: scale is min(0.333, 0.593), giving 640x360, so left is 0 and bottom is
  // 140.
  const double scale = std::min(static_cast<double>(width) / picture.width, static_cast<double>(height) / picture.height);
  const int fitWidth = std::clamp(static_cast<int>(std::lround(picture.width * scale)), 1, width);
  const int fitHeight = std::clamp(static_cast<int>(std::lround(picture.height * scale)), 1, height);
  if (!scaler_ || picture.width != fromWidth_ || picture.height != fromHeight_ || fitWidth != toWidth_ ||
      fitHeight != toHeight_) {
    scaler_.reset(sws_getContext(picture.width, picture.height, AV_PIX_FMT_RGBA, fitWidth, fitHeight, AV_PIX_FMT_RGBA,
                                 SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler_) {
      // Clears the remembered size along with the null scaler, so the next call builds a new one.
      fromWidth_ = 0;
      throw ffglhost::HostError("cannot scale the input to " + std::to_string(width) + "x" + std::to_string(height));
    }
    fromWidth_ = picture.width, fromHeight_ = picture.height, toWidth_ = fitWidth, toHeight_ = fitHeight;
    fitted_ = ffglhost::Image(fitWidth, fitHeight);
  }
  const std::uint8_t* source[4] = {picture.pixels.data(), nullptr, nullptr, nullptr};
  const int sourceStride[4] = {picture.width * 4, 0, 0, 0};
  std::uint8_t* target[4] = {fitted_.pixels.data(), nullptr, nullptr, nullptr};
  const int targetStride[4] = {fitWidth * 4, 0, 0, 0};
  sws_scale(scaler_.get(), source, sourceStride, 0, picture.height, target, targetStride);

  // Keeps out's buffer when it already has the right size; zeroing it makes the border transparent
  // black.
  if (out.width != width || out.height != height || out.pixels.size() != static_cast<std::size_t>(width) * height * 4)
    out = ffglhost::Image(width, height);
  else
    std::memset(out.pixels.data(), 0, out.pixels.size());
  // Integer halves: an odd leftover pixel falls on the far side of the picture.
  const int left = (width - fitWidth) / 2, bottom = (height - fitHeight) / 2;
  for (int y = 0; y < fitHeight; ++y) {
    const std::uint8_t* from = fitted_.Row(y);
    std::uint8_t* to = out.Row(y + bottom) + static_cast<std::ptrdiff_t>(left) * 4;
    // Bicubic overshoot can push colour a little above alpha; keep it valid.
    for (int x = 0; x < fitWidth * 4; x += 4) {
      const std::uint8_t alpha = from[x + 3];
      to[x] = std::min(from[x], alpha);
      to[x + 1] = std::min(from[x + 1], alpha);
      to[x + 2] = std::min(from[x + 2], alpha);
      to[x + 3] = alpha;
    }
  }
}

}  // namespace ffglrender
