#include "FitPicture.h"

#include "FFmpegUtil.h"
#include "HostError.h"

#include <algorithm>
#include <cmath>

namespace ffglrender {

ffglhost::Image FitPicture(const ffglhost::Image& picture, int width, int height) {
  if (picture.width == width && picture.height == height) return picture;
  const double scale = std::min(static_cast<double>(width) / picture.width, static_cast<double>(height) / picture.height);
  const int fitWidth = std::clamp(static_cast<int>(std::lround(picture.width * scale)), 1, width);
  const int fitHeight = std::clamp(static_cast<int>(std::lround(picture.height * scale)), 1, height);
  SwsPtr scaler(sws_getContext(picture.width, picture.height, AV_PIX_FMT_RGBA, fitWidth, fitHeight, AV_PIX_FMT_RGBA,
                               SWS_BICUBIC, nullptr, nullptr, nullptr));
  if (!scaler) throw ffglhost::HostError("cannot scale the input to " + std::to_string(width) + "x" + std::to_string(height));
  ffglhost::Image fitted(fitWidth, fitHeight);
  const std::uint8_t* source[4] = {picture.pixels.data(), nullptr, nullptr, nullptr};
  const int sourceStride[4] = {picture.width * 4, 0, 0, 0};
  std::uint8_t* target[4] = {fitted.pixels.data(), nullptr, nullptr, nullptr};
  const int targetStride[4] = {fitWidth * 4, 0, 0, 0};
  sws_scale(scaler.get(), source, sourceStride, 0, picture.height, target, targetStride);

  ffglhost::Image frame(width, height);
  const int left = (width - fitWidth) / 2, bottom = (height - fitHeight) / 2;
  for (int y = 0; y < fitHeight; ++y)
    std::copy(fitted.Row(y), fitted.Row(y) + static_cast<std::ptrdiff_t>(fitWidth) * 4, frame.Row(y + bottom) + static_cast<std::ptrdiff_t>(left) * 4);
  // Bicubic overshoot can push colour a little above alpha; keep it valid.
  for (std::size_t i = 0; i < frame.pixels.size(); i += 4)
    for (std::size_t c = 0; c < 3; ++c) frame.pixels[i + c] = std::min(frame.pixels[i + c], frame.pixels[i + 3]);
  return frame;
}

}  // namespace ffglrender
