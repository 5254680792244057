/*
 * Writes an Image as a PNG. A copy is unpremultiplied first, then 16-bit pictures go through
 * libpng's full interface with row pointers in reverse order, and 8-bit ones through the simple
 * interface with a negative stride. Both paths turn row order bottom-up into top-down. Errors come
 * back as text and are rethrown as HostError naming the path.
 */
#include "host/PngFile.h"

#include "host/HostError.h"

#include <png.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

namespace ffglhost {
namespace {

constexpr std::size_t kMessageSize = 256;

void OnPngError(png_structp png, png_const_charp message) {
  // The error pointer is the caller's message buffer given at creation; snprintf cuts the text to
  // 255 characters.
  std::snprintf(static_cast<char*>(png_get_error_ptr(png)), kMessageSize, "%s", message);
  // Jumps back to the setjmp in WriteSixteenBitPng, which frees the structures.
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// libpng's simple interface writes 16-bit files only from linear light, so
// 16-bit pictures, coded like the 8-bit ones, take the full interface. It
// reports errors with longjmp: nothing in here may need destroying.
bool WriteSixteenBitPng(std::FILE* stream, png_bytep* rows, int width, int height, char (&message)[kMessageSize]) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, message, OnPngError, OnPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    std::snprintf(message, kMessageSize, "out of memory");
    return false;
  }
  // This branch runs again when OnPngError jumps back, so both structures are destroyed and false
  // is returned.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, stream);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 16, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  png_write_info(png, info);
  // The Image's 16-bit samples are stored in native byte order, so little-endian machines need the
  // swap.
  if constexpr (std::endian::native == std::endian::little) png_set_swap(png);  // PNG stores samples big-endian
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

void WritePng(std::FILE* stream, const Image& picture, const std::string& pathForMessages) {
  Image straight = picture;
  Unpremultiply(straight);
  if (straight.Deep()) {
    std::vector<png_bytep> rows(static_cast<std::size_t>(straight.height));
    // PNG row 0 is the top, which is the Image's last row: for height 3, rows[0] is Row(2) and
    // rows[2] is Row(0).
    for (int y = 0; y < straight.height; ++y) rows[static_cast<std::size_t>(y)] = straight.Row(straight.height - 1 - y);
    char message[kMessageSize] = {};
    if (!WriteSixteenBitPng(stream, rows.data(), straight.width, straight.height, message))
      throw HostError("cannot write " + pathForMessages + ": " + message);
    return;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGBA;
  // A negative stride: our rows are stored bottom-up, PNG's top-down.
  const png_int_32 stride = -static_cast<png_int_32>(picture.width * 4);
  // The unpremultiplied copy is written; 0 keeps the samples as they are and no colour map is
  // passed.
  if (!png_image_write_to_stdio(&image, stream, 0, straight.pixels.data(), stride, nullptr))
    throw HostError("cannot write " + pathForMessages + ": " + image.message);
}

}  // namespace ffglhost
