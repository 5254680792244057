/*
 * Pixel storage and conversions for Image: RGBA with 8-bit samples, or 16-bit samples held as
 * native-order byte pairs in the same byte vector. Premultiply and Unpremultiply run one rounding
 * integer formula over the three colour samples of each pixel, leaving alpha alone. FlipRows swaps
 * rows in place. ChangeDepth reshapes its output and converts into it.
 */
#include "host/Image.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace ffglhost {
namespace {

// 16-bit samples live in the byte vector; copied in and out, which the
// compiler turns into plain loads and stores.
std::uint16_t Load16(const std::uint8_t* at) {
  std::uint16_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

void Store16(std::uint8_t* at, std::uint16_t value) { std::memcpy(at, &value, sizeof value); }

// Rounded c * a / max without floating point.
template <unsigned kMax>
unsigned Scale(unsigned c, unsigned a) {
  // Adding 127 rounds to nearest: c = 200 and a = 128 give (25600 + 127) / 255 = 100.
  if constexpr (kMax == 255) return (c * a + 127) / 255;
  return static_cast<unsigned>((static_cast<std::uint64_t>(c) * a + kMax / 2) / kMax);
}

template <unsigned kMax>
unsigned Unscale(unsigned c, unsigned a) {
  // Zero alpha yields zero colour. A colour above its alpha is clamped: c = 200 and a = 100 give
  // 510, which is clamped to 255.
  return a == 0 ? 0u : std::min(kMax, static_cast<unsigned>((static_cast<std::uint64_t>(c) * kMax + a / 2) / a));
}

}  // namespace

Image::Image(int w, int h, Rgba8 fill) : width(w), height(h) {
  // Negative sizes count as zero pixels.
  const std::size_t count = static_cast<std::size_t>(std::max(w, 0)) * static_cast<std::size_t>(std::max(h, 0));
  pixels.resize(count * 4);
  for (std::size_t i = 0; i < count; ++i) std::copy(fill.begin(), fill.end(), pixels.begin() + static_cast<std::ptrdiff_t>(i * 4));
}

Image::Image(int w, int h, SampleDepth d) : width(w), height(h), depth(d) {
  pixels.resize(static_cast<std::size_t>(std::max(w, 0)) * static_cast<std::size_t>(std::max(h, 0)) * BytesPerPixel());
}

void Image::Reshape(int w, int h, SampleDepth d) {
  // When the shape is unchanged the pixels are kept untouched; otherwise the vector is resized
  // without clearing.
  if (w == width && h == height && d == depth) return;
  width = w;
  height = h;
  depth = d;
  pixels.resize(static_cast<std::size_t>(std::max(w, 0)) * static_cast<std::size_t>(std::max(h, 0)) * BytesPerPixel());
}

Rgba8 Image::At(int x, int y) const {
  // 8-bit pixels only, four bytes each; the caller keeps x and y inside the picture.
  const std::uint8_t* p = Row(y) + static_cast<std::size_t>(x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

void Image::Set(int x, int y, Rgba8 colour) {
  std::uint8_t* p = Row(y) + static_cast<std::size_t>(x) * 4;
  std::copy(colour.begin(), colour.end(), p);
}

Rgba16 Image::At16(int x, int y) const {
  // 16-bit pixels span eight bytes, with alpha at byte offset 6.
  const std::uint8_t* p = Row(y) + static_cast<std::size_t>(x) * 8;
  return {Load16(p), Load16(p + 2), Load16(p + 4), Load16(p + 6)};
}

void Image::Set16(int x, int y, Rgba16 colour) {
  std::uint8_t* p = Row(y) + static_cast<std::size_t>(x) * 8;
  for (std::size_t c = 0; c < 4; ++c) Store16(p + 2 * c, colour[c]);
}

namespace {

// f(colour, alpha) for the three colour samples of every pixel, at the
// picture's depth.
template <class Eight, class Sixteen>
void MapColour(Image& image, Eight eight, Sixteen sixteen) {
  std::uint8_t* p = image.pixels.data();
  const std::size_t size = image.pixels.size();
  if (!image.Deep()) {
    // The i + 3 < size guard stops at the last whole pixel.
    for (std::size_t i = 0; i + 3 < size; i += 4)
      for (std::size_t c = 0; c < 3; ++c) p[i + c] = static_cast<std::uint8_t>(eight(p[i + c], p[i + 3]));
    return;
  }
  for (std::size_t i = 0; i + 7 < size; i += 8) {
    // Alpha is read once per pixel, before the colour samples at offsets 0, 2 and 4 are rewritten.
    const unsigned a = Load16(p + i + 6);
    for (std::size_t c = 0; c < 6; c += 2) Store16(p + i + c, static_cast<std::uint16_t>(sixteen(Load16(p + i + c), a)));
  }
}

}  // namespace

void Premultiply(Image& image) {
  MapColour(image, [](unsigned c, unsigned a) { return Scale<255>(c, a); },
            [](unsigned c, unsigned a) { return Scale<65535>(c, a); });
}

void Unpremultiply(Image& image) {
  MapColour(image, [](unsigned c, unsigned a) { return Unscale<255>(c, a); },
            [](unsigned c, unsigned a) { return Unscale<65535>(c, a); });
}

void FlipRows(Image& image) {
  const auto rowBytes = static_cast<std::ptrdiff_t>(static_cast<std::size_t>(image.width) * image.BytesPerPixel());
  // Stops at the middle; with an odd height the middle row stays where it is.
  for (int top = 0, bottom = image.height - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(image.Row(top), image.Row(top) + rowBytes, image.Row(bottom));
}

void ChangeDepth(const Image& in, SampleDepth depth, Image& out) {
  out.Reshape(in.width, in.height, depth);
  const std::size_t samples = static_cast<std::size_t>(std::max(in.width, 0)) * static_cast<std::size_t>(std::max(in.height, 0)) * 4;
  const std::uint8_t* from = in.pixels.data();
  std::uint8_t* to = out.pixels.data();
  if (in.depth == depth) {
    std::copy(in.pixels.begin(), in.pixels.end(), out.pixels.begin());
  } else if (depth == SampleDepth::k16) {
    // Multiplying by 257 maps 255 to 65535 and 128 to 32896.
    for (std::size_t i = 0; i < samples; ++i) Store16(to + 2 * i, static_cast<std::uint16_t>(from[i] * 257u));
  } else {
    // Rounds to nearest: 32896 gives (8388480 + 32767) / 65535 = 128, so converting from 8 bits
    // and back returns the same value.
    for (std::size_t i = 0; i < samples; ++i) to[i] = static_cast<std::uint8_t>((Load16(from + 2 * i) * 255u + 32767u) / 65535u);
  }
}

}  // namespace ffglhost
