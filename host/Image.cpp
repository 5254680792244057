#include "host/Image.h"

#include <algorithm>
#include <utility>

namespace ffglhost {

Image::Image(int w, int h, Rgba8 fill) : width(w), height(h) {
  const std::size_t count = static_cast<std::size_t>(std::max(w, 0)) * static_cast<std::size_t>(std::max(h, 0));
  pixels.resize(count * 4);
  for (std::size_t i = 0; i < count; ++i) std::copy(fill.begin(), fill.end(), pixels.begin() + static_cast<std::ptrdiff_t>(i * 4));
}

Rgba8 Image::At(int x, int y) const {
  const std::uint8_t* p = Row(y) + static_cast<std::size_t>(x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

void Image::Set(int x, int y, Rgba8 colour) {
  std::uint8_t* p = Row(y) + static_cast<std::size_t>(x) * 4;
  std::copy(colour.begin(), colour.end(), p);
}

namespace {
// Rounded c * a / 255 without floating point.
std::uint8_t Scale(unsigned c, unsigned a) { return static_cast<std::uint8_t>((c * a + 127) / 255); }
}  // namespace

void Premultiply(Image& image) {
  for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
    const unsigned a = image.pixels[i + 3];
    for (std::size_t c = 0; c < 3; ++c) image.pixels[i + c] = Scale(image.pixels[i + c], a);
  }
}

void Unpremultiply(Image& image) {
  for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
    const unsigned a = image.pixels[i + 3];
    for (std::size_t c = 0; c < 3; ++c) {
      const unsigned value = a == 0 ? 0u : std::min(255u, (image.pixels[i + c] * 255u + a / 2) / a);
      image.pixels[i + c] = static_cast<std::uint8_t>(value);
    }
  }
}

void FlipRows(Image& image) {
  for (int top = 0, bottom = image.height - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(image.Row(top), image.Row(top) + static_cast<std::ptrdiff_t>(image.width) * 4, image.Row(bottom));
}

}  // namespace ffglhost
