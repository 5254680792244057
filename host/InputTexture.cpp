#include "host/InputTexture.h"

#include "host/HostError.h"

#include <algorithm>
#include <string>

namespace ffglhost {

void InputTexture::Allocate(int width, int height, SampleDepth depth) {
  texture_ = MakeTexture();
  glBindTexture(GL_TEXTURE_2D, texture_.Name());
  Image padding;
  ChangeDepth(Image(width, height, kPaddingColour), depth, padding);
  glTexImage2D(GL_TEXTURE_2D, 0, InternalFormat(depth), width, height, 0, GL_RGBA, DataType(depth), padding.pixels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  allocatedWidth_ = width;
  allocatedHeight_ = height;
  depth_ = depth;
}

void InputTexture::Upload(const Image& picture, int hardwareWidth, int hardwareHeight) {
  if (picture.Empty()) throw HostError("the input picture is empty");
  const int width = std::max(picture.width, hardwareWidth);
  const int height = std::max(picture.height, hardwareHeight);
  glActiveTexture(GL_TEXTURE0);
  // A new picture size re-fills the padding, so no stale picture shows there.
  if (!texture_.Name() || width != allocatedWidth_ || height != allocatedHeight_ || picture.width != width_ ||
      picture.height != height_ || picture.depth != depth_)
    Allocate(width, height, picture.depth);
  else
    glBindTexture(GL_TEXTURE_2D, texture_.Name());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, picture.width, picture.height, GL_RGBA, DataType(picture.depth),
                  picture.pixels.data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glBindTexture(GL_TEXTURE_2D, 0);
  width_ = picture.width;
  height_ = picture.height;
}

FFGLTextureStruct InputTexture::Record() const {
  return {static_cast<FFUInt32>(width_), static_cast<FFUInt32>(height_), static_cast<FFUInt32>(allocatedWidth_),
          static_cast<FFUInt32>(allocatedHeight_), texture_.Name()};
}

}  // namespace ffglhost
