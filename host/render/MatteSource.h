// The pictures of a matte (a clip, an image or a numbered sequence) giving
// the input pictures their alpha, frame by frame by time: its brightness,
// or its alpha when it has one. Each matte picture is fitted to the input
// picture's size as the input is fitted to the frame: keeping its shape,
// centred, with no body outside it. A matte shorter than the input holds
// its last picture, with one warning.
#pragma once

#include "host/Image.h"
#include "host/render/AlphaFilter.h"
#include "host/MediaReader.h"

#include <memory>
#include <optional>
#include <string>

namespace ffglrender {

class MatteSource {
 public:
  // Opens the matte and decodes its first picture. `sequenceFps` is the
  // rate of a numbered sequence. Throws ffglhost::HostError
  // "--matte FILE: ..." when it cannot be read.
  MatteSource(const std::string& path, std::optional<double> sequenceFps);

  // Gives `picture` (premultiplied, at its own size) the matte's picture at
  // `seconds` as its alpha. Throws ffglhost::HostError when FFmpeg fails.
  void Apply(ffglhost::Image& picture, double seconds);

  bool UsesAlpha() const { return usesAlpha_; }

 private:
  std::string path_;
  std::unique_ptr<ffglhost::MediaReader> reader_;
  bool usesAlpha_ = false;
  ffglhost::SampleDepth depth_ = ffglhost::SampleDepth::k8;  // the matte's own
  std::unique_ptr<AlphaFilter> filter_;
  ffglhost::Image matte_;
  bool ended_ = false;
};

}  // namespace ffglrender
