// A picture as the host exchanges it with a plugin: premultiplied RGBA, rows
// stored bottom-up (row 0 is the bottom of the picture, as OpenGL reads and
// writes textures), tightly packed. 8 bits a channel for ordinary footage;
// 16 bits a channel (native byte order) when the input or the output holds
// more than 8, so that no level is lost on the way.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ffglhost {

using Rgba8 = std::array<std::uint8_t, 4>;
using Rgba16 = std::array<std::uint16_t, 4>;

// Bytes per channel.
enum class SampleDepth : std::uint8_t { k8 = 1, k16 = 2 };
inline std::size_t BytesPerPixel(SampleDepth depth) { return 4 * static_cast<std::size_t>(depth); }

struct Image {
  int width = 0;
  int height = 0;
  SampleDepth depth = SampleDepth::k8;
  std::vector<std::uint8_t> pixels;  // width * height * BytesPerPixel() bytes

  Image() = default;
  Image(int w, int h, Rgba8 fill = {0, 0, 0, 0});
  // Transparent black.
  Image(int w, int h, SampleDepth d);

  bool Empty() const { return width <= 0 || height <= 0; }
  bool Deep() const { return depth == SampleDepth::k16; }
  std::size_t BytesPerPixel() const { return ffglhost::BytesPerPixel(depth); }
  // Makes the picture w x h at depth d, keeping its memory (and leaving its
  // contents as they are) when it is that already.
  void Reshape(int w, int h, SampleDepth d);
  // (x, y) with y = 0 at the bottom row. At and Set: 8-bit pictures.
  Rgba8 At(int x, int y) const;
  void Set(int x, int y, Rgba8 colour);
  // 16-bit pictures.
  Rgba16 At16(int x, int y) const;
  void Set16(int x, int y, Rgba16 colour);
  std::uint8_t* Row(int y) { return pixels.data() + RowOffset(y); }
  const std::uint8_t* Row(int y) const { return pixels.data() + RowOffset(y); }

 private:
  std::size_t RowOffset(int y) const { return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * BytesPerPixel(); }
};

// Straight-alpha pixels (as files hold them) to premultiplied, in place.
void Premultiply(Image& image);
// Premultiplied to straight alpha, in place; fully transparent pixels become
// transparent black.
void Unpremultiply(Image& image);
// Reverses the row order (between bottom-up and top-down storage).
void FlipRows(Image& image);
// `in` at `depth` into `out` (reshaped to fit): 8 to 16 bits exactly (v *
// 257), 16 to 8 rounded to the nearest level.
void ChangeDepth(const Image& in, SampleDepth depth, Image& out);

}  // namespace ffglhost
