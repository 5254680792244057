#include "host/render/InputChain.h"

namespace ffglrender {

InputChain OpenInputChain(const Options& o) {
  InputChain chain;
  if (!o.input) return chain;
  ffglhost::ReaderOptions readerOptions;
  readerOptions.sequenceFps = o.inputFps ? o.inputFps : o.fps;
  chain.reader = std::make_unique<ffglhost::MediaReader>(*o.input, readerOptions);
  // The hooks hold the objects the chain owns, which stay where they are
  // when the chain is moved.
  if (o.matte) {
    // A numbered matte runs at the input's rate, so picture meets picture.
    chain.matte = std::make_unique<MatteSource>(*o.matte, o.inputFps ? o.inputFps : chain.reader->FrameRate());
    chain.reader->SetPictureHook([&matte = *chain.matte](ffglhost::Image& picture, double seconds) { matte.Apply(picture, seconds); });
  } else if (o.key) {
    chain.keyer = std::make_unique<AlphaFilter>(*o.key);
    chain.reader->SetPictureHook([&keyer = *chain.keyer](ffglhost::Image& picture, double) { keyer.Apply(picture); });
  }
  return chain;
}

}  // namespace ffglrender
