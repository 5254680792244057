// Pictures from a file decoded with FFmpeg's libraries: a video, a single
// image, or a numbered image sequence ("shots/%04d.png"). Each decoded
// picture is turned into premultiplied RGBA8 (bottom row first), fitted
// inside the requested size keeping its shape, on transparency.
#pragma once

#include "Image.h"

#include <memory>
#include <optional>
#include <string>

namespace ffglrender {

class MediaReader {
 public:
  // Opens and decodes the first picture. Throws ffglhost::HostError: a
  // missing file, something FFmpeg cannot read, no video in it.
  explicit MediaReader(const std::string& path);
  ~MediaReader();
  MediaReader(const MediaReader&) = delete;
  MediaReader& operator=(const MediaReader&) = delete;

  int Width() const;
  int Height() const;
  // The stream's frame rate, when it has a meaningful one.
  std::optional<double> FrameRate() const;
  // Length in seconds, when known (unknown or 0 for a single image).
  std::optional<double> Duration() const;
  bool IsStill() const;

  // The picture showing at `seconds` from the start (the last one decoded at
  // or before it; the last picture once the file has ended), fitted into
  // width x height. Times must not go backwards.
  ffglhost::Image PictureAt(double seconds, int width, int height);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ffglrender
