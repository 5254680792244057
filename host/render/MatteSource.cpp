/*
 * Wraps a reader of the matte and an alpha filter chosen once from whether the matte has alpha.
 * Each Apply decodes the matte's picture at the input picture's own size and time and hands it to
 * the filter. After the first time the reader has no picture, ended_ stays set and only the held
 * picture is used.
 */
#include "host/render/MatteSource.h"

#include "host/HostError.h"

#include <cstdio>

namespace ffglrender {

MatteSource::MatteSource(const std::string& path, std::optional<double> sequenceFps) : path_(path) {
  try {
    reader_ = std::make_unique<ffglhost::MediaReader>(path, ffglhost::ReaderOptions{sequenceFps});
  } catch (const ffglhost::HostError& error) {
    throw ffglhost::HostError("--matte " + path + ": " + error.what());
  }
  usesAlpha_ = reader_->HasAlpha();
  depth_ = reader_->IsDeep() ? ffglhost::SampleDepth::k16 : ffglhost::SampleDepth::k8;
  filter_ = std::make_unique<AlphaFilter>(usesAlpha_ ? MatteChannel::Alpha : MatteChannel::Brightness);
}

void MatteSource::Apply(ffglhost::Image& picture, double seconds) {
  if (!ended_ && reader_->PictureAt(seconds, picture.width, picture.height, matte_, depth_)) {
    filter_->Apply(picture, &matte_);
    return;
  }
  if (!ended_) {
    ended_ = true;
    std::fprintf(stderr, "ffgl-render: warning: the matte %s ends at %.2f s, before the input; its last picture is held for the rest\n",
                 path_.c_str(), reader_->EndSeconds().value_or(0.0));
  }
  reader_->HeldPicture(picture.width, picture.height, matte_, depth_);
  filter_->Apply(picture, &matte_);
}

}  // namespace ffglrender
