// An H.264 MP4 file encoded with FFmpeg's libraries: each premultiplied
// picture is composited over black and converted to 4:2:0 YUV (BT.709).
#pragma once

#include "Image.h"

#include <memory>
#include <string>

namespace ffglrender {

class Mp4Writer {
 public:
  // Opens `path` (written as it is; the caller picks a temporary name).
  // Width and height must be even. Throws ffglhost::HostError.
  Mp4Writer(const std::string& path, int width, int height, double fps, const std::string& nameForMessages);
  ~Mp4Writer();
  Mp4Writer(const Mp4Writer&) = delete;
  Mp4Writer& operator=(const Mp4Writer&) = delete;

  void Write(const ffglhost::Image& picture);
  // Flushes the encoder and completes the file.
  void Finish();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ffglrender
