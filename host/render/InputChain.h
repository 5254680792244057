// The input as a render reads it: the decoder, and the matte or keyer that
// gives its pictures their alpha (worked on the decoding thread, at each
// picture's own size, before it is fitted into the frame).
#pragma once

#include "host/render/AlphaFilter.h"
#include "host/render/MatteSource.h"
#include "host/MediaReader.h"
#include "host/render/Options.h"

#include <memory>

namespace ffglrender {

struct InputChain {
  std::unique_ptr<ffglhost::MediaReader> reader;  // null: the demo clip
  std::unique_ptr<MatteSource> matte;
  std::unique_ptr<AlphaFilter> keyer;
};

// Opens what the options name, from the start. Throws ffglhost::HostError
// for an input or matte that cannot be read, or a key FFmpeg refuses.
InputChain OpenInputChain(const Options& options);

}  // namespace ffglrender
