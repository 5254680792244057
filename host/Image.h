// A picture as the host exchanges it with a plugin: premultiplied RGBA8, rows
// stored bottom-up (row 0 is the bottom of the picture, as OpenGL reads and
// writes textures), tightly packed.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace ffglhost {

using Rgba8 = std::array<std::uint8_t, 4>;

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4 bytes

  Image() = default;
  Image(int w, int h, Rgba8 fill = {0, 0, 0, 0});

  bool Empty() const { return width <= 0 || height <= 0; }
  // (x, y) with y = 0 at the bottom row.
  Rgba8 At(int x, int y) const;
  void Set(int x, int y, Rgba8 colour);
  std::uint8_t* Row(int y) { return pixels.data() + RowOffset(y); }
  const std::uint8_t* Row(int y) const { return pixels.data() + RowOffset(y); }

 private:
  std::size_t RowOffset(int y) const { return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4; }
};

// Straight-alpha pixels (as files hold them) to premultiplied, in place.
void Premultiply(Image& image);
// Premultiplied to straight alpha, in place; fully transparent pixels become
// transparent black.
void Unpremultiply(Image& image);
// Reverses the row order (between bottom-up and top-down storage).
void FlipRows(Image& image);

}  // namespace ffglhost
