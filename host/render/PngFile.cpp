/*
 * Writes an image as an 8-bit RGBA PNG through libpng's simplified API. Alpha is un-premultiplied
 * on a copy first, and a libpng failure becomes a HostError that carries libpng's message and the
 * given path.
 */
#include "host/render/PngFile.h"

#include "host/HostError.h"

#include <png.h>

#include <cstring>
#include <string>

namespace ffglrender {

void WritePng(std::FILE* stream, const ffglhost::Image& picture, const std::string& pathForMessages) {
  // Working on a copy leaves the caller's premultiplied picture untouched.
  ffglhost::Image straight = picture;
  ffglhost::Unpremultiply(straight);
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGBA;
  // A negative stride: our rows are stored bottom-up, PNG's top-down.
  const png_int_32 stride = -static_cast<png_int_32>(picture.width * 4);
  if (!png_image_write_to_stdio(&image, stream, 0, straight.pixels.data(), stride, nullptr))
    throw ffglhost::HostError("cannot write " + pathForMessages + ": " + image.message);
}

}  // namespace ffglrender
