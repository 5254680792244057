/*
 * Fits a premultiplied RGBA picture into width x height, keeping its aspect ratio and centring it
 * between transparent bars. A picture already of that size is only converted to the output depth.
 * Any other size is scaled bicubically by a cached swscale context into fitted_, and those rows
 * are then copied into the zeroed output at an offset, with colour clamped to alpha. The scaler
 * and fitted_ are rebuilt only when the source size or depth, the fitted size or the output depth
 * changes, so a steady stream of same-sized frames reuses both.
 */
#include "host/FitPicture.h"

#include "host/HostError.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ffglhost {
namespace {

AVPixelFormat RgbaFormat(SampleDepth depth) { return depth == SampleDepth::k16 ? AV_PIX_FMT_RGBA64 : AV_PIX_FMT_RGBA; }

// Copies one row of the scaled picture into place. Bicubic overshoot can
// push colour a little above alpha; keep it valid.
template <class Sample>
void PlaceRow(const std::uint8_t* fromBytes, std::uint8_t* toBytes, int pixels) {
  Sample from[4], to[4];
  for (int x = 0; x < pixels; ++x) {
    // Copying whole pixels through memcpy avoids unaligned 16-bit reads from the byte rows.
    std::memcpy(from, fromBytes + x * sizeof from, sizeof from);
    to[3] = from[3];
    // Premultiplied colour may not exceed alpha, and min restores that after scaling.
    for (int c = 0; c < 3; ++c) to[c] = std::min(from[c], from[3]);
    std::memcpy(toBytes + x * sizeof to, to, sizeof to);
  }
}

}  // namespace

void PictureFitter::Fit(const Image& picture, int width, int height, Image& out, SampleDepth depth) {
  if (picture.width == width && picture.height == height) {
    ChangeDepth(picture, depth, out);  // a plain copy at the same depth, into out's memory
    return;
  }
  // For example, fitting 1920x1080 into 640x480 gives scale min(0.333, 0.444) = 0.333, so the
  // fitted size is 640x360.
  const double scale = std::min(static_cast<double>(width) / picture.width, static_cast<double>(height) / picture.height);
  // The lower bound of 1 still gives a picture for extreme aspect ratios; the upper bound guards
  // against rounding past the target.
  const int fitWidth = std::clamp(static_cast<int>(std::lround(picture.width * scale)), 1, width);
  const int fitHeight = std::clamp(static_cast<int>(std::lround(picture.height * scale)), 1, height);
  if (!Scale(picture, fitWidth, fitHeight, depth))
    throw HostError("cannot scale the input to " + std::to_string(width) + "x" + std::to_string(height));
  out.Reshape(width, height, depth);
  // All-zero bytes are transparent black in premultiplied RGBA, so the bars need no other fill.
  std::memset(out.pixels.data(), 0, out.pixels.size());
  // In the example, left = 0 and bottom = (480 - 360) / 2 = 60; an odd leftover pixel goes to the
  // far side.
  const int left = (width - fitWidth) / 2, bottom = (height - fitHeight) / 2;
  for (int y = 0; y < fitHeight; ++y) {
    std::uint8_t* to = out.Row(y + bottom) + static_cast<std::size_t>(left) * out.BytesPerPixel();
    if (depth == SampleDepth::k16)
      PlaceRow<std::uint16_t>(fitted_.Row(y), to, fitWidth);
    else
      PlaceRow<std::uint8_t>(fitted_.Row(y), to, fitWidth);
  }
}

// Into fitted_, at the output's depth; false when FFmpeg has no scaler for it.
bool PictureFitter::Scale(const Image& picture, int fitWidth, int fitHeight, SampleDepth depth) {
  if (!scaler_ || picture.width != fromWidth_ || picture.height != fromHeight_ || picture.depth != fromDepth_ ||
      fitWidth != toWidth_ || fitHeight != toHeight_ || depth != toDepth_) {
    scaler_.reset(sws_getContext(picture.width, picture.height, RgbaFormat(picture.depth), fitWidth, fitHeight,
                                 RgbaFormat(depth), SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler_) {
      fromWidth_ = 0;
      return false;
    }
    fromWidth_ = picture.width, fromHeight_ = picture.height, fromDepth_ = picture.depth;
    toWidth_ = fitWidth, toHeight_ = fitHeight, toDepth_ = depth;
    fitted_ = Image(fitWidth, fitHeight, depth);
  }
  const std::uint8_t* source[4] = {picture.pixels.data(), nullptr, nullptr, nullptr};
  // Rows are taken as packed, width times bytes per pixel, with no padding.
  const int sourceStride[4] = {picture.width * static_cast<int>(picture.BytesPerPixel()), 0, 0, 0};
  std::uint8_t* target[4] = {fitted_.pixels.data(), nullptr, nullptr, nullptr};
  const int targetStride[4] = {fitWidth * static_cast<int>(fitted_.BytesPerPixel()), 0, 0, 0};
  sws_scale(scaler_.get(), source, sourceStride, 0, picture.height, target, targetStride);
  return true;
}

}  // namespace ffglhost
