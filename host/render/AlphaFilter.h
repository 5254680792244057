// A new alpha for input pictures, made by FFmpeg's filters: taken from a
// matte picture (its brightness, or its alpha when it has one, merged in
// as the alpha plane) or keyed from the picture itself by one of FFmpeg's
// keyers (chromakey, colorkey, lumakey). The picture's colour is kept;
// premultiplication is undone before and redone after (exactly, by the
// host's own conversions), so the result is premultiplied by the new alpha.
#pragma once

#include "host/Image.h"

#include <memory>
#include <string>

namespace ffglrender {

enum class MatteChannel { Brightness, Alpha };

class AlphaFilter {
 public:
  // Alpha from a matte picture handed to Apply.
  explicit AlphaFilter(MatteChannel channel);
  // Alpha from a keyer, written as FFmpeg writes it:
  // "chromakey=color=green:similarity=0.12:blend=0.05", "lumakey=threshold=0"...
  // Throws ffglhost::HostError for another filter, or options the keyer
  // refuses (tried on a small picture at once, before anything is written).
  explicit AlphaFilter(const std::string& key);
  ~AlphaFilter();
  AlphaFilter(const AlphaFilter&) = delete;
  AlphaFilter& operator=(const AlphaFilter&) = delete;

  // Replaces the alpha of `picture` (premultiplied RGBA at either depth) in
  // place; `matte` (same size, either depth) is required for a matte filter
  // and ignored by a keyer. The filter graph is made again only when the
  // size or depth changes. Throws ffglhost::HostError when FFmpeg fails.
  void Apply(ffglhost::Image& picture, const ffglhost::Image* matte = nullptr);

  // The keyer names accepted, for messages: "chromakey, colorkey, lumakey".
  static const char* KeyerNames();

 private:
  struct Graph;
  void Build(int width, int height, ffglhost::SampleDepth depth, ffglhost::SampleDepth matteDepth);
  MatteChannel channel_ = MatteChannel::Brightness;
  std::string description_;  // the filters between the sources and the sink
  std::string what_;         // for messages: "the matte" or "--key ..."
  bool usesMatte_;
  std::unique_ptr<Graph> graph_;
};

}  // namespace ffglrender
